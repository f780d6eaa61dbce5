// A folder of its own for each test, and what is in it: emptied and
// removed at the end, one level of folders inside it included.
#ifndef CARTELLA_PROVA_H
#define CARTELLA_PROVA_H

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class Cartella : public ::testing::Test {
 protected:
  std::string cartella;
  void SetUp() override {
    char modello[] = "/tmp/curvalia-prova-XXXXXX";
    ASSERT_NE(mkdtemp(modello), nullptr);
    cartella = modello;
  }
  void TearDown() override {
    for (const std::string &n : voci()) unlink(in(n).c_str());
    for (const std::string &n : voci()) rmdir(in(n).c_str());
    rmdir(cartella.c_str());
  }
  // The names in it, sorted.
  std::vector<std::string> voci() const {
    std::vector<std::string> v;
    DIR *d = opendir(cartella.c_str());
    if (d == nullptr) return v;
    while (dirent *e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        v.push_back(e->d_name);
    closedir(d);
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string in(const std::string &nome) const {
    return cartella + "/" + nome;
  }
};

#endif
