// Mouse input: the button flags and reference positions, the drag
// handlers, and which handler each frame binds for the buttons held.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_movimento.h"
#include "matrice_identita.h"
#include "supporto_viewer.h"

namespace {

// Suites named for what they test; every test starts from the program's
// start state.
using Pulsanti = StatoIniziale;
using Legatura = StatoIniziale;
using Rotazione = StatoIniziale;
using Riscalamento = StatoIniziale;
using Traslazione = StatoIniziale;
using RotazioneCamera = StatoIniziale;
using SlotVuoto = StatoIniziale;

constexpr double TOLLERANZA = 1e-12;

// A hexagon away from the origin, so that turns and scalings about its
// centre are told apart from ones about the origin.
const double CENTRO[3] = {3, -2, 1};

void dichiara_esagono(int slot) {
  dichiara_poligono(slot, 6, CENTRO, 5, 'g', 0);
}

void attendi_matrice(const double *letta, const double *attesa, double toll,
                     const char *cosa) {
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(letta[i], attesa[i], toll) << cosa << "[" << i << "]";
}

// Distance of the slot's point 0 from its transformed centre.
double raggio_attuale(int slot) {
  const Poliedro &p = ElencoPoliedri[slot];
  double d = 0;
  for (int c = 0; c < 3; c++) {
    const double x = p.punti_trasf[0].coord[c] - p.centro_trasf[c];
    d += x * x;
  }
  return std::sqrt(d);
}

// -------------------------------------------------------------- buttons

TEST_F(Pulsanti, ButtonEventsSetOneFlagAndTheReferencePosition) {
  struct Caso {
    int bottone, stato;
    int sinistro, destro, centrale;  // from flags 1, 0, 0
  } casi[] = {
      {GLUT_LEFT_BUTTON, GLUT_UP, 0, 0, 0},
      {GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 0, 0},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN, 1, 1, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP, 1, 0, 0},
      {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 1, 0, 1},
      {GLUT_MIDDLE_BUTTON, GLUT_UP, 1, 0, 0},
      {3, GLUT_DOWN, 1, 0, 0},  // the wheel: positions only
      {4, GLUT_UP, 1, 0, 0},
      {7, GLUT_DOWN, 1, 0, 0},
  };
  for (const Caso &c : casi) {
    SCOPED_TRACE(testing::Message()
                 << "button " << c.bottone << ", state " << c.stato);
    riporta_stato_iniziale();
    new_mouX = -5;
    new_mouY = -6;
    mouse(c.bottone, c.stato, 321, 123);
    EXPECT_EQ(sinistro, c.sinistro);
    EXPECT_EQ(destro, c.destro);
    EXPECT_EQ(centrale, c.centrale);
    EXPECT_EQ(old_mouX, 321.0);
    EXPECT_EQ(old_mouY, 123.0);
    EXPECT_EQ(new_mouX, -5.0);
    EXPECT_EQ(new_mouY, -6.0);
    // The button callback neither draws nor binds.
    EXPECT_EQ(ridisegni(), 0);
    EXPECT_EQ(legature(), 0);
  }
}

// Each flag follows its own button, press and release, whatever the
// others hold.
TEST_F(Pulsanti, FlagsFollowTheirButtonsOnly) {
  const int bottoni[3] = {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON,
                          GLUT_MIDDLE_BUTTON};
  int *flag[3] = {&sinistro, &destro, &centrale};
  for (int b = 0; b < 3; b++)
    for (int stato : {GLUT_DOWN, GLUT_UP}) {
      sinistro = destro = centrale = 1;
      if (stato == GLUT_DOWN) sinistro = destro = centrale = 0;
      mouse(bottoni[b], stato, 0, 0);
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(*flag[k], k == b ? (stato == GLUT_DOWN) : (stato == GLUT_UP))
            << "button " << b << ", state " << stato << ", flag " << k;
    }
}

// ------------------------------------------------------ the binding

struct Scelta {
  int sinistro, destro, centrale;
  GestoreTrascinamento gestore;  // nullptr: the bound one stays
};

