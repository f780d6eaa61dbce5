// The watch over one reader alone, on pipes the test writes: the stream
// sorted as it comes, the payload of the surface as drawn taken into its
// own memory, the refusals that end a reader, and the clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "flusso_prova.h"
#include "funzioni_intere.h"
#include "funzioni_sorveglianza.h"

namespace {

unsigned char buffer[flusso::MAX_FLUSSO];

class Sorvegliato : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
    fcntl(tubo[0], F_SETFL, O_NONBLOCK);
    fcntl(tubo[0], F_SETPIPE_SZ, 1 << 20);
    prepara_sorveglianza(s, 1, buffer, 1ull << 30);
    s.fd_flusso = tubo[0];
  }
  void TearDown() override {
    chiudi_pipe(s);
    if (tubo[1] >= 0) close(tubo[1]);
    scarta_livelli(1);
  }
  void scrivi(const prova::Byte &b) {
    ASSERT_EQ(write(tubo[1], b.data(), b.size()), ssize_t(b.size()));
  }
  void fine_scrittura() {
    close(tubo[1]);
    tubo[1] = -1;
  }
  int tubo[2] = {-1, -1};
  Sorveglianza s;
};

// Bytes by bytes, the surface stays in the buffer and the whole surface
// and the coarser level after it go to their levels' memory, whatever the
// pieces they come in.
TEST_F(Sorvegliato, LaSuperficieNelBufferLIneraNellaSuaMemoria) {
  prova::Byte b;
  prova::metti_avanzamento(b, flusso::FASE_LETTURA, 50);
  prova::metti_superficie(b, prova::cubo());
  const std::size_t piccolo = b.size();
  const prova::InteraProva w = prova::intera_di(prova::cubo());
  prova::metti_intera(b, w);
  const std::size_t con_intera = b.size();
  prova::metti_intera(b, prova::intera_di(prova::tetraedro()),
                      flusso::RECORD_GROSSOLANA);
  for (std::size_t da = 0; da < b.size(); da += 37) {
    scrivi(
        prova::Byte(b.begin() + std::ptrdiff_t(da),
                    b.begin() + std::ptrdiff_t(std::min(da + 37, b.size()))));
    leggi_pipe(s);
    EXPECT_FALSE(s.da_finire);
    // The whole surface may be drawn once it has come; the clock runs on
    // while the coarser level may still follow.
    EXPECT_EQ(s.intera_arrivata, da + 37 >= con_intera) << da;
    EXPECT_EQ(s.intero, da + 37 >= b.size()) << da;
  }
  EXPECT_EQ(s.n, piccolo);
  EXPECT_EQ(std::memcmp(buffer, b.data(), piccolo), 0);
  char motivo[256];
  ASSERT_TRUE(accetta_livello(1, LIVELLO_INTERO, motivo, sizeof motivo))
      << motivo;
  EXPECT_EQ(livello_letto(1, LIVELLO_INTERO)->testata.ntriangoli, 12u);
  ASSERT_TRUE(accetta_livello(1, LIVELLO_GROSSOLANO, motivo, sizeof motivo))
      << motivo;
  EXPECT_EQ(livello_letto(1, LIVELLO_GROSSOLANO)->testata.ntriangoli, 4u);
  // Then the clock stops, and after its grace the reader is ended.
  conta_tempo(s, 0.5, 10.0);
  EXPECT_EQ(s.secondi, 0.0);
  EXPECT_FALSE(s.da_finire);
  conta_tempo(s, 0.6, 10.0);
  EXPECT_TRUE(s.congedato && s.da_finire);
}

// Each way the stream ends its reader at once, with why.
TEST_F(Sorvegliato, CiòCheFinisceIlLettore) {
  prova::Byte fuori_posto;
  prova::metti_intera(fuori_posto, prova::intera_di(prova::cubo()));
  scrivi(fuori_posto);
  leggi_pipe(s);
  EXPECT_TRUE(s.da_finire && s.congedato);
  EXPECT_STREQ(s.rifiuto, "a whole surface where the stream allows none");
}

TEST_F(Sorvegliato, UnaInteraOltreLaQuotaNonÈRicevuta) {
  s.quota = 500;  // the cube's whole surface takes 552 bytes
  prova::Byte b;
  prova::metti_superficie(b, prova::cubo());
  prova::metti_intera(b, prova::intera_di(prova::cubo()));
  scrivi(b);
  leggi_pipe(s);
  EXPECT_TRUE(s.da_finire && s.intero);
  EXPECT_STREQ(s.non_intera, "its 0 MiB are more than its share of 0 MiB");
  EXPECT_EQ(livello_letto(1, LIVELLO_INTERO), nullptr);
}

TEST_F(Sorvegliato, UnFlussoOltreIlBufferÈTroppoLungo) {
  prova::Byte b;
  for (std::size_t n = 0; n <= flusso::MAX_FLUSSO; n += 7)
    prova::metti_avanzamento(b, flusso::FASE_LETTURA, 1);
  std::size_t scritti = 0;
  while (scritti < b.size() && !s.troppo_lungo) {
    const ssize_t n = write(tubo[1], b.data() + scritti,
                            std::min<std::size_t>(65536, b.size() - scritti));
    ASSERT_GT(n, 0);
    scritti += std::size_t(n);
    leggi_pipe(s);
  }
  EXPECT_TRUE(s.troppo_lungo && s.da_finire);
  EXPECT_EQ(s.fd_flusso, -1);
}

// The clock runs while no surface is whole, and ends the reader at its
// limit; a payload still arriving keeps it running.
TEST_F(Sorvegliato, LOrologioCorreFinchéIlFlussoNonÈIntero) {
  prova::Byte b;
  prova::metti_superficie(b, prova::cubo());
  scrivi(b);
  leggi_pipe(s);
  conta_tempo(s, 0.4, 1.0);
  conta_tempo(s, 0.4, 1.0);
  EXPECT_FALSE(s.da_finire);
  EXPECT_DOUBLE_EQ(s.secondi, 0.8);
  conta_tempo(s, 0.4, 1.0);
  EXPECT_TRUE(s.scaduto && s.da_finire);
  fine_scrittura();
  leggi_pipe(s);
  EXPECT_EQ(s.fd_flusso, -1);
}

}  // namespace
