#include <gtest/gtest.h>
TEST(Segnaposto, Vuoto) {}
