// The event storm: a million random events fed straight into the callbacks,
// as GLUT would deliver them, with the store and the view state checked
// after every batch. The seed is fixed and printed, so a failure can be
// replayed exactly; the message names the event after which it was seen.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_mouse.h"
#include "funzioni_movimento.h"
#include "funzioni_tastiera.h"
#include "supporto_viewer.h"
#include "vista.h"

namespace {

// Every storm starts where the program starts, with no motion handler
// bound until the first frame binds one.
using Tempesta = StatoIniziale;

constexpr std::uint64_t SEME = 20261222;
constexpr long EVENTI = 1000000;
constexpr long LOTTO = 100;  // events between two checks of the invariants
constexpr double TOLLERANZA_ORTO = 1e-9;
constexpr double LIMITE_COORDINATA = 1e6;  // pointer positions, either sign

// Every special-key code GLUT and freeglut deliver: F1 to F12, the arrows
// and the navigation keys, then freeglut's modifier keys.
constexpr int TASTI_SPECIALI[] = {
    GLUT_KEY_F1,      GLUT_KEY_F2,        GLUT_KEY_F3,      GLUT_KEY_F4,
    GLUT_KEY_F5,      GLUT_KEY_F6,        GLUT_KEY_F7,      GLUT_KEY_F8,
    GLUT_KEY_F9,      GLUT_KEY_F10,       GLUT_KEY_F11,     GLUT_KEY_F12,
    GLUT_KEY_LEFT,    GLUT_KEY_UP,        GLUT_KEY_RIGHT,   GLUT_KEY_DOWN,
    GLUT_KEY_PAGE_UP, GLUT_KEY_PAGE_DOWN, GLUT_KEY_HOME,    GLUT_KEY_END,
    GLUT_KEY_INSERT,  GLUT_KEY_NUM_LOCK,  GLUT_KEY_BEGIN,   GLUT_KEY_DELETE,
    GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R,   GLUT_KEY_CTRL_L,  GLUT_KEY_CTRL_R,
    GLUT_KEY_ALT_L,   GLUT_KEY_ALT_R,     GLUT_KEY_SUPER_L, GLUT_KEY_SUPER_R};
constexpr int N_SPECIALI = sizeof TASTI_SPECIALI / sizeof TASTI_SPECIALI[0];

// The sixteen rungs of the transparency ladder, as fifteen subtractions of
// 0.05 from 0.8 produce them.
struct Gradini {
  double gradino[16];
  Gradini() {
    gradino[0] = 0.8;
    for (int k = 1; k < 16; k++) gradino[k] = gradino[k - 1] - 0.05;
  }
  bool contiene(double a) const {
    for (double g : gradino)
      if (a == g) return true;
    return false;
  }
};

// What slot 0 was declared with, to be compared after every batch.
Punto dichiarati[MAX_PUNTI];
double centro_dichiarato[4];
int npunti_iniziale, nfacce_iniziale;

// The store as main leaves it: the built-in surface in slot 0, declared
// once for the binary.
void ricorda_dichiarazione(void) {
  if (ElencoPoliedri[0].nfacce == 0) inizializza_poliedro();
  const Poliedro &p = ElencoPoliedri[0];
  std::memcpy(dichiarati, p.punti, sizeof dichiarati);
  std::memcpy(centro_dichiarato, p.centro, sizeof centro_dichiarato);
  npunti_iniziale = p.npunti;
  nfacce_iniziale = p.nfacce;
}

// Collects the first violation found and counts every invariant tested.
struct Verifica {
  std::string errore;
  long controlli = 0;
  bool vale(bool condizione, const std::string &cosa) {
    controlli++;
    if (!condizione && errore.empty()) errore = cosa;
    return condizione;
  }
};

bool finito(double v) {
  return std::isfinite(v);
}

bool tutti_finiti(const double *v, int n) {
  for (int i = 0; i < n; i++)
    if (!finito(v[i])) return false;
  return true;
}

bool tutti_finiti(const float *v, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool ultima_riga_omogenea(const double mat[16]) {
  return mat[12] == 0.0 && mat[13] == 0.0 && mat[14] == 0.0 && mat[15] == 1.0;
}

bool ultima_riga_nulla(const double mat[16]) {
  return mat[12] == 0.0 && mat[13] == 0.0 && mat[14] == 0.0 && mat[15] == 0.0;
}

// Largest entry of R R^T - I over the 3 x 3 block of a row-major 4 x 4.
double scarto_ortonormale(const double mat[16]) {
  double peggiore = 0.0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double s = 0.0;
      for (int k = 0; k < 3; k++) s += mat[4 * i + k] * mat[4 * j + k];
      peggiore = std::fmax(peggiore, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return peggiore;
}

void controlla_punti(Verifica &v, const Poliedro &p) {
  for (int i = 0; i < p.npunti; i++) {
    const Punto &d = p.punti[i], &t = p.punti_trasf[i];
    v.vale(d.coord[3] == 1.0 && d.normale[3] == 1.0 && t.coord[3] == 1.0 &&
               t.normale[3] == 1.0,
           "fourth component of point " + std::to_string(i) + " is not 1");
    v.vale(tutti_finiti(t.coord, 4) && tutti_finiti(t.normale, 4),
           "transformed point " + std::to_string(i) + " is not finite");
  }
  v.vale(std::memcmp(p.punti, dichiarati, sizeof dichiarati) == 0,
         "the declared points changed");
}

void controlla_facce(Verifica &v, const Poliedro &p) {
  for (int f = 0; f < p.nfacce; f++) {
    const Faccia &faccia = p.facce[f];
    const std::string nome = "face " + std::to_string(f);
    v.vale(faccia.normale[3] == 1.0, nome + ": fourth component is not 1");
    v.vale(tutti_finiti(faccia.normale, 4), nome + ": normal not finite");
    v.vale(
        tutti_finiti(faccia.colore, 4) && tutti_finiti(faccia.colore_bordo, 4),
        nome + ": colour not finite");
    v.vale(faccia.colore[3] == float(alpha),
           nome + ": alpha of the colour differs from alpha");
  }
}

// Every transformed point is the accumulated matrix applied to its
// declaration, within rounding relative to the sizes involved.
void controlla_trasformati(Verifica &v, const Poliedro &p) {
  for (int i = 0; i < p.npunti; i++)
    for (int r = 0; r < 3; r++) {
      double atteso = 0.0, grandezza = 0.0;
      for (int k = 0; k < 4; k++) {
        atteso += p.matrice[4 * r + k] * p.punti[i].coord[k];
        grandezza += std::fabs(p.matrice[4 * r + k] * p.punti[i].coord[k]);
      }
      const double scarto = std::fabs(p.punti_trasf[i].coord[r] - atteso);
      if (!v.vale(scarto <= 1e-12 * grandezza + 1e-300,
                  "point " + std::to_string(i) + " does not follow the matrix"))
        return;
    }
}

void controlla_primo(Verifica &v) {
  const Poliedro &p = ElencoPoliedri[0];
  v.vale(p.npunti == npunti_iniziale && p.nfacce == nfacce_iniziale,
         "the counts of slot 0 changed");
  v.vale(
      std::memcmp(p.centro, centro_dichiarato, sizeof centro_dichiarato) == 0,
      "the declared centre changed");
  v.vale(ultima_riga_omogenea(p.matrice), "last row of matrice");
  v.vale(ultima_riga_omogenea(p.matrice_rot), "last row of matrice_rot");
  v.vale(tutti_finiti(p.matrice, 16), "matrice is not finite");
  v.vale(tutti_finiti(p.matrice_rot, 16), "matrice_rot is not finite");
  v.vale(tutti_finiti(p.centro_trasf, 4) && p.centro_trasf[3] == 1.0 &&
             p.centro[3] == 1.0,
         "centre is not finite or its fourth component is not 1");
  v.vale(finito(p.scala), "scala is not finite");
  v.vale(p.matrice_rot[3] == 0.0 && p.matrice_rot[7] == 0.0 &&
             p.matrice_rot[11] == 0.0,
         "matrice_rot holds a translation");
  const double scarto = scarto_ortonormale(p.matrice_rot);
  v.vale(scarto <= TOLLERANZA_ORTO,
         "matrice_rot off orthonormal by " + std::to_string(scarto));
  controlla_punti(v, p);
  controlla_facce(v, p);
  controlla_trasformati(v, p);
}

// Slots 1 to 3 stay empty: their matrices are zero until a reset makes them
// the identity, and products keep either last row.
void controlla_vuoti(Verifica &v) {
  for (int s = 1; s < MAX_POLIEDRI; s++) {
    const Poliedro &p = ElencoPoliedri[s];
    const std::string nome = "slot " + std::to_string(s);
    v.vale(p.npunti == 0 && p.nfacce == 0, nome + ": counts changed");
    for (const double *mat : {p.matrice, p.matrice_rot})
      v.vale(ultima_riga_omogenea(mat) || ultima_riga_nulla(mat),
             nome + ": last row of a matrix");
  }
}

void controlla_vista(Verifica &v, const Gradini &gradini) {
  v.vale(p_target >= 0 && p_target < MAX_POLIEDRI,
         "p_target out of range: " + std::to_string(p_target));
  v.vale(gradini.contiene(alpha), "alpha off the ladder");
  v.vale((trasparenza == 0) == (alpha == 0.8),
         "trasparenza disagrees with alpha");
  v.vale((glIsEnabled(GL_BLEND) == GL_TRUE) == (trasparenza == 1),
         "blending disagrees with trasparenza");
  v.vale((glIsEnabled(GL_DEPTH_TEST) == GL_TRUE) == (trasparenza == 0),
         "depth test disagrees with trasparenza");
  v.vale(ombra == 0 || ombra == 1, "ombra is not a flag");
  v.vale(bordi == 0 || bordi == 1, "bordi is not a flag");
  v.vale(sinistro == 0 || sinistro == 1, "sinistro is not a flag");
  v.vale(destro == 0 || destro == 1, "destro is not a flag");
  v.vale(centrale == 0 || centrale == 1, "centrale is not a flag");
  v.vale(glGetError() == GL_NO_ERROR, "OpenGL reported an error");
}

// Draws from the generator: the raw 64-bit output, whose sequence the
// standard fixes, reduced by hand so every library replays the same storm.
struct Generatore {
  std::mt19937_64 motore{SEME};
  std::uint64_t fino_a(std::uint64_t n) { return motore() % n; }
  int tra(long da, long a) { return int(da + long(fino_a(a - da + 1))); }
};

// The pointer: mostly small steps from where it was, as a hand drags, and
// now and then a jump anywhere in the whole range.
int coordinata(Generatore &g, int &ultima) {
  if (g.fino_a(4) == 0)
    ultima = g.tra(-long(LIMITE_COORDINATA), long(LIMITE_COORDINATA));
  else
    ultima += g.tra(-40, 40);
  return ultima;
}

struct Conteggi {
  long tasti = 0, speciali = 0, bottoni = 0, moti = 0, ridimensionamenti = 0,
       quadri = 0;
};

void un_evento(Generatore &g, Conteggi &c, int &x, int &y) {
  const std::uint64_t tipo = g.fino_a(100);
  if (tipo < 35) {
    keyboard((unsigned char)g.fino_a(256), coordinata(g, x), coordinata(g, y));
    c.tasti++;
  } else if (tipo < 45) {
    keyboard_s(TASTI_SPECIALI[g.fino_a(N_SPECIALI)], coordinata(g, x),
               coordinata(g, y));
    c.speciali++;
  } else if (tipo < 65) {
    mouse(int(g.fino_a(8)), int(g.fino_a(2)), coordinata(g, x),
          coordinata(g, y));
    c.bottoni++;
  } else if (tipo < 97) {
    const int nx = coordinata(g, x), ny = coordinata(g, y);
    muovi_puntatore(nx, ny);
    c.moti++;
  } else {
    // Sizes from nothing up to past the screen, zero often.
    const int w = g.fino_a(8) == 0 ? 0 : g.tra(0, 4096);
    const int h = g.fino_a(8) == 0 ? 0 : g.tra(0, 4096);
    resize(w, h);
    c.ridimensionamenti++;
  }
}

TEST_F(Tempesta, UnMilioneDiEventiNeiCallback) {
  std::printf("storm seed %llu, %ld events, checks every %ld\n",
              (unsigned long long)SEME, EVENTI, LOTTO);
  ricorda_dichiarazione();
  const Gradini gradini;
  ASSERT_EQ(gradini.gradino[15], 0.049999999999999906);
  Generatore g;
  Conteggi c;
  long controlli = 0;
  int x = 500, y = 330;
  long prossimo_quadro = g.tra(100, 400);
  for (long evento = 0; evento < EVENTI;) {
    const long fine_lotto = evento + LOTTO;
    for (; evento < fine_lotto; evento++) {
      un_evento(g, c, x, y);
      if (evento == prossimo_quadro) {
        display();
        c.quadri++;
        prossimo_quadro += g.tra(100, 400);
      }
    }
    Verifica v;
    controlla_primo(v);
    controlla_vuoti(v);
    controlla_vista(v, gradini);
    controlli += v.controlli;
    ASSERT_TRUE(v.errore.empty()) << "seed " << SEME << ", after event "
                                  << evento - 1 << ": " << v.errore;
  }
  // Back to the window's real size for the tests that follow.
  resize(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  std::printf(
      "fed %ld events: %ld keys, %ld special keys, %ld buttons, %ld motions, "
      "%ld resizes, %ld frames; %ld invariant checks in %ld batches\n",
      EVENTI, c.tasti, c.speciali, c.bottoni, c.moti, c.ridimensionamenti,
      c.quadri, controlli, EVENTI / LOTTO);
}

// A million small turns, as a long slow drag gives them, must leave both
// matrices a rotation: nothing may let rounding bend or stretch them.
TEST_F(Tempesta, UnMilioneDiPiccoleRotazioniRestanoOrtonormali) {
  ricorda_dichiarazione();
  keyboard('0', 0, 0);
  keyboard('r', 0, 0);
  Generatore g;
  for (long passo = 0; passo < 1000000; passo++) {
    const double a = (g.tra(-300, 300)) / 1e4, b = (g.tra(-300, 300)) / 1e4;
    Ruota_oggetto(a, b, 0);
  }
  ApplicaTrasformazioni(0);
  const Poliedro &p = ElencoPoliedri[0];
  const double rot = scarto_ortonormale(p.matrice_rot);
  const double mat = scarto_ortonormale(p.matrice);
  std::printf("after 1e6 turns: matrice_rot off by %.3g, matrice by %.3g\n",
              rot, mat);
  EXPECT_LE(rot, TOLLERANZA_ORTO);
  EXPECT_LE(mat, TOLLERANZA_ORTO);
  EXPECT_TRUE(ultima_riga_omogenea(p.matrice));
  EXPECT_TRUE(ultima_riga_omogenea(p.matrice_rot));
  // The turn is about the slot's own centre, which must stay where it was.
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(p.centro_trasf[c], p.centro[c], 1e-9) << "component " << c;
  keyboard('r', 0, 0);
}

// Fast upward drags compound, each step by up to ten thousand times: with
// no ceiling on the accumulated scale a few dozen of them overflow the
// face normals, which go with the square of the size, to infinity.
TEST_F(Tempesta, LaCrescitaSiFermaAlTetto) {
  ricorda_dichiarazione();
  keyboard('0', 0, 0);
  keyboard('r', 0, 0);
  mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 1000000);
  for (int passo = 1; passo <= 200; passo++)
    riscalamento_mouse(0, 1000000 - passo * 1000000);
  for (int tasto = 0; tasto < 100; tasto++) keyboard('q', 0, 0);
  mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 0, 0);
  const Poliedro &p = ElencoPoliedri[0];
  EXPECT_GT(p.scala, 0.999999e6);
  EXPECT_LT(p.scala, 1.000001e6);
  Verifica v;
  controlla_primo(v);
  EXPECT_TRUE(v.errore.empty()) << v.errore;
  // Growth stopped, shrinking still works.
  keyboard('a', 0, 0);
  EXPECT_NEAR(p.scala, 0.75e6, 1.0);
  keyboard('r', 0, 0);
  EXPECT_EQ(p.scala, 1.0);
}

}  // namespace
