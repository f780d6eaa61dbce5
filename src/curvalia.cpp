// The viewer shell: the shared state, the fixed OpenGL state, the
// projection, and the drawing of every slot in each frame.
#include "curvalia.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <ctime>
#include <initializer_list>

#include "funzioni_intere.h"
#include "funzioni_mouse.h"
#include "orologio.h"
#include "vista.h"

Poliedro ElencoPoliedri[MAX_POLIEDRI];

int screen_width = LARGHEZZA_FINESTRA;
int screen_height = ALTEZZA_FINESTRA;
int p_target = 0;
int ombra = 1;
int bordi = 0;
int trasparenza = 0;
double alpha = ALPHA_OPACO;
double distanza = 1.0;
// The left button counts as held until it is first released, so the
// first frame already binds the turning drag.
int sinistro = 1;
int destro = 0;
int centrale = 0;
double old_mouX = 0.0;
double old_mouY = 0.0;
double new_mouX = 0.0;
double new_mouY = 0.0;
int m = 0;

namespace {

// Viewport and perspective for the current window size. X reports no
// zero-high window, but a height of 0 would make the aspect infinite.
void imposta_vista(void) {
  glViewport(0, 0, screen_width, screen_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const int altezza = screen_height > 0 ? screen_height : 1;
  gluPerspective(CAMPO_VISIVO, double(screen_width) / double(altezza),
                 PIANO_VICINO, PIANO_LONTANO);
}

const Punto &vertice(const Poliedro &p, const Faccia &faccia, int i) {
  return p.punti_trasf[faccia.vertici[i]];
}

void disegna_faccia(const Poliedro &p, const Faccia &faccia) {
  glBegin(GL_POLYGON);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, faccia.colore);
  glColor4f(faccia.colore[0], faccia.colore[1], faccia.colore[2],
            faccia.colore[3]);
  for (int i = 0; i < faccia.nvertici; i++) {
    const Punto &q = vertice(p, faccia, i);
    const double *n = p.smussato != 0 ? q.normale : faccia.normale;
    glNormal3f(float(n[0]), float(n[1]), float(n[2]));
    glVertex3f(float(q.coord[0]), float(q.coord[1]), float(q.coord[2]));
  }
  glEnd();
}

// The face dropped straight down onto the floor, whatever the light.
void disegna_ombra(const Poliedro &p, const Faccia &faccia) {
  glBegin(GL_POLYGON);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, COLORE_OMBRA);
  glColor4f(COLORE_OMBRA[0], COLORE_OMBRA[1], COLORE_OMBRA[2], COLORE_OMBRA[3]);
  for (int i = 0; i < faccia.nvertici; i++) {
    const Punto &q = vertice(p, faccia, i);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glVertex3f(float(q.coord[0]), PAVIMENTO, float(q.coord[2]));
  }
  glEnd();
}

// Lit with whatever normal the face or its shadow left current.
void disegna_spigolo(const Faccia &faccia, const Punto &da, const Punto &a) {
  glBegin(GL_LINES);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, faccia.colore_bordo);
  for (const Punto *q : {&da, &a})
    glVertex3f(float(q->coord[0]), float(q->coord[1]),
               float(q->coord[2] + SOLLEVA_BORDI));
  glEnd();
}

void disegna_bordi(const Poliedro &p, const Faccia &faccia) {
  const int n = faccia.nvertici;
  for (int j = 0; j < n; j++)
    disegna_spigolo(faccia, vertice(p, faccia, j),
                    vertice(p, faccia, (j + 1) % n));
}

}  // namespace

void init(void) {
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);

  // Given while the model-view matrix is still the identity, so the light
  // stays fixed to the eye and does not turn with the model.
  const GLfloat diffusa[4] = {0.6f, 0.6f, 0.6f, 1.0f};
  const GLfloat direzione[4] = {0.0f, -10.0f, -5.0f, 0.0f};
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffusa);
  glLightfv(GL_LIGHT1, GL_POSITION, direzione);
  glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.0f);
  glEnable(GL_LIGHT1);
  glEnable(GL_LIGHTING);

  imposta_vista();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void resize(int width, int height) {
  screen_width = width;
  screen_height = height;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  imposta_vista();
  glutPostRedisplay();
}

void inizio_frame(void) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -DISTANZA_OCCHIO);
  // Face normals are not unit vectors, and scaling changes their length.
  glEnable(GL_NORMALIZE);
  glLineWidth(1.0f);
}

void fine_frame(void) {
  glFlush();
  glutSwapBuffers();
}

void display(void) {
  const double inizio = adesso();
  inizio_frame();
  scegli_livelli();
  for (m = 0; m < MAX_POLIEDRI; m++) {
    const Poliedro &p = ElencoPoliedri[m];
    // A file's own surface, in place of the store's proxy of it.
    if (disegnata_da_livelli(m)) {
      disegna_da_livelli(m);
      continue;
    }
    for (int f = 0; f < p.nfacce; f++) {
      const Faccia &faccia = p.facce[f];
      disegna_faccia(p, faccia);
      if (ombra == 1) disegna_ombra(p, faccia);
      if (p.smussato == 0 || bordi == 1) disegna_bordi(p, faccia);
    }
  }

  fine_frame();
  misura_frame(1000.0 * (adesso() - inizio));
  // A new button state takes effect from the frame after it.
  if (GestoreTrascinamento gestore = scegli_trascinamento())
    glutMotionFunc(gestore);
}
