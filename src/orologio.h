// The one clock the viewer reads: monotonic, in seconds, so that a change
// of the wall clock moves no reader's limit and no frame's time.
#ifndef OROLOGIO_H
#define OROLOGIO_H

#include <ctime>

inline double adesso(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

#endif
