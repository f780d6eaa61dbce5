// Time from process start to the end of the first frame, for several
// programs started in turn, round after round, so that drifts of the
// machine fall on all of them alike. Each program runs with the
// primo_frame library preloaded, which reports the end of its first swap.
//
//   misura_avvio LIBRARY ROUNDS NAME=PROGRAM [NAME=PROGRAM ...]
//
// Prints one line per program: its name, then the milliseconds of every
// round in order, so that rounds can be paired across programs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int FD_FRAME = 3;  // where the child's library writes
constexpr int ATTESA_MS = 20000;

struct Programma {
  std::string nome, percorso;
  std::vector<double> ms;
};

double adesso(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

[[noreturn]] void fallisci(const std::string &che) {
  std::fprintf(stderr, "misura_avvio: %s\n", che.c_str());
  std::exit(1);
}

std::vector<std::string> ambiente(const std::string &libreria) {
  std::vector<std::string> env;
  std::string preload = "LD_PRELOAD=" + libreria;
  for (char **e = environ; *e; e++) {
    if (!std::strncmp(*e, "LD_PRELOAD=", 11))
      preload += std::string(" ") + (*e + 11);
    else if (std::strncmp(*e, "PRIMO_FRAME_FD=", 15))
      env.push_back(*e);
  }
  env.push_back(preload);
  env.push_back("PRIMO_FRAME_FD=" + std::to_string(FD_FRAME));
  return env;
}

// One start of the program; returns milliseconds to its first frame.
double una_corsa(const Programma &p, const std::vector<std::string> &env) {
  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0) fallisci("pipe");
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_adddup2(&azioni, tubo[1], FD_FRAME);
  std::vector<char *> envp,
      argv = {const_cast<char *>(p.percorso.c_str()), nullptr};
  for (const std::string &e : env)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);

  pid_t figlio;
  const double inizio = adesso();
  if (posix_spawn(&figlio, p.percorso.c_str(), &azioni, nullptr, argv.data(),
                  envp.data()) != 0)
    fallisci("cannot start " + p.percorso);
  posix_spawn_file_actions_destroy(&azioni);
  close(tubo[1]);

  char riga[64] = {0};
  pollfd attesa = {tubo[0], POLLIN, 0};
  ssize_t letti = -1;
  if (poll(&attesa, 1, ATTESA_MS) == 1)
    letti = read(tubo[0], riga, sizeof riga - 1);
  close(tubo[0]);
  if (letti <= 0) kill(figlio, SIGKILL);
  int stato;
  waitpid(figlio, &stato, 0);
  if (letti <= 0) fallisci(p.nome + " showed no frame");
  return 1000.0 * (std::atof(riga) - inizio);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) fallisci("usage: misura_avvio LIBRARY ROUNDS NAME=PROGRAM...");
  const std::vector<std::string> env = ambiente(argv[1]);
  const int giri = std::atoi(argv[2]);
  std::vector<Programma> programmi;
  for (int i = 3; i < argc; i++) {
    const char *uguale = std::strchr(argv[i], '=');
    if (!uguale) fallisci(std::string("not NAME=PROGRAM: ") + argv[i]);
    programmi.push_back(
        {std::string(argv[i], size_t(uguale - argv[i])), uguale + 1, {}});
  }
  // One round first that counts for nothing: it brings every binary and
  // library into the page cache.
  for (const Programma &p : programmi) una_corsa(p, env);
  // The order turns each round, so no program always follows the same one.
  const size_t n = programmi.size();
  for (int g = 0; g < giri; g++)
    for (size_t k = 0; k < n; k++) {
      Programma &p = programmi[(g + k) % n];
      p.ms.push_back(una_corsa(p, env));
    }
  for (const Programma &p : programmi) {
    std::printf("%s", p.nome.c_str());
    for (double ms : p.ms) std::printf(" %.3f", ms);
    std::printf("\n");
  }
  return 0;
}
