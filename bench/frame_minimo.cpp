// Buffer objects are OpenGL 1.5, past what the platform's gl.h declares
// by default.
#define GL_GLEXT_PROTOTYPES 1
#include "frame_minimo.h"

#include <GL/glut.h>

#include <cstddef>

#include "curvalia.h"
#include "vista.h"

namespace {

// Runs between the caller's glBegin and glEnd. Without normali the current normal stays the last
// one sent, whatever primitive it was sent for.
void invia(const Lotto &lotto, int primo, int quanti, bool normali) {
  for (int i = primo; i < primo + quanti; i++) {
    if (normali)
      glNormal3f(lotto.normali[i][0], lotto.normali[i][1], lotto.normali[i][2]);
    glVertex3f(lotto.vertici[i][0], lotto.vertici[i][1], lotto.vertici[i][2]);
  }
}

// Every point dropped straight down onto the floor. Column-major.
constexpr double SUL_PAVIMENTO[16] = {1, 0, 0, 0, 0, 0,         0, 0,
                                      0, 0, 1, 0, 0, PAVIMENTO, 0, 1};

// OpenGL multiplies on the right, so points go through collocazione first and moto second;
// swapping the calls would turn the surface before it is placed.
void colloca(const Maglia &maglia) {
  glMultMatrixd(maglia.moto);
  glMultMatrixd(maglia.collocazione);
}

void triangoli(const Maglia &maglia) {
  // With an index buffer bound, the pointer is read as a byte offset into it, so null means its
  // start.
  const void *indici = maglia.buffer_indici ? nullptr : maglia.triangoli;
  glDrawElements(GL_TRIANGLES, 3 * maglia.ntriangoli, GL_UNSIGNED_INT, indici);
}

}  // namespace

void apri_finestra(int *argc, char **argv) {
  glutInit(argc, argv);
  glutInitDisplayMode(MODO_FINESTRA);
  glutInitWindowSize(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  glutInitWindowPosition(POSIZIONE_FINESTRA_X, POSIZIONE_FINESTRA_Y);
  glutCreateWindow(TITOLO_FINESTRA);
}

// The window comes first because GL calls need its context. prima_del_ciclo, which may be null,
// runs with that context current and before the first frame, which is drawn only inside
// glutMainLoop.
void esegui_programma(int *argc, char **argv, void (*disegna)(void),
                      void (*prima_del_ciclo)(void)) {
  apri_finestra(argc, argv);
  glutDisplayFunc(disegna);
  init();
  if (prima_del_ciclo) prima_del_ciclo();
  glutMainLoop();
}

void disegna_lotto(const Lotto &lotto) {
  // Vertex offsets of the second and third groups: 2 faces and 2 shadows put the shadows at 6 and
  // the lines at 12.
  const int ombre = 3 * lotto.facce, linee = ombre + 3 * lotto.ombre;
  glBegin(GL_TRIANGLES);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
               lotto.materiale_faccia);
  invia(lotto, 0, 3 * lotto.facce, true);
  if (lotto.ombre > 0) {
    // glMaterialfv is allowed between glBegin and glEnd, so the shadows stay in the same batch as
    // the faces.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
                 lotto.materiale_ombra);
    invia(lotto, ombre, 3 * lotto.ombre, true);
  }
  glEnd();
  // A batch without lines may carry a null materiale_bordo, so it must not get further.
  if (lotto.linee == 0) return;
  glBegin(GL_LINES);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
               lotto.materiale_bordo);
  invia(lotto, linee, 2 * lotto.linee, false);
  glEnd();
}

void disegna_maglia(const Maglia &maglia) {
  const std::size_t normali = 3 * sizeof(float) * std::size_t(maglia.npunti);
  const bool in_buffer = maglia.buffer_punti != 0;
  // The pointer calls below take their meaning from the buffer bound here: an offset into it, or
  // an address in memory when it is 0.
  glBindBuffer(GL_ARRAY_BUFFER, maglia.buffer_punti);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, maglia.buffer_indici);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, in_buffer ? nullptr : maglia.posizioni);
  glNormalPointer(
      GL_FLOAT, 0,
      in_buffer ? reinterpret_cast<const void *>(normali) : maglia.normali);
  glPushMatrix();
  colloca(maglia);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, maglia.materiale);
  triangoli(maglia);
  glPopMatrix();
  if (ombra == 1) {
    glPushMatrix();
    // Multiplied before the placing, so it acts after it: each point reaches its final position,
    // then its y becomes PAVIMENTO.
    glMultMatrixd(SUL_PAVIMENTO);
    colloca(maglia);
    glDisable(GL_LIGHTING);
    glDisableClientState(GL_NORMAL_ARRAY);
    glColor4fv(maglia.colore_ombra);
    triangoli(maglia);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_LIGHTING);
    glPopMatrix();
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Left bound, these would turn later memory pointers into offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Positions fill the first half of one buffer and normals the second: 1000 points give normals
// from byte 12000 of 24000. Needs a current context, and overwrites any buffer names already held.
void carica_in_buffer(Maglia &maglia) {
  const std::size_t punti = 3 * sizeof(float) * std::size_t(maglia.npunti);
  GLuint nomi[2];
  glGenBuffers(2, nomi);
  glBindBuffer(GL_ARRAY_BUFFER, nomi[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(2 * punti), nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(punti), maglia.posizioni);
  glBufferSubData(GL_ARRAY_BUFFER, GLintptr(punti), GLsizeiptr(punti),
                  maglia.normali);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, nomi[1]);
  glBufferData(
      GL_ELEMENT_ARRAY_BUFFER,
      GLsizeiptr(3 * sizeof(std::uint32_t) * std::size_t(maglia.ntriangoli)),
      maglia.triangoli, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  maglia.buffer_punti = nomi[0];
  maglia.buffer_indici = nomi[1];
}

void lascia_buffer(Maglia &maglia) {
  const GLuint nomi[2] = {maglia.buffer_punti, maglia.buffer_indici};
  glDeleteBuffers(2, nomi);
  // Zero sends disegna_maglia back to the arrays in memory, which must still exist.
  maglia.buffer_punti = maglia.buffer_indici = 0;
}
