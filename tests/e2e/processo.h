// The program as a process of the driver: started on the driver's display,
// watched, stopped on every way out; and the other tools the driver runs.
#ifndef E2E_PROCESSO_H
#define E2E_PROCESSO_H

#include <chrono>
#include <string>
#include <vector>

// How many times longer every pause and deadline is when the program runs
// under memcheck. There a frame takes 150 to 300 ms from key to screen, ten
// times or more what it takes natively (the software rasteriser runs under
// memcheck too), and the 40 ms between two captures of a settled frame
// must stay longer than one frame.
constexpr int RALLENTAMENTO = 10;

// Whether the program runs under memcheck; set once, before it starts.
void imposta_lento(bool lento);

// A span of the program's time: ms as given, or slowed down.
std::chrono::milliseconds tempo(int ms);
void dormi(int ms);
// The moment when a wait of that many of the program's seconds is over.
std::chrono::steady_clock::time_point scadenza(int secondi);

// Runs a command and returns what it printed; its status in *stato, its
// errors thrown away when muto.
std::string esegui(const std::vector<std::string> &argomenti,
                   int *stato = nullptr, bool muto = false);

// Starts the command with this display given on its command line, and
// makes sure it is killed when the driver ends, by exit or by signal.
void avvia_programma(const std::vector<std::string> &comando);

// Whether the program still runs; once it has ended, its status in *stato.
bool programma_vivo(int *stato = nullptr);

// Waits up to that many of the program's seconds for it to end.
bool attendi_fine(int secondi, int &stato);

// "exited with status 0", "killed by signal 11".
std::string descrivi_stato(int stato);

#endif
