// A surface read from a file, from the stream a reader sends to the slot
// it fills: size, place, colours, faces, and the line that reports it.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "flusso_prova.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_tastiera.h"
#include "supporto_viewer.h"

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

// Three surfaces from files beside the built-in one: each as big as it,
// all four in view whatever their turn (their bounding spheres inside the
// view volume), none touching another, each above its own shadow, and
// the shadows (discs on the floor) in view and apart.
TEST_F(File, QuattroOggettiInVistaDistintiSopraLeLoroOmbre) {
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
    for (int j = 0; j < i; j++) {
      const double *d = ElencoPoliedri[j].centro_trasf;
      const double dx = c[0] - d[0], dy = c[1] - d[1], dz = c[2] - d[2];
      const double apart = r + ElencoPoliedri[j].raggio + MARGINE;
      EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), apart)
          << "slots " << j << " and " << i;
      EXPECT_GT(std::sqrt(dx * dx + dz * dz), apart)
          << "shadows of slots " << j << " and " << i;
    }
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

struct CasoColore {
  float rgb[3];
  char lettera;
};

TEST(Colori, LaLetteraPiùVicinaNellaPaletteNormale) {
  const CasoColore casi[] = {
      {{0.8f, 0.4f, 0.0f}, 'o'}, {{1.0f, 0.0f, 0.0f}, 'r'},
      {{0.0f, 0.0f, 0.0f}, 'k'}, {{1.0f, 1.0f, 1.0f}, 'w'},
      {{0.5f, 0.5f, 0.5f}, 'e'}, {{0.25f, 0.75f, 0.25f}, 'g'},
      {{0.0f, 0.0f, 1.0f}, 'b'}, {{0.9f, 0.9f, 0.1f}, 'y'},
      {{0.1f, 0.9f, 0.9f}, 'l'}, {{0.8f, 0.2f, 1.0f}, 'p'},
  };
  for (const CasoColore &c : casi)
    EXPECT_EQ(lettera_vicina(c.rgb), c.lettera)
        << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
}

// Uncoloured files take their slot's letter, never slot 0's green; a
// coloured one its faces' nearest letters, which the keys then recolour
// like any other.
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
  dichiara(3, prova::decagono());
  EXPECT_EQ(ElencoPoliedri[3].facce[0].codice_colore, 'p');
  keyboard('j', 0, 0);
  EXPECT_EQ(ElencoPoliedri[3].facce[0].colore[0], 0.5f);
  EXPECT_EQ(ElencoPoliedri[3].facce[0].colore[1], 0.0f);
}

struct CasoRiga {
  prova::SuperficieProva superficie;
  const char *riga;
};

TEST_F(File, UnaRigaDiceCosaSiÈAperto) {
  prova::SuperficieProva ettagono = poligono(7);
  // Triangulated by the reader into five triangles.
  ettagono.facce.clear();
  for (std::uint32_t k = 1; k + 1 < 7; k++)
    ettagono.facce.push_back(prova::faccia({0, k, k + 1}));
  const CasoRiga casi[] = {
      {prova::cubo(), "curvalia: slot 1: cubo.off: 8 points, 6 faces\n"},
      {prova::piena(),
       "curvalia: slot 1: cubo.off: 34834 points, 69451 faces; simplified "
       "to 3000 points, 4000 faces, error 0.2 %\n"},
      {ettagono,
       "curvalia: slot 1: cubo.off: 7 points, 1 face; 5 faces once "
       "triangulated\n"},
  };
  for (const CasoRiga &c : casi) {
    decodifica(c.superficie);
    ::testing::internal::CaptureStderr();
    riferisci_superficie(1, "cubo.off", letta);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.riga);
  }
}

}  // namespace
