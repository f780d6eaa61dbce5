// The 4 x 4 identity as the tests state it, apart from the program's own.
#ifndef MATRICE_IDENTITA_H
#define MATRICE_IDENTITA_H

// Row-major, like every matrix of the program.
extern const double IDENTITA[16];

// True if every entry equals the identity's; -0 counts as 0.
bool identita_esatta(const double mat[16]);

#endif