const Scelta SCELTE[] = {
    {1, 0, 0, rotazione_mouse},
    {1, 0, 1, rotazione_mouse},
    {0, 1, 0, riscalamento_mouse},
    {0, 1, 1, riscalamento_mouse},
    {0, 0, 1, traslazione_mouse},
    {0, 0, 0, nullptr},
    {1, 1, 0, nullptr},
    {1, 1, 1, nullptr},
};

TEST_F(Legatura, TheChoiceForEveryButtonState) {
  for (const Scelta &s : SCELTE) {
    sinistro = s.sinistro;
    destro = s.destro;
    centrale = s.centrale;
    EXPECT_EQ(scegli_trascinamento(), s.gestore)
        << s.sinistro << s.destro << s.centrale;
  }
}

// A frame binds the chosen handler after drawing, and keeps whatever an
// earlier frame bound where the buttons choose none.
TEST_F(Legatura, EveryFrameBindsForTheButtonsHeld) {
  const GestoreTrascinamento prima[] = {rotazione_mouse, riscalamento_mouse,
                                        traslazione_mouse};
  for (const Scelta &s : SCELTE)
    for (GestoreTrascinamento p : prima) {
      SCOPED_TRACE(testing::Message() << s.sinistro << s.destro << s.centrale);
      glutMotionFunc(p);
      sinistro = s.sinistro;
      destro = s.destro;
      centrale = s.centrale;
      display();
      EXPECT_EQ(gestore_legato(), s.gestore != nullptr ? s.gestore : p);
    }
  EXPECT_NE(gestore_legato(), rotazione_camera_mouse);
}

// The left button counts as held until its first release, so the first
// frame binds the turning drag, and a right-button drag before any left
// release turns instead of scaling.
TEST_F(Legatura, BeforeTheFirstLeftReleaseARightDragTurns) {
  dichiara_esagono(0);
  display();
  EXPECT_EQ(gestore_legato(), rotazione_mouse);
  mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
  display();
  EXPECT_EQ(gestore_legato(), rotazione_mouse);
  muovi_puntatore(100, 150);
  EXPECT_EQ(ElencoPoliedri[0].scala, 1.0);
  EXPECT_NEAR(ElencoPoliedri[0].matrice_rot[5], std::cos(0.5), TOLLERANZA);
}

// A button event draws no frame, so the first step of a new drag goes to
// the handler the last frame bound; the frame that step asks for binds the
// new one.
TEST_F(Legatura, TheFirstStepOfANewDragGoesToTheOldHandler) {
  dichiara_esagono(0);
  const Poliedro &p = ElencoPoliedri[0];
  mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
  display();
  muovi_puntatore(120, 100);
  display();
  mouse(GLUT_LEFT_BUTTON, GLUT_UP, 120, 100);
  mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 200);

  muovi_puntatore(200, 190);  // still turns, by -0.1 about x
  EXPECT_EQ(p.scala, 1.0);
  EXPECT_NEAR(p.matrice_rot[5], std::cos(0.1), TOLLERANZA);
  double rot[16];
  std::memcpy(rot, p.matrice_rot, sizeof rot);
  EXPECT_EQ(ridisegni(), 2);
  display();
  EXPECT_EQ(gestore_legato(), riscalamento_mouse);

  muovi_puntatore(200, 180);  // now scales, by 1.1
  EXPECT_DOUBLE_EQ(p.scala, 1.1);
  attendi_matrice(p.matrice_rot, rot, 0.0, "matrice_rot");
}

// The middle button alone moves the selected slot across the floor.
TEST_F(Legatura, AMiddleDragMovesTheSlot) {
  dichiara_esagono(0);
  mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 50, 50);
  display();
  EXPECT_EQ(gestore_legato(), traslazione_mouse);
  muovi_puntatore(70, 30);
  const double *c = ElencoPoliedri[0].centro_trasf;
  EXPECT_NEAR(c[0], CENTRO[0] + 2.0, TOLLERANZA);
  EXPECT_NEAR(c[1], CENTRO[1], TOLLERANZA);
  EXPECT_NEAR(c[2], CENTRO[2] - 2.0, TOLLERANZA);
  // With the left button held too, the drag turns.
  mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 70, 30);
  display();
  EXPECT_EQ(gestore_legato(), rotazione_mouse);
}

// -------------------------------------------------------------- turning

