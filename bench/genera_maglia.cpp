// Writes the files the benchmarks open: three tori of a million triangles
// each (tubes of different thickness, so that no two files are the same),
// one of ten million, and a cube of six quads, as indexed binary
// little-endian PLY, the form in which big meshes usually travel; and the
// first torus again as ASCII OFF, ASCII PLY and OBJ, the same points and
// triangles in text, and as binary and ASCII STL, a triangle soup of the
// same floats with each facet's normal. Run at bench time into the build
// directory; the files are never kept with the sources.
//
//   genera_maglia DIRECTORY
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "toro.h"

namespace {

// 1000 × 500 quads: 500 000 points, 1 000 000 triangles.
constexpr int GIRI = 1000, SEZIONI = 500;
constexpr double TUBI[] = {0.25, 0.35, 0.45};
// 5000 × 1000 quads: 5 000 000 points, 10 000 000 triangles, the first
// torus's tube.
constexpr int GIRI_10M = 5000, SEZIONI_10M = 1000;

void scrivi_float(std::FILE *f, double x) {
  const float v = float(x);
  std::uint32_t bit;
  std::memcpy(&bit, &v, 4);
  const unsigned char b[4] = {static_cast<unsigned char>(bit),
                              static_cast<unsigned char>(bit >> 8),
                              static_cast<unsigned char>(bit >> 16),
                              static_cast<unsigned char>(bit >> 24)};
  std::fwrite(b, 1, 4, f);
}

void scrivi_faccia(std::FILE *f, int n, const int *vertici) {
  std::fputc(n, f);
  for (int k = 0; k < n; k++) {
    const std::uint32_t v = std::uint32_t(vertici[k]);
    const unsigned char b[4] = {static_cast<unsigned char>(v),
                                static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  }
}

std::FILE *apri(const std::string &percorso, int punti, int facce) {
  std::FILE *f = std::fopen(percorso.c_str(), "wb");
  if (!f) return nullptr;
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\n"
               "element vertex %d\nproperty float x\nproperty float y\n"
               "property float z\nelement face %d\n"
               "property list uchar int vertex_indices\nend_header\n",
               punti, facce);
  return f;
}

bool chiudi(std::FILE *f) {
  const bool bene = !std::ferror(f);
  return std::fclose(f) == 0 && bene;
}

bool scrivi_toro(const std::string &percorso, const Toro &t) {
  std::FILE *f = apri(percorso, punti_toro(t), triangoli_toro(t));
  if (!f) return false;
  for (int k = 0; k < punti_toro(t); k++) {
    double p[3], n[3];
    punto_toro(t, k, p, n);
    for (double c : p) scrivi_float(f, c);
  }
  for (int k = 0; k < triangoli_toro(t); k++) {
    int v[3];
    triangolo_toro(t, k, v);
    scrivi_faccia(f, 3, v);
  }
  return chiudi(f);
}

// The torus t as text: OFF, or PLY's ASCII form. The points are written
// as the floats of the binary file, to nine digits, so that the three
// files hold the same numbers.
bool scrivi_toro_testo(const std::string &percorso, const Toro &t, bool off) {
  std::FILE *f = std::fopen(percorso.c_str(), "wb");
  if (!f) return false;
  if (off)
    std::fprintf(f, "OFF\n%d %d 0\n", punti_toro(t), triangoli_toro(t));
  else
    std::fprintf(f,
                 "ply\nformat ascii 1.0\nelement vertex %d\n"
                 "property float x\nproperty float y\nproperty float z\n"
                 "element face %d\nproperty list uchar int vertex_indices\n"
                 "end_header\n",
                 punti_toro(t), triangoli_toro(t));
  for (int k = 0; k < punti_toro(t); k++) {
    double p[3], n[3];
    punto_toro(t, k, p, n);
    std::fprintf(f, "%.9g %.9g %.9g\n", double(float(p[0])),
                 double(float(p[1])), double(float(p[2])));
  }
  for (int k = 0; k < triangoli_toro(t); k++) {
    int v[3];
    triangolo_toro(t, k, v);
    std::fprintf(f, "3 %d %d %d\n", v[0], v[1], v[2]);
  }
  return chiudi(f);
}

// The torus t as OBJ: the same points and triangles as the OFF.
bool scrivi_toro_obj(const std::string &percorso, const Toro &t) {
  std::FILE *f = std::fopen(percorso.c_str(), "wb");
  if (!f) return false;
  for (int k = 0; k < punti_toro(t); k++) {
    double p[3], n[3];
    punto_toro(t, k, p, n);
    std::fprintf(f, "v %.9g %.9g %.9g\n", double(float(p[0])),
                 double(float(p[1])), double(float(p[2])));
  }
  for (int k = 0; k < triangoli_toro(t); k++) {
    int v[3];
    triangolo_toro(t, k, v);
    std::fprintf(f, "f %d %d %d\n", v[0] + 1, v[1] + 1, v[2] + 1);
  }
  return chiudi(f);
}

// Triangle k of t as an STL facet keeps it: its corners as floats, and its
// unit normal from them.
void facet_toro(const Toro &t, int k, float angoli[3][3], float normale[3]) {
  int v[3];
  triangolo_toro(t, k, v);
  for (int j = 0; j < 3; j++) {
    double p[3], n[3];
    punto_toro(t, v[j], p, n);
    for (int c = 0; c < 3; c++) angoli[j][c] = float(p[c]);
  }
  double a[3], b[3];
  for (int c = 0; c < 3; c++) {
    a[c] = double(angoli[1][c]) - angoli[0][c];
    b[c] = double(angoli[2][c]) - angoli[0][c];
  }
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
               z = a[0] * b[1] - a[1] * b[0];
  const double l = std::sqrt(x * x + y * y + z * z);
  normale[0] = float(x / l);
  normale[1] = float(y / l);
  normale[2] = float(z / l);
}

// The torus t as STL, binary (80 bytes of header, the count, 50 bytes a
// facet) or ASCII.
bool scrivi_toro_stl(const std::string &percorso, const Toro &t, bool binario) {
  std::FILE *f = std::fopen(percorso.c_str(), "wb");
  if (!f) return false;
  const int n = triangoli_toro(t);
  if (binario) {
    char testata[80] = "binary STL of a torus";
    std::fwrite(testata, 1, sizeof testata, f);
    const unsigned char conta[4] = {static_cast<unsigned char>(n),
                                    static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16),
                                    static_cast<unsigned char>(n >> 24)};
    std::fwrite(conta, 1, 4, f);
  } else {
    std::fprintf(f, "solid toro\n");
  }
  for (int k = 0; k < n; k++) {
    float angoli[3][3], normale[3];
    facet_toro(t, k, angoli, normale);
    if (binario) {
      for (float c : normale) scrivi_float(f, c);
      for (const float *p : angoli)
        for (int c = 0; c < 3; c++) scrivi_float(f, p[c]);
      std::fputc(0, f);
      std::fputc(0, f);
      continue;
    }
    std::fprintf(f, "facet normal %.9g %.9g %.9g\n outer loop\n",
                 double(normale[0]), double(normale[1]), double(normale[2]));
    for (const float *p : angoli)
      std::fprintf(f, "  vertex %.9g %.9g %.9g\n", double(p[0]), double(p[1]),
                   double(p[2]));
    std::fprintf(f, " endloop\nendfacet\n");
  }
  if (!binario) std::fprintf(f, "endsolid toro\n");
  return chiudi(f);
}

