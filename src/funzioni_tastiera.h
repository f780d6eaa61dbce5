// Keyboard commands.
#ifndef FUNZIONI_TASTIERA_H
#define FUNZIONI_TASTIERA_H

// GLUT's special-key callback: the arrow keys turn the selected slot.
void keyboard_s(int key, int x, int y);

// GLUT's keyboard callback: selection, scaling, reset, shadows, edge lines
// and transparency. Every key ends by recolouring all faces.
void keyboard(unsigned char key, int x, int y);

#endif
