// A file slot drawn from its whole surface: the same pixels as the store's
// proxy of the same surface through every key, colours that vary inside a
// face, the coarser level while the surface moves, and an open surface lit
// on whichever side faces the viewer.
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "flusso_prova.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_intere.h"
#include "funzioni_movimento.h"
#include "funzioni_tastiera.h"
#include "gl_finestra.h"
#include "supporto_viewer.h"
#include "vista.h"

namespace {

flusso::SuperficieLetta letta;  // too big for a test's stack

class Intere : public StatoIniziale {
 protected:
  void SetUp() override {
    StatoIniziale::SetUp();
    inizializza_poliedro();
  }
};

void dichiara(int slot, const prova::SuperficieProva &s) {
  prova::Byte b;
  prova::metti_superficie(b, s);
  char motivo[256];
  ASSERT_EQ(flusso::decodifica_lettore(b.data(), b.size(), letta, motivo,
                                       sizeof motivo),
            flusso::ESITO_SUPERFICIE)
      << motivo;
  dichiara_superficie(slot, letta);
}

// The level goes into the slot as its payload would arrive from a reader.
void installa(int slot, const prova::InteraProva &d, Livello livello) {
  const prova::Byte payload = prova::payload_intera(d);
  char motivo[256];
  unsigned char *dove = prepara_livello(slot, livello, payload.size(),
                                        1ull << 32, motivo, sizeof motivo);
  ASSERT_NE(dove, nullptr) << motivo;
  std::memcpy(dove, payload.data(), payload.size());
  ASSERT_TRUE(accetta_livello(slot, livello, motivo, sizeof motivo)) << motivo;
}

// Placed where dichiara_superficie placed the store's proxy of letta.
void colloca_come_il_proxy(int slot) {
  double centro[3], media[3], raggio;
  posizione_slot(slot, centro);
  centro_e_raggio(letta.punti, letta.npunti, media, raggio);
  colloca_livelli(slot, centro, ElencoPoliedri[0].raggio / raggio, media);
}

// A sphere of quads with triangle fans at its poles, smooth.
prova::SuperficieProva sfera(int paralleli, int meridiani) {
  prova::SuperficieProva s;
  s.punti.push_back(prova::punto(0, 0, 1));
  for (int i = 1; i < paralleli; i++)
    for (int j = 0; j < meridiani; j++) {
      const double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
      s.punti.push_back(prova::punto(std::sin(t) * std::cos(f),
                                     std::sin(t) * std::sin(f), std::cos(t)));
    }
  s.punti.push_back(prova::punto(0, 0, -1));
  const auto p = [&](int i, int j) {
    return std::uint32_t(1 + (i - 1) * meridiani + (j % meridiani));
  };
  const std::uint32_t sud = std::uint32_t(s.punti.size() - 1);
  for (int j = 0; j < meridiani; j++) {
    s.facce.push_back(prova::faccia({0, p(1, j + 1), p(1, j)}));
    for (int i = 1; i + 1 < paralleli; i++)
      s.facce.push_back(
          prova::faccia({p(i, j), p(i, j + 1), p(i + 1, j + 1), p(i + 1, j)}));
    s.facce.push_back(
        prova::faccia({sud, p(paralleli - 1, j), p(paralleli - 1, j + 1)}));
  }
  return prova::come_nel_file(s);
}

// A cube whose faces each have their points and a colour of their own.
prova::SuperficieProva cubo_colorato() {
  const prova::SuperficieProva c = prova::cubo();
  prova::SuperficieProva s;
  const float colori[6][3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f},
                              {0.1f, 0.1f, 0.9f}, {0.9f, 0.9f, 0.1f},
                              {0.1f, 0.9f, 0.9f}, {0.9f, 0.1f, 0.9f}};
  for (int f = 0; f < 6; f++) {
    prova::FacciaProva faccia = c.facce[f];
    for (std::uint32_t k = 0; k < 4; k++) {
      prova::PuntoProva q = c.punti[faccia.vertici[k]];
      faccia.vertici[k] = std::uint32_t(s.punti.size());
      s.punti.push_back(q);
    }
    // Faces 4 and 5 keep the slot's colour.
    // Each corner takes the face's own direction, as the reader splits a
    // cube's corners at its creases.
    const double *a = s.punti[faccia.vertici[0]].coord,
                 *b = s.punti[faccia.vertici[1]].coord,
                 *e = s.punti[faccia.vertici[2]].coord;
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                 v[3] = {e[0] - a[0], e[1] - a[1], e[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    for (std::uint32_t k = 0; k < 4; k++)
      std::memcpy(s.punti[faccia.vertici[k]].normale, n, sizeof n);
    faccia.colorata = f < 4;
    for (int j = 0; j < 3; j++) faccia.rgb[j] = f < 4 ? colori[f][j] : 0.0f;
    s.facce.push_back(faccia);
  }
  s.colorata = 1;
  s.smussato = 1;
  return prova::come_nel_file(s);
}

std::vector<unsigned char> leggi_finestra(void) {
  std::vector<unsigned char> p(3 * LARGHEZZA_FINESTRA * ALTEZZA_FINESTRA);
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA, GL_RGB,
               GL_UNSIGNED_BYTE, p.data());
  return p;
}

std::vector<unsigned char> frame(void) {
  display();
  glFinish();
  return leggi_finestra();
}

// Pixels whose colour differs by more than soglia in some channel.
int diversi(const std::vector<unsigned char> &a,
            const std::vector<unsigned char> &b, int soglia) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); i += 3)
    for (int k = 0; k < 3; k++)
      if (std::abs(int(a[i + k]) - int(b[i + k])) > soglia) {
        n++;
        break;
      }
  return n;
}

