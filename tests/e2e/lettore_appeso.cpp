// The real program with a reader that never ends and a reader that takes
// its time, on the X display it is given: the window lives while they
// read. It shows the built-in surface within a second, says in its title
// that files are loading, answers a key, shows the slow file once it is
// read, and closes at once, leaving no reader behind.
//
//   lettore_appeso STAND-IN -- PROGRAM [ARGS...]
//
// The program is copied into a temporary folder beside the stand-in
// reader (tests/lettore_finto.cpp) under the reader's name, where the
// program looks for its reader.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cattura.h"
#include "comandi.h"
#include "controlli.h"
#include "esito.h"
#include "processo.h"

namespace {

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;

std::string leggi(const std::string &percorso) {
  std::ifstream f(percorso, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string titolo(void) {
  std::string nome = esegui({"xdotool", "getwindowname", finestra});
  while (!nome.empty() && nome.back() == '\n') nome.pop_back();
  return nome;
}

// Whether the window's title becomes this one within that many seconds.
bool attendi_titolo(const std::string &atteso, int secondi) {
  const auto limite = scadenza(secondi);
  while (Orologio::now() < limite) {
    if (titolo() == atteso) return true;
    dormi(20);
  }
  return false;
}

// The processes that run this program file.
int processi_di(const fs::path &eseguibile) {
  int n = 0;
  std::error_code e;
  for (const auto &voce : fs::directory_iterator("/proc", e)) {
    std::error_code errore;
    const fs::path exe = fs::read_symlink(voce.path() / "exe", errore);
    if (!errore && exe == eseguibile) n++;
  }
  return n;
}

bool attendi_nessuno(const fs::path &eseguibile, int secondi) {
  const auto limite = scadenza(secondi);
  while (Orologio::now() < limite) {
    if (processi_di(eseguibile) == 0) return true;
    dormi(20);
  }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr,
                 "usage: lettore_appeso STAND-IN -- PROGRAM [ARGS...]\n");
    return 2;
  }
  std::string modello =
      (fs::temp_directory_path() / "curvalia_lettore_appeso_XXXXXX").string();
  if (!mkdtemp(modello.data())) return 1;
  const fs::path cartella = modello;
  std::vector<std::string> comando(argv + 3, argv + argc);
  const fs::path programma = cartella / "curvalia";
  const fs::path lettore = cartella / "curvalia-lettore";
  fs::copy_file(comando.back(), programma);
  fs::copy_file(argv[1], lettore);
  comando.back() = programma.string();
  const std::string appeso = (cartella / "appeso.off").string();
  const std::string lento = (cartella / "lento.off").string();
  std::ofstream(appeso) << "dorme\n";
  std::ofstream(lento) << "cubo_lento\n";
  comando.insert(comando.end(), {appeso, lento});

  const std::string errori = (cartella / "stderr").string();
  const int fd = open(errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int salvato = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  const auto inizio = Orologio::now();
  avvia_programma(comando);
  dup2(salvato, STDERR_FILENO);
  close(salvato);
  close(fd);

  verifica(trova_finestra(), "a window titled \"Curvalia ...\" appears");
  Quadro primo;
  const bool visto = quadro_stabile(
      primo, [](const Quadro &q) { return superficie(q).n > 2000; }, 5);
  const double secondi =
      std::chrono::duration<double>(Orologio::now() - inizio).count();
  char misura[64];
  std::snprintf(misura, sizeof misura, " (%.2f s)", secondi);
  verifica(visto && secondi < tempo(1000).count() / 1000.0,
           "the built-in surface shows within a second, with a reader that "
           "never ends" +
               std::string(misura));
  verifica(ciano(primo).n == 0, "the slow file is not shown yet");
  verifica(titolo() == "Curvalia - 0: built-in surface - loading 2 files",
           "the title says that 2 files are loading", titolo());

  tasto("o");
  const Quadro senza_ombre = quadro_diverso_da(primo);
  verifica(ombra(senza_ombre).n < ombra(primo).n / 4,
           "\"o\" turns the shadows off while the files load");
  tasto("o");

  verifica(
      attendi_titolo("Curvalia - 0: built-in surface - loading 1 file", 10),
      "once the slow file is read, the title says 1 file is loading", titolo());
  Quadro con_cubo;
  const bool cubo = quadro_stabile(
      con_cubo, [](const Quadro &q) { return ciano(q).n > 500; }, 10);
  verifica(cubo, "the slow file shows in its slot once it is read",
           std::to_string(ciano(con_cubo).n) + " cyan pixels");
  verifica(superficie(con_cubo).n > 2000, "beside the built-in surface");

  const auto chiusura = Orologio::now();
  chiudi_finestra();
  int stato = 0;
  const bool chiuso = attendi_fine(5, stato);
  const double per_chiudere =
      std::chrono::duration<double>(Orologio::now() - chiusura).count();
  std::snprintf(misura, sizeof misura, " (%.2f s)", per_chiudere);
  verifica(chiuso && WIFEXITED(stato) && WEXITSTATUS(stato) == 0 &&
               per_chiudere < tempo(1000).count() / 1000.0,
           "closing the window ends the program at once, and cleanly" +
               std::string(misura),
           chiuso ? descrivi_stato(stato) + " after " +
                        std::to_string(per_chiudere) + " s"
                  : "still running");
  verifica(attendi_nessuno(lettore, 1), "no reader is left running",
           std::to_string(processi_di(lettore)) + " left");
  // The lines of the files, their progress aside.
  std::istringstream righe(leggi(errori));
  std::string detto, riga;
  while (std::getline(righe, riga))
    if (riga.find(" % (") == std::string::npos) detto += riga + "\n";
  verifica(detto == "curvalia: slot 1: " + appeso +
                        ": not read: the viewer ended first\n"
                        "curvalia: slot 2: " +
                        lento + ": 8 points, 6 faces\n",
           "stderr has the two files' lines, in slot order", detto);
  fs::remove_all(cartella);
  return riepilogo() ? 0 : 1;
}
