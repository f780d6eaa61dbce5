// The heap touched ahead of a whole surface, by a thread of its own.
#include "funzioni_memoria.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

// Small enough that malloc takes every block from the heap, never from a
// mapping of its own, which free would give back to the kernel at once.
constexpr std::size_t BLOCCO = std::size_t(64) << 10;
constexpr std::size_t MAX_BLOCCHI = MAX_MEMORIA_ANTICIPATA / BLOCCO;
constexpr std::size_t PAGINA = 4096;

void *blocchi[MAX_BLOCCHI];
std::size_t nblocchi = 0;
bool anticipata = false;  // once a run
bool consegnata = false;
std::atomic<bool> toccata{false};

// Writing one byte of each page is what has the kernel give it.
void tocca(std::size_t n) {
  for (std::size_t k = 0; k < n; k++) {
    volatile unsigned char *b =
        static_cast<volatile unsigned char *>(blocchi[k]);
    for (std::size_t i = 0; i < BLOCCO; i += PAGINA) b[i] = 0;
  }
  toccata.store(true, std::memory_order_release);
}

void attendi_tocco(void) {
  const timespec passo = {0, 200000};
  while (!toccata.load(std::memory_order_acquire)) nanosleep(&passo, nullptr);
}

}  // namespace

std::size_t memoria_da_anticipare(unsigned long long facce) {
  const unsigned long long massimo = MAX_MEMORIA_ANTICIPATA;
  const unsigned long long limitate = facce < massimo ? facce : massimo;
  const unsigned long long rasterizzatore =
      limitate * MEMORIA_PER_TRIANGOLO < MEMORIA_RASTERIZZATORE
          ? limitate * MEMORIA_PER_TRIANGOLO
          : MEMORIA_RASTERIZZATORE;
  const unsigned long long payload = limitate * BYTE_INTERA_PER_FACCIA;
  return std::size_t(rasterizzatore + payload <= massimo
                         ? rasterizzatore + payload
                         : rasterizzatore);
}

void anticipa_memoria(unsigned long long facce) {
  if (anticipata) return;
  anticipata = true;
  const std::size_t n = memoria_da_anticipare(facce) / BLOCCO;
  // Taken here, on the thread whose heap the payloads and the rasteriser
  // use; only their pages are left to the thread.
  while (nblocchi < n) {
    void *b = std::malloc(BLOCCO);
    if (b == nullptr) break;
    blocchi[nblocchi++] = b;
  }
  if (nblocchi == 0) {
    toccata.store(true);
    return;
  }
  try {
    std::thread(tocca, nblocchi).detach();
  } catch (...) {
    // No thread: the pages come as they are used, as without this.
    toccata.store(true);
  }
}

void consegna_memoria(void) {
  if (nblocchi == 0 || consegnata) return;
  consegnata = true;
  attendi_tocco();
  // The last block, the one nearest the heap's top, stays taken: freed
  // below it, the others are kept by malloc, not trimmed off the top.
  for (std::size_t k = 0; k + 1 < nblocchi; k++) std::free(blocchi[k]);
  blocchi[0] = blocchi[nblocchi - 1];
  nblocchi = 1;
}

void rinuncia_memoria(void) {
  if (nblocchi == 0 || consegnata) return;
  attendi_tocco();
  for (std::size_t k = 0; k < nblocchi; k++) std::free(blocchi[k]);
  nblocchi = 0;
  malloc_trim(0);
}
