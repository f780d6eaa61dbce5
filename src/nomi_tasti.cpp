// Key names as xdotool takes them, and the handlers GLUT would call.
#include "nomi_tasti.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

#include "funzioni_tastiera.h"
#include "funzioni_testo.h"

namespace {

// The keys with no character of their own, as freeglut names them for
// keyboard_s.
struct Speciale {
  KeySym simbolo;
  int codice;
};
constexpr Speciale SPECIALI[] = {
    {XK_F1, GLUT_KEY_F1},
    {XK_F2, GLUT_KEY_F2},
    {XK_F3, GLUT_KEY_F3},
    {XK_F4, GLUT_KEY_F4},
    {XK_F5, GLUT_KEY_F5},
    {XK_F6, GLUT_KEY_F6},
    {XK_F7, GLUT_KEY_F7},
    {XK_F8, GLUT_KEY_F8},
    {XK_F9, GLUT_KEY_F9},
    {XK_F10, GLUT_KEY_F10},
    {XK_F11, GLUT_KEY_F11},
    {XK_F12, GLUT_KEY_F12},
    {XK_Left, GLUT_KEY_LEFT},
    {XK_Up, GLUT_KEY_UP},
    {XK_Right, GLUT_KEY_RIGHT},
    {XK_Down, GLUT_KEY_DOWN},
    {XK_Prior, GLUT_KEY_PAGE_UP},
    {XK_Next, GLUT_KEY_PAGE_DOWN},
    {XK_Home, GLUT_KEY_HOME},
    {XK_End, GLUT_KEY_END},
    {XK_Insert, GLUT_KEY_INSERT},
    {XK_Num_Lock, GLUT_KEY_NUM_LOCK},
    {XK_Shift_L, GLUT_KEY_SHIFT_L},
    {XK_Shift_R, GLUT_KEY_SHIFT_R},
    {XK_Control_L, GLUT_KEY_CTRL_L},
    {XK_Control_R, GLUT_KEY_CTRL_R},
    {XK_Alt_L, GLUT_KEY_ALT_L},
    {XK_Alt_R, GLUT_KEY_ALT_R},
};

// The keys whose character is a control one: Xlib's lookup gives them
// their ASCII code, and freeglut hands that to keyboard.
struct Controllo {
  KeySym simbolo;
  char carattere;
};
constexpr Controllo CONTROLLI[] = {
    {XK_BackSpace, '\b'}, {XK_Tab, '\t'},      {XK_Return, '\r'},
    {XK_Escape, '\033'},  {XK_Delete, '\177'},
};

bool spazio(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Calls visita(name) for each name of testo; stops at the first for which
// it returns false, and returns false then. A name too long to be one is
// handed over cut, which no key is named.
template <typename Visita>
bool per_ogni_nome(const char *testo, Visita visita) {
  const char *c = testo;
  while (*c != '\0') {
    while (spazio(*c)) c++;
    const char *inizio = c;
    while (*c != '\0' && !spazio(*c)) c++;
    if (c == inizio) break;
    char nome[MAX_NOME_TASTO];
    const std::size_t n = std::size_t(c - inizio) < sizeof nome - 1
                              ? std::size_t(c - inizio)
                              : sizeof nome - 1;
    std::memcpy(nome, inizio, n);
    nome[n] = '\0';
    if (!visita(nome, inizio, std::size_t(c - inizio))) return false;
  }
  return true;
}

}  // namespace

bool tasto_di(const char *nome, Tasto &tasto) {
  const KeySym s = XStringToKeysym(nome);
  if (s == NoSymbol) return false;
  // The printable keysyms of Latin-1's ASCII half are their characters.
  if (s >= XK_space && s <= XK_asciitilde) {
    tasto = {false, int(s)};
    return true;
  }
  for (const Controllo &c : CONTROLLI)
    if (c.simbolo == s) {
      tasto = {false, c.carattere};
      return true;
    }
  for (const Speciale &p : SPECIALI)
    if (p.simbolo == s) {
      tasto = {true, p.codice};
      return true;
    }
  return false;
}

bool tasti_validi(const char *testo, char *motivo, std::size_t dimensione) {
  return per_ogni_nome(
      testo, [&](const char *nome, const char *intero, std::size_t n) {
        Tasto t;
        if (tasto_di(nome, t) && std::strlen(nome) == n) return true;
        char mostrato[MAX_NOME_TASTO];
        testo_stampabile(intero, n, mostrato, sizeof mostrato, TAGLIA_FINE);
        std::snprintf(motivo, dimensione, "--keys: unknown key name \"%s\"",
                      mostrato);
        return false;
      });
}

void premi_tasti(const char *testo) {
  per_ogni_nome(testo, [](const char *nome, const char *, std::size_t) {
    Tasto t;
    if (!tasto_di(nome, t)) return true;
    if (t.speciale)
      keyboard_s(t.codice, 0, 0);
    else
      keyboard(static_cast<unsigned char>(t.codice), 0, 0);
    return true;
  });
}
