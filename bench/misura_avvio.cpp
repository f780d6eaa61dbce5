// Time from process start to the end of the first frame, for several
// programs started in turn, round after round, so that drifts of the
// machine fall on all of them alike.
//
//   misura_avvio LIBRARY ROUNDS PROGRAM [-- PROGRAM ...]
//   PROGRAM: [env:VAR=VALUE ...] [exit:|self:]NAME=PATH [ARG ...]
//
// Each env: sets a variable of the program's environment. With
// MISURA_RIPOSO=SECONDS in misura_avvio's own environment, every start
// that counts waits that long first, the machine idle: what a start costs
// when the memory it takes has not just been freed by another.
//
// A plain NAME runs with the primo_frame LIBRARY preloaded, which reports
// the end of its first swap. An exit: program runs as it is and is timed
// to its exit, which must be a success: a program that draws one frame to
// a file and ends. A self: program times its own work and writes the
// seconds on the descriptor named by PRIMO_FRAME_FD.
//
// Prints one line per program: its name, then the milliseconds of every
// round in order, so that rounds can be paired across programs. Every
// further figure KEY=VALUE that a program reports after its time gets a
// line NAME/KEY with its values as reported.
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int FD_FRAME = 3;  // where the child reports
constexpr int ATTESA_MS = 60000;

enum Fine { PRIMO_FRAME, USCITA, DA_SE };

struct Programma {
  std::string nome;
  Fine fine;
  std::vector<std::string> argv;       // the path first
  std::vector<std::string> variabili;  // VAR=VALUE, set for it alone
  std::vector<double> ms;
  std::map<std::string, std::vector<std::string>> altro;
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

// The environment of a start: the library preloaded only where the first
// frame is taken, before whatever the caller preloads.
std::vector<std::string> ambiente(const std::string &libreria,
                                  const Programma &p) {
  std::vector<std::string> env;
  std::string preload = p.fine == PRIMO_FRAME ? "LD_PRELOAD=" + libreria : "";
  const auto propria = [&](const char *e) {
    for (const std::string &v : p.variabili)
      if (!v.compare(0, v.find('=') + 1, e, 0, v.find('=') + 1)) return true;
    return false;
  };
  for (char **e = environ; *e; e++) {
    if (!std::strncmp(*e, "LD_PRELOAD=", 11))
      preload += (preload.empty() ? "LD_PRELOAD=" : " ") + std::string(*e + 11);
    else if (std::strncmp(*e, "PRIMO_FRAME_FD=", 15) && !propria(*e))
      env.push_back(*e);
  }
  env.insert(env.end(), p.variabili.begin(), p.variabili.end());
  if (!preload.empty()) env.push_back(preload);
  env.push_back("PRIMO_FRAME_FD=" + std::to_string(FD_FRAME));
  return env;
}

std::vector<char *> puntatori(const std::vector<std::string> &v) {
  std::vector<char *> p;
  for (const std::string &s : v) p.push_back(const_cast<char *>(s.c_str()));
  p.push_back(nullptr);
  return p;
}

pid_t avvia(const Programma &p, const std::vector<std::string> &env,
            int scrittura) {
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_adddup2(&azioni, scrittura, FD_FRAME);
  // What the programs print is not the measure's; their errors are.
  posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::vector<char *> argv = puntatori(p.argv), envp = puntatori(env);
  pid_t figlio;
  if (posix_spawn(&figlio, argv[0], &azioni, nullptr, argv.data(),
                  envp.data()) != 0)
    fallisci("cannot start " + p.argv[0]);
  posix_spawn_file_actions_destroy(&azioni);
  return figlio;
}

// What the child wrote on its descriptor until it closed it, or the
// first line of it.
std::string leggi_riga(int fd, bool fino_alla_chiusura) {
  std::string riga;
  const double limite = adesso() + ATTESA_MS / 1000.0;
  for (;;) {
    const int resta = int(1000.0 * (limite - adesso()));
    pollfd attesa = {fd, POLLIN, 0};
    if (resta <= 0 || poll(&attesa, 1, resta) != 1) return "";
    char blocco[256];
    const ssize_t letti = read(fd, blocco, sizeof blocco);
    if (letti <= 0) return fino_alla_chiusura ? riga : "";
    riga.append(blocco, size_t(letti));
    if (!fino_alla_chiusura && riga.find('\n') != std::string::npos)
      return riga;
  }
}

// One start of the program: records its milliseconds and whatever else
// it reported.
void una_corsa(Programma &p, const std::vector<std::string> &env, bool conta) {
  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0) fallisci("pipe");
  const double inizio = adesso();
  const pid_t figlio = avvia(p, env, tubo[1]);
  close(tubo[1]);
  const std::string riga = leggi_riga(tubo[0], p.fine != PRIMO_FRAME);
  close(tubo[0]);
  if (riga.empty() && p.fine != USCITA) kill(figlio, SIGKILL);
  int stato;
  waitpid(figlio, &stato, 0);
  const double fine = adesso();
  if (p.fine == USCITA && !(WIFEXITED(stato) && WEXITSTATUS(stato) == 0))
    fallisci(p.nome + " did not end well");
  if (p.fine != USCITA && riga.empty()) fallisci(p.nome + " reported nothing");
  if (!conta) return;
  std::istringstream campi(riga);
  double secondi = 0.0;
  if (p.fine != USCITA && !(campi >> secondi))
    fallisci(p.nome + " reported no time");
  const double ms = p.fine == USCITA  ? fine - inizio
                    : p.fine == DA_SE ? secondi
                                      : secondi - inizio;
  p.ms.push_back(1000.0 * ms);
  for (std::string campo; campi >> campo;) {
    const size_t uguale = campo.find('=');
    if (uguale != std::string::npos)
      p.altro[campo.substr(0, uguale)].push_back(campo.substr(uguale + 1));
  }
}

