// Memory made ready for a file's whole surface while its reader still
// makes it.
//
// The first frame that draws a big surface whole spent half its time
// taking fresh pages from the kernel: those its payload is read into, and
// the rasteriser's own, the heap that llvmpipe bins a big frame in (about
// 70 MiB, taken at the first such frame and kept from then on). Between
// the proxy's frame and the whole surface's arrival the viewer waits on
// its reader: a thread touches that much of the heap then, and the memory
// goes back to malloc free just before the payload is allocated, so that
// the payload and the rasteriser both find their pages in place. What
// any frame shows does not change.
#ifndef FUNZIONI_MEMORIA_H
#define FUNZIONI_MEMORIA_H

#include <cstddef>

// What the rasteriser takes of the heap for the first frame of a big
// surface, at most, and for each triangle of a smaller one; and the bytes
// of a whole surface for each face of its file, as a closed triangulated
// surface sends them (points split at its creases, normals, triangles,
// edges).
constexpr std::size_t MEMORIA_RASTERIZZATORE = std::size_t(72) << 20;
constexpr std::size_t MEMORIA_PER_TRIANGOLO = 72;
constexpr std::size_t BYTE_INTERA_PER_FACCIA = 48;
// The most made ready at once: a payload that would pass it gets its own
// pages as it comes, as the rasteriser's part still does.
constexpr std::size_t MAX_MEMORIA_ANTICIPATA = std::size_t(160) << 20;

// How much is made ready for a file of facce faces.
std::size_t memoria_da_anticipare(unsigned long long facce);

// Starts making ready the memory for a file of facce faces, whose proxy is
// drawn and whose whole surface is on its way. Once a run: the first file
// that asks is the one that gets it.
void anticipa_memoria(unsigned long long facce);

// Waits for the memory being made ready, if any, and gives it to malloc,
// free: from now on the payloads and the rasteriser take it.
void consegna_memoria(void);

// No whole surface is to come: the memory made ready and not given to
// malloc, if any, goes back to the kernel.
void rinuncia_memoria(void);

#endif
