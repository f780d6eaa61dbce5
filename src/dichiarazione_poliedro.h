// The built-in surface shown at start.
#ifndef DICHIARAZIONE_POLIEDRO_H
#define DICHIARAZIONE_POLIEDRO_H

// Declares the surface into slot 0 and finishes the slot. Called once,
// before the window exists.
void inizializza_poliedro(void);

#endif
