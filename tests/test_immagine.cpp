// The pieces of the picture without a window: xdotool's key names and
// their handlers, the thumbnail's framing, the PNG written whole or not
// at all, and the off-screen context and its limits.
#include <GL/freeglut.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cartella_prova.h"
#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_movimento.h"
#include "funzioni_tastiera.h"
#include "fuori_schermo.h"
#include "inquadratura.h"
#include "nomi_tasti.h"
#include "scrittura_png.h"
#include "stato_iniziale.h"
#include "vista.h"

namespace {

// Past the largest picture Mesa's GL draws, within what the command line
// takes.
constexpr int MAX_LATO_PROVA = 20000;

struct CasoTasto {
  const char *nome;
  bool valido;
  Tasto tasto;
};

// xdotool's names are X's keysym names: characters by themselves or by
// name, the keys with no character by theirs, each handed over as freeglut
// does; a name X knows but freeglut hands to no callback is none.
TEST(NomiTasti, ComeXdotoolLiNomina) {
  const CasoTasto casi[] = {
      {"q", true, {false, 'q'}},
      {"Q", true, {false, 'Q'}},
      {"1", true, {false, '1'}},
      {"space", true, {false, ' '}},
      {"plus", true, {false, '+'}},
      {"asciitilde", true, {false, '~'}},
      {"0x62", true, {false, 'b'}},
      {"Escape", true, {false, 27}},
      {"Return", true, {false, '\r'}},
      {"Delete", true, {false, 127}},
      {"Up", true, {true, GLUT_KEY_UP}},
      {"Down", true, {true, GLUT_KEY_DOWN}},
      {"Left", true, {true, GLUT_KEY_LEFT}},
      {"Right", true, {true, GLUT_KEY_RIGHT}},
      {"Prior", true, {true, GLUT_KEY_PAGE_UP}},
      {"Page_Up", true, {true, GLUT_KEY_PAGE_UP}},
      {"F12", true, {true, GLUT_KEY_F12}},
      {"Shift_L", true, {true, GLUT_KEY_SHIFT_L}},
      {"up", false, {}},
      {"ctrl+a", false, {}},
      {"Caps_Lock", false, {}},
      {"eacute", false, {}},
      {"KP_Up", false, {}},
      {"nessuno", false, {}},
  };
  for (const CasoTasto &c : casi) {
    Tasto t = {false, -1};
    EXPECT_EQ(tasto_di(c.nome, t), c.valido) << c.nome;
    if (!c.valido) continue;
    EXPECT_EQ(t.speciale, c.tasto.speciale) << c.nome;
    EXPECT_EQ(t.codice, c.tasto.codice) << c.nome;
  }
}

TEST(NomiTasti, IlPrimoNomeIgnotoFermaTutto) {
  char motivo[256] = "";
  EXPECT_TRUE(tasti_validi("1 Up Up q b j", motivo, sizeof motivo));
  EXPECT_TRUE(tasti_validi("  \t", motivo, sizeof motivo));
  EXPECT_FALSE(tasti_validi("1 Up Sinistra q Nulla", motivo, sizeof motivo));
  EXPECT_STREQ(motivo, "--keys: unknown key name \"Sinistra\"");
  // A name longer than any is none, even if it begins like one; a control
  // character in it is shown printable.
  const std::string lungo = "Up" + std::string(100, 'x');
  EXPECT_FALSE(tasti_validi(lungo.c_str(), motivo, sizeof motivo));
  EXPECT_NE(std::strstr(motivo, "\"Upxxx"), nullptr) << motivo;
  EXPECT_FALSE(tasti_validi("q \033[2J", motivo, sizeof motivo));
  EXPECT_EQ(std::strchr(motivo, '\033'), nullptr) << motivo;
}

class ConContesto : public ::testing::Test {
 protected:
  void SetUp() override {
    char motivo[256];
    ASSERT_TRUE(apri_fuori_schermo(64, 48, motivo, sizeof motivo)) << motivo;
    ripristina_valori_iniziali();
    inizializza_poliedro();
    screen_width = 64, screen_height = 48;
    init();
  }
  void TearDown() override { chiudi_fuori_schermo(); }
};

// The keys go through the keyboard's own handlers: the store and the view
// state end as the handlers leave them when GLUT calls them one by one.
TEST_F(ConContesto, ITastiPassanoPerIGestoriDellaTastiera) {
  premi_tasti("Up Left q b j o");
  const Poliedro per_nome = ElencoPoliedri[0];
  const int stato[4] = {bordi, trasparenza, ombra, p_target};
  const double alpha_per_nome = alpha;

  ripristina_valori_iniziali();
  inizializza_poliedro();
  screen_width = 64, screen_height = 48;
  init();
  keyboard_s(GLUT_KEY_UP, 0, 0);
  keyboard_s(GLUT_KEY_LEFT, 0, 0);
  for (char c : {'q', 'b', 'j', 'o'})
    keyboard(static_cast<unsigned char>(c), 0, 0);
  EXPECT_EQ(std::memcmp(per_nome.matrice, ElencoPoliedri[0].matrice,
                        sizeof per_nome.matrice),
            0);
  EXPECT_EQ(stato[0], bordi);
  EXPECT_EQ(stato[1], trasparenza);
  EXPECT_EQ(stato[2], ombra);
  EXPECT_EQ(stato[3], p_target);
  EXPECT_EQ(alpha_per_nome, alpha);
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0}),
            (std::vector<int>{bordi, trasparenza, ombra, p_target}));
  // Transparency's switch reached the context.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// The context is the window's GL: compatibility profile, the state init
