// The floor under the accumulated scale: the keys can shrink the surface
// only so far that the keys can grow it back.
#include <gtest/gtest.h>

#include <cmath>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_tastiera.h"

namespace {

// Without a floor, 3000 steps of 0.75 take the scale to 1e-375: the
// matrix is all zeros and denormals long before, and growing multiplies
// nothing back.
TEST(Scala, RidurreSiFermaAUnMilionesimoEIngrandireRiporta) {
  inizializza_poliedro();
  const Poliedro &p = ElencoPoliedri[0];
  // One rounding of the product separates the scale from the floor.
  const double pavimento = 1e-6 * (1.0 - 1e-15);
  double la_piu_piccola = p.scala;
  for (int tasto = 0; tasto < 3000; tasto++) {
    keyboard('a', 0, 0);
    la_piu_piccola = std::fmin(la_piu_piccola, p.scala);
  }
  EXPECT_GE(la_piu_piccola, pavimento);
  EXPECT_NEAR(p.scala, 1e-6, 1e-20);
  EXPECT_NEAR(p.matrice[0], 1e-6, 1e-18);

  // 1.25^62 is just above a million: back a little above the declared size.
  for (int tasto = 0; tasto < 62; tasto++) keyboard('q', 0, 0);
  const double scala = 1e-6 * std::pow(1.25, 62);
  EXPECT_NEAR(p.scala, scala, 1e-9);
  // Every point is where scaling about the centre by that much puts it.
  for (int i = 0; i < p.npunti; i++)
    for (int c = 0; c < 3; c++) {
      const double atteso =
          p.centro[c] + scala * (p.punti[i].coord[c] - p.centro[c]);
      ASSERT_NEAR(p.punti_trasf[i].coord[c], atteso, 1e-9)
          << "point " << i << ", component " << c;
    }
  keyboard('r', 0, 0);
  EXPECT_EQ(p.scala, 1.0);
}

}  // namespace
