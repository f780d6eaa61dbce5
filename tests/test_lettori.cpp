// The command line and the readers' processes, with real processes: a
// stand-in reader that misbehaves on request (lettore_finto.cpp), and the
// real program for the options it takes before any window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "finestra_x11.h"
#include "funzioni_intere.h"
#include "funzioni_lettori.h"
#include "supporto_lettori.h"

namespace {

using Orologio = std::chrono::steady_clock;

// Long enough for a loaded machine, short enough that a hang costs little.
constexpr double LIMITE_PROVA = 3.0;

// The lines that contain every one of the given pieces.
int righe_con(const std::string &testo, const std::vector<std::string> &pezzi) {
  int n = 0;
  for (const std::string &riga : righe(testo)) {
    bool tutti = true;
    for (const std::string &p : pezzi)
      tutti = tutti && riga.find(p) != riga.npos;
    n += tutti ? 1 : 0;
  }
  return n;
}

// The line of a reader that ran out of the memory it was given, one of
// that many readers started together.
std::string senza_memoria(int lettori) {
  char testo[64];
  std::snprintf(testo, sizeof testo, "ran out of memory (limit %.3g GiB)",
                double(limite_memoria_lettore(lettori)) / double(1ull << 30));
  return testo;
}

// The first n characters of a line of digits, 0123456789 over and over.
std::string cifre(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; i++) s += char('0' + i % 10);
  return s;
}

class Lettori : public ConLettori {
 protected:
  // A file of the folder whose first word tells the stand-in what to do.
  std::string file(const std::string &nome, const std::string &caso) {
    const std::string percorso = cartella + "/" + nome;
    std::ofstream(percorso) << caso << "\n";
    return percorso;
  }

  // Runs the viewer's side of opening the files as main does, and
  // returns what it wrote on stderr.
  std::string apri(const std::vector<std::string> &file,
                   const char *eseguibile = LETTORE_FINTO) {
    prendi_riga_di_comando(file);
    avvia_lettori(eseguibile);
    carica_superfici(LIMITE_PROVA);
    return ::testing::internal::GetCapturedStderr();
  }
};

struct CasoLettore {
  const char *caso;
  std::string riga;  // what the file's line says
};

// Each misbehaviour gives its one line and no slot, and the cube after it
// still opens.
TEST_F(Lettori, OgniGuastoDiceLaSuaRigaEGliAltriFileSiAprono) {
  const CasoLettore casi[] = {
      {"segv", "the reader crashed (signal 11, SIGSEGV)"},
      {"appeso", "took longer than 3 s"},
      // Its words fill no buffer and hold no look at the pipes.
      {"chiacchiera", "took longer than 3 s: a reader that talks without end"},
      {"memoria", senza_memoria(2)},
      {"spazzatura", "the reader sent a malformed surface: "},
      // Its status says it sent an error; its stream says otherwise, and
      // the stream is what is named.
      {"spazzatura1",
       "the reader sent a malformed surface: stream ends inside a record"},
      {"esci5", "the reader exited with status 5"},
      {"errore", "the file holds no faces"},
      {"inonda", "the reader sent more than"},
      {"superficie5",
       "the reader exited with status 5 after sending its surface"},
      {"abort",
       "the reader crashed (signal 6, SIGABRT): free(): double free detected "
       "in tcache 2"},
      // Its last line, made printable: ESC, U+0085 and a raw 0x9B.
      {"parole", "the reader exited with status 7: bad?[31m? ?2J thing"},
      {"rovescio", "the reader exited with status 7: cannot open evil?txt.off"},
      // Its last line through the real capture, cut at the length the
      // line gives a reader's words, with its mark.
      {"lungo", "the reader exited with status 7: " + cifre(197) + "..."},
      {"scrive",
       "the reader tried to write a file and was stopped (signal 25, "
       "SIGXFSZ)"},
      // What the viewer cannot stop from outside, the line names: the
      // reader's own confinement stops these.
      {"presa", "socket: "},
      {"altro", "read /etc/passwd: "},
      // A whole surface that is not sound loses the slot, as a surface
      // does.
      {"intera_indice",
       "the reader sent a malformed surface: whole surface: triangle 0 names "
       "point 8 of 8"},
      {"intera_nan",
       "the reader sent a malformed surface: whole surface: coordinate of "
       "point 0 is not finite"},
      {"intera_tronca",
       "the reader sent a malformed surface: stream ends inside the whole "
       "surface"},
      // Its surface was shown as it came; the verdict takes it away.
      {"intera_uscita1",
       "the reader exited with status 1 after sending its surface"},
  };
  const std::string cubo = file("cubo.off", "superficie");
  for (const CasoLettore &c : casi) {
    if (!LIMITA_MEMORIA && std::strcmp(c.caso, "memoria") == 0) {
      std::printf("no address-space limit in a sanitizer build: %s skipped\n",
                  c.caso);
      continue;
    }
    std::memset(ElencoPoliedri + 1, 0, sizeof ElencoPoliedri[1] * MAX_FILE);
    const std::string guasto = file(std::string(c.caso) + ".off", c.caso);
    const std::string err = apri({guasto, cubo});
    EXPECT_EQ(righe_con(err, {"slot 1: " + guasto + ": "}), 1) << c.caso << err;
    EXPECT_EQ(righe_con(err, {"slot 1: " + guasto + ": " + c.riga}), 1)
        << c.caso << err;
    EXPECT_EQ(righe_con(err, {"slot 2: " + cubo + ": 8 points, 6 faces"}), 1)
        << c.caso << err;
    EXPECT_EQ(ElencoPoliedri[1].nfacce, 0) << c.caso;
    EXPECT_EQ(ElencoPoliedri[2].nfacce, 6) << c.caso;
    EXPECT_TRUE(nessun_figlio()) << c.caso;
    // Its title names it, and says in a word that it was not opened.
    p_target = 1;
    aggiorna_titolo();
    EXPECT_EQ(std::string(titolo_corrente()),
              "Curvalia - 1: " + std::string(c.caso) + ".off (not opened)")
        << c.caso;
    p_target = 2;
    aggiorna_titolo();
    EXPECT_EQ(std::string(titolo_corrente()), "Curvalia - 2: cubo.off")
        << c.caso;
    p_target = 0;
  }
}

