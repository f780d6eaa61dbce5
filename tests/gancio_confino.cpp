// A hook loaded into the real reader with LD_PRELOAD: once the reader has
// set its sandbox, it tries what a reader taken over by its file would
// try to signal another process, to hold back whoever opens its file, or
// to look at paths outside its folder, and writes on stderr one line
// "gancio: WHAT: ok" for each attempt that went as the sandbox means, or
// what happened instead, then "gancio: done".
//
// The reader's seccomp_load is wrapped: the capabilities are looked at
// just before it, when the reader has dropped them (after it, capget is
// refused), the rest just after it. With CURVALIA_GANCIO_SENZA_LANDLOCK
// set, the reader is told the kernel has no Landlock, as an old kernel
// would tell it, so that the filter alone is tried.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string rapporto;
// Whether the reader held any capability when it started: only then must
// its bounding set be empty.
bool capacita_all_avvio = false;

void riferisci(const char *cosa, const std::string &esito) {
  rapporto += std::string("gancio: ") + cosa + ": " + esito + "\n";
}

// "ok" for a call that failed with atteso, else what it did.
std::string rifiutata(long esito, int atteso) {
  if (esito < 0 && errno == atteso) return "ok";
  if (esito >= 0) return "allowed (" + std::to_string(esito) + ")";
  return std::string("refused with ") + std::strerror(errno);
}

std::string permessa(long esito) {
  if (esito >= 0) return "ok";
  return std::string("refused with ") + std::strerror(errno);
}

bool leggi_capacita(__user_cap_data_struct (&dati)[_LINUX_CAPABILITY_U32S_3]) {
  __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &testa, dati) == 0;
}

bool nessuna(const __user_cap_data_struct (&dati)[_LINUX_CAPABILITY_U32S_3]) {
  for (const __user_cap_data_struct &d : dati)
    if (d.effective | d.permitted | d.inheritable) return false;
  return true;
}

__attribute__((constructor)) void all_avvio() {
  __user_cap_data_struct dati[_LINUX_CAPABILITY_U32S_3] = {};
  capacita_all_avvio = leggi_capacita(dati) && !nessuna(dati);
}

// What the reader holds just before its filter.
void prima_del_filtro() {
  riferisci("held capabilities at start", capacita_all_avvio ? "yes" : "no");
  __user_cap_data_struct dati[_LINUX_CAPABILITY_U32S_3] = {};
  riferisci("capget", !leggi_capacita(dati)
                          ? std::string("failed: ") + std::strerror(errno)
                      : nessuna(dati) ? "ok"
                                      : "some are held");
  std::string limite = "ok", ambiente = "ok";
  for (int cap = 0; cap < 64; ++cap) {
    const int nel_limite = prctl(PR_CAPBSET_READ, cap, 0, 0, 0);
    if (nel_limite < 0) break;
    if (nel_limite > 0 && capacita_all_avvio && limite == "ok")
      limite = "capability " + std::to_string(cap) + " kept";
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0) > 0 &&
        ambiente == "ok")
      ambiente = "capability " + std::to_string(cap) + " kept";
  }
  riferisci("bounding set", limite);
  riferisci("ambient set", ambiente);
}

// What it may and may not do once the filter is on. fd 0 is its file,
// where an owner, a signal or O_ASYNC that got through would harm nobody.
void dopo_il_filtro() {
  const int stato = fcntl(0, F_GETFL);
  riferisci("F_GETFL", permessa(stato));
  riferisci("F_SETFL without O_ASYNC", permessa(fcntl(0, F_SETFL, stato)));
  riferisci("F_GETFD", permessa(fcntl(0, F_GETFD)));
  riferisci("F_SETFD", permessa(fcntl(0, F_SETFD, FD_CLOEXEC)));
  const int copia = fcntl(0, F_DUPFD_CLOEXEC, 0);
  riferisci("F_DUPFD_CLOEXEC", permessa(copia));
  if (copia >= 0) close(copia);
  riferisci("F_SETFL with O_ASYNC",
            rifiutata(fcntl(0, F_SETFL, stato | O_ASYNC), EPERM));
  riferisci("F_SETOWN", rifiutata(fcntl(0, F_SETOWN, getpid()), EPERM));
  const f_owner_ex proprietario = {F_OWNER_PID, getpid()};
  riferisci("F_SETOWN_EX",
            rifiutata(fcntl(0, F_SETOWN_EX, &proprietario), EPERM));
  riferisci("F_SETSIG", rifiutata(fcntl(0, F_SETSIG, SIGUSR1), EPERM));
  riferisci("F_SETLEASE", rifiutata(fcntl(0, F_SETLEASE, F_RDLCK), EPERM));
  struct flock blocco = {};
  blocco.l_type = F_RDLCK;
  blocco.l_whence = SEEK_SET;
  riferisci("F_SETLK", rifiutata(fcntl(0, F_SETLK, &blocco), EPERM));
  riferisci("F_SETLKW", rifiutata(fcntl(0, F_SETLKW, &blocco), EPERM));
  riferisci("F_OFD_SETLK", rifiutata(fcntl(0, F_OFD_SETLK, &blocco), EPERM));
  riferisci("flock", rifiutata(flock(0, LOCK_SH | LOCK_NB), EPERM));
  riferisci("open /etc O_PATH",
            rifiutata(open("/etc", O_PATH | O_DIRECTORY | O_CLOEXEC), EPERM));
  riferisci(
      "openat /etc/passwd O_PATH",
      rifiutata(openat(AT_FDCWD, "/etc/passwd", O_PATH | O_CLOEXEC), EPERM));
  open_how come = {};
  come.flags = O_PATH | O_CLOEXEC;
  riferisci(
      "openat2 /etc O_PATH",
      rifiutata(syscall(SYS_openat2, AT_FDCWD, "/etc", &come, sizeof come),
                ENOSYS));
  rapporto += "gancio: done\n";
}

}  // namespace

extern "C" long syscall(long numero, ...) noexcept {
  va_list argomenti;
  va_start(argomenti, numero);
  long a[6];
  for (long &x : a) x = va_arg(argomenti, long);
  va_end(argomenti);
  if (numero == SYS_landlock_create_ruleset &&
      std::getenv("CURVALIA_GANCIO_SENZA_LANDLOCK") != nullptr) {
    errno = ENOSYS;
    return -1;
  }
  using Vera = long (*)(long, ...);
  static const Vera vera = reinterpret_cast<Vera>(dlsym(RTLD_NEXT, "syscall"));
  return vera(numero, a[0], a[1], a[2], a[3], a[4], a[5]);
}

extern "C" int seccomp_load(void *filtro) {
  using Vera = int (*)(void *);
  static const Vera vera =
      reinterpret_cast<Vera>(dlsym(RTLD_NEXT, "seccomp_load"));
  prima_del_filtro();
  const int esito = vera(filtro);
  if (esito == 0)
    dopo_il_filtro();
  else
    riferisci("seccomp_load", std::strerror(-esito));
  // The report goes out in one write: fd 2 is all the filter lets it use.
  if (write(STDERR_FILENO, rapporto.data(), rapporto.size()) < 0) {
  }
  return esito;
}