struct Passo {
  const char *nome;
  void (*fai)(void);
};

// Every key of the slot's own motion and of the frame's switches, in turn
// on the state the steps before left.
const Passo PASSI[] = {
    {"at start", [] {}},
    {"turned",
     [] { keyboard_s(GLUT_KEY_UP, 0, 0), keyboard_s(GLUT_KEY_LEFT, 0, 0); }},
    {"scaled", [] { keyboard('q', 0, 0), keyboard('q', 0, 0); }},
    {"moved",
     [] {
       const double t[3] = {-2.0, 1.0, 3.0};
       Trasla_oggetto(t, 1, 1);
       ApplicaTrasformazioni(1);
     }},
    {"edge lines", [] { keyboard('b', 0, 0); }},
    {"no shadow", [] { keyboard('o', 0, 0); }},
    {"reset", [] { keyboard('r', 0, 0), keyboard('o', 0, 0); }},
    {"transparent", [] { keyboard('j', 0, 0), keyboard('j', 0, 0); }},
    {"transparent, edge lines off", [] { keyboard('b', 0, 0); }},
    {"opaque again", [] { keyboard('u', 0, 0), keyboard('u', 0, 0); }},
};

// The same surface drawn from the store and drawn whole, after every
// step: the two differ only where a triangle's edge rounds to another
// pixel.
void confronta_col_proxy(const prova::SuperficieProva &s) {
  dichiara(1, s);
  keyboard('1', 0, 0);
  const prova::InteraProva d = prova::intera_di(s);
  for (const Passo &passo : PASSI) {
    SCOPED_TRACE(passo.nome);
    passo.fai();
    scarta_livelli(1);
    const std::vector<unsigned char> proxy = frame();
    const int nfacce = ElencoPoliedri[1].nfacce;
    ElencoPoliedri[1].nfacce = 0;
    const int oggetto = diversi(proxy, frame(), 0);
    ElencoPoliedri[1].nfacce = nfacce;
    installa(1, d, LIVELLO_INTERO);
    colloca_come_il_proxy(1);
    ASSERT_TRUE(disegnata_da_livelli(1));
    const std::vector<unsigned char> intera = frame();
    EXPECT_GT(oggetto, 2000);
    if (bordi == 0) {
      // One pixel in a hundred of the object's, at most, and none by much
      // but along a triangle's edge.
      EXPECT_LE(diversi(proxy, intera, 2), oggetto / 100);
      EXPECT_LE(diversi(proxy, intera, 40), oggetto / 200);
      continue;
    }
    // The edge lines are where the store's are, but each is lit with the
    // normals of its own ends, not with its face's last corner's when no
    // shadow is drawn, and where two faces of different colour meet, the
    // line may take the colour of either. Without them the store's frame
    // would be much further from the whole one.
    keyboard('b', 0, 0);
    const std::vector<unsigned char> senza_linee = frame();
    keyboard('b', 0, 0);
    EXPECT_LE(2 * diversi(proxy, intera, 40), diversi(proxy, senza_linee, 40));
    EXPECT_LE(diversi(proxy, intera, 2), oggetto / 20);
  }
}

TEST_F(Intere, UnaSuperficieDisegnataInteraÈIlSuoProxy) {
  confronta_col_proxy(sfera(12, 24));
}

TEST_F(Intere, IColoriDelFileSonoQuelliDelProxy) {
  confronta_col_proxy(cubo_colorato());
}