// A whole surface is drawn in its slot, and one past the file's share of
// the viewer's memory is not even received: its reader is ended, and the
// store's proxy is drawn, with a line that says why.
TEST_F(Lettori, LaSuperficieInteraSiDisegnaEntroLaSuaQuota) {
  const std::string intera = file("intera.off", "intera");
  const std::string grande = file("grande.off", "intera_grande");
  const auto inizio = Orologio::now();
  const std::string err = apri({intera, grande});
  EXPECT_LT(std::chrono::duration<double>(Orologio::now() - inizio).count(),
            LIMITE_PROVA);
  EXPECT_EQ(righe_con(err, {"slot 1: " + intera + ": 8 points, 6 faces"}), 1)
      << err;
  char quota[64];
  std::snprintf(quota, sizeof quota, "%.0f MiB",
                double(memoria_superfici() / 2) / (1024.0 * 1024.0));
  EXPECT_EQ(righe_con(err, {"slot 2: " + grande +
                            ": 8 points, 6 faces; not drawn whole: its 4096 "
                            "MiB are more than its share of " +
                            quota}),
            1)
      << err;
  EXPECT_TRUE(disegnata_da_livelli(1));
  ASSERT_NE(livello_letto(1, LIVELLO_GROSSOLANO), nullptr);
  EXPECT_EQ(livello_letto(1, LIVELLO_INTERO)->testata.ntriangoli, 12u);
  EXPECT_FALSE(disegnata_da_livelli(2));
  EXPECT_EQ(ElencoPoliedri[2].nfacce, 6);
  EXPECT_TRUE(nessun_figlio());
  azzera_livelli();
}

// A surface is in its slot as soon as it has come, while its reader still
// makes the whole of it, which is drawn once it is there.
TEST_F(Lettori, LaSuperficieSiVedeMentreArrivaLaSuaInteraPoiLIntera) {
  const std::string lenta = file("lenta.off", "intera_lenta");
  const std::vector<std::string> riga = {lenta};
  prendi_riga_di_comando(riga);
  avvia_lettori(LETTORE_FINTO);
  const auto inizio = Orologio::now();
  while (ElencoPoliedri[1].nfacce == 0 &&
         Orologio::now() - inizio < std::chrono::seconds(3)) {
    sorveglia_lettori(LIMITE_PROVA);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 6);
  EXPECT_TRUE(lettori_in_corso());
  EXPECT_FALSE(disegnata_da_livelli(1));
  // Turned meanwhile, it keeps its turn when the whole surface comes.
  ElencoPoliedri[1].matrice[1] = 0.5;
  carica_superfici(LIMITE_PROVA);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(righe_con(err, {"slot 1: " + lenta + ": 8 points, 6 faces"}), 1)
      << err;
  EXPECT_TRUE(disegnata_da_livelli(1));
  EXPECT_EQ(ElencoPoliedri[1].matrice[1], 0.5);
  azzera_livelli();
}

// The whole surface is drawn as soon as it has come, while its reader
// still makes the coarser level: the file no longer counts as loading,
// and the coarser level is taken when it comes.
TEST_F(Lettori, LInteraSiVedeMentreArrivaIlLivelloPiuGrossolano) {
  const std::string lenta = file("lenta.off", "intera_poi_grossolana");
  const std::vector<std::string> riga = {lenta};
  prendi_riga_di_comando(riga);
  avvia_lettori(LETTORE_FINTO);
  EXPECT_EQ(file_in_caricamento, 1);
  const auto inizio = Orologio::now();
  while (!disegnata_da_livelli(1) &&
         Orologio::now() - inizio < std::chrono::seconds(3)) {
    sorveglia_lettori(LIMITE_PROVA);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(disegnata_da_livelli(1));
  EXPECT_TRUE(lettori_in_corso());
  EXPECT_EQ(file_in_caricamento, 0);
  EXPECT_EQ(livello_letto(1, LIVELLO_GROSSOLANO), nullptr);
  carica_superfici(LIMITE_PROVA);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(righe_con(err, {"slot 1: " + lenta + ": 8 points, 6 faces"}), 1)
      << err;
  EXPECT_FALSE(lettori_in_corso());
  EXPECT_EQ(file_in_caricamento, 0);
  EXPECT_TRUE(disegnata_da_livelli(1));
  EXPECT_NE(livello_letto(1, LIVELLO_GROSSOLANO), nullptr);
  azzera_livelli();
}

// A reader's malloc gets the viewer's setting, unless the user has a
// setting of their own, which it keeps.
TEST_F(Lettori, IlLettoreHaLaSuaImpostazioneDiMallocOQuellaDellUtente) {
  struct Caso {
    const char *dell_utente;  // nullptr: none
    const char *vista;
  };
  const Caso casi[] = {
      {nullptr, MALLOC_LETTORE},
      {"glibc.malloc.check=0", "glibc.malloc.check=0"},
  };
  const auto imposta = [](const char *valore) {
    if (valore)
      setenv(VARIABILE_MALLOC, valore, 1);
    else
      unsetenv(VARIABILE_MALLOC);
  };
  const char *prima = std::getenv(VARIABILE_MALLOC);
  const std::string salvata = prima ? prima : "";
  const std::string ambiente = file("ambiente.off", "ambiente");
  for (const Caso &c : casi) {
    imposta(c.dell_utente);
    const std::string err = apri({ambiente});
    EXPECT_EQ(righe_con(err, {"slot 1: ", std::string("malloc: ") + c.vista}),
              1)
        << err;
    // Set in the reader alone, never in the viewer.
    EXPECT_STREQ(std::getenv(VARIABILE_MALLOC), c.dell_utente);
  }
  imposta(prima ? salvata.c_str() : nullptr);
}

// A reader that is done while something it started still holds its
// stream open: the viewer ends that too, and does not wait for the limit.
TEST_F(Lettori, CiòCheIlLettoreLasciaNonTrattieneIlViewer) {
  const std::string orfano = file("orfano.off", "orfano");
  const auto inizio = Orologio::now();
  const std::string err = apri({orfano});
  EXPECT_LT(Orologio::now() - inizio, std::chrono::seconds(1));
  EXPECT_EQ(err, "curvalia: slot 1: " + orfano + ": 8 points, 6 faces\n");
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 6);
  EXPECT_TRUE(nessun_figlio());
}

