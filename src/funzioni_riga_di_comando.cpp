// The program's options, the files it is given, and GLUT's options.
#include "funzioni_riga_di_comando.h"

#include <cstdio>
#include <cstring>

#include "funzioni_testo.h"

int nfile = 0;
const char *percorsi_file[MAX_FILE];
bool verboso = false;

namespace {

const char SCORCIATOIA_OPZIONI[] = "--";
const char OPZIONE_VERBOSA[] = "--verbose";

// The longest file name shown on the line of the files not read, and the
// longest unknown option echoed.
constexpr int MAX_NOME_ESCLUSO = 1024;

void uso(std::FILE *dove) {
  std::fprintf(
      dove,
      "Usage: curvalia [--verbose] [GLUT option...] [--] [FILE...]\n"
      "Shows the built-in surface, and beside it up to %d surfaces read from\n"
      "mesh files, in slots 1 to %d.\n"
      "\n"
      "  -h, --help  show this help and exit\n"
      "  --version   show the version and exit\n"
      "  --verbose   show what each file's reader says of its confinement\n"
      "  --          end of the options: every argument after it is a file\n"
      "GLUT's options (",
      MAX_FILE, MAX_FILE);
  const char *separatore = "";
  for (const OpzioneGlut &o : OPZIONI_GLUT) {
    std::fprintf(dove, "%s%s%s%s", separatore, o.nome, o.valore ? " " : "",
                 o.valore ? o.valore : "");
    separatore = ", ";
  }
  std::fprintf(
      dove,
      ") are GLUT's.\n"
      "\n"
      "Formats: OFF, OBJ, PLY, STL, and whatever else Assimp reads.\n"
      "Limits: %d files; %d points and %d faces each, bigger surfaces are\n"
      "simplified to fit.\n"
      "Keys and mouse: man curvalia\n",
      MAX_FILE, MAX_PUNTI, MAX_FACCE);
}

void aggiungi_file(const char *percorso) {
  if (nfile < MAX_FILE) percorsi_file[nfile++] = percorso;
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
    } else if (std::strcmp(arg, OPZIONE_VERBOSA) == 0) {
      verboso = true;
    } else if (const OpzioneGlut *o = opzione_glut(arg)) {
      if (o->valore != nullptr && ++i >= argc) {
        std::fprintf(stderr, "curvalia: %s needs a value\n", arg);
        uso(stderr);
        return 2;
      }
    } else {
      // Echoed as the printable rule shows it: it is the user's, and may
      // hold anything a terminal would act on.
      char nome[MAX_NOME_ESCLUSO];
      testo_stampabile(arg, std::strlen(arg), nome, sizeof nome, TAGLIA_FINE);
      std::fprintf(stderr, "curvalia: unknown option %s\n", nome);
      uso(stderr);
      return 2;
    }
  }
  return PROSEGUI;
}

}  // namespace

const OpzioneGlut *opzione_glut(const char *arg) {
  for (const OpzioneGlut &o : OPZIONI_GLUT)
    if (std::strcmp(o.nome, arg) == 0) return &o;
  return nullptr;
}

int leggi_opzioni(int &argc, char **argv) {
  nfile = 0;
  verboso = false;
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
      char nome[MAX_NOME_ESCLUSO];
      testo_stampabile(f, std::strlen(f), nome, sizeof nome, TAGLIA_INIZIO);
      if (visti++ >= MAX_FILE) std::fprintf(stderr, " %s", nome);
    });
    std::fprintf(stderr, "\n");
  }
  // The option of the viewer's own is no option of GLUT's: it goes too.
  // A value of GLUT's is kept whatever it says.
  int tenuti = 1;
  for (int i = 1; i < fine_opzioni; i++) {
    const OpzioneGlut *o = opzione_glut(argv[i]);
    if (o != nullptr && o->valore != nullptr && i + 1 < fine_opzioni)
      argv[tenuti++] = argv[i++];
    else if (std::strcmp(argv[i], OPZIONE_VERBOSA) == 0)
      continue;
    argv[tenuti++] = argv[i];
  }
  argc = tenuti;
  return PROSEGUI;
}
