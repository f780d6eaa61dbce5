// Preloaded into a GLUT program: at the end of its first buffer swap,
// once the driver has finished drawing, writes the time on the monotonic
// clock to the descriptor named by PRIMO_FRAME_FD and ends the process.
// The same library goes into the viewer and into the reference programs.
#include <GL/gl.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void glutSwapBuffers(void) {
  using Scambio = void (*)(void);
  const auto reale = reinterpret_cast<Scambio>(dlsym(RTLD_NEXT, __func__));
  if (reale) reale();
  glFinish();
  timespec adesso;
  clock_gettime(CLOCK_MONOTONIC, &adesso);
  if (const char *fd = std::getenv("PRIMO_FRAME_FD")) {
    char riga[64];
    const int n =
        std::snprintf(riga, sizeof riga, "%lld.%09ld\n",
                      static_cast<long long>(adesso.tv_sec), adesso.tv_nsec);
    if (write(std::atoi(fd), riga, n) != n) _exit(2);
  }
  _exit(0);
}
