// The command line: the program's own options, the files it names, and
// GLUT's options, which are GLUT's.
#ifndef FUNZIONI_RIGA_DI_COMANDO_H
#define FUNZIONI_RIGA_DI_COMANDO_H

#include "curvalia.h"

// Files that can be opened: one for each slot after the built-in one.
constexpr int MAX_FILE = MAX_POLIEDRI - 1;

// leggi_opzioni's result when the program goes on to open its window.
constexpr int PROSEGUI = -1;
// Its result when a picture is asked for instead, with --output or
// --thumbnail: drawn without a window, by another program (see
// programma_immagine.h).
constexpr int IMMAGINE = -2;

// The longest side of a picture that the command line takes; the GL that
// draws it may take less, and says so.
constexpr int MAX_LATO_IMMAGINE = 1 << 16;

// The picture asked for: --output FILE [--size WxH] [--keys KEYS], or
// --thumbnail SIZE IN OUT, whose IN is the one file named. The texts point
// into the argv that leggi_opzioni was given.
struct RichiestaImmagine {
  const char *uscita;  // the PNG to write; null: no picture asked for
  int larghezza;       // its size in pixels: the window's unless given
  int altezza;
  const char *tasti;  // --keys as given, names not yet checked; or null
  bool miniatura;     // --thumbnail: the file alone, on a transparent square
};
extern RichiestaImmagine immagine;

// freeglut's own options, which glutInit takes out of the command line:
// the one list that the parsing here, the help text and the reading of
// -geometry go by.
struct OpzioneGlut {
  const char *nome;
  const char *valore;  // the value's name in the help text; null: none
};
inline constexpr char OPZIONE_GEOMETRIA[] = "-geometry";
inline constexpr OpzioneGlut OPZIONI_GLUT[] = {
    {"-display", "DISPLAY"}, {OPZIONE_GEOMETRIA, "WxH+X+Y"},
    {"-direct", nullptr},    {"-indirect", nullptr},
    {"-iconic", nullptr},    {"-gldebug", nullptr},
    {"-sync", nullptr},
};

// The option of GLUT's that arg names, or null.
const OpzioneGlut *opzione_glut(const char *arg);

// The files named, in command-line order: file i fills slot i + 1. The
// paths point into the argv that leggi_opzioni was given.
extern int nfile;
extern const char *percorsi_file[MAX_FILE];
// --verbose: the readers say what they could and could not set of their
// confinement, and the viewer shows it.
extern bool verboso;
// --up AXIS as given (checked: one of flusso::NOMI_ASSI), for every
// file's reader; null: each file's format says its up.
extern const char *asse_alto;

// Takes the program's own options and records the files, before GLUT is
// initialised (glutInit ends the process when there is no display, and
// --help and --version must work without one). Returns PROSEGUI when the
// program goes on, IMMAGINE when it is to draw a picture (immagine says
// which, and argv is left as it was), otherwise the status it exits with:
// 0 after --help or --version, 2 after an unknown option, an option that
// lacks its value, a size that is no size, an up that is no axis, or
// options of a picture that do not go together (each of the last four on
// one line). GLUT's own
// options are skipped here and left to glutInit; argc becomes the count
// of the arguments before "--", which are all that glutInit is given, so
// that a file named after "--" is never taken for an option of GLUT's.
int leggi_opzioni(int &argc, char **argv);

#endif