// A square whose corners are red, green, blue and white: drawn whole, its
// colour runs smoothly across both triangles, with no step at the
// diagonal between them, as no colour per face could.
TEST_F(Intere, IColoriDeiPuntiSiFondonoDentroOgniFaccia) {
  prova::SuperficieProva quadrato;
  quadrato.punti = {{{-1, -1, 0}, {0, 0, -1}},
                    {{1, -1, 0}, {0, 0, -1}},
                    {{1, 1, 0}, {0, 0, -1}},
                    {{-1, 1, 0}, {0, 0, -1}}};
  quadrato.facce = {prova::faccia({0, 1, 2, 3})};
  quadrato = prova::come_nel_file(quadrato);
  dichiara(1, quadrato);
  prova::InteraProva d = prova::intera_di(quadrato);
  d.colorata = 1;
  d.triangoli_senza_colore = 0;
  d.spigoli_senza_colore = 0;
  d.colori = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  keyboard('o', 0, 0);
  ElencoPoliedri[1].nfacce = 0;
  const std::vector<unsigned char> vuoto = frame();
  ElencoPoliedri[1].nfacce = 1;
  installa(1, d, LIVELLO_INTERO);
  colloca_come_il_proxy(1);
  const std::vector<unsigned char> f = frame();
  // The square's pixels, and the largest step between two of them side by
  // side.
  std::vector<bool> suo(f.size() / 3);
  for (std::size_t i = 0; i < suo.size(); i++)
    suo[i] = std::memcmp(&f[3 * i], &vuoto[3 * i], 3) != 0;
  int colori = 0, salto = 0;
  std::vector<bool> visto(1 << 24);
  for (std::size_t i = 0; i + 1 < suo.size(); i++) {
    if (!suo[i]) continue;
    const int c = f[3 * i] << 16 | f[3 * i + 1] << 8 | f[3 * i + 2];
    if (!visto[c]) colori++, visto[c] = true;
    if (!suo[i + 1] || (i + 1) % LARGHEZZA_FINESTRA == 0) continue;
    for (int k = 0; k < 3; k++)
      salto =
          std::max(salto, std::abs(int(f[3 * i + k]) - int(f[3 * i + 3 + k])));
  }
  EXPECT_GT(colori, 1000);
  EXPECT_LE(salto, 6);
}

// While it moves, a surface whose frames are slow is drawn from its
// coarser level; once it stops, the frame is the still one again.
TEST_F(Intere, MentreSiMuoveUnaSuperficieLentaÈPiùGrossolana) {
  const prova::SuperficieProva fine = sfera(30, 80), grossa = sfera(6, 12);
  dichiara(1, fine);
  installa(1, prova::intera_di(fine), LIVELLO_INTERO);
  installa(1, prova::intera_di(grossa), LIVELLO_GROSSOLANO);
  colloca_come_il_proxy(1);
  keyboard('1', 0, 0);
  const std::vector<unsigned char> fermo = frame();
  EXPECT_EQ(livello_disegnato(1), LIVELLO_INTERO);
  // A quick frame never gives way to the coarser level.
  keyboard_s(GLUT_KEY_UP, 0, 0);
  misura_frame(BUDGET_FRAME_MS / 2);
  frame();
  EXPECT_EQ(livello_disegnato(1), LIVELLO_INTERO);
  keyboard_s(GLUT_KEY_DOWN, 0, 0);
  misura_frame(BUDGET_FRAME_MS + 1);
  const std::vector<unsigned char> in_moto = frame();
  EXPECT_EQ(livello_disegnato(1), LIVELLO_GROSSOLANO);
  EXPECT_GT(diversi(in_moto, fermo, 2), 100);
  // Still slow, but no longer moving: the timer asks for the frame again,
  // and it is drawn whole, as before the move.
  const int prima = ridisegni();
  for (int i = 0; i < 40 && ridisegni() == prima; i++) {
    usleep(10000);
    pompa_eventi(1);
  }
  EXPECT_GT(ridisegni(), prima);
  misura_frame(BUDGET_FRAME_MS + 1);
  EXPECT_EQ(frame(), fermo);
  EXPECT_EQ(livello_disegnato(1), LIVELLO_INTERO);
}

// ---- Open surfaces.

// Each face on corners of its own, their normal the face's as the stream
// takes it: from its winding, into the solid.
prova::SuperficieProva a_facce_piatte(const prova::SuperficieProva &s) {
  prova::SuperficieProva r;
  for (prova::FacciaProva f : s.facce) {
    const double *a = s.punti[f.vertici[0]].coord,
                 *b = s.punti[f.vertici[1]].coord,
                 *c = s.punti[f.vertici[2]].coord;
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                 v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    for (std::uint32_t k = 0; k < f.nvertici; k++) {
      prova::PuntoProva q = s.punti[f.vertici[k]];
      std::memcpy(q.normale, n, sizeof n);
      f.vertici[k] = std::uint32_t(r.punti.size());
      r.punti.push_back(q);
    }
    r.facce.push_back(f);
  }
  return prova::come_nel_file(r);
}

