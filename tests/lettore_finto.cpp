// A stand-in for curvalia-lettore that misbehaves on request: the first
// word of the file it is given says how. The viewer's process control is
// tested against it, since a real reader fails that way only by accident.
//
//   superficie  sends a cube after a progress record, exit 0
//   segv        dies of SIGSEGV
//   appeso      starts a child of its own, and both sleep for good
//   memoria     allocates without bound; exit 3 once refused, or 9 if it
//               got more than the viewer's limit (no limit was set)
//   spazzatura  sends bytes that are no stream, exit 0
//   esci5       exit 5, having sent nothing
//   errore      sends an error record, exit 1
//   lento       sends a progress record, sleeps 1 s, sends an error record
//   inonda      writes progress records without end
//   orfano      starts a child that sleeps for good holding the stream
//               open, sends a cube and exits 0
//   ambiente    sends an error record that tells its malloc setting
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "decodifica.h"
#include "flusso_prova.h"
#include "funzioni_lettori.h"

namespace {

void scrivi(const prova::Byte &b) {
  std::size_t scritti = 0;
  while (scritti < b.size()) {
    const ssize_t n =
        write(STDOUT_FILENO, b.data() + scritti, b.size() - scritti);
    if (n <= 0) std::exit(4);
    scritti += std::size_t(n);
  }
}

prova::Byte avanzamento(int fase, int percento) {
  prova::Byte b;
  prova::metti_avanzamento(b, fase, percento);
  return b;
}

prova::Byte errore(const std::string &testo) {
  prova::Byte b;
  prova::metti_errore(b, testo);
  return b;
}

[[noreturn]] void dormi_per_sempre(void) {
  for (;;) pause();
}

[[noreturn]] void alloca_senza_fine(void) {
  constexpr std::size_t BLOCCO = std::size_t(64) << 20;
  unsigned long long totale = 0;
  // Never touched, so the address space fills and no real memory does.
  while (std::malloc(BLOCCO) != nullptr) {
    totale += BLOCCO;
    if (totale > LIMITE_MEMORIA) std::exit(9);
  }
  std::exit(flusso::USCITA_MEMORIA);
}

}  // namespace

int main(int argc, char **) {
  if (argc < 2) return flusso::USCITA_USO;
  // Its file on fd 0, as the viewer hands it over.
  std::string caso;
  std::cin >> caso;
  if (caso == "orfano" && fork() == 0) dormi_per_sempre();
  if (caso == "superficie" || caso == "orfano") {
    scrivi(avanzamento(flusso::FASE_LETTURA, 100));
    prova::Byte b;
    prova::metti_superficie(b, prova::cubo());
    scrivi(b);
    return flusso::USCITA_SUPERFICIE;
  }
  if (caso == "segv") raise(SIGSEGV);
  if (caso == "appeso") {
    fork();
    dormi_per_sempre();
  }
  if (caso == "memoria") alloca_senza_fine();
  if (caso == "spazzatura") {
    scrivi(prova::Byte(1000, 'x'));
    return flusso::USCITA_SUPERFICIE;
  }
  if (caso == "esci5") return 5;
  if (caso == "errore") {
    scrivi(errore("the file holds no faces"));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "lento") {
    scrivi(avanzamento(flusso::FASE_SEMPLIFICAZIONE, 50));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    scrivi(errore("slow to fail"));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "ambiente") {
    const char *valore = std::getenv(VARIABILE_MALLOC);
    scrivi(errore(std::string("malloc: ") + (valore ? valore : "unset")));
    return flusso::USCITA_ERRORE;
  }
  if (caso == "inonda") {
    prova::Byte b;
    for (int i = 0; i < 10000; i++)
      prova::metti_avanzamento(b, flusso::FASE_LETTURA, i % 100);
    for (;;) scrivi(b);
  }
  return flusso::USCITA_USO;
}
