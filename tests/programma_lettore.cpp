/*
 * Runs a reader as a child process, gathers what it writes and how it ends, and decodes the
 * gathered stream. esegui_su_file opens the file and its folder for esegui_lettore, which forks,
 * drains both pipes through raccogli, reaps the child and hands the bytes to decodifica_tutto. The
 * descriptors in Avvio stay the caller's to close.
 */
#include "programma_lettore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

// Both pipes to their end, or until the deadline.
bool raccogli(int flusso_fd, int errori_fd, Figlio &r,
              std::chrono::steady_clock::time_point scadenza) {
  int aperti[2] = {flusso_fd, errori_fd};
  // Both pipes are served in one loop, since a reader blocked on a full stderr pipe would never
  // finish its stream. A finished one becomes -1, which poll skips.
  while (aperti[0] >= 0 || aperti[1] >= 0) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
        scadenza - std::chrono::steady_clock::now());
    if (resta.count() <= 0) return false;
    pollfd p[2] = {{aperti[0], POLLIN, 0}, {aperti[1], POLLIN, 0}};
    // Only 0 is a time-out; an interrupted poll returns -1 with no event set, and the loop tries
    // again with the time left.
    if (poll(p, 2, static_cast<int>(resta.count())) == 0) return false;
    for (int k = 0; k < 2; ++k) {
      if (aperti[k] < 0 || p[k].revents == 0) continue;
      unsigned char b[4096];
      const ssize_t n = read(aperti[k], b, sizeof b);
      if (n <= 0) {
        aperti[k] = -1;
        continue;
      }
      if (k == 0)
        r.dati_flusso.insert(r.dati_flusso.end(), b, b + n);
      else
        r.errori.append(reinterpret_cast<char *>(b), std::size_t(n));
    }
  }
  return true;
}

}  // namespace

Figlio esegui_lettore(const char *eseguibile, const Avvio &avvio) {
  Figlio r;
  std::vector<char *> argv = {const_cast<char *>(eseguibile)};
  for (const std::string &a : avvio.argomenti)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  int flusso_tubo[2], errori_tubo[2];
  if (pipe2(flusso_tubo, O_CLOEXEC) != 0) return r;
  if (pipe2(errori_tubo, O_CLOEXEC) != 0) {
    close(flusso_tubo[0]);
    close(flusso_tubo[1]);
    return r;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limite = {avvio.memoria, avvio.memoria};
    setrlimit(RLIMIT_AS, &limite);
    // Every fd in place before any is moved: 0, 1, 2 and 3 may be among
    // the ones handed over.
    const int file =
        avvio.file >= 0 ? fcntl(avvio.file, F_DUPFD_CLOEXEC, 10) : -1;
    // With the file on 3 and the folder on 0, moving the file straight to 0 would overwrite the
    // folder; copies from 10 up are out of reach.
    const int cartella =
        avvio.cartella >= 0 ? fcntl(avvio.cartella, F_DUPFD_CLOEXEC, 10) : -1;
    if (file >= 0)
      dup2(file, STDIN_FILENO);
    else
      close(STDIN_FILENO);
    dup2(flusso_tubo[1], STDOUT_FILENO);
    dup2(errori_tubo[1], STDERR_FILENO);
    if (cartella >= 0)
      dup2(cartella, 3);
    else
      close(3);
    execv(eseguibile, argv.data());
    // _exit skips the exit handlers and stdio buffers inherited from the test process; a failed
    // execv shows as stato 127.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end and raccogli would run to
  // the deadline.
  close(flusso_tubo[1]);
  close(errori_tubo[1]);
  const auto scadenza =
      std::chrono::steady_clock::now() + std::chrono::seconds(avvio.secondi);
  // A grandchild that keeps a pipe open also brings this about, so scaduto can go with a normal
  // exit status.
  if (pid > 0 && !raccogli(flusso_tubo[0], errori_tubo[0], r, scadenza)) {
    r.scaduto = true;
    kill(pid, SIGKILL);
  }
  close(flusso_tubo[0]);
  close(errori_tubo[0]);
  int stato = 0;
  if (pid > 0) waitpid(pid, &stato, 0);
  if (pid > 0 && WIFEXITED(stato)) r.stato = WEXITSTATUS(stato);
  if (pid > 0 && WIFSIGNALED(stato)) r.segnale = WTERMSIG(stato);
  Decodificato d = decodifica_tutto(r.dati_flusso, *r.s);
  r.esito = d.esito;
  r.motivo = d.motivo;
  // A moved vector keeps its block, so pointers into memoria that l may hold stay good.
  r.grossolana = std::move(d.grossolana);
  r.intera = std::move(d.intera);
  return r;
}

namespace {

bool decodifica_livello(unsigned char tipo, const unsigned char *dati,
                        std::size_t n, Livello &livello, std::string &motivo) {
  // A level that the stream lacks is no error and leaves presente false.
  if (dati == nullptr) return true;
  livello.presente = true;
  // Rounded up to whole words, which gives the alignment: 10 bytes take 3 words.
  livello.memoria.resize((n + 3) / 4);
  std::memcpy(livello.memoria.data(), dati, n);
  char testo[512] = "";
  const bool valido = flusso::decodifica_intera(
      tipo, reinterpret_cast<unsigned char *>(livello.memoria.data()), n,
      livello.l, testo, sizeof testo);
  if (!valido) motivo = testo;
  return valido;
}

}  // namespace

Decodificato decodifica_tutto(const std::vector<unsigned char> &dati,
                              flusso::SuperficieLetta &s) {
  Decodificato d;
  char motivo[512] = "";
  flusso::FlussoSmistato f;
  if (!flusso::smista_tutto(dati.data(), dati.size(), f, motivo,
                            sizeof motivo)) {
    d.motivo = motivo;
    return d;
  }
  d.esito = flusso::decodifica_lettore(f.buffer.data(), f.buffer.size(), s,
                                       motivo, sizeof motivo);
  d.motivo = motivo;
  // The || stops at the first refusal: after a refused coarser level the whole surface is not
  // decoded, and motivo keeps the coarser level's reason.
  if (!decodifica_livello(flusso::RECORD_GROSSOLANA, f.grossolana,
                          f.n_grossolana, d.grossolana, d.motivo) ||
      !decodifica_livello(flusso::RECORD_INTERA, f.intera, f.n_intera, d.intera,
                          d.motivo))
    d.esito = flusso::ESITO_RIFIUTATO;
  return d;
}

int apri_cartella_di(const std::string &percorso) {
  std::string cartella = std::filesystem::path(percorso).parent_path().string();
  // A bare name such as cubo.off has an empty parent path, which open would refuse.
  if (cartella.empty()) cartella = ".";
  return open(cartella.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Figlio esegui_su_file(const char *eseguibile, const std::string &percorso,
                      rlim_t memoria, int secondi,
                      const std::vector<std::string> &opzioni) {
  Avvio a;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. A failed open leaves -1, and
  // the reader then starts with fd 0 closed.
  a.file = open(percorso.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  a.cartella = apri_cartella_di(percorso);
  a.argomenti = opzioni;
  a.argomenti.insert(a.argomenti.end(), {"--", percorso});
  a.memoria = memoria;
  a.secondi = secondi;
  Figlio r = esegui_lettore(eseguibile, a);
  if (a.file >= 0) close(a.file);
  if (a.cartella >= 0) close(a.cartella);
  return r;
}
