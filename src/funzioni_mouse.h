// Mouse buttons and the drag handlers bound to GLUT's motion callback.
#ifndef FUNZIONI_MOUSE_H
#define FUNZIONI_MOUSE_H

// Turns recorded by rotazione_camera_mouse; nothing reads them yet.
extern double rotation_x;
extern double rotation_y;

// GLUT's mouse-button callback: records the buttons held and the position.
void mouse(int button, int state, int x, int y);

// Drag handlers, each a step from the reference position to (x, y).
void rotazione_mouse(int x, int y);         // turns the selected slot
void riscalamento_mouse(int x, int y);      // scales it, upwards enlarges
void traslazione_mouse(int x, int y);       // moves it across the floor
void rotazione_camera_mouse(int x, int y);  // records a camera turn only

using GestoreTrascinamento = void (*)(int x, int y);

// The drag handler that the buttons now held call for, or nullptr when
// their combination leaves the bound one in place.
GestoreTrascinamento scegli_trascinamento(void);

#endif
