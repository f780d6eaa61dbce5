// The reader's confinement, set before it reads a byte of the file: a
// hostile file that takes over the library still finds a process that can
// read its own folder and write its two pipes, and nothing more.
#ifndef LETTORE_CONFINO_H
#define LETTORE_CONFINO_H

#include <string>

namespace lettore {

// Landlock: from here on this process, its threads and whatever it starts
// may read files and list folders beneath the folder open on cartella
// (-1: nowhere), and nothing else of the file system: no writing, no
// making or removing, no executing, no TCP, no signals or abstract sockets
// outside it, as far as the kernel's Landlock knows them. The Landlock
// version set, or 0 with why in motivo.
int confina_cartella(int cartella, std::string &motivo);

// Every capability this process holds, dropped for good: when it holds
// any (a reader started by root), the bounding set, every capability the
// kernel knows, then the effective, permitted and inheritable sets; the
// ambient set always. 1 when it held some, 0 when it held none, -1 with
// why in motivo when any is left.
int lascia_capacita(std::string &motivo);

// The seccomp filter of what reading and simplifying need: reading and
// mapping memory, threads and their locks, writing to fds 1 and 2,
// opening files read-only, fcntl only on a descriptor's flags and
// duplicates. Every other call fails with EPERM: no new process, no exec,
// no socket, no file opened for writing nor as a path (O_PATH), no owner,
// signal, lease or lock on a descriptor (F_SETOWN, F_SETSIG, O_ASYNC,
// F_SETLEASE, F_SETLK...). openat2, whose flags a filter cannot see,
// fails with ENOSYS, and the reader opens step by step. False with why in
// motivo when the filter could not be set.
bool installa_filtro(std::string &motivo);

// The capabilities, Landlock and the filter in turn, neither of the last
// two an error when the kernel lacks it; with verboso, one line on stderr
// says what holds.
void confina(int cartella, bool verboso);

}  // namespace lettore

#endif
