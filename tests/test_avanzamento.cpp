// The progress of the loads alone: when it shows, what its lines say, and
// how often the terminal's line is rewritten.
#include <gtest/gtest.h>

#include <string>

#include "flusso.h"
#include "funzioni_avanzamento.h"

namespace {

const double ORA = 100.0;  // any time of the viewer's clock

StatoFile in_fase(const char *nome, int fase, int percento) {
  return {nome, true, false, true, fase, percento};
}

std::string mostra(double trascorso, double ora, const StatoFile *file, int n) {
  ::testing::internal::CaptureStderr();
  mostra_avanzamento(trascorso, ora, file, n);
  return ::testing::internal::GetCapturedStderr();
}

// Not on a terminal: nothing before the threshold, then one line for each
// file whenever its stage changes, never for its percent alone.
TEST(Avanzamento, ARigheUnaPerOgniFaseNuova) {
  inizia_avanzamento(false);
  StatoFile file[2] = {in_fase("a.ply", flusso::FASE_LETTURA, 10),
                       {"b.off", true, false, false, 0, 0}};
  EXPECT_EQ(mostra(SOGLIA_AVANZAMENTO / 2, ORA, file, 2), "");
  EXPECT_EQ(mostra(0.6, ORA, file, 2),
            "curvalia: slot 1: a.ply: reading, 10 % (0.6 s)\n");
  file[0].percento = 90;
  EXPECT_EQ(mostra(0.7, ORA, file, 2), "");
  file[0] = in_fase("a.ply", flusso::FASE_SALDATURA, 0);
  file[1] = in_fase("b.off", flusso::FASE_INVIO, 100);
  EXPECT_EQ(mostra(0.8, ORA, file, 2),
            "curvalia: slot 1: a.ply: welding, 0 % (0.8 s)\n"
            "curvalia: slot 2: b.off: sending, 100 % (0.8 s)\n");
  // A stage out of range is no stage.
  file[0].fase = flusso::NUMERO_FASI;
  EXPECT_EQ(mostra(0.9, ORA, file, 2), "");
}

// On a terminal: one line, rewritten in place at most every
// PASSO_RIGA_MS, each file's stage or state in it, and wiped at the end.
TEST(Avanzamento, InRigaAlPiùOgniPasso) {
  inizia_avanzamento(true);
  const StatoFile file[3] = {in_fase("a.ply", flusso::FASE_SEMPLIFICAZIONE, 40),
                             {"b.off", true, true, false, 0, 0},
                             {"c.stl", true, false, false, 0, 0}};
  const std::string prima = mostra(1.0, ORA, file, 3);
  EXPECT_EQ(prima,
            "\rcurvalia: 1.0 s: a.ply simplifying 40 %; b.off done; c.stl "
            "starting");
  const double passo = PASSO_RIGA_MS / 1000.0;
  EXPECT_EQ(mostra(1.0 + passo / 2, ORA + passo / 2, file, 3), "");
  const std::string dopo = mostra(1.0 + passo, ORA + passo * 1.001, file, 3);
  EXPECT_EQ(dopo.substr(0, 17), "\rcurvalia: 1.1 s:");
  // Padded over the line before, however much shorter it is.
  const StatoFile uno[1] = {in_fase("a.ply", flusso::FASE_INVIO, 5)};
  const std::string corta = mostra(1.3, ORA + 3 * passo, uno, 1);
  const std::string sua = "curvalia: 1.3 s: a.ply sending 5 %";
  EXPECT_EQ(corta,
            "\r" + sua + std::string(prima.size() - 1 - sua.size(), ' '));
  // The wipe takes what the last line wrote; its padding was blank already.
  ::testing::internal::CaptureStderr();
  pulisci_avanzamento();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\r" + std::string(sua.size(), ' ') + "\r");
  ::testing::internal::CaptureStderr();
  pulisci_avanzamento();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
