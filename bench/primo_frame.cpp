// Preloaded into a GLUT program: at the end of its first buffer swap that
// shows all it was given, once the driver has finished drawing, writes the
// time on the monotonic clock to the descriptor named by PRIMO_FRAME_FD,
// with the process's peak resident memory at that moment and at the entry
// to GLUT's main loop (the window open, nothing drawn yet), and ends the
// process. The viewer draws while its files load and says so in its
// window's title: a swap while the title says "loading" is not yet the
// frame with the files. The same library goes into the viewer and into
// the reference programs.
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

}  // namespace

// The viewer names its window through Xlib.
extern "C" int XStoreName(void *schermo, unsigned long finestra,
                          const char *titolo) {
  using Nome = int (*)(void *, unsigned long, const char *);
  in_caricamento =
      titolo != nullptr && std::strstr(titolo, " loading") != nullptr;
  const auto reale = reinterpret_cast<Nome>(dlsym(RTLD_NEXT, __func__));
  return reale ? reale(schermo, finestra, titolo) : 0;
}

extern "C" void glutMainLoop(void) {
  using Ciclo = void (*)(void);
  picco_prima_kb = picco_kb();
  const auto reale = reinterpret_cast<Ciclo>(dlsym(RTLD_NEXT, __func__));
  if (reale) reale();
}

extern "C" void glutSwapBuffers(void) {
  using Scambio = void (*)(void);
  const auto reale = reinterpret_cast<Scambio>(dlsym(RTLD_NEXT, __func__));
  if (reale) reale();
  if (in_caricamento) return;
  glFinish();
  timespec adesso;
  clock_gettime(CLOCK_MONOTONIC, &adesso);
  if (fd_frame >= 0) {
    char riga[128];
    const int n = std::snprintf(riga, sizeof riga,
                                "%lld.%09ld picco_kb=%ld picco_prima_kb=%ld\n",
                                static_cast<long long>(adesso.tv_sec),
                                adesso.tv_nsec, picco_kb(), picco_prima_kb);
    if (write(fd_frame, riga, n) != n) _exit(2);
  }
  _exit(0);
}