// A path the viewer refuses itself, before any reader starts.
TEST_F(Lettori, CiòCheNonÈUnFileLeggibileNonArrivaAlLettore) {
  const std::string cartella_interna = cartella + "/una cartella";
  ASSERT_EQ(mkdir(cartella_interna.c_str(), 0700), 0);
  const std::string fifo = cartella + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string manca = cartella + "/manca.off";
  const auto inizio = Orologio::now();
  const std::string err = apri({cartella_interna, fifo, manca});
  // Nobody writes the FIFO: opening it for reading must not wait.
  EXPECT_LT(Orologio::now() - inizio, std::chrono::seconds(1));
  EXPECT_EQ(righe_con(err, {"slot 1: " + cartella_interna +
                            ": not a regular file: it is a directory"}),
            1)
      << err;
  EXPECT_EQ(righe_con(err, {"slot 2: " + fifo +
                            ": not a regular file: it is a FIFO"}),
            1)
      << err;
  EXPECT_EQ(righe_con(err, {"slot 3: " + manca +
                            ": cannot be opened: No such file or directory"}),
            1)
      << err;
  EXPECT_EQ(righe(err).size(), 3u) << err;
  for (int slot = 1; slot < MAX_POLIEDRI; slot++)
    EXPECT_EQ(ElencoPoliedri[slot].nfacce, 0);
  EXPECT_TRUE(nessun_figlio());
}

// Root reads a file of mode 000, so the check runs as nobody there.
TEST_F(Lettori, UnFileIlleggibileÈRifiutato) {
  ASSERT_EQ(chmod(cartella.c_str(), 0755), 0);
  const std::string chiuso = file("chiuso.off", "superficie");
  ASSERT_EQ(chmod(chiuso.c_str(), 0), 0);
  const pid_t figlio = fork();
  if (figlio == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    char motivo[256];
    const bool leggibile =
        file_leggibile(chiuso.c_str(), motivo, sizeof motivo);
    _exit(!leggibile && std::strstr(motivo, "Permission denied") ? 0 : 1);
  }
  int stato;
  ASSERT_EQ(waitpid(figlio, &stato, 0), figlio);
  ASSERT_TRUE(WIFEXITED(stato));
  EXPECT_EQ(WEXITSTATUS(stato), 0);
}

// Any name opens; in the messages a control character, which could break
// the line or drive the terminal, shows as '?'.
TEST_F(Lettori, OgniNomeSiApreERestaSuUnaRiga) {
  const std::string accentato = file("un cubo è già qui.off", "superficie");
  const std::string controllo = file("a\nb\033[31m.off", "superficie");
  const std::string err = apri({accentato, controllo});
  EXPECT_EQ(err, "curvalia: slot 1: " + accentato +
                     ": 8 points, 6 faces\ncurvalia: slot 2: " + cartella +
                     "/a?b?[31m.off: 8 points, 6 faces\n");
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 6);
  EXPECT_EQ(ElencoPoliedri[2].nfacce, 6);
  EXPECT_TRUE(nessun_figlio());
}

// Nor can a name turn the line's direction round, or the rest of it.
TEST_F(Lettori, UnNomeCheGiraLaDirezioneNonGiraLaRiga) {
  const std::string rovescio = file("evil\u202etxt.off", "superficie");
  const std::string err = apri({rovescio});
  EXPECT_EQ(err, "curvalia: slot 1: " + cartella +
                     "/evil?txt.off: 8 points, 6 faces\n");
  EXPECT_TRUE(nessun_figlio());
}

// A reader that has ended is reaped by the viewer as its verdict comes in:
// looked at before anything else may reap it, no child is left, a zombie
// or otherwise.
TEST_F(Lettori, UnLettoreFinitoÈRaccolto) {
  const std::string err =
      apri({file("errore.off", "errore"), file("cubo.off", "superficie"),
            file("esci5.off", "esci5")});
  EXPECT_EQ(righe(err).size(), 3u) << err;
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  errno = 0;
  const int esito = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
  EXPECT_EQ(esito, -1) << "child " << info.si_pid << " left unreaped";
  EXPECT_EQ(errno, ECHILD);
}

// A viewer started with SIGCHLD ignored still learns how its readers ended.
TEST_F(Lettori, UnSigchldIgnoratoNonNascondeGliEsiti) {
  const std::string cubo = file("cubo.off", "superficie");
  const std::string guasto = file("esci5.off", "esci5");
  signal(SIGCHLD, SIG_IGN);
  const std::string err = apri({cubo, guasto});
  signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(righe_con(err, {"slot 1: " + cubo + ": 8 points, 6 faces"}), 1)
      << err;
  EXPECT_EQ(righe_con(err, {"slot 2: " + guasto +
                            ": the reader exited with status 5"}),
            1)
      << err;
}

TEST_F(Lettori, SenzaLettoreNessunFileSiApreEIlViewerProsegue) {
  const std::string cubo = file("cubo.off", "superficie");
  const std::string manca = cartella + "/curvalia-lettore";
  const std::string err = apri({cubo}, manca.c_str());
  EXPECT_EQ(righe_con(err, {"no file is opened", manca}), 1) << err;
  EXPECT_EQ(righe(err).size(), 1u) << err;
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 0);
  EXPECT_EQ(ElencoPoliedri[0].nfacce, 2176);
  EXPECT_TRUE(nessun_figlio());
}

