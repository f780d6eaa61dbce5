// Keyboard commands: the arrow keys, every character key in both cases,
// the transparency ladder with the GL state it switches, the reset, and
// the recolouring that ends every character key.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "funzioni_tastiera.h"
#include "matrice_identita.h"
#include "supporto_viewer.h"

namespace {

// Suites named for what they test; every test starts from the program's
// start state.
using Frecce = StatoIniziale;
using Tasti = StatoIniziale;
using Trasparenza = StatoIniziale;
using Azzeramento = StatoIniziale;
using Spazio = StatoIniziale;
using SlotVuoto = StatoIniziale;

const double CENTRO[3] = {3, -2, 1};
const char LETTERE[MAX_POLIEDRI] = {'g', 'r', 'b', 'o'};

// Slot s declared as slot `come` is by riempi_tutti: a hexagon of its
// own size and colour away from the origin.
void dichiara_come(int s, int come) {
  dichiara_poligono(s, 6, CENTRO, 5 + come, LETTERE[come], come % 2);
}

void riempi_tutti(void) {
  for (int s = 0; s < MAX_POLIEDRI; s++) dichiara_come(s, s);
}

// A colour that no recolouring can leave in place.
void segna_colori(void) {
  for (int s = 0; s < MAX_POLIEDRI; s++)
    for (int f = 0; f < ElencoPoliedri[s].nfacce; f++)
      for (int c = 0; c < 4; c++) ElencoPoliedri[s].facce[f].colore[c] = -1.0f;
}

bool ricolorato(int s, int f) {
  Faccia &faccia = ElencoPoliedri[s].facce[f];
  float colore[4], bordo[4];
  std::memcpy(colore, faccia.colore, sizeof colore);
  std::memcpy(bordo, faccia.colore_bordo, sizeof bordo);
  colorafaccia(s, f, faccia.codice_colore);
  return colore[0] != -1.0f &&
         std::memcmp(colore, faccia.colore, sizeof colore) == 0 &&
         std::memcmp(bordo, faccia.colore_bordo, sizeof bordo) == 0;
}

bool tutti_ricolorati(void) {
  for (int s = 0; s < MAX_POLIEDRI; s++)
    for (int f = 0; f < ElencoPoliedri[s].nfacce; f++)
      if (!ricolorato(s, f)) return false;
  return true;
}

bool nessuno_ricolorato(void) {
  for (int s = 0; s < MAX_POLIEDRI; s++)
    for (int f = 0; f < ElencoPoliedri[s].nfacce; f++)
      if (ElencoPoliedri[s].facce[f].colore[0] != -1.0f) return false;
  return true;
}

void premi(const std::string &tasti) {
  for (char k : tasti) keyboard(static_cast<unsigned char>(k), 0, 0);
}

bool stesse_matrici(int a, int b) {
  return std::memcmp(ElencoPoliedri[a].matrice, ElencoPoliedri[b].matrice,
                     sizeof(double[16])) == 0 &&
         std::memcmp(ElencoPoliedri[a].matrice_rot,
                     ElencoPoliedri[b].matrice_rot, sizeof(double[16])) == 0;
}

void attendi_stato_normale(void) {
  EXPECT_EQ(trasparenza, 0);
  EXPECT_EQ(alpha, 0.8);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

void attendi_stato_trasparente(void) {
  EXPECT_EQ(trasparenza, 1);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// The store and the globals that a key could change, to tell that one
// changed nothing.
struct Istantanea {
  Poliedro slot[MAX_POLIEDRI];
  int p_target, ombra, bordi, trasparenza;
  double alpha;
  bool profondita, fusione;

  void prendi(void) {
    std::memcpy(slot, ElencoPoliedri, sizeof slot);
    p_target = ::p_target;
    ombra = ::ombra;
    bordi = ::bordi;
    trasparenza = ::trasparenza;
    alpha = ::alpha;
    profondita = glIsEnabled(GL_DEPTH_TEST);
    fusione = glIsEnabled(GL_BLEND);
  }
  bool uguale(void) const {
    return std::memcmp(slot, ElencoPoliedri, sizeof slot) == 0 &&
           p_target == ::p_target && ombra == ::ombra && bordi == ::bordi &&
           trasparenza == ::trasparenza && alpha == ::alpha &&
           profondita == bool(glIsEnabled(GL_DEPTH_TEST)) &&
           fusione == bool(glIsEnabled(GL_BLEND));
  }
};
Istantanea istantanea;

// ------------------------------------------------------------ the arrows

// The arrows turn the selected slot by 6 radians (-16.23 degrees), and the
// side facing the viewer follows the arrow; other special keys turn by
// nothing but still re-apply and redraw. No special key recolours.
TEST_F(Frecce, ArrowKeysTurnBySixRadians) {
  struct Caso {
    int tasto;
    double a, b;
    int asse;      // of the image of +z that moves, or -1
    double segno;  // the way it moves: up and right positive
  } casi[] = {
      {GLUT_KEY_UP, 6, 0, 1, 1},       {GLUT_KEY_DOWN, -6, 0, 1, -1},
      {GLUT_KEY_LEFT, 0, 6, 0, -1},    {GLUT_KEY_RIGHT, 0, -6, 0, 1},
      {GLUT_KEY_F1, 0, 0, -1, 0},      {GLUT_KEY_F12, 0, 0, -1, 0},
      {GLUT_KEY_PAGE_UP, 0, 0, -1, 0}, {GLUT_KEY_PAGE_DOWN, 0, 0, -1, 0},
      {GLUT_KEY_HOME, 0, 0, -1, 0},    {GLUT_KEY_END, 0, 0, -1, 0},
      {GLUT_KEY_INSERT, 0, 0, -1, 0},
  };
  for (const Caso &c : casi) {
    SCOPED_TRACE(testing::Message() << "key " << c.tasto);
    riporta_stato_iniziale();
    riempi_tutti();
    p_target = 2;
    dichiara_come(3, 2);
    Ruota_oggetto(c.a, c.b, 3);
    ApplicaTrasformazioni(3);
    segna_colori();
    keyboard_s(c.tasto, 10, 20);
    EXPECT_TRUE(stesse_matrici(2, 3));
    EXPECT_EQ(std::memcmp(ElencoPoliedri[2].punti_trasf,
                          ElencoPoliedri[3].punti_trasf, 6 * sizeof(Punto)),
              0);
    EXPECT_TRUE(identita_esatta(ElencoPoliedri[0].matrice));
    EXPECT_EQ(ridisegni(), 1);
    EXPECT_TRUE(nessuno_ricolorato());
    const double *r = ElencoPoliedri[2].matrice_rot;
    if (c.asse < 0) {
      EXPECT_TRUE(identita_esatta(r));
    } else {
      const double mosso = r[4 * c.asse + 2];
      EXPECT_NEAR(std::fabs(mosso), std::sin(2 * M_PI - 6), 1e-12);
      EXPECT_GT(mosso * c.segno, 0.0);
    }
  }
}

// --------------------------------------------------- the character keys

TEST_F(Tasti, EveryCharacterKeyRecoloursEveryFaceAndRedraws) {
  for (int k = 0; k < 256; k++) {
    SCOPED_TRACE(testing::Message() << "key " << k);
    riporta_stato_iniziale();
    riempi_tutti();
    segna_colori();
    keyboard(static_cast<unsigned char>(k), 0, 0);
    EXPECT_TRUE(tutti_ricolorati());
    EXPECT_EQ(ridisegni(), 1);
  }
}

// A key with no command, "4" among them, changes nothing but the colours,
// which it recomputes to what they were.
TEST_F(Tasti, KeysWithoutACommandChangeNothing) {
  const std::string comandi = "0123 aAqQoObBjJuUrR";
  for (int k = 0; k < 256; k++) {
    if (comandi.find(char(k)) != std::string::npos) continue;
    SCOPED_TRACE(testing::Message() << "key " << k);
    riporta_stato_iniziale();
    riempi_tutti();
    p_target = 2;
    istantanea.prendi();
    keyboard(static_cast<unsigned char>(k), 0, 0);
    EXPECT_TRUE(istantanea.uguale());
  }
}

// Each of these keys changes its own setting and nothing else; "4" names
// no slot, so the selection stays where it was.
TEST_F(Tasti, SelectionAndSwitchKeysChangeOnlyTheirOwnSetting) {
  riempi_tutti();
  premi("jjob");  // away from every initial value
  for (int da = 0; da < MAX_POLIEDRI; da++)
    for (char k : std::string("01234oObB")) {
      SCOPED_TRACE(testing::Message() << "key " << k << " from slot " << da);
      p_target = da;
      istantanea.prendi();
      premi(std::string(1, k));
      if (k >= '0' && k <= '3') istantanea.p_target = k - '0';
      if (k == 'o' || k == 'O') istantanea.ombra = 1 - istantanea.ombra;
      if (k == 'b' || k == 'B') istantanea.bordi = 1 - istantanea.bordi;
      EXPECT_TRUE(istantanea.uguale());
    }
}

TEST_F(Tasti, ScaleKeysScaleTheSelectedSlotAndItsScale) {
  struct Caso {
    std::string tasti;
    std::vector<double> fattori;
  } casi[] = {{"a", {0.75}},        {"A", {0.75}},
              {"q", {1.25}},        {"Q", {1.25}},
              {"aq", {0.75, 1.25}}, {"QAaq", {1.25, 0.75, 0.75, 1.25}}};
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.tasti);
    riporta_stato_iniziale();
    riempi_tutti();
    p_target = 1;
    dichiara_come(3, 1);
    for (double f : c.fattori) {
      Scala_oggetto(f, 3);
      ApplicaTrasformazioni(3);
    }
    premi(c.tasti);
    EXPECT_TRUE(stesse_matrici(1, 3));
    double scala = 1.0;
    for (double f : c.fattori) scala *= f;
    EXPECT_EQ(ElencoPoliedri[1].scala, scala);
    EXPECT_TRUE(identita_esatta(ElencoPoliedri[0].matrice));
    EXPECT_TRUE(identita_esatta(ElencoPoliedri[2].matrice));
  }
  riporta_stato_iniziale();
  riempi_tutti();
  premi("aq");
  EXPECT_DOUBLE_EQ(ElencoPoliedri[0].scala, 0.9375);
  EXPECT_NEAR(ElencoPoliedri[0].matrice[0], 0.9375, 1e-15);
}

TEST_F(Tasti, ShadowAndEdgeKeysToggle) {
  const struct {
    char tasto;
    int *flag;
  } casi[] = {{'o', &ombra}, {'O', &ombra}, {'b', &bordi}, {'B', &bordi}};
  for (const auto &c : casi) {
    const int prima = *c.flag;
    premi(std::string(1, c.tasto));
    EXPECT_EQ(*c.flag, 1 - prima) << c.tasto;
    premi(std::string(1, c.tasto));
    EXPECT_EQ(*c.flag, prima) << c.tasto;
  }
  premi("O");
  EXPECT_EQ(ombra, 0);
  EXPECT_EQ(bordi, 0);
}

// -------------------------------------------------------- transparency

// Fifteen steps down from 0.8 reach 0.049999999999999906; a sixteenth
// stays there; every step up lands exactly on the rung above, and the
// last one leaves transparency mode.
TEST_F(Trasparenza, TheTransparencyLadder) {
  riempi_tutti();
  std::vector<double> scala_alpha = {alpha};
  for (int i = 0; i < 15; i++) {
    premi(i % 2 ? "J" : "j");
    attendi_stato_trasparente();
    scala_alpha.push_back(alpha);
  }
  EXPECT_EQ(alpha, 0.049999999999999906);
  premi("j");
  EXPECT_EQ(alpha, 0.049999999999999906);
  attendi_stato_trasparente();
  // The faces take the darker palette and the current alpha.
  const Faccia &verde = ElencoPoliedri[0].facce[0];
  const float attesa[4] = {0.0f, 0.5f, 0.0f, float(alpha)};
  const float bordo[4] = {0.0f, 0.4f, 0.0f, 1.0f};
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(verde.colore[c], attesa[c]) << c;
    EXPECT_FLOAT_EQ(verde.colore_bordo[c], bordo[c]) << c;
  }

