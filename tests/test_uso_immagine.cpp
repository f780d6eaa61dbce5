// The real program asked for a picture with no display: its bad uses,
// each one line, a status other than 0 and no file left; the thumbnails
// of a cube, a face-coloured cube and a z-up STL, which stands; and the
// thumbnailer run as file managers run it, inside bubblewrap, the
// reader's own confinement nested within.
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cartella_prova.h"
#include "supporto_lettori.h"

namespace {

struct Uscita {
  int stato;
  std::string err;
};

// The command, with no display and its stderr kept.
Uscita esegui(const std::vector<std::string> &comando) {
  int err[2];
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    unsetenv("DISPLAY");
    std::vector<char *> argv;
    for (const std::string &a : comando)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  Uscita u;
  u.err = leggi_tutto(err[0]);
  int stato;
  waitpid(pid, &stato, 0);
  u.stato = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
  return u;
}

std::vector<std::string> con(std::vector<std::string> a) {
  a.insert(a.begin(), CURVALIA);
  return a;
}

int righe_con_testo(const std::string &testo, const std::string &pezzo) {
  int n = 0;
  for (const std::string &r : righe(testo))
    n += r.find(pezzo) != std::string::npos ? 1 : 0;
  return n;
}

const char BWRAP[] = "/usr/bin/bwrap";

bool con_bwrap(void) {
  return access(BWRAP, X_OK) == 0;
}

// The command as a file manager runs a thumbnailer: in bubblewrap, the
// whole file system read-only but the folder of the thumbnail, no
// network, no other process in sight; a folder of "" writes nowhere.
std::vector<std::string> in_bwrap(const std::string &scrivibile,
                                  const std::vector<std::string> &comando) {
  std::vector<std::string> a = {BWRAP,   "--ro-bind", "/",      "/",
                                "--dev", "/dev",      "--proc", "/proc"};
  if (!scrivibile.empty())
    a.insert(a.end(), {"--bind", scrivibile, scrivibile});
  a.insert(a.end(),
           {"--unshare-all", "--die-with-parent", "--new-session", "--"});
  a.insert(a.end(), comando.begin(), comando.end());
  return a;
}

struct CasoMale {
  const char *nome;
  std::vector<std::string> argomenti;  // @ stands for the test's folder
  const char *riga;                    // within the one line on stderr
};

std::string sostituisci(std::string a, const std::string &cartella) {
  const std::size_t p = a.find('@');
  if (p != std::string::npos) a.replace(p, 1, cartella);
  return a;
}

// Each bad use: one line that says what is wrong, a status other than 0,
// and the folder as it was: the picture that was there untouched, no
// other file, no temporary one.
TEST_F(Cartella, OgniCattivoUsoUnaRigaEnessunFile) {
  const std::string cubo = MODELLI_PROVA "/cubo.off";
  const std::string guasto = in("guasto.off");
  std::ofstream(guasto) << "OFF\n3 1 0\n0 0 0\n";
  std::ofstream(in("vecchia.png")) << "vecchia";
  const CasoMale casi[] = {
      {"a folder that does not exist",
       {"--output", "@/manca/x.png", cubo},
       "cannot write @/manca/x.png: its folder @/manca: No such file"},
      {"a folder that is a file",
       {"--output", "@/vecchia.png/x.png"},
       "is not a directory"},
      {"a picture that is a folder", {"--output", "@"}, "it is a directory"},
      {"a size of nothing",
       {"--output", "@/vecchia.png", "--size", "0x0"},
       "--size 0x0: not WIDTHxHEIGHT"},
      {"a size that is no size",
       {"--output", "@/vecchia.png", "--size", "100"},
       "--size 100: not WIDTHxHEIGHT"},
      {"a size past the GL's limit",
       {"--output", "@/vecchia.png", "--size", "20000x100", cubo},
       "20000x100 is past the largest picture this GL draws"},
      {"an unknown key name",
       {"--output", "@/vecchia.png", "--keys", "1 Up Sinistra q", cubo},
       "--keys: unknown key name \"Sinistra\""},
      {"--size without --output",
       {"--size", "10x10", cubo},
       "--size goes with --output"},
      {"--output with no value", {"--output"}, "--output needs a value"},
      {"--output with an empty value",
       {"--output", "", cubo},
       "--output needs a value, not \"\""},
      {"a thumbnail of a file that is not there",
       {"--thumbnail", "128", "@/manca.off", "@/vecchia.png"},
       "slot 1: @/manca.off: cannot be opened: No such file"},
      {"a thumbnail of a file that gives no surface",
       {"--thumbnail", "128", "@/guasto.off", "@/vecchia.png"},
       "slot 1: @/guasto.off: "},
      {"a thumbnail of no size",
       {"--thumbnail", "0", cubo, "@/vecchia.png"},
       "--thumbnail 0: not a size"},
      {"a thumbnail with keys",
       {"--thumbnail", "64", cubo, "@/vecchia.png", "--keys", "q"},
       "--thumbnail takes no --output, --size or --keys"},
      {"a thumbnail of two files",
       {"--thumbnail", "64", cubo, "@/vecchia.png", cubo},
       "--thumbnail draws its one file"},
      {"a thumbnail that lacks its picture",
       {"--thumbnail", "64", cubo},
       "--thumbnail needs a size, a file and a picture"},
  };
  const std::vector<std::string> prima = voci();
  for (const CasoMale &c : casi) {
    std::vector<std::string> a;
    for (const std::string &x : c.argomenti)
      a.push_back(sostituisci(x, cartella));
    const Uscita u = esegui(con(a));
    EXPECT_NE(u.stato, 0) << c.nome;
    EXPECT_EQ(righe(u.err).size(), 1u) << c.nome << ":\n" << u.err;
    const std::string riga =
        sostituisci(sostituisci(c.riga, cartella), cartella);
    EXPECT_NE(u.err.find(riga), std::string::npos)
        << c.nome << ": " << u.err << " lacks " << riga;
    EXPECT_EQ(voci(), prima) << c.nome;
    std::ifstream vecchia(in("vecchia.png"));
    std::string testo((std::istreambuf_iterator<char>(vecchia)), {});
    EXPECT_EQ(testo, "vecchia") << c.nome;
  }
}

// A PNG read as RGBA, rows from the top.
struct Rgba {
  png_uint_32 l = 0, a = 0;
  std::vector<unsigned char> byte;
  bool con_alfa = false;
  const unsigned char *at(png_uint_32 x, png_uint_32 y) const {
    return &byte[4 * (std::size_t(y) * l + x)];
  }
};

bool leggi_png(const std::string &percorso, Rgba &r) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, percorso.c_str())) return false;
  r.con_alfa = (im.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  im.format = PNG_FORMAT_RGBA;
  r.l = im.width, r.a = im.height;
  r.byte.resize(PNG_IMAGE_SIZE(im));
  return png_image_finish_read(&im, nullptr, r.byte.data(), 0, nullptr) != 0;
}