// Three readers of a second each run side by side; a load that takes
// longer than half a second says how far it has got, in plain lines when
// stderr is no terminal.
TEST_F(Lettori, ILettoriLavoranoInsiemeEMostranoAvanzamento) {
  const std::vector<std::string> lenti = {
      file("a.off", "lento"), file("b.off", "lento"), file("c.off", "lento")};
  const auto inizio = Orologio::now();
  const std::string err = apri(lenti);
  const double secondi =
      std::chrono::duration<double>(Orologio::now() - inizio).count();
  EXPECT_GE(secondi, 1.0);
  EXPECT_LT(secondi, 1.8);
  for (int i = 0; i < 3; i++) {
    const std::string slot = "slot " + std::to_string(i + 1) + ": " + lenti[i];
    EXPECT_EQ(righe_con(err, {slot + ": slow to fail"}), 1) << err;
    EXPECT_EQ(righe_con(err, {slot + ": simplifying, 50 %"}), 1) << err;
  }
  EXPECT_TRUE(nessun_figlio());
}

// A reader done while the window opened shows no progress, however long
// the window took.
TEST_F(Lettori, UnLettoreGiàFinitoNonMostraAvanzamento) {
  const std::string cubo = file("cubo.off", "superficie");
  std::vector<char *> argv = {const_cast<char *>("curvalia"),
                              const_cast<char *>(cubo.c_str()), nullptr};
  int argc = 2;
  ASSERT_EQ(leggi_opzioni(argc, argv.data()), PROSEGUI);
  ::testing::internal::CaptureStderr();
  avvia_lettori(LETTORE_FINTO);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  carica_superfici(LIMITE_PROVA);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "curvalia: slot 1: " + cubo + ": 8 points, 6 faces\n");
}

// On a terminal the progress is one line, rewritten in place and wiped
// before the files' own lines.
TEST_F(Lettori, SuUnTerminaleLAvanzamentoÈUnaRigaRiscritta) {
  const int principale = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(principale, 0);
  ASSERT_EQ(grantpt(principale), 0);
  ASSERT_EQ(unlockpt(principale), 0);
  const int terminale = open(ptsname(principale), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminale, 0);
  termios modo;
  tcgetattr(terminale, &modo);
  cfmakeraw(&modo);
  tcsetattr(terminale, TCSANOW, &modo);
  const std::string lento = file("lento.off", "lento");
  std::vector<char *> argv = {const_cast<char *>("curvalia"),
                              const_cast<char *>(lento.c_str()), nullptr};
  int argc = 2;
  ASSERT_EQ(leggi_opzioni(argc, argv.data()), PROSEGUI);
  const int salvato = dup(STDERR_FILENO);
  dup2(terminale, STDERR_FILENO);
  avvia_lettori(LETTORE_FINTO);
  carica_superfici(LIMITE_PROVA);
  dup2(salvato, STDERR_FILENO);
  close(salvato);
  close(terminale);
  // A few hundred bytes: they fit the terminal's buffer.
  std::string detto;
  char b[4096];
  ssize_t n;
  while ((n = read(principale, b, sizeof b)) > 0)
    detto.append(b, std::size_t(n));
  close(principale);
  const std::size_t fine = detto.find("curvalia: slot 1: ");
  ASSERT_NE(fine, std::string::npos) << detto;
  const std::string avanzamento = detto.substr(0, fine);
  EXPECT_EQ(avanzamento.find('\n'), std::string::npos) << avanzamento;
  EXPECT_EQ(avanzamento.rfind("\rcurvalia: ", 0), 0u) << avanzamento;
  EXPECT_NE(avanzamento.find(" s: " + lento + " simplifying 50 %\r"),
            std::string::npos)
      << avanzamento;
  // The last rewrite is blank, and leaves the cursor at the line's start.
  const std::size_t ultima = avanzamento.rfind('\r', avanzamento.size() - 2);
  ASSERT_NE(ultima, std::string::npos);
  EXPECT_EQ(avanzamento.back(), '\r');
  EXPECT_EQ(avanzamento.find_first_not_of(' ', ultima + 1),
            avanzamento.size() - 1)
      << avanzamento;
  EXPECT_EQ(detto.substr(fine),
            "curvalia: slot 1: " + lento + ": slow to fail\n");
  EXPECT_TRUE(nessun_figlio());
}

// The real reader, end to end through the viewer's side.
TEST_F(Lettori, UnCuboDaUnFileVeroArrivaNelloSlotComeSeiQuadrilateri) {
  const std::string err = apri({MODELLI_PROVA "/cubo.off"}, LETTORE_VERO);
  EXPECT_EQ(
      err, "curvalia: slot 1: " MODELLI_PROVA "/cubo.off: 8 points, 6 faces\n");
  const Poliedro &p = ElencoPoliedri[1];
  ASSERT_EQ(p.nfacce, 6);
  // Smooth, with each corner split three ways: flat faces, sharp edges.
  EXPECT_EQ(p.npunti, 24);
  EXPECT_EQ(p.smussato, 1);
  EXPECT_NEAR(p.raggio, ElencoPoliedri[0].raggio, 1e-12 * p.raggio);
  // Facing into the solid, as the built-in surface's faces do.
  for (int f = 0; f < p.nfacce; f++) {
    const Faccia &faccia = p.facce[f];
    EXPECT_EQ(faccia.nvertici, 4);
    double verso = 0.0;
    for (int c = 0; c < 3; c++) {
      double media = 0.0;
      for (int k = 0; k < 4; k++)
        media += p.punti[faccia.vertici[k]].coord[c] / 4.0;
      verso += faccia.normale[c] * (media - p.centro[c]);
    }
    EXPECT_LT(verso, 0.0) << "face " << f;
  }
  EXPECT_TRUE(nessun_figlio());
}

