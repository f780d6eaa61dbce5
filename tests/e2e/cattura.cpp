#include "cattura.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "processo.h"

std::string finestra;

unsigned long id_finestra(void) {
  return std::strtoul(finestra.c_str(), nullptr, 10);
}

namespace {

// A window that is not mapped, or no longer there, is a failed capture to
// try again, not the end of the driver, which is what Xlib's own handler
// would make of it.
int ignora_errore(Display *, XErrorEvent *) {
  return 0;
}

Display *schermo(void) {
  static Display *d = nullptr;
  if (!d) {
    d = XOpenDisplay(nullptr);
    if (d) XSetErrorHandler(ignora_errore);
  }
  return d;
}

int spostamento(unsigned long maschera) {
  int s = 0;
  while (maschera && !(maschera & 1)) maschera >>= 1, s++;
  return s;
}

// Each pixel through the visual's masks into 0xRRGGBB; a true-colour
// visual, as Xvfb's 24-bit screen has, needs no colour map.
void converti(XImage *img, const Visual *v, Quadro &q) {
  const unsigned long mr = v->red_mask, mg = v->green_mask, mb = v->blue_mask;
  const int sr = spostamento(mr), sg = spostamento(mg), sb = spostamento(mb);
  q.w = img->width;
  q.h = img->height;
  q.rgb.assign(std::size_t(q.w) * q.h, 0);
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++) {
      const unsigned long p = XGetPixel(img, x, y);
      q.rgb[std::size_t(y) * q.w + x] = std::uint32_t(
          ((p & mr) >> sr) << 16 | ((p & mg) >> sg) << 8 | ((p & mb) >> sb));
    }
}

}  // namespace

bool cattura(Quadro &q) {
  Display *d = schermo();
  if (!d || finestra.empty()) return false;
  const Window w = Window(id_finestra());
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable ||
      a.visual->c_class != TrueColor)
    return false;
  XImage *img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  converti(img, a.visual, q);
  XDestroyImage(img);
  return true;
}

bool trova_finestra(void) {
  const auto limite = scadenza(30);
  while (std::chrono::steady_clock::now() < limite && programma_vivo()) {
    std::istringstream s(
        esegui({"xdotool", "search", "--name", "^Curvalia($| - )"}));
    Quadro q;
    // Found once it is also on screen: mapped, so that it can be read.
    if (s >> finestra && cattura(q)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool quadro_stabile(Quadro &q, const std::function<bool(const Quadro &)> &c,
                    int secondi) {
  const auto limite = scadenza(secondi);
  Quadro prima;
  bool ha_prima = false;
  while (std::chrono::steady_clock::now() < limite) {
    Quadro ora;
    if (cattura(ora)) {
      if (ha_prima && ora == prima && c(ora)) {
        q = ora;
        return true;
      }
      prima = ora;
      ha_prima = true;
    }
    dormi(40);
  }
  q = prima;
  return false;
}

Quadro quadro_qualsiasi(void) {
  Quadro q;
  quadro_stabile(q, [](const Quadro &) { return true; });
  return q;
}

Quadro quadro_diverso_da(const Quadro &vecchio) {
  Quadro q;
  quadro_stabile(q, [&](const Quadro &o) { return !(o == vecchio); });
  return q;
}

void salva_ppm(const Quadro &q, const std::string &nome) {
  std::ofstream f(nome, std::ios::binary);
  f << "P6\n" << q.w << " " << q.h << "\n255\n";
  for (std::uint32_t p : q.rgb) {
    const char c[3] = {char(rosso(p)), char(verde(p)), char(blu(p))};
    f.write(c, 3);
  }
}
