// Placement, colour and declaration of the surfaces read from files.
#include "funzioni_file.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

#include "curvalia.h"
#include "funzioni_inserimento.h"

// The store holds the most that the stream lets through.
static_assert(flusso::MAX_PUNTI_FLUSSO <= MAX_PUNTI &&
                  flusso::MAX_FACCE_FLUSSO <= MAX_FACCE &&
                  flusso::MAX_VERTICI_FLUSSO <= MAX_VERTICI,
              "a surface the stream allows must fit a slot");

namespace {

// One row per slot that a file fills. Slot 0's radius is 4.43, so centres
// 11 apart leave more than 2 units between two objects turned any way;
// slot 3 at x = 22 still keeps its bounding sphere, and its shadow, some
// 70 pixels inside the right edge of the 1000 x 660 window at start.
struct PostoSlot {
  double x;
  char lettera;
};
constexpr PostoSlot POSTI[MAX_POLIEDRI] = {
    {0.0, 'g'},    // slot 0, the built-in surface: never placed from here
    {-11.0, 'o'},  // orange
    {11.0, 'l'},   // cyan
    {22.0, 'p'},   // magenta
};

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
  centro[0] = POSTI[slot].x;
  centro[1] = ElencoPoliedri[0].centro[1];
  centro[2] = ElencoPoliedri[0].centro[2];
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
    const char c =
        faccia.colorata != 0 ? lettera_vicina(faccia.rgb) : lettera_slot(slot);
    dichiara_faccia(slot, f, faccia, c);
  }
  creapoliedro(slot, superficie.npunti, superficie.nfacce, superficie.smussato);
}

void riga_slot(int slot, const char *nome, const char *formato, ...) {
  // Room for the longest name shown and the longest reason given.
  char riga[4096];
  const int prefisso =
      std::snprintf(riga, sizeof riga, "curvalia: slot %d: %s: ", slot, nome);
  std::va_list argomenti;
  va_start(argomenti, formato);
  std::vsnprintf(riga + prefisso, sizeof riga - std::size_t(prefisso), formato,
                 argomenti);
  va_end(argomenti);
  std::fprintf(stderr, "%s\n", riga);
}

void riferisci_superficie(int slot, const char *nome,
                          const flusso::SuperficieLetta &superficie) {
  const char *faccia = superficie.facce_file == 1 ? "face" : "faces";
  if (superficie.semplificata != 0)
    riga_slot(slot, nome,
              "%d points, %d %s; simplified to %d points, %d faces, error "
              "%.1f %%",
              superficie.punti_file, superficie.facce_file, faccia,
              superficie.npunti, superficie.nfacce, 100.0 * superficie.errore);
  else if (superficie.nfacce != superficie.facce_file)
    // Faces of a corner count that no builder takes were triangulated.
    riga_slot(slot, nome, "%d points, %d %s; %d faces once triangulated",
              superficie.punti_file, superficie.facce_file, faccia,
              superficie.nfacce);
  else
    riga_slot(slot, nome, "%d points, %d %s", superficie.punti_file,
              superficie.facce_file, faccia);
}
