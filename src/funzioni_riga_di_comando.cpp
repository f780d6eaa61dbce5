// The program's options, the files it is given, and GLUT's options.
#include "funzioni_riga_di_comando.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "alto.h"
#include "funzioni_testo.h"
#include "vista.h"

int nfile = 0;
const char *percorsi_file[MAX_FILE];
bool verboso = false;
const char *asse_alto = nullptr;
RichiestaImmagine immagine;

namespace {

const char SCORCIATOIA_OPZIONI[] = "--";
const char OPZIONE_VERBOSA[] = "--verbose";
const char OPZIONE_USCITA[] = "--output";
const char OPZIONE_MISURA[] = "--size";
const char OPZIONE_TASTI[] = "--keys";
const char OPZIONE_MINIATURA[] = "--thumbnail";

// Which of the picture's options the command line gave, for the ones
// that do not go together.
struct OpzioniImmagine {
  bool uscita, misura, tasti, miniatura;
};

// The longest file name shown on the line of the files not read, and the
// longest unknown option echoed.
constexpr int MAX_NOME_ESCLUSO = 1024;

void uso(std::FILE *dove) {
  std::fprintf(
      dove,
      "Usage: curvalia [--verbose] [--up AXIS] [GLUT option...] [--] "
      "[FILE...]\n"
      "       curvalia --output OUT.png [--size WxH] [--keys KEYS] "
      "[--verbose]\n"
      "                [--up AXIS] [--] [FILE...]\n"
      "       curvalia --thumbnail SIZE FILE OUT.png\n"
      "Shows the built-in surface, and beside it up to %d surfaces read from\n"
      "mesh files, in slots 1 to %d.\n"
      "\n"
      "  -h, --help  show this help and exit\n"
      "  --version   show the version and exit\n"
      "  --verbose   show what each file's reader says of its confinement\n"
      "              and of what it passed over or replaced in its file\n"
      "  --up AXIS   the files' axis that stands upright, one of %s\n"
      "              (default: +Z for STL, 3MF and AMF, +Y for the others)\n"
      "  --          end of the options: every argument after it is a file\n"
      "  --output OUT.png  no window: once every file is read, draw the frame\n"
      "              the window would show into a PNG picture, and exit\n"
      "  --size WxH  the picture's size in pixels (default %dx%d)\n"
      "  --keys KEYS keys pressed first, by xdotool's names: \"1 Up Up q b "
      "j\"\n"
      "  --thumbnail SIZE FILE OUT.png  no window: the file alone, filling a\n"
      "              transparent SIZE x SIZE square, as file managers ask\n"
      "GLUT's options (",
      MAX_FILE, MAX_FILE, flusso::ELENCO_ASSI, LARGHEZZA_FINESTRA,
      ALTEZZA_FINESTRA);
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

// A side of a picture: digits only, from 1 to MAX_LATO_IMMAGINE; fine
// says where it stopped.
bool leggi_lato(const char *testo, int &lato, const char *&fine) {
  lato = 0;
  const char *c = testo;
  for (; *c >= '0' && *c <= '9'; c++) {
    lato = lato * 10 + (*c - '0');
    if (lato > MAX_LATO_IMMAGINE) return false;
  }
  fine = c;
  return c != testo && lato >= 1;
}

// "WxH", as --size takes it.
bool leggi_misura(const char *testo) {
  const char *fine;
  int l, a;
  if (!leggi_lato(testo, l, fine) || (*fine != 'x' && *fine != 'X') ||
      !leggi_lato(fine + 1, a, fine) || *fine != '\0')
    return false;
  immagine.larghezza = l;
  immagine.altezza = a;
  return true;
}

bool leggi_lato_miniatura(const char *testo) {
  const char *fine;
  int l;
  if (!leggi_lato(testo, l, fine) || *fine != '\0') return false;
  immagine.larghezza = immagine.altezza = l;
  return true;
}

// One line for a bad use of the picture's options; what the command line
// gave is shown printable.
__attribute__((format(printf, 1, 2))) int male(const char *formato, ...) {
  char riga[MAX_NOME_ESCLUSO];
  std::va_list argomenti;
  va_start(argomenti, formato);
  std::vsnprintf(riga, sizeof riga, formato, argomenti);
  va_end(argomenti);
  char stampabile[MAX_NOME_ESCLUSO];
  testo_stampabile(riga, std::strlen(riga), stampabile, sizeof stampabile,
                   TAGLIA_FINE);
  std::fprintf(stderr, "curvalia: %s\n", stampabile);
  return 2;
}

// The picture's options at argv[i]: takes their values, moving i past
// them, and calls file for --thumbnail's file. Returns PROSEGUI, or 2
// after a line that says what is wrong; false in trovata when argv[i] is
// none of them.
template <typename Visita>
int opzione_immagine(int argc, char **argv, int &i, OpzioniImmagine &date,
                     bool &trovata, Visita file) {
  const char *arg = argv[i];
  trovata = true;
  const int valori = std::strcmp(arg, OPZIONE_MINIATURA) == 0 ? 3 : 1;
  if (std::strcmp(arg, OPZIONE_USCITA) != 0 &&
      std::strcmp(arg, OPZIONE_MISURA) != 0 &&
      std::strcmp(arg, OPZIONE_TASTI) != 0 && valori == 1) {
    trovata = false;
    return PROSEGUI;
  }
  if (i + valori >= argc)
    return male(valori == 3 ? "%s needs a size, a file and a picture"
                            : "%s needs a value",
                arg);
  const char *valore = argv[++i];
  if (valore[0] == '\0') return male("%s needs a value, not \"\"", arg);
  if (std::strcmp(arg, OPZIONE_USCITA) == 0) {
    date.uscita = true;
    immagine.uscita = valore;
  } else if (std::strcmp(arg, OPZIONE_TASTI) == 0) {
    date.tasti = true;
    immagine.tasti = valore;
  } else if (std::strcmp(arg, OPZIONE_MISURA) == 0) {
    date.misura = true;
    if (!leggi_misura(valore))
      return male("--size %s: not WIDTHxHEIGHT, each from 1 to %d pixels",
                  valore, MAX_LATO_IMMAGINE);
  } else {
    date.miniatura = true;
    if (!leggi_lato_miniatura(valore))
      return male("--thumbnail %s: not a size, from 1 to %d pixels", valore,
                  MAX_LATO_IMMAGINE);
    file(argv[++i]);
    immagine.uscita = argv[++i];
  }
  return PROSEGUI;
}

// The picture's options that do not go together, or go only with another.
int combinazione_immagine(const OpzioniImmagine &date, int file) {
  if (date.miniatura && (date.uscita || date.misura || date.tasti))
    return male("%s takes no --output, --size or --keys", OPZIONE_MINIATURA);
  if (date.miniatura && file > 1)
    return male("%s draws its one file: no other file goes with it",
                OPZIONE_MINIATURA);
  if (!date.uscita && !date.miniatura && (date.misura || date.tasti))
    return male("%s goes with --output", date.misura ? "--size" : "--keys");
  return PROSEGUI;
}

// Walks the command line: handles the options that end the program, skips
// GLUT's, and calls file(arg) for every file named. Returns PROSEGUI, or
// the status the program ends with; fine_opzioni becomes the index of
// "--", or argc if there is none.
template <typename Visita>
int scorri_argomenti(int argc, char **argv, int &fine_opzioni,
                     OpzioniImmagine &date, Visita file) {
  fine_opzioni = argc;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    bool di_immagine = false;
    const int esito =
        fine_opzioni < argc || arg[0] != '-'
            ? PROSEGUI
            : opzione_immagine(argc, argv, i, date, di_immagine, file);
    if (esito != PROSEGUI) return esito;
    if (di_immagine) {
      continue;
    } else if (fine_opzioni < argc || arg[0] != '-') {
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
    } else if (std::strcmp(arg, flusso::OPZIONE_ALTO) == 0) {
      if (++i >= argc) return male("%s needs a value", arg);
      if (flusso::asse_di(argv[i]) < 0)
        return male("%s %s: not an axis, one of %s", arg, argv[i],
                    flusso::ELENCO_ASSI);
      asse_alto = argv[i];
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
  asse_alto = nullptr;
  immagine = {nullptr, LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA, nullptr, false};
  int file = 0, fine_opzioni;
  OpzioniImmagine date = {false, false, false, false};
  int esito =
      scorri_argomenti(argc, argv, fine_opzioni, date, [&](const char *f) {
        aggiungi_file(f);
        file++;
      });
  if (esito == PROSEGUI) esito = combinazione_immagine(date, file);
  if (esito != PROSEGUI) return esito;
  immagine.miniatura = date.miniatura;
  // The files beyond the last slot, named on one line.
  if (file > nfile) {
    std::fprintf(stderr,
                 "curvalia: only %d files can be opened; not read:", MAX_FILE);
    int visti = 0;
    scorri_argomenti(argc, argv, fine_opzioni, date, [&](const char *f) {
      char nome[MAX_NOME_ESCLUSO];
      testo_stampabile(f, std::strlen(f), nome, sizeof nome, TAGLIA_INIZIO);
      if (visti++ >= MAX_FILE) std::fprintf(stderr, " %s", nome);
    });
    std::fprintf(stderr, "\n");
  }
  // A picture is drawn by a program that reads the same command line.
  if (immagine.uscita != nullptr) return IMMAGINE;
  // The options of the viewer's own are no options of GLUT's: they go
  // too, with their values. A value of GLUT's is kept whatever it says.
  int tenuti = 1;
  for (int i = 1; i < fine_opzioni; i++) {
    const OpzioneGlut *o = opzione_glut(argv[i]);
    if (o != nullptr && o->valore != nullptr && i + 1 < fine_opzioni)
      argv[tenuti++] = argv[i++];
    else if (std::strcmp(argv[i], OPZIONE_VERBOSA) == 0)
      continue;
    else if (std::strcmp(argv[i], flusso::OPZIONE_ALTO) == 0) {
      i++;
      continue;
    }
    argv[tenuti++] = argv[i];
  }
  argc = tenuti;
  return PROSEGUI;
}
