// The reader processes: how a file is opened, how its reader is started
// and confined, how the viewer watches it, and how it is reaped.
#include "funzioni_lettori.h"

#include <GL/glut.h>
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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "decodifica.h"
#include "funzioni_file.h"
#include "funzioni_testo.h"
#include "funzioni_titolo.h"
#include "funzioni_verdetto.h"

namespace {

const char NOME_LETTORE[] = "curvalia-lettore";
const char OPZIONE_VERBOSA[] = "--verbose";
const char FINE_OPZIONI[] = "--";

// The descriptors a reader is given, as its program expects them.
constexpr int FD_FILE = 0;      // the file, opened by the viewer
constexpr int FD_FLUSSO = 1;    // the stream's pipe
constexpr int FD_ERRORI = 2;    // the pipe of what it says
constexpr int FD_CARTELLA = 3;  // the file's folder, a path descriptor
// Closed by its exec: the errno of an exec that failed comes back here.
constexpr int FD_AVVIO = 4;
// Where the child keeps its descriptors while it lays them out.
constexpr int FD_APPOGGIO = 20;

// Reader exit status of a child that could not set itself up.
constexpr int USCITA_NON_ESEGUITO = 127;
// How long a blocking wait for the readers waits at most, in ms.
constexpr int PASSO_ATTESA_MS = 100;
// The longest step of the readers' clock: a longer one (the viewer was
// held up) counts as this much, and one across a SIGCONT (the viewer was
// stopped) as nothing.
constexpr double PASSO_MASSIMO = 1.0;
// How long a reader whose stream is whole may take to exit before it is
// ended; its surface is taken all the same.
constexpr double GRAZIA = 1.0;
constexpr int MAX_RIGA = 512;
// What is kept of what a reader says on stderr: its last bytes.
constexpr std::size_t MAX_DETTO = 4096;
// The most taken from one pipe in one look at it.
constexpr std::size_t MAX_PRESI_PER_PASSO = std::size_t(1) << 20;

// Names of the stages of a reader's work, as flusso::Fase numbers them.
const char *const NOMI_FASI[flusso::NUMERO_FASI] = {"reading", "welding",
                                                    "simplifying", "sending"};

// The longest file name shown in a message; a longer one keeps its end.
constexpr int MAX_NOME = 1024;

// Everything the viewer knows of one file and its reader.
struct Lettore {
  const char *percorso;   // as the command line gave it
  char nome[MAX_NOME];    // as it is shown: see testo_stampabile
  pid_t pid;              // 0: no reader was started for the file
  int fd_flusso;          // read end of its stream; -1 once closed
  int fd_errori;          // read end of its stderr; -1 once closed
  int fd_avvio;           // read end of its exec's report; -1 once closed
  int errore_avvio;       // errno of its exec, when that failed
  std::size_t n;          // bytes of its stream received so far
  char detto[MAX_DETTO];  // the last of what it said on stderr
  std::size_t ndetto;
  bool troppo_lungo;  // sent more than flusso::MAX_FLUSSO
  bool scaduto;       // its time ran out
  bool congedato;     // ended once its stream was whole
  bool raccolto;      // reaped, with its status in stato
  int stato;
  double secondi;           // its wall-clock time, as counted
  double dopo_intero;       // time since its stream was whole; < 0: not yet
  double limite_gib;        // its address space; 0: no limit
  bool concluso;            // its verdict is in
  bool riferito;            // its line is printed
  bool dichiarato;          // its surface went into its slot
  char riga[MAX_VERDETTO];  // why it was not declared
  int fase_mostrata;  // last stage shown on a plain progress line; -1: none
};

Lettore lettori[MAX_FILE];
int nlettori = 0;  // files of the command line, as lettori holds them
unsigned char flussi[MAX_FILE][flusso::MAX_FLUSSO];
// Decoded one slot after the other into the same storage; each slot's
// head is kept for its line, printed in slot order.
flusso::SuperficieLetta superficie;
flusso::SuperficieLetta riassunti[MAX_FILE];
double inizio_lettori = 0.0;
double ultimo_passo = 0.0;
// Set by SIGCONT: the viewer has been stopped since the last step.
volatile sig_atomic_t ripreso = 0;
// Readers whose groups a fatal signal or the exit ends.
volatile pid_t gruppi[MAX_FILE];
// The width of the progress line last written in place, to be cleared.
int larghezza_riga = 0;
double ultimo_aggiornamento = -1.0;
bool terminale = false;
bool ciclo_attivo = false;

double adesso(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void chiudi(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool avviato(const Lettore &l) {
  return l.pid > 0;
}

// Ends the reader and whatever it started: its session's process group,
// and the reader itself should it not have made the group yet.
void uccidi(Lettore &l) {
  if (!avviato(l) || l.raccolto) return;
  kill(-l.pid, SIGKILL);
  kill(l.pid, SIGKILL);
}

void raccogli(Lettore &l) {
  int stato = 0;
  while (waitpid(l.pid, &stato, 0) < 0 && errno == EINTR) {
  }
  l.stato = stato;
  l.raccolto = true;
  gruppi[&l - lettori] = 0;
}

// Reaps a reader once it has exited. Whatever it left behind in its group
// goes too, so that nothing it started can keep its pipes open; the group
// cannot be reused while the reader is still unreaped.
void raccogli_se_uscito(Lettore &l) {
  siginfo_t info;
  info.si_pid = 0;
  if (waitid(P_PID, id_t(l.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0)
    return;
  kill(-l.pid, SIGKILL);
  raccogli(l);
}

void termina(int segnale) {
  for (int i = 0; i < MAX_FILE; i++)
    if (gruppi[i] > 0) {
      kill(-gruppi[i], SIGKILL);
      kill(gruppi[i], SIGKILL);
    }
  signal(segnale, SIG_DFL);
  raise(segnale);
}

void alla_ripresa(int) {
  ripreso = 1;
}

void alla_fine(void);

// Installed once, when the first reader starts: with no file the viewer's
// signals stay as they are.
void proteggi_fine(void) {
  static bool fatto = false;
  if (fatto) return;
  fatto = true;
  std::atexit(alla_fine);
  struct sigaction azione;
  std::memset(&azione, 0, sizeof azione);
  sigemptyset(&azione.sa_mask);
  azione.sa_handler = termina;
  azione.sa_flags = SA_RESETHAND;
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE,
                SIGILL, SIGABRT}) {
    struct sigaction prima;
    // A signal the viewer was started with ignored stays ignored.
    if (sigaction(s, nullptr, &prima) == 0 && prima.sa_handler == SIG_IGN)
      continue;
    sigaction(s, &azione, nullptr);
  }
  azione.sa_handler = alla_ripresa;
  azione.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &azione, nullptr);
}

// Takes what a pipe holds now, into dati (n of capienza bytes used). When
// full, either keeps its last bytes (tieni_coda) or reports the excess.
// Returns false once the pipe is closed at its other end or is in error.
bool svuota(int fd, unsigned char *dati, std::size_t &n, std::size_t capienza,
            bool tieni_coda, bool &eccesso) {
  // A reader that talks without end could otherwise hold the viewer here:
  // past this much in one look, the rest waits for the next.
  for (std::size_t presi = 0; presi < MAX_PRESI_PER_PASSO;) {
    unsigned char scarto[4096];
    const bool pieno = n == capienza;
    unsigned char *dove = pieno ? scarto : dati + n;
    const std::size_t quanto = pieno ? sizeof scarto : capienza - n;
    const ssize_t letti = read(fd, dove, quanto);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) return true;
    if (letti <= 0) return false;
    presi += std::size_t(letti);
    if (!pieno) {
      n += std::size_t(letti);
    } else if (tieni_coda) {
      const std::size_t k = std::size_t(letti);
      std::memmove(dati, dati + k, capienza - k);
      std::memcpy(dati + capienza - k, scarto, k);
    } else {
      eccesso = true;
      return true;
    }
  }
  return true;
}

// The stream is whole once it holds its one surface or error record.
bool flusso_intero(const unsigned char *dati, std::size_t n) {
  std::size_t pos = 0;
  while (n - pos >= flusso::TESTATA_RECORD) {
    const std::uint32_t lunghezza =
        std::uint32_t(dati[pos + 1]) | std::uint32_t(dati[pos + 2]) << 8 |
        std::uint32_t(dati[pos + 3]) << 16 | std::uint32_t(dati[pos + 4]) << 24;
    if (n - pos - flusso::TESTATA_RECORD < lunghezza) return false;
    if (dati[pos] != flusso::RECORD_AVANZAMENTO) return true;
    pos += flusso::TESTATA_RECORD + lunghezza;
  }
  return false;
}

void leggi_pipe(Lettore &l, int i) {
  if (l.fd_avvio >= 0) {
    int errore = 0;
    const ssize_t letti = read(l.fd_avvio, &errore, sizeof errore);
    if (letti == ssize_t(sizeof errore)) l.errore_avvio = errore;
    if (letti >= 0 || errno != EAGAIN) chiudi(l.fd_avvio);
  }
  bool eccesso = false;
  if (l.fd_errori >= 0 &&
      !svuota(l.fd_errori, reinterpret_cast<unsigned char *>(l.detto), l.ndetto,
              sizeof l.detto, true, eccesso))
    chiudi(l.fd_errori);
  if (l.fd_flusso >= 0 &&
      !svuota(l.fd_flusso, flussi[i], l.n, flusso::MAX_FLUSSO, false, eccesso))
    chiudi(l.fd_flusso);
  if (eccesso) {
    // A stream longer than the longest valid one: refused at once.
    l.troppo_lungo = true;
    uccidi(l);
    chiudi(l.fd_flusso);
  }
}

// The stage and percent a reader last reported, if it did and still runs.
bool fase_di(int i, int &fase, int &percento) {
  const Lettore &l = lettori[i];
  return avviato(l) && !l.concluso &&
         flusso::ultimo_avanzamento(flussi[i], l.n, fase, percento) &&
         fase >= 0 && fase < flusso::NUMERO_FASI;
}

// On a terminal: one line, rewritten in place.
void avanzamento_in_riga(double trascorso) {
  char riga[MAX_RIGA];
  int usata = std::snprintf(riga, sizeof riga, "curvalia: %.1f s:", trascorso);
  const char *separatore = " ";
  for (int i = 0; i < nlettori && usata < int(sizeof riga) - 1; i++) {
    const Lettore &l = lettori[i];
    if (!avviato(l)) continue;
    int fase, percento;
    char *resto = riga + usata;
    const std::size_t spazio = sizeof riga - std::size_t(usata);
    if (fase_di(i, fase, percento))
      usata += std::snprintf(resto, spazio, "%s%s %s %d %%", separatore, l.nome,
                             NOMI_FASI[fase], percento);
    else
      usata += std::snprintf(resto, spazio, "%s%s %s", separatore, l.nome,
                             l.concluso ? "done" : "starting");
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
  for (int i = 0; i < nlettori; i++) {
    int fase, percento;
    if (!fase_di(i, fase, percento) || fase == lettori[i].fase_mostrata)
      continue;
    lettori[i].fase_mostrata = fase;
    riga_slot(i + 1, lettori[i].nome, "%s, %d %% (%.1f s)", NOMI_FASI[fase],
              percento, trascorso);
  }
}

void mostra_avanzamento(double ora) {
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

// The last line a reader wrote on stderr, made printable.
void ultima_riga(const Lettore &l, char *riga, std::size_t dimensione) {
  std::size_t fine = l.ndetto;
  while (fine > 0 && (l.detto[fine - 1] == '\n' || l.detto[fine - 1] == ' '))
    fine--;
  std::size_t inizio = fine;
  while (inizio > 0 && l.detto[inizio - 1] != '\n') inizio--;
  testo_stampabile(l.detto + inizio, fine - inizio, riga, dimensione,
                   TAGLIA_FINE);
}

// With --verbose, every line the reader said, each on a line of its own.
void mostra_detto(const Lettore &l, int slot) {
  std::size_t inizio = 0;
  while (inizio < l.ndetto) {
    const void *a_capo = std::memchr(l.detto + inizio, '\n', l.ndetto - inizio);
    const std::size_t fine =
        a_capo ? std::size_t(static_cast<const char *>(a_capo) - l.detto)
               : l.ndetto;
    char riga[MAX_RIGA];
    testo_stampabile(l.detto + inizio, fine - inizio, riga, sizeof riga,
                     TAGLIA_FINE);
    if (riga[0] != '\0') riga_slot(slot, l.nome, "reader: %s", riga);
    inizio = fine + 1;
  }
}

// A file refused before any reader, or never read: concluded, with its
// line.
void rifiuta(Lettore &l, const char *motivo) {
  std::snprintf(l.riga, sizeof l.riga, "%s", motivo);
  l.concluso = true;
}

// Reaps what is left of the reader and gives its verdict: its surface goes
// into its slot, or its line says why not.
void concludi(Lettore &l, int i, double limite) {
  uccidi(l);
  if (!l.raccolto) raccogli(l);
  // The reader is gone: what its pipes hold is all it wrote. What
  // anything it started writes after it is nobody's business.
  leggi_pipe(l, i);
  chiudi(l.fd_flusso);
  chiudi(l.fd_errori);
  chiudi(l.fd_avvio);
  char motivo[MAX_RIGA];
  const flusso::Esito esito = flusso::decodifica_lettore(
      flussi[i], l.n, superficie, motivo, sizeof motivo);
  char detto[MAX_DETTO_MOSTRATO + 1];
  ultima_riga(l, detto, sizeof detto);
  FineLettore fine;
  fine.errore_avvio = l.errore_avvio;
  fine.stato = l.stato;
  fine.troppo_lungo = l.troppo_lungo;
  fine.scaduto = l.scaduto;
  fine.congedato = l.congedato;
  fine.detto = detto;
  fine.esito = esito;
  fine.motivo = motivo;
  fine.limite_tempo = limite;
  fine.limite_cpu = LIMITE_CPU;
  fine.limite_memoria_gib = l.limite_gib;
  const Verdetto v = giudica(fine);
  if (v.azione == DICHIARA) {
    dichiara_superficie(i + 1, superficie);
    nomina_slot(i + 1, l.percorso);
    // Its head alone, which is all its line reads.
    std::memcpy(&riassunti[i], &superficie,
                offsetof(flusso::SuperficieLetta, punti));
    l.dichiarato = true;
  }
  std::memcpy(l.riga, v.riga, sizeof l.riga);
  l.concluso = true;
  file_in_caricamento--;
}

// The lines of the files concluded, in slot order: a file still loading
// holds back the lines of the slots after it.
void riferisci_in_ordine(void) {
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    if (!l.concluso) return;
    if (l.riferito) continue;
    pulisci_avanzamento();
    if (verboso) mostra_detto(l, i + 1);
    if (l.dichiarato)
      riferisci_superficie(i + 1, l.nome, riassunti[i]);
    else
      riga_slot(i + 1, l.nome, "%s", l.riga);
    l.riferito = true;
  }
}

// At the viewer's exit (its window closed) with files still loading: their
// readers end, and every file that has a line still to print gets it.
void alla_fine(void) {
  if (!lettori_in_corso()) return;
  termina_lettori();
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    if (!avviato(l) || l.concluso) continue;
    rifiuta(l, "not read: the viewer ended first");
  }
  file_in_caricamento = 0;
  pulisci_avanzamento();
  riferisci_in_ordine();
}

// The step of the readers' clock since the last look.
double passo_orologio(void) {
  const double ora = adesso();
  double passo = ora - ultimo_passo;
  ultimo_passo = ora;
  if (ripreso) {
    ripreso = 0;
    passo = 0.0;
  }
  return passo < PASSO_MASSIMO ? passo : PASSO_MASSIMO;
}

// The reader's clock: it runs until its stream is whole, and a reader
// whose time has run out is ended; one whose stream is whole and that
// does not exit is ended too, once its grace is over.
void conta_tempo(Lettore &l, const unsigned char *dati, double passo,
                 double limite) {
  if (l.raccolto) return;
  if (l.dopo_intero < 0.0 && flusso_intero(dati, l.n)) l.dopo_intero = 0.0;
  if (l.dopo_intero >= 0.0) {
    l.dopo_intero += passo;
    if (l.dopo_intero > GRAZIA) {
      l.congedato = true;
      uccidi(l);
    }
    return;
  }
  l.secondi += passo;
  if (l.secondi >= limite) {
    l.scaduto = true;
    uccidi(l);
  }
}

}  // namespace

