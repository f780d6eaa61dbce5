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

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "decodifica.h"
#include "funzioni_avanzamento.h"
#include "funzioni_consegna.h"
#include "funzioni_file.h"
#include "funzioni_intere.h"
#include "funzioni_testo.h"
#include "funzioni_titolo.h"
#include "funzioni_verdetto.h"
#include "orologio.h"

namespace {

const char NOME_LETTORE[] = "curvalia-lettore";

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
// How long one look may wait on a payload of a surface as drawn, in s: a
// big surface comes through the pipe at the pace the reader writes it,
// while the window still answers between looks.
constexpr double RICEZIONE_PER_PASSO = 0.02;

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
  // The surface as drawn: how the stream's bytes are sorted, and the
  // payload arriving now, if any: its level, where its next bytes go and
  // how many are still to come.
  flusso::Smistamento smistamento;
  int livello_in_arrivo;
  unsigned char *dove;
  std::size_t mancanti;
  bool intero;                // its stream holds all it will: error or whole
  bool anticipato;            // its surface is in its slot before its end
  char rifiuto[MAX_RIGA];     // why its stream was refused as it came; or ""
  char non_intera[MAX_RIGA];  // why its whole surface is not drawn; or ""
  bool scaduto;               // its time ran out
  bool congedato;             // ended once its stream was whole
  bool raccolto;              // reaped, with its status in stato
  int stato;
  double secondi;      // its wall-clock time, as counted
  double dopo_intero;  // time since its stream was whole; < 0: not yet
  double limite_gib;   // its address space; 0: no limit
  bool concluso;       // its verdict is in
  bool riferito;       // its line is printed
  bool dichiarato;     // its surface went into its slot
};

Lettore lettori[MAX_FILE];
int nlettori = 0;  // files of the command line, as lettori holds them
unsigned char flussi[MAX_FILE][flusso::MAX_FLUSSO];
// Decoded one slot after the other into the same storage.
flusso::SuperficieLetta superficie;
double inizio_lettori = 0.0;
double ultimo_passo = 0.0;
// Set by SIGCONT: the viewer has been stopped since the last step.
volatile sig_atomic_t ripreso = 0;
// Readers whose groups a fatal signal or the exit ends.
volatile pid_t gruppi[MAX_FILE];
// The width of the progress line last written in place, to be cleared
// (by a signal's end too).
bool ciclo_attivo = false;

// Each file's line as it would be printed now: what a signal that ends the
// viewer writes for the files whose lines are still to come, since its
// handler may only write. Two copies, so that a signal that comes while
// one is rewritten finds the other whole.
constexpr std::size_t MAX_RIGA_FINALE = MAX_NOME + MAX_VERDETTO + 64;
struct RigaFinale {
  char testo[2][MAX_RIGA_FINALE];
  std::size_t lunghezza[2];
  volatile sig_atomic_t pronta;   // the copy that is whole; -1: none yet
  volatile sig_atomic_t da_dire;  // 1 until it is printed
};
RigaFinale righe_finali[MAX_FILE];
const char NON_LETTO[] = "not read: the viewer ended first";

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

// Makes ready the line of file i: its name and testo.
void prepara_riga_finale(int i, const char *testo) {
  RigaFinale &r = righe_finali[i];
  const int copia = r.pronta == 0 ? 1 : 0;
  componi_riga_slot(r.testo[copia], sizeof r.testo[copia] - 1, i + 1,
                    lettori[i].nome, "%s", testo);
  const std::size_t n = std::strlen(r.testo[copia]);
  r.testo[copia][n] = '\n';
  r.testo[copia][n + 1] = '\0';
  r.lunghezza[copia] = n + 1;
  std::atomic_signal_fence(std::memory_order_release);
  r.pronta = copia;
}

void scrivi_tutto(const char *testo, std::size_t n) {
  while (n > 0) {
    const ssize_t scritti = write(STDERR_FILENO, testo, n);
    if (scritti < 0 && errno == EINTR) continue;
    if (scritti <= 0) return;
    testo += scritti;
    n -= std::size_t(scritti);
  }
}

