// The window's title when files are given: the selected object and where
// it came from.
#ifndef FUNZIONI_TITOLO_H
#define FUNZIONI_TITOLO_H

// Files still being read and not yet drawn whole; while above 0 the title
// ends in " - loading N files". 0 at start.
extern int file_in_caricamento;

// The most bytes a title holds, its ending 0 included.
constexpr int MAX_TITOLO = 1200;

// Records that files were named on the command line: from then on the
// title names the selected object. Without it the title stays "Curvalia"
// and aggiorna_titolo changes nothing.
void titolo_con_file(void);

// Names the file whose surface slot 1, 2 or 3 shows, by the last part of
// its path, as the file system spells it (UTF-8 on any desktop today),
// through the printable rule of funzioni_testo.h: what is not valid UTF-8,
// a control or an invisible mark shows as '?', and a name too long for
// the title keeps its start and ends in "...".
void nomina_slot(int slot, const char *percorso);

// The same for a slot whose file was named but not opened (it was no
// file, or its reader failed): the title names it and says so.
void nomina_slot_non_aperto(int slot, const char *percorso);

// "Curvalia - 0: built-in surface", "Curvalia - 1: cube.off",
// "Curvalia - 2: broken.off (not opened)" or "Curvalia - 3: (empty)" for
// the selected slot p_target, when files were named; given to the window
// if there is one.
void aggiorna_titolo(void);

// The title as aggiorna_titolo last made it, "Curvalia" until then.
const char *titolo_corrente(void);

#endif