// A terrain on y = 0, as its reader sends a file written with y up: wound
// counter-clockwise seen from above, its normals up.
prova::SuperficieProva terreno(int n) {
  prova::SuperficieProva s;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++)
      s.punti.push_back({{double(j), 0, double(i)}, {0, 1, 0}});
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const std::uint32_t a = std::uint32_t(i * (n + 1) + j),
                          m = std::uint32_t(n);
      s.facce.push_back(prova::faccia({a, a + m + 1, a + m + 2, a + 1}));
    }
  return prova::come_nel_file(s);
}

// A triangle square to the viewer, its lit side towards the viewer.
prova::SuperficieProva triangolo() {
  prova::SuperficieProva s;
  s.punti = {{{-1, -1, 0}, {0, 0, 0}},
             {{0, 1, 0}, {0, 0, 0}},
             {{1, -1, 0}, {0, 0, 0}}};
  s.facce = {prova::faccia({0, 1, 2})};
  return a_facce_piatte(s);
}

// A box wound as a closed one, its normals inward, without the face that
// looks at the viewer.
prova::SuperficieProva scatola_aperta() {
  prova::SuperficieProva c = prova::cubo();
  c.facce.erase(c.facce.begin() + 1);
  c = a_facce_piatte(c);
  c.smussato = 1;
  return c;
}

// Of the slot's pixels (those that differ from the frame without it), the
// share lit by the light: brighter than its colour under the ambient
// light alone, by half again.
double quota_illuminata(const std::vector<unsigned char> &f,
                        const std::vector<unsigned char> &vuoto) {
  float colore[4], bordo[4];
  colori_lettera(lettera_slot(1), colore, bordo);
  GLfloat ambiente[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambiente);
  const double soglia = 1.5 * 255 * ambiente[0] * colore[0];
  long suoi = 0, illuminati = 0;
  for (std::size_t i = 0; i < f.size(); i += 3) {
    if (std::memcmp(&f[i], &vuoto[i], 3) == 0) continue;
    suoi++;
    illuminati += f[i] > soglia;
  }
  EXPECT_GT(suoi, 1000);
  return suoi > 0 ? double(illuminati) / double(suoi) : 0.0;
}

// A closed slab as wide and deep as the terrain.
prova::SuperficieProva lastra() {
  prova::SuperficieProva c = prova::cubo();
  for (prova::PuntoProva &p : c.punti) {
    p.coord[0] *= 4, p.coord[1] *= 0.25, p.coord[2] *= 4;
  }
  c = a_facce_piatte(c);
  c.smussato = 1;
  return c;
}

// The Up key turns by 6 radians about x, the top 16 degrees away from
// the viewer: Down shows a level surface's top, Up its underside.
void giu_giu(void) {
  keyboard_s(GLUT_KEY_DOWN, 0, 0), keyboard_s(GLUT_KEY_DOWN, 0, 0);
}
void su_su(void) {
  keyboard_s(GLUT_KEY_UP, 0, 0), keyboard_s(GLUT_KEY_UP, 0, 0);
}

struct CasoAperta {
  const char *nome;
  prova::SuperficieProva (*superficie)(void);
  void (*gira)(void);  // as the user turns it
  // The least and the most of its pixels lit, drawn as closed (as every
  // surface was) and drawn as open.
  double chiusa[2], aperta[2];
  bool stesso_frame;  // closed: the mark changes no pixel
};

