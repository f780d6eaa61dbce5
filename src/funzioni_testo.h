// The one rule for text that comes from outside the program (file names,
// the command line's words, a reader's words) before it reaches a message
// line or the window's title.
#ifndef FUNZIONI_TESTO_H
#define FUNZIONI_TESTO_H

#include <cstddef>

// Where a text too long for its room is cut.
enum TaglioTesto {
  TAGLIA_FINE,    // keeps the start: the first words say the most
  TAGLIA_INIZIO,  // keeps the end: three long paths differ at their end
};

// Writes the n bytes of testo into uscita as one printable line of at most
// dimensione - 1 bytes and a '\0'. A control character, C0 (tab and line
// ends included), DEL or C1 (U+0080 to U+009F), which could break the line
// or drive a terminal, becomes '?', and so does every byte that is not
// part of valid UTF-8 (the raw C1 bytes 0x80 to 0x9F among them), and
// every control of direction or invisible formatting mark of Unicode
// (U+202A to U+202E, U+2066 to U+2069, U+200B to U+200F, U+2060 to U+2064,
// U+FEFF, U+061C), which could turn the line round or hide in a name; the
// letters of any language stay. A text that does not fit loses its end or
// its start, as taglio says, to "...", and only between two characters.
// Returns the bytes written.
std::size_t testo_stampabile(const char *testo, std::size_t n, char *uscita,
                             std::size_t dimensione, TaglioTesto taglio);

#endif
