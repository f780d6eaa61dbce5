// Builders of the polyhedron store and face colouring.
#include "funzioni_inserimento.h"

#include <cassert>
#include <cmath>
#include <initializer_list>

#include "curvalia.h"
#include "funzioni_movimento.h"

namespace {

struct VocePalette {
  char lettera;     // lower-case letter; the upper case names the same colour
  float rgb[3];     // colour in the normal palette
  float rgb_tr[3];  // colour while transparency mode is on: darker
};

// The transparency palette is no rule of the normal one (grey "k" darkens
// differently), so both are written out.
constexpr VocePalette PALETTE[] = {
    {'b', {0.2f, 0.2f, 0.8f}, {0.0f, 0.0f, 0.5f}},
    {'e', {0.6f, 0.6f, 0.6f}, {0.3f, 0.3f, 0.3f}},
    {'g', {0.2f, 0.8f, 0.2f}, {0.0f, 0.5f, 0.0f}},
    {'k', {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}},
    {'l', {0.2f, 0.8f, 0.8f}, {0.0f, 0.5f, 0.5f}},
    {'o', {0.8f, 0.4f, 0.0f}, {0.5f, 0.2f, 0.0f}},
    {'p', {0.8f, 0.2f, 0.8f}, {0.5f, 0.0f, 0.5f}},
    {'r', {0.8f, 0.2f, 0.2f}, {0.5f, 0.0f, 0.0f}},
    {'w', {0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f}},
    {'y', {0.8f, 0.8f, 0.2f}, {0.5f, 0.5f, 0.0f}},
};

// Runs at compile time for the check below. The second comparison shifts every character by the
// distance from upper to lower case, without first testing that it is a letter. Only a capital can
// land on a table entry this way: '*' becomes 'J', which matches none, since the entries are all
// lower case.
constexpr bool nella_palette(char c) {
  for (const VocePalette &voce : PALETTE)
    if (voce.lettera == c || voce.lettera == c - 'A' + 'a') return true;
  return false;
}
static_assert(!nella_palette(LETTERA_PROPRIA),
              "a face's own colour needs a letter outside the palette");

// Returns a pointer into the constant table, or null for a letter outside it. Callers rely on that
// null to leave a colour as it is.
const VocePalette *cerca_colore(char c) {
  const char lettera = minuscola(c);
  for (const VocePalette &voce : PALETTE)
    if (voce.lettera == lettera) return &voce;
  return nullptr;
}

// The fourth component is 1 for normals as well as for positions.
void imposta_vettore(double v[4], double x, double y, double z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = 1.0;
}

// Used only inside asserts, so a build with NDEBUG leaves it without a caller.
[[maybe_unused]] bool slot_valido(int slot) {
  return slot >= 0 && slot < MAX_POLIEDRI;
}

// Every face builder shares this path; they differ only in n.
void creafaccia(int slot, int f, int n, const double *vertici, char c) {
  assert(slot_valido(slot) && f >= 0 && f < MAX_FACCE);
  assert(n >= 3 && n <= MAX_VERTICI);
  Faccia &faccia = ElencoPoliedri[slot].facce[f];
  faccia.nvertici = n;
  // A fraction is dropped, so 2.9 names point 2. The index is not checked against the slot's
  // points.
  for (int k = 0; k < n; k++) faccia.vertici[k] = int(vertici[k]);
  faccia.codice_colore = c;
  faccia.id = f;
  // With LETTERA_PROPRIA this reads the RGB already in the face, to derive the edge colour from
  // it.
  colorafaccia(slot, f, c);
  // Needs the vertex indices stored above and their points already declared, because it reads the
  // coordinates of the first three.
  creanormalfaccia(slot, f);
}

}  // namespace

void creapunto(int slot, int i, double x, double y, double z, double nx,
               double ny, double nz) {
  assert(slot_valido(slot) && i >= 0 && i < MAX_PUNTI);
  Poliedro &p = ElencoPoliedri[slot];
  // The declared and the transformed copy start out equal, so a face's normal can be taken from
  // punti_trasf before any transformation has run.
  for (Punto *punto : {&p.punti[i], &p.punti_trasf[i]}) {
    punto->id = i;
    imposta_vettore(punto->coord, x * distanza, y * distanza, z * distanza);
    imposta_vettore(punto->normale, nx, ny, nz);
  }
}

