// The window's title when files are given.
#include "funzioni_titolo.h"

#include <cstdio>
#include <cstring>

#include "curvalia.h"
#include "finestra_x11.h"
#include "funzioni_testo.h"
#include "vista.h"

int file_in_caricamento = 0;

namespace {

bool con_file = false;
// The last part of each slot's path; empty: the slot shows nothing from a
// file.
char nomi[MAX_POLIEDRI][MAX_TITOLO / 2];
// The slot's file was named but not opened: its name stays for the title.
bool non_aperti[MAX_POLIEDRI];
// Holds the plain name from the start, so titolo_corrente has a valid string to return before any
// update.
char titolo[MAX_TITOLO] = "Curvalia";

}  // namespace

void titolo_con_file(void) {
  con_file = true;
}

void nomina_slot(int slot, const char *percorso) {
  if (slot < 1 || slot >= MAX_POLIEDRI) return;
  non_aperti[slot] = false;
  const char *barra = std::strrchr(percorso, '/');
  const char *nome = barra ? barra + 1 : percorso;
  // _NET_WM_NAME must be valid UTF-8, and no name may drive the desktop's
  // rendering of it: the printable rule, which cuts between characters.
  testo_stampabile(nome, std::strlen(nome), nomi[slot], sizeof nomi[slot],
                   TAGLIA_FINE);
}

void nomina_slot_non_aperto(int slot, const char *percorso) {
  if (slot < 1 || slot >= MAX_POLIEDRI) return;
  nomina_slot(slot, percorso);
  non_aperti[slot] = true;
}

void aggiorna_titolo(void) {
  if (!con_file) return;
  const int s = p_target;
  const bool suo = s > 0 && nomi[s][0] != '\0';
  const char *cosa = s == 0                                ? "built-in surface"
                     : suo && ElencoPoliedri[s].nfacce > 0 ? nomi[s]
                     : suo && non_aperti[s]                ? nomi[s]
                                                           : "(empty)";
  int n = std::snprintf(
      titolo, sizeof titolo, "%s - %d: %s%s", TITOLO_FINESTRA, s, cosa,
      suo && non_aperti[s] && ElencoPoliedri[s].nfacce == 0 ? " (not opened)"
                                                            : "");
  if (file_in_caricamento > 0 && n >= 0 && n < int(sizeof titolo))
    std::snprintf(titolo + n, sizeof titolo - std::size_t(n),
                  " - loading %d %s", file_in_caricamento,
                  file_in_caricamento == 1 ? "file" : "files");
  imposta_titolo(titolo);
}

const char *titolo_corrente(void) {
  return titolo;
}