// A z-up STL stands tall in its slot; --up reaches its reader and lays
// it down along the viewer's z, or its x.
TEST_F(Lettori, UnaTorreZInPiediEUpLaGira) {
  const std::string torre = MODELLI_PROVA "/torre_z.stl";
  struct Caso {
    std::vector<std::string> riga;
    int lungo;  // the axis of the box's longest side in the slot
  } casi[] = {
      {{torre}, 1},
      {{"--up", "+Y", torre}, 2},
      {{"--up", "-X", torre}, 2},
      {{"--up", "+Z", torre}, 1},
  };
  for (const Caso &c : casi) {
    std::memset(ElencoPoliedri + 1, 0, sizeof ElencoPoliedri[1] * MAX_FILE);
    apri(c.riga, LETTORE_VERO);
    const Poliedro &p = ElencoPoliedri[1];
    ASSERT_GT(p.npunti, 0) << c.riga[0];
    double minimo[3] = {1e300, 1e300, 1e300},
           massimo[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < p.npunti; i++)
      for (int k = 0; k < 3; k++) {
        minimo[k] = std::min(minimo[k], p.punti[i].coord[k]);
        massimo[k] = std::max(massimo[k], p.punti[i].coord[k]);
      }
    // 4 long, 2 and 1 across.
    for (int k = 0; k < 3; k++) {
      if (k == c.lungo) continue;
      EXPECT_LT(massimo[k] - minimo[k],
                0.51 * (massimo[c.lungo] - minimo[c.lungo]))
          << c.riga[0] << ", axis " << k;
    }
  }
  EXPECT_TRUE(nessun_figlio());
}

// Read unguarded, this file allocates without bound (the library's reader
// of DirectX files reserves room for the 10^9 points its mesh claims);
// here it ends as its reader's error, and the viewer goes on.
TEST_F(Lettori, UnFileCheEsaurisceLaMemoriaNonFermaIlViewer) {
  if (!LIMITA_MEMORIA)
    GTEST_SKIP() << "no address-space limit in a sanitizer build";
  const std::string oom =
      (std::filesystem::temp_directory_path() /
       ("curvalia_miliardo_" + std::to_string(getpid()) + ".x"))
          .string();
  std::ofstream(oom) << "xof 0302txt 0032\nMesh m {\n 1000000000;\n"
                        "0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n"
                        "3;0,1,2;;\n}\n";
  const std::string err = apri({oom, MODELLI_PROVA "/cubo.off"}, LETTORE_VERO);
  std::filesystem::remove(oom);
  EXPECT_EQ(righe_con(err, {"slot 1: " + oom + ": " + senza_memoria(2)}), 1)
      << err;
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 0);
  EXPECT_EQ(ElencoPoliedri[2].nfacce, 6);
  EXPECT_EQ(ElencoPoliedri[0].nfacce, 2176);
  EXPECT_TRUE(nessun_figlio());
}

// What a reader is given: the file it reads on fd 0, its folder on fd 3,
// its two pipes, and no other descriptor; no core file, no file it may
// write, few descriptors, its share of memory and its CPU time; a session
// of its own, with no terminal.
TEST_F(Lettori, IlLettoreHaIlSuoFileISuoiLimitiENullAltro) {
  const std::string limiti = file("limiti.off", "limiti");
  const std::string err = apri({limiti});
  const std::vector<std::string> attesi = {
      "core=0/0",
      "fsize=0/0",
      "nofile=" + std::to_string(LIMITE_DESCRITTORI) + "/" +
          std::to_string(LIMITE_DESCRITTORI),
      LIMITA_MEMORIA ? "as=" + std::to_string(limite_memoria_lettore(1)) + "/"
                     : "as=unlimited",
      "cpu=" + std::to_string(LIMITE_CPU) + "/",
      "session=1",
      "tty=No such device or address",
      "fds=0,1,2,3 ",
      "fd0=file",
      "fd3=folder",
  };
  ASSERT_EQ(righe(err).size(), 1u) << err;
  for (const std::string &a : attesi)
    EXPECT_NE(err.find(a), std::string::npos) << a << "\n" << err;
  EXPECT_TRUE(nessun_figlio());
}

// A crash writes no core file, even from a reader that raises its own
// limit as far as it may, and a user whose limit allows cores.
TEST_F(Lettori, UnLettoreCheCadeNonScriveUnNucleo) {
  rlimit prima;
  getrlimit(RLIMIT_CORE, &prima);
  rlimit aperto = {prima.rlim_max, prima.rlim_max};
  setrlimit(RLIMIT_CORE, &aperto);
  if (prima.rlim_max == 0)
    std::printf("cores are off for this user: the test shows little\n");
  char qui[4096];
  ASSERT_NE(getcwd(qui, sizeof qui), nullptr);
  ASSERT_EQ(chdir(cartella.c_str()), 0);
  const std::string nucleo = file("nucleo.off", "nucleo");
  const std::string err = apri({nucleo});
  ASSERT_EQ(chdir(qui), 0);
  setrlimit(RLIMIT_CORE, &prima);
  EXPECT_EQ(righe_con(err, {"slot 1: ", "the reader crashed (signal 11"}), 1)
      << err;
  for (const auto &voce : std::filesystem::directory_iterator(cartella))
    EXPECT_NE(voce.path().filename().string().rfind("core", 0), 0u)
        << voce.path();
}

// A file the reader tries to write stays empty.
TEST_F(Lettori, UnLettoreNonScriveFile) {
  const std::string scrive = file("scrive.off", "scrive");
  apri({scrive});
  struct stat st;
  if (stat((scrive + ".scritto").c_str(), &st) == 0) {
    EXPECT_EQ(st.st_size, 0);
  }
}

// A reader still running when its time is up is ended, with all that it
// started, at its limit and not later; its line says so.
TEST_F(Lettori, UnLettoreScadutoFinisceAlSuoLimiteConTuttoCiòCheHaAvviato) {
  const std::vector<std::string> appeso = {file("appeso.off", "appeso")};
  prendi_riga_di_comando(appeso);
  const auto inizio = Orologio::now();
  avvia_lettori(LETTORE_FINTO);
  carica_superfici(1.0);
  const double secondi =
      std::chrono::duration<double>(Orologio::now() - inizio).count();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_GE(secondi, 0.95);
  EXPECT_LT(secondi, 1.5);
  EXPECT_EQ(err, "curvalia: slot 1: " + appeso[0] + ": took longer than 1 s\n");
  // Its child too, which this process, their subreaper, reaps.
  EXPECT_TRUE(nessun_figlio());
}

