// What the tests of opening files share: the lines of what the viewer
// wrote, whether every process the readers started is gone, and the
// fixture that each of their tests runs in.
#ifndef SUPPORTO_LETTORI_H
#define SUPPORTO_LETTORI_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lines of testo, the last one also when no newline ends it.
std::vector<std::string> righe(const std::string &testo);

// All that a descriptor gives until its end; it is closed then.
std::string leggi_tutto(int fd);

// True once no child is left, running or unreaped, within two seconds. A
// test that has made itself the subreaper of whatever its readers start
// sees here a reader's own child that outlived it too.
bool nessun_figlio(void);

// Each test starts from a store that holds the built-in surface alone, in
// an empty folder of its own that is removed after it. The suite is the
// subreaper of all that its readers start, for nessun_figlio.
class ConLettori : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Takes `curvalia FILE...` as main does, with stderr caught from here
  // on. The names are kept by pointer: file must outlive the readers.
  void prendi_riga_di_comando(const std::vector<std::string> &file);

  std::string cartella;
};

#endif
