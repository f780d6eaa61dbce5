#include "supporto_lettori.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_lettori.h"

// "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a".
std::vector<std::string> righe(const std::string &testo) {
  std::vector<std::string> r;
  std::size_t inizio = 0, fine;
  while ((fine = testo.find('\n', inizio)) != std::string::npos) {
    r.push_back(testo.substr(inizio, fine - inizio));
    inizio = fine + 1;
  }
  if (inizio < testo.size()) r.push_back(testo.substr(inizio));
  return r;
}

bool nessun_figlio(void) {
  using Orologio = std::chrono::steady_clock;
  const auto scadenza = Orologio::now() + std::chrono::seconds(2);
  while (Orologio::now() < scadenza) {
    // A positive result has reaped one child, so the loop asks again at once; 0 means children
    // still run.
    const pid_t r = waitpid(-1, nullptr, WNOHANG);
    if (r < 0 && errno == ECHILD) return true;
    if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void ConLettori::SetUpTestSuite() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Started in the background of a shell without job control, the tests
  // would have these ignored, and so would every viewer they start, which
  // keeps a signal ignored as it was given: the viewer here is one started
  // from a terminal.
  for (int s : {SIGINT, SIGQUIT}) {
    struct sigaction prima;
    if (sigaction(s, nullptr, &prima) == 0 && prima.sa_handler == SIG_IGN)
      signal(s, SIG_DFL);
  }
}

void ConLettori::SetUp() {
  std::memset(ElencoPoliedri, 0, sizeof ElencoPoliedri);
  inizializza_poliedro();
  std::string modello = ::testing::TempDir() + "curvalia_file_XXXXXX";
  ASSERT_NE(mkdtemp(modello.data()), nullptr);
  cartella = modello;
}

void ConLettori::TearDown() {
  // Still empty if SetUp failed before mkdtemp had made the folder.
  if (cartella.empty()) return;
  // A test may have taken the folder's own permissions away.
  chmod(cartella.c_str(), 0700);
  std::error_code errore;
  std::filesystem::remove_all(cartella, errore);
}

void ConLettori::prendi_riga_di_comando(const std::vector<std::string> &file) {
  std::vector<char *> argv = {const_cast<char *>("curvalia")};
  for (const std::string &f : file)
    argv.push_back(const_cast<char *>(f.c_str()));
  argv.push_back(nullptr);
  // The closing null pointer is not counted.
  int argc = int(argv.size()) - 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(leggi_opzioni(argc, argv.data()), PROSEGUI);
}

std::string leggi_tutto(int fd) {
  std::string s;
  char b[4096];
  ssize_t n;
  while ((n = read(fd, b, sizeof b)) > 0) s.append(b, std::size_t(n));
  close(fd);
  return s;
}