// An open surface is lit on whichever side faces the viewer, as a closed
// one is on its outside: the top of a terrain as the top of a slab, the
// underside of either dark, away from the light. Drawn as closed, the
// same triangles show their far side dark wherever it faces the viewer;
// a closed surface looks the same either way. The state every frame is
// drawn under is as it was after each.
TEST_F(Intere, UnaSuperficieApertaÈIlluminataDaOgniLato) {
  const CasoAperta casi[] = {
      {"a terrain, its top",
       [] { return terreno(8); },
       giu_giu,
       {0, 0.05},
       {0.95, 1},
       false},
      {"a terrain, its underside",
       [] { return terreno(8); },
       su_su,
       {0, 0.05},
       {0, 0.05},
       false},
      // Its sides show too, the ones turned from the light dark.
      {"a slab, its top", lastra, giu_giu, {0.85, 1}, {0.85, 1}, true},
      {"a slab, its underside", lastra, su_su, {0, 0.2}, {0, 0.2}, true},
      {"a lone triangle, its lit side",
       triangolo,
       [] {},
       {0.95, 1},
       {0.95, 1},
       true},
      {"a lone triangle, its other side",
       triangolo,
       [] {
         Ruota_oggetto(0.0, M_PI, 1);
         ApplicaTrasformazioni(1);
       },
       {0, 0.05},
       {0.95, 1},
       false},
      // Today only its ceiling is lit, seen from beneath; open, its floor
      // and its back wall, seen from inside, as the outside of a box.
      {"a box with a hole, looked into",
       scatola_aperta,
       [] {},
       {0, 0.35},
       {0.6, 1},
       false},
  };
  for (const CasoAperta &c : casi) {
    SCOPED_TRACE(c.nome);
    double quote[2];
    std::vector<unsigned char> frame_di[2];
    for (std::uint32_t segni : {0u, flusso::SEGNO_APERTA}) {
      riporta_stato_iniziale();
      inizializza_poliedro();
      const prova::SuperficieProva s = c.superficie();
      dichiara(1, s);
      keyboard('1', 0, 0);
      keyboard('o', 0, 0);
      c.gira();
      const int nfacce = ElencoPoliedri[1].nfacce;
      ElencoPoliedri[1].nfacce = 0;
      const std::vector<unsigned char> vuoto = frame();
      ElencoPoliedri[1].nfacce = nfacce;
      prova::InteraProva d = prova::intera_di(s);
      d.segni = segni;
      installa(1, d, LIVELLO_INTERO);
      colloca_come_il_proxy(1);
      frame_di[segni != 0] = frame();
      quote[segni != 0] = quota_illuminata(frame_di[segni != 0], vuoto);
      GLint fronte, due_lati;
      glGetIntegerv(GL_FRONT_FACE, &fronte);
      glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &due_lati);
      EXPECT_EQ(fronte, GL_CCW);
      EXPECT_EQ(due_lati, GL_FALSE);
      scarta_livelli(1);
    }
    EXPECT_GE(quote[0], c.chiusa[0]);
    EXPECT_LE(quote[0], c.chiusa[1]);
    EXPECT_GE(quote[1], c.aperta[0]);
    EXPECT_LE(quote[1], c.aperta[1]);
    if (c.stesso_frame) {
      EXPECT_EQ(diversi(frame_di[0], frame_di[1], 0), 0);
    }
  }
}

// The box's own corners as a file of points alone, or its edges as a file
// of lines alone: what the reader sends beside the box it declares.
prova::InteraProva senza_facce(const prova::SuperficieProva &scatola,
                               std::uint32_t segno) {
  prova::InteraProva d;
  for (const prova::PuntoProva &p : scatola.punti)
    for (int k = 0; k < 3; k++) {
      d.posizioni.push_back(float(p.coord[k]));
      d.normali.push_back(k == 1 ? 1.0f : 0.0f);
    }
  for (const prova::FacciaProva &f : scatola.facce)
    for (std::uint32_t k = 0; k < f.nvertici && segno == flusso::SEGNO_LINEE;
         k++)
      d.spigoli.insert(d.spigoli.end(),
                       {f.vertici[k], f.vertici[(k + 1) % f.nvertici]});
  d.segni = segno;
  return d;
}

// Where frame a differs from frame b: the pixels, and the rectangle about
// them.
struct Impronta {
  int n = 0, x0 = LARGHEZZA_FINESTRA, y0 = ALTEZZA_FINESTRA, x1 = -1, y1 = -1;
};
Impronta impronta(const std::vector<unsigned char> &a,
                  const std::vector<unsigned char> &b) {
  Impronta r;
  for (std::size_t i = 0; i < a.size() / 3; i++) {
    if (std::memcmp(&a[3 * i], &b[3 * i], 3) == 0) continue;
    const int x = int(i % LARGHEZZA_FINESTRA), y = int(i / LARGHEZZA_FINESTRA);
    r.n++;
    r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
    r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
  }
  return r;
}

// Pixels of exactly this colour, to the byte.
int di_colore(const std::vector<unsigned char> &f, const float rgb[3]) {
  int n = 0;
  for (std::size_t i = 0; i < f.size(); i += 3) {
    bool uguale = true;
    for (int k = 0; k < 3; k++)
      uguale = uguale &&
               std::abs(int(f[i + k]) - int(std::lround(255 * rgb[k]))) <= 1;
    n += uguale;
  }
  return n;
}

