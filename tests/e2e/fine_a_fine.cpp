// Drives the real program from outside, as a person would: starts it on
// the X display it is given, finds its window by title, sends keys and
// drags with xdotool, reads the window's pixels and judges them.
//
//   fine_a_fine completa -- PROGRAM [ARGS...]
//   fine_a_fine breve -- valgrind ... PROGRAM [ARGS...]
//   fine_a_fine file FILE1 FILE2 -- PROGRAM [ARGS...]
//   fine_a_fine colori FILE -- PROGRAM [ARGS...]
//   fine_a_fine fori FILE -- PROGRAM [ARGS...]
//   fine_a_fine punti CLOUD LINES -- PROGRAM [ARGS...]
//   fine_a_fine tessitura FILE -- PROGRAM [ARGS...]
//   fine_a_fine in_piedi FILE -- PROGRAM [ARGS...]
//
// "completa" runs every check; "breve" is a short session for a program
// that runs slowly (under memcheck), whose report giudice_memcheck reads
// afterwards; "file" starts the program with two mesh files after it,
// and once before that without them, to know where slot 0 stands alone;
// "colori" the same with one file of a cube whose faces have colours of
// their own; "fori" with the plate of 64 round holes that tools/
// genera_piastra writes; "punti" with a file of points alone and one of
// lines alone; "tessitura" with a cube whose sides show an image;
// "in_piedi" with a tower whose file has z up.
//
// "Identical" frames are compared pixel for pixel; every failure says which
// check, how many pixels differ and where, and leaves both frames as PPM
// files in the working directory.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cattura.h"
#include "comandi.h"
#include "controlli.h"
#include "processo.h"

