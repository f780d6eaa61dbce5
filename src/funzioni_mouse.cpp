// Mouse input: button state and the drags that turn, scale and move the
// selected slot.
#include "funzioni_mouse.h"

#include <GL/glut.h>

#include <algorithm>

#include "curvalia.h"
#include "funzioni_movimento.h"

double rotation_x = 0.0;
double rotation_y = 0.0;

namespace {

constexpr double PIXEL_PER_RADIANTE = 100.0;
constexpr double PIXEL_PER_RISCALA = 100.0;  // 1 % of size per pixel
constexpr double PIXEL_PER_UNITA = 10.0;     // translation
// One fast downward flick must not collapse or mirror the object.
constexpr double FATTORE_MINIMO = 0.5;
// Shrinking by drag stops once the accumulated scale reaches this.
constexpr double SCALA_MINIMA = 0.5;

void inizia_passo(int x, int y) {
  new_mouX = x;
  new_mouY = y;
}

// Every step, applied or not, becomes the reference of the next one, so
// refused motion is not made up later.
void chiudi_passo(int x, int y) {
  old_mouX = x;
  old_mouY = y;
  glutPostRedisplay();
}

}  // namespace

void mouse(int button, int state, int x, int y) {
  const int premuto = state == GLUT_DOWN ? 1 : 0;
  if (state == GLUT_DOWN || state == GLUT_UP) {
    if (button == GLUT_LEFT_BUTTON) sinistro = premuto;
    if (button == GLUT_RIGHT_BUTTON) destro = premuto;
    if (button == GLUT_MIDDLE_BUTTON) centrale = premuto;
  }
  old_mouX = x;
  old_mouY = y;
}

void rotazione_mouse(int x, int y) {
  inizia_passo(x, y);
  const double attorno_x = (y - old_mouY) / PIXEL_PER_RADIANTE;
  const double attorno_y = (x - old_mouX) / PIXEL_PER_RADIANTE;
  Ruota_oggetto(attorno_x, attorno_y, p_target);
  ApplicaTrasformazioni(p_target);
  chiudi_passo(x, y);
}

void riscalamento_mouse(int x, int y) {
  inizia_passo(x, y);
  const double dy = y - old_mouY;
  const double f = std::max(FATTORE_MINIMO, 1.0 - dy / PIXEL_PER_RISCALA);
  if (dy < 0 || ElencoPoliedri[p_target].scala > SCALA_MINIMA) {
    Riscala_oggetto(f, p_target);
    ApplicaTrasformazioni(p_target);
  }
  chiudi_passo(x, y);
}

void traslazione_mouse(int x, int y) {
  inizia_passo(x, y);
  const double v[3] = {(x - old_mouX) / PIXEL_PER_UNITA, 0.0,
                       (y - old_mouY) / PIXEL_PER_UNITA};
  Trasla_oggetto(v, p_target, 1);
  ApplicaTrasformazioni(p_target);
  chiudi_passo(x, y);
}

void rotazione_camera_mouse(int x, int y) {
  inizia_passo(x, y);
  rotation_x = (y - old_mouY) / PIXEL_PER_RADIANTE;
  rotation_y = (x - old_mouX) / PIXEL_PER_RADIANTE;
  chiudi_passo(x, y);
}

GestoreTrascinamento scegli_trascinamento(void) {
  if (sinistro == 1 && destro == 0) return rotazione_mouse;
  if (sinistro == 0 && destro == 1) return riscalamento_mouse;
  if (sinistro == 0 && destro == 0 && centrale == 1) return traslazione_mouse;
  return nullptr;
}
