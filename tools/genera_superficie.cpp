// Placeholder until the surface generator lands: writes the placeholder
// declaration given on the command line.
#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  std::FILE *f = std::fopen(argv[1], "w");
  if (!f) return 1;
  std::fputs(
    "// Placeholder until the generated surface lands: a tetrahedron.\n"
    "#include \"dichiarazione_poliedro.h\"\n"
    "\n"
    "#include \"funzioni_inserimento.h\"\n"
    "\n"
    "void inizializza_poliedro(void) {\n"
    "  creapunto(0, 0, 3, 3, 3, 1, 1, 1);\n"
    "  creapunto(0, 1, 3, -3, -3, 1, -1, -1);\n"
    "  creapunto(0, 2, -3, 3, -3, -1, 1, -1);\n"
    "  creapunto(0, 3, -3, -3, 3, -1, -1, 1);\n"
    "  creafaccia3(0, 0, 0, 1, 2, 'g');\n"
    "  creafaccia3(0, 1, 0, 3, 1, 'g');\n"
    "  creafaccia3(0, 2, 0, 2, 3, 'g');\n"
    "  creafaccia3(0, 3, 1, 3, 2, 'g');\n"
    "  creapoliedro(0, 4, 4, 1);\n"
    "}\n"
    "", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