// What a thumbnail shows: the box of its opaque pixels, and how many are
// of each kind of colour.
struct Vista {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  long opachi = 0, parziali = 0;
  long oliva = 0, rosa = 0, arancio = 0;
};

Vista guarda(const Rgba &r) {
  Vista v;
  for (png_uint_32 y = 0; y < r.a; y++)
    for (png_uint_32 x = 0; x < r.l; x++) {
      const unsigned char *p = r.at(x, y);
      if (p[3] != 0 && p[3] != 255) v.parziali++;
      if (p[3] != 255) continue;
      v.opachi++;
      v.x0 = std::min(v.x0, int(x)), v.x1 = std::max(v.x1, int(x));
      v.y0 = std::min(v.y0, int(y)), v.y1 = std::max(v.y1, int(y));
      const int R = p[0], G = p[1], B = p[2];
      // The file's olive (128, 128, 0) and pink (200, 90, 130) as lit;
      // the orange that a file without colours gets in slot 1.
      if (std::abs(R - G) < 6 && R > B + 15) v.oliva++;
      if (R > B && B > G + 10) v.rosa++;
      if (R > G + 10 && G > B && std::abs(R - G) >= 6) v.arancio++;
    }
  return v;
}

struct CasoMiniatura {
  const char *file;
  bool colori_propri;  // olive and pink faces, no slot colour
  bool in_piedi;       // a tower, 4 high and 1 wide: taller than wide
};