// A step is the turn by the pixel differences over 100 about x (vertical)
// and y (horizontal), applied at once, from the reference position.
TEST_F(Rotazione, ATurningStepIsRuotaOggettoOfThePixelsOver100) {
  dichiara_esagono(0);
  dichiara_esagono(1);
  old_mouX = 200;
  old_mouY = 100;
  const int passi[][2] = {{230, 140}, {230, 140}, {180, 95}, {-20, 400}};
  double x0 = old_mouX, y0 = old_mouY;
  int n = 0;
  for (const auto &passo : passi) {
    rotazione_mouse(passo[0], passo[1]);
    Ruota_oggetto((passo[1] - y0) / 100.0, (passo[0] - x0) / 100.0, 1);
    ApplicaTrasformazioni(1);
    x0 = passo[0];
    y0 = passo[1];
    EXPECT_EQ(new_mouX, x0);
    EXPECT_EQ(new_mouY, y0);
    EXPECT_EQ(old_mouX, x0);
    EXPECT_EQ(old_mouY, y0);
    EXPECT_EQ(ridisegni(), ++n);
  }
  const Poliedro &a = ElencoPoliedri[0], &b = ElencoPoliedri[1];
  attendi_matrice(a.matrice, b.matrice, 0.0, "matrice");
  attendi_matrice(a.matrice_rot, b.matrice_rot, 0.0, "matrice_rot");
  EXPECT_EQ(std::memcmp(a.punti_trasf, b.punti_trasf, 6 * sizeof(Punto)), 0);
}

// 100 pixels give one radian, in any number of steps; dragging right turns
// +z towards +x, dragging down turns +y towards +z.
TEST_F(Rotazione, OneRadianPer100Pixels) {
  struct Caso {
    int passi[3];
    bool orizzontale;
  } casi[] = {{{30, 60, 100}, true},
              {{100, 100, 100}, true},
              {{45, 45, 100}, false},
              {{10, 70, 100}, false}};
  for (const Caso &c : casi) {
    riporta_stato_iniziale();
    dichiara_esagono(0);
    for (int x : c.passi)
      c.orizzontale ? rotazione_mouse(x, 0) : rotazione_mouse(0, x);
    const double s = std::sin(1.0), k = std::cos(1.0);
    double atteso[16];
    std::memcpy(atteso, IDENTITA, sizeof atteso);
    if (c.orizzontale) {
      atteso[0] = atteso[10] = k;
      atteso[2] = s;
      atteso[8] = -s;
    } else {
      atteso[5] = atteso[10] = k;
      atteso[6] = -s;
      atteso[9] = s;
    }
    attendi_matrice(ElencoPoliedri[0].matrice_rot, atteso, TOLLERANZA,
                    c.orizzontale ? "right" : "down");
    // The turn is about the slot's own centre.
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(ElencoPoliedri[0].centro_trasf[i], CENTRO[i], 1e-9);
  }
}

// The press stores where a drag starts, and the release where the last
// one ended, so the next drag is measured from its own press.
TEST_F(Rotazione, ADragIsMeasuredFromItsPress) {
  dichiara_esagono(0);
  mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 100);
  rotazione_mouse(250, 100);
  mouse(GLUT_LEFT_BUTTON, GLUT_UP, 400, 400);
  EXPECT_EQ(old_mouX, 400.0);
  EXPECT_EQ(old_mouY, 400.0);
  mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
  rotazione_mouse(10, 60);

  dichiara_esagono(1);
  Ruota_oggetto(0.0, 0.5, 1);
  ApplicaTrasformazioni(1);
  Ruota_oggetto(0.5, 0.0, 1);
  attendi_matrice(ElencoPoliedri[0].matrice_rot, ElencoPoliedri[1].matrice_rot,
                  0.0, "matrice_rot");
}

// -------------------------------------------------------------- scaling