namespace {

Quadro primo;       // the first frame, which every reset must give back
Quadro senza_file;  // the first frame of the program started with no file

// The title at start: the program's name, or with files the selected
// object, slot 0.
const char *titolo_atteso = "Curvalia";

std::string titolo(void) {
  std::string nome = esegui({"xdotool", "getwindowname", finestra});
  while (!nome.empty() && nome.back() == '\n') nome.pop_back();
  return nome;
}

void controlla_finestra(void) {
  // While files load, the title also says how many are left.
  std::string nome = titolo();
  const std::size_t carica = nome.find(" - loading ");
  if (carica != std::string::npos && carica == std::strlen(titolo_atteso))
    nome.erase(carica);
  verifica(nome == titolo_atteso,
           std::string("window title is \"") + titolo_atteso + "\"",
           "title \"" + nome + "\"");
  const std::string g =
      esegui({"xdotool", "getwindowgeometry", "--shell", finestra});
  const bool ok = g.find("X=50\n") != std::string::npos &&
                  g.find("Y=50\n") != std::string::npos &&
                  g.find("WIDTH=1000\n") != std::string::npos &&
                  g.find("HEIGHT=660\n") != std::string::npos;
  std::string riga = g;
  std::replace(riga.begin(), riga.end(), '\n', ' ');
  verifica(ok, "window is 1000x660 at (50, 50)", riga);
}

void controlla_primo_quadro(void) {
  quadro_stabile(
      primo, [](const Quadro &q) { return superficie(q).n > 2000; }, 30);
  verifica(primo.w == 1000 && primo.h == 660, "first frame is 1000x660",
           std::to_string(primo.w) + "x" + std::to_string(primo.h));
  if (primo.w < 20 || primo.h < 20) return;
  // The four corners: one mid-grey, the clear colour of 0.5.
  const std::uint32_t angoli[4] = {primo.at(0, 0), primo.at(primo.w - 1, 0),
                                   primo.at(0, primo.h - 1),
                                   primo.at(primo.w - 1, primo.h - 1)};
  const std::uint32_t g = angoli[0];
  bool grigio = rosso(g) == verde(g) && verde(g) == blu(g) &&
                std::abs(rosso(g) - 128) <= 1;
  for (std::uint32_t a : angoli) grigio = grigio && a == g;
  char b[64];
  std::snprintf(b, sizeof b, "corners %06x %06x %06x %06x", unsigned(angoli[0]),
                unsigned(angoli[1]), unsigned(angoli[2]), unsigned(angoli[3]));
  verifica(grigio, "background is mid-grey", b);
  centrata(primo, "green surface centred in the first frame");
  const Regione s = superficie(primo);
  verifica(s.massimo_verde - s.minimo_verde >= 60 && s.massimo_verde >= 120,
           "the surface is lit (green from " + std::to_string(s.minimo_verde) +
               " to " + std::to_string(s.massimo_verde) + ")",
           "too flat a green");
  const Regione o = ombra(primo);
  verifica(o.n > 2000 && o.y0 > s.y1 &&
               std::fabs(o.cx() - (primo.w - 1) / 2.0) <= 2.0,
           "dark shadow below the surface",
           "shadow " + o.descrivi() + ", surface " + s.descrivi());
}

void controlla_ombra(void) {
  const Regione s = superficie(primo);
  tasto("o");
  const Quadro senza = quadro_diverso_da(primo);
  bool superficie_uguale = true;
  for (int y = s.y0; y <= s.y1; y++)
    for (int x = s.x0; x <= s.x1; x++)
      superficie_uguale = superficie_uguale && senza.at(x, y) == primo.at(x, y);
  verifica(ombra(senza).n == 0 && superficie_uguale,
           "\"o\" hides the shadow and leaves the surface",
           "dark " + ombra(senza).descrivi());
  tasto("o");
  torna_a(primo, "\"o\" again gives back the identical frame");
}

void controlla_bordi(void) {
  const Regione s = superficie(primo);
  tasto("b");
  const Quadro con = quadro_diverso_da(primo);
  // Every changed pixel lies on the surface, where the lines run.
  long dentro = 0, fuori = 0;
  for (int y = 0; y < con.h && con.w == primo.w; y++)
    for (int x = 0; x < con.w; x++)
      if (con.at(x, y) != primo.at(x, y)) {
        const bool sulla =
            x >= s.x0 - 2 && x <= s.x1 + 2 && y >= s.y0 - 2 && y <= s.y1 + 2;
        (sulla ? dentro : fuori)++;
      }
  verifica(dentro > 1000 && fuori == 0, "\"b\" draws edge lines on the surface",
           std::to_string(dentro) + " pixels changed on it, " +
               std::to_string(fuori) + " off it");
  tasto("b");
  torna_a(primo, "\"b\" again removes them: identical frame");
}

void controlla_trasparenza(void) {
  const Regione s = superficie(primo);
  const int sfondo = rosso(primo.at(0, 0));
  tasti({"j", "j", "j"});
  const Quadro tr = quadro_diverso_da(primo);
  // Additive blending: wherever a face was, the grey now shows through.
  long coperti = 0, trasparenti = 0;
  for (int y = s.y0; y <= s.y1 && tr.w == primo.w; y++)
    for (int x = s.x0; x <= s.x1; x++)
      if (e_verde(primo.at(x, y))) {
        coperti++;
        const std::uint32_t p = tr.at(x, y);
        if (rosso(p) >= sfondo - 1 && blu(p) >= sfondo - 1) trasparenti++;
      }
  verifica(coperti > 0 && trasparenti == coperti,
           "\"j\" makes the faces transparent",
           std::to_string(trasparenti) + " of " + std::to_string(coperti) +
               " surface pixels show the background");
  tasti({"u", "u", "u"});
  torna_a(primo, "as many \"u\" give back the identical opaque frame");
  // Past the bottom of the ladder "j" does nothing, so fifteen "u" climb back.
  std::vector<std::string> giu(20, "j"), su(15, "u");
  tasti(giu);
  quadro_diverso_da(primo);
  tasti(su);
  torna_a(primo, "twenty \"j\" then fifteen \"u\": identical opaque frame");
}

void controlla_frecce(void) {
  for (const char *freccia : {"Left", "Right", "Up", "Down"}) {
    tasto(freccia);
    const Quadro girato = quadro_diverso_da(primo);
    verifica(!(girato == primo), std::string(freccia) + " turns the surface");
    tasto("r");
    torna_a(primo,
            std::string("\"r\" after ") + freccia + ": identical first frame");
  }
}

// The surface of the next new frame is wider than fattore times the
// start's width, for a fattore above 1, or narrower, for one below.
void larghezza_rispetto_a(const Regione &s0, double fattore,
                          const std::string &controllo) {
  const int larghezza = superficie(quadro_diverso_da(primo)).larghezza();
  const double soglia = s0.larghezza() * fattore;
  verifica(fattore > 1 ? larghezza > soglia : larghezza < soglia, controllo,
           "width " + std::to_string(larghezza) + " from " +
               std::to_string(s0.larghezza()));
}

void controlla_trascinamenti(void) {
  const Regione s0 = superficie(primo);
  const int cx = primo.w / 2, cy = primo.h / 2;

  trascina(1, cx, cy, 100, 0, 20);
  const Quadro girato = quadro_diverso_da(primo);
  centrata(girato, "a left drag turns the surface about its centre");
  tasto("r");
  torna_a(primo, "\"r\" after the left drag: identical first frame");

  trascina(3, cx, cy, 0, -50, 10);
  larghezza_rispetto_a(s0, 1.3, "a right drag upwards enlarges the surface");
  tasto("r");
  torna_a(primo, "\"r\" after the right drag: identical first frame");

  tasto("a");
  larghezza_rispetto_a(s0, 0.85, "\"a\" shrinks it");
  tasto("r");
  torna_a(primo, "\"r\" after \"a\": identical first frame");
  tasto("q");
  larghezza_rispetto_a(s0, 1.15, "\"q\" enlarges it");
  tasto("r");
  torna_a(primo, "\"r\" after \"q\": identical first frame");

  // Ten pixels of pointer a unit across the floor: a hundred to the right
  // take the surface well off the centre, and the space bar brings it back.
  trascina(2, cx, cy, 100, 0, 10);
  const Regione spostata = superficie(quadro_diverso_da(primo));
  verifica(
      spostata.cx() > s0.cx() + 80 && std::fabs(spostata.cy() - s0.cy()) < 10,
      "a middle drag moves the surface sideways",
      "surface " + spostata.descrivi() + ", at first " + s0.descrivi());
  tasto("space");
  Quadro centro;
  quadro_stabile(centro, [&](const Quadro &q) {
    return std::fabs(superficie(q).cx() - s0.cx()) < 3;
  });
  centrata(centro, "the space bar brings it back to the centre");
  tasto("r");
  torna_a(primo, "\"r\" after the move: identical first frame");
}

// Keys that name no command must leave the frame alone. "o" twice after
// them proves they were handled: its frames come only after theirs.
void controlla_tasti_muti(void) {
  tasti({"Escape", "Return", "4",         "5",  "6",    "7",        "8",
         "9",      "c",      "d",         "e",  "f",    "g",        "h",
         "i",      "k",      "l",         "m",  "n",    "p",        "s",
         "t",      "v",      "w",         "x",  "y",    "z",        "C",
         "Z",      "Tab",    "BackSpace", "F1", "Home", "Page_Down"});
  tasto("o");
  quadro_diverso_da(primo);
  tasto("o");
  torna_a(primo, "keys without a command change nothing on screen");
  // "4" left slot 0 selected: "a" still shrinks it.
  tasti({"4", "a"});
  const Regione s = superficie(quadro_diverso_da(primo));
  verifica(s.larghezza() < superficie(primo).larghezza(),
           "after \"4\" the commands still act on slot 0");
  tasto("r");
  torna_a(primo, "\"r\": identical first frame");
}

void controlla_slot_vuoti(void) {
  const int cx = primo.w / 2, cy = primo.h / 2;
  for (const char *slot : {"1", "2", "3"}) {
    tasti({slot, "Left", "Up", "a", "q", "q", "r"});
    trascina(1, cx, cy, 60, 30, 6);
    trascina(3, cx, cy, 0, -40, 4);
    tasto("o");
    quadro_diverso_da(primo);
    tasto("o");
    torna_a(primo, std::string("commands with slot ") + slot +
                       " selected leave slot 0 as it was");
  }
  tasto("0");
}

void controlla_ridimensionamento(void) {
  const Regione s0 = superficie(primo);
  ridimensiona(600, 400);
  Quadro piccolo;
  quadro_stabile(piccolo, [](const Quadro &q) {
    return q.w == 600 && q.h == 400 && superficie(q).n > 500;
  });
  verifica(piccolo.w == 600 && piccolo.h == 400, "the window is now 600x400",
           std::to_string(piccolo.w) + "x" + std::to_string(piccolo.h));
  if (piccolo.w == 600 && piccolo.h == 400) {
    centrata(piccolo, "600x400: the surface stays centred");
    // The vertical field of view is fixed, so the height scales with the
    // window's.
    const double atteso = s0.altezza() * 400.0 / 660.0;
    const double visto = superficie(piccolo).altezza();
    verifica(std::fabs(visto - atteso) <= 0.05 * atteso + 2,
             "600x400: the surface keeps its share of the height",
             "height " + numero(visto) + ", expected " + numero(atteso));
  }
  ridimensiona(600, 1);
  dormi(800);
  quadro_qualsiasi();
  verifica(programma_vivo(), "a 1-pixel-high window does not end the program");
  ridimensiona(1000, 660);
  torna_a(primo, "back to 1000x660: identical first frame");
}

// A few hundred random keys and drags, from a printed seed. The program
// must live through them; afterwards "0", "r" and the view keys put back
// the first frame. The counts of "o" and "b" tell how those switches stand.
void controlla_raffica(void) {
  const unsigned seme = 20261222;
  std::printf("burst seed %u\n", seme);
  std::mt19937 g(seme);
  const std::vector<std::string> nomi = {
      "a",      "b",      "j",         "o",     "q",    "r",      "u",
      "A",      "B",      "J",         "O",     "Q",    "R",      "U",
      "0",      "1",      "2",         "3",     "4",    "5",      "9",
      "space",  "Escape", "Return",    "x",     "Left", "Right",  "Up",
      "Down",   "F2",     "F12",       "Home",  "End",  "Insert", "Page_Up",
      "Delete", "Tab",    "BackSpace", "comma", "plus", "minus"};
  int ombre = 0, bordi = 0, azioni = 0;
  for (int i = 0; i < 300; i++) {
    if (g() % 3 != 0) {
      std::vector<std::string> gruppo;
      for (int k = 0; k < 5; k++) {
        const std::string &n = nomi[g() % nomi.size()];
        if (n == "o" || n == "O") ombre++;
        if (n == "b" || n == "B") bordi++;
        gruppo.push_back(n);
      }
      tasti(gruppo);
      azioni += 5;
    } else {
      const int bottone = 1 + int(g() % 5);  // 4 and 5 are the wheel
      const int x = int(g() % 1000), y = int(g() % 660);
      puntatore(x, y);
      xdotool({"mousedown", std::to_string(bottone)});
      for (int k = 0; k < 4; k++)
        puntatore(int(g() % 1400) - 200, int(g() % 1000) - 170);
      xdotool({"mouseup", std::to_string(bottone)});
      azioni++;
    }
    if (!programma_vivo()) break;
  }
  std::printf("burst: %d keys and drags sent\n", azioni);
  verifica(programma_vivo(),
           "a burst of random keys and drags does not end it");
  std::vector<std::string> ritorno = {"0", "r"};
  for (int k = 0; k < 16; k++) ritorno.push_back("u");
  if (ombre % 2) ritorno.push_back("o");
  if (bordi % 2) ritorno.push_back("b");
  tasti(ritorno);
  torna_a(primo,
          "after the burst \"0\", \"r\" and the view keys show the first "
          "frame again");
}

// A short session for a program that runs slowly: one of each kind of
// input, every path of the frame drawn at least once.
void sessione_breve(void) {
  const int cx = primo.w / 2, cy = primo.h / 2;
  tasto("o");
  quadro_diverso_da(primo);
  tasto("o");
  torna_a(primo, "\"o\" twice: identical frame");
  tasti({"b", "j"});
  quadro_diverso_da(primo);
  tasti({"b", "u"});
  torna_a(primo, "\"b\" \"j\" then \"b\" \"u\": identical frame");
  tasti({"Left", "Up"});
  quadro_diverso_da(primo);
  trascina(1, cx, cy, 40, 20, 4);
  trascina(3, cx, cy, 0, -20, 4);
  tasti({"a", "q", "1", "Right", "r", "0"});
  trascina(2, cx, cy, 30, 0, 3);
  tasti({"space", "r"});
  torna_a(primo, "\"r\" after turns, drags and keys: identical frame");
  ridimensiona(600, 400);
  Quadro q;
  quadro_stabile(q, [](const Quadro &f) { return f.w == 600; });
  ridimensiona(1000, 660);
  torna_a(primo, "600x400 and back: identical frame");
}

// The columns of slot 0 and its shadow, with a few pixels to spare.
Fascia fascia_slot_0(const Quadro &q) {
  const Regione s = superficie(q), o = ombra(q);
  Regione r = s;
  r.x0 = std::min(s.x0, o.x0);
  r.x1 = std::max(s.x1, o.x1);
  return fascia_di(r, 3, q);
}

// A file's surface in its colour: all in view, clear of slot 0's columns
// on its own side, above a shadow of its own.
void mostra_file(const Regione &r, bool a_sinistra,
                 const std::string &controllo) {
  const Fascia f0 = fascia_slot_0(senza_file), f = fascia_di(r, 3, primo);
  const Regione o = ombra_in(primo, f);
  const bool in_vista =
      r.x0 > 0 && r.y0 > 0 && r.x1 < primo.w - 1 && r.y1 < primo.h - 1;
  const bool a_parte = a_sinistra ? f.x1 < f0.x0 : f.x0 > f0.x1;
  verifica(r.n > 2000 && in_vista && a_parte && o.n > 500 && o.y0 > r.y1,
           controllo,
           r.descrivi() + ", its shadow " + o.descrivi() + ", slot 0 in " +
               f0.descrivi());
}

void controlla_primo_quadro_file(void) {
  quadro_stabile(
      primo,
      [](const Quadro &q) {
        return superficie(q).n > 2000 && arancio(q).n > 2000 &&
               ciano(q).n > 2000;
      },
      30);
  verifica(primo.w == 1000 && primo.h == 660, "first frame is 1000x660",
           std::to_string(primo.w) + "x" + std::to_string(primo.h));
  if (!(primo.w == senza_file.w && primo.h == senza_file.h)) return;
  const Regione s = superficie(primo), s0 = superficie(senza_file);
  verifica(s.n == s0.n && s.x0 == s0.x0 && s.x1 == s0.x1 && s.y0 == s0.y0 &&
               s.y1 == s0.y1,
           "slot 0's green is where it is without files",
           "green " + s.descrivi() + ", without files " + s0.descrivi());
  uguale_in(senza_file, primo, fascia_slot_0(senza_file),
            "slot 0 and its shadow: pixel for pixel as without files");
  mostra_file(arancio(primo), true,
              "slot 1 shows in orange, left of slot 0, above its shadow");
  mostra_file(ciano(primo), false,
              "slot 2 shows in cyan, right of slot 0, above its shadow");
}

// Slot 0's columns part the window in three: slot 1 stands left of them,
// slot 2 right.
void controlla_slot_1_da_solo(void) {
  const Fascia f0 = fascia_slot_0(senza_file);
  Fascia sinistra, destra;
  sinistra.x1 = f0.x0 - 1;
  destra.x0 = f0.x1 + 1;
  destra.x1 = primo.w - 1;
  tasto("1");
  trascina(1, primo.w / 2, primo.h / 2, 60, 40, 6);
  const Quadro girato = quadro_diverso_da(primo);
  const long cambiati = differenze_in(primo, girato, sinistra);
  verifica(cambiati > 500, "\"1\" and a left drag turn slot 1",
           std::to_string(cambiati) + " pixels changed in its " +
               sinistra.descrivi());
  uguale_in(primo, girato, f0, "slot 0's region stays as it was");
  uguale_in(primo, girato, destra, "slot 2's region stays as it was");
  tasto("r");
  torna_a(primo, "\"r\" then gives back the first frame");
  tasto("0");
}

// The title follows every selection key, naming the file of the slot
// selected or saying it is empty.
void controlla_titolo_file(void) {
  const struct {
    const char *tasto, *titolo;
  } casi[] = {{"1", "Curvalia - 1: cubo.off"},
              {"2", "Curvalia - 2: sfera.off"},
              {"3", "Curvalia - 3: (empty)"},
              {"0", "Curvalia - 0: built-in surface"}};
  for (const auto &c : casi) {
    tasto(c.tasto);
    std::string nome;
    for (int i = 0; i < 50 && (nome = titolo()) != c.titolo; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    verifica(nome == c.titolo,
             std::string("after \"") + c.tasto + "\" the title is \"" +
                 c.titolo + "\"",
             "title \"" + nome + "\"");
  }
}

// A file's surface is never forced to show its edges: "b" draws them on
// slot 1 too, and takes them away again.
void controlla_bordi_file(void) {
  const Fascia f0 = fascia_slot_0(senza_file);
  Fascia sinistra;
  sinistra.x1 = f0.x0 - 1;
  tasto("b");
  const Quadro con_bordi = quadro_diverso_da(primo);
  const long cambiati = differenze_in(primo, con_bordi, sinistra);
  verifica(cambiati > 200, "\"b\" draws slot 1's edges",
           std::to_string(cambiati) + " pixels changed in its " +
               sinistra.descrivi());
  tasto("b");
  torna_a(primo, "\"b\" again gives back the first frame");
}

// The face of the coloured cube that faces the viewer, olive: red and
// green alike, blue well below. The palette has no such letter; the
// nearest one would be orange.
bool e_oliva(std::uint32_t p) {
  return std::abs(rosso(p) - verde(p)) < 6 && rosso(p) > blu(p) + 20;
}

long conta_a_sinistra(const Quadro &q, bool (*tipo)(std::uint32_t)) {
  const Fascia f0 = fascia_slot_0(senza_file);
  long n = 0;
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < f0.x0 && x < q.w; x++) n += tipo(q.at(x, y));
  return n;
}

void controlla_primo_quadro_colori(void) {
  quadro_stabile(
      primo, [](const Quadro &q) { return conta_a_sinistra(q, e_oliva) > 500; },
      30);
  const long oliva = conta_a_sinistra(primo, e_oliva);
  verifica(oliva > 1000, "slot 1 shows its front face in the file's olive",
           std::to_string(oliva) + " olive pixels");
  const long arancio = conta_a_sinistra(primo, e_arancio);
  verifica(arancio == 0, "no face of slot 1 is in its slot's orange",
           std::to_string(arancio) + " orange pixels");
}

// The hues of the textured cube's image, whose material is white: one
// channel, or red and green, well above the rest.
bool e_rossa(std::uint32_t p) {
  return rosso(p) > 60 && rosso(p) > 2 * verde(p) && rosso(p) > 2 * blu(p);
}
bool e_verde(std::uint32_t p) {
  return verde(p) > 60 && verde(p) > 2 * rosso(p) && verde(p) > 2 * blu(p);
}
bool e_blu(std::uint32_t p) {
  return blu(p) > 60 && blu(p) > 2 * rosso(p) && blu(p) > 2 * verde(p);
}
bool e_gialla(std::uint32_t p) {
  return rosso(p) > 60 && verde(p) > 60 && rosso(p) > 2 * blu(p) &&
         verde(p) > 2 * blu(p);
}

// The hues of the image that slot 1 shows in at least 300 pixels each.
int tinte_a_sinistra(const Quadro &q) {
  int n = 0;
  for (bool (*tinta)(std::uint32_t) : {e_rossa, e_verde, e_blu, e_gialla})
    n += conta_a_sinistra(q, tinta) >= 300;
  return n;
}

// A cube of one white material whose sides show an image of four hues:
// its front side shows all four, where its material alone would be one
// colour.
void controlla_primo_quadro_tessitura(void) {
  quadro_stabile(
      primo, [](const Quadro &q) { return tinte_a_sinistra(q) == 4; }, 30);
  verifica(tinte_a_sinistra(primo) == 4,
           "slot 1 shows the four hues of its file's image",
           std::to_string(tinte_a_sinistra(primo)) + " hues of 4");
}

// The plate is in view once its reader is done.
void controlla_primo_quadro_fori(void) {
  quadro_stabile(
      primo,
      [](const Quadro &q) { return conta_a_sinistra(q, e_arancio) > 500; }, 30);
  verifica(
      conta_a_sinistra(primo, e_arancio) > 500,
      "slot 1 shows the plate in its orange",
      std::to_string(conta_a_sinistra(primo, e_arancio)) + " orange pixels");
}

// Transparency keeps a file's colour: only its alpha changes.
void controlla_trasparenza_colori(void) {
  tasto("j");
  const Quadro trasparente = quadro_diverso_da(primo);
  const long oliva = conta_a_sinistra(trasparente, e_oliva);
  verifica(oliva > 1000, "after \"j\" slot 1's front face is still olive",
           std::to_string(oliva) + " olive pixels");
  tasto("u");
  torna_a(primo, "\"u\" then gives back the first frame");
}

// The holes of the plate in slot 1: the regions of other colours that its
// orange wholly surrounds, as pixel counts.
std::vector<long> fori(const Quadro &q) {
  int x0 = q.w, x1 = -1, y0 = q.h, y1 = -1;
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++)
      if (e_arancio(q.at(x, y)))
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
        y1 = std::max(y1, y);
  std::vector<long> aree;
  if (x1 < x0) return aree;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // 0: not yet seen; 1: orange or reached from the box's border.
  std::vector<char> visto(std::size_t(w) * h, 0);
  const auto indice = [&](int x, int y) { return std::size_t(y) * w + x; };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      visto[indice(x, y)] = e_arancio(q.at(x0 + x, y0 + y));
  const auto riempi = [&](int x, int y) {
    long n = 0;
    std::vector<std::pair<int, int>> pila = {{x, y}};
    visto[indice(x, y)] = 1;
    while (!pila.empty()) {
      auto [a, b] = pila.back();
      pila.pop_back();
      n++;
      const int vicini[4][2] = {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}};
      for (const auto &v : vicini)
        if (v[0] >= 0 && v[0] < w && v[1] >= 0 && v[1] < h &&
            !visto[indice(v[0], v[1])]) {
          visto[indice(v[0], v[1])] = 1;
          pila.push_back({v[0], v[1]});
        }
    }
    return n;
  };
  for (int x = 0; x < w; x++)
    for (int y : {0, h - 1})
      if (!visto[indice(x, y)]) riempi(x, y);
  for (int y = 0; y < h; y++)
    for (int x : {0, w - 1})
      if (!visto[indice(x, y)]) riempi(x, y);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (!visto[indice(x, y)]) aree.push_back(riempi(x, y));
  return aree;
}

