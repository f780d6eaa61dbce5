// Writes a plate with round holes through it as a binary PLY file, the
// fixture that shows a file drawn whole: simplified to the store's 4000
// faces its holes lose their round, drawn whole they keep it.
//
//   genera_piastra FILE
//
// The plate is LATO x LATO square cells of side 1 and SPESSORE thick, each
// with a hole through its centre. Its top and bottom are meshed in rings
// from each hole's circle out to its cell's square side, and walls close
// the holes and the plate's outer sides. Wherever two pieces meet they
// put the same points there, so the reader's weld makes the plate one
// closed surface.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int LATO = 8;         // cells along each side: 64 holes
constexpr int SETTORI = 64;     // points around each hole, 16 a cell side
constexpr int ANELLI = 12;      // rings from a hole out to its cell's side
constexpr int STRATI = 4;       // rings down a wall
constexpr double RAGGIO = 0.3;  // of a hole, for cells of side 1
constexpr double SPESSORE = 0.2;

// Written as it lies in memory, which the file's header calls
// little-endian.
struct Punto {
  float x, y, z;
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the plate is written as a little-endian machine holds it");

// The point k of SETTORI on the side of the unit cell about (cx, cy),
// counted as the angles of the hole's points, from its right side's middle.
Punto sul_lato(double cx, double cy, int k) {
  const int per_lato = SETTORI / 4;
  // From the right side's middle, anticlockwise, in steps of 1 / per_lato.
  const int passo = (k + per_lato / 2) % SETTORI;
  const int lato = passo / per_lato;
  const double t = double(passo % per_lato) / per_lato;
  double x = 0, y = 0;
  switch (lato) {
    case 0:
      x = 0.5, y = -0.5 + t;
      break;
    case 1:
      x = 0.5 - t, y = 0.5;
      break;
    case 2:
      x = -0.5, y = 0.5 - t;
      break;
    default:
      x = -0.5 + t, y = -0.5;
      break;
  }
  return {float(cx + x), float(cy + y), 0.0f};
}

Punto sul_foro(double cx, double cy, int k) {
  // The hole's point that faces the side's point k.
  const Punto p = sul_lato(0, 0, k);
  const double a = std::atan2(p.y, p.x);
  return {float(cx + RAGGIO * std::cos(a)), float(cy + RAGGIO * std::sin(a)),
          0.0f};
}

struct Maglia {
  std::vector<Punto> punti;
  std::vector<std::uint32_t> triangoli;

  // A grid of rows x colonne points, each row closed into a loop when
  // chiusa; its quads wound as a, b in the order the grid is laid out.
  template <typename Dove>
  void griglia(int righe, int colonne, bool chiusa, Dove dove) {
    const std::uint32_t primo = std::uint32_t(punti.size());
    for (int r = 0; r < righe; r++)
      for (int c = 0; c < colonne; c++) punti.push_back(dove(r, c));
    const auto p = [&](int r, int c) {
      return primo + std::uint32_t(r * colonne + (chiusa ? c % colonne : c));
    };
    for (int r = 0; r + 1 < righe; r++)
      for (int c = 0; c < (chiusa ? colonne : colonne - 1); c++)
        triangoli.insert(triangoli.end(),
                         {p(r, c), p(r + 1, c), p(r + 1, c + 1), p(r, c),
                          p(r + 1, c + 1), p(r, c + 1)});
  }
};

// A point from a hole's circle (t = 0) out to its cell's side (t = 1),
// exactly on the side at the end, for the weld.
Punto tra(double cx, double cy, int k, int anello, float z) {
  const Punto d = sul_foro(cx, cy, k), e = sul_lato(cx, cy, k);
  if (anello == ANELLI) return {e.x, e.y, z};
  if (anello == 0) return {d.x, d.y, z};
  const double t = double(anello) / ANELLI;
  return {float(d.x + t * (e.x - d.x)), float(d.y + t * (e.y - d.y)), z};
}

float in_altezza(int strato) {
  return float(SPESSORE / 2 - SPESSORE * strato / STRATI);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: genera_piastra FILE\n");
    return 2;
  }
  Maglia m;
  const float su = float(SPESSORE / 2), giu = float(-SPESSORE / 2);
  for (int i = 0; i < LATO; i++)
    for (int j = 0; j < LATO; j++) {
      const double cx = i + 0.5, cy = j + 0.5;
      // Top and bottom, wound opposite ways, and the hole's wall.
      m.griglia(ANELLI + 1, SETTORI, true,
                [&](int a, int k) { return tra(cx, cy, k, a, su); });
      m.griglia(ANELLI + 1, SETTORI, true,
                [&](int a, int k) { return tra(cx, cy, SETTORI - k, a, giu); });
      m.griglia(STRATI + 1, SETTORI, true, [&](int r, int k) {
        return tra(cx, cy, SETTORI - k, 0, in_altezza(r));
      });
      // The plate's outer sides, along the cells that have one there: a
      // cell's side counts from SETTORI / 4 points per side, anticlockwise
      // from the right side's middle.
      const int per_lato = SETTORI / 4;
      const struct {
        bool bordo;
        int primo;  // the side's first point, its corner
      } lati[4] = {{i == LATO - 1, SETTORI - per_lato / 2},
                   {j == LATO - 1, per_lato / 2},
                   {i == 0, per_lato / 2 + per_lato},
                   {j == 0, per_lato / 2 + 2 * per_lato}};
      for (const auto &lato : lati) {
        if (!lato.bordo) continue;
        m.griglia(STRATI + 1, per_lato + 1, false, [&](int r, int k) {
          const Punto e = sul_lato(cx, cy, (lato.primo + k) % SETTORI);
          return Punto{e.x, e.y, in_altezza(r)};
        });
      }
    }
  FILE *f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\n"
               "comment %d round holes through a plate\n"
               "element vertex %zu\nproperty float x\nproperty float y\n"
               "property float z\nelement face %zu\n"
               "property list uchar uint vertex_indices\nend_header\n",
               LATO * LATO, m.punti.size(), m.triangoli.size() / 3);
  std::fwrite(m.punti.data(), sizeof(Punto), m.punti.size(), f);
  for (std::size_t t = 0; t < m.triangoli.size(); t += 3) {
    const unsigned char tre = 3;
    std::fwrite(&tre, 1, 1, f);
    std::fwrite(&m.triangoli[t], 4, 3, f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
