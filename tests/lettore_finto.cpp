// A stand-in for curvalia-lettore that misbehaves on request: the first
// word of the file it is given (on fd 0, as the viewer hands it over) says
// how. The viewer's process control is tested against it, since a real
// reader fails that way only by accident.
//
//   curvalia-lettore [--verbose] [--] NAME
//
//   superficie  sends a cube after a progress record, exit 0
//   intera      sends a cube, its whole surface and its coarser level
//   intera_grande  sends a cube and the head of a whole surface of 4 GiB,
//               then sleeps for good
//   intera_indice, intera_nan  sends a cube and a whole surface with a
//               triangle past its points, or a coordinate that is NaN
//   intera_tronca  sends a cube and half of its whole surface, exit 0
//   intera_lenta  sends a cube, sleeps 1 s, then its whole surface
//   intera_poi_grossolana  sends a cube and its whole surface, sleeps 1 s,
//               then its coarser level
//   intera_uscita1  sends a cube and its whole surface, then exit 1
//   superficie5 sends a cube, then exit 5
//   cubo_lento  sleeps 1.5 s, then sends a cube
//   intero      sends a cube, then sleeps for good
//   segv        dies of SIGSEGV
//   nucleo      raises its core-file limit as far as it may, then dies of
//               SIGSEGV: a core would be written in its working folder
//   abort       says "free(): double free detected in tcache 2" on
//               stderr, then aborts
//   parole      says a line with control characters on stderr, exit 7
//   rovescio    says a line that turns its direction (U+202E), exit 7
//   lungo       says a short line, then one of 300 characters, exit 7
//   chiacchiera says lines on stderr without end
//   appeso      starts a child of its own, and both sleep for good
//   dorme       sleeps for good, alone
//   memoria     allocates without bound; exit 3 once refused, or 9 if it
//               got more than the viewer's limit (no limit was set)
//   spazzatura  sends bytes that are no stream, exit 0
//   spazzatura1 sends bytes that are no stream, exit 1
//   esci5       exit 5, having sent nothing
//   errore      sends an error record, exit 1
//   lento       sends a progress record, sleeps 1 s, sends an error record
//   inonda      writes progress records without end
//   orfano      starts a child that sleeps for good holding the stream
//               open, sends a cube and exits 0
//   ambiente    sends an error record that tells its malloc setting
//   terminale   writes to its terminal, then sends an error record that
//               says how that went
//   altro PATH  reads a path it was not given, and says how that went
//   presa       opens a socket, and says how that went
//   scrive      writes a file beside NAME
//   limiti      sends an error record that tells its limits, its session
//               and its descriptors
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "decodifica.h"
#include "flusso_prova.h"
#include "funzioni_lettori.h"

namespace {

void scrivi(const prova::Byte &b) {
  std::size_t scritti = 0;
  while (scritti < b.size()) {
    const ssize_t n =
        write(STDOUT_FILENO, b.data() + scritti, b.size() - scritti);
    if (n <= 0) std::exit(4);
    scritti += std::size_t(n);
  }
}

prova::Byte avanzamento(int fase, int percento) {
  prova::Byte b;
  prova::metti_avanzamento(b, fase, percento);
  return b;
}

prova::Byte errore(const std::string &testo) {
  prova::Byte b;
  prova::metti_errore(b, testo);
  return b;
}

[[noreturn]] void dormi_per_sempre(void) {
  for (;;) pause();
}

[[noreturn]] void alloca_senza_fine(void) {
  constexpr std::size_t BLOCCO = std::size_t(64) << 20;
  unsigned long long totale = 0;
  // Never touched, so the address space fills and no real memory does.
  while (std::malloc(BLOCCO) != nullptr) {
    totale += BLOCCO;
    if (totale > LIMITE_MEMORIA) std::exit(9);
  }
  std::exit(flusso::USCITA_MEMORIA);
}

std::string come_andata(int esito) {
  return esito >= 0 ? "done" : std::strerror(errno);
}

std::string limite(int risorsa) {
  rlimit l;
  getrlimit(risorsa, &l);
  if (l.rlim_cur == RLIM_INFINITY) return "unlimited";
  return std::to_string(l.rlim_cur) + "/" + std::to_string(l.rlim_max);
}

// The descriptors it holds, but the one that lists them.
std::string descrittori(void) {
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr) return "?";
  std::string elenco;
  while (const dirent *e = readdir(d)) {
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d)) continue;
    elenco += (elenco.empty() ? "" : ",") + std::string(e->d_name);
  }
  closedir(d);
  return elenco;
}

std::string limiti(const char *nome) {
  struct stat file, dato, cartella;
  const bool stesso = stat(nome, &file) == 0 && fstat(0, &dato) == 0 &&
                      file.st_dev == dato.st_dev && file.st_ino == dato.st_ino;
  const bool in_cartella =
      fstat(3, &cartella) == 0 && S_ISDIR(cartella.st_mode);
  const int tty = open("/dev/tty", O_WRONLY);
  std::ostringstream s;
  s << "core=" << limite(RLIMIT_CORE) << " fsize=" << limite(RLIMIT_FSIZE)
    << " nofile=" << limite(RLIMIT_NOFILE) << " as=" << limite(RLIMIT_AS)
    << " cpu=" << limite(RLIMIT_CPU) << " session=" << (getsid(0) == getpid())
    << " tty=" << (tty >= 0 ? "yes" : std::strerror(errno))
    << " fds=" << descrittori() << " fd0=" << (stesso ? "file" : "other")
    << " fd3=" << (in_cartella ? "folder" : "other");
  return s.str();
}

}  // namespace