void creafaccia3(int slot, int f, double v0, double v1, double v2, char c) {
  const double v[] = {v0, v1, v2};
  creafaccia(slot, f, 3, v, c);
}

void creafaccia4(int slot, int f, double v0, double v1, double v2, double v3,
                 char c) {
  const double v[] = {v0, v1, v2, v3};
  creafaccia(slot, f, 4, v, c);
}

void creafaccia5(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, char c) {
  const double v[] = {v0, v1, v2, v3, v4};
  creafaccia(slot, f, 5, v, c);
}

void creafaccia6(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, double v5, char c) {
  const double v[] = {v0, v1, v2, v3, v4, v5};
  creafaccia(slot, f, 6, v, c);
}

void creafaccia8(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, double v5, double v6, double v7, char c) {
  const double v[] = {v0, v1, v2, v3, v4, v5, v6, v7};
  creafaccia(slot, f, 8, v, c);
}

void creafaccia10(int slot, int f, double v0, double v1, double v2, double v3,
                  double v4, double v5, double v6, double v7, double v8,
                  double v9, char c) {
  const double v[] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9};
  creafaccia(slot, f, 10, v, c);
}

// The normal is left unnormalised: the renderer has GL normalise it, and
// its length (twice the triangle's area) follows the object's scale.
void creanormalfaccia(int slot, int f) {
  // The cross product of the two edges leaving the first vertex; later vertices have no say.
  // Points (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and the reverse order gives (0,0,-1). Three
  // vertices on one line give a zero normal.
  const Poliedro &p = ElencoPoliedri[slot];
  Faccia &faccia = ElencoPoliedri[slot].facce[f];
  const double *p0 = p.punti_trasf[faccia.vertici[0]].coord;
  const double *p1 = p.punti_trasf[faccia.vertici[1]].coord;
  const double *p2 = p.punti_trasf[faccia.vertici[2]].coord;
  const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  imposta_vettore(faccia.normale, e1[1] * e2[2] - e1[2] * e2[1],
                  e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]);
}

// Call it after the slot's points are declared, since centre and radius are computed from them, in
// units already scaled by distanza.
void creapoliedro(int slot, int numero_punti, int numero_facce, int smussato) {
  assert(slot_valido(slot) && numero_punti >= 0 && numero_punti <= MAX_PUNTI);
  assert(numero_facce >= 0 && numero_facce <= MAX_FACCE);
  Poliedro &p = ElencoPoliedri[slot];
  p.npunti = numero_punti;
  p.nfacce = numero_facce;
  p.smussato = smussato;

  double centro[3];
  centro_e_raggio(p.punti, numero_punti, centro, p.raggio);
  imposta_vettore(p.centro, centro[0], centro[1], centro[2]);
  // Identity matrices, the pivot on the centre and scala 1.
  Azzera_oggetto(slot);
}

void colori_lettera(char c, float colore[4], float colore_bordo[4]) {
  // An unknown letter keeps the colour already there.
  if (const VocePalette *voce = cerca_colore(c)) {
    // Any value of trasparenza other than 0 selects the darker set.
    const float *rgb = trasparenza == 0 ? voce->rgb : voce->rgb_tr;
    for (int k = 0; k < 3; k++) colore[k] = rgb[k];
  }
  // Taken from whatever colore now holds, so a colour kept from before gets a matching edge too:
  // 0.8 becomes 0.64. The caller must therefore have filled colore if the letter may be unknown.
  for (int k = 0; k < 3; k++) colore_bordo[k] = colore[k] / ATTENUAZIONE_BORDO;
  colore[3] = float(alpha);
  colore_bordo[3] = 1.0f;
}

// Leaves codice_colore alone, so a letter passed here directly lasts only until ricolora_tutto
// applies the stored one.
void colorafaccia(int slot, int f, char c) {
  Faccia &faccia = ElencoPoliedri[slot].facce[f];
  colori_lettera(c, faccia.colore, faccia.colore_bordo);
}

// Reaches only the faces counted in nfacce, which creapoliedro sets.
void ricolora_tutto(void) {
  for (int slot = 0; slot < MAX_POLIEDRI; slot++)
    for (int f = 0; f < ElencoPoliedri[slot].nfacce; f++)
      colorafaccia(slot, f, ElencoPoliedri[slot].facce[f].codice_colore);
}

char minuscola(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
