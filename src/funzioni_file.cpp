// Placement, colour and declaration of the surfaces read from files.
#include "funzioni_file.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_intere.h"
#include "vista.h"

// The store holds the most that the stream lets through.
static_assert(flusso::MAX_PUNTI_FLUSSO <= MAX_PUNTI &&
                  flusso::MAX_FACCE_FLUSSO <= MAX_FACCE &&
                  flusso::MAX_VERTICI_FLUSSO <= MAX_VERTICI,
              "a surface the stream allows must fit a slot");

namespace {

// One row per slot that a file fills, in a window wide enough for it.
// Slot 0's radius is 4.43, so centres 11 apart leave more than 2 units
// between two objects turned any way; slot 3 at x = 22 still keeps its
// bounding sphere, and its shadow, some 70 pixels inside the right edge
// of the 1000 x 660 window at start. A narrower window draws the row
// closer, down to PASSO_MINIMO; narrower still, slot 3 stands behind and
// above slot 0 and the others beside it, all of them further back if the
// window needs it, so that every object is in view and apart from the
// others, its shadow too. Where that would push slots 1 and 2 so far back
// that they show over slot 0, as in a window much taller than wide, the
// three stand above slot 0 instead (see scarto_colonna).
struct PostoSlot {
  double x;  // in the row, in steps
  char lettera;
};
constexpr PostoSlot POSTI[MAX_POLIEDRI] = {
    {0.0, 'g'},   // slot 0, the built-in surface: never placed from here
    {-1.0, 'o'},  // orange
    {1.0, 'l'},   // cyan
    {2.0, 'p'},   // magenta
};
constexpr double PASSO = 11.0;
// Two radii and a unit: two objects apart, and their shadows.
constexpr double PASSO_MINIMO = 9.9;
// Room kept between an object's bounding sphere and the edge of the view.
constexpr double MARGINE_VISTA = 0.5;
// How far the column steps back while slot 3 does not fit under the top
// of the view; and the depth it never passes, well short of the far
// plane.
constexpr double PASSO_COLONNA = 1.0;
constexpr double FONDO_COLONNA = PIANO_LONTANO / 2.0;

// The view as the placement sees it, from the window's size now. Slot 0's
// centre lies on the line of sight, occhio in front of the eye.
struct Sguardo {
  double r;       // slot 0's radius and the margin: every object's
  double t;       // tangent of half the vertical field of view
  double ta;      // ... and of half the horizontal one
  double occhio;  // depth of slot 0's centre
};

Sguardo vista_ora(void) {
  Sguardo v;
  v.r = ElencoPoliedri[0].raggio + MARGINE_VISTA;
  v.t = std::tan(CAMPO_VISIVO * M_PI / 360.0);
  v.ta = v.t * double(screen_width) /
         double(screen_height > 0 ? screen_height : 1);
  v.occhio = DISTANZA_OCCHIO - ElencoPoliedri[0].centro[2];
  return v;
}

// The slope, seen from the eye along one axis of the picture, of the far
// edge of the picture of a sphere of radius r whose centre stands s off
// the line of sight at depth d: the slope of the plane through the eye
// that touches the sphere on its far side.
double bordo_lontano(double s, double d, double r) {
  const double q = d * d - r * r;
  return (s * d + r * std::sqrt(s * s + q)) / q;
}

// How far off the line of sight a sphere of radius r at depth d stands
// when it touches, from beyond, the plane through the eye of this slope:
// its picture then begins where the slope ends.
double oltre(double pendenza, double d, double r) {
  return pendenza * d + r * std::sqrt(1.0 + pendenza * pendenza);
}

// Whether slots 1 and 2 beside slot 0, indietro further back, show apart
// from it: each beyond the plane through the eye that touches slot 0's
// sphere on its side.
bool accanto_distinti(const Sguardo &v, double indietro) {
  const double bordo0 = bordo_lontano(0.0, v.occhio, v.r);
  return PASSO >= oltre(bordo0, v.occhio + indietro, v.r);
}

// Slots 1 and 2 side by side above slot 0, left and right of the line of
// sight and a step or more back, so their shadows keep clear of slot 0's
// and of each other's; slot 3 a step further back above them. Each
// picture begins where the one below it ends. The pair stands as far
// back as the view's width needs, and further while slot 3 would reach
// past the top of the view.
void scarto_colonna(int slot, const Sguardo &v, double scarto[3]) {
  const double r = v.r;
  const double bordo0 = bordo_lontano(0.0, v.occhio, r);
  double d = std::max(v.occhio + PASSO,
                      r * (1.0 + std::sqrt(1.0 + v.ta * v.ta)) / v.ta);
  double y = 0.0, y3 = 0.0;
  for (;; d += PASSO_COLONNA) {
    y = oltre(bordo0, d, r);
    y3 = oltre(bordo_lontano(y, d, r), d + PASSO, r);
    if (bordo_lontano(y3, d + PASSO, r) <= v.t || d >= FONDO_COLONNA) break;
  }
  if (slot == 3) {
    scarto[1] = y3;
    scarto[2] = v.occhio - (d + PASSO);
    return;
  }
  scarto[0] = POSTI[slot].x * r;
  scarto[1] = y;
  scarto[2] = v.occhio - d;
}

// Where the centre of slot 1, 2 or 3 goes relative to slot 0's.
void scarto_slot(int slot, double scarto[3]) {
  const Sguardo v = vista_ora();
  const double r = v.r, t = v.t, ta = v.ta, occhio = v.occhio;
  // How far a sphere's centre must keep from a side of the view.
  const double lato = r * std::sqrt(1.0 + ta * ta);
  const double lato_su = r * std::sqrt(1.0 + t * t);
  const double passo = std::min(PASSO, (occhio * ta - lato) / 2.0);
  scarto[0] = scarto[1] = scarto[2] = 0.0;
  if (passo >= PASSO_MINIMO) {
    scarto[0] = POSTI[slot].x * passo;
    return;
  }
  // Slots 1 and 2 beside slot 0, as far back as the window's width needs.
  const double indietro = std::max(0.0, (PASSO + lato) / ta - occhio);
  if (!accanto_distinti(v, indietro)) {
    scarto_colonna(slot, v, scarto);
    return;
  }
  if (slot != 3) {
    scarto[0] = POSTI[slot].x * PASSO;
    scarto[2] = -indietro;
    return;
  }
  // Slot 3 a step further back, high enough to be seen over slot 0.
  const double dietro = indietro + PASSO;
  scarto[2] = -dietro;
  scarto[1] =
      std::min(r * (2.0 + dietro / occhio), (occhio + dietro) * t - lato_su);
}

[[maybe_unused]] bool slot_di_file(int slot) {
  return slot >= 1 && slot < MAX_POLIEDRI;
}

void dichiara_faccia(int slot, int f, const flusso::FacciaLetta &faccia,
                     char c) {
  const int *v = faccia.vertici;
  switch (faccia.nvertici) {
    case 3:
      creafaccia3(slot, f, v[0], v[1], v[2], c);
      break;
    case 4:
      creafaccia4(slot, f, v[0], v[1], v[2], v[3], c);
      break;
    case 5:
      creafaccia5(slot, f, v[0], v[1], v[2], v[3], v[4], c);
      break;
    case 6:
      creafaccia6(slot, f, v[0], v[1], v[2], v[3], v[4], v[5], c);
      break;
    case 8:
      creafaccia8(slot, f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], c);
      break;
    case 10:
      creafaccia10(slot, f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                   v[8], v[9], c);
      break;
    default:
      // The decoder lets no count outside flusso::VERTICI_AMMESSI through,
      // and each of those has its case above.
      assert(false);
  }
}

}  // namespace

