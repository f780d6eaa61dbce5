// The command line and the reader processes.
#include "funzioni_lettori.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "decodifica.h"
#include "funzioni_file.h"
#include "funzioni_titolo.h"

namespace {

const char NOME_LETTORE[] = "curvalia-lettore";
const char SCORCIATOIA_OPZIONI[] = "--";

// freeglut's own options, which glutInit takes out of the command line;
// they are skipped here so that their values are not taken for files.
struct OpzioneGlut {
  const char *nome;
  bool con_valore;
};
constexpr OpzioneGlut OPZIONI_GLUT[] = {
    {"-display", true},   {"-geometry", true}, {"-direct", false},
    {"-indirect", false}, {"-iconic", false},  {"-gldebug", false},
    {"-sync", false},
};

// Reader exit status of an exec that failed, the shell's convention.
constexpr int USCITA_NON_ESEGUITO = 127;
// How often a running load looks at its clock and its progress, in ms.
constexpr int PASSO_ATTESA_MS = 100;
// While every stream is closed, how long until the next look for an exit.
constexpr int PASSO_USCITA_MS = 5;
constexpr int MAX_RIGA = 512;

// Names of the stages of a reader's work, as flusso::Fase numbers them.
const char *const NOMI_FASI[flusso::NUMERO_FASI] = {"reading", "welding",
                                                    "simplifying", "sending"};

// The longest file name shown in a message; a longer one is cut.
constexpr int MAX_NOME = 1024;

struct Lettore {
  const char *percorso;  // as the command line gave it
  char nome[MAX_NOME];   // as it is shown: see nome_stampabile
  pid_t pid;             // 0: no reader was started for the file
  int fd;                // read end of its stream; -1 once closed
  std::size_t n;         // bytes of its stream received so far
  bool troppo_lungo;     // sent more than flusso::MAX_FLUSSO
  bool scaduto;          // its time ran out
  bool raccolto;         // reaped, with its status in stato
  int stato;
  int fase_mostrata;  // last stage shown on a plain progress line; -1: none
};

// One entry per file, in command-line order: file i fills slot i + 1.
Lettore lettori[MAX_FILE];
int nfile = 0;
unsigned char flussi[MAX_FILE][flusso::MAX_FLUSSO];
// Decoded one slot after the other into the same storage.
flusso::SuperficieLetta superficie;
double inizio_lettori = 0.0;
// The width of the progress line last written in place, to be cleared.
int larghezza_riga = 0;
double ultimo_aggiornamento = -1.0;

double adesso(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void uso(std::FILE *dove) {
  std::fprintf(
      dove,
      "Usage: curvalia [GLUT option...] [--] [FILE...]\n"
      "Shows the built-in surface, and beside it up to %d surfaces read from\n"
      "mesh files, in slots 1 to %d.\n"
      "\n"
      "  -h, --help  show this help and exit\n"
      "  --version   show the version and exit\n"
      "  --          end of the options: every argument after it is a file\n"
      "GLUT's options (-display DISPLAY, -geometry WxH+X+Y, -direct,\n"
      "-indirect, -iconic, -gldebug, -sync) are GLUT's.\n"
      "\n"
      "Formats: OFF, OBJ, PLY, STL, and whatever else Assimp reads.\n"
      "Limits: %d files; %d points and %d faces each, bigger surfaces are\n"
      "simplified to fit.\n"
      "Keys and mouse: man curvalia\n",
      MAX_FILE, MAX_FILE, MAX_FILE, MAX_PUNTI, MAX_FACCE);
}

const OpzioneGlut *opzione_glut(const char *arg) {
  for (const OpzioneGlut &o : OPZIONI_GLUT)
    if (std::strcmp(o.nome, arg) == 0) return &o;
  return nullptr;
}

// A file name as a message shows it: a control character, which could
// break the message's one line or drive the terminal, becomes '?'; other
// bytes, the letters of any language among them, stay as they are.
void nome_stampabile(const char *percorso, char *nome, std::size_t dimensione) {
  std::size_t i = 0;
  for (; percorso[i] != '\0' && i + 1 < dimensione; i++) {
    const unsigned char c = static_cast<unsigned char>(percorso[i]);
    nome[i] = c < 0x20 || c == 0x7f ? '?' : char(c);
  }
  nome[i] = '\0';
}

void aggiungi_file(const char *percorso) {
  if (nfile < MAX_FILE) {
    Lettore &l = lettori[nfile];
    l = Lettore{percorso, {}, 0, -1, 0, false, false, false, 0, -1};
    nome_stampabile(percorso, l.nome, sizeof l.nome);
    nfile++;
  }
}

// Walks the command line: handles the options that end the program, skips
// GLUT's, and calls file(arg) for every file named. Returns PROSEGUI, or
// the status the program ends with; fine_opzioni becomes the index of
// "--", or argc if there is none.
template <typename Visita>
int scorri_argomenti(int argc, char **argv, int &fine_opzioni, Visita file) {
  fine_opzioni = argc;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (fine_opzioni < argc || arg[0] != '-') {
      file(arg);
    } else if (std::strcmp(arg, SCORCIATOIA_OPZIONI) == 0) {
      fine_opzioni = i;
    } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      uso(stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::printf("curvalia %s\n", CURVALIA_VERSIONE);
      return 0;
    } else if (const OpzioneGlut *o = opzione_glut(arg)) {
      if (o->con_valore && ++i >= argc) {
        std::fprintf(stderr, "curvalia: %s needs a value\n", arg);
        uso(stderr);
        return 2;
      }
    } else {
      std::fprintf(stderr, "curvalia: unknown option %s\n", arg);
      uso(stderr);
      return 2;
    }
  }
  return PROSEGUI;
}

int segnale_di(int stato) {
  return WIFSIGNALED(stato) ? WTERMSIG(stato) : 0;
}

void chiudi_flusso(Lettore &l) {
  if (l.fd >= 0) close(l.fd);
  l.fd = -1;
}

// Ends the reader and whatever it started: its process group.
void uccidi(Lettore &l) {
  if (l.pid > 0 && !l.raccolto) kill(-l.pid, SIGKILL);
}

void raccogli(Lettore &l) {
  int stato = 0;
  while (waitpid(l.pid, &stato, 0) < 0 && errno == EINTR) {
  }
  l.stato = stato;
  l.raccolto = true;
}

// Reaps a reader once it has exited. Whatever it left behind in its group
// goes too, so that nothing it started can keep its stream open; the
// group cannot be reused while the reader is still unreaped.
void raccogli_se_uscito(Lettore &l) {
  siginfo_t info;
  info.si_pid = 0;
  if (waitid(P_PID, id_t(l.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0)
    return;
  kill(-l.pid, SIGKILL);
  raccogli(l);
}

// Takes all that the stream holds now, so that a reader that has finished
// is seen to have finished in the same pass. A stream longer than the
// longest valid one is refused at once, and its reader ended.
void leggi_flusso(Lettore &l, unsigned char *dati_flusso) {
  while (l.fd >= 0) {
    unsigned char eccesso;
    const bool pieno = l.n == flusso::MAX_FLUSSO;
    const ssize_t letti =
        pieno ? read(l.fd, &eccesso, 1)
              : read(l.fd, dati_flusso + l.n, flusso::MAX_FLUSSO - l.n);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) return;
    if (letti > 0 && !pieno) {
      l.n += std::size_t(letti);
      continue;
    }
    if (letti > 0) {
      l.troppo_lungo = true;
      uccidi(l);
    }
    chiudi_flusso(l);
  }
}

// The stage and percent a reader last reported, if it did and still runs.
bool fase_di(int i, int &fase, int &percento) {
  const Lettore &l = lettori[i];
  return l.pid > 0 && l.fd >= 0 &&
         flusso::ultimo_avanzamento(flussi[i], l.n, fase, percento) &&
         fase >= 0 && fase < flusso::NUMERO_FASI;
}

// On a terminal: one line, rewritten in place.
void avanzamento_in_riga(double trascorso) {
  char riga[MAX_RIGA];
  int usata = std::snprintf(riga, sizeof riga, "curvalia: %.1f s:", trascorso);
  const char *separatore = " ";
  for (int i = 0; i < nfile && usata < int(sizeof riga) - 1; i++) {
    if (lettori[i].pid <= 0) continue;
    int fase, percento;
    char *resto = riga + usata;
    const std::size_t spazio = sizeof riga - std::size_t(usata);
    if (fase_di(i, fase, percento))
      usata += std::snprintf(resto, spazio, "%s%s %s %d %%", separatore,
                             lettori[i].nome, NOMI_FASI[fase], percento);
    else
      usata +=
          std::snprintf(resto, spazio, "%s%s %s", separatore, lettori[i].nome,
                        lettori[i].fd >= 0 ? "starting" : "done");
    separatore = "; ";
  }
  if (usata >= int(sizeof riga)) usata = int(sizeof riga) - 1;
  // A line wider than the terminal would wrap, and '\r' would then
  // rewrite only its last part.
  winsize w;
  int colonne = 80;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1)
    colonne = w.ws_col;
  if (usata > colonne - 1) usata = colonne - 1;
  riga[usata] = '\0';
  std::fprintf(stderr, "\r%-*s", larghezza_riga, riga);
  larghezza_riga = usata;
}

// Elsewhere (a log, a pipe): a plain line whenever a file's stage changes.
void avanzamento_a_righe(double trascorso) {
  for (int i = 0; i < nfile; i++) {
    int fase, percento;
    if (!fase_di(i, fase, percento) || fase == lettori[i].fase_mostrata)
      continue;
    lettori[i].fase_mostrata = fase;
    riga_slot(i + 1, lettori[i].nome, "%s, %d %% (%.1f s)", NOMI_FASI[fase],
              percento, trascorso);
  }
}

void mostra_avanzamento(double ora, bool terminale) {
  const double trascorso = ora - inizio_lettori;
  if (trascorso < SOGLIA_AVANZAMENTO) return;
  if (!terminale) {
    avanzamento_a_righe(trascorso);
  } else if (ultimo_aggiornamento < 0.0 ||
             ora - ultimo_aggiornamento >= 1e-3 * PASSO_ATTESA_MS) {
    ultimo_aggiornamento = ora;
    avanzamento_in_riga(trascorso);
  }
}

void pulisci_avanzamento(void) {
  if (larghezza_riga > 0) std::fprintf(stderr, "\r%*s\r", larghezza_riga, "");
  larghezza_riga = 0;
  ultimo_aggiornamento = -1.0;
}

// One pass of the collection: waits on the open streams for at most a
// step, takes what came, and reaps the readers that have finished.
// Returns false once every reader is reaped.
bool passo_raccolta(double scadenza) {
  pollfd attese[MAX_FILE];
  int chi[MAX_FILE];
  int n = 0;
  bool in_corso = false;
  for (int i = 0; i < nfile; i++) {
    Lettore &l = lettori[i];
    if (l.pid <= 0) continue;
    if (!l.raccolto) raccogli_se_uscito(l);
    in_corso = in_corso || !l.raccolto || l.fd >= 0;
    if (l.fd >= 0) {
      attese[n] = pollfd{l.fd, POLLIN, 0};
      chi[n++] = i;
    }
  }
  if (!in_corso) return false;
  const double resto_ms = 1e3 * (scadenza - adesso());
  if (resto_ms <= 0.0) {
    for (int i = 0; i < nfile; i++) {
      Lettore &l = lettori[i];
      if (l.pid <= 0 || (l.raccolto && l.fd < 0)) continue;
      l.scaduto = true;
      uccidi(l);
      chiudi_flusso(l);
      if (!l.raccolto) raccogli(l);
    }
    return false;
  }
  const int passo = n > 0 ? PASSO_ATTESA_MS : PASSO_USCITA_MS;
  const int attesa = resto_ms < passo ? int(resto_ms) + 1 : passo;
  if (poll(attese, nfds_t(n), attesa) > 0)
    for (int k = 0; k < n; k++)
      if (attese[k].revents != 0) leggi_flusso(lettori[chi[k]], flussi[chi[k]]);
  return true;
}

void segnale_in_testo(int segnale, char *testo, std::size_t dimensione) {
  const char *nome = sigabbrev_np(segnale);
  std::snprintf(testo, dimensione, "signal %d, SIG%s", segnale,
                nome != nullptr ? nome : "?");
}

// What became of one file: declared into its slot, or one line saying
// why not.
void concludi(int i, double limite) {
  const Lettore &l = lettori[i];
  const int slot = i + 1;
  char motivo[MAX_RIGA];
  if (l.troppo_lungo) {
    riga_slot(slot, l.nome, "the reader sent more than %zu bytes",
              flusso::MAX_FLUSSO);
    return;
  }
  if (l.scaduto) {
    riga_slot(slot, l.nome, "took longer than %g s", limite);
    return;
  }
  if (WIFSIGNALED(l.stato)) {
    const int segnale = segnale_di(l.stato);
    segnale_in_testo(segnale, motivo, sizeof motivo);
    if (segnale == SIGXCPU)
      riga_slot(slot, l.nome, "used more than %d s of CPU (%s)", LIMITE_CPU,
                motivo);
    else
      riga_slot(slot, l.nome, "the reader crashed (%s)", motivo);
    return;
  }
  const int uscita = WEXITSTATUS(l.stato);
  if (uscita == flusso::USCITA_MEMORIA) {
    riga_slot(slot, l.nome, "ran out of memory (limit %d GiB)",
              LIMITE_MEMORIA_GIB);
    return;
  }
  const flusso::Esito esito = flusso::decodifica_lettore(
      flussi[i], l.n, superficie, motivo, sizeof motivo);
  if (esito == flusso::ESITO_ERRORE) {
    riga_slot(slot, l.nome, "%s", motivo);
  } else if (uscita != flusso::USCITA_SUPERFICIE &&
             uscita != flusso::USCITA_ERRORE) {
    riga_slot(slot, l.nome, "the reader exited with status %d", uscita);
  } else if (esito == flusso::ESITO_RIFIUTATO) {
    riga_slot(slot, l.nome, "the reader sent a malformed surface: %s", motivo);
  } else if (uscita != flusso::USCITA_SUPERFICIE) {
    riga_slot(slot, l.nome,
              "the reader exited with status %d after sending its surface",
              uscita);
  } else {
    dichiara_superficie(slot, superficie);
    nomina_slot(slot, l.percorso);
    riferisci_superficie(slot, l.nome, superficie);
  }
}

// The reader's own place: beside the program in the build tree, under
// libexec once installed. False, with why in motivo, when neither holds
// an executable.
bool trova_lettore(char *percorso, std::size_t dimensione, char *motivo,
                   std::size_t dimensione_motivo) {
  char programma[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", programma, sizeof programma - 1);
  if (n <= 0) {
    std::snprintf(motivo, dimensione_motivo,
                  "the program's own path is unknown (%s)",
                  std::strerror(errno));
    return false;
  }
  programma[n] = '\0';
  char *barra = std::strrchr(programma, '/');
  if (barra != nullptr) *barra = '\0';
  // A path cut short by the buffer names no file.
  const int accanto =
      std::snprintf(percorso, dimensione, "%s/%s", programma, NOME_LETTORE);
  if (accanto < int(dimensione) && access(percorso, X_OK) == 0) return true;
  const int installato =
      std::snprintf(percorso, dimensione, "%s/%s/%s", programma,
                    CURVALIA_LIBEXEC_RELATIVA, NOME_LETTORE);
  if (installato < int(dimensione) && access(percorso, X_OK) == 0) return true;
  // The folder is cut to what a line of reason holds.
  std::snprintf(motivo, dimensione_motivo,
                "no %s beside the program nor in %.300s/%s", NOME_LETTORE,
                programma, CURVALIA_LIBEXEC_RELATIVA);
  return false;
}

// In the child: the folder of percorso, open on fd 3 for the reader, or
// fd 3 closed when it cannot be opened.
void apri_cartella_su_3(const char *percorso) {
  char cartella[PATH_MAX];
  const char *barra = std::strrchr(percorso, '/');
  const std::size_t n = barra == nullptr ? 0 : std::size_t(barra - percorso);
  if (barra == nullptr)
    std::snprintf(cartella, sizeof cartella, ".");
  else if (n == 0)
    std::snprintf(cartella, sizeof cartella, "/");
  else
    std::snprintf(cartella, sizeof cartella, "%.*s", int(n), percorso);
  const int fd = open(cartella, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd == 3)
    fcntl(fd, F_SETFD, 0);
  else if (fd < 0 || dup2(fd, 3) < 0)
    close(3);
}

// In the child: the limits, the stream on stdout, and the reader. Never a
// shell, so that no file name can change what runs.
[[noreturn]] void esegui_lettore(const char *eseguibile, const char *percorso,
                                 int scrittura, pid_t genitore) {
  setpgid(0, 0);
  // Should the viewer die, its readers die with it; if it is already
  // gone, the request came too late.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != genitore) _exit(USCITA_NON_ESEGUITO);
  const rlimit memoria = {rlim_t(LIMITE_MEMORIA), rlim_t(LIMITE_MEMORIA)};
  if (LIMITA_MEMORIA) setrlimit(RLIMIT_AS, &memoria);
  const rlimit cpu = {rlim_t(LIMITE_CPU), rlim_t(LIMITE_CPU + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  // The file itself on fd 0 and its folder on fd 3: the reader opens
  // nothing by name.
  const int file = open(percorso, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (file < 0 || dup2(file, STDIN_FILENO) < 0 ||
      dup2(scrittura, STDOUT_FILENO) < 0)
    _exit(USCITA_NON_ESEGUITO);
  apri_cartella_su_3(percorso);
  // The viewer has no thread of its own yet, so nothing can hold the
  // environment's lock across the fork.
  setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
  char *const argv[] = {const_cast<char *>(eseguibile),
                        const_cast<char *>("--"), const_cast<char *>(percorso),
                        nullptr};
  execv(eseguibile, argv);
  _exit(USCITA_NON_ESEGUITO);
}

void avvia(Lettore &l, int slot, const char *eseguibile) {
  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0) {
    riga_slot(slot, l.nome, "no pipe for its reader: %s", std::strerror(errno));
    return;
  }
  const pid_t genitore = getpid();
  const pid_t pid = fork();
  if (pid == 0) esegui_lettore(eseguibile, l.percorso, tubo[1], genitore);
  close(tubo[1]);
  if (pid < 0) {
    riga_slot(slot, l.nome, "its reader cannot start: %s",
              std::strerror(errno));
    close(tubo[0]);
    return;
  }
  // Also here, so that the group exists before the viewer may signal it.
  setpgid(pid, pid);
  l.pid = pid;
  // Only the viewer's end: the reader writes to a blocking pipe.
  fcntl(tubo[0], F_SETFL, O_NONBLOCK);
  l.fd = tubo[0];
}

}  // namespace

int leggi_opzioni(int &argc, char **argv) {
  nfile = 0;
  int file = 0, fine_opzioni;
  const int esito =
      scorri_argomenti(argc, argv, fine_opzioni, [&](const char *f) {
        aggiungi_file(f);
        file++;
      });
  if (esito != PROSEGUI) return esito;
  // The files beyond the last slot, named on one line.
  if (file > nfile) {
    std::fprintf(stderr,
                 "curvalia: only %d files can be opened; not read:", MAX_FILE);
    int visti = 0;
    scorri_argomenti(argc, argv, fine_opzioni, [&](const char *f) {
      char nome[MAX_NOME];
      nome_stampabile(f, nome, sizeof nome);
      if (visti++ >= MAX_FILE) std::fprintf(stderr, " %s", nome);
    });
    std::fprintf(stderr, "\n");
  }
  argc = fine_opzioni;
  return PROSEGUI;
}

bool file_leggibile(const char *percorso, char *motivo,
                    std::size_t dimensione) {
  // Non-blocking, so that a FIFO that nobody writes is refused at once
  // rather than waited on.
  const int fd = open(percorso, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::snprintf(motivo, dimensione, "cannot be opened: %s",
                  std::strerror(errno));
    return false;
  }
  struct stat st;
  const bool letto = fstat(fd, &st) == 0;
  const int errore = errno;
  close(fd);
  if (!letto) {
    std::snprintf(motivo, dimensione, "cannot be examined: %s",
                  std::strerror(errore));
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  const char *tipo = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                                            : "of an unknown kind";
  std::snprintf(motivo, dimensione, "not a regular file: it is %s", tipo);
  return false;
}

void avvia_lettori(const char *eseguibile) {
  inizio_lettori = adesso();
  char motivo[MAX_RIGA];
  bool leggibili[MAX_FILE];
  bool da_leggere = false;
  for (int i = 0; i < nfile; i++) {
    const Lettore &l = lettori[i];
    leggibili[i] = file_leggibile(l.percorso, motivo, sizeof motivo);
    if (!leggibili[i]) riga_slot(i + 1, l.nome, "%s", motivo);
    da_leggere = da_leggere || leggibili[i];
  }
  if (!da_leggere) return;
  char trovato[PATH_MAX];
  if (eseguibile == nullptr) {
    if (!trova_lettore(trovato, sizeof trovato, motivo, sizeof motivo)) {
      std::fprintf(stderr, "curvalia: no file is opened: %s\n", motivo);
      return;
    }
    eseguibile = trovato;
  } else if (access(eseguibile, X_OK) != 0) {
    std::fprintf(stderr, "curvalia: no file is opened: the reader %s: %s\n",
                 eseguibile, std::strerror(errno));
    return;
  }
  // A SIGCHLD ignored by whoever started the viewer would have the kernel
  // reap the readers, and their exit statuses would be lost.
  signal(SIGCHLD, SIG_DFL);
  for (int i = 0; i < nfile; i++)
    if (leggibili[i]) avvia(lettori[i], i + 1, eseguibile);
}

void carica_superfici(double limite) {
  if (nfile > 0) titolo_con_file();
  bool avviati = false;
  for (int i = 0; i < nfile; i++) avviati = avviati || lettori[i].pid > 0;
  if (!avviati) {
    aggiorna_titolo();
    return;
  }
  const bool terminale = isatty(STDERR_FILENO) != 0;
  const double scadenza = inizio_lettori + limite;
  while (passo_raccolta(scadenza)) mostra_avanzamento(adesso(), terminale);
  pulisci_avanzamento();
  for (int i = 0; i < nfile; i++)
    if (lettori[i].pid > 0) concludi(i, limite);
  // Each file is opened once: a second call finds nothing to collect.
  for (int i = 0; i < nfile; i++) lettori[i].pid = 0;
  aggiorna_titolo();
}
