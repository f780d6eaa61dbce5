// The program's start state as the binary holds it at load, so that the
// suites bring the program back to what its own definitions give and not
// to a copy of them that could drift away unnoticed.
#ifndef STATO_INIZIALE_H
#define STATO_INIZIALE_H

// Gives the store and every global of the program the value it held when
// the binary was loaded. Touches no OpenGL state.
void ripristina_valori_iniziali(void);

#endif
