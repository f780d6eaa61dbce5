#include "comandi.h"

#include <X11/Xlib.h>

#include <cstring>

#include "cattura.h"
#include "esito.h"
#include "processo.h"

void xdotool(std::vector<std::string> argomenti) {
  argomenti.insert(argomenti.begin(), "xdotool");
  int stato = 0;
  esegui(argomenti, &stato);
  if (stato != 0) fallisce("xdotool", "failed: " + argomenti[1]);
}

void tasti(const std::vector<std::string> &nomi) {
  std::vector<std::string> a = {"key", "--delay",
                                std::to_string(tempo(15).count())};
  a.insert(a.end(), nomi.begin(), nomi.end());
  xdotool(a);
}

void tasto(const std::string &nome) {
  tasti({nome});
}

void puntatore(int x, int y) {
  xdotool({"mousemove", "--window", finestra, "--", std::to_string(x),
           std::to_string(y)});
}

namespace {

int segno(int v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

}  // namespace

// Pressed at the start, through every step, then released. The first step
// is made alone and given time, since it goes to whichever drag handler
// the last frame bound, and the frame it causes binds the one for this
// button.
void trascina(int bottone, int x, int y, int dx, int dy, int passi) {
  puntatore(x, y);
  xdotool({"mousedown", std::to_string(bottone)});
  dormi(100);
  const int px = segno(dx), py = segno(dy);
  puntatore(x + px, y + py);
  dormi(150);
  quadro_qualsiasi();
  for (int i = 1; i <= passi; i++) {
    puntatore(x + px + dx * i / passi, y + py + dy * i / passi);
    dormi(20);
  }
  dormi(100);
  xdotool({"mouseup", std::to_string(bottone)});
  dormi(100);
}

void ridimensiona(int larghezza, int altezza) {
  xdotool({"windowsize", finestra, std::to_string(larghezza),
           std::to_string(altezza)});
}

void chiudi_finestra(void) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(id_finestra());
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
}
