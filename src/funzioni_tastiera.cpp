// Keyboard commands on the selected slot and on the view.
#include "funzioni_tastiera.h"

#include <GL/glut.h>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "funzioni_titolo.h"

namespace {

// An arrow turns by 6 radians, which is -16.23 degrees: the side facing the
// viewer follows the arrow.
constexpr double PASSO_ROTAZIONE = 6.0;
constexpr double FATTORE_RIDUCI = 0.75;
constexpr double FATTORE_INGRANDISCI = 1.25;
// The transparency ladder: alpha steps by PASSO_ALPHA from ALPHA_OPACO
// down to just below PASSO_ALPHA.
constexpr double PASSO_ALPHA = 0.05;
// The top rung of transparency mode, as the first step down computes it.
constexpr double ALPHA_MASSIMO_TRASPARENTE = ALPHA_OPACO - PASSO_ALPHA;
// alpha steps in double, so the ladder holds only because the rounding
// falls right: one step down from the top is exactly 0.75, and one step up
// from there gives back the top exactly, without which transparency mode
// could never be left.
static_assert(ALPHA_MASSIMO_TRASPARENTE == 0.75,
              "one step down from the top is not 0.75 in double");
static_assert(ALPHA_MASSIMO_TRASPARENTE + PASSO_ALPHA == ALPHA_OPACO,
              "one step up from 0.75 does not land on the top");

void scala_selezionato(double f) {
  Riscala_oggetto(f, p_target);
  ApplicaTrasformazioni(p_target);
}

void reimposta_selezionato(void) {
  Azzera_oggetto(p_target);
  ApplicaTrasformazioni(p_target);
}

// Returns slot 0 to the origin, keeping its turn and scale.
void centra_primo(void) {
  Trasla_oggetto(ElencoPoliedri[0].centro_trasf, 0, -1);
  ApplicaTrasformazioni(0);
}

int commuta(int flag) {
  return flag == 0 ? 1 : 0;
}

void piu_trasparente(void) {
  if (trasparenza == 0) {
    trasparenza = 1;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
  }
  if (alpha >= PASSO_ALPHA) alpha = alpha - PASSO_ALPHA;
}

// Each step up lands exactly on the value the matching step down started
// from, so the top of the ladder is met exactly.
void meno_trasparente(void) {
  if (alpha <= ALPHA_MASSIMO_TRASPARENTE) alpha = alpha + PASSO_ALPHA;
  if (alpha == ALPHA_OPACO) {
    trasparenza = 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
  }
}

}  // namespace

void keyboard_s(int key, int, int) {
  double attorno_x = 0.0, attorno_y = 0.0;
  switch (key) {
    case GLUT_KEY_UP:
      attorno_x = PASSO_ROTAZIONE;
      break;
    case GLUT_KEY_DOWN:
      attorno_x = -PASSO_ROTAZIONE;
      break;
    case GLUT_KEY_LEFT:
      attorno_y = PASSO_ROTAZIONE;
      break;
    case GLUT_KEY_RIGHT:
      attorno_y = -PASSO_ROTAZIONE;
      break;
  }
  Ruota_oggetto(attorno_x, attorno_y, p_target);
  ApplicaTrasformazioni(p_target);
  glutPostRedisplay();
}

void keyboard(unsigned char key, int, int) {
  switch (minuscola(char(key))) {
    case '0':
    case '1':
    case '2':
    case '3':
      p_target = key - '0';
      aggiorna_titolo();
      break;
    case ' ':
      centra_primo();
      break;
    case 'a':
      scala_selezionato(FATTORE_RIDUCI);
      break;
    case 'q':
      scala_selezionato(FATTORE_INGRANDISCI);
      break;
    case 'o':
      ombra = commuta(ombra);
      break;
    case 'b':
      bordi = commuta(bordi);
      break;
    case 'j':
      piu_trasparente();
      break;
    case 'u':
      meno_trasparente();
      break;
    case 'r':
      reimposta_selezionato();
      break;
  }
  // "4" falls through to here too: there is no fifth slot to select.
  ricolora_tutto();
  glutPostRedisplay();
}
