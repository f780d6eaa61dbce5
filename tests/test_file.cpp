// A surface read from a file, from the stream a reader sends to the slot
// it fills: size, place, colours, faces, and the line that reports it.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "finestra_x11.h"
#include "flusso_prova.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_tastiera.h"
#include "funzioni_titolo.h"
#include "gl_finestra.h"
#include "supporto_viewer.h"
#include "vista.h"

// After gtest, whose names Xlib's macros (None) would take.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Too big for a test's stack.
flusso::SuperficieLetta letta;

// Room left between objects, between shadows, and between any of them
// and the edge of the view, in scene units: at the objects' depth a unit
// is about 17 pixels.
constexpr double MARGINE = 0.25;
constexpr double PAVIMENTO = -18.0;

void decodifica(const prova::SuperficieProva &s) {
  prova::Byte dati_flusso;
  prova::metti_superficie(dati_flusso, s);
  char motivo[256];
  ASSERT_EQ(flusso::decodifica_lettore(dati_flusso.data(), dati_flusso.size(),
                                       letta, motivo, sizeof motivo),
            flusso::ESITO_SUPERFICIE)
      << motivo;
}

void dichiara(int slot, const prova::SuperficieProva &s) {
  decodifica(s);
  dichiara_superficie(slot, letta);
}

// One flat face of n corners about the origin.
prova::SuperficieProva poligono(int n) {
  prova::SuperficieProva s;
  prova::FacciaProva f{};
  f.nvertici = std::uint32_t(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    s.punti.push_back({{std::cos(a), std::sin(a), 0}, {0, 0, 1}});
    f.vertici[i] = std::uint32_t(i);
  }
  s.facce = {f};
  s.smussato = 0;
  return prova::come_nel_file(s);
}

class File : public StatoIniziale {
 protected:
  void SetUp() override {
    StatoIniziale::SetUp();
    inizializza_poliedro();
  }
};

bool identita(const double *m) {
  for (int i = 0; i < 16; i++)
    if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
  return true;
}

// The view volume of the frame that display draws, as the six planes
// a x + b y + c z + d >= 0 of the scene (Gribb and Hartmann), each scaled
// so that it gives distances.
struct Piano {
  double a, b, c, d;
};

void piani_della_vista(Piano piani[6]) {
  display();
  double p[16], v[16], m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, v);
  // GL's column-major matrices: m = p v, element (riga, colonna) at
  // [colonna * 4 + riga].
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      m[c * 4 + r] = 0.0;
      for (int k = 0; k < 4; k++) m[c * 4 + r] += p[k * 4 + r] * v[c * 4 + k];
    }
  auto riga = [&](int r, int k) { return m[k * 4 + r]; };
  for (int i = 0; i < 6; i++) {
    const int r = i / 2;
    const double segno = i % 2 == 0 ? 1.0 : -1.0;
    Piano q{riga(3, 0) + segno * riga(r, 0), riga(3, 1) + segno * riga(r, 1),
            riga(3, 2) + segno * riga(r, 2), riga(3, 3) + segno * riga(r, 3)};
    const double l = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
    piani[i] = {q.a / l, q.b / l, q.c / l, q.d / l};
  }
}

double distanza_piano(const Piano &q, double x, double y, double z) {
  return q.a * x + q.b * y + q.c * z + q.d;
}

// The window at start, the smaller, squarer, wider and taller ones a user
// may ask for with -geometry, from 400 x 300 up.
constexpr int FINESTRE[][2] = {
    {1000, 660}, {600, 600},  {400, 300}, {1920, 1080}, {500, 700},
    {400, 600},  {400, 620},  {400, 640}, {400, 1000},  {500, 1200},
    {400, 1400}, {1600, 300}, {400, 400}};

