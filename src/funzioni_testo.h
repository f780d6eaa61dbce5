// The one rule for text that comes from a file or from a reader (file
// names, the reading library's words) before it reaches a message line.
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
// part of valid UTF-8 (the raw C1 bytes 0x80 to 0x9F among them); the
// letters of any language stay. A text that does not fit loses its end or
// its start, as taglio says, to "...", and only between two characters.
// Returns the bytes written.
std::size_t testo_stampabile(const char *testo, std::size_t n, char *uscita,
                             std::size_t dimensione, TaglioTesto taglio);

#endif