// The wall clock counts from the reader's start, the window's opening
// included; but not across a stop of the viewer, nor past the moment its
// stream is whole.
TEST_F(Lettori, LOrologioContaDallAvvioSoloMentreIlViewerGiraEFinoAlFlusso) {
  struct Caso {
    const char *nome;
    const char *caso;
    int pausa_ms;            // between the start and the watch
    bool ripreso;            // a SIGCONT at the pause's end
    double minimo, massimo;  // the watch's own time, s
    const char *riga;
    double limite;  // the reader's time, s
  };
  const Caso casi[] = {
      {"the window's opening counts", "dorme", 600, false, 0.3, 0.7,
       "took longer than 1 s", 1.0},
      {"a stop does not", "dorme", 1500, true, 0.9, 1.5, "took longer than 1 s",
       1.0},
      {"done before the pause", "superficie", 1500, false, 0.0, 0.3,
       "8 points, 6 faces", 1.0},
      // Its surface is shown, and its clock runs on for the whole surface
      // it never sends.
      {"a surface and then nothing", "intero", 0, false, 0.4, 0.9,
       "8 points, 6 faces; not drawn whole: its reader took longer than 0.5 s",
       0.5},
      // Held up for longer than the clock's longest step, with no SIGCONT:
      // the hold counts as that step, 1 s, and 0.5 s are left.
      {"a hold counts as the longest step", "dorme", 2500, false, 0.4, 0.9,
       "took longer than 1.5 s", 1.5},
  };
  for (const Caso &c : casi) {
    std::memset(ElencoPoliedri + 1, 0, sizeof ElencoPoliedri[1] * MAX_FILE);
    const std::string f = file(std::string(c.caso) + ".off", c.caso);
    const std::vector<std::string> riga = {f};
    prendi_riga_di_comando(riga);
    avvia_lettori(LETTORE_FINTO);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pausa_ms));
    if (c.ripreso) raise(SIGCONT);
    const auto inizio = Orologio::now();
    carica_superfici(c.limite);
    const double secondi =
        std::chrono::duration<double>(Orologio::now() - inizio).count();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(secondi, c.minimo) << c.nome;
    EXPECT_LT(secondi, c.massimo) << c.nome;
    EXPECT_EQ(righe_con(err, {"slot 1: " + f + ": " + c.riga}), 1)
        << c.nome << ": " << err;
    EXPECT_TRUE(nessun_figlio()) << c.nome;
  }
}

// However the viewer ends, even by SIGKILL, which runs no code of its
// own, no reader outlives it.
TEST_F(Lettori, NessunLettoreSopravviveAlViewerUcciso) {
  const std::string dorme = file("dorme.off", "dorme");
  const std::vector<std::string> tre = {dorme, dorme, dorme};
  for (int segnale : {SIGKILL, SIGTERM, SIGSEGV}) {
    const pid_t viewer = fork();
    if (viewer == 0) {
      prendi_riga_di_comando(tre);
      avvia_lettori(LETTORE_FINTO);
      carica_superfici(30.0);
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(viewer, segnale);
    int stato;
    ASSERT_EQ(waitpid(viewer, &stato, 0), viewer);
    EXPECT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == segnale)
        << strsignal(segnale);
    // This process is the subreaper of the readers left behind.
    EXPECT_TRUE(nessun_figlio()) << strsignal(segnale);
  }
}

// Asked to end by a signal, the viewer says what closing its window says:
// every file's line still to come, in slot order, the files still loading
// as not read, and the one read behind them as what it held.
TEST_F(Lettori, UnaFinePerSegnaleDiceCiòCheNonÈLetto) {
  const std::string dorme = file("dorme.off", "dorme");
  const std::string cubo = file("cubo.off", "superficie");
  const std::string non_letto = ": not read: the viewer ended first\n";
  for (int segnale : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(segnale));
    int tubo[2];
    ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
    const pid_t viewer = fork();
    if (viewer == 0) {
      dup2(tubo[1], STDERR_FILENO);
      std::vector<char *> argv = {const_cast<char *>("curvalia"),
                                  const_cast<char *>(dorme.c_str()),
                                  const_cast<char *>(cubo.c_str()),
                                  const_cast<char *>(dorme.c_str()), nullptr};
      int argc = 4;
      if (leggi_opzioni(argc, argv.data()) != PROSEGUI) _exit(3);
      avvia_lettori(LETTORE_FINTO);
      carica_superfici(30.0);
      _exit(0);
    }
    close(tubo[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(viewer, segnale);
    int stato = 0;
    const auto limite = Orologio::now() + std::chrono::seconds(5);
    pid_t finito = 0;
    while ((finito = waitpid(viewer, &stato, WNOHANG)) == 0 &&
           Orologio::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (finito == 0) {
      kill(viewer, SIGKILL);
      waitpid(viewer, &stato, 0);
      ADD_FAILURE() << "the viewer did not end";
    }
    EXPECT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == segnale);
    std::string detto;
    char b[4096];
    ssize_t n;
    while ((n = read(tubo[0], b, sizeof b)) > 0)
      detto.append(b, std::size_t(n));
    close(tubo[0]);
    EXPECT_EQ(detto, "curvalia: slot 1: " + dorme + non_letto +
                         "curvalia: slot 2: " + cubo +
                         ": 8 points, 6 faces\n"
                         "curvalia: slot 3: " +
                         dorme + non_letto);
    EXPECT_TRUE(nessun_figlio());
  }
}

// The lines come out in slot order, whichever file is read first.
TEST_F(Lettori, LeRigheEsconoInOrdineDiSlot) {
  const std::string lento = file("lento.off", "lento");
  const std::string cubo = file("cubo.off", "superficie");
  const std::string tubo = cartella + "/tubo";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  std::vector<std::string> r;
  // The progress of the slow one aside.
  for (const std::string &riga : righe(apri({lento, cubo, tubo})))
    if (riga.find(" % (") == std::string::npos) r.push_back(riga);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], "curvalia: slot 1: " + lento + ": slow to fail");
  EXPECT_EQ(r[1], "curvalia: slot 2: " + cubo + ": 8 points, 6 faces");
  EXPECT_EQ(r[2],
            "curvalia: slot 3: " + tubo + ": not a regular file: it is a FIFO");
}

