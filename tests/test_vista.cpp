// The viewer shell in a real GLUT window: the state init sets, the
// projection resize builds, what a frame sends (GL feedback) and what it
// shows (the front buffer).
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "funzioni_tastiera.h"
#include "gl_finestra.h"
#include "matrice_identita.h"
#include "supporto_viewer.h"
#include "vista.h"

namespace {

// Suites named for what they test; every test starts from the program's
// start state.
using Avvio = StatoIniziale;
using Ridimensionamento = StatoIniziale;
using Quadro = StatoIniziale;
using Schermo = StatoIniziale;

// The frame's fixed values as the tests expect them, written here apart
// from the program's own so that a change to those shows.
constexpr double OCCHIO_ATTESO = 50.0;
constexpr double PAVIMENTO_ATTESO = -18.0;
constexpr double SOLLEVA_ATTESO = 0.1;
const float GRIGIO_OMBRA[4] = {0.1f, 0.1f, 0.1f, 1.0f};

// Eye coordinates come back through float window coordinates.
constexpr double TOLLERANZA = 1e-3;
// Lit colours come back as floats from Mesa's lighting.
constexpr float TOLLERANZA_COLORE = 1e-4f;
// Light 1 and the default global ambient light: a material lit square on
// by light 1 shows 0.2 + 0.6 of itself, one turned away 0.2.
constexpr float PIENA_LUCE = 0.8f;
constexpr float SOLO_AMBIENTE = 0.2f;

struct Prospettiva {
  double aspetto, campo_gradi, vicino, lontano;
};

// gluPerspective's matrix read back into its four arguments.
Prospettiva leggi_prospettiva(void) {
  double p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  return {p[5] / p[0], 2.0 * std::atan(1.0 / p[5]) * 180.0 / M_PI,
          p[14] / (p[10] - 1.0), p[14] / (p[10] + 1.0)};
}

// GL keeps the matrix in single precision.
void attendi_prospettiva(double aspetto) {
  const Prospettiva p = leggi_prospettiva();
  EXPECT_NEAR(p.aspetto, aspetto, 1e-6 * aspetto);
  EXPECT_NEAR(p.campo_gradi, 45.0, 1e-5);
  EXPECT_NEAR(p.vicino, 1.0, 1e-5);
  EXPECT_NEAR(p.lontano, 1000.0, 1.0);
}

int intero(GLenum nome) {
  GLint valore;
  glGetIntegerv(nome, &valore);
  return valore;
}

void attendi_viewport(int w, int h) {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], w);
  EXPECT_EQ(v[3], h);
}

void attendi_colore(const float *letto, const float *materiale, float luce,
                    const char *cosa) {
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(letto[c], luce * materiale[c], TOLLERANZA_COLORE)
        << cosa << ", component " << c;
  EXPECT_NEAR(letto[3], materiale[3], TOLLERANZA_COLORE) << cosa << ", alpha";
}

// True if some vertex of the primitive lies at (x, y, z).
bool contiene(const Primitiva &p, double x, double y, double z) {
  for (const Vertice &v : p.vertici)
    if (std::fabs(v.x - x) < TOLLERANZA && std::fabs(v.y - y) < TOLLERANZA &&
        std::fabs(v.z - z) < TOLLERANZA)
      return true;
  return false;
}

const double *posizione(int slot, int f, int i) {
  const Poliedro &p = ElencoPoliedri[slot];
  return p.punti_trasf[p.facce[f].vertici[i]].coord;
}

int vertici_totali(int slot) {
  int n = 0;
  for (int f = 0; f < ElencoPoliedri[slot].nfacce; f++)
    n += ElencoPoliedri[slot].facce[f].nvertici;
  return n;
}

// ------------------------------------------------------------ start-up