  for (int i = 14; i >= 0; i--) {
    premi(i % 2 ? "u" : "U");
    EXPECT_EQ(alpha, scala_alpha[i]) << "rung " << i;
    if (i > 0) attendi_stato_trasparente();
  }
  attendi_stato_normale();
  EXPECT_EQ(verde.colore[3], 0.8f);
  EXPECT_EQ(verde.colore[1], 0.8f);
}

TEST_F(Trasparenza, NStepsDownAndNUpReturnExactlyToNormal) {
  for (int n = 1; n <= 16; n++) {
    riporta_stato_iniziale();
    premi(std::string(n, 'j'));
    premi(std::string(n < 15 ? n : 15, 'u'));
    SCOPED_TRACE(testing::Message() << n << " steps");
    attendi_stato_normale();
  }
}

// "u" in the normal state changes no value but sets the normal GL state
// again.
TEST_F(Trasparenza, LessTransparentInTheNormalStateResetsTheGLState) {
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  premi("u");
  attendi_stato_normale();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  premi("U");
  attendi_stato_normale();
}

// ------------------------------------------------------------ the reset

TEST_F(Azzeramento, ResetRestoresTheSelectedSlotOnly) {
  for (char tasto : {'r', 'R'}) {
    SCOPED_TRACE(tasto);
    riporta_stato_iniziale();
    riempi_tutti();
    static Poliedro dichiarato;
    std::memcpy(&dichiarato, &ElencoPoliedri[1], sizeof dichiarato);
    // Move slots 0 and 1 in every way there is, change the view.
    for (int s : {0, 1}) {
      p_target = s;
      keyboard_s(GLUT_KEY_UP, 0, 0);
      keyboard_s(GLUT_KEY_LEFT, 0, 0);
      premi("aqq");
      old_mouX = old_mouY = 0;
      riscalamento_mouse(0, -30);
      traslazione_mouse(40, 20);
      rotazione_mouse(90, 80);
    }
    premi("jjob");
    istantanea.prendi();

    premi(std::string(1, tasto));
    const Poliedro &p = ElencoPoliedri[1];
    EXPECT_TRUE(identita_esatta(p.matrice));
    EXPECT_TRUE(identita_esatta(p.matrice_rot));
    EXPECT_EQ(std::memcmp(p.centro_trasf, p.centro, sizeof p.centro), 0);
    EXPECT_EQ(p.scala, 1.0);
    EXPECT_EQ(std::memcmp(p.punti_trasf, dichiarato.punti_trasf,
                          p.npunti * sizeof(Punto)),
              0);
    EXPECT_EQ(std::memcmp(p.facce[0].normale, dichiarato.facce[0].normale,
                          sizeof(double[4])),
              0);
    EXPECT_EQ(
        std::memcmp(&ElencoPoliedri[0], &istantanea.slot[0], sizeof(Poliedro)),
        0);
    EXPECT_EQ(p_target, 1);
    EXPECT_EQ(ombra, 0);
    EXPECT_EQ(bordi, 1);
    EXPECT_EQ(trasparenza, 1);
    EXPECT_EQ(alpha, istantanea.alpha);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  }
}

