// The reader program run as the viewer runs it: its file open on fd 0,
// the file's folder on fd 3, its stream and its stderr caught, and a time
// limit that stands in for the viewer's.
#ifndef PROGRAMMA_LETTORE_H
#define PROGRAMMA_LETTORE_H

#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decodifica.h"

struct Avvio {
  int file = -1;      // fd 0 of the reader; -1: none is opened
  int cartella = -1;  // fd 3 of the reader; -1: closed
  // The arguments after the program's name.
  std::vector<std::string> argomenti;
  rlim_t memoria = RLIM_INFINITY;  // its address space
  int secondi = 30;
};

// A level of the surface as drawn, as the viewer's decoder checks it, in
// memory of its own (4-byte aligned, as the viewer's is).
struct Livello {
  bool presente = false;
  std::vector<std::uint32_t> memoria;
  flusso::InteraLetta l{};
};

// A reader's whole stream, sorted and decoded as the viewer does: the
// surface into s, the coarser level and the whole surface into their
// own. A level that the decoder refuses makes the stream refused, as it
// loses the viewer's slot.
struct Decodificato {
  flusso::Esito esito = flusso::ESITO_RIFIUTATO;
  std::string motivo;
  Livello grossolana, intera;
};
Decodificato decodifica_tutto(const std::vector<unsigned char> &dati,
                              flusso::SuperficieLetta &s);

struct Figlio {
  int stato = -1;   // exit status, or -1 when it did not exit
  int segnale = 0;  // the signal that ended it
  bool scaduto = false;
  std::vector<unsigned char> dati_flusso;
  std::string errori;  // what it wrote on stderr
  // The stream as the viewer's decoder takes it.
  flusso::Esito esito = flusso::ESITO_RIFIUTATO;
  std::unique_ptr<flusso::SuperficieLetta> s =
      std::make_unique<flusso::SuperficieLetta>();
  std::string motivo;
  Livello grossolana, intera;
};

// Runs the reader at eseguibile with what avvio hands it, until it ends or
// its time is up (then it is killed).
Figlio esegui_lettore(const char *eseguibile, const Avvio &avvio);

// The same for the file at percorso, opened read-only as the viewer opens
// it, with its folder, and `-- percorso` as the arguments.
Figlio esegui_su_file(const char *eseguibile, const std::string &percorso,
                      rlim_t memoria = RLIM_INFINITY, int secondi = 30,
                      const std::vector<std::string> &opzioni = {});

// The folder of percorso, opened as the viewer opens it for the reader.
int apri_cartella_di(const std::string &percorso);

#endif
