// Writing all of a text to a descriptor with write(2) alone, so that a
// signal's handler may call it too.
#ifndef SCRITTURA_TUTTA_H
#define SCRITTURA_TUTTA_H

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Gives up at the first error other than an interrupted call.
inline void scrivi_tutto(int fd, const char *testo, std::size_t n) {
  while (n > 0) {
    const ssize_t scritti = write(fd, testo, n);
    if (scritti < 0 && errno == EINTR) continue;
    if (scritti <= 0) return;
    testo += scritti;
    n -= std::size_t(scritti);
  }
}

#endif