// Three readers that each take all the memory they can take, together,
// no more than one alone may.
TEST_F(Lettori, TreFileAvidiDiMemoriaNonPrendonoPiùDiUno) {
  if (!LIMITA_MEMORIA)
    GTEST_SKIP() << "no address-space limit in a sanitizer build";
  const std::vector<std::string> avidi = {file("a.off", "memoria"),
                                          file("b.off", "memoria"),
                                          file("c.off", "memoria")};
  EXPECT_LE(3 * limite_memoria_lettore(3), LIMITE_MEMORIA);
  const std::string err = apri(avidi);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(righe_con(err, {"slot " + std::to_string(i + 1) + ": " +
                              avidi[i] + ": " + senza_memoria(3)}),
              1)
        << err;
}

// A reader that cannot start says why, each cause on its line.
TEST_F(Lettori, UnLettoreCheNonParteDiceperché) {
  const std::string cubo = file("cubo.off", "superficie");
  struct Caso {
    const char *nome;
    const char *contenuto;  // of the reader's file
    mode_t modo;
    const char *riga;
  };
  const Caso casi[] = {
      {"non eseguibile", "#!/bin/sh\n", 0644, "it is not executable"},
      {"interprete", "#!/nessun/interprete\n", 0755,
       "slot 1: "
       "%s"
       ": the reader cannot start: bad interpreter"},
      {"formato",
       "\x7f"
       "ELF garbage",
       0755,
       "slot 1: "
       "%s"
       ": the reader cannot start: bad interpreter"},
      // What the dynamic loader says, and how it exits, when a library
      // is missing.
      {"libreria",
       "#!/bin/sh\necho \"$0: error while loading shared libraries: "
       "libcurvalia_manca.so.1: cannot open shared object file: No such "
       "file or directory\" >&2\nexit 127\n",
       0755,
       "slot 1: "
       "%s"
       ": the reader cannot start: missing library "
       "libcurvalia_manca.so.1"},
  };
  for (const Caso &c : casi) {
    const std::string lettore = cartella + "/" + c.nome;
    std::ofstream(lettore) << c.contenuto;
    ASSERT_EQ(chmod(lettore.c_str(), c.modo), 0);
    const std::string err = apri({cubo}, lettore.c_str());
    char atteso[512];
    std::snprintf(atteso, sizeof atteso, c.riga, cubo.c_str());
    EXPECT_EQ(righe_con(err, {atteso}), 1) << c.nome << ": " << err;
    EXPECT_EQ(righe(err).size(), 1u) << c.nome << ": " << err;
    EXPECT_EQ(ElencoPoliedri[1].nfacce, 0) << c.nome;
    EXPECT_TRUE(nessun_figlio()) << c.nome;
  }
}

// With --verbose the reader's words are shown, each on a line of the
// file's; without it they are not.
TEST_F(Lettori, ConVerboseSiVedonoLeParoleDelLettore) {
  const std::string cubo = file("cubo.off", "superficie");
  for (bool verbose : {false, true}) {
    std::vector<std::string> riga = {cubo};
    if (verbose) riga.insert(riga.begin(), "--verbose");
    const std::string err = apri(riga);
    const std::string detto = "curvalia: slot 1: " + cubo +
                              ": reader: confinement: none, a stand-in\n";
    const std::string esito =
        "curvalia: slot 1: " + cubo + ": 8 points, 6 faces\n";
    EXPECT_EQ(err, verbose ? detto + esito : esito);
  }
}

// The real reader, asked with --verbose, says how it is confined, on a
// line of its file's before the file's own line.
TEST_F(Lettori, ConVerboseIlLettoreVeroDiceIlSuoConfino) {
  const std::vector<std::string> riga = {"--verbose",
                                         MODELLI_PROVA "/cubo.off"};
  const std::vector<std::string> r = righe(apri(riga, LETTORE_VERO));
  ASSERT_GE(r.size(), 2u);
  const std::string slot = "curvalia: slot 1: " MODELLI_PROVA "/cubo.off: ";
  EXPECT_EQ(r[0].rfind(slot + "reader: sandbox: ", 0), 0u) << r[0];
  EXPECT_EQ(r.back(), slot + "8 points, 6 faces");
}

// "--" ends the options: what follows is a file whatever it says, and
// GLUT sees only what comes before it, without the viewer's own option;
// the value of an option of GLUT's is never taken for an option.
TEST(RigaDiComando, IlSeparatoreEQuelloCheGlutVede) {
  std::vector<std::string> parole = {
      "curvalia", "-display",  "--verbose", "-geometry", "300x200",
      "a.off",    "--verbose", "--",        "-sync",     "--help"};
  std::vector<char *> argv;
  for (std::string &p : parole) argv.push_back(p.data());
  argv.push_back(nullptr);
  int argc = int(parole.size());
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(leggi_opzioni(argc, argv.data()), PROSEGUI);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> a_glut(argv.data(), argv.data() + argc);
  EXPECT_EQ(a_glut,
            (std::vector<std::string>{"curvalia", "-display", "--verbose",
                                      "-geometry", "300x200", "a.off"}));
  EXPECT_TRUE(verboso);
  ASSERT_EQ(nfile, 3);
  EXPECT_STREQ(percorsi_file[0], "a.off");
  EXPECT_STREQ(percorsi_file[1], "-sync");
  EXPECT_STREQ(percorsi_file[2], "--help");
  EXPECT_STREQ(opzione_geometria(argc, argv.data()), "300x200");
  // A geometry that is another option's value is none.
  std::vector<std::string> valore = {"curvalia", "-display", "-geometry"};
  std::vector<char *> argv2;
  for (std::string &p : valore) argv2.push_back(p.data());
  EXPECT_EQ(opzione_geometria(int(argv2.size()), argv2.data()), nullptr);
}

