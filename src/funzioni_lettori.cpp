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
#include "funzioni_memoria.h"
#include "funzioni_sorveglianza.h"
#include "funzioni_testo.h"
#include "funzioni_titolo.h"
#include "funzioni_verdetto.h"
#include "orologio.h"
#include "scrittura_tutta.h"

namespace {

const char NOME_LETTORE[] = "curvalia-lettore";

// How long a blocking wait for the readers waits at most, in ms.
constexpr int PASSO_ATTESA_MS = 100;
// The longest step of the readers' clock: a longer one (the viewer was
// held up) counts as this much, and one across a SIGCONT (the viewer was
// stopped) as nothing.
constexpr double PASSO_MASSIMO = 1.0;
constexpr int MAX_RIGA = 512;

// The longest file name shown in a message; a longer one keeps its end.
constexpr int MAX_NOME = 1024;

// Everything the viewer knows of one file and its reader.
struct Lettore {
  const char *percorso;  // as the command line gave it
  char nome[MAX_NOME];   // as it is shown: see testo_stampabile
  pid_t pid;             // 0: no reader was started for the file
  Sorveglianza s;        // its pipes and its clock
  bool anticipato;       // its surface is in its slot before its end
  bool intera_mostrata;  // ... and its whole surface is drawn there too
  bool raccolto;         // reaped, with its status in stato
  int stato;
  double limite_gib;  // its address space; 0: no limit
  bool concluso;      // its verdict is in
  bool riferito;      // its line is printed
  bool dichiarato;    // its surface went into its slot
  int facce_file;     // of its proxy, once it has come
};

Lettore lettori[MAX_FILE];
int nlettori = 0;  // files of the command line, as lettori holds them
// Readers started and not yet concluded. The title's count of files
// loading leaves out those whose whole surface is drawn already.
int da_concludere = 0;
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
      scrivi_tutto(STDERR_FILENO, r.testo[copia], r.lunghezza[copia]);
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

// The stage and percent a reader last reported, if it did and still runs.
bool fase_di(int i, int &fase, int &percento) {
  const Lettore &l = lettori[i];
  return avviato(l) && !l.concluso &&
         flusso::ultimo_avanzamento(flussi[i], l.s.n, fase, percento) &&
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
  std::size_t fine = l.s.ndetto;
  while (fine > 0 &&
         (l.s.detto[fine - 1] == '\n' || l.s.detto[fine - 1] == ' '))
    fine--;
  std::size_t inizio = fine;
  while (inizio > 0 && l.s.detto[inizio - 1] != '\n') inizio--;
  testo_stampabile(l.s.detto + inizio, fine - inizio, riga, dimensione,
                   TAGLIA_FINE);
}

// With --verbose, every line the reader said, each on a line of its own.
void mostra_detto(const Lettore &l, int slot) {
  std::size_t inizio = 0;
  while (inizio < l.s.ndetto) {
    const void *a_capo =
        std::memchr(l.s.detto + inizio, '\n', l.s.ndetto - inizio);
    const std::size_t fine =
        a_capo ? std::size_t(static_cast<const char *>(a_capo) - l.s.detto)
               : l.s.ndetto;
    char riga[MAX_RIGA];
    testo_stampabile(l.s.detto + inizio, fine - inizio, riga, sizeof riga,
                     TAGLIA_FINE);
    if (riga[0] != '\0') riga_slot(slot, l.nome, "reader: %s", riga);
    inizio = fine + 1;
  }
}

// A file refused before any reader, or never read: concluded, with its
// line.
void rifiuta(Lettore &l, const char *motivo) {
  const int i = int(&l - lettori);
  nomina_slot_non_aperto(i + 1, l.percorso);
  prepara_riga_finale(i, motivo);
  l.concluso = true;
}

// The surface goes into its slot as soon as it has come, while its reader
// still makes the whole of it: the window shows the file from then on,
// and the keys act on it. Its verdict may still take it away.
bool anticipa(Lettore &l, int i) {
  if (l.anticipato || !l.s.smistamento.superficie || l.s.rifiuto[0] != '\0')
    return false;
  char motivo[MAX_RIGA];
  // Only what stands up to the end of the surface record.
  if (flusso::decodifica_lettore(flussi[i], l.s.smistamento.visti, superficie,
                                 motivo,
                                 sizeof motivo) != flusso::ESITO_SUPERFICIE)
    return false;
  dichiara_superficie(i + 1, superficie);
  nomina_slot(i + 1, l.percorso);
  l.anticipato = true;
  l.facce_file = superficie.facce_file;
  return true;
}

// The whole surface is drawn in its slot as soon as it has come and is
// checked, while its reader still makes the coarser level: the file is no
// longer loading, as the title counts it. A whole surface found malformed
// refuses the stream, as its verdict would.
bool mostra_intera(Lettore &l, int i) {
  if (!l.anticipato || l.intera_mostrata || !l.s.intera_arrivata ||
      l.s.rifiuto[0] != '\0')
    return false;
  char perche[MAX_RIGA / 2];
  if (!accetta_livello(i + 1, LIVELLO_INTERO, perche, sizeof perche)) {
    std::snprintf(l.s.rifiuto, sizeof l.s.rifiuto, "whole surface: %s", perche);
    l.s.congedato = true;
    l.s.da_finire = true;
    return false;
  }
  l.intera_mostrata = true;
  file_in_caricamento--;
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
  if (l.s.rifiuto[0] != '\0') {
    std::snprintf(motivo, dimensione, "%s", l.s.rifiuto);
    return flusso::ESITO_RIFIUTATO;
  }
  if (l.s.mancanti > 0) {
    std::snprintf(motivo, dimensione, "stream ends inside the %s",
                  l.s.livello_in_arrivo == LIVELLO_INTERO ? "whole surface"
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
  leggi_pipe(l.s);
  chiudi_pipe(l.s);
  char motivo[MAX_RIGA];
  flusso::Esito esito = flusso::decodifica_lettore(flussi[i], l.s.n, superficie,
                                                   motivo, sizeof motivo);
  if (esito == flusso::ESITO_SUPERFICIE)
    esito = controlla_livelli(l, i, motivo, sizeof motivo);
  char detto[MAX_DETTO_MOSTRATO + 1];
  ultima_riga(l, detto, sizeof detto);
  FineLettore fine;
  fine.errore_avvio = l.s.errore_avvio;
  fine.stato = l.stato;
  fine.troppo_lungo = l.s.troppo_lungo;
  fine.scaduto = l.s.scaduto;
  fine.congedato = l.s.congedato;
  fine.detto = detto;
  fine.esito = esito;
  fine.motivo = motivo;
  fine.limite_tempo = limite;
  fine.limite_cpu = LIMITE_CPU;
  fine.limite_memoria_gib = l.limite_gib;
  // A reader out of time once its surface has come has sent the surface
  // the window shows, only not the whole of it.
  if (l.s.scaduto && esito == flusso::ESITO_SUPERFICIE &&
      !l.s.intera_arrivata && !l.s.intero) {
    std::snprintf(l.s.non_intera, sizeof l.s.non_intera,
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
    const flusso::InteraLetta *intera = livello_letto(i + 1, LIVELLO_INTERO);
    if (!riassunto_senza_facce(superficie, intera ? &intera->testata : nullptr,
                               l.s.non_intera, riassunto, sizeof riassunto))
      riassunto_superficie(superficie, disegnata_da_livelli(i + 1),
                           l.s.non_intera, riassunto, sizeof riassunto);
    prepara_riga_finale(i, riassunto);
    l.dichiarato = true;
  } else {
    nomina_slot_non_aperto(i + 1, l.percorso);
    prepara_riga_finale(i, v.riga);
  }
  l.concluso = true;
  da_concludere--;
  if (!l.intera_mostrata) file_in_caricamento--;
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
    scrivi_tutto(STDERR_FILENO, r.testo[r.pronta], r.lunghezza[r.pronta]);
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
  file_in_caricamento = da_concludere = 0;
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

}  // namespace

namespace {

// The reader of slot's file started, and watched from now on; or its
// line, when it cannot start.
void avvia(Lettore &l, int slot, const char *eseguibile, int file, int cartella,
           rlim_t memoria) {
  char motivo[MAX_RIGA];
  ProcessoLettore p;
  if (!avvia_lettore(eseguibile, l.percorso, file, cartella, memoria, verboso,
                     asse_alto, p, motivo, sizeof motivo)) {
    riga_slot(slot, l.nome, "%s", motivo);
    return;
  }
  l.pid = p.pid;
  gruppi[slot - 1] = p.pid;
  l.s.fd_flusso = p.fd_flusso;
  l.s.fd_errori = p.fd_errori;
  l.s.fd_avvio = p.fd_avvio;
  file_in_caricamento++;
  da_concludere++;
}

void prepara(Lettore &l, const char *percorso) {
  std::memset(&l, 0, sizeof l);
  l.percorso = percorso;
  testo_stampabile(percorso, std::strlen(percorso), l.nome, sizeof l.nome,
                   TAGLIA_INIZIO);
  const int i = int(&l - lettori);
  // Its slot holds no surface as drawn but what its reader will send.
  scarta_livelli(i + 1);
  // Each file an even share of what the surfaces drawn may take.
  prepara_sorveglianza(
      l.s, i + 1, flussi[i],
      memoria_superfici() / (unsigned long long)(nlettori > 0 ? nlettori : 1));
  // Until its verdict, what an end by a signal says of it.
  RigaFinale &r = righe_finali[i];
  r.da_dire = 0;
  r.pronta = -1;
  prepara_riga_finale(i, NON_LETTO);
  r.da_dire = 1;
}

void al_passo(int) {
  sorveglia_dal_ciclo();
}

// Whether some reader's payload is arriving, its pipe still open: the
// reader waits on the full pipe until the viewer's next look.
bool payload_in_arrivo(void) {
  for (int i = 0; i < nlettori; i++) {
    const Lettore &l = lettori[i];
    if (avviato(l) && !l.concluso && l.s.mancanti > 0 && l.s.fd_flusso >= 0)
      return true;
  }
  return false;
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
  file_in_caricamento = da_concludere = 0;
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
  return da_concludere > 0;
}

bool sorveglia_lettori(double limite) {
  if (!lettori_in_corso()) return false;
  const double passo = passo_orologio();
  bool cambiato = false;
  for (int i = 0; i < nlettori; i++) {
    Lettore &l = lettori[i];
    if (!avviato(l) || l.concluso) continue;
    leggi_pipe(l.s);
    if (anticipa(l, i))
      cambiato = true;
    else if (l.anticipato && l.s.smistamento.grandi == 0 &&
             l.s.rifiuto[0] == '\0')
      // The proxy's frame is drawn, and the whole surface has not begun to
      // come: the wait for it begins.
      anticipa_memoria((unsigned long long)l.facce_file);
    if (mostra_intera(l, i)) cambiato = true;
    if (!l.raccolto) raccogli_se_uscito(l);
    if (!l.raccolto) conta_tempo(l.s, passo, limite);
    if (l.s.da_finire) uccidi(l);
    if (l.raccolto || l.s.troppo_lungo || l.s.scaduto || l.s.congedato) {
      concludi(l, i, limite);
      cambiato = true;
    }
  }
  if (lettori_in_corso()) {
    mostra_stato(adesso());
  } else {
    pulisci_avanzamento();
    rinuncia_memoria();
  }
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
    // A payload that has not all come in one look goes on as soon as the
    // window's events are handled.
    glutTimerFunc(payload_in_arrivo() ? 0 : PASSO_CICLO_MS, al_passo, 0);
  }
}

void carica_superfici(double limite) {
  while (lettori_in_corso()) {
    pollfd attese[3 * MAX_FILE];
    nfds_t n = 0;
    for (int i = 0; i < nlettori; i++) {
      const Lettore &l = lettori[i];
      if (!avviato(l) || l.concluso) continue;
      for (int fd : {l.s.fd_flusso, l.s.fd_errori, l.s.fd_avvio})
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
  file_in_caricamento = da_concludere = 0;
}