// A box on screen, in pixels.
struct Riquadro {
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  void aggiungi(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
};

// Apart by more than a pixel, across or up.
bool separati(const Riquadro &a, const Riquadro &b) {
  return a.x1 + 1 < b.x0 || b.x1 + 1 < a.x0 || a.y1 + 1 < b.y0 ||
         b.y1 + 1 < a.y0;
}

std::ostream &operator<<(std::ostream &o, const Riquadro &r) {
  return o << "[" << r.x0 << ", " << r.x1 << "] x [" << r.y0 << ", " << r.y1
           << "]";
}

// The picture of the sphere of radius r about c as the frame projects it
// (display has set the matrices), from points spread densely over it: a
// box that only turning the object within the sphere can fill.
Riquadro riquadro_sfera(const double *c, double r) {
  double modello[16], proiezione[16];
  GLint finestra[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modello);
  glGetDoublev(GL_PROJECTION_MATRIX, proiezione);
  glGetIntegerv(GL_VIEWPORT, finestra);
  Riquadro b;
  constexpr int N = 20000;
  for (int i = 0; i < N; i++) {
    const double z = 1 - 2 * (i + 0.5) / N, s = std::sqrt(1 - z * z);
    const double a = 2.399963 * i;
    double x, y, profondita;
    gluProject(c[0] + r * s * std::cos(a), c[1] + r * s * std::sin(a),
               c[2] + r * z, modello, proiezione, finestra, &x, &y,
               &profondita);
    b.aggiungi(x, y);
  }
  return b;
}

// Three surfaces from files beside the built-in one: each as big as it,
// all four in view whatever their turn (their bounding spheres inside the
// view volume), none touching another nor showing over another (the
// pictures of their bounding spheres apart), each above its own shadow,
// and the shadows (discs on the floor) in view and apart.
void in_vista_e_distinti(int larghezza, int altezza) {
  SCOPED_TRACE(std::to_string(larghezza) + " x " + std::to_string(altezza));
  // The window's size as -geometry or a resize at start leaves it.
  resize(larghezza, altezza);
  for (int slot = 1; slot < MAX_POLIEDRI; slot++)
    dichiara(slot, prova::piena());
  Piano piani[6];
  piani_della_vista(piani);
  const double r0 = ElencoPoliedri[0].raggio;
  for (int i = 0; i < MAX_POLIEDRI; i++) {
    const Poliedro &p = ElencoPoliedri[i];
    const double *c = p.centro_trasf;
    const double r = p.raggio;
    EXPECT_NEAR(r, r0, 1e-12 * r0) << "slot " << i;
    EXPECT_GT(c[1] - r, PAVIMENTO + MARGINE) << "slot " << i;
    for (int k = 0; k < 6; k++) {
      const Piano &q = piani[k];
      EXPECT_GT(distanza_piano(q, c[0], c[1], c[2]), r + MARGINE)
          << "slot " << i << ", plane " << k;
      const double orizzontale = std::sqrt(q.a * q.a + q.c * q.c);
      EXPECT_GT(distanza_piano(q, c[0], PAVIMENTO, c[2]) - r * orizzontale,
                MARGINE)
          << "shadow of slot " << i << ", plane " << k;
    }
    const Riquadro figura = riquadro_sfera(c, r);
    for (int j = 0; j < i; j++) {
      const double *d = ElencoPoliedri[j].centro_trasf;
      const Riquadro altra = riquadro_sfera(d, ElencoPoliedri[j].raggio);
      EXPECT_TRUE(separati(figura, altra))
          << "pictures of slots " << j << " and " << i << ": " << altra << ", "
          << figura;
      const double dx = c[0] - d[0], dy = c[1] - d[1], dz = c[2] - d[2];
      const double apart = r + ElencoPoliedri[j].raggio + MARGINE;
      EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), apart)
          << "slots " << j << " and " << i;
      EXPECT_GT(std::sqrt(dx * dx + dz * dz), apart)
          << "shadows of slots " << j << " and " << i;
    }
  }
}