// Where every run starts: the first slot selected, shadows on, edge lines
// and transparency off, and the left button counted as held until it is
// first released.
TEST_F(Avvio, OgniGlobaleParteDalSuoValore) {
  const struct {
    const char *nome;
    double valore, atteso;
  } globali[] = {{"screen_width", double(screen_width), 1000},
                 {"screen_height", double(screen_height), 660},
                 {"p_target", double(p_target), 0},
                 {"ombra", double(ombra), 1},
                 {"bordi", double(bordi), 0},
                 {"trasparenza", double(trasparenza), 0},
                 {"alpha", alpha, 0.8},
                 {"distanza", distanza, 1.0},
                 {"sinistro", double(sinistro), 1},
                 {"destro", double(destro), 0},
                 {"centrale", double(centrale), 0},
                 {"old_mouX", old_mouX, 0},
                 {"old_mouY", old_mouY, 0},
                 {"new_mouX", new_mouX, 0},
                 {"new_mouY", new_mouY, 0},
                 {"m", double(m), 0}};
  for (const auto &g : globali) EXPECT_EQ(g.valore, g.atteso) << g.nome;
}

// ---------------------------------------------------------------- init

// init sets every state it owns whatever was there before.
TEST_F(Avvio, InitSetsTheWholeFixedState) {
  glClearColor(1, 0, 0, 1);
  glShadeModel(GL_FLAT);
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_LIGHT1);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glViewport(0, 0, 10, 10);
  glMatrixMode(GL_MODELVIEW);
  init();

  GLfloat v[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
  EXPECT_FLOAT_EQ(v[0], 0.5f);
  EXPECT_FLOAT_EQ(v[1], 0.5f);
  EXPECT_FLOAT_EQ(v[2], 0.5f);
  EXPECT_FLOAT_EQ(v[3], 0.0f);
  EXPECT_EQ(intero(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(intero(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(intero(GL_BLEND_DST), GL_ONE);

  struct Atteso {
    GLenum parametro;
    GLfloat valore[4];
  };
  // Ambient and specular keep the defaults of a light other than 0.
  const Atteso luce[] = {{GL_DIFFUSE, {0.6f, 0.6f, 0.6f, 1.0f}},
                         {GL_POSITION, {0.0f, -10.0f, -5.0f, 0.0f}},
                         {GL_AMBIENT, {0.0f, 0.0f, 0.0f, 1.0f}},
                         {GL_SPECULAR, {0.0f, 0.0f, 0.0f, 1.0f}}};
  for (const Atteso &a : luce) {
    glGetLightfv(GL_LIGHT1, a.parametro, v);
    for (int c = 0; c < 4; c++)
      EXPECT_FLOAT_EQ(v[c], a.valore[c]) << "parameter " << a.parametro;
  }
  glGetLightfv(GL_LIGHT1, GL_CONSTANT_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  glGetLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);

  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  for (int l = 0; l < 8; l++)
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + l), l == 1 ? GL_TRUE : GL_FALSE)
        << "light " << l;
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(intero(GL_LIGHT_MODEL_TWO_SIDE), GL_FALSE);

  attendi_viewport(1000, 660);
  GLint modi[2];
  glGetIntegerv(GL_POLYGON_MODE, modi);
  EXPECT_EQ(modi[0], GL_FILL);
  EXPECT_EQ(modi[1], GL_FILL);
  EXPECT_EQ(intero(GL_MATRIX_MODE), GL_PROJECTION);
  attendi_prospettiva(1000.0 / 660.0);
}

// A zero height would make the aspect infinite; 1 stands in for it.
TEST_F(Avvio, InitWithZeroHeightKeepsAValidProjection) {
  screen_width = 640;
  screen_height = 0;
  init();
  attendi_viewport(640, 0);
  attendi_prospettiva(640.0);
}

// -------------------------------------------------------------- resize

TEST_F(Ridimensionamento, ResizeStoresTheSizeAndRebuildsTheProjection) {
  struct Caso {
    int w, h;
    double aspetto;
  } casi[] = {{800, 600, 800.0 / 600.0},
              {1000, 660, 1000.0 / 660.0},
              {1280, 300, 1280.0 / 300.0},
              {300, 1280, 300.0 / 1280.0},
              {1, 1, 1.0},
              {640, 0, 640.0}};
  for (const Caso &c : casi) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    glMatrixMode(GL_MODELVIEW);
    const int prima = ridisegni();
    resize(c.w, c.h);
    EXPECT_EQ(screen_width, c.w);
    EXPECT_EQ(screen_height, c.h);
    attendi_viewport(c.w, c.h);
    attendi_prospettiva(c.aspetto);
    EXPECT_EQ(intero(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(ridisegni(), prima + 1);
  }
}

TEST_F(Ridimensionamento, ResizeClearsTheWindow) {
  const double centro[3] = {0, 0, 0};
  dichiara_poligono(1, 10, centro, 6, 'g', 1);
  display();
  ASSERT_GT(leggi_pixel(500, 330).g, 150);
  resize(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  glFinish();
  EXPECT_EQ(leggi_pixel(500, 330).g, 128);
}

// GLUT's reshape of a real window reaches resize with the new size.
TEST_F(Ridimensionamento, ResizeFollowsTheWindow) {
  auto attendi_larghezza = [](int w) {
    for (int i = 0; i < 200 && screen_width != w; i++) {
      pompa_eventi(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  glutReshapeFunc(resize);
  glutReshapeWindow(800, 500);
  attendi_larghezza(800);
  EXPECT_EQ(screen_width, 800);
  EXPECT_EQ(screen_height, 500);
  attendi_viewport(800, 500);
  attendi_prospettiva(800.0 / 500.0);

  glutReshapeWindow(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  attendi_larghezza(LARGHEZZA_FINESTRA);
  EXPECT_EQ(screen_height, ALTEZZA_FINESTRA);
  glutReshapeFunc([](int, int) {});
  // Mesa takes up a window's new size at a frame of its own choosing; the
  // tests after this one read pixels from all of it.
  for (int i = 0; i < 200; i++) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const Pixel angolo =
        leggi_pixel(LARGHEZZA_FINESTRA - 1, ALTEZZA_FINESTRA - 1);
    if (angolo.r == 128 && angolo.g == 128 && angolo.b == 128) break;
    pompa_eventi(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// ------------------------------------------------------------- a frame

TEST_F(Quadro, AFrameSetsItsViewAndLeavesTheLoopIndexAtFour) {
  glLineWidth(3.0f);
  m = 17;
  const std::vector<Primitiva> frame = cattura_frame();
  EXPECT_TRUE(frame.empty());
  EXPECT_EQ(m, MAX_POLIEDRI);
  EXPECT_EQ(intero(GL_MATRIX_MODE), GL_MODELVIEW);
  double mv[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  // GL's order is by columns: the step back is the last column's z.
  double atteso[16];
  std::memcpy(atteso, IDENTITA, sizeof atteso);
  atteso[14] = -OCCHIO_ATTESO;
  for (int i = 0; i < 16; i++) EXPECT_EQ(mv[i], atteso[i]) << i;
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  GLfloat larghezza;
  glGetFloatv(GL_LINE_WIDTH, &larghezza);
  EXPECT_EQ(larghezza, 1.0f);
}

// Only a finished slot is drawn: declared points and faces count for
// nothing until creapoliedro sets the counts.
TEST_F(Quadro, EmptyAndUnfinishedSlotsDrawNothing) {
  creapunto(2, 0, 0, 0, 0, 0, 0, 1);
  creapunto(2, 1, 1, 0, 0, 0, 0, 1);
  creapunto(2, 2, 0, 1, 0, 0, 0, 1);
  creafaccia3(2, 0, 0, 1, 2, 'r');
  proiezione_nota();
  EXPECT_TRUE(cattura_frame().empty());
  EXPECT_EQ(m, 4);
}

// What the built-in surface sends for every setting of the three
// switches. Feedback splits polygons into triangles, so the counts are
// taken from the store: every face gives n - 2 triangles, its shadow as
// many again, and n edge lines when they are drawn.
TEST_F(Quadro, BuiltInSurfaceCountsPerSetting) {
  inizializza_poliedro();
  const Poliedro &p = ElencoPoliedri[0];
  ASSERT_GT(p.nfacce, 0);
  ASSERT_NE(p.smussato, 0);
  const int vertici = vertici_totali(0);
  const int triangoli = vertici - 2 * p.nfacce;
  proiezione_nota();
  for (int o = 0; o <= 1; o++)
    for (int b = 0; b <= 1; b++)
      for (int s = 0; s <= 1; s++) {
        SCOPED_TRACE(testing::Message()
                     << "ombra " << o << ", bordi " << b << ", smussato " << s);
        ombra = o;
        bordi = b;
        ElencoPoliedri[0].smussato = s;
        const std::vector<Primitiva> frame = cattura_frame();
        EXPECT_EQ(conta_triangoli(frame), triangoli * (o == 1 ? 2 : 1));
        EXPECT_EQ(conta_linee(frame), (s == 0 || b == 1) ? vertici : 0);
      }
}

TEST_F(Quadro, BuiltInSurfaceFigures) {
  inizializza_poliedro();
  if (ElencoPoliedri[0].nfacce != 2176)
    GTEST_SKIP() << "the built-in surface is not the 2176-triangle one";
  proiezione_nota();
  std::vector<Primitiva> frame = cattura_frame();
  EXPECT_EQ(frame.size(), 4352u);
  for (const Primitiva &p : frame) EXPECT_EQ(p.vertici.size(), 3u);
  ombra = 0;
  EXPECT_EQ(cattura_frame().size(), 2176u);
  ombra = 1;
  bordi = 1;
  frame = cattura_frame();
  EXPECT_EQ(conta_triangoli(frame), 4352);
  EXPECT_EQ(conta_linee(frame), 6528);
  // Through the program's own projection nothing of it is clipped.
  init();
  frame = cattura_frame();
  EXPECT_EQ(frame.size(), 4352u + 6528u);
  EXPECT_EQ(conta_triangoli(frame), 4352);
}

// Every face of the turned surface is drawn where its transformed points
// are, then its shadow straight below on y = -18, lit by ambient light
// only since its normal faces away from light 1.
TEST_F(Quadro, FacesThenShadowsFromTheTransformedPoints) {
  inizializza_poliedro();
  Ruota_oggetto(0.4, -0.7, 0);
  ApplicaTrasformazioni(0);
  proiezione_nota();
  const std::vector<Primitiva> frame = cattura_frame();
  const Poliedro &p = ElencoPoliedri[0];
  ASSERT_EQ(int(frame.size()), 2 * p.nfacce);
  for (int f = 0; f < p.nfacce; f++) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const Primitiva &faccia = frame[2 * f], &ombra_f = frame[2 * f + 1];
    for (int i = 0; i < 3; i++) {
      const double *q = posizione(0, f, i);
      EXPECT_TRUE(contiene(faccia, q[0], q[1], q[2]));
      EXPECT_TRUE(contiene(ombra_f, q[0], PAVIMENTO_ATTESO, q[2]));
    }
    for (const Vertice &v : faccia.vertici)
      EXPECT_NEAR(v.colore[3], p.facce[f].colore[3], TOLLERANZA_COLORE);
    for (const Vertice &v : ombra_f.vertici)
      attendi_colore(v.colore, GRIGIO_OMBRA, SOLO_AMBIENTE, "shadow");
    if (HasFailure()) return;
  }
}

TEST_F(Quadro, AFaceBelowTheFloorCastsItsShadowUpOntoIt) {
  const double sotto[3] = {2, -25, 1};
  dichiara_poligono(1, 4, sotto, 3, 'o', 1);
  proiezione_nota();
  const std::vector<Primitiva> frame = cattura_frame();
  ASSERT_EQ(conta_triangoli(frame), 4);
  for (int t = 2; t < 4; t++)
    for (const Vertice &v : frame[t].vertici)
      EXPECT_NEAR(v.y, PAVIMENTO_ATTESO, 1e-9);
  for (int i = 0; i < 4; i++) {
    const double *q = posizione(1, 0, i);
    EXPECT_TRUE(contiene(frame[2], q[0], PAVIMENTO_ATTESO, q[2]) ||
                contiene(frame[3], q[0], PAVIMENTO_ATTESO, q[2]))
        << "vertex " << i;
  }
}

// A face of n vertices gives n lines, each its own pair, from vertex j to
// vertex j + 1 and last the closing one back to vertex 0, lifted by 0.1
// towards the eye.
class Bordi : public StatoIniziale, public testing::WithParamInterface<int> {};

TEST_P(Bordi, AnNVertexFaceGivesNLiftedLines) {
  const int n = GetParam();
  const double centro[3] = {1, 2, 3};
  dichiara_poligono(1, n, centro, 4, 'y', 0);
  proiezione_nota();
  const std::vector<Primitiva> frame = cattura_frame();
  ASSERT_EQ(int(frame.size()), 2 * (n - 2) + n);
  EXPECT_EQ(conta_triangoli(frame), 2 * (n - 2));
  const Faccia &f = ElencoPoliedri[1].facce[0];
  for (int j = 0; j < n; j++) {
    const Primitiva &linea = frame[2 * (n - 2) + j];
    ASSERT_TRUE(linea.linea);
    const double *da = posizione(1, 0, j), *a = posizione(1, 0, (j + 1) % n);
    EXPECT_NEAR(linea.vertici[0].x, da[0], TOLLERANZA) << j;
    EXPECT_NEAR(linea.vertici[0].y, da[1], TOLLERANZA) << j;
    EXPECT_NEAR(linea.vertici[0].z, da[2] + SOLLEVA_ATTESO, TOLLERANZA) << j;
    EXPECT_NEAR(linea.vertici[1].x, a[0], TOLLERANZA) << j;
    EXPECT_NEAR(linea.vertici[1].y, a[1], TOLLERANZA) << j;
    EXPECT_NEAR(linea.vertici[1].z, a[2] + SOLLEVA_ATTESO, TOLLERANZA) << j;
    // After the shadow the current normal is (0, 1, 0), away from the light.
    attendi_colore(linea.vertici[0].colore, f.colore_bordo, SOLO_AMBIENTE,
                   "edge");
  }
}

INSTANTIATE_TEST_SUITE_P(OgniFaccia, Bordi, testing::Values(3, 4, 5, 6, 8, 10));

// Edge lines send no normal: they are lit with the one the shadow, or
// else the face's last vertex, left current.
TEST_F(Quadro, EdgeLinesTakeTheNormalLeftCurrent) {
  // The face and its first two vertices face light 1 square on; its last
  // vertex, point 1, faces straight up.
  creapunto(1, 0, -4, 0, 0, 0, -2, -1);
  creapunto(1, 1, 4, 0, 0, 0, 1, 0);
  creapunto(1, 2, 0, 2, -4, 0, -2, -1);
  creafaccia3(1, 0, 0, 2, 1, 'l');
  struct Caso {
    int ombra, smussato;
    float luce_bordi;
  } casi[] = {{1, 0, SOLO_AMBIENTE},
              {1, 1, SOLO_AMBIENTE},
              {0, 0, PIENA_LUCE},  // the face normal faces the light
              {0, 1, SOLO_AMBIENTE}};
  proiezione_nota();
  for (const Caso &c : casi) {
    SCOPED_TRACE(testing::Message()
                 << "ombra " << c.ombra << ", smussato " << c.smussato);
    creapoliedro(1, 3, 1, c.smussato);
    ombra = c.ombra;
    bordi = 1;
    const std::vector<Primitiva> frame = cattura_frame();
    ASSERT_EQ(conta_linee(frame), 3);
    for (const Primitiva &p : frame)
      if (p.linea)
        attendi_colore(p.vertici[1].colore,
                       ElencoPoliedri[1].facce[0].colore_bordo, c.luce_bordi,
                       "edge");
  }
}

// A smooth slot lights every vertex with its point's normal, a flat one
// with the face's normal.
TEST_F(Quadro, SmoothUsesPointNormalsFlatTheFaceNormal) {
  creapunto(1, 0, -4, 0, 0, 0, -2, -1);
  creapunto(1, 1, 4, 0, 0, 0, 1, 0);
  creapunto(1, 2, 0, 2, -4, 0, -2, -1);
  creafaccia3(1, 0, 0, 2, 1, 'w');
  ombra = 0;
  proiezione_nota();
  const float *colore = ElencoPoliedri[1].facce[0].colore;
  for (int s = 0; s <= 1; s++) {
    SCOPED_TRACE(testing::Message() << "smussato " << s);
    creapoliedro(1, 3, 1, s);
    const std::vector<Primitiva> frame = cattura_frame();
    ASSERT_FALSE(frame.empty());
    for (const Vertice &v : frame[0].vertici) {
      const bool su = std::fabs(v.x - 4.0) < TOLLERANZA;
      attendi_colore(v.colore, colore,
                     (s == 1 && su) ? SOLO_AMBIENTE : PIENA_LUCE, "vertex");
    }
  }
}

// Every filled slot is drawn, in slot order, and every primitive takes
// the material set in its own pair.
TEST_F(Quadro, EverySlotInOrderEachPrimitiveWithItsOwnMaterial) {
  const double a[3] = {-8, 0, 0}, b[3] = {8, 0, 0};
  dichiara_poligono(3, 3, a, 3, 'b', 0);
  dichiara_poligono(1, 3, b, 3, 'r', 0);
  proiezione_nota();
  const std::vector<Primitiva> frame = cattura_frame();
  ASSERT_EQ(frame.size(), 10u);
  const int slot_di[2] = {1, 3};
  for (int k = 0; k < 2; k++) {
    const Faccia &f = ElencoPoliedri[slot_di[k]].facce[0];
    const Primitiva *p = &frame[5 * k];
    EXPECT_GT(p[0].vertici[0].x * (k == 0 ? 1 : -1), 0.0) << "slot order";
    for (const Vertice &v : p[0].vertici)
      attendi_colore(v.colore, f.colore, PIENA_LUCE, "face");
    for (const Vertice &v : p[1].vertici)
      attendi_colore(v.colore, GRIGIO_OMBRA, SOLO_AMBIENTE, "shadow");
    for (int j = 2; j < 5; j++)
      attendi_colore(p[j].vertici[0].colore, f.colore_bordo, SOLO_AMBIENTE,
                     "edge");
  }
}

// --------------------------------------------------------------- pixels

// The whole window as the tests keep it, at the size it was opened with.
struct Immagine {
  static constexpr int LARGHEZZA = LARGHEZZA_FINESTRA;
  static constexpr int ALTEZZA = ALTEZZA_FINESTRA;
  std::vector<unsigned char> rgb;
  const unsigned char *at(int x, int y) const {
    return &rgb[3 * (y * LARGHEZZA + x)];
  }
};

Immagine leggi_finestra(void) {
  Immagine i;
  i.rgb.resize(Immagine::LARGHEZZA * Immagine::ALTEZZA * 3);
  glFinish();
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Immagine::LARGHEZZA, Immagine::ALTEZZA, GL_RGB,
               GL_UNSIGNED_BYTE, i.rgb.data());
  return i;
}

void attendi_pixel(Pixel p, int r, int g, int b, const char *cosa) {
  EXPECT_NEAR(p.r, r, 1) << cosa;
  EXPECT_NEAR(p.g, g, 1) << cosa;
  EXPECT_NEAR(p.b, b, 1) << cosa;
}

// A green decagon facing light 1, seen through the program's own
// projection: the grey background, the lit face in the middle, and its
// shadow, which the perspective puts low in the window.
TEST_F(Schermo, PixelsShowBackgroundLitFaceAndShadow) {
  const double centro[3] = {0, 0, 0};
  dichiara_poligono(1, 10, centro, 6, 'g', 1);
  display();
  glFinish();
  attendi_pixel(leggi_pixel(10, 650), 128, 128, 128, "background");
  attendi_pixel(leggi_pixel(990, 10), 128, 128, 128, "background");
  attendi_pixel(leggi_pixel(500, 330), 41, 163, 41, "lit green face");
  // (0, -18, 0) lies 50 in front of the eye: tan(22.5°) * 50 = 20.71 above
  // the floor is the window's top, so the floor's centre is row 43.
  attendi_pixel(leggi_pixel(500, 43), 5, 5, 5, "shadow");
  attendi_pixel(leggi_pixel(500, 120), 128, 128, 128, "between the two");

  ombra = 0;
  display();
  glFinish();
  attendi_pixel(leggi_pixel(500, 43), 128, 128, 128, "no shadow");
  attendi_pixel(leggi_pixel(500, 330), 41, 163, 41, "lit green face");
}

// In transparency mode every primitive is added onto what is behind it,
// weighted by its alpha: the face at 0.75 over the grey, the opaque shadow
// in full.
TEST_F(Schermo, PixelsInTransparencyModeAddUp) {
  const double centro[3] = {0, 0, 0};
  dichiara_poligono(1, 10, centro, 6, 'g', 1);
  keyboard('j', 0, 0);
  display();
  glFinish();
  attendi_pixel(leggi_pixel(10, 650), 128, 128, 128, "background");
  // 0.5 + 0.75 * 0.8 * 0.5 of green on the grey.
  attendi_pixel(leggi_pixel(500, 330), 128, 204, 128, "face");
  // 0.5 + 0.2 * 0.1.
  attendi_pixel(leggi_pixel(500, 43), 133, 133, 133, "shadow");
}

// The built-in surface as the program shows it: green, with a dark shadow
// below it on a grey background, and no shadow once it is switched off.
TEST_F(Schermo, PixelsOfTheBuiltInSurface) {
  inizializza_poliedro();
  struct Conteggio {
    long grigi = 0, verdi = 0, ombra = 0;
    double riga_verdi = 0, riga_ombra = 0;
  };
  auto conta = []() {
    display();
    const Immagine im = leggi_finestra();
    Conteggio c;
    for (int y = 0; y < Immagine::ALTEZZA; y++)
      for (int x = 0; x < Immagine::LARGHEZZA; x++) {
        const unsigned char *p = im.at(x, y);
        if (p[0] >= 127 && p[0] <= 128 && p[1] == p[0] && p[2] == p[0]) {
          c.grigi++;
        } else if (p[1] > 2 * p[0] && p[1] > 2 * p[2] && p[1] > 20) {
          c.verdi++;
          c.riga_verdi += y;
        } else if (p[0] <= 8 && p[1] <= 8 && p[2] <= 8) {
          c.ombra++;
          c.riga_ombra += y;
        }
      }
    return c;
  };
  const Conteggio con = conta();
  EXPECT_GT(con.grigi, long(Immagine::LARGHEZZA) * Immagine::ALTEZZA / 2);
  ASSERT_GT(con.verdi, 1000);
  ASSERT_GT(con.ombra, 1000);
  EXPECT_LT(con.riga_ombra / con.ombra, con.riga_verdi / con.verdi);

  ombra = 0;
  const Conteggio senza = conta();
  EXPECT_EQ(senza.ombra, 0);
  EXPECT_GE(senza.verdi, con.verdi);
}

}  // namespace
