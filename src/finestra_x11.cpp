// The window's dealings with the X window system that GLUT leaves out.
#include "finestra_x11.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToEvent, for extension writers
#include <X11/Xutil.h>

#include <cstring>

#include "curvalia.h"
#include "funzioni_titolo.h"
#include "vista.h"

namespace {

// A desktop finds the menu entry and its icon for a window by its class,
// which the entry names in StartupWMClass.
char NOME_RISORSA[] = "curvalia";
char CLASSE[] = "Curvalia";

Display *schermo = nullptr;
Window finestra = 0;
Atom protocolli = None;  // WM_PROTOCOLS
Atom chiudi = None;      // WM_DELETE_WINDOW, the close button's message
bool distrutta = false;  // from outside: freeglut will find it gone
Bool (*converti_di_xlib)(Display *, XEvent *, xEvent *) = nullptr;
int (*gestore_di_xlib)(Display *, XErrorEvent *) = nullptr;

// freeglut ignores a DestroyNotify, so a window destroyed from outside (a
// desktop's force close, xdotool windowclose) would leave the program
// running with no window. Handed to freeglut as the close button's
// message instead, it ends the run the way closing does. Xlib calls this
// as it reads each DestroyNotify off the wire, with the display locked,
// so it must send no request.
Bool converti_evento(Display *d, XEvent *evento, xEvent *filo) {
  const Bool esito = converti_di_xlib(d, evento, filo);
  if (esito && evento->type == DestroyNotify &&
      evento->xdestroywindow.window == finestra && !distrutta) {
    distrutta = true;
    XClientMessageEvent messaggio;
    std::memset(&messaggio, 0, sizeof messaggio);
    messaggio.type = ClientMessage;
    messaggio.serial = evento->xany.serial;
    messaggio.display = d;
    messaggio.window = finestra;
    messaggio.message_type = protocolli;
    messaggio.format = 32;
    messaggio.data.l[0] = long(chiudi);
    messaggio.data.l[1] = CurrentTime;
    evento->xclient = messaggio;
  }
  return esito;
}

// Closing destroys the window, which is already gone if the desktop
// destroyed it: that one error is expected, any other is Xlib's to report.
int gestisci_errore(Display *d, XErrorEvent *errore) {
  if (distrutta && errore->resourceid == finestra) return 0;
  return gestore_di_xlib(d, errore);
}

}  // namespace

const char *opzione_geometria(int argc, char **argv) {
  const char *geometria = nullptr;
  for (int i = 1; i + 1 < argc; i++)
    if (std::strcmp(argv[i], "-geometry") == 0) geometria = argv[++i];
  return geometria;
}

// freeglut reads -geometry itself, but takes the size from uninitialised
// memory when the option gives none: "-geometry +300+500" asks X for a
// window of any size, 0 × 0 included. So the option is read here, with
// Xlib's own parser, and its missing parts filled in.
void imposta_geometria(const char *geometria) {
  int x = POSIZIONE_FINESTRA_X, y = POSIZIONE_FINESTRA_Y;
  unsigned int larghezza = screen_width, altezza = screen_height;
  const int parti =
      geometria ? XParseGeometry(geometria, &x, &y, &larghezza, &altezza) : 0;
  // An offset from the right or the bottom edge, as X has it.
  if (parti & XNegative) x += glutGet(GLUT_SCREEN_WIDTH) - int(larghezza);
  if (parti & YNegative) y += glutGet(GLUT_SCREEN_HEIGHT) - int(altezza);
  screen_width = int(larghezza);
  screen_height = int(altezza);
  glutInitWindowSize(screen_width, screen_height);
  glutInitWindowPosition(x, y);
}

void prepara_finestra(void) {
  schermo = glXGetCurrentDisplay();
  finestra = glXGetCurrentDrawable();
  // glutCreateWindow has mapped the window already, and a window's class
  // may change only while it is withdrawn: a window manager reads it when
  // it takes the window on. Nothing is drawn before the main loop, so
  // withdrawing it and mapping it again shows nothing.
  XWithdrawWindow(schermo, finestra, DefaultScreen(schermo));
  XClassHint classe = {NOME_RISORSA, CLASSE};
  XSetClassHint(schermo, finestra, &classe);
  XMapWindow(schermo, finestra);
  protocolli = XInternAtom(schermo, "WM_PROTOCOLS", False);
  chiudi = XInternAtom(schermo, "WM_DELETE_WINDOW", False);
  converti_di_xlib = XESetWireToEvent(schermo, DestroyNotify, converti_evento);
  gestore_di_xlib = XSetErrorHandler(gestisci_errore);
}

void imposta_titolo(const char *titolo) {
  if (!schermo || !finestra) return;
  // One '?' for each character outside ASCII: UTF-8's continuation
  // bytes, 10xxxxxx, are left out.
  char ascii[MAX_TITOLO];
  std::size_t n = 0;
  for (const char *c = titolo; *c && n + 1 < sizeof ascii; c++) {
    const unsigned char b = static_cast<unsigned char>(*c);
    if (b < 0x80)
      ascii[n++] = *c;
    else if ((b & 0xc0) != 0x80)
      ascii[n++] = '?';
  }
  ascii[n] = '\0';
  XStoreName(schermo, finestra, ascii);
  const Atom nome = XInternAtom(schermo, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(schermo, "UTF8_STRING", False);
  XChangeProperty(schermo, finestra, nome, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(titolo),
                  int(std::strlen(titolo)));
  XFlush(schermo);
}
