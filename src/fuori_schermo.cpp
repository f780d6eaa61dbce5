// Mesa's off-screen GL through EGL, drawing into a pbuffer.
#include "fuori_schermo.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

namespace {

// Opens an EGL display, context and pbuffer, keeps their handles here, and offers the frame to be
// read back once GL has drawn it. Opening comes first, since reading and reframing act on the
// context it leaves current. A step of the opening that fails writes its reason and goes through
// the closing function, which copes with a half-built state, so a false return leaves no handle
// set.
EGLDisplay schermo = EGL_NO_DISPLAY;
EGLContext contesto = EGL_NO_CONTEXT;
EGLSurface superficie = EGL_NO_SURFACE;
int larghezza_quadro = 0;
int altezza_quadro = 0;

// eglGetError tells only of the latest EGL call, so the line is written before the closing, whose
// own calls would replace the code. The result is false in every case, for the caller to return as
// its own.
bool fallito(char *motivo, std::size_t dimensione, const char *passo) {
  std::snprintf(motivo, dimensione, "no off-screen GL: %s failed (EGL 0x%04x)",
                passo, unsigned(eglGetError()));
  chiudi_fuori_schermo();
  return false;
}

// True means refused, with everything already closed. A size equal to the limit passes: with
// limits of 4096 x 4096, 4096x4096 goes on and 4097x10 does not.
bool oltre_il_limite(int larghezza, int altezza, int l, int a, char *motivo,
                     std::size_t dimensione) {
  if (larghezza <= l && altezza <= a) return false;
  std::snprintf(motivo, dimensione,
                "%dx%d is past the largest picture this GL draws, %dx%d",
                larghezza, altezza, l, a);
  chiudi_fuori_schermo();
  return true;
}

}  // namespace

bool apri_fuori_schermo(int larghezza, int altezza, char *motivo,
                        std::size_t dimensione) {
  schermo = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                  EGL_DEFAULT_DISPLAY, nullptr);
  if (schermo == EGL_NO_DISPLAY || !eglInitialize(schermo, nullptr, nullptr))
    return fallito(motivo, dimensione, "the surfaceless display");
  // 8-bit RGBA and a 24-bit depth, as the window's visual has them.
  const EGLint attributi[] = {EGL_SURFACE_TYPE,
                              EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_ALPHA_SIZE,
                              8,
                              EGL_DEPTH_SIZE,
                              24,
                              EGL_NONE};
  EGLConfig configurazione;
  EGLint trovate = 0;
  if (!eglChooseConfig(schermo, attributi, &configurazione, 1, &trovate) ||
      trovate < 1)
    return fallito(motivo, dimensione, "an RGBA configuration with depth");
  EGLint l = 0, a = 0;
  eglGetConfigAttrib(schermo, configurazione, EGL_MAX_PBUFFER_WIDTH, &l);
  eglGetConfigAttrib(schermo, configurazione, EGL_MAX_PBUFFER_HEIGHT, &a);
  if (oltre_il_limite(larghezza, altezza, l, a, motivo, dimensione))
    return false;
  // Desktop GL, whose default context is the compatibility profile.
  if (!eglBindAPI(EGL_OPENGL_API))
    return fallito(motivo, dimensione, "binding desktop GL");
  contesto = eglCreateContext(schermo, configurazione, EGL_NO_CONTEXT, nullptr);
  if (contesto == EGL_NO_CONTEXT)
    return fallito(motivo, dimensione, "the context");
  const EGLint misura[] = {EGL_WIDTH, larghezza, EGL_HEIGHT, altezza, EGL_NONE};
  superficie = eglCreatePbufferSurface(schermo, configurazione, misura);
  if (superficie == EGL_NO_SURFACE)
    return fallito(motivo, dimensione, "the picture's buffer");
  if (!eglMakeCurrent(schermo, superficie, superficie, contesto))
    return fallito(motivo, dimensione, "making the context current");
  GLint vista[2] = {0, 0};
  // This limit belongs to the GL context, so it can be asked only once that is current; the
  // pbuffer's was asked of the configuration.
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vista);
  if (oltre_il_limite(larghezza, altezza, vista[0], vista[1], motivo,
                      dimensione))
    return false;
  larghezza_quadro = larghezza;
  altezza_quadro = altezza;
  return true;
}

void leggi_quadro(unsigned char *pixel) {
  glFinish();
  // Rows follow one another without padding, 4 x larghezza_quadro bytes each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, larghezza_quadro, altezza_quadro, GL_RGBA,
               GL_UNSIGNED_BYTE, pixel);
}

void inquadra_proiezione(double scala, double dx, double dy) {
  GLdouble proiezione[16];
  GLint modo;
  glGetIntegerv(GL_MATRIX_MODE, &modo);
  glMatrixMode(GL_PROJECTION);
  glGetDoublev(GL_PROJECTION_MATRIX, proiezione);
  // Builds shift x scale x old projection. The shift, applied before the division by w, is
  // multiplied by w and so comes out as dx whatever the depth: with scala 2 and dx 0.5, a point
  // shown at 0.25 goes to 1.0.
  glLoadIdentity();
  glTranslated(dx, dy, 0.0);
  glScaled(scala, scala, 1.0);
  glMultMatrixd(proiezione);
  glMatrixMode(GLenum(modo));
}

void chiudi_fuori_schermo(void) {
  if (schermo == EGL_NO_DISPLAY) return;
  // A context or surface still current would outlive its destruction, so both are released first.
  eglMakeCurrent(schermo, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (superficie != EGL_NO_SURFACE) eglDestroySurface(schermo, superficie);
  if (contesto != EGL_NO_CONTEXT) eglDestroyContext(schermo, contesto);
  eglTerminate(schermo);
  // Makes a second close return at once.
  schermo = EGL_NO_DISPLAY;
  contesto = EGL_NO_CONTEXT;
  superficie = EGL_NO_SURFACE;
}