Programma leggi_programma(char **da, char **a) {
  Programma p;
  for (; da != a && !std::strncmp(*da, "env:", 4); da++) {
    const char *v = *da + 4;
    if (!std::strchr(v, '=') || *v == '=')
      fallisci("not env:VAR=VALUE: " + std::string(*da));
    p.variabili.push_back(v);
  }
  if (da == a) fallisci("a program with no NAME=PROGRAM");
  std::string testa = *da;
  p.fine = PRIMO_FRAME;
  if (!testa.compare(0, 5, "exit:")) p.fine = USCITA;
  if (!testa.compare(0, 5, "self:")) p.fine = DA_SE;
  if (p.fine != PRIMO_FRAME) testa.erase(0, 5);
  const size_t uguale = testa.find('=');
  if (uguale == std::string::npos || uguale == 0)
    fallisci("not NAME=PROGRAM: " + testa);
  p.nome = testa.substr(0, uguale);
  p.argv.push_back(testa.substr(uguale + 1));
  for (char **arg = da + 1; arg != a; arg++) p.argv.push_back(*arg);
  return p;
}

void stampa(const Programma &p) {
  std::printf("%s", p.nome.c_str());
  for (double ms : p.ms) std::printf(" %.3f", ms);
  std::printf("\n");
  for (const auto &[chiave, valori] : p.altro) {
    std::printf("%s/%s", p.nome.c_str(), chiave.c_str());
    for (const std::string &v : valori) std::printf(" %s", v.c_str());
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4)
    fallisci("usage: misura_avvio LIBRARY ROUNDS PROGRAM [-- PROGRAM...]");
  const int giri = std::atoi(argv[2]);
  std::vector<Programma> programmi;
  for (int i = 3; i < argc;) {
    int j = i;
    while (j < argc && std::strcmp(argv[j], "--")) j++;
    programmi.push_back(leggi_programma(argv + i, argv + j));
    i = j + 1;
  }
  std::vector<std::vector<std::string>> env;
  for (const Programma &p : programmi) env.push_back(ambiente(argv[1], p));
  const char *riposo = std::getenv("MISURA_RIPOSO");
  const double secondi_riposo = riposo ? std::atof(riposo) : 0.0;
  const size_t n = programmi.size();
  // One round first that counts for nothing: it brings every binary,
  // library and file into the page cache.
  for (size_t k = 0; k < n; k++) una_corsa(programmi[k], env[k], false);
  // The order turns each round, so no program always follows the same one.
  for (int g = 0; g < giri; g++)
    for (size_t k = 0; k < n; k++) {
      const size_t i = (size_t(g) + k) % n;
      if (secondi_riposo > 0) usleep(useconds_t(secondi_riposo * 1e6));
      una_corsa(programmi[i], env[i], true);
    }
  for (const Programma &p : programmi) stampa(p);
  return 0;
}