// Centred and filling the square, transparent around, in the file's own
// colours; inside bubblewrap as file managers run it, where it is
// installed.
TEST_F(Cartella, MiniatureCentrateCheRiempionoIlQuadrato) {
  const CasoMiniatura casi[] = {
      {"cubo.off", false, false},
      {"cubo_colori.off", true, false},
      // Written with z up, as STL files are: it stands.
      {"torre_z.stl", false, true},
  };
  constexpr int LATO = 128;
  for (const CasoMiniatura &c : casi) {
    const std::string uscita = in(std::string(c.file) + ".png");
    std::vector<std::string> comando =
        con({"--thumbnail", std::to_string(LATO),
             MODELLI_PROVA "/" + std::string(c.file), uscita});
    if (con_bwrap()) comando = in_bwrap(cartella, comando);
    const Uscita u = esegui(comando);
    ASSERT_EQ(u.stato, 0) << c.file << ": " << u.err;
    Rgba r;
    ASSERT_TRUE(leggi_png(uscita, r)) << c.file;
    EXPECT_TRUE(r.con_alfa) << c.file;
    ASSERT_EQ(r.l, png_uint_32(LATO));
    ASSERT_EQ(r.a, png_uint_32(LATO));
    const Vista v = guarda(r);
    EXPECT_EQ(v.parziali, 0) << c.file;
    for (png_uint_32 x : {0u, r.l - 1})
      for (png_uint_32 y : {0u, r.a - 1})
        EXPECT_EQ(r.at(x, y)[3], 0) << c.file << " corner " << x << "," << y;
    // Centred to a pixel, its longer side within the margin of 1 %.
    EXPECT_NEAR(v.x0 + v.x1, LATO - 1, 2) << c.file;
    EXPECT_NEAR(v.y0 + v.y1, LATO - 1, 2) << c.file;
    const int lato = std::max(v.x1 - v.x0, v.y1 - v.y0) + 1;
    EXPECT_GE(lato, LATO - 4) << c.file;
    EXPECT_LE(lato, LATO) << c.file;
    if (c.in_piedi) {
      EXPECT_GT(v.y1 - v.y0, 2 * (v.x1 - v.x0)) << c.file;
    } else {
      EXPECT_LT(v.y1 - v.y0, 2 * (v.x1 - v.x0)) << c.file;
    }
    // Transparent around: a square it fills is not a square it covers.
    EXPECT_LT(v.opachi, long(LATO) * LATO * 95 / 100) << c.file;
    if (c.colori_propri) {
      EXPECT_GT(v.oliva, v.opachi / 10) << c.file;
      EXPECT_GT(v.rosa, v.opachi / 20) << c.file;
    } else {
      EXPECT_GT(v.arancio, v.opachi * 9 / 10) << c.file;
      EXPECT_EQ(v.oliva + v.rosa, 0) << c.file;
    }
  }
}

// A box as ASCII STL, its facets' normals each the one normale gives.
template <typename Normale>
std::string stl_scatola(Normale normale) {
  const int p[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0},
                       {0, 0, 3}, {2, 0, 3}, {2, 1, 3}, {0, 1, 3}};
  const int facce[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  std::string s = "solid box\n";
  for (int f = 0; f < 12; ++f) {
    const int *q = facce[f / 2];
    s += "facet normal " + normale(f / 2) + "\nouter loop\n";
    for (int a : {q[0], q[1 + f % 2], q[2 + f % 2]})
      s += "vertex " + std::to_string(p[a][0]) + " " + std::to_string(p[a][1]) +
           " " + std::to_string(p[a][2]) + "\n";
    s += "endloop\nendfacet\n";
  }
  return s + "endsolid box\n";
}

