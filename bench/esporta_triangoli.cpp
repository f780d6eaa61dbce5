// Writes the surface as the program's first frame draws it (the faces
// with the normals they are lit with, then their shadows) as static
// arrays, so that the reference program pays nothing to obtain them.
#include <cstdio>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "vista.h"

namespace {

// campo 0: the normals sent, campo 1: the positions sent.
bool scrivi_campo(std::FILE *f, const Poliedro &p, int campo) {
  static const double SU[3] = {0.0, 1.0, 0.0};
  std::fprintf(f, "const float %s[][3] = {\n", campo ? "VERTICI" : "NORMALI");
  for (int ombra = 0; ombra < 2; ombra++)
    for (int j = 0; j < p.nfacce; j++) {
      const Faccia &faccia = p.facce[j];
      if (faccia.nvertici != 3) return false;
      for (int i = 0; i < 3; i++) {
        const Punto &q = p.punti_trasf[faccia.vertici[i]];
        const double *v = q.coord;
        const double ombra_v[3] = {v[0], PAVIMENTO, v[2]};
        const double *n = p.smussato != 0 ? q.normale : faccia.normale;
        const double *d = campo ? (ombra ? ombra_v : v) : (ombra ? SU : n);
        std::fprintf(f, "    {%.9g, %.9g, %.9g},\n", float(d[0]), float(d[1]),
                     float(d[2]));
      }
    }
  std::fputs("};\n\n", f);
  return true;
}

void scrivi_materiale(std::FILE *f, const char *nome, const float c[4]) {
  std::fprintf(f, "const float %s[4] = {%.9g, %.9g, %.9g, %.9g};\n", nome, c[0],
               c[1], c[2], c[3]);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  std::FILE *f = std::fopen(argv[1], "w");
  if (!f) return 1;
  inizializza_poliedro();
  const Poliedro &p = ElencoPoliedri[0];
  std::fputs(
      "// Written by esporta_triangoli from the built-in surface.\n"
      "#include \"triangoli_superficie.h\"\n\n"
      "namespace {\n\n",
      f);
  if (!scrivi_campo(f, p, 0) || !scrivi_campo(f, p, 1)) return 3;
  scrivi_materiale(f, "MATERIALE_FACCIA", p.facce[0].colore);
  scrivi_materiale(f, "MATERIALE_OMBRA", COLORE_OMBRA);
  std::fprintf(f,
               "\n}  // namespace\n\n"
               "const Lotto LOTTO_SUPERFICIE = {NORMALI, VERTICI, %d, %d, 0,\n"
               "                                MATERIALE_FACCIA, "
               "MATERIALE_OMBRA,\n"
               "                                nullptr};\n",
               p.nfacce, p.nfacce);
  return std::fclose(f) == 0 ? 0 : 1;
}
