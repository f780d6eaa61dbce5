// What a person does to the program's window: keys, the pointer, drags,
// resizing and closing, sent through xdotool and the X server.
#ifndef E2E_COMANDI_H
#define E2E_COMANDI_H

#include <string>
#include <vector>

// Runs xdotool with these arguments; a failure of its own fails the run.
void xdotool(std::vector<std::string> argomenti);

void tasti(const std::vector<std::string> &nomi);
void tasto(const std::string &nome);
// Moves the pointer to (x, y) in the window.
void puntatore(int x, int y);
// A drag with one button from (x, y) by (dx, dy), in that many steps.
void trascina(int bottone, int x, int y, int dx, int dy, int passi);
void ridimensiona(int larghezza, int altezza);
// Asks the window to close, as a window manager does for its close button.
void chiudi_finestra(void);

#endif