bool trova_programma(const char *nome, char *percorso, std::size_t dimensione,
                     char *motivo, std::size_t dimensione_motivo) {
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
      std::snprintf(percorso, dimensione, "%s/%s", programma, nome);
  if (accanto < int(dimensione) && access(percorso, F_OK) == 0) return true;
  const int installato =
      std::snprintf(percorso, dimensione, "%s/%s/%s", programma,
                    CURVALIA_LIBEXEC_RELATIVA, nome);
  if (installato < int(dimensione) && access(percorso, F_OK) == 0) return true;
  // The folder is cut to what a line of reason holds.
  std::snprintf(motivo, dimensione_motivo,
                "no %s beside the program nor in %.300s/%s", nome, programma,
                CURVALIA_LIBEXEC_RELATIVA);
  return false;
}

namespace {

const char *tipo_di(mode_t modo) {
  return S_ISDIR(modo)                    ? "a directory"
         : S_ISFIFO(modo)                 ? "a FIFO"
         : S_ISCHR(modo) || S_ISBLK(modo) ? "a device"
         : S_ISSOCK(modo)                 ? "a socket"
                                          : "of an unknown kind";
}

bool stesso_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && S_ISREG(a.st_mode) &&
         S_ISREG(b.st_mode);
}

void non_aperto(char *motivo, std::size_t dimensione, int errore) {
  std::snprintf(motivo, dimensione, "cannot be opened: %s",
                std::strerror(errore));
}

