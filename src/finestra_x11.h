// The window's dealings with the X window system that GLUT leaves out:
// the size and position asked for by GLUT's own -geometry option, the
// class a desktop matches the window by, and the end of the run when
// something other than the close button destroys the window.
#ifndef FINESTRA_X11_H
#define FINESTRA_X11_H

// The value of the last -geometry on the command line, or nullptr. To be
// called before glutInit, which takes the option off the command line.
const char *opzione_geometria(int argc, char **argv);

// After glutInit, before glutCreateWindow: the window's size and position
// as the geometry asks, 1000 x 660 at (50, 50) for whatever it leaves out
// or when there is none. screen_width and screen_height take the size.
void imposta_geometria(const char *geometria);

// After glutCreateWindow, with its context current: names the window's
// class "Curvalia" and makes its destruction from outside end the run
// like the close button.
void prepara_finestra(void);

// Gives the window prepared by prepara_finestra the title titolo, in
// UTF-8: as _NET_WM_NAME, which desktops show as it is, and as WM_NAME for
// the others, with every character outside ASCII there shown as '?'. Does
// nothing before prepara_finestra.
void imposta_titolo(const char *titolo);

#endif
