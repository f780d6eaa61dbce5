// The command line: the program's own options, the files it names, and
// GLUT's options, which are GLUT's.
#ifndef FUNZIONI_RIGA_DI_COMANDO_H
#define FUNZIONI_RIGA_DI_COMANDO_H

#include "curvalia.h"

// Files that can be opened: one for each slot after the built-in one.
constexpr int MAX_FILE = MAX_POLIEDRI - 1;

// leggi_opzioni's result when the program goes on to open its window.
constexpr int PROSEGUI = -1;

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

// Takes the program's own options and records the files, before GLUT is
// initialised (glutInit ends the process when there is no display, and
// --help and --version must work without one). Returns PROSEGUI when the
// program goes on, otherwise the status it exits with: 0 after --help or
// --version, 2 after an unknown option or a GLUT option that lacks its
// value. GLUT's own options are skipped here and left to glutInit; argc
// becomes the count of the arguments before "--", which are all that
// glutInit is given, so that a file named after "--" is never taken for
// an option of GLUT's.
int leggi_opzioni(int &argc, char **argv);

#endif