// Opens the file for its reader, and opens nothing that is not the
// regular file its path names when it is looked at. The path is looked at
// first; then it is pinned by a path descriptor, which opens nothing (a
// FIFO put in its place meanwhile is not opened, and its writer not
// released), and opened through that descriptor; what is opened is the
// file that was looked at, or it is refused. Returns the descriptor, or
// -1 with why in motivo.
int apri_file(const char *percorso, char *motivo, std::size_t dimensione) {
  struct stat visto;
  if (stat(percorso, &visto) != 0) {
    non_aperto(motivo, dimensione, errno);
    return -1;
  }
  if (!S_ISREG(visto.st_mode)) {
    std::snprintf(motivo, dimensione, "not a regular file: it is %s",
                  tipo_di(visto.st_mode));
    return -1;
  }
  const int cammino = open(percorso, O_PATH | O_CLOEXEC);
  struct stat fermo;
  if (cammino < 0 || fstat(cammino, &fermo) != 0 ||
      !stesso_file(visto, fermo)) {
    const int errore = errno;
    if (cammino >= 0) close(cammino);
    if (cammino < 0)
      non_aperto(motivo, dimensione, errore);
    else
      std::snprintf(motivo, dimensione,
                    "not a regular file: it changed "
                    "while it was opened");
    return -1;
  }
  char via[64];
  std::snprintf(via, sizeof via, "/proc/self/fd/%d", cammino);
  const int modo = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(via, modo);
  // Without /proc, by name once more: what it opens is checked below.
  if (fd < 0 && errno == ENOENT) fd = open(percorso, modo);
  const int errore = errno;
  close(cammino);
  if (fd < 0) {
    non_aperto(motivo, dimensione, errore);
    return -1;
  }
  struct stat aperto;
  if (fstat(fd, &aperto) != 0 || !stesso_file(visto, aperto)) {
    close(fd);
    std::snprintf(motivo, dimensione,
                  "not a regular file: it changed while it was opened");
    return -1;
  }
  // A regular file never blocks; the reader reads it as any other.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The folder of the file, where its side files are, as a path descriptor.
int apri_cartella(const char *percorso) {
  char cartella[PATH_MAX];
  std::snprintf(cartella, sizeof cartella, "%s", percorso);
  char *barra = std::strrchr(cartella, '/');
  if (barra == nullptr)
    std::snprintf(cartella, sizeof cartella, ".");
  else if (barra == cartella)
    barra[1] = '\0';
  else
    *barra = '\0';
  return open(cartella, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// What the child sets before its exec fails: its errno, on FD_AVVIO.
[[noreturn]] void fallisci(int fd) {
  const int errore = errno;
  if (write(fd, &errore, sizeof errore) < 0) {
  }
  _exit(USCITA_NON_ESEGUITO);
}

void limita(int risorsa, rlim_t valore) {
  const rlimit limite = {valore, valore};
  setrlimit(risorsa, &limite);
}

// Descriptors given to the child, in the order of FD_FILE to FD_AVVIO.
struct Descrittori {
  int fd[FD_AVVIO + 1];
};

// In the child: a session of its own, with no terminal (so that none of
// its signals reaches the reader, and a reader that writes to it under
// tostop cannot be stopped: it has none), its limits, its descriptors and
// nothing else, and the reader. Never a shell, so that no file name can
// change what runs.
[[noreturn]] void esegui_lettore(const char *eseguibile, const char *percorso,
                                 const Descrittori &d, pid_t genitore,
                                 rlim_t memoria) {
  const int avvio = d.fd[FD_AVVIO];
  setsid();
  // Should the viewer die, its readers die with it; if it is already
  // gone, the request came too late.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != genitore) _exit(USCITA_NON_ESEGUITO);
  limita(RLIMIT_CORE, 0);
  limita(RLIMIT_FSIZE, 0);
  if (memoria > 0) limita(RLIMIT_AS, memoria);
  const rlimit cpu = {rlim_t(LIMITE_CPU), rlim_t(LIMITE_CPU + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  // Out of the way first, then each in its place; dup2 clears the
  // close-on-exec flag of all but the last.
  int appoggio[FD_AVVIO + 1];
  for (int k = 0; k <= FD_AVVIO; k++) {
    appoggio[k] = fcntl(d.fd[k], F_DUPFD_CLOEXEC, FD_APPOGGIO);
    if (appoggio[k] < 0) fallisci(avvio);
  }
  for (int k = 0; k < FD_AVVIO; k++)
    if (dup2(appoggio[k], k) < 0) fallisci(appoggio[FD_AVVIO]);
  if (dup3(appoggio[FD_AVVIO], FD_AVVIO, O_CLOEXEC) < 0)
    fallisci(appoggio[FD_AVVIO]);
  if (close_range(FD_AVVIO + 1, ~0u, 0) != 0) {
    for (int fd = FD_AVVIO + 1; fd < FD_APPOGGIO + FD_AVVIO + 1; fd++)
      close(fd);
  }
  limita(RLIMIT_NOFILE, LIMITE_DESCRITTORI);
  // The viewer has no thread of its own, so nothing can hold the
  // environment's lock across the fork.
  setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
  const char *argv[5];
  int a = 0;
  argv[a++] = eseguibile;
  if (verboso) argv[a++] = OPZIONE_VERBOSA;
  argv[a++] = FINE_OPZIONI;
  argv[a++] = percorso;
  argv[a] = nullptr;
  execv(eseguibile, const_cast<char *const *>(argv));
  fallisci(FD_AVVIO);
}

bool tubo(int fd[2], int slot, const Lettore &l) {
  if (pipe2(fd, O_CLOEXEC) == 0) return true;
  riga_slot(slot, l.nome, "no pipe for its reader: %s", std::strerror(errno));
  return false;
}

void avvia(Lettore &l, int slot, const char *eseguibile, int file, int cartella,
           rlim_t memoria) {
  int flusso_[2], errori[2], avvio[2];
  if (!tubo(flusso_, slot, l)) return;
  // Room for a whole stream, where the kernel grants it: the reader then
  // writes its surface at once and exits, instead of waiting for the
  // watch's next look at each 64 KiB of it. Refused, the pipe stays as it
  // is and only the wait remains.
  fcntl(flusso_[0], F_SETPIPE_SZ, int(flusso::MAX_FLUSSO));
  if (!tubo(errori, slot, l)) {
    close(flusso_[0]), close(flusso_[1]);
    return;
  }
  if (!tubo(avvio, slot, l)) {
    close(flusso_[0]), close(flusso_[1]), close(errori[0]), close(errori[1]);
    return;
  }
  const Descrittori d = {{file, flusso_[1], errori[1], cartella, avvio[1]}};
  const pid_t genitore = getpid();
  const pid_t pid = fork();
  if (pid == 0) esegui_lettore(eseguibile, l.percorso, d, genitore, memoria);
  close(flusso_[1]);
  close(errori[1]);
  close(avvio[1]);
  if (pid < 0) {
    riga_slot(slot, l.nome, "its reader cannot start: %s",
              std::strerror(errno));
    close(flusso_[0]), close(errori[0]), close(avvio[0]);
    return;
  }
  l.pid = pid;
  gruppi[slot - 1] = pid;
  // Only the viewer's ends: the reader writes to blocking pipes.
  for (int fd : {flusso_[0], errori[0], avvio[0]})
    fcntl(fd, F_SETFL, O_NONBLOCK);
  l.fd_flusso = flusso_[0];
  l.fd_errori = errori[0];
  l.fd_avvio = avvio[0];
  file_in_caricamento++;
}

void prepara(Lettore &l, const char *percorso) {
  std::memset(&l, 0, sizeof l);
  l.percorso = percorso;
  testo_stampabile(percorso, std::strlen(percorso), l.nome, sizeof l.nome,
                   TAGLIA_INIZIO);
  l.fd_flusso = l.fd_errori = l.fd_avvio = -1;
  l.dopo_intero = -1.0;
  l.fase_mostrata = -1;
}

void al_passo(int) {
  sorveglia_dal_ciclo();
}

}  // namespace

unsigned long long limite_memoria_lettore(int quanti) {
  const long pagine = sysconf(_SC_PHYS_PAGES);
  const long pagina = sysconf(_SC_PAGESIZE);
  unsigned long long budget = LIMITE_MEMORIA;
  if (pagine > 0 && pagina > 0) {
    const unsigned long long meta =
        (unsigned long long)pagine * (unsigned long long)pagina / 2;
    if (meta < budget) budget = meta;
  }
  return quanti > 0 ? budget / (unsigned long long)quanti : budget;
}

bool file_leggibile(const char *percorso, char *motivo,
                    std::size_t dimensione) {
  const int fd = apri_file(percorso, motivo, dimensione);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void avvia_lettori(const char *eseguibile) {
  // With files, the title names the selected object.
  if (nfile > 0) titolo_con_file();
  inizio_lettori = ultimo_passo = adesso();
  ripreso = 0;
  file_in_caricamento = 0;
  nlettori = nfile;
  char motivo[MAX_RIGA];
  int file[MAX_FILE];
  int da_leggere = 0;
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    prepara(l, percorsi_file[i]);
    file[i] = apri_file(l.percorso, motivo, sizeof motivo);
    if (file[i] < 0)
      rifiuta(l, motivo);
    else
      da_leggere++;
  }
  char trovato[PATH_MAX];
  bool pronto = da_leggere > 0;
  if (pronto && eseguibile == nullptr) {
    pronto = trova_programma(NOME_LETTORE, trovato, sizeof trovato, motivo,
                             sizeof motivo);
    if (!pronto)
      std::fprintf(stderr, "curvalia: no file is opened: %s\n", motivo);
    eseguibile = trovato;
  }
  if (pronto && access(eseguibile, X_OK) != 0) {
    pronto = false;
    std::fprintf(
        stderr, "curvalia: no file is opened: the reader %s: %s\n", eseguibile,
        errno == EACCES ? "it is not executable" : std::strerror(errno));
  }
  if (pronto) {
    // A SIGCHLD ignored by whoever started the viewer would have the
    // kernel reap the readers, and their exit statuses would be lost.
    signal(SIGCHLD, SIG_DFL);
    proteggi_fine();
    terminale = isatty(STDERR_FILENO) != 0;
    const rlim_t memoria =
        LIMITA_MEMORIA ? rlim_t(limite_memoria_lettore(da_leggere)) : 0;
    for (int i = 0; i < nlettori; i++) {
      Lettore &l = lettori[i];
      if (file[i] < 0) continue;
      l.limite_gib = double(memoria) / double(1ull << 30);
      const int cartella = apri_cartella(l.percorso);
      if (cartella < 0) {
        non_aperto(motivo, sizeof motivo, errno);
        rifiuta(l, motivo);
      } else {
        avvia(l, i + 1, eseguibile, file[i], cartella, memoria);
        close(cartella);
        if (!avviato(l)) rifiuta(l, "its reader cannot start");
      }
    }
  }
  for (int i = 0; i < nlettori; i++) {
    if (file[i] >= 0) close(file[i]);
    // No reader: no line of its file either, past the one that said so.
    if (!pronto && !lettori[i].concluso) {
      lettori[i].concluso = true;
      lettori[i].riferito = true;
    }
  }
  riferisci_in_ordine();
}

bool lettori_in_corso(void) {
  return file_in_caricamento > 0;
}

bool sorveglia_lettori(double limite) {
  if (!lettori_in_corso()) return false;
  const double passo = passo_orologio();
  bool cambiato = false;
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    if (!avviato(l) || l.concluso) continue;
    leggi_pipe(l, i);
    if (!l.raccolto) raccogli_se_uscito(l);
    conta_tempo(l, flussi[i], passo, limite);
    if (l.raccolto || l.troppo_lungo || l.scaduto || l.congedato) {
      concludi(l, i, limite);
      cambiato = true;
    }
  }
  if (lettori_in_corso())
    mostra_avanzamento(adesso());
  else
    pulisci_avanzamento();
  riferisci_in_ordine();
  return cambiato;
}

void sorveglia_dal_ciclo(void) {
  // Called first from main: the title as the files stand (with no file it
  // stays as it is).
  if (!ciclo_attivo) aggiorna_titolo();
  ciclo_attivo = false;
  if (!lettori_in_corso()) return;
  if (sorveglia_lettori()) {
    glutPostRedisplay();
    aggiorna_titolo();
  }
  if (lettori_in_corso()) {
    ciclo_attivo = true;
    glutTimerFunc(PASSO_CICLO_MS, al_passo, 0);
  }
}

void carica_superfici(double limite) {
  while (lettori_in_corso()) {
    pollfd attese[3 * MAX_FILE];
    nfds_t n = 0;
    for (int i = 0; i < nlettori; i++) {
      const Lettore &l = lettori[i];
      if (!avviato(l) || l.concluso) continue;
      for (int fd : {l.fd_flusso, l.fd_errori, l.fd_avvio})
        if (fd >= 0) attese[n++] = pollfd{fd, POLLIN, 0};
    }
    // Once the pipes are closed, only an exit or the clock is awaited.
    poll(attese, n, n > 0 ? PASSO_ATTESA_MS : PASSO_CICLO_MS);
    sorveglia_lettori(limite);
  }
}

void termina_lettori(void) {
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    if (!avviato(l) || l.raccolto) continue;
    uccidi(l);
    raccogli(l);
  }
}

void congeda_lettori(void) {
  termina_lettori();
  for (int i = 0; i < nlettori; i++)
    lettori[i].concluso = lettori[i].riferito = true;
  file_in_caricamento = 0;
}