// Placed, scaled, turned and shadowed as its box is, through every key:
// the box's corners, or its edges, reach exactly as far as its faces,
// and its shadow's as far as the faces' shadow; but they are not the box.
TEST_F(Intere, UnaNuvolaEUnaPolilineaSiMuovonoComeLaLoroScatola) {
  prova::SuperficieProva scatola = prova::cubo();
  scatola.smussato = 1;
  for (std::uint32_t segno : {flusso::SEGNO_PUNTI, flusso::SEGNO_LINEE}) {
    SCOPED_TRACE(segno == flusso::SEGNO_PUNTI ? "points" : "lines");
    StatoIniziale::SetUp();
    inizializza_poliedro();
    dichiara(1, scatola);
    keyboard('1', 0, 0);
    for (const Passo &passo : PASSI) {
      SCOPED_TRACE(passo.nome);
      passo.fai();
      scarta_livelli(1);
      const std::vector<unsigned char> proxy = frame();
      ElencoPoliedri[1].nfacce = 0;
      const std::vector<unsigned char> vuoto = frame();
      ElencoPoliedri[1].nfacce = 6;
      installa(1, senza_facce(scatola, segno), LIVELLO_INTERO);
      colloca_come_il_proxy(1);
      const Impronta suo = impronta(frame(), vuoto),
                     sua_scatola = impronta(proxy, vuoto);
      ASSERT_GT(sua_scatola.n, 2000);
      EXPECT_LT(suo.n, sua_scatola.n / 3);
      // A point or a line is drawn a pixel or two wide about where it
      // lies; where the box passes the window's edge, a point beyond it
      // is not drawn at all.
      const int orli[4][3] = {{suo.x0, sua_scatola.x0, 0},
                              {suo.y0, sua_scatola.y0, 0},
                              {suo.x1, sua_scatola.x1, LARGHEZZA_FINESTRA - 1},
                              {suo.y1, sua_scatola.y1, ALTEZZA_FINESTRA - 1}};
      for (const auto &[di_suo, della_scatola, orlo] : orli)
        if (della_scatola != orlo) {
          EXPECT_NEAR(di_suo, della_scatola, 2) << orlo;
        }
    }
  }
}

// Unlit: the slot's colour itself, or the file's, whatever the light;
// and the GL state the frame found is the state it leaves.
TEST_F(Intere, PuntiELineeHannoIlColoreDelloSlotODelFile) {
  prova::SuperficieProva scatola = prova::cubo();
  scatola.smussato = 1;
  dichiara(1, scatola);
  keyboard('o', 0, 0);
  float colore[4], bordo[4];
  colori_lettera(lettera_slot(1), colore, bordo);
  frame();
  const auto stato = [] {
    GLfloat v[2];
    glGetFloatv(GL_POINT_SIZE, &v[0]);
    glGetFloatv(GL_LINE_WIDTH, &v[1]);
    return std::vector<float>{v[0], v[1], float(glIsEnabled(GL_LIGHTING)),
                              float(glIsEnabled(GL_COLOR_ARRAY)),
                              float(glIsEnabled(GL_COLOR_MATERIAL))};
  };
  const std::vector<float> prima = stato();
  const float rosso[3] = {1, 0, 0};
  const struct {
    const char *nome;
    std::uint32_t segno;
    bool colorata;
    std::uint32_t senza_colore;  // lines in the slot's colour, when coloured
    int slot, file;              // at least so many pixels of each colour
  } casi[] = {
      {"points", flusso::SEGNO_PUNTI, false, 0, 8 * 9 / 2, 0},
      {"points, coloured", flusso::SEGNO_PUNTI, true, 0, 0, 8 * 9 / 2},
      {"lines", flusso::SEGNO_LINEE, false, 0, 500, 0},
      {"lines, coloured", flusso::SEGNO_LINEE, true, 0, 0, 500},
      {"lines, some coloured", flusso::SEGNO_LINEE, true, 4, 100, 200},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    prova::InteraProva d = senza_facce(scatola, c.segno);
    if (c.colorata) {
      d.colorata = 1;
      d.spigoli_senza_colore = c.senza_colore;
      for (std::size_t i = 0; i < d.posizioni.size(); i += 3)
        d.colori.insert(d.colori.end(), rosso, rosso + 3);
    }
    scarta_livelli(1);
    installa(1, d, LIVELLO_INTERO);
    colloca_come_il_proxy(1);
    const std::vector<unsigned char> f = frame();
    EXPECT_EQ(stato(), prima);
    const int del_file = di_colore(f, rosso), dello_slot = di_colore(f, colore);
    EXPECT_GE(dello_slot, c.slot);
    EXPECT_GE(del_file, c.file);
    // Neither colour where the other alone is drawn.
    if (c.slot == 0) {
      EXPECT_EQ(dello_slot, 0);
    }
    if (c.file == 0) {
      EXPECT_EQ(del_file, 0);
    }
  }
}