void posizione_slot(int slot, double centro[3]) {
  assert(slot_di_file(slot));
  double scarto[3];
  scarto_slot(slot, scarto);
  for (int c = 0; c < 3; c++)
    centro[c] = ElencoPoliedri[0].centro[c] + scarto[c];
}

char lettera_slot(int slot) {
  assert(slot_di_file(slot));
  return POSTI[slot].lettera;
}

void dichiara_superficie(int slot, const flusso::SuperficieLetta &superficie) {
  assert(slot_di_file(slot));
  // The placement lives in the declared coordinates, so the slot starts
  // with identity matrices like slot 0 and a reset brings it back here.
  //
  // A reader sends mean 0 and radius 1; measuring them here keeps the
  // placement whatever a faulty reader sends (the decoder only bounds the
  // numbers and refuses a radius of 0).
  double media[3], raggio;
  centro_e_raggio(superficie.punti, superficie.npunti, media, raggio);
  const double fattore = ElencoPoliedri[0].raggio / raggio;
  double centro[3];
  posizione_slot(slot, centro);
  for (int i = 0; i < superficie.npunti; i++) {
    const flusso::PuntoLetto &p = superficie.punti[i];
    double q[3];
    for (int c = 0; c < 3; c++)
      q[c] = centro[c] + fattore * (p.coord[c] - media[c]);
    creapunto(slot, i, q[0], q[1], q[2], p.normale[0], p.normale[1],
              p.normale[2]);
  }
  for (int f = 0; f < superficie.nfacce; f++) {
    const flusso::FacciaLetta &faccia = superficie.facce[f];
    // The builder keeps the colour a face holds when its letter is
    // outside the palette.
    float *colore = ElencoPoliedri[slot].facce[f].colore;
    for (int k = 0; k < 3; k++) colore[k] = faccia.rgb[k];
    const char c = faccia.colorata != 0 ? LETTERA_PROPRIA : lettera_slot(slot);
    dichiara_faccia(slot, f, faccia, c);
  }
  creapoliedro(slot, superficie.npunti, superficie.nfacce, superficie.smussato);
  // The surface drawn comes in the proxy's frame, and goes where it goes.
  colloca_livelli(slot, centro, fattore, media);
}