// How many of the holes have the area their radius gives, in cells of an
// eighth of the plate's side.
long fori_tondi(const Quadro &q, const std::vector<long> &aree) {
  long x0 = q.w, x1 = -1;
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++)
      if (e_arancio(q.at(x, y)))
        x0 = std::min<long>(x0, x), x1 = std::max<long>(x1, x);
  const double cella = double(x1 - x0 + 1) / 8.0;
  const double attesa = M_PI * (0.3 * cella) * (0.3 * cella);
  long tonde = 0;
  for (long a : aree) tonde += a > 0.8 * attesa && a < 1.25 * attesa;
  return tonde;
}

// The plate drawn whole shows every hole round: 64 of them. The store's
// proxy shows 64 holes too, but few of them round, until the whole
// surface comes: that is waited for.
void controlla_fori(void) {
  tasto("1");
  tasto("q");
  tasto("q");
  Quadro q;
  quadro_stabile(
      q,
      [](const Quadro &visto) {
        const std::vector<long> aree = fori(visto);
        return aree.size() == 64 && fori_tondi(visto, aree) == 64;
      },
      30);
  const std::vector<long> aree = fori(q);
  const long tonde = fori_tondi(q, aree);
  if (!verifica(aree.size() == 64 && tonde == 64,
                "the plate drawn whole shows its 64 holes, each round",
                std::to_string(aree.size()) + " holes, " +
                    std::to_string(tonde) + " round"))
    salva_ppm(q, "fori.ppm");
}

