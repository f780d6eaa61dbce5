// Thumbnails of a list of files, one process each and one after the
// other, as a file manager makes them, timed together.
//
//   miniature_in_fila LIST FOLDER PROGRAM [ARG ...]
//
// LIST has one file a line. For each, PROGRAM runs with every %i among
// its arguments made the file and every %o FOLDER/N.png (N its line, from
// 0), as a thumbnailer entry's Exec is filled in, with its output thrown
// away; each must end with status 0. The seconds of the whole list go on
// the descriptor named by PRIMO_FRAME_FD, as misura_avvio's self:
// programs report them, or on standard output without it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string riempi(std::string a, const std::string &i, const std::string &o) {
  for (std::size_t p; (p = a.find("%i")) != std::string::npos;)
    a.replace(p, 2, i);
  for (std::size_t p; (p = a.find("%o")) != std::string::npos;)
    a.replace(p, 2, o);
  return a;
}

// The environment without the report's descriptor, which is ours.
std::vector<char *> ambiente(void) {
  std::vector<char *> env;
  for (char **e = environ; *e; e++)
    if (std::strncmp(*e, "PRIMO_FRAME_FD=", 15) != 0) env.push_back(*e);
  env.push_back(nullptr);
  return env;
}

bool esegui(const std::vector<std::string> &argomenti,
            std::vector<char *> &env) {
  std::vector<char *> argv;
  for (const std::string &a : argomenti)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int e =
      posix_spawn(&pid, argv[0], &azioni, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&azioni);
  if (e != 0) return false;
  int stato = 0;
  waitpid(pid, &stato, 0);
  return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: miniature_in_fila LIST FOLDER PROGRAM...\n");
    return 2;
  }
  std::vector<std::string> file;
  std::ifstream elenco(argv[1]);
  for (std::string riga; std::getline(elenco, riga);)
    if (!riga.empty()) file.push_back(riga);
  std::vector<char *> env = ambiente();
  const auto inizio = std::chrono::steady_clock::now();
  for (std::size_t n = 0; n < file.size(); n++) {
    const std::string uscita =
        std::string(argv[2]) + "/" + std::to_string(n) + ".png";
    std::vector<std::string> comando;
    for (int a = 3; a < argc; a++)
      comando.push_back(riempi(argv[a], file[n], uscita));
    if (!esegui(comando, env)) {
      std::fprintf(stderr, "miniature_in_fila: %s failed on %s\n", argv[3],
                   file[n].c_str());
      return 1;
    }
  }
  const double secondi =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio)
          .count();
  const char *fd = std::getenv("PRIMO_FRAME_FD");
  char riga[64];
  const int n = std::snprintf(riga, sizeof riga, "%.6f\n", secondi);
  return write(fd ? std::atoi(fd) : STDOUT_FILENO, riga, std::size_t(n)) == n
             ? 0
             : 1;
}
