/*
 * Forks and execs two kinds of child: short tools, whose output is read to its end before they are
 * reaped, and one long-running program, whose pid is kept for the whole file. The exit hook, the
 * signal handler and the polls all work on that pid. A single flag stretches the deadlines, so it
 * must be set before they are computed.
 */
#include "processo.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// -1 means there is nothing to stop; kill() with -1 would signal every process it may, hence the
// test for a positive pid.
pid_t programma = -1;
bool lento = false;

void termina_programma(void) {
  // With WNOHANG, 0 means the child still runs; one that has already ended is reaped here and not
  // signalled.
  if (programma > 0 && waitpid(programma, nullptr, WNOHANG) == 0) {
    kill(programma, SIGKILL);
    waitpid(programma, nullptr, 0);
  }
  programma = -1;
}

void al_segnale(int segnale) {
  termina_programma();
  // Raised again under the default action, so the driver's parent sees a death by this signal.
  signal(segnale, SIG_DFL);
  raise(segnale);
}

// An argument vector for execvp, pointing into the strings given.
std::vector<char *> per_exec(const std::vector<std::string> &argomenti) {
  std::vector<char *> v;
  for (const std::string &a : argomenti) v.push_back((char *)a.c_str());
  v.push_back(nullptr);
  return v;
}

}  // namespace

void imposta_lento(bool l) {
  lento = l;
}

std::chrono::milliseconds tempo(int ms) {
  return std::chrono::milliseconds(lento ? ms * RALLENTAMENTO : ms);
}

void dormi(int ms) {
  std::this_thread::sleep_for(tempo(ms));
}

std::chrono::steady_clock::time_point scadenza(int secondi) {
  return std::chrono::steady_clock::now() + tempo(secondi * 1000);
}

std::string esegui(const std::vector<std::string> &argomenti, int *stato,
                   bool muto) {
  int tubo[2];
  if (pipe(tubo) != 0) std::abort();
  const pid_t figlio = fork();
  if (figlio == 0) {
    dup2(tubo[1], 1);
    if (muto) freopen("/dev/null", "w", stderr);
    close(tubo[0]);
    close(tubo[1]);
    execvp(argomenti[0].c_str(), per_exec(argomenti).data());
    _exit(127);
  }
  // While the parent holds a write end, read() would never report end of file.
  close(tubo[1]);
  std::string uscita;
  char blocco[1 << 16];
  ssize_t n;
  // Drained before waitpid, since a child blocked on a full pipe would never exit.
  while ((n = read(tubo[0], blocco, sizeof blocco)) > 0)
    uscita.append(blocco, n);
  close(tubo[0]);
  int s = 0;
  waitpid(figlio, &s, 0);
  if (stato) *stato = s;
  return uscita;
}

void avvia_programma(const std::vector<std::string> &comando) {
  signal(SIGTERM, al_segnale);
  signal(SIGINT, al_segnale);
  std::atexit(termina_programma);
  programma = fork();
  if (programma == 0) {
    // The display reaches the program only through GLUT's own option, so
    // the command line must get to glutInit unchanged.
    std::vector<std::string> argomenti = comando;
    const char *schermo = std::getenv("DISPLAY");
    argomenti.push_back("-display");
    argomenti.push_back(schermo ? schermo : "");
    unsetenv("DISPLAY");
    execvp(argomenti[0].c_str(), per_exec(argomenti).data());
    _exit(127);
  }
}

bool programma_vivo(int *stato) {
  int s = 0;
  const pid_t r = waitpid(programma, &s, WNOHANG);
  if (r == 0) return true;
  if (r == programma) {
    programma = -1;
    if (stato) *stato = s;
  }
  return false;
}

bool attendi_fine(int secondi, int &stato) {
  const auto limite = scadenza(secondi);
  while (std::chrono::steady_clock::now() < limite) {
    if (!programma_vivo(&stato)) return true;
    // Real time even when slowed: 5 seconds then become a 50 s deadline, still polled every 100
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string descrivi_stato(int s) {
  if (WIFEXITED(s))
    return "exited with status " + std::to_string(WEXITSTATUS(s));
  if (WIFSIGNALED(s)) return "killed by signal " + std::to_string(WTERMSIG(s));
  return "status " + std::to_string(s);
}