// A slow cloud moves as a slow surface does: drawn from its coarser
// level of fewer points while it moves.
TEST_F(Intere, MentreSiMuoveUnaNuvolaLentaÈPiùRada) {
  prova::SuperficieProva scatola = prova::cubo();
  scatola.smussato = 1;
  dichiara(1, scatola);
  const prova::InteraProva tutti = senza_facce(scatola, flusso::SEGNO_PUNTI);
  prova::InteraProva radi = tutti;
  radi.posizioni.resize(6);
  radi.normali.resize(6);
  installa(1, tutti, LIVELLO_INTERO);
  installa(1, radi, LIVELLO_GROSSOLANO);
  colloca_come_il_proxy(1);
  keyboard('1', 0, 0);
  keyboard('o', 0, 0);
  ElencoPoliedri[1].nfacce = 0;
  scarta_livelli(1);
  keyboard_s(GLUT_KEY_UP, 0, 0);
  const std::vector<unsigned char> vuoto = frame();
  ElencoPoliedri[1].nfacce = 6;
  installa(1, tutti, LIVELLO_INTERO);
  installa(1, radi, LIVELLO_GROSSOLANO);
  colloca_come_il_proxy(1);
  // Moving, after a quick whole frame: whole; after a slow one: coarser.
  misura_frame(BUDGET_FRAME_MS / 2);
  keyboard_s(GLUT_KEY_DOWN, 0, 0);
  keyboard_s(GLUT_KEY_UP, 0, 0);
  const Impronta fitta = impronta(frame(), vuoto);
  EXPECT_EQ(livello_disegnato(1), LIVELLO_INTERO);
  misura_frame(BUDGET_FRAME_MS + 1);
  keyboard_s(GLUT_KEY_DOWN, 0, 0);
  keyboard_s(GLUT_KEY_UP, 0, 0);
  const Impronta rada = impronta(frame(), vuoto);
  EXPECT_EQ(livello_disegnato(1), LIVELLO_GROSSOLANO);
  // Two points of eight, each some nine pixels.
  EXPECT_GT(rada.n, 0);
  EXPECT_LE(4 * rada.n, fitta.n + 9);
}

TEST_F(Intere, UnLivelloOltreLaQuotaNonÈPreso) {
  char motivo[256];
  EXPECT_EQ(prepara_livello(1, LIVELLO_INTERO, 3u << 20, 2u << 20, motivo,
                            sizeof motivo),
            nullptr);
  EXPECT_STREQ(motivo, "its 3 MiB are more than its share of 2 MiB");
  ASSERT_NE(prepara_livello(1, LIVELLO_GROSSOLANO, 1u << 20, 2u << 20, motivo,
                            sizeof motivo),
            nullptr);
  // The two levels share the slot's quota.
  EXPECT_EQ(prepara_livello(1, LIVELLO_INTERO, (1u << 20) + 1, 2u << 20, motivo,
                            sizeof motivo),
            nullptr);
  EXPECT_STREQ(motivo, "its 2 MiB are more than its share of 2 MiB");
  scarta_livelli(1);
}

// A square facing the viewer that shows an image of four quarters, red
// and green below, blue and yellow above, its corners at the image's.
struct QuadratoTessuto {
  prova::SuperficieProva proxy;
  prova::InteraProva intera;
};

