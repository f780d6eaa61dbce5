// A picture without a window: the frame of --output, the thumbnail of
// --thumbnail, each drawn by the viewer's own init and display off screen
// and written as a PNG file.
#ifndef FUNZIONI_IMMAGINE_H
#define FUNZIONI_IMMAGINE_H

// The thumbnail's room around its surface, in device coordinates of its
// 2-wide square: a little over 1 % of its side on each side.
constexpr double MARGINE_MINIATURA = 0.05;

// Draws the picture that the command line asked for (immagine, from
// leggi_opzioni, which returned IMMAGINE) and writes it. Returns the exit
// status: 0 once the picture is written whole; otherwise non-zero after
// one line on stderr, with nothing written.
//
// --output: the window's frame at the size asked, once every file's
// reader has ended, after the keys of --keys through the keyboard's
// handlers. --thumbnail: the file alone, centred and filling the square,
// with no built-in surface and no shadows, on a transparent background;
// a file that gives no surface gives no picture.
int disegna_immagine(void);

#endif