TEST_F(Riscalamento, ScalingStepsCompound) {
  struct Caso {
    std::vector<int> passi;  // pointer y at each step, from y = 100
    double scala;
  } casi[] = {{{95, 90}, 1.05 * 1.05},
              {{90}, 1.1},
              {{90, 95, 100}, 1.1 * 0.95 * 0.95},
              {{100, 100}, 1.0}};
  for (const Caso &c : casi) {
    riporta_stato_iniziale();
    dichiara_esagono(0);
    const double r0 = raggio_attuale(0);
    old_mouY = 100;
    for (int y : c.passi) riscalamento_mouse(777, y);
    EXPECT_DOUBLE_EQ(ElencoPoliedri[0].scala, c.scala);
    EXPECT_NEAR(raggio_attuale(0), r0 * c.scala, 1e-9);
    EXPECT_EQ(ridisegni(), int(c.passi.size()));
    EXPECT_EQ(old_mouX, 777.0);
    EXPECT_EQ(new_mouY, double(c.passi.back()));
  }
}

// A step with no vertical motion scales by exactly 1.
TEST_F(Riscalamento, AHorizontalScalingStepChangesNothing) {
  dichiara_esagono(0);
  old_mouX = 10;
  old_mouY = 50;
  riscalamento_mouse(300, 50);
  attendi_matrice(ElencoPoliedri[0].matrice, IDENTITA, 0.0, "matrice");
  EXPECT_EQ(ElencoPoliedri[0].scala, 1.0);
  EXPECT_EQ(ridisegni(), 1);
}

// Shrinking stops once the accumulated scale is at or below one half;
// growing never does. A refused step still moves the reference.
TEST_F(Riscalamento, TheShrinkFloor) {
  dichiara_esagono(0);
  const Poliedro &p = ElencoPoliedri[0];
  struct Passo {
    int dy;
    double scala;
  } passi[] = {{20, 0.8},
               {20, 0.8 * 0.8},
               {20, 0.8 * 0.8 * 0.8},
               {20, 0.8 * 0.8 * 0.8 * 0.8},  // from 0.512, still above
               {20, 0.8 * 0.8 * 0.8 * 0.8},  // refused at 0.4096
               {0, 0.8 * 0.8 * 0.8 * 0.8},   // refused too
               {-10, 0.8 * 0.8 * 0.8 * 0.8 * 1.1},
               {10, 0.8 * 0.8 * 0.8 * 0.8 * 1.1},
               {-30, 0.8 * 0.8 * 0.8 * 0.8 * 1.1 * 1.3},
               {10, 0.8 * 0.8 * 0.8 * 0.8 * 1.1 * 1.3 * 0.9}};
  int y = 0;
  double r = raggio_attuale(0) / p.scala;
  for (const Passo &passo : passi) {
    SCOPED_TRACE(testing::Message() << "from y " << y << " by " << passo.dy);
    double prima[16];
    std::memcpy(prima, p.matrice, sizeof prima);
    const double scala_prima = p.scala;
    y += passo.dy;
    riscalamento_mouse(0, y);
    EXPECT_DOUBLE_EQ(p.scala, passo.scala);
    EXPECT_NEAR(raggio_attuale(0), r * passo.scala, 1e-9);
    if (passo.scala == scala_prima)
      attendi_matrice(p.matrice, prima, 0.0, "refused step");
    EXPECT_EQ(old_mouY, double(y));
  }
}

// However fast the pointer moves down, one step at most halves the slot,
// and never collapses or mirrors it.
TEST_F(Riscalamento, TheScaleStepIsBoundBelowByOneHalf) {
  const struct {
    int dy;
    double f;
  } casi[] = {{40, 0.6},  {50, 0.5},  {99, 0.5},
              {100, 0.5}, {250, 0.5}, {1000, 0.5}};
  for (const auto &c : casi) {
    SCOPED_TRACE(testing::Message() << "dy " << c.dy);
    riporta_stato_iniziale();
    dichiara_esagono(0);
    const Poliedro &p = ElencoPoliedri[0];
    const double r0 = raggio_attuale(0);
    const double x0 = p.punti_trasf[0].coord[0];
    riscalamento_mouse(0, c.dy);
    EXPECT_DOUBLE_EQ(p.scala, c.f);
    EXPECT_NEAR(raggio_attuale(0), c.f * r0, 1e-9);
    // Point 0 stays on its side of the centre.
    EXPECT_NEAR(p.punti_trasf[0].coord[0] - CENTRO[0], c.f * (x0 - CENTRO[0]),
                1e-9);
  }
}