namespace {

void componi_con(char *riga, std::size_t dimensione, int slot, const char *nome,
                 const char *formato, std::va_list argomenti) {
  if (dimensione == 0) return;
  const int prefisso =
      std::snprintf(riga, dimensione, "curvalia: slot %d: %s: ", slot, nome);
  if (prefisso < 0 || std::size_t(prefisso) >= dimensione) return;
  std::vsnprintf(riga + prefisso, dimensione - std::size_t(prefisso), formato,
                 argomenti);
}

}  // namespace

void componi_riga_slot(char *riga, std::size_t dimensione, int slot,
                       const char *nome, const char *formato, ...) {
  std::va_list argomenti;
  va_start(argomenti, formato);
  componi_con(riga, dimensione, slot, nome, formato, argomenti);
  va_end(argomenti);
}

void riga_slot(int slot, const char *nome, const char *formato, ...) {
  // Room for the longest name shown and the longest reason given.
  char riga[4096];
  std::va_list argomenti;
  va_start(argomenti, formato);
  componi_con(riga, sizeof riga, slot, nome, formato, argomenti);
  va_end(argomenti);
  std::fprintf(stderr, "%s\n", riga);
}

namespace {

// Appends to testo, which holds usato bytes of dimensione, as far as it
// has room.
__attribute__((format(printf, 4, 5))) void aggiungi(char *testo,
                                                    std::size_t dimensione,
                                                    int &usato,
                                                    const char *formato, ...) {
  if (usato < 0 || std::size_t(usato) >= dimensione) return;
  std::va_list argomenti;
  va_start(argomenti, formato);
  const int n = std::vsnprintf(testo + usato, dimensione - std::size_t(usato),
                               formato, argomenti);
  va_end(argomenti);
  if (n > 0) usato += n;
}

const char *facce_o_faccia(int n) {
  return n == 1 ? "face" : "faces";
}

bool tutti_triangoli(const flusso::SuperficieLetta &s) {
  for (int f = 0; f < s.nfacce; f++)
    if (s.facce[f].nvertici != 3) return false;
  return true;
}

// Said of the file's faces when the store holds them cut, and only cut:
// the points a split at the creases adds are no news to the user, the
// file's are given.
void riferisci_tagli(char *testo, std::size_t d, int &usato,
                     const flusso::SuperficieLetta &s) {
  if (s.semplificata != 0 || s.nfacce <= s.facce_file) return;
  if (tutti_triangoli(s))
    aggiungi(testo, d, usato, " (cut into %d triangles)", s.nfacce);
  else
    aggiungi(testo, d, usato, " (%d once some are cut into triangles)",
             s.nfacce);
}

// What the store holds of a surface drawn whole, when it is simplified.
void riferisci_proxy(char *testo, std::size_t d, int &usato,
                     const flusso::SuperficieLetta &s) {
  if (s.semplificata != 0)
    aggiungi(testo, d, usato,
             "; drawn whole, the store holds %d points, %d %s, error %.1f %%",
             s.npunti, s.nfacce, facce_o_faccia(s.nfacce), 100.0 * s.errore);
}

// What is drawn of a surface drawn from the store, and why, when the
// reader sent its whole surface and that was given up.
void riferisci_dichiarata(char *testo, std::size_t d, int &usato,
                          const flusso::SuperficieLetta &s,
                          const char *non_intera) {
  if (non_intera[0] != '\0')
    aggiungi(testo, d, usato, "; not drawn whole: %s", non_intera);
  if (s.semplificata != 0)
    aggiungi(testo, d, usato,
             "; simplified to %d points, %d faces, error %.1f %%", s.npunti,
             s.nfacce, 100.0 * s.errore);
}

// Faces whose colour is an index into a colour map the file does not
// hold, in the words of what the user sees of them.
void riferisci_indici(char *testo, std::size_t d, int &usato, int n) {
  if (n == 1)
    aggiungi(testo, d, usato,
             "; 1 face gives a colour index and no colour map: it takes the "
             "object's colour");
  else if (n > 1)
    aggiungi(testo, d, usato,
             "; %d faces give a colour index and no colour map: they take "
             "the object's colour",
             n);
}

}  // namespace

