// Placeholder until the surface tests land.
#include <gtest/gtest.h>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"

TEST(Superficie, RiempieSoloLoSlotZero) {
  inizializza_poliedro();
  EXPECT_GT(ElencoPoliedri[0].nfacce, 0);
  for (int s = 1; s < MAX_POLIEDRI; s++) EXPECT_EQ(ElencoPoliedri[s].nfacce, 0);
}
