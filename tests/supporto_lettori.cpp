#include "supporto_lettori.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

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
    const pid_t r = waitpid(-1, nullptr, WNOHANG);
    if (r < 0 && errno == ECHILD) return true;
    if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