int main(int argc, char **argv) {
  int primo = 1;
  const bool verboso =
      primo < argc && std::strcmp(argv[primo], "--verbose") == 0;
  if (verboso) primo++;
  if (primo < argc && std::strcmp(argv[primo], "--") == 0) primo++;
  if (argc != primo + 1) return flusso::USCITA_USO;
  const char *nome = argv[primo];
  if (verboso) std::fprintf(stderr, "confinement: none, a stand-in\n");
  std::string caso, parametro;
  std::cin >> caso >> parametro;
  if (caso == "orfano" && fork() == 0) dormi_per_sempre();
  if (caso == "cubo_lento")
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  if (caso == "superficie" || caso == "orfano" || caso == "superficie5" ||
      caso == "cubo_lento") {
    scrivi(avanzamento(flusso::FASE_LETTURA, 100));
    prova::Byte b;
    prova::metti_superficie(b, prova::cubo());
    scrivi(b);
    return caso == "superficie5" ? 5 : flusso::USCITA_SUPERFICIE;
  }
  if (caso.rfind("intera", 0) == 0) {
    prova::Byte b;
    prova::metti_superficie(b, prova::cubo());
    prova::InteraProva w = prova::intera_di(prova::cubo());
    if (caso == "intera_indice") w.triangoli[0] = 8;
    if (caso == "intera_nan") w.posizioni[0] = std::nanf("");
    prova::metti_intera(b, w);
    if (caso == "intera") prova::metti_intera(b, w, flusso::RECORD_GROSSOLANA);
    if (caso == "intera_tronca") b.resize(b.size() - 100);
    if (caso == "intera_lenta") {
      prova::Byte superficie;
      prova::metti_superficie(superficie, prova::cubo());
      scrivi(superficie);
      b.erase(b.begin(), b.begin() + std::ptrdiff_t(superficie.size()));
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (caso == "intera_grande") {
      b.resize(b.size() - prova::payload_intera(w).size() - 4);
      prova::metti_u32(b, 0xfffffff0u);
    }
    scrivi(b);
    if (caso == "intera_grande") dormi_per_sempre();
    if (caso == "intera_poi_grossolana") {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      prova::Byte g;
      prova::metti_intera(g, w, flusso::RECORD_GROSSOLANA);
      scrivi(g);
    }
    return caso == "intera_uscita1" ? 1 : flusso::USCITA_SUPERFICIE;
  }
  if (caso == "intero") {
    prova::Byte b;
    prova::metti_superficie(b, prova::cubo());
    scrivi(b);
    dormi_per_sempre();
  }
  if (caso == "segv") raise(SIGSEGV);
  if (caso == "nucleo") {
    rlimit l;
    getrlimit(RLIMIT_CORE, &l);
    l.rlim_cur = l.rlim_max;
    setrlimit(RLIMIT_CORE, &l);
    raise(SIGSEGV);
  }
  if (caso == "abort") {
    std::fprintf(stderr, "free(): double free detected in tcache 2\n");
    std::abort();
  }
  if (caso == "parole") {
    std::fprintf(stderr,
                 "first line\nbad\033[31m\xc2\x85 \x9b"
                 "2J thing\n");
    return 7;
  }
  if (caso == "rovescio") {
    std::fprintf(stderr, "cannot open evil\u202etxt.off\n");
    return 7;
  }
  if (caso == "lungo") {
    std::string riga;
    for (int i = 0; i < 30; i++) riga += "0123456789";
    std::fprintf(stderr, "first line\n%s\n", riga.c_str());
    return 7;
  }
  if (caso == "chiacchiera")
    for (;;) std::fprintf(stderr, "a reader that talks without end\n");
  if (caso == "appeso") {
    fork();
    dormi_per_sempre();
  }
  if (caso == "dorme") dormi_per_sempre();
  if (caso == "memoria") alloca_senza_fine();
  if (caso == "spazzatura" || caso == "spazzatura1") {
    scrivi(prova::Byte(1000, 'x'));
    return caso == "spazzatura" ? flusso::USCITA_SUPERFICIE
                                : flusso::USCITA_ERRORE;
  }
  if (caso == "esci5") return 5;
  if (caso == "errore") {
    scrivi(errore("the file holds no faces"));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "lento") {
    scrivi(avanzamento(flusso::FASE_SEMPLIFICAZIONE, 50));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    scrivi(errore("slow to fail"));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "ambiente") {
    const char *valore = std::getenv(VARIABILE_MALLOC);
    scrivi(errore(std::string("malloc: ") + (valore ? valore : "unset")));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "terminale") {
    const int tty = open("/dev/tty", O_WRONLY);
    const char detto[] = "a reader's words on the terminal\n";
    const int esito = tty < 0 ? -1 : int(write(tty, detto, sizeof detto - 1));
    scrivi(errore("terminal: " + come_andata(esito)));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "altro") {
    if (parametro.empty()) parametro = "/etc/passwd";
    const int fd = open(parametro.c_str(), O_RDONLY);
    char b[16];
    const int esito = fd < 0 ? -1 : int(read(fd, b, sizeof b));
    scrivi(errore("read " + parametro + ": " + come_andata(esito)));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "presa") {
    scrivi(errore("socket: " + come_andata(socket(AF_INET, SOCK_STREAM, 0))));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "scrive") {
    const int fd = open((std::string(nome) + ".scritto").c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int esito = fd < 0 ? -1 : int(write(fd, "x", 1));
    scrivi(errore("write: " + come_andata(esito)));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "limiti") {
    scrivi(errore(limiti(nome)));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "inonda") {
    prova::Byte b;
    for (int i = 0; i < 10000; i++)
      prova::metti_avanzamento(b, flusso::FASE_LETTURA, i % 100);
    for (;;) scrivi(b);
  }
  return flusso::USCITA_USO;
}
