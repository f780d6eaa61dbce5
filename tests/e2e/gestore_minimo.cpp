// The least a window manager does, to see a window as a desktop sees it:
// it takes over the mapping of top-level windows, and as each asks to be
// mapped it prints the window's id and its class, which is what a desktop
// matches the window to its menu entry by, then maps it where it asked.
//
//   gestore_minimo
//
// Prints "ready" once it has the display's windows in hand, and runs until
// it is stopped.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

bool rifiutato = false;

// Also keeps it running when a window is gone before its request is
// handled: Xlib's own handler would end the process.
int rifiuta(Display *, XErrorEvent *) {
  rifiutato = true;
  return 0;
}

void mostra(Display *d, const XMapRequestEvent &richiesta) {
  XClassHint classe;
  if (XGetClassHint(d, richiesta.window, &classe)) {
    std::printf("0x%lx %s %s\n", richiesta.window, classe.res_name,
                classe.res_class);
    XFree(classe.res_name);
    XFree(classe.res_class);
  } else {
    std::printf("0x%lx no WM_CLASS\n", richiesta.window);
  }
  std::fflush(stdout);
  XMapWindow(d, richiesta.window);
}

void configura(Display *d, const XConfigureRequestEvent &richiesta) {
  XWindowChanges modifiche;
  modifiche.x = richiesta.x;
  modifiche.y = richiesta.y;
  modifiche.width = richiesta.width;
  modifiche.height = richiesta.height;
  modifiche.border_width = richiesta.border_width;
  modifiche.sibling = richiesta.above;
  modifiche.stack_mode = richiesta.detail;
  XConfigureWindow(d, richiesta.window, unsigned(richiesta.value_mask),
                   &modifiche);
}

}  // namespace

int main() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  // Only one client may redirect the root's mapping: another manager
  // makes this fail.
  XSetErrorHandler(rifiuta);
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  if (rifiutato) {
    std::fprintf(stderr, "another window manager runs\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent evento;
    XNextEvent(d, &evento);
    if (evento.type == MapRequest) mostra(d, evento.xmaprequest);
    if (evento.type == ConfigureRequest) configura(d, evento.xconfigurerequest);
  }
}