// A box whose facets all say 1 0 0 is drawn exactly as the same box with
// its right normals, or with none: not as one slab shaded from the side;
// --verbose says the file's normals were not believed.
TEST_F(Cartella, UnaScatolaDalleNormaliBugiardeSiVedeComeLaScatola) {
  const char *const giuste[6] = {"0 0 -1", "0 0 1",  "0 -1 0",
                                 "0 1 0",  "-1 0 0", "1 0 0"};
  const struct {
    const char *nome;
    std::string testo;
  } casi[] = {
      {"giuste", stl_scatola([&](int f) { return std::string(giuste[f]); })},
      {"nessuna", stl_scatola([](int) { return std::string("0 0 0"); })},
      {"bugiarde", stl_scatola([](int) { return std::string("1 0 0"); })},
  };
  std::vector<Rgba> viste;
  for (const auto &c : casi) {
    const std::string file = in(std::string(c.nome) + ".stl"),
                      png = in(std::string(c.nome) + ".png");
    std::ofstream(file) << c.testo;
    const Uscita u = esegui(con({"--verbose", "--thumbnail", "96", file, png}));
    ASSERT_EQ(u.stato, 0) << c.nome << ": " << u.err;
    // What the reader replaced is said under --verbose, on the file's
    // line.
    EXPECT_EQ(righe_con_testo(u.err,
                              "reader: 10 of the file's 12 facet "
                              "normals point away from their faces"),
              std::string(c.nome) == "bugiarde" ? 1 : 0)
        << c.nome << ": " << u.err;
    viste.emplace_back();
    ASSERT_TRUE(leggi_png(png, viste.back())) << c.nome;
  }
  // The box shows faces of more than one shade.
  std::vector<std::array<unsigned char, 3>> tinte;
  for (png_uint_32 y = 0; y < viste[0].a; y++)
    for (png_uint_32 x = 0; x < viste[0].l; x++) {
      const unsigned char *q = viste[0].at(x, y);
      if (q[3] == 255) tinte.push_back({q[0], q[1], q[2]});
    }
  std::sort(tinte.begin(), tinte.end());
  tinte.erase(std::unique(tinte.begin(), tinte.end()), tinte.end());
  EXPECT_GE(tinte.size(), 2u);
  EXPECT_TRUE(viste[1].byte == viste[0].byte) << "no normals";
  EXPECT_TRUE(viste[2].byte == viste[0].byte) << "every facet 1 0 0";
}

// In bubblewrap the reader still confines itself, and a file system that
// is read-only all through gives one line and no picture.
TEST_F(Cartella, NelRecintoDiBwrapIlLettoreSiConfinaAncora) {
  if (!con_bwrap()) GTEST_SKIP() << "bubblewrap is not installed";
  const std::string cubo = MODELLI_PROVA "/cubo.off";
  const Uscita u = esegui(in_bwrap(
      cartella, con({"--verbose", "--thumbnail", "64", cubo, in("c.png")})));
  EXPECT_EQ(u.stato, 0) << u.err;
  EXPECT_EQ(righe_con_testo(u.err, "reader: sandbox: Landlock on"), 1) << u.err;
#ifdef LETTORE_SANITIZZATO
  // The sanitizers' runtime makes calls of its own that the filter
  // refuses: a sanitized reader sets none.
  EXPECT_EQ(righe_con_testo(u.err, "seccomp off (the sanitizers"), 1) << u.err;
#else
  EXPECT_EQ(righe_con_testo(u.err, "seccomp on"), 1) << u.err;
#endif
  EXPECT_EQ(voci(), std::vector<std::string>{"c.png"});
  const Uscita ro =
      esegui(in_bwrap("", con({"--thumbnail", "64", cubo, in("d.png")})));
  EXPECT_NE(ro.stato, 0);
  ASSERT_EQ(righe(ro.err).size(), 1u) << ro.err;
  EXPECT_NE(ro.err.find("cannot write " + in("d.png") + ": its folder " +
                        cartella + " cannot be written: Read-only file system"),
            std::string::npos)
      << ro.err;
  EXPECT_EQ(voci(), std::vector<std::string>{"c.png"});
}

}  // namespace
