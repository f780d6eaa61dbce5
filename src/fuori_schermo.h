// The frame without a window: a GL context of Mesa's on EGL's surfaceless
// platform, drawing into a pbuffer of the picture's size. It is the same
// compatibility-profile GL, with the same fixed-function pipeline and the
// same software rasteriser, as the window's GLX context, dispatched by the
// same libGL; it needs no X server and no device.
//
// A pbuffer and not a framebuffer object, which would take bigger
// pictures than the pbuffer's 4096 x 4096: Mesa rasterises a window's
// buffer and a pbuffer alike, and a framebuffer object otherwise, so that
// where a pixel's centre lies on the edge of two triangles or on a line
// the object's frame gives the pixel to the other one. In the pbuffer the
// picture is the window's frame, pixel for pixel.
#ifndef FUORI_SCHERMO_H
#define FUORI_SCHERMO_H

#include <cstddef>

// Opens the context with a larghezza x altezza pbuffer of 8-bit RGBA and a
// 24-bit depth, and makes it current. False, with why in motivo, when
// there is no such GL here or the size is past what it draws.
bool apri_fuori_schermo(int larghezza, int altezza, char *motivo,
                        std::size_t dimensione);

// The frame drawn, RGBA rows from the bottom up: 4 x larghezza x altezza
// bytes.
void leggi_quadro(unsigned char *pixel);

// Scales the projection set now by scala in x and y, about the centre of
// the view, then shifts it by (dx, dy), all in normalised device
// coordinates: what it showed at (x, y) is shown at (scala x + dx,
// scala y + dy), its depth and its lighting as they were.
void inquadra_proiezione(double scala, double dx, double dy);

void chiudi_fuori_schermo(void);

#endif