// A tower 4 high and 1 wide, written with z up as STL files are, stands
// upright in slot 1: its orange more than twice as tall as it is wide.
void controlla_primo_quadro_in_piedi(void) {
  quadro_stabile(
      primo, [](const Quadro &q) { return arancio(q).n > 2000; }, 30);
  const Regione r = arancio(primo);
  verifica(r.n > 2000 && r.altezza() > 2 * r.larghezza(),
           "slot 1 shows the z-up tower standing", r.descrivi());
}

// A file of points or lines alone, in its slot's colour: sparse, as no
// face is, with more than almeno pixels, above a shadow of its own.
void mostra_senza_facce(const Regione &r, long almeno,
                        const std::string &controllo) {
  const Fascia f = fascia_di(r, 3, primo);
  const Regione o = ombra_in(primo, f);
  const long area = long(r.larghezza()) * r.altezza();
  verifica(r.n > almeno && 2 * r.n < area && o.n > 100 && o.y0 > r.y1,
           controllo, r.descrivi() + ", its shadow " + o.descrivi());
}

void controlla_primo_quadro_punti(void) {
  quadro_stabile(
      primo,
      [](const Quadro &q) {
        return superficie(q).n > 2000 && arancio(q).n > 500 && ciano(q).n > 200;
      },
      30);
  mostra_senza_facce(arancio(primo), 500,
                     "slot 1 shows its cloud as orange points, not their "
                     "box, above their shadow");
  mostra_senza_facce(ciano(primo), 200,
                     "slot 2 shows its helix as cyan lines, not their box, "
                     "above their shadow");
}

