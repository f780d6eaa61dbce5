// The one GLUT window of a GL test binary, opened before any test runs.
//
// freeglut ends the process when a redisplay is posted or a motion
// callback bound before glutInit and a window exist, so every binary that
// calls the program's callbacks links gl_finestra.cpp, which registers a
// GoogleTest environment that opens the window and runs init().
//
// The window is single-buffered: swapping then only flushes, and what a
// frame drew can be read back from GL_FRONT.
#ifndef GL_FINESTRA_H
#define GL_FINESTRA_H

// Lets freeglut handle what is pending (expose, reshape, redisplay).
void pompa_eventi(int volte = 5);

// The window's id, as glutCreateWindow returned it.
int finestra_di_prova(void);

#endif
