// The least a program must do to show the surface: the viewer's window,
// its frame's opening and closing (inizio_frame and fine_frame, from the
// viewer itself), and every triangle sent in one GL_TRIANGLES batch.
// Shared by the frame benchmark and the reference programs.
#ifndef BENCH_FRAME_MINIMO_H
#define BENCH_FRAME_MINIMO_H

#include <cstdint>

#include "curvalia.h"

// Triangles and lines in one run of arrays: the faces' 3 * facce vertices,
// then the shadows' 3 * ombre, then 2 * linee line ends (their normals are
// not sent, as in the program's frame).
struct Lotto {
  const float (*normali)[3];
  const float (*vertici)[3];
  int facce, ombre, linee;
  const float *materiale_faccia;
  const float *materiale_ombra;
  const float *materiale_bordo;
};

// A surface's own arrays, drawn as a program with the viewer's GL state
// must draw them: positions and normals, its triangles by index.
struct Maglia {
  const float *posizioni;          // 3 a point
  const float *normali;            // 3 a point
  const std::uint32_t *triangoli;  // 3 a triangle
  int npunti, ntriangoli;
  // Column-major, multiplied in turn onto the frame's view: the object's
  // motion, then the placing of its frame in the scene.
  const double *moto, *collocazione;
  const float *materiale;  // of the lit faces
  float colore_ombra[4];   // the shadow's, drawn unlit
  // A buffer of the positions then the normals, and one of the indices,
  // once carica_in_buffer has filled them; 0 while drawn from memory.
  unsigned int buffer_punti, buffer_indici;
};

// The window of the program: same mode, size, place and title.
void apri_finestra(int *argc, char **argv);

// The whole of a reference program: the window, the program's own OpenGL
// state from init, then prima_del_ciclo if any (where the viewer declares
// its files' surfaces), and GLUT's loop drawing each frame with disegna.
void esegui_programma(int *argc, char **argv, void (*disegna)(void),
                      void (*prima_del_ciclo)(void) = nullptr);

// One GL_TRIANGLES batch for faces and shadows, the material changed once
// between them, and one GL_LINES batch for the lines.
void disegna_lotto(const Lotto &lotto);

// The faces lit in one glDrawElements, then their shadow, the same
// triangles under the floor's projection, unlit, in one more: from
// client memory, or from the buffers once they are filled.
void disegna_maglia(const Maglia &maglia);

// Copies the arrays into buffer objects, which disegna_maglia then draws
// from.
void carica_in_buffer(Maglia &maglia);

// Deletes the buffers: the arrays are drawn from memory again.
void lascia_buffer(Maglia &maglia);

#endif