// ------------------------------------------------------- the space bar

// Slot 0 goes back to the origin at once, keeping its turn and scale,
// whichever slot is selected.
TEST_F(Spazio, SpaceReturnsSlotZeroToTheOrigin) {
  riempi_tutti();
  keyboard_s(GLUT_KEY_RIGHT, 0, 0);
  premi("a");
  traslazione_mouse(30, -70);
  premi("2");
  static Poliedro altro;
  std::memcpy(&altro, &ElencoPoliedri[2], sizeof altro);
  const Poliedro &p = ElencoPoliedri[0];
  double prima[16], rot[16];
  std::memcpy(prima, p.matrice, sizeof prima);
  std::memcpy(rot, p.matrice_rot, sizeof rot);
  const double scala = p.scala;

  for (int volta = 0; volta < 2; volta++) {
    premi(" ");
    for (int c = 0; c < 3; c++) EXPECT_NEAR(p.centro_trasf[c], 0.0, 1e-12);
    for (int i = 0; i < 12; i++)
      if (i % 4 != 3) {
        EXPECT_EQ(p.matrice[i], prima[i]) << i;
      }
    EXPECT_EQ(std::memcmp(p.matrice_rot, rot, sizeof rot), 0);
    EXPECT_EQ(p.scala, scala);
    // Applied at once: the points follow the new matrix.
    for (int c = 0; c < 3; c++) {
      double atteso = 0;
      for (int k = 0; k < 4; k++)
        atteso += p.matrice[4 * c + k] * p.punti[0].coord[k];
      EXPECT_NEAR(p.punti_trasf[0].coord[c], atteso, 1e-12);
    }
  }
  EXPECT_EQ(p_target, 2);
  EXPECT_EQ(std::memcmp(&altro, &ElencoPoliedri[2], sizeof altro), 0);
}

// ------------------------------------------------------- an empty slot

TEST_F(SlotVuoto, KeysOnAnEmptySlotChangeNothingVisible) {
  const double centro[3] = {0, 0, 0};
  dichiara_poligono(0, 5, centro, 4, 'g', 0);
  proiezione_nota();
  const std::vector<Primitiva> prima = cattura_frame();
  static Poliedro copia;
  std::memcpy(&copia, &ElencoPoliedri[0], sizeof copia);
  premi("3");
  for (int k : {GLUT_KEY_UP, GLUT_KEY_LEFT}) keyboard_s(k, 0, 0);
  premi("aqQAr");
  EXPECT_EQ(std::memcmp(&copia, &ElencoPoliedri[0], sizeof copia), 0);
  EXPECT_EQ(ElencoPoliedri[3].nfacce, 0);
  EXPECT_TRUE(stessi_frame(cattura_frame(), prima));
}

}  // namespace
