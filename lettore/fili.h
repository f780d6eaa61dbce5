// Work that splits cleanly into blocks, each block on a thread of its own
// (the reader's filter allows threads): what the blocks make is taken in
// afterwards in their order, so that the outcome never depends on how
// many threads there were.
#ifndef LETTORE_FILI_H
#define LETTORE_FILI_H

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lettore {

// More threads than this gain nothing on a file's bytes: memory, not the
// cores, sets the pace.
constexpr unsigned MAX_FILI = 8;

// Set on a thread whose work may fail alone (the surface as drawn, made
// beside the proxy): memory that runs out there throws instead of ending
// the reading. The threads that in_parallelo starts from it share it.
inline thread_local bool fallisce_da_solo = false;

// When not 0, every stage that takes as many threads as the machine has
// takes this many instead, however few items each gets: the tests set it
// to see that the outcome stays the same.
inline unsigned fili_imposti = 0;

// Below this much address space the reader works on one thread: each
// thread's stack and its share of the work's memory would take what a
// file near that limit needs for itself.
constexpr std::uint64_t SPAZIO_PER_I_FILI = std::uint64_t(512) << 20;

// The reader's address space, UINT64_MAX when it has no limit.
inline std::uint64_t spazio_di_indirizzi() {
  rlimit limite;
  if (getrlimit(RLIMIT_AS, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  return limite.rlim_cur;
}

inline bool spazio_stretto() {
  static const bool stretto = spazio_di_indirizzi() < SPAZIO_PER_I_FILI;
  return stretto;
}

// How many threads to split lavoro items into: with richiesti 0, as many
// as the machine has, up to MAX_FILI, each given minimo items at the
// least, or one within a tight address space; else richiesti, however few
// items each gets (the tests ask so).
inline unsigned fili_per(std::size_t lavoro, std::size_t minimo,
                         unsigned richiesti) {
  std::size_t n = richiesti > 0 ? richiesti : fili_imposti;
  if (n == 0 && spazio_stretto()) n = 1;
  if (n == 0) {
    n = std::thread::hardware_concurrency();
    if (n == 0 || n > MAX_FILI) n = MAX_FILI;
    if (minimo > 0 && lavoro / minimo < n) n = lavoro / minimo;
  }
  if (n > lavoro) n = lavoro;
  return static_cast<unsigned>(n > 0 ? n : 1);
}

// lavoro(i) for every block i from 0 to blocchi - 1, block 0 on this
// thread and each other on one of its own (or here, when no thread can be
// had). Throws what the first block in their order threw, once all ended.
template <typename Lavoro>
void in_parallelo(std::size_t blocchi, Lavoro lavoro) {
  std::vector<std::exception_ptr> guasti(blocchi);
  const bool da_solo = fallisce_da_solo;
  auto esegui = [&](std::size_t i) {
    fallisce_da_solo = da_solo;
    try {
      lavoro(i);
    } catch (...) {
      guasti[i] = std::current_exception();
    }
  };
  std::vector<std::thread> fili;
  for (std::size_t i = 1; i < blocchi; ++i) {
    try {
      fili.emplace_back(esegui, i);
    } catch (const std::system_error &) {
      esegui(i);
    }
  }
  esegui(0);
  for (std::thread &f : fili) f.join();
  for (const std::exception_ptr &g : guasti)
    if (g) std::rethrow_exception(g);
}

// fai(da, a) for every range [da, a) of n items, cut in as many ranges as
// fili_per gives, each of at least minimo items.
template <typename Fai>
void a_tratti(std::size_t n, std::size_t minimo, Fai fai) {
  const unsigned fili = fili_per(n, minimo, 0);
  in_parallelo(fili,
               [&](std::size_t i) { fai(n * i / fili, n * (i + 1) / fili); });
}

// An allocator that leaves numbers uninitialised where a vector is sized:
// fresh memory is then first touched where it is written, on the threads
// that fill it, which the kernel zeroes several times as fast as one
// thread zeroing it ahead.
template <typename T>
struct Grezzo : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Grezzo<U>;
  };
  Grezzo() = default;
  template <typename U>
  Grezzo(const Grezzo<U> &) noexcept {}
  template <typename U>
  void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
};

// A vector of numbers whose sizing leaves them uninitialised.
template <typename T>
using Grezzi = std::vector<T, Grezzo<T>>;

// Below this many bytes fresh memory is not worth the threads.
constexpr std::size_t MIN_BYTE_PAGINE = std::size_t(1) << 22;

// The pages of [p, p + n) made present, on threads: the kernel zeroes
// fresh memory as it is first touched, several times as fast on several
// threads as on the one that would touch it first. Where it cannot
// (an older kernel), the pages come as they are touched, as ever.
inline void pagine_pronte(void *p, std::size_t n) {
  if (n < MIN_BYTE_PAGINE) return;
  const auto pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t da = (reinterpret_cast<std::uintptr_t>(p) + pagina - 1) /
                            pagina * pagina,
                       a = (reinterpret_cast<std::uintptr_t>(p) + n) / pagina *
                           pagina;
  if (a <= da) return;
  const std::size_t pagine = (a - da) / pagina;
  const unsigned fili = fili_per(pagine, MIN_BYTE_PAGINE / pagina / 4, 0);
  in_parallelo(fili, [&](std::size_t t) {
    const std::uintptr_t inizio = da + pagine * t / fili * pagina,
                         fine = da + pagine * (t + 1) / fili * pagina;
    madvise(reinterpret_cast<void *>(inizio), fine - inizio,
            MADV_POPULATE_WRITE);
  });
}

// Room in v for n, its fresh memory made present on threads.
template <typename V>
void riserva(V &v, std::size_t n) {
  if (n <= v.capacity()) return;
  v.reserve(n);
  pagine_pronte(v.data(), n * sizeof(*v.data()));
}

// v sized to n, its fresh memory made present on threads first.
template <typename V>
void dimensiona(V &v, std::size_t n) {
  riserva(v, n);
  v.resize(n);
}

// Work whose sums must not depend on the number of threads is cut into
// pieces of this many items, each piece's sum taken on its own and the
// sums added in the pieces' order.
constexpr std::size_t PEZZO = 1 << 15;

inline std::size_t pezzi(std::size_t n) {
  return (n + PEZZO - 1) / PEZZO;
}

// fai(pezzo, da, a) on every piece [da, a) of n items, the pieces shared
// among threads in runs of their order.
template <typename Fai>
void a_pezzi(std::size_t n, Fai fai) {
  a_tratti(pezzi(n), 1, [&](std::size_t da, std::size_t a) {
    for (std::size_t p = da; p < a; ++p)
      fai(p, p * PEZZO, p + 1 < pezzi(n) ? (p + 1) * PEZZO : n);
  });
}

}  // namespace lettore

#endif
