/*
 * Drives the viewer's own display() from a test and records what the program asks of GLUT and
 * OpenGL. The __wrap_ functions note each call in shared counters and pass it on, and
 * riporta_stato_iniziale clears those counters between tests. A capture runs display() in feedback
 * mode and decodes the resulting float stream into primitives, with a reader function choosing eye
 * or window coordinates. Eye coordinates come out right only if proiezione_nota was loaded first.
 */
#include "supporto_viewer.h"

#include <GL/glut.h>

#include <cmath>
#include <cstring>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_intere.h"
#include "stato_iniziale.h"
#include "vista.h"

namespace {

GestoreTrascinamento legato = nullptr;
int numero_legature = 0;
int numero_ridisegni = 0;

// Room for the built-in surface with shadows and edge lines, seven floats
// a vertex.
constexpr int DIMENSIONE_FEEDBACK = 1 << 21;
// 2^21 floats take 8 MiB, too much for a usual stack, so the buffer is static. Each capture
// overwrites the one before, which is why the results are copied out into vectors.
GLfloat feedback[DIMENSIONE_FEEDBACK];

// The known projection: one unit a pixel about the centre of the window's
// viewport, eye depths from -100 to 100.
constexpr double MEZZA_LARGHEZZA = LARGHEZZA_FINESTRA / 2.0;
constexpr double MEZZA_ALTEZZA = ALTEZZA_FINESTRA / 2.0;
constexpr double PROFONDITA = 100.0;

}  // namespace

extern "C" {
void __real_glutMotionFunc(void (*gestore)(int, int));
void __real_glutPostRedisplay(void);

void __wrap_glutMotionFunc(void (*gestore)(int, int)) {
  legato = gestore;
  numero_legature++;
  __real_glutMotionFunc(gestore);
}

void __wrap_glutPostRedisplay(void) {
  numero_ridisegni++;
  __real_glutPostRedisplay();
}
}

void riporta_stato_iniziale(void) {
  ripristina_valori_iniziali();
  azzera_livelli();

  // init gives the light's position under the model-view matrix current
  // at the call, which in a fresh context is the identity.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  init();
  // This and the current normal are context state that outlives a test; both go back to OpenGL's
  // initial values.
  glDisable(GL_NORMALIZE);
  glNormal3f(0.0f, 0.0f, 1.0f);

  __real_glutMotionFunc(nullptr);
  legato = nullptr;
  // The counts are cleared last, so nothing bound or posted by the calls above shows up in a
  // test's figures.
  numero_legature = 0;
  numero_ridisegni = 0;
}

GestoreTrascinamento gestore_legato(void) {
  return legato;
}

int legature(void) {
  return numero_legature;
}

int ridisegni(void) {
  return numero_ridisegni;
}

void muovi_puntatore(int x, int y) {
  if (legato != nullptr) legato(x, y);
}

void dichiara_poligono(int slot, int n, const double c[3], double r,
                       char lettera, int smussato) {
  // u and w span the plane whose normal, in the builders' winding, is the
  // direction (0, -2, -1) towards light 1.
  const double s = std::sqrt(5.0);
  for (int i = 0; i < n; i++) {
    const double t = 2.0 * M_PI * i / n;
    // The minus sign sets the winding: with u = (1, 0, 0) and w = (0, 1, -2)/sqrt(5), u x w points
    // along (0, 2, 1), so the points must run the other way round. For n = 4 and r = 1, point 1
    // has a = 0, b = -1 and lies at c + (0, -0.447, 0.894).
    const double a = r * std::cos(t), b = -r * std::sin(t);
    creapunto(slot, i, c[0] + a, c[1] + b / s, c[2] - 2.0 * b / s, 0.0, -2.0,
              -1.0);
  }
  switch (n) {
    case 3:
      creafaccia3(slot, 0, 0, 1, 2, lettera);
      break;
    case 4:
      creafaccia4(slot, 0, 0, 1, 2, 3, lettera);
      break;
    case 5:
      creafaccia5(slot, 0, 0, 1, 2, 3, 4, lettera);
      break;
    case 6:
      creafaccia6(slot, 0, 0, 1, 2, 3, 4, 5, lettera);
      break;
    case 8:
      creafaccia8(slot, 0, 0, 1, 2, 3, 4, 5, 6, 7, lettera);
      break;
    case 10:
      creafaccia10(slot, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, lettera);
      break;
    default:
      ADD_FAILURE() << "no builder for " << n << " vertices";
  }
  creapoliedro(slot, n, 1, smussato);
}