// The unit cube: the bits of k are point k's x, y and z; the quads are
// wound counter-clockwise seen from outside.
bool scrivi_cubo(const std::string &percorso) {
  static const int QUAD[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::FILE *f = apri(percorso, 8, 6);
  if (!f) return false;
  for (int k = 0; k < 8; k++) {
    scrivi_float(f, k & 1 ? 1.0 : 0.0);
    scrivi_float(f, k & 2 ? 1.0 : 0.0);
    scrivi_float(f, k & 4 ? 1.0 : 0.0);
  }
  for (const int *q : QUAD) scrivi_faccia(f, 4, q);
  return chiudi(f);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: genera_maglia DIRECTORY\n");
    return 2;
  }
  const std::string cartella = argv[1];
  for (int k = 0; k < 3; k++) {
    const std::string nome =
        cartella + "/toro_" + std::to_string(k + 1) + ".ply";
    if (!scrivi_toro(nome, {GIRI, SEZIONI, 1.0, TUBI[k]})) {
      std::fprintf(stderr, "genera_maglia: cannot write %s\n", nome.c_str());
      return 1;
    }
  }
  if (!scrivi_toro(cartella + "/toro_10M.ply",
                   {GIRI_10M, SEZIONI_10M, 1.0, TUBI[0]})) {
    std::fprintf(stderr, "genera_maglia: cannot write the 10M torus\n");
    return 1;
  }
  const Toro primo = {GIRI, SEZIONI, 1.0, TUBI[0]};
  if (!scrivi_toro_testo(cartella + "/toro_1.off", primo, true) ||
      !scrivi_toro_testo(cartella + "/toro_1_ascii.ply", primo, false) ||
      !scrivi_toro_obj(cartella + "/toro_1.obj", primo) ||
      !scrivi_toro_stl(cartella + "/toro_1.stl", primo, true) ||
      !scrivi_toro_stl(cartella + "/toro_1_ascii.stl", primo, false)) {
    std::fprintf(stderr, "genera_maglia: cannot write the text tori\n");
    return 1;
  }
  if (!scrivi_cubo(cartella + "/cubo.ply")) {
    std::fprintf(stderr, "genera_maglia: cannot write the cube\n");
    return 1;
  }
  return 0;
}
