// The memory made ready for a whole surface: how much for a file of a
// given size, and that what is made ready is resident when the payload
// and the rasteriser's blocks take it, and is given back when no whole
// surface comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "funzioni_memoria.h"

namespace {

constexpr std::size_t MIB = std::size_t(1) << 20;

// Resident bytes of this process, as the kernel counts them.
std::size_t residente(void) {
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long totale = 0, pagine = 0;
  const int letti = std::fscanf(f, "%lu %lu", &totale, &pagine);
  std::fclose(f);
  return letti == 2 ? std::size_t(pagine) * std::size_t(sysconf(_SC_PAGESIZE))
                    : 0;
}

// Writes every page of n bytes at p, so that each is resident.
void tocca(void *p, std::size_t n) {
  volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
  for (std::size_t i = 0; i < n; i += 4096) b[i] = 1;
}

bool con_sanitizzatore(void) {
#ifdef CURVALIA_SANITIZZATO
  return true;
#else
  return false;
#endif
}

struct CasoMemoria {
  unsigned long long facce;
  std::size_t attesa;
};

TEST(MemoriaAnticipata, QuantaPerFile) {
  const std::size_t rasterizzatore = MEMORIA_RASTERIZZATORE;
  // The largest file whose payload fits beside the rasteriser's share.
  const unsigned long long ultimo =
      (MAX_MEMORIA_ANTICIPATA - rasterizzatore) / BYTE_INTERA_PER_FACCIA;
  const CasoMemoria casi[] = {
      {0, 0},
      {1, MEMORIA_PER_TRIANGOLO + BYTE_INTERA_PER_FACCIA},
      {1000, 1000 * (MEMORIA_PER_TRIANGOLO + BYTE_INTERA_PER_FACCIA)},
      // Past this the rasteriser takes no more.
      {rasterizzatore / MEMORIA_PER_TRIANGOLO,
       rasterizzatore +
           rasterizzatore / MEMORIA_PER_TRIANGOLO * BYTE_INTERA_PER_FACCIA},
      {1000000, 1000000 * (MEMORIA_PER_TRIANGOLO + BYTE_INTERA_PER_FACCIA)},
      {ultimo, rasterizzatore + ultimo * BYTE_INTERA_PER_FACCIA},
      // A payload that would not fit gets its own pages: the rasteriser's
      // share alone is made ready.
      {ultimo + 1, rasterizzatore},
      {10000000, rasterizzatore},
      {~0ull, rasterizzatore},
  };
  for (const CasoMemoria &c : casi) {
    SCOPED_TRACE(c.facce);
    EXPECT_EQ(memoria_da_anticipare(c.facce), c.attesa);
    EXPECT_LE(memoria_da_anticipare(c.facce), MAX_MEMORIA_ANTICIPATA);
  }
}

// Once a run, so each of these runs in a process of its own.
TEST(MemoriaAnticipataDeathTest, SenzaSuperficieTornaAlSistema) {
  if (con_sanitizzatore()) GTEST_SKIP() << "the sanitizer's malloc is its own";
  EXPECT_EXIT(
      {
        const std::size_t prima = residente();
        anticipa_memoria(1000000);
        // No payload ever asks: the wait ends, and the pages go.
        rinuncia_memoria();
        const std::size_t dopo = residente();
        std::_Exit(dopo < prima + 16 * MIB ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MemoriaAnticipata, IlPayloadEIlRasterizzatoreLaTrovanoPronta) {
  if (con_sanitizzatore()) GTEST_SKIP() << "the sanitizer's malloc is its own";
  const unsigned long long facce = 1000000;
  const std::size_t quanta = memoria_da_anticipare(facce);
  const std::size_t prima = residente();
  anticipa_memoria(facce);
  consegna_memoria();
  const std::size_t pronta = residente();
  EXPECT_GE(pronta, prima + quanta - quanta / 20);
  // The payload, in one block as the watch takes it, then the
  // rasteriser's blocks: hardly a page more.
  const std::size_t payload = std::size_t(facce) * BYTE_INTERA_PER_FACCIA;
  void *dati = std::malloc(payload);
  ASSERT_NE(dati, nullptr);
  tocca(dati, payload);
  std::vector<void *> blocchi;
  for (std::size_t n = 0; n < MEMORIA_RASTERIZZATORE * 9 / 10; n += 64 * 1024) {
    blocchi.push_back(std::malloc(64 * 1024));
    ASSERT_NE(blocchi.back(), nullptr);
    tocca(blocchi.back(), 64 * 1024);
  }
  EXPECT_LT(residente(), pronta + 8 * MIB);
  for (void *b : blocchi) std::free(b);
  std::free(dati);
}

}  // namespace