// Lines turn as a surface does: "2" and a drag turn slot 2 alone.
void controlla_giro_linee(void) {
  const Fascia f0 = fascia_slot_0(senza_file);
  Fascia sinistra, destra;
  sinistra.x1 = f0.x0 - 1;
  destra.x0 = f0.x1 + 1;
  destra.x1 = primo.w - 1;
  tasto("2");
  trascina(1, primo.w / 2, primo.h / 2, 60, 40, 6);
  const Quadro girato = quadro_diverso_da(primo);
  const long cambiati = differenze_in(primo, girato, destra);
  verifica(
      cambiati > 200, "\"2\" and a left drag turn slot 2's helix",
      std::to_string(cambiati) + " pixels changed in its " + destra.descrivi());
  uguale_in(primo, girato, sinistra, "slot 1's cloud stays as it was");
  tasto("r");
  torna_a(primo, "\"r\" then gives back the first frame");
  tasto("0");
}

// A window manager's close, and a clean exit.
void chiudi(const std::string &controllo) {
  chiudi_finestra();
  int stato = 0;
  const bool chiuso = attendi_fine(15, stato);
  verifica(chiuso && WIFEXITED(stato) && WEXITSTATUS(stato) == 0, controllo,
           chiuso ? descrivi_stato(stato) : "still running");
}