TEST_F(File, QuattroOggettiInVistaDistintiSopraLeLoroOmbre) {
  for (const auto &f : FINESTRE) in_vista_e_distinti(f[0], f[1]);
  resize(1000, 660);
}

// Until the X server has given the window its new size and GLUT has
// handed it to resize, for a few seconds at most.
void attendi_finestra(int w, int h) {
  for (int i = 0; i < 1000 && (screen_width != w || screen_height != h); i++) {
    pompa_eventi(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A real window given each shape by GLUT's reshape: with three files the
// four objects, as each frame draws them, show inside the window and
// apart from each other.
TEST_F(File, NellaFinestraRidimensionataOggettiSeparati) {
  glutReshapeFunc(resize);
  for (const auto &f : FINESTRE) {
    const int w = f[0], h = f[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    glutReshapeWindow(w, h);
    attendi_finestra(w, h);
    ASSERT_EQ(screen_width, w);
    ASSERT_EQ(screen_height, h);
    for (int slot = 1; slot < MAX_POLIEDRI; slot++)
      dichiara(slot, prova::piena());
    ombra = 0;
    // One slot at a time: the others hold no faces while it is drawn.
    int facce[MAX_POLIEDRI];
    for (int i = 0; i < MAX_POLIEDRI; i++) facce[i] = ElencoPoliedri[i].nfacce;
    Riquadro figure[MAX_POLIEDRI];
    for (int i = 0; i < MAX_POLIEDRI; i++) {
      for (int j = 0; j < MAX_POLIEDRI; j++)
        ElencoPoliedri[j].nfacce = j == i ? facce[j] : 0;
      for (const Primitiva &p : cattura_frame_in_finestra())
        for (const Vertice &v : p.vertici) figure[i].aggiungi(v.x, v.y);
      // Clipped at no edge: the whole object is in the window.
      EXPECT_GT(figure[i].x0, 1.0) << "slot " << i;
      EXPECT_LT(figure[i].x1, w - 1.0) << "slot " << i;
      EXPECT_GT(figure[i].y0, 1.0) << "slot " << i;
      EXPECT_LT(figure[i].y1, h - 1.0) << "slot " << i;
      for (int j = 0; j < i; j++)
        EXPECT_TRUE(separati(figure[j], figure[i]))
            << "slots " << j << " and " << i << ": " << figure[j] << ", "
            << figure[i];
    }
    for (int i = 0; i < MAX_POLIEDRI; i++) ElencoPoliedri[i].nfacce = facce[i];
  }
  glutReshapeWindow(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  attendi_finestra(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  glutReshapeFunc([](int, int) {});
}

// At 1000 x 660 the row is the one the program has always had.
TEST_F(File, NellaFinestraDiPartenzaLaFilaDiSempre) {
  const double attesi[] = {-11.0, 11.0, 22.0};
  for (int slot = 1; slot < MAX_POLIEDRI; slot++) {
    double c[3];
    posizione_slot(slot, c);
    EXPECT_EQ(c[0], attesi[slot - 1]);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 0.0);
  }
}

// The declaration takes the centre and the radius the stream sends, not
// the ones a reader ought to send: a surface sent off the origin and
// three times too big still lands on its slot's place at slot 0's size.
TEST_F(File, IlCentroInviatoVaAlPostoDelloSlot) {
  prova::SuperficieProva s = prova::cubo();
  for (prova::PuntoProva &p : s.punti) {
    const double scarto[3] = {5, -3, 2};
    for (int c = 0; c < 3; c++) p.coord[c] = 3 * p.coord[c] + scarto[c];
  }
  dichiara(2, s);
  double atteso[3];
  posizione_slot(2, atteso);
  const Poliedro &p = ElencoPoliedri[2];
  for (int c = 0; c < 3; c++) EXPECT_NEAR(p.centro[c], atteso[c], 1e-12);
  EXPECT_NEAR(p.raggio, ElencoPoliedri[0].raggio, 1e-12);
}

// The flag sent is the slot's: smooth with point normals or flat.
TEST_F(File, IlFlagLiscioArrivaAlloSlot) {
  for (std::uint32_t liscio : {0u, 1u, 0u}) {
    prova::SuperficieProva s = prova::cubo();
    s.smussato = liscio;
    dichiara(1, s);
    EXPECT_EQ(ElencoPoliedri[1].smussato, int(liscio));
  }
}

// The placement is in the declaration: identity matrices, and a reset
// after a turn and a scaling gives back the declared points exactly.
TEST_F(File, DichiaratoComeLoSlotZeroERTornaAlPosto) {
  dichiara(1, prova::cubo());
  const Poliedro &p = ElencoPoliedri[1];
  EXPECT_TRUE(identita(p.matrice));
  EXPECT_TRUE(identita(p.matrice_rot));
  EXPECT_EQ(p.scala, 1.0);
  EXPECT_EQ(p.smussato, 0);
  EXPECT_EQ(p.npunti, 8);
  EXPECT_EQ(p.nfacce, 6);
  p_target = 1;
  keyboard_s(GLUT_KEY_UP, 0, 0);
  keyboard('q', 0, 0);
  ASSERT_NE(p.punti_trasf[0].coord[0], p.punti[0].coord[0]);
  keyboard('r', 0, 0);
  for (int i = 0; i < p.npunti; i++)
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(p.punti_trasf[i].coord[c], p.punti[i].coord[c]);
      EXPECT_EQ(p.punti_trasf[i].normale[c], p.punti[i].normale[c]);
    }
  for (int c = 0; c < 4; c++) EXPECT_EQ(p.centro_trasf[c], p.centro[c]);
  // Slot 0 was never touched.
  EXPECT_TRUE(identita(ElencoPoliedri[0].matrice));
}

// Each corner count goes to the builder of that count, which keeps every
// corner.
TEST_F(File, OgniFacciaVaAlCostruttoreDeiSuoiVertici) {
  for (int n : flusso::VERTICI_AMMESSI) {
    dichiara(2, poligono(n));
    const Faccia &f = ElencoPoliedri[2].facce[0];
    EXPECT_EQ(f.nvertici, n);
    for (int k = 0; k < n; k++) EXPECT_EQ(f.vertici[k], k) << n;
    EXPECT_EQ(f.codice_colore, lettera_slot(2));
  }
}

// Uncoloured files take their slot's letter, never slot 0's green.
TEST_F(File, ColoriDelloSlotOQuelliDelFile) {
  for (int slot = 1; slot < MAX_POLIEDRI; slot++) {
    dichiara(slot, prova::tetraedro());
    EXPECT_NE(lettera_slot(slot), 'g');
    for (int f = 0; f < 4; f++)
      EXPECT_EQ(ElencoPoliedri[slot].facce[f].codice_colore,
                lettera_slot(slot));
  }
  EXPECT_NE(lettera_slot(1), lettera_slot(2));
  EXPECT_NE(lettera_slot(2), lettera_slot(3));
  EXPECT_NE(lettera_slot(1), lettera_slot(3));
}

// A cube whose file gives five faces colours no palette letter has (teal,
// olive, ...) and leaves the sixth without: each coloured face keeps its
// colour exactly, through transparency and back, with its edge at 80 % of
// it and its alpha on the ladder; the sixth takes the slot's letter and
// the transparency palette's darker colour.
TEST_F(File, UnColoreDelFileRestaQuelloAttraversoJEU) {
  const float colori[5][3] = {{0.0f, 0.5f, 0.5f},
                              {0.5f, 0.5f, 0.0f},
                              {0.1f, 0.2f, 0.3f},
                              {1.0f, 1.0f, 1.0f},
                              {0.0f, 0.0f, 0.0f}};
  prova::SuperficieProva s = prova::cubo();
  for (int f = 0; f < 5; f++) {
    s.facce[f].colorata = 1;
    for (int k = 0; k < 3; k++) s.facce[f].rgb[k] = colori[f][k];
  }
  s.colorata = 1;
  dichiara(1, s);
  auto controlla = [&](float alfa, const char *quando) {
    for (int f = 0; f < 5; f++) {
      const Faccia &faccia = ElencoPoliedri[1].facce[f];
      EXPECT_EQ(faccia.codice_colore, LETTERA_PROPRIA) << quando;
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(faccia.colore[k], colori[f][k]) << quando << ", face " << f;
        EXPECT_EQ(faccia.colore_bordo[k], colori[f][k] / 1.25f) << quando;
      }
      EXPECT_EQ(faccia.colore[3], alfa) << quando;
      EXPECT_EQ(faccia.colore_bordo[3], 1.0f) << quando;
    }
    const Faccia &sesta = ElencoPoliedri[1].facce[5];
    EXPECT_EQ(sesta.codice_colore, lettera_slot(1)) << quando;
    EXPECT_EQ(sesta.colore[3], alfa) << quando;
  };
  controlla(0.8f, "declared");
  const float arancio[3] = {0.8f, 0.4f, 0.0f};
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(ElencoPoliedri[1].facce[5].colore[k], arancio[k]);
  keyboard('j', 0, 0);
  keyboard('j', 0, 0);
  controlla(0.7f, "after j j");
  const float arancio_scuro[3] = {0.5f, 0.2f, 0.0f};
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(ElencoPoliedri[1].facce[5].colore[k], arancio_scuro[k]);
  keyboard('u', 0, 0);
  keyboard('u', 0, 0);
  ASSERT_EQ(trasparenza, 0);
  controlla(0.8f, "after u u");
}

struct CasoRiga {
  prova::SuperficieProva superficie;
  const char *riga;
  bool intera = false;          // drawn whole
  const char *non_intera = "";  // why a whole surface sent is not drawn
};

prova::SuperficieProva con_conti(prova::SuperficieProva s, std::uint32_t grezzi,
                                 std::uint32_t punti, std::uint32_t facce,
                                 std::uint32_t mappa, std::uint32_t scartate) {
  s.punti_grezzi = grezzi;
  s.punti_file = punti;
  s.facce_file = facce;
  s.facce_mappa = mappa;
  s.facce_scartate = scartate;
  return s;
}

TEST_F(File, UnaRigaDiceCosaSiÈAperto) {
  prova::SuperficieProva ettagono = poligono(7);
  // Triangulated by the reader into five triangles.
  ettagono.facce.clear();
  for (std::uint32_t k = 1; k + 1 < 7; k++)
    ettagono.facce.push_back(prova::faccia({0, k, k + 1}));
  // A square kept and a pentagon cut into three: four faces, not all of
  // them triangles, from the file's two.
  prova::SuperficieProva misto = poligono(4);
  for (const prova::PuntoProva &p : poligono(5).punti) misto.punti.push_back(p);
  for (std::uint32_t k = 1; k + 1 < 5; k++)
    misto.facce.push_back(prova::faccia({4, 4 + k, 5 + k}));
  misto = prova::come_nel_file(misto);
  misto.facce_file = 2;
  const CasoRiga casi[] = {
      {prova::cubo(), "curvalia: slot 1: cubo.off: 8 points, 6 faces\n"},
      {prova::piena(),
       "curvalia: slot 1: cubo.off: 34834 points, 69451 faces; simplified "
       "to 3000 points, 4000 faces, error 0.2 %\n"},
      // What the store cut, said of the file's faces; the points the
      // split at the creases adds are not the user's concern.
      {ettagono,
       "curvalia: slot 1: cubo.off: 7 points, 1 face (cut into 5 "
       "triangles)\n"},
      {misto,
       "curvalia: slot 1: cubo.off: 9 points, 2 faces (4 once some are cut "
       "into triangles)\n"},
      {con_conti(prova::cubo(), 24, 8, 6, 0, 0),
       "curvalia: slot 1: cubo.off: 24 points (8 once merged), 6 faces\n"},
      {con_conti(prova::cubo(), 8, 8, 6, 1, 2),
       "curvalia: slot 1: cubo.off: 8 points, 6 faces; 1 face gives a "
       "colour index and no colour map: it takes the object's colour; 2 "
       "faces of 1 or 2 corners skipped\n"},
      {con_conti(prova::cubo(), 8, 8, 6, 20, 1),
       "curvalia: slot 1: cubo.off: 8 points, 6 faces; 20 faces give a "
       "colour index and no colour map: they take the object's colour; 1 "
       "face of 1 or 2 corners skipped\n"},
      // Drawn whole, the store's proxy is named only where it is not the
      // file.
      {prova::cubo(), "curvalia: slot 1: cubo.off: 8 points, 6 faces\n", true},
      {prova::piena(),
       "curvalia: slot 1: cubo.off: 34834 points, 69451 faces; drawn whole, "
       "the store holds 3000 points, 4000 faces, error 0.2 %\n",
       true},
      {ettagono,
       "curvalia: slot 1: cubo.off: 7 points, 1 face (cut into 5 "
       "triangles)\n",
       true},
      {prova::piena(),
       "curvalia: slot 1: cubo.off: 34834 points, 69451 faces; not drawn "
       "whole: its 900 MiB are more than its share of 682 MiB; simplified to "
       "3000 points, 4000 faces, error 0.2 %\n",
       false, "its 900 MiB are more than its share of 682 MiB"},
      {ettagono,
       "curvalia: slot 1: cubo.off: 7 points, 1 face (cut into 5 "
       "triangles); not drawn whole: its reader took longer than 30 s\n",
       false, "its reader took longer than 30 s"},
  };
  for (const CasoRiga &c : casi) {
    decodifica(c.superficie);
    ::testing::internal::CaptureStderr();
    riferisci_superficie(1, "cubo.off", letta, c.intera, c.non_intera);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.riga);
  }
}

// A file of points or lines alone says which, from its whole surface;
// not drawn whole, that the store's box stands in for it. A file with
// faces is left to the surface's words.
TEST_F(File, LaRigaDiUnFileSenzaFacceDiceCosaTiene) {
  const flusso::TestataIntera punti =
                                  {1000, 0, 0, 0, 0, 0, flusso::SEGNO_PUNTI},
                              linee = {8, 0, 18, 0, 0, 18, flusso::SEGNO_LINEE},
                              linea = {2, 0, 1, 0, 0, 1, flusso::SEGNO_LINEE},
                              facce = {8, 12, 24, 0, 12, 24, 0};
  const char *const QUOTA = "its 900 MiB are more than its share of 682 MiB";
  const struct {
    std::uint32_t npunti, facce_file;
    const flusso::TestataIntera *intera;
    const char *non_intera;
    const char *riga;  // null: the surface's words
  } casi[] = {
      {1000, 0, &punti, "", "1000 points"},
      {8, 0, &linee, "", "8 points, 18 lines"},
      {2, 0, &linea, "", "2 points, 1 line"},
      {1000, 0, nullptr, QUOTA,
       "1000 points, no faces; not drawn whole: its 900 MiB are more than its "
       "share of 682 MiB; shown as the box around them"},
      {1000, 0, nullptr, "",
       "1000 points, no faces; not drawn whole; shown as the box around them"},
      {8, 6, &facce, "", nullptr},
      {8, 6, nullptr, QUOTA, nullptr},
  };
  for (const auto &c : casi) {
    prova::SuperficieProva s =
        con_conti(prova::cubo(), c.npunti, c.npunti, c.facce_file, 0, 0);
    decodifica(s);
    char testo[512] = "untouched";
    EXPECT_EQ(riassunto_senza_facce(letta, c.intera, c.non_intera, testo,
                                    sizeof testo),
              c.riga != nullptr);
    EXPECT_STREQ(testo, c.riga ? c.riga : "untouched");
  }
  // Cut to the room it is given.
  char stretto[7];
  ASSERT_TRUE(
      riassunto_senza_facce(letta, &linee, "", stretto, sizeof stretto));
  EXPECT_STREQ(stretto, "8 poin");
}

// With files the title names the selected object and follows every
// selection key; before files are named it stays the program's name.
TEST_F(File, IlTitoloNominaLOggettoScelto) {
  keyboard('1', 0, 0);
  EXPECT_STREQ(titolo_corrente(), "Curvalia");
  titolo_con_file();
  dichiara(1, prova::cubo());
  nomina_slot(1, "modelli/cube.off");
  dichiara(2, prova::tetraedro());
  nomina_slot(2, "/tmp/città.ply");
  const struct {
    char tasto;
    const char *titolo;
  } casi[] = {
      {'1', "Curvalia - 1: cube.off"}, {'2', "Curvalia - 2: città.ply"},
      {'3', "Curvalia - 3: (empty)"},  {'0', "Curvalia - 0: built-in surface"},
      {'1', "Curvalia - 1: cube.off"},
  };
  for (const auto &c : casi) {
    keyboard(c.tasto, 0, 0);
    EXPECT_STREQ(titolo_corrente(), c.titolo) << c.tasto;
  }
  file_in_caricamento = 2;
  keyboard('0', 0, 0);
  EXPECT_STREQ(titolo_corrente(),
               "Curvalia - 0: built-in surface - loading 2 files");
  file_in_caricamento = 0;
}

// What the desktop is given: _NET_WM_NAME, valid UTF-8 whatever bytes a
// file's name holds (a Latin-1 letter, a line end, a turn of direction),
// and cut between characters however long the name; WM_NAME its ASCII.
// Last in this file: it takes the window over as the program does.
TEST_F(File, IlTitoloDellaFinestraÈUTF8ValidoConOgniNome) {
  prepara_finestra();
  Display *schermo = glXGetCurrentDisplay();
  const Window finestra = glXGetCurrentDrawable();
  const auto utf8 = [&] {
    XSync(schermo, False);
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char *dati = nullptr;
    std::string titolo;
    if (XGetWindowProperty(
            schermo, finestra, XInternAtom(schermo, "_NET_WM_NAME", False), 0,
            MAX_TITOLO, False, XInternAtom(schermo, "UTF8_STRING", False),
            &tipo, &formato, &n, &resto, &dati) == Success &&
        dati != nullptr) {
      titolo.assign(reinterpret_cast<const char *>(dati), n);
      XFree(dati);
    }
    return titolo;
  };
  const auto ascii = [&] {
    char *nome = nullptr;
    std::string titolo;
    if (XFetchName(schermo, finestra, &nome) && nome != nullptr) {
      titolo = nome;
      XFree(nome);
    }
    return titolo;
  };
  std::string lungo;
  for (int i = 0; i < 300; i++) lungo += "日";
  struct {
    std::string percorso, titolo, ascii;
  } casi[] = {
      {"/tmp/caff\xe8\nbar\u202e.off", "Curvalia - 1: caff??bar?.off",
       "Curvalia - 1: caff??bar?.off"},
      {"/tmp/città.off", "Curvalia - 1: città.off", "Curvalia - 1: citt?.off"},
      {"/tmp/" + lungo, "Curvalia - 1: " + lungo.substr(0, 3 * 198) + "...",
       "Curvalia - 1: " + std::string(198, '?') + "..."},
  };
  titolo_con_file();
  dichiara(1, prova::cubo());
  for (const auto &c : casi) {
    nomina_slot(1, c.percorso.c_str());
    keyboard('1', 0, 0);
    EXPECT_EQ(utf8(), c.titolo);
    EXPECT_EQ(ascii(), c.ascii);
  }
}

}  // namespace