void proiezione_nota(void) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // glOrtho multiplies the current matrix, hence the identity before it. The matrix mode stays at
  // GL_PROJECTION on return.
  glOrtho(-MEZZA_LARGHEZZA, MEZZA_LARGHEZZA, -MEZZA_ALTEZZA, MEZZA_ALTEZZA,
          -PROFONDITA, PROFONDITA);
}

namespace {

// Window coordinates of the known projection back to eye coordinates,
// with the frame's step back of DISTANZA_OCCHIO undone.
Vertice leggi_vertice(const GLfloat *v) {
  Vertice risultato;
  risultato.x = v[0] - MEZZA_LARGHEZZA;
  risultato.y = v[1] - MEZZA_ALTEZZA;
  // Depth 0 is the near plane, at eye z = +100, and depth 1 the far one, at -100; a depth of 0.25
  // gives 50 before the step back is added.
  risultato.z = (1.0 - 2.0 * v[2]) * PROFONDITA + DISTANZA_OCCHIO;
  for (int c = 0; c < 4; c++) risultato.colore[c] = v[3 + c];
  return risultato;
}

constexpr int FLOAT_PER_VERTICE = 7;  // GL_3D_COLOR in RGBA mode

// As the window has it: pixels from the bottom-left corner, depth 0 to 1.
Vertice vertice_in_finestra(const GLfloat *v) {
  Vertice risultato;
  risultato.x = v[0];
  risultato.y = v[1];
  risultato.z = v[2];
  for (int c = 0; c < 4; c++) risultato.colore[c] = v[3 + c];
  return risultato;
}

std::vector<Primitiva> cattura_con(Vertice (*leggi)(const GLfloat *)) {
  // The buffer has to be given before feedback mode is entered, or OpenGL reports an error.
  glFeedbackBuffer(DIMENSIONE_FEEDBACK, GL_3D_COLOR, feedback);
  glRenderMode(GL_FEEDBACK);
  display();
  // Leaving feedback mode returns the number of floats written, or a negative value if they did
  // not fit.
  const int usati = glRenderMode(GL_RENDER);
  std::vector<Primitiva> frame;
  if (usati < 0) {
    ADD_FAILURE() << "feedback buffer too small";
    return frame;
  }
  int i = 0;
  while (i < usati) {
    const int token = int(feedback[i++]);
    Primitiva p;
    int n = 0;
    switch (token) {
      case GL_POLYGON_TOKEN:
        p.linea = false;
        // A polygon's token is followed by its vertex count, so a triangle takes 1 + 1 + 3 * 7 =
        // 23 floats; a line has no count and takes 15.
        n = int(feedback[i++]);
        break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN:
        p.linea = true;
        n = 2;
        break;
      case GL_PASS_THROUGH_TOKEN:
        // A pass-through token carries a single value, skipped here.
        i++;
        continue;
      default:
        ADD_FAILURE() << "unexpected feedback token " << token;
        // The length of an unknown record is unknown too, so the walk cannot go on; the primitives
        // read so far are returned.
        return frame;
    }
    for (int k = 0; k < n; k++, i += FLOAT_PER_VERTICE)
      p.vertici.push_back(leggi(&feedback[i]));
    frame.push_back(p);
  }
  return frame;
}

}  // namespace

std::vector<Primitiva> cattura_frame(void) {
  return cattura_con(leggi_vertice);
}

std::vector<Primitiva> cattura_frame_in_finestra(void) {
  return cattura_con(vertice_in_finestra);
}

bool stessi_frame(const std::vector<Primitiva> &a,
                  const std::vector<Primitiva> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].linea != b[i].linea || a[i].vertici.size() != b[i].vertici.size())
      return false;
    for (size_t k = 0; k < a[i].vertici.size(); k++) {
      const Vertice &u = a[i].vertici[k], &v = b[i].vertici[k];
      // Equality is exact, without tolerance, and the order of primitives and vertices counts.
      // Colours are compared by their bytes, so 0.0 and -0.0 differ there but not in a position.
      if (u.x != v.x || u.y != v.y || u.z != v.z ||
          std::memcmp(u.colore, v.colore, sizeof u.colore) != 0)
        return false;
    }
  }
  return true;
}

int conta_linee(const std::vector<Primitiva> &frame) {
  int n = 0;
  for (const Primitiva &p : frame) n += p.linea ? 1 : 0;
  return n;
}

int conta_triangoli(const std::vector<Primitiva> &frame) {
  int n = 0;
  for (const Primitiva &p : frame)
    if (!p.linea) n += int(p.vertici.size()) - 2;
  return n;
}

Pixel leggi_pixel(int x, int y) {
  GLubyte rgb[3];
  glReadBuffer(GL_FRONT);
  // Without row padding, one RGB pixel fills exactly the three bytes of rgb.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}