// Every session ends so.
void controlla_chiusura(void) {
  chiudi("closing the window ends the program cleanly");
}

// The program with no file, for the frame that the session with files
// compares slot 0 with.
bool primo_quadro_senza_file(const std::vector<std::string> &comando) {
  avvia_programma(comando);
  if (!verifica(trova_finestra(),
                "without files: a window titled \"Curvalia\" appears"))
    return false;
  quadro_stabile(
      senza_file, [](const Quadro &q) { return superficie(q).n > 2000; }, 30);
  const bool visto =
      verifica(superficie(senza_file).n > 2000,
               "without files: the first frame shows the green surface",
               "green " + superficie(senza_file).descrivi());
  chiudi("without files: closing the window ends the program cleanly");
  return visto && !programma_vivo();
}

using Controllo = void (*)(void);

// The checks of each session, in order, after those of the window and
// its own of the first frame. A new session, or a new check, is a line
// here.
struct Sessione {
  const char *nome;
  bool lenta;  // the program runs under memcheck
  int file;    // how many mesh files its command line is given
  Controllo primo_quadro;
  std::vector<Controllo> controlli;
};

const Sessione SESSIONI[] = {
    {"completa",
     false,
     0,
     controlla_primo_quadro,
     {controlla_ombra, controlla_bordi, controlla_trasparenza, controlla_frecce,
      controlla_trascinamenti, controlla_tasti_muti, controlla_slot_vuoti,
      controlla_ridimensionamento, controlla_raffica}},
    {"breve", true, 0, controlla_primo_quadro, {sessione_breve}},
    {"file",
     false,
     2,
     controlla_primo_quadro_file,
     {controlla_slot_1_da_solo, controlla_titolo_file, controlla_bordi_file}},
    {"colori",
     false,
     1,
     controlla_primo_quadro_colori,
     {controlla_trasparenza_colori}},
    {"fori", false, 1, controlla_primo_quadro_fori, {controlla_fori}},
    {"tessitura", false, 1, controlla_primo_quadro_tessitura, {}},
    {"in_piedi", false, 1, controlla_primo_quadro_in_piedi, {}},
    {"punti", false, 2, controlla_primo_quadro_punti, {controlla_giro_linee}},
};

