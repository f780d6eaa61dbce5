// Preloaded into a GLUT program: at the end of its first buffer swap that
// shows all it was given, once the driver has finished drawing, writes the
// time on the monotonic clock to the descriptor named by PRIMO_FRAME_FD,
// with the process's peak resident memory at that moment and at the entry
// to GLUT's main loop (the window open, nothing drawn yet), and ends the
// process. The viewer draws while its files load and says so in its
// window's title: a swap while the title says "loading" is not yet the
// frame with the files. The same library goes into the viewer and into
// the reference programs.
//
// It also counts what each frame draws, its glBegin, glDrawElements and
// glDrawRangeElements calls: the first frame that draws more than the window's
// first one is the first that shows something of the files, which may come
// before the title stops saying "loading" (a proxy shown while the whole
// surface is still on its way). Beside the time it reports how long before the
// frame timed that one came (0 when it is the frame timed), and the triangles
// the frame timed drew from arrays (the faces and their shadows of the
// surfaces drawn whole).
#include <GL/gl.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int fd_frame = -1;
long picco_prima_kb = -1;

// The programs a measured program starts (the viewer's readers) are not
// measured: they get neither this library nor its descriptor's name.
__attribute__((constructor)) void prendi_ambiente(void) {
  if (const char *fd = std::getenv("PRIMO_FRAME_FD")) fd_frame = std::atoi(fd);
  unsetenv("PRIMO_FRAME_FD");
  unsetenv("LD_PRELOAD");
}

// VmHWM, in kB: this process's own peak, none of its children's.
long picco_kb(void) {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char riga[256];
  long kb = -1;
  while (std::fgets(riga, sizeof riga, f))
    if (!std::strncmp(riga, "VmHWM:", 6)) kb = std::atol(riga + 6);
  std::fclose(f);
  return kb;
}

// Whether the title last set says that files are still loading.
bool in_caricamento = false;

// What the frame being drawn has drawn so far, and what the first did.
long primitive_frame = 0;
long long triangoli_frame = 0;
long primitive_primo = -1;
bool mostrato = false;  // a frame has drawn more than the first
timespec quando_mostrato;

template <typename Funzione>
Funzione reale(const char *nome) {
  return reinterpret_cast<Funzione>(dlsym(RTLD_NEXT, nome));
}

timespec ora_finito(void) {
  glFinish();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

double ms_tra(const timespec &da, const timespec &a) {
  return 1e3 * double(a.tv_sec - da.tv_sec) +
         1e-6 * double(a.tv_nsec - da.tv_nsec);
}

// The frame just swapped: the first one's count, or whether it shows more.
void conta_frame(void) {
  if (primitive_primo < 0)
    primitive_primo = primitive_frame;
  else if (!mostrato && primitive_frame > primitive_primo) {
    quando_mostrato = ora_finito();
    mostrato = true;
  }
}

}  // namespace

// The viewer names its window through Xlib.
extern "C" int XStoreName(void *schermo, unsigned long finestra,
                          const char *titolo) {
  using Nome = int (*)(void *, unsigned long, const char *);
  in_caricamento =
      titolo != nullptr && std::strstr(titolo, " loading") != nullptr;
  const Nome nomina = reale<Nome>(__func__);
  return nomina ? nomina(schermo, finestra, titolo) : 0;
}

extern "C" void glutMainLoop(void) {
  using Ciclo = void (*)(void);
  picco_prima_kb = picco_kb();
  const Ciclo ciclo = reale<Ciclo>(__func__);
  if (ciclo) ciclo();
}

extern "C" void glBegin(GLenum modo) {
  using Inizio = void (*)(GLenum);
  static const Inizio inizio = reale<Inizio>(__func__);
  primitive_frame++;
  inizio(modo);
}

extern "C" void glDrawElements(GLenum modo, GLsizei quanti, GLenum tipo,
                               const void *indici) {
  using Disegno = void (*)(GLenum, GLsizei, GLenum, const void *);
  static const Disegno disegna = reale<Disegno>(__func__);
  primitive_frame++;
  if (modo == GL_TRIANGLES) triangoli_frame += quanti / 3;
  disegna(modo, quanti, tipo, indici);
}

// The viewer gives its draws their index range.
extern "C" void glDrawRangeElements(GLenum modo, GLuint primo, GLuint ultimo,
                                    GLsizei quanti, GLenum tipo,
                                    const void *indici) {
  using Disegno =
      void (*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void *);
  static const Disegno disegna = reale<Disegno>(__func__);
  primitive_frame++;
  if (modo == GL_TRIANGLES) triangoli_frame += quanti / 3;
  disegna(modo, primo, ultimo, quanti, tipo, indici);
}

extern "C" void glutSwapBuffers(void) {
  using Scambio = void (*)(void);
  static const Scambio scambia = reale<Scambio>(__func__);
  if (scambia) scambia();
  conta_frame();
  const long long triangoli = triangoli_frame;
  primitive_frame = 0;
  triangoli_frame = 0;
  if (in_caricamento) return;
  const timespec adesso = ora_finito();
  const double anticipo = mostrato ? ms_tra(quando_mostrato, adesso) : 0.0;
  if (fd_frame >= 0) {
    char riga[192];
    const int n = std::snprintf(
        riga, sizeof riga,
        "%lld.%09ld picco_kb=%ld picco_prima_kb=%ld anticipo_ms=%.3f "
        "triangoli_array=%lld\n",
        static_cast<long long>(adesso.tv_sec), adesso.tv_nsec, picco_kb(),
        picco_prima_kb, anticipo, triangoli);
    if (write(fd_frame, riga, n) != n) _exit(2);
  }
  _exit(0);
}
