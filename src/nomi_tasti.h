// The keys of --keys: the names xdotool gives them, and each key handed
// to the handler that GLUT calls for it from the keyboard.
#ifndef NOMI_TASTI_H
#define NOMI_TASTI_H

#include <cstddef>

// One key as GLUT hands it over: a character to keyboard, or a special
// key's code (GLUT_KEY_UP...) to keyboard_s.
struct Tasto {
  bool speciale;
  int codice;
};

// The key that xdotool calls nome: an X keysym name ("q", "Q", "1",
// "space", "Up", "F1", "Escape"), as freeglut hands it over for a key
// pressed with no modifier. False for a name X does not know and for a key
// that freeglut hands to neither callback.
bool tasto_di(const char *nome, Tasto &tasto);

// The longest key name taken, its ending 0 included.
constexpr std::size_t MAX_NOME_TASTO = 64;

// Checks every name of testo, separated by blanks; false, with the first
// name that is no key in motivo, when there is one.
bool tasti_validi(const char *testo, char *motivo, std::size_t dimensione);

// Hands the keys of testo, checked by tasti_validi, to their handlers in
// order, each as GLUT calls it, at the pointer position (0, 0).
void premi_tasti(const char *testo);

#endif