// sets, and a frame of display drawn into it.
TEST_F(ConContesto, IlContestoPrendeLoStatoDiInitEDisegna) {
  GLint profilo = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profilo);
  EXPECT_EQ(profilo & GL_CONTEXT_CORE_PROFILE_BIT, 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  GLint vista[4];
  glGetIntegerv(GL_VIEWPORT, vista);
  EXPECT_EQ(vista[2], screen_width);
  EXPECT_EQ(vista[3], screen_height);
  GLint profondita = 0;
  glGetIntegerv(GL_DEPTH_BITS, &profondita);
  EXPECT_EQ(profondita, 24);
  display();
  std::vector<unsigned char> pixel(4 * 64 * 48);
  leggi_quadro(pixel.data());
  // The corner is the clear colour; the middle, the green surface.
  EXPECT_EQ(pixel[0], 128);
  EXPECT_EQ(pixel[3], 0);
  const unsigned char *centro = &pixel[4 * (24 * 64 + 32)];
  EXPECT_GT(centro[1], centro[0] + 30)
      << int(centro[0]) << " " << int(centro[1]);
}

TEST(FuoriSchermo, OltreIlLimiteDelGlNessunContesto) {
  char motivo[256] = "";
  EXPECT_FALSE(apri_fuori_schermo(MAX_LATO_PROVA, 10, motivo, sizeof motivo));
  EXPECT_NE(std::strstr(motivo, "past the largest picture this GL draws"),
            nullptr)
      << motivo;
  // And a context opens afterwards all the same.
  EXPECT_TRUE(apri_fuori_schermo(8, 8, motivo, sizeof motivo)) << motivo;
  chiudi_fuori_schermo();
}

// Points whose projections make a box: where it lands once framed.
struct Scatola {
  double x0, x1, y0, y1;
};

Scatola proiettata(const std::vector<Punto> &p, double aspetto,
                   const Inquadratura &q) {
  const double f = 1.0 / std::tan(CAMPO_VISIVO * M_PI / 360.0);
  Scatola s = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (const Punto &r : p) {
    const double w = DISTANZA_OCCHIO - r.coord[2];
    if (w <= 0) continue;
    const double x = q.scala * f / aspetto * r.coord[0] / w + q.dx;
    const double y = q.scala * f * r.coord[1] / w + q.dy;
    s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
    s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y);
  }
  return s;
}

std::vector<Punto> punti(const std::vector<std::vector<double>> &c) {
  std::vector<Punto> p(c.size());
  for (std::size_t i = 0; i < c.size(); i++)
    for (int k = 0; k < 3; k++) p[i].coord[k] = c[i][k];
  return p;
}

struct CasoInquadratura {
  const char *nome;
  std::vector<std::vector<double>> punti;
  double aspetto;
};

// Wide, tall, off the line of sight, near and far, and with a point
// behind the eye: the box ends centred with its longer side at 2 -
// margine.
TEST(Inquadratura, LaScatolaRiempieLaVistaCentrata) {
  const double m = 0.05;
  const CasoInquadratura casi[] = {
      {"wide", {{-4, -1, 0}, {4, 1, 0}}, 1.0},
      {"tall", {{-1, -3, 2}, {1, 3, -2}}, 1.0},
      {"off the axis", {{10, 7, 0}, {12, 8, 1}, {11, 9, -3}}, 1.0},
      {"a wide view", {{-1, -1, 0}, {1, 1, 0}}, 1.5},
      {"one point behind the eye",
       {{-1, -1, 0}, {1, 1, 0}, {0, 0, DISTANZA_OCCHIO + 5}},
       1.0},
  };
  for (const CasoInquadratura &c : casi) {
    const std::vector<Punto> p = punti(c.punti);
    const Inquadratura q = inquadra(p.data(), int(p.size()), c.aspetto, m);
    const Scatola s = proiettata(p, c.aspetto, q);
    EXPECT_NEAR(s.x0 + s.x1, 0.0, 1e-12) << c.nome;
    EXPECT_NEAR(s.y0 + s.y1, 0.0, 1e-12) << c.nome;
    EXPECT_NEAR(std::max(s.x1 - s.x0, s.y1 - s.y0), 2.0 - m, 1e-12) << c.nome;
    EXPECT_GT(q.scala, 0.0) << c.nome;
  }
  // Nothing to frame: the picture stays as it is.
  const std::vector<Punto> uno = punti({{3, 3, 3}, {3, 3, 3}});
  const Inquadratura q = inquadra(uno.data(), 2, 1.0, m);
  EXPECT_EQ(q.scala, 1.0);
  EXPECT_EQ(q.dx, 0.0);
  EXPECT_EQ(q.dy, 0.0);
}