// The real program, with no display, for what it does before glutInit.
struct Uscita {
  int stato;
  std::string out, err;
};

Uscita esegui_curvalia(const std::vector<std::string> &argomenti) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    unsetenv("DISPLAY");
    std::vector<char *> argv = {const_cast<char *>(CURVALIA)};
    for (const std::string &a : argomenti)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(CURVALIA, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Uscita u;
  // The pipes are small: read stderr whole after stdout, which is short.
  u.out = leggi_tutto(out[0]);
  u.err = leggi_tutto(err[0]);
  int stato;
  waitpid(pid, &stato, 0);
  u.stato = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
  return u;
}

struct CasoOpzioni {
  std::vector<std::string> argomenti;
  int stato;
  const char *in_out;  // "" for an empty stdout
  const char *in_err;  // "" for an empty stderr
};

TEST(Opzioni, AiutoVersioneEOpzioniIgnoteSenzaDisplay) {
  const CasoOpzioni casi[] = {
      {{"--help"}, 0, "man curvalia", ""},
      {{"-h"}, 0, "3000 points and 4000 faces", ""},
      {{"--version"}, 0, "curvalia 1.0\n", ""},
      {{"-x"}, 2, "", "unknown option -x"},
      // Echoed through the printable rule: no escape sequence, bell or
      // turn of direction reaches the terminal.
      {{"-\x1b[2J\ax"}, 2, "", "unknown option -?[2J?x\n"},
      {{"--\u202eesrever"}, 2, "", "unknown option --?esrever\n"},
      {{"a.off", "--frobnicate"}, 2, "", "Usage: curvalia"},
      {{"-geometry"}, 2, "", "-geometry needs a value"},
      {{"--up"}, 2, "", "curvalia: --up needs a value\n"},
      {{"--up", "Z", "a.stl"},
       2,
       "",
       "curvalia: --up Z: not an axis, one of +X|-X|+Y|-Y|+Z|-Z\n"},
      {{"a.stl", "--up", "+Q"}, 2, "", "--up +Q: not an axis"},
      {{"--up", "--", "a.stl"}, 2, "", "--up --: not an axis"},
      {{"--help"}, 0, "--up AXIS", ""},
      // After "--" a name that starts with '-' is a file, not an option.
      {{"--", "--help"}, 1, "", "slot 1: --help: cannot be opened"},
  };
  for (const CasoOpzioni &c : casi) {
    const Uscita u = esegui_curvalia(c.argomenti);
    EXPECT_EQ(u.stato, c.stato) << c.argomenti[0] << u.err;
    if (*c.in_out == '\0')
      EXPECT_EQ(u.out, "") << c.argomenti[0];
    else
      EXPECT_NE(u.out.find(c.in_out), std::string::npos)
          << c.argomenti[0] << u.out;
    if (*c.in_err == '\0')
      EXPECT_EQ(u.err, "") << c.argomenti[0];
    else
      EXPECT_NE(u.err.find(c.in_err), std::string::npos)
          << c.argomenti[0] << u.err;
  }
}

// --up and its axis are the viewer's: GLUT is not given them, and every
// reader is.
TEST(Opzioni, LAltoÈDelViewerNonDiGlut) {
  struct Caso {
    std::vector<std::string> argomenti;
    const char *alto;  // null: none given
    // After the program's name: what glutInit is given, which takes its
    // own options and leaves the rest.
    std::vector<std::string> a_glut;
  } casi[] = {
      {{"--up", "-z", "-sync", "a.stl"}, "-z", {"-sync", "a.stl"}},
      {{"a.stl", "-geometry", "300x200", "--up", "+X"},
       "+X",
       {"a.stl", "-geometry", "300x200"}},
      {{"-iconic", "a.stl"}, nullptr, {"-iconic", "a.stl"}},
      {{"--up", "+Y", "--", "--up"}, "+Y", {}},
  };
  for (const Caso &c : casi) {
    std::vector<char *> argv = {const_cast<char *>("curvalia")};
    for (const std::string &a : c.argomenti)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    ASSERT_EQ(leggi_opzioni(argc, argv.data()), PROSEGUI) << c.argomenti[0];
    EXPECT_EQ(nfile, 1) << c.argomenti[0];
    if (c.alto == nullptr)
      EXPECT_EQ(asse_alto, nullptr) << c.argomenti[0];
    else
      EXPECT_STREQ(asse_alto, c.alto) << c.argomenti[0];
    ASSERT_EQ(argc, 1 + int(c.a_glut.size())) << c.argomenti[0];
    for (std::size_t k = 0; k < c.a_glut.size(); k++)
      EXPECT_EQ(argv[k + 1], c.a_glut[k]) << c.argomenti[0];
  }
}

// The files beyond the third are named on one line and not read; GLUT's
// options and their values are no files.
TEST(Opzioni, OltreTreFileUnaRigaNominaIRestanti) {
  const Uscita u =
      esegui_curvalia({"uno.off", "-geometry", "300x200", "due.off", "-sync",
                       "tre.off", "quattro.off", "cinque.off"});
  EXPECT_EQ(righe_con(u.err, {"not read: quattro.off cinque.off"}), 1) << u.err;
  EXPECT_EQ(righe_con(u.err, {"uno.off"}), 1) << u.err;
  EXPECT_EQ(righe_con(u.err, {"300x200"}), 0) << u.err;
  EXPECT_EQ(righe_con(u.err, {"slot 3: tre.off"}), 1) << u.err;
}

}  // namespace
