#include "stato_iniziale.h"

#include <cstring>

#include "curvalia.h"
#include "funzioni_mouse.h"

namespace {

// One global and the value it held when the copy was made.
template <typename T>
class Salvato {
 public:
  explicit Salvato(T &variabile) : variabile_(variabile), valore_(variabile) {}
  void ripristina(void) const { variabile_ = valore_; }

 private:
  T &variabile_;
  const T valore_;
};

// These copies are made by dynamic initialisation at load. Every global of
// the program is initialised by a constant (a literal or a named constant)
// and the store is zero-initialised, and the language performs all such
// initialisation before any dynamic one, whatever the order of the units:
// so each copy holds the program's own start value, and it is made before
// any test has run. A global given a start value computed at run time
// would break this; the test of the start values would then see it.
const Salvato<int> INTERI[] = {
    Salvato<int>(screen_width), Salvato<int>(screen_height),
    Salvato<int>(p_target),     Salvato<int>(ombra),
    Salvato<int>(bordi),        Salvato<int>(trasparenza),
    Salvato<int>(sinistro),     Salvato<int>(destro),
    Salvato<int>(centrale),     Salvato<int>(m)};
const Salvato<double> REALI[] = {
    Salvato<double>(alpha),      Salvato<double>(distanza),
    Salvato<double>(old_mouX),   Salvato<double>(old_mouY),
    Salvato<double>(new_mouX),   Salvato<double>(new_mouY),
    Salvato<double>(rotation_x), Salvato<double>(rotation_y)};

struct Archivio {
  Poliedro slot[MAX_POLIEDRI];
  Archivio() { std::memcpy(slot, ElencoPoliedri, sizeof slot); }
};
const Archivio ARCHIVIO_INIZIALE;

}  // namespace

void ripristina_valori_iniziali(void) {
  std::memcpy(ElencoPoliedri, ARCHIVIO_INIZIALE.slot, sizeof ElencoPoliedri);
  for (const Salvato<int> &s : INTERI) s.ripristina();
  for (const Salvato<double> &s : REALI) s.ripristina();
}
