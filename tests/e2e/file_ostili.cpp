// The real program started with two hostile files and a good one, on the
// X display it is given: its window opens, its stderr has one line for
// each file, and closing the window ends it cleanly.
//
//   file_ostili -- PROGRAM [ARGS...]
//
// The files are made in a temporary folder: one whose coordinates are not
// numbers, which its reader refuses, and a FIFO that nobody writes, which
// the viewer refuses before any reader starts (and must not wait on).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cattura.h"
#include "comandi.h"
#include "esito.h"
#include "processo.h"

namespace {

const char CUBO_OFF[] =
    "OFF\n8 6 0\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";
const char NAN_OFF[] = "OFF\n3 1 0\nnan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

std::string leggi(const std::string &percorso) {
  std::ifstream f(percorso, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int quante(const std::string &testo, const std::string &riga) {
  int n = 0;
  for (std::size_t i = testo.find(riga); i != std::string::npos;
       i = testo.find(riga, i + 1))
    n += (i == 0 || testo[i - 1] == '\n') ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
    std::fprintf(stderr, "usage: file_ostili -- PROGRAM [ARGS...]\n");
    return 2;
  }
  std::string modello =
      (std::filesystem::temp_directory_path() / "curvalia_file_ostili_XXXXXX")
          .string();
  if (!mkdtemp(modello.data())) return 1;
  const std::string cartella = modello;
  const std::string nan = cartella + "/coordinate nan.off";
  const std::string tubo = cartella + "/tubo.off";
  const std::string cubo = cartella + "/cubo.off";
  std::ofstream(nan) << NAN_OFF;
  std::ofstream(cubo) << CUBO_OFF;
  if (mkfifo(tubo.c_str(), 0600) != 0) return 1;

  std::vector<std::string> comando(argv + 2, argv + argc);
  comando.insert(comando.end(), {nan, tubo, cubo});
  // The program's stderr goes to a file of its own; the driver keeps its.
  const std::string errori = cartella + "/stderr";
  const int fd = open(errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int salvato = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  avvia_programma(comando);
  dup2(salvato, STDERR_FILENO);
  close(salvato);
  close(fd);

  verifica(trova_finestra(), "a window titled \"Curvalia\" appears");
  const std::string aperto = leggi(errori);
  verifica(quante(aperto, "curvalia: slot 1: " + nan +
                              ": OFF, line 3: point 0: coordinates are not "
                              "finite") == 1,
           "one line says the NaN file's coordinates are not finite", aperto);
  verifica(quante(aperto, "curvalia: slot 2: " + tubo +
                              ": not a regular file: it is a FIFO\n") == 1,
           "one line says the FIFO is not a regular file", aperto);
  verifica(quante(aperto,
                  "curvalia: slot 3: " + cubo + ": 8 points, 6 faces\n") == 1,
           "one line says the cube opened", aperto);
  verifica(std::count(aperto.begin(), aperto.end(), '\n') == 3,
           "nothing else on stderr", aperto);

  chiudi_finestra();
  int stato = 0;
  const bool chiuso = attendi_fine(15, stato);
  verifica(chiuso && WIFEXITED(stato) && WEXITSTATUS(stato) == 0,
           "closing the window ends the program cleanly",
           chiuso ? descrivi_stato(stato) : "still running");
  const std::string finale = leggi(errori);
  verifica(finale == aperto, "nothing more on stderr at the end", finale);
  std::system(("rm -rf '" + cartella + "'").c_str());
  return riepilogo() ? 0 : 1;
}
