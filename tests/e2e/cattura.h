// What the program's window shows, read from the X server, and waiting
// until it has settled.
#ifndef E2E_CATTURA_H
#define E2E_CATTURA_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Quadro {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row from the top
  std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * w + x]; }
  bool operator==(const Quadro &o) const {
    return w == o.w && h == o.h && rgb == o.rgb;
  }
};

inline int rosso(std::uint32_t p) {
  return int(p >> 16) & 255;
}
inline int verde(std::uint32_t p) {
  return int(p >> 8) & 255;
}
inline int blu(std::uint32_t p) {
  return int(p) & 255;
}

// The program's window, as xdotool names it; empty until it is found.
extern std::string finestra;
// The same, as the X server numbers it.
unsigned long id_finestra(void);

// Waits for a window titled "Curvalia" (or, with files, "Curvalia - "
// and the object selected) that can be read, while the
// program runs.
bool trova_finestra(void);

// The window's pixels now; false while it cannot be read (not mapped).
bool cattura(Quadro &q);

// Waits until two captures in a row agree and the condition holds; the
// program draws asynchronously, so a frame is only judged once it settled.
// On time out, q is the last capture.
bool quadro_stabile(Quadro &q, const std::function<bool(const Quadro &)> &c,
                    int secondi = 15);
Quadro quadro_qualsiasi(void);
Quadro quadro_diverso_da(const Quadro &vecchio);

void salva_ppm(const Quadro &q, const std::string &nome);

#endif