// At exactly one half the floor holds: a further step down is refused.
TEST_F(Riscalamento, TheFloorHoldsAtExactlyOneHalf) {
  dichiara_esagono(0);
  riscalamento_mouse(0, 50);
  ASSERT_EQ(ElencoPoliedri[0].scala, 0.5);
  double prima[16];
  std::memcpy(prima, ElencoPoliedri[0].matrice, sizeof prima);
  riscalamento_mouse(0, 51);
  EXPECT_EQ(ElencoPoliedri[0].scala, 0.5);
  attendi_matrice(ElencoPoliedri[0].matrice, prima, 0.0, "matrice");
  riscalamento_mouse(0, 50);
  EXPECT_DOUBLE_EQ(ElencoPoliedri[0].scala, 0.505);
}

// ---------------------------------------------------------- translation

// Ten pixels a unit: across the window along x, up and down it along z,
// in world axes whatever the slot's turn.
TEST_F(Traslazione, ATranslationStepMovesAlongXAndZ) {
  dichiara_esagono(0);
  Ruota_oggetto(0.7, 0.3, 0);
  ApplicaTrasformazioni(0);
  double rot[16];
  std::memcpy(rot, ElencoPoliedri[0].matrice_rot, sizeof rot);
  old_mouX = 100;
  old_mouY = 100;
  traslazione_mouse(120, 70);
  traslazione_mouse(125, 71);
  const double *c = ElencoPoliedri[0].centro_trasf;
  EXPECT_NEAR(c[0], CENTRO[0] + 2.5, 1e-9);
  EXPECT_NEAR(c[1], CENTRO[1], 1e-9);
  EXPECT_NEAR(c[2], CENTRO[2] - 2.9, 1e-9);
  attendi_matrice(ElencoPoliedri[0].matrice_rot, rot, 0.0, "matrice_rot");
  EXPECT_EQ(old_mouX, 125.0);
  EXPECT_EQ(old_mouY, 71.0);
  EXPECT_EQ(new_mouX, 125.0);
  EXPECT_EQ(ridisegni(), 2);
}

// Bound to nothing: it records a camera turn, which nothing reads.
TEST_F(RotazioneCamera, TheCameraDragOnlyRecordsItsTurn) {
  dichiara_esagono(0);
  old_mouX = 100;
  old_mouY = 100;
  rotazione_camera_mouse(150, 80);
  EXPECT_DOUBLE_EQ(rotation_x, -0.2);
  EXPECT_DOUBLE_EQ(rotation_y, 0.5);
  rotazione_camera_mouse(160, 80);
  EXPECT_DOUBLE_EQ(rotation_x, 0.0);
  EXPECT_DOUBLE_EQ(rotation_y, 0.1);
  attendi_matrice(ElencoPoliedri[0].matrice, IDENTITA, 0.0, "matrice");
  EXPECT_EQ(old_mouX, 160.0);
  EXPECT_EQ(new_mouY, 80.0);
  EXPECT_EQ(ridisegni(), 2);
}

// ------------------------------------------------------- an empty slot

// Every drag on an empty slot runs, asks for a frame, and changes nothing
// that is drawn; a downward scaling step is refused there, since the
// empty slot's scale is 0.
TEST_F(SlotVuoto, DragsOnAnEmptySlotChangeNothingVisible) {
  inizializza_poliedro();
  proiezione_nota();
  const std::vector<Primitiva> prima = cattura_frame();
  static Poliedro copia;
  std::memcpy(&copia, &ElencoPoliedri[0], sizeof copia);
  p_target = 2;
  const GestoreTrascinamento gestori[] = {rotazione_mouse, riscalamento_mouse,
                                          traslazione_mouse,
                                          rotazione_camera_mouse};
  const int passi[2][2] = {{40, 30}, {10, -50}};
  int n = 0;
  for (GestoreTrascinamento g : gestori)
    for (const auto &passo : passi) {
      g(passo[0], passo[1]);
      EXPECT_EQ(ridisegni(), ++n);
    }
  EXPECT_EQ(std::memcmp(&copia, &ElencoPoliedri[0], sizeof copia), 0);
  EXPECT_EQ(ElencoPoliedri[2].nfacce, 0);
  EXPECT_EQ(ElencoPoliedri[2].scala, 0.0);
  for (double v : ElencoPoliedri[2].matrice) EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(stessi_frame(cattura_frame(), prima));
}

}  // namespace