QuadratoTessuto quadrato_tessuto(void) {
  QuadratoTessuto q;
  q.proxy.punti = {{{-1, -1, 0}, {0, 0, -1}},
                   {{1, -1, 0}, {0, 0, -1}},
                   {{1, 1, 0}, {0, 0, -1}},
                   {{-1, 1, 0}, {0, 0, -1}}};
  q.proxy.facce = {prova::faccia({0, 1, 2, 3})};
  q.proxy = prova::come_nel_file(q.proxy);
  prova::InteraProva &d = q.intera;
  d = prova::tessuta(prova::intera_di(q.proxy));
  d.colori.assign(12, 1.0f);
  d.uv = {0, 0, 1, 0, 1, 1, 0, 1};
  const unsigned char quarti[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  const int lato = 8;
  d.tessiture[0].larghezza = d.tessiture[0].altezza = lato;
  d.immagini.assign(1, {});
  for (int y = 0; y < lato; y++)
    for (int x = 0; x < lato; x++)
      d.immagini[0].insert(d.immagini[0].end(),
                           quarti[(y >= lato / 2) * 2 + (x >= lato / 2)],
                           quarti[(y >= lato / 2) * 2 + (x >= lato / 2)] + 4);
  return q;
}

// The colour at the middle of each quarter of what a frame drew over the
// empty one: lower left, lower right, upper left, upper right.
std::vector<std::array<int, 3>> quarti_disegnati(
    const std::vector<unsigned char> &f,
    const std::vector<unsigned char> &vuoto) {
  int x0 = LARGHEZZA_FINESTRA, x1 = -1, y0 = ALTEZZA_FINESTRA, y1 = -1;
  for (int y = 0; y < ALTEZZA_FINESTRA; y++)
    for (int x = 0; x < LARGHEZZA_FINESTRA; x++) {
      const std::size_t i = 3 * (std::size_t(y) * LARGHEZZA_FINESTRA + x);
      if (std::memcmp(&f[i], &vuoto[i], 3) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  std::vector<std::array<int, 3>> c;
  if (x1 < 0) return c;
  for (int q = 0; q < 4; q++) {
    const int x = x0 + (x1 - x0) * (q % 2 ? 3 : 1) / 4,
              y = y0 + (y1 - y0) * (q / 2 ? 3 : 1) / 4;
    const unsigned char *p = &f[3 * (std::size_t(y) * LARGHEZZA_FINESTRA + x)];
    c.push_back({p[0], p[1], p[2]});
  }
  return c;
}

// Which of red, green, blue a pixel shows strongly: a bit each.
int tinta(const std::array<int, 3> &c) {
  const int massimo = std::max({c[0], c[1], c[2]});
  int t = 0;
  for (int k = 0; k < 3; k++)
    if (c[k] > massimo / 2) t |= 1 << k;
  return massimo > 40 ? t : 0;
}

// The image shows, lit, on the square, at either level; the GL state the
// frame found is the state it leaves, and only the image's triangles are
// drawn with it.
TEST_F(Intere, UnQuadratoTessutoMostraLaSuaImmagine) {
  const QuadratoTessuto q = quadrato_tessuto();
  dichiara(1, q.proxy);
  keyboard('o', 0, 0);
  ElencoPoliedri[1].nfacce = 0;
  const std::vector<unsigned char> vuoto = frame();
  ElencoPoliedri[1].nfacce = 1;
  installa(1, q.intera, LIVELLO_INTERO);
  prova::InteraProva grossolana = q.intera;
  grossolana.tessiture[0].larghezza = grossolana.tessiture[0].altezza = 0;
  grossolana.immagini.clear();
  installa(1, grossolana, LIVELLO_GROSSOLANO);
  colloca_come_il_proxy(1);
  keyboard('1', 0, 0);
  GLint legata_prima = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &legata_prima);
  const std::vector<unsigned char> fermo = frame();
  const int ROSSO = 1, VERDE = 2, BLU = 4, GIALLO = ROSSO | VERDE;
  const std::vector<int> attese = {ROSSO, VERDE, BLU, GIALLO};
  const auto tinte = [&](const std::vector<unsigned char> &f) {
    std::vector<int> t;
    for (const std::array<int, 3> &c : quarti_disegnati(f, vuoto))
      t.push_back(tinta(c));
    return t;
  };
  EXPECT_EQ(tinte(fermo), attese);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  GLint legata = -1, allineamento = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &legata);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &allineamento);
  EXPECT_EQ(legata, legata_prima);
  EXPECT_EQ(allineamento, 4);
  // The coarser level, while it moves, shows the whole surface's image.
  keyboard_s(GLUT_KEY_UP, 0, 0);
  keyboard_s(GLUT_KEY_DOWN, 0, 0);
  misura_frame(BUDGET_FRAME_MS + 1);
  const std::vector<unsigned char> in_moto = frame();
  EXPECT_EQ(livello_disegnato(1), LIVELLO_GROSSOLANO);
  EXPECT_EQ(tinte(in_moto), attese);
  // Without its image the same triangles show the material's white.
  scarta_livelli(1);
  prova::InteraProva senza = q.intera;
  senza.segni = 0;
  senza.tessiture.clear();
  senza.uv.clear();
  senza.immagini.clear();
  installa(1, senza, LIVELLO_INTERO);
  colloca_come_il_proxy(1);
  EXPECT_EQ(tinte(frame()), std::vector<int>(4, ROSSO | VERDE | BLU));
  scarta_livelli(1);
}

// Each image on its own triangles: the square's lower right triangle
// shows a red image, its upper left one a blue one.
TEST_F(Intere, OgniImmagineSuiSuoiTriangoli) {
  QuadratoTessuto q = quadrato_tessuto();
  dichiara(1, q.proxy);
  keyboard('o', 0, 0);
  ElencoPoliedri[1].nfacce = 0;
  const std::vector<unsigned char> vuoto = frame();
  ElencoPoliedri[1].nfacce = 1;
  ASSERT_EQ(q.intera.triangoli.size(), 6u);
  q.intera.tessiture = {{1, 1, 1}, {1, 1, 1}};
  q.intera.immagini = {{255, 0, 0, 255}, {0, 0, 255, 255}};
  installa(1, q.intera, LIVELLO_INTERO);
  colloca_come_il_proxy(1);
  const std::vector<std::array<int, 3>> quarti =
      quarti_disegnati(frame(), vuoto);
  ASSERT_EQ(quarti.size(), 4u);
  EXPECT_EQ(tinta(quarti[1]), 1) << "lower right";
  EXPECT_EQ(tinta(quarti[2]), 4) << "upper left";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  scarta_livelli(1);
}

}  // namespace