// 3 x 2 RGBA, rows from the bottom up, every byte its own.
std::vector<unsigned char> campione(void) {
  std::vector<unsigned char> p(4 * 3 * 2);
  for (std::size_t i = 0; i < p.size(); i++)
    p[i] = static_cast<unsigned char>(10 * i + 1);
  return p;
}

bool leggi(const std::string &percorso, png_uint_32 formato,
           std::vector<unsigned char> &byte, png_uint_32 &l, png_uint_32 &a) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, percorso.c_str())) return false;
  const bool con_alfa = (im.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  im.format = formato;
  byte.resize(PNG_IMAGE_SIZE(im));
  l = im.width, a = im.height;
  return png_image_finish_read(&im, nullptr, byte.data(), 0, nullptr) &&
         con_alfa == ((formato & PNG_FORMAT_FLAG_ALPHA) != 0);
}

// What is written reads back the same, top row first, with or without
// its alpha, and only the picture is left in the folder.
TEST_F(Cartella, IlPngSiRileggeUgualeDallAltoInBasso) {
  const std::vector<unsigned char> p = campione();
  char motivo[256];
  for (bool con_alfa : {true, false}) {
    const std::string uscita = cartella + "/prova.png";
    ASSERT_TRUE(scrivi_png(uscita.c_str(), 3, 2, con_alfa, p.data(), motivo,
                           sizeof motivo))
        << motivo;
    std::vector<unsigned char> letti;
    png_uint_32 l, a;
    ASSERT_TRUE(leggi(uscita, con_alfa ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB,
                      letti, l, a));
    ASSERT_EQ(l, 3u);
    ASSERT_EQ(a, 2u);
    const int canali = con_alfa ? 4 : 3;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 3; x++)
        for (int c = 0; c < canali; c++)
          EXPECT_EQ(letti[std::size_t((y * 3 + x) * canali + c)],
                    p[std::size_t(((1 - y) * 3 + x) * 4 + c)])
              << x << "," << y << "," << c;
    EXPECT_EQ(voci(), std::vector<std::string>{"prova.png"});
    struct stat s;
    ASSERT_EQ(stat(uscita.c_str(), &s), 0);
    const mode_t maschera = umask(0);
    umask(maschera);
    EXPECT_EQ(s.st_mode & 0777, 0666 & ~maschera);
  }
}

// Where nothing can be written: said before any work, and said again by
// the write, which leaves nothing behind and the folder's files as they
// were.
TEST_F(Cartella, DoveNonSiScriveNonRestaNulla) {
  const std::string file = cartella + "/file";
  std::ofstream(file) << "un file";
  mkdir((cartella + "/dentro.png").c_str(), 0755);
  struct Caso {
    std::string percorso;
    const char *motivo;
  };
  const Caso casi[] = {
      {cartella + "/manca/prova.png", "No such file or directory"},
      {file + "/prova.png", "is not a directory"},
      {cartella + "/dentro.png", "is a directory"},
  };
  const std::vector<unsigned char> p = campione();
  for (const Caso &c : casi) {
    char motivo[256] = "";
    EXPECT_FALSE(uscita_scrivibile(c.percorso.c_str(), motivo, sizeof motivo))
        << c.percorso;
    EXPECT_NE(std::strstr(motivo, c.motivo), nullptr) << motivo;
    EXPECT_FALSE(scrivi_png(c.percorso.c_str(), 3, 2, false, p.data(), motivo,
                            sizeof motivo))
        << c.percorso;
    EXPECT_EQ(voci().size(), 2u) << c.percorso;
  }
  std::ifstream letto(file);
  std::string testo((std::istreambuf_iterator<char>(letto)), {});
  EXPECT_EQ(testo, "un file");
  char motivo[256];
  EXPECT_TRUE(uscita_scrivibile((cartella + "/nuovo.png").c_str(), motivo,
                                sizeof motivo));
  EXPECT_TRUE(uscita_scrivibile("nel_presente.png", motivo, sizeof motivo));
}

// An existing picture is replaced by the whole new one, in one rename.
TEST_F(Cartella, UnFileCheCeVieneSostituitoIntero) {
  const std::string uscita = cartella + "/prova.png";
  std::ofstream(uscita) << "vecchio";
  struct stat prima;
  ASSERT_EQ(stat(uscita.c_str(), &prima), 0);
  const std::vector<unsigned char> p = campione();
  char motivo[256];
  ASSERT_TRUE(
      scrivi_png(uscita.c_str(), 3, 2, true, p.data(), motivo, sizeof motivo));
  struct stat dopo;
  ASSERT_EQ(stat(uscita.c_str(), &dopo), 0);
  EXPECT_NE(prima.st_ino, dopo.st_ino);
  std::vector<unsigned char> letti;
  png_uint_32 l, a;
  EXPECT_TRUE(leggi(uscita, PNG_FORMAT_RGBA, letti, l, a));
  EXPECT_EQ(voci(), std::vector<std::string>{"prova.png"});
}

}  // namespace