const Sessione *trova_sessione(const char *nome) {
  for (const Sessione &s : SESSIONI)
    if (std::strcmp(s.nome, nome) == 0) return &s;
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  const Sessione *sessione = argc > 1 ? trova_sessione(argv[1]) : nullptr;
  int meno = 2;  // where "--" is
  while (meno < argc && std::strcmp(argv[meno], "--") != 0) meno++;
  if (!sessione || meno + 1 >= argc || meno - 2 != sessione->file) {
    std::fprintf(stderr,
                 "usage: fine_a_fine completa|breve -- COMMAND...\n"
                 "       fine_a_fine file|punti FILE1 FILE2 -- COMMAND...\n"
                 "       fine_a_fine colori|fori|tessitura|in_piedi FILE -- "
                 "COMMAND...\n");
    return 2;
  }
  const std::vector<std::string> comando(argv + meno + 1, argv + argc);
  imposta_lento(sessione->lenta);
  if (sessione->file > 0 && !primo_quadro_senza_file(comando)) return 1;
  std::vector<std::string> con_file = comando;
  con_file.insert(con_file.end(), argv + 2, argv + meno);
  if (sessione->file > 0) titolo_atteso = "Curvalia - 0: built-in surface";
  avvia_programma(con_file);
  if (!verifica(trova_finestra(), "a window titled \"Curvalia\" appears"))
    return 1;
  xdotool({"windowfocus", finestra});
  controlla_finestra();
  sessione->primo_quadro();
  for (Controllo c : sessione->controlli) c();
  controlla_chiusura();
  return riepilogo() ? 0 : 1;
}