// From a signal's handler, with write(2) alone: the progress line wiped,
// then every line still to come, in slot order, as closing the window
// prints them.
void righe_alla_fine_per_segnale(void) {
  cancella_avanzamento_da_segnale();
  std::atomic_signal_fence(std::memory_order_acquire);
  for (int i = 0; i < nlettori && i < MAX_FILE; i++) {
    const RigaFinale &r = righe_finali[i];
    const int copia = r.pronta;
    if (r.da_dire && copia >= 0)
      scrivi_tutto(r.testo[copia], r.lunghezza[copia]);
  }
}

void termina(int segnale) {
  const int errore = errno;
  for (int i = 0; i < MAX_FILE; i++)
    if (gruppi[i] > 0) {
      kill(-gruppi[i], SIGKILL);
      kill(gruppi[i], SIGKILL);
    }
  // Asked to end, the viewer says what it did not read; a fault of its
  // own ends it with no more words.
  if (segnale == SIGHUP || segnale == SIGINT || segnale == SIGQUIT ||
      segnale == SIGTERM)
    righe_alla_fine_per_segnale();
  errno = errore;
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
  const int fatali[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV,
                        SIGBUS, SIGFPE, SIGILL,  SIGABRT};
  // One end at a time: a second signal waits for the first's lines.
  sigemptyset(&azione.sa_mask);
  for (int s : fatali) sigaddset(&azione.sa_mask, s);
  azione.sa_handler = termina;
  azione.sa_flags = SA_RESETHAND;
  for (int s : fatali) {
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

// The stream is refused as it arrives: its reader is ended, and the
// stream's verdict says why.
void rifiuta_flusso(Lettore &l, const char *motivo) {
  std::snprintf(l.rifiuto, sizeof l.rifiuto, "%s", motivo);
  l.intero = true;
  l.congedato = true;
  uccidi(l);
}

// A payload of the surface as drawn has all arrived.
void payload_arrivato(Lettore &l) {
  if (l.livello_in_arrivo == LIVELLO_INTERO) l.intero = true;
  l.livello_in_arrivo = -1;
  l.dove = nullptr;
}

// The whole surface will not be drawn: the stream is all the viewer takes
// of it, and its reader is ended.
void senza_intera(Lettore &l, const char *perche) {
  std::snprintf(l.non_intera, sizeof l.non_intera, "%s", perche);
  l.intero = true;
  l.congedato = true;
  uccidi(l);
}

// The head of a payload of the surface as drawn stands whole at visti in
// the stream's buffer: the payload gets memory of its own, within the
// file's share, and what of it is already in the buffer moves there.
void prendi_payload(Lettore &l, int i) {
  const flusso::Smistamento &s = l.smistamento;
  const Livello livello = livello_del_record(s.tipo);
  const unsigned long long quota =
      memoria_superfici() / (unsigned long long)(nlettori > 0 ? nlettori : 1);
  char perche[MAX_RIGA];
  unsigned char *dove = prepara_livello(i + 1, livello, s.lunghezza, quota,
                                        perche, sizeof perche);
  if (dove == nullptr) {
    if (livello == LIVELLO_INTERO) {
      senza_intera(l, perche);
      l.n = s.visti;
      return;
    }
    // A coarser level that does not fit is only left out: its bytes are
    // read past.
  }
  unsigned char *buffer = flussi[i];
  const std::size_t inizio = s.visti + flusso::TESTATA_RECORD;
  const std::size_t presenti = l.n - inizio;
  const std::size_t presi = presenti < s.lunghezza ? presenti : s.lunghezza;
  if (dove != nullptr) std::memcpy(dove, buffer + inizio, presi);
  std::memmove(buffer + s.visti, buffer + inizio + presi, presenti - presi);
  l.n -= flusso::TESTATA_RECORD + presi;
  l.livello_in_arrivo = livello;
  l.dove = dove == nullptr ? nullptr : dove + presi;
  l.mancanti = s.lunghezza - presi;
  if (l.mancanti == 0) payload_arrivato(l);
}

// Sorts what the stream's buffer has received since the last look.
void smista_arrivati(Lettore &l, int i) {
  for (;;) {
    char motivo[MAX_RIGA];
    const flusso::PassoSmistamento passo =
        flusso::smista(flussi[i], l.n, l.smistamento, motivo, sizeof motivo);
    if (passo == flusso::SMISTA_ATTENDI) return;
    if (passo == flusso::SMISTA_RIFIUTA) {
      rifiuta_flusso(l, motivo);
      return;
    }
    prendi_payload(l, i);
    if (l.mancanti > 0 || l.congedato) return;
  }
}

// Reads the payload arriving into its memory (or past it, for a level left
// out) until it is whole, the pipe has nothing more before the step's end,
// or the pipe is closed (false).
bool ricevi_payload(Lettore &l, double fine) {
  while (l.mancanti > 0) {
    unsigned char scarto[65536];
    unsigned char *dove = l.dove != nullptr ? l.dove : scarto;
    const std::size_t quanto = l.dove != nullptr || l.mancanti < sizeof scarto
                                   ? l.mancanti
                                   : sizeof scarto;
    const ssize_t letti = read(l.fd_flusso, dove, quanto);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) {
      const double resto = fine - adesso();
      if (resto <= 0) return true;
      pollfd attesa = {l.fd_flusso, POLLIN, 0};
      poll(&attesa, 1, int(1000.0 * resto) + 1);
      continue;
    }
    if (letti <= 0) return false;
    if (l.dove != nullptr) l.dove += letti;
    l.mancanti -= std::size_t(letti);
  }
  payload_arrivato(l);
  return true;
}

// Takes what the stream's pipe holds now: the records into the stream's
// buffer, the payloads of the surface as drawn into their own memory,
// which may take up to RICEZIONE_PER_PASSO of this look. False once the
// pipe is closed or in error; eccesso when the buffer is full.
bool ricevi_flusso(Lettore &l, int i, bool &eccesso) {
  const double fine = adesso() + RICEZIONE_PER_PASSO;
  for (std::size_t presi = 0; presi < MAX_PRESI_PER_PASSO || l.mancanti > 0;) {
    if (l.congedato) return true;
    if (l.mancanti > 0) {
      if (!ricevi_payload(l, fine)) return false;
      if (l.mancanti > 0) return true;
      smista_arrivati(l, i);
      continue;
    }
    if (l.n == flusso::MAX_FLUSSO) {
      eccesso = true;
      return true;
    }
    const ssize_t letti =
        read(l.fd_flusso, flussi[i] + l.n, flusso::MAX_FLUSSO - l.n);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) return true;
    if (letti <= 0) return false;
    l.n += std::size_t(letti);
    presi += std::size_t(letti);
    smista_arrivati(l, i);
  }
  return true;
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
  if (l.fd_flusso >= 0 && !ricevi_flusso(l, i, eccesso)) chiudi(l.fd_flusso);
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

// Where every file's load stands, for its progress.
void mostra_stato(double ora) {
  StatoFile stati[MAX_FILE];
  for (int i = 0; i < nlettori; i++) {
    const Lettore &l = lettori[i];
    StatoFile &f = stati[i];
    f.nome = l.nome;
    f.avviato = avviato(l);
    f.concluso = l.concluso;
    f.con_fase = fase_di(i, f.fase, f.percento);
  }
  mostra_avanzamento(ora - inizio_lettori, ora, stati, nlettori);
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
  prepara_riga_finale(int(&l - lettori), motivo);
  l.concluso = true;
}

// The surface goes into its slot as soon as it has come, while its reader
// still makes the whole of it: the window shows the file from then on,
// and the keys act on it. Its verdict may still take it away.
bool anticipa(Lettore &l, int i) {
  if (l.anticipato || !l.smistamento.superficie || l.rifiuto[0] != '\0')
    return false;
  char motivo[MAX_RIGA];
  // Only what stands up to the end of the surface record.
  if (flusso::decodifica_lettore(flussi[i], l.smistamento.visti, superficie,
                                 motivo,
                                 sizeof motivo) != flusso::ESITO_SUPERFICIE)
    return false;
  dichiara_superficie(i + 1, superficie);
  nomina_slot(i + 1, l.percorso);
  l.anticipato = true;
  return true;
}

// A slot whose surface came before its verdict, and that the verdict does
// not take, is empty again.
void svuota_slot(int slot) {
  ElencoPoliedri[slot].nfacce = 0;
  ElencoPoliedri[slot].npunti = 0;
  scarta_livelli(slot);
}

// What the surface as drawn adds to a stream whose surface is valid: a
// stream refused as it came, one that ends inside a payload, or a payload
// that is malformed is refused whole, as a malformed surface is.
flusso::Esito controlla_livelli(Lettore &l, int i, char *motivo,
                                std::size_t dimensione) {
  if (l.rifiuto[0] != '\0') {
    std::snprintf(motivo, dimensione, "%s", l.rifiuto);
    return flusso::ESITO_RIFIUTATO;
  }
  if (l.mancanti > 0) {
    std::snprintf(motivo, dimensione, "stream ends inside the %s",
                  l.livello_in_arrivo == LIVELLO_INTERO ? "whole surface"
                                                        : "coarser level");
    return flusso::ESITO_RIFIUTATO;
  }
  for (Livello livello : {LIVELLO_GROSSOLANO, LIVELLO_INTERO}) {
    char perche[MAX_RIGA / 2];
    if (accetta_livello(i + 1, livello, perche, sizeof perche)) continue;
    std::snprintf(motivo, dimensione, "%s: %s",
                  livello == LIVELLO_INTERO ? "whole surface" : "coarser level",
                  perche);
    return flusso::ESITO_RIFIUTATO;
  }
  return flusso::ESITO_SUPERFICIE;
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
  flusso::Esito esito = flusso::decodifica_lettore(flussi[i], l.n, superficie,
                                                   motivo, sizeof motivo);
  if (esito == flusso::ESITO_SUPERFICIE)
    esito = controlla_livelli(l, i, motivo, sizeof motivo);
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
  // A reader out of time once its surface has come has sent the surface
  // the window shows, only not the whole of it.
  if (l.scaduto && esito == flusso::ESITO_SUPERFICIE && !l.intero) {
    std::snprintf(l.non_intera, sizeof l.non_intera,
                  "its reader took longer than %g s", limite);
    fine.congedato = true;
  }
  const Verdetto v = giudica(fine);
  if (v.azione != DICHIARA || !livello_letto(i + 1, LIVELLO_INTERO))
    scarta_livelli(i + 1);
  if (v.azione != DICHIARA && l.anticipato) svuota_slot(i + 1);
  if (v.azione == DICHIARA) {
    // Declared again, a surface the user has already turned would jump
    // back.
    if (!l.anticipato) dichiara_superficie(i + 1, superficie);
    nomina_slot(i + 1, l.percorso);
    char riassunto[MAX_VERDETTO];
    riassunto_superficie(superficie, disegnata_da_livelli(i + 1), l.non_intera,
                         riassunto, sizeof riassunto);
    prepara_riga_finale(i, riassunto);
    l.dichiarato = true;
  } else {
    prepara_riga_finale(i, v.riga);
  }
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
    // Its line as it was made ready: written at once, so that nothing a
    // reader writes can fall within it.
    const RigaFinale &r = righe_finali[i];
    scrivi_tutto(r.testo[r.pronta], r.lunghezza[r.pronta]);
    righe_finali[i].da_dire = 0;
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
    rifiuta(l, NON_LETTO);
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
void conta_tempo(Lettore &l, double passo, double limite) {
  if (l.raccolto) return;
  // A reader makes its whole surface after sending its surface: its clock
  // runs until it has sent that too.
  if (l.dopo_intero < 0.0 && l.intero) l.dopo_intero = 0.0;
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

namespace {

// The reader of slot's file started, and watched from now on; or its
// line, when it cannot start.
void avvia(Lettore &l, int slot, const char *eseguibile, int file, int cartella,
           rlim_t memoria) {
  char motivo[MAX_RIGA];
  ProcessoLettore p;
  if (!avvia_lettore(eseguibile, l.percorso, file, cartella, memoria, verboso,
                     p, motivo, sizeof motivo)) {
    riga_slot(slot, l.nome, "%s", motivo);
    return;
  }
  l.pid = p.pid;
  gruppi[slot - 1] = p.pid;
  l.fd_flusso = p.fd_flusso;
  l.fd_errori = p.fd_errori;
  l.fd_avvio = p.fd_avvio;
  file_in_caricamento++;
}

void prepara(Lettore &l, const char *percorso) {
  std::memset(&l, 0, sizeof l);
  l.percorso = percorso;
  testo_stampabile(percorso, std::strlen(percorso), l.nome, sizeof l.nome,
                   TAGLIA_INIZIO);
  l.fd_flusso = l.fd_errori = l.fd_avvio = -1;
  l.dopo_intero = -1.0;
  l.livello_in_arrivo = -1;
  // Until its verdict, what an end by a signal says of it.
  RigaFinale &r = righe_finali[&l - lettori];
  r.da_dire = 0;
  r.pronta = -1;
  prepara_riga_finale(int(&l - lettori), NON_LETTO);
  r.da_dire = 1;
}

void al_passo(int) {
  sorveglia_dal_ciclo();
}

// The line that no file is opened, made printable: the paths of the
// program's own place in it are the file system's.
void non_si_apre(const char *motivo) {
  char riga[PATH_MAX + MAX_RIGA];
  testo_stampabile(motivo, std::strlen(motivo), riga, sizeof riga, TAGLIA_FINE);
  std::fprintf(stderr, "curvalia: no file is opened: %s\n", riga);
}

}  // namespace

void avvia_lettori(const char *eseguibile) {
  // With files, the title names the selected object.
  if (nfile > 0) titolo_con_file();
  inizio_lettori = ultimo_passo = adesso();
  ripreso = 0;
  file_in_caricamento = 0;
  nlettori = nfile;
  char motivo[MAX_RIGA];
  int file[MAX_FILE], cartelle[MAX_FILE];
  int da_leggere = 0;
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    prepara(l, percorsi_file[i]);
    file[i] = apri_file(l.percorso, cartelle[i], motivo, sizeof motivo);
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
    if (!pronto) non_si_apre(motivo);
    eseguibile = trovato;
  }
  if (pronto && access(eseguibile, X_OK) != 0) {
    pronto = false;
    char perche[PATH_MAX + MAX_RIGA];
    std::snprintf(
        perche, sizeof perche, "the reader %s: %s", eseguibile,
        errno == EACCES ? "it is not executable" : std::strerror(errno));
    non_si_apre(perche);
  }
  if (pronto) {
    // A SIGCHLD ignored by whoever started the viewer would have the
    // kernel reap the readers, and their exit statuses would be lost.
    signal(SIGCHLD, SIG_DFL);
    proteggi_fine();
    inizia_avanzamento(isatty(STDERR_FILENO) != 0);
    const rlim_t memoria =
        LIMITA_MEMORIA ? rlim_t(limite_memoria_lettore(da_leggere)) : 0;
    for (int i = 0; i < nlettori; i++) {
      Lettore &l = lettori[i];
      if (file[i] < 0) continue;
      l.limite_gib = double(memoria) / double(1ull << 30);
      avvia(l, i + 1, eseguibile, file[i], cartelle[i], memoria);
      if (!avviato(l)) rifiuta(l, "its reader cannot start");
    }
  }
  for (int i = 0; i < nlettori; i++) {
    if (file[i] >= 0) close(file[i]), close(cartelle[i]);
    // No reader: no line of its file either, past the one that said so.
    if (!pronto && !lettori[i].concluso) {
      lettori[i].concluso = true;
      lettori[i].riferito = true;
      righe_finali[i].da_dire = 0;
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
    if (anticipa(l, i)) cambiato = true;
    if (!l.raccolto) raccogli_se_uscito(l);
    conta_tempo(l, passo, limite);
    if (l.raccolto || l.troppo_lungo || l.scaduto || l.congedato) {
      concludi(l, i, limite);
      cambiato = true;
    }
  }
  if (lettori_in_corso())
    mostra_stato(adesso());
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