void riassunto_superficie(const flusso::SuperficieLetta &superficie,
                          bool intera, const char *non_intera, char *testo,
                          std::size_t d) {
  const flusso::SuperficieLetta &s = superficie;
  if (d == 0) return;
  testo[0] = '\0';
  int usato = 0;
  // What the file holds first, then what the store holds where it is not
  // the file.
  if (s.punti_grezzi > s.punti_file)
    aggiungi(testo, d, usato, "%d points (%d once merged)", s.punti_grezzi,
             s.punti_file);
  else
    aggiungi(testo, d, usato, "%d points", s.punti_file);
  aggiungi(testo, d, usato, ", %d %s", s.facce_file,
           facce_o_faccia(s.facce_file));
  riferisci_tagli(testo, d, usato, s);
  if (intera)
    riferisci_proxy(testo, d, usato, s);
  else
    riferisci_dichiarata(testo, d, usato, s, non_intera);
  riferisci_indici(testo, d, usato, s.facce_mappa);
  if (s.facce_scartate > 0)
    aggiungi(testo, d, usato, "; %d %s of 1 or 2 corners skipped",
             s.facce_scartate, facce_o_faccia(s.facce_scartate));
}

bool riassunto_senza_facce(const flusso::SuperficieLetta &superficie,
                           const flusso::TestataIntera *intera,
                           const char *non_intera, char *testo, std::size_t d) {
  const std::uint32_t senza_facce = flusso::SEGNO_PUNTI | flusso::SEGNO_LINEE;
  const bool disegnata = intera && (intera->segni & senza_facce);
  if (superficie.facce_file != 0 && !disegnata) return false;
  if (d == 0) return true;
  testo[0] = '\0';
  int usato = 0;
  const int n = superficie.punti_file;
  aggiungi(testo, d, usato, "%d %s", n, n == 1 ? "point" : "points");
  if (disegnata && (intera->segni & flusso::SEGNO_LINEE))
    aggiungi(testo, d, usato, ", %u %s", unsigned(intera->nspigoli),
             intera->nspigoli == 1 ? "line" : "lines");
  if (disegnata) return true;
  aggiungi(testo, d, usato, ", no faces; not drawn whole%s%s",
           non_intera[0] != '\0' ? ": " : "", non_intera);
  aggiungi(testo, d, usato, "; shown as the box around them");
  return true;
}

void riferisci_superficie(int slot, const char *nome,
                          const flusso::SuperficieLetta &superficie,
                          bool intera, const char *non_intera) {
  char testo[512];
  riassunto_superficie(superficie, intera, non_intera, testo, sizeof testo);
  riga_slot(slot, nome, "%s", testo);
}
