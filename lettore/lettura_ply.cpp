#include "lettura_ply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "blocchi_di_righe.h"
#include "fili.h"
#include "lettura_propria.h"
#include "scansione.h"

namespace lettore {

namespace {

// This is 2147483647. The number of points and the number of corners are both held to it, so the
// casts to uint32 further down lose nothing.
constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;

// The order matters: the values index TIPI, and intero() takes whatever comes before FLOAT32 as an
// integer. A new type needs its row at the same place in the table.
enum Tipo { INT8, UINT8, INT16, UINT16, INT32, UINT32, FLOAT32, FLOAT64 };

// Either name is accepted in a header. The size is what one value takes in a binary file; the
// limits are checked for text alone, since a binary integer cannot leave the range of its own
// type.
struct NomeTipo {
  const char *nome, *altro;
  std::size_t byte;
  double minimo, massimo;  // of the integers
};
constexpr NomeTipo TIPI[] = {
    {"char", "int8", 1, -128, 127},
    {"uchar", "uint8", 1, 0, 255},
    {"short", "int16", 2, -32768, 32767},
    {"ushort", "uint16", 2, 0, 65535},
    {"int", "int32", 4, -2147483648.0, 2147483647.0},
    {"uint", "uint32", 4, 0, 4294967295.0},
    {"float", "float32", 4, 0, 0},
    {"double", "float64", 8, 0, 0},
};

bool intero(Tipo t) {
  return t < FLOAT32;
}

// The value of type t at p.
[[gnu::always_inline]] inline double valore_a(const unsigned char *p, Tipo t,
                                              bool grande) {
  // A double holds all of these types exactly, the widest integers having 32 bits, so one return
  // type does for indices, counts and coordinates alike.
  switch (t) {
    case INT8:
      return in_ordine<std::int8_t>(p, grande);
    case UINT8:
      return in_ordine<std::uint8_t>(p, grande);
    case INT16:
      return in_ordine<std::int16_t>(p, grande);
    case UINT16:
      return in_ordine<std::uint16_t>(p, grande);
    case INT32:
      return in_ordine<std::int32_t>(p, grande);
    case UINT32:
      return in_ordine<std::uint32_t>(p, grande);
    case FLOAT32:
      return in_ordine<float>(p, grande);
    case FLOAT64:
      return in_ordine<double>(p, grande);
  }
  return 0;
}

// What a property is to the mesh.
enum Ruolo { ALTRO, X, Y, Z, NX, NY, NZ, ROSSO, VERDE, BLU, INDICI };

// A property whose role stays ALTRO is still read, to get past it, but its value is dropped. The
// count type means something only when lista is set.
struct Proprieta {
  std::string nome;
  Tipo tipo;  // of the value, or of a list's items
  bool lista = false;
  Tipo conteggio = UINT8;  // of a list
  Ruolo ruolo = ALTRO;
};

// The line is kept because some checks run after the whole header is read, when riga_ has moved
// on; their messages can then name the line of the element at fault.
struct Elemento {
  std::string nome;
  std::uint64_t n = 0;
  std::size_t riga = 0;  // of the header
  std::vector<Proprieta> proprieta;
  // Named once, not compared for every item.
  bool punti_ = false, facce_ = false;
  bool punti() const { return punti_; }
  bool facce() const { return facce_; }
};

enum Codifica { ASCII, PICCOLA, GRANDE };

// A header line cut into its words.
struct Parole {
  // The longest valid line has five words. The sixth place lets a line with too many be seen as
  // such, instead of passing for a valid one cut short. The words are views into the file's own
  // bytes.
  std::string_view w[6];
  int n = 0;
};

Parole parole(std::string_view riga) {
  Parole p;
  std::size_t i = 0;
  while (p.n < 6) {
    while (i < riga.size() && bianco(riga[i])) ++i;
    if (i == riga.size()) break;
    std::size_t j = i;
    while (j < riga.size() && !bianco(riga[j])) ++j;
    p.w[p.n++] = riga.substr(i, j - i);
    i = j;
  }
  return p;
}

// Leaves t as it was when the word names no type, so callers must look at the result first.
bool leggi_tipo(std::string_view w, Tipo &t) {
  for (int i = 0; i <= FLOAT64; ++i)
    if (w == TIPI[i].nome || w == TIPI[i].altro) {
      t = Tipo(i);
      return true;
    }
  return false;
}

Ruolo ruolo_di(const Elemento &e, const Proprieta &p) {
  static const struct {
    const char *nome;
    Ruolo ruolo;
  } PUNTI[] = {{"x", X},      {"y", Y},     {"z", Z},       {"nx", NX},
               {"ny", NY},    {"nz", NZ},   {"red", ROSSO}, {"green", VERDE},
               {"blue", BLU}, {"r", ROSSO}, {"g", VERDE},   {"b", BLU}},
    FACCE[] = {{"vertex_indices", INDICI},
               {"vertex_index", INDICI},
               {"red", ROSSO},
               {"green", VERDE},
               {"blue", BLU},
               {"r", ROSSO},
               {"g", VERDE},
               {"b", BLU}};
  if (e.punti())
    for (const auto &r : PUNTI)
      if (p.nome == r.nome) return r.ruolo;
  if (e.facce())
    for (const auto &r : FACCE)
      if (p.nome == r.nome) return r.ruolo;
  return ALTRO;
}

// One instance of an element while it is read: its numbers by role.
struct Istanza {
  double v[INDICI] = {};
  // Of red, green and blue.
  Tipo tipi_colore[3] = {FLOAT32, FLOAT32, FLOAT32};
};

// A colour component of type t: an integer scaled by its type's range
// (a ushort's 32768 is about a half), a real as it is.
float componente_di(double v, Tipo t) {
  return componente(intero(t) ? v / TIPI[t].massimo : v, false);
}

class DatiBinari;

class LettorePly {
 public:
  LettorePly(const unsigned char *dati, std::size_t n, flusso::Avanzamento &a)
      : dati_(dati), n_(n), avanzamento_(a), percento_(a, dati, n) {}
  // One of the blocchi blocks of an ASCII file's lines, read on a thread
  // of its own once the whole file's reader, intero, has read the header:
  // its points go to intero's mesh, its faces are its own.
  LettorePly(LettorePly &intero, const BloccoDiRighe &b, std::size_t blocchi)
      : dati_(intero.dati_),
        n_(intero.n_),
        avanzamento_(intero.avanzamento_),
        percento_(avanzamento_, b.inizio, std::size_t(b.fine - b.inizio),
                  blocchi),
        elementi_(intero.elementi_),
        npunti_(intero.npunti_),
        normali_(intero.normali_),
        colori_punti_(intero.colori_punti_),
        colori_facce_(intero.colori_facce_),
        punti_(&intero.m_),
        colori_dei_punti_(&intero.colori_.punti) {}
  // On up to fili threads when the file is ASCII; in_blocchi says
  // whether it was read in blocks.
  Maglia leggi(unsigned fili, bool &in_blocchi);

 private:
  void intestazione();
  void riga_intestazione(std::string_view riga);
  void controlla_elementi();
  void limiti();
  void prepara_punti();
  template <typename S>
  void dati(S &s);
  bool a_blocchi(unsigned fili);
  bool leggi_blocco(const BloccoDiRighe &b, bool segna);
  std::uint64_t facce_fra(std::uint64_t da, std::uint64_t a) const;
  bool punti_veloci(DatiBinari &s, const Elemento &e);
  bool facce_veloci(DatiBinari &s, const Elemento &e);
  template <typename C, typename I>
  void facce_di(DatiBinari &s, const Elemento &e);
  template <typename S>
  void istanza(S &s, const Elemento &e, std::size_t i);
  template <typename S>
  std::uint64_t lista(S &s, const Elemento &e, std::size_t i,
                      const Proprieta &p);
  void chiudi_punto(std::size_t i, const Istanza &x);
  void chiudi_faccia(const Istanza &x, std::uint64_t angoli);
  [[noreturn]] void errore(const std::string &cosa) const;

  const unsigned char *dati_;
  std::size_t n_;
  flusso::Avanzamento &avanzamento_;
  Percento percento_;
  Codifica codifica_ = ASCII;
  bool formato_visto_ = false;
  std::vector<Elemento> elementi_;
  std::size_t riga_ = 1;
  std::size_t inizio_dati_ = 0;
  std::size_t ignote_ = 0;  // header lines of no keyword
  std::uint64_t npunti_ = 0;
  bool normali_ = false, colori_punti_ = false, colori_facce_ = false;
  Maglia m_;
  ColoriLetti colori_;
  // Where the points' places, normals and colours go: to this reader's
  // mesh, or, in a block, to the whole file's.
  Maglia *punti_ = &m_;
  std::vector<float> *colori_dei_punti_ = &colori_.punti;
};

void LettorePly::errore(const std::string &cosa) const {
  throw ErroreFile("PLY, line " + std::to_string(riga_) + ": " + cosa);
}

void LettorePly::riga_intestazione(std::string_view riga) {
  const Parole p = parole(riga);
  if (p.n == 0) return;
  const std::string_view w = p.w[0];
  if (w == "comment" || w == "obj_info") return;
  if (w == "format") {
    // Elements come only after it, so a late one is a second one.
    if (formato_visto_) errore("a second format line");
    formato_visto_ = true;
    if (p.n != 3)
      errore(
          "a format line must be \"format ENCODING 1.0\", its encoding "
          "ascii, binary_little_endian or binary_big_endian");
    if (p.w[2] != "1.0")
      errore("the format's version is " + citazione(p.w[2]) +
             ", where 1.0 is expected");
    if (p.w[1] == "ascii")
      codifica_ = ASCII;
    else if (p.w[1] == "binary_little_endian")
      codifica_ = PICCOLA;
    else if (p.w[1] == "binary_big_endian")
      codifica_ = GRANDE;
    else
      errore("the format " + citazione(p.w[1]) +
             " is none of ascii, "
             "binary_little_endian and binary_big_endian");
    return;
  }
  if (w != "element" && w != "property") {
    // A writer's words where a comment was meant (Blender's "Created
    // by"): what peers pass over.
    if (ignote_++ == 0)
      std::fprintf(stderr,
                   "PLY, line %zu: %s begins no line of a PLY header: the "
                   "line is passed over\n",
                   riga_, citazione(w).c_str());
    return;
  }
  if (!formato_visto_)
    errore("the header has no format line before " + citazione(w));
  if (w == "element") {
    std::uint64_t n = 0;
    if (p.n != 3 ||
        std::from_chars(p.w[2].data(), p.w[2].data() + p.w[2].size(), n).ptr !=
            p.w[2].data() + p.w[2].size() ||
        p.w[2].empty())
      errore(
          "an element line must be \"element NAME COUNT\", with a count "
          "from 0");
    elementi_.push_back({std::string(p.w[1]),
                         n,
                         riga_,
                         {},
                         p.w[1] == "vertex",
                         p.w[1] == "face"});
    return;
  }
  if (elementi_.empty()) errore("a property before any element");
  Proprieta q;
  if (p.n == 5 && p.w[1] == "list") {
    q.lista = true;
    if (!leggi_tipo(p.w[2], q.conteggio) || !intero(q.conteggio) ||
        !leggi_tipo(p.w[3], q.tipo))
      errore(
          "a list property must be \"property list COUNT-TYPE "
          "ITEM-TYPE NAME\", with an integer count type");
    q.nome = std::string(p.w[4]);
  } else if (p.n == 3 && leggi_tipo(p.w[1], q.tipo)) {
    q.nome = std::string(p.w[2]);
  } else {
    errore(
        "a property line must be \"property TYPE NAME\" or \"property "
        "list COUNT-TYPE ITEM-TYPE NAME\", with a type of char ... "
        "double");
  }
  Elemento &e = elementi_.back();
  q.ruolo = ruolo_di(e, q);
  for (const Proprieta &r : e.proprieta)
    if (q.ruolo != ALTRO && r.ruolo == q.ruolo) q.ruolo = ALTRO;
  if (q.ruolo == INDICI && (!q.lista || !intero(q.tipo)))
    errore("the faces' " + nominato(q.nome) + " must be a list of integers");
  if (q.ruolo != INDICI && q.ruolo != ALTRO && q.lista)
    errore("the property " + nominato(q.nome) + " of " + nominato(e.nome) +
           " must be a number, not a list");
  e.proprieta.push_back(std::move(q));
}

// Where the header's line from p ends: at a line feed, a carriage return
// and a line feed, or a carriage return alone (writers use all three);
// dopo is where the next line begins. Null when no line end follows.
const char *fine_riga(const char *p, const char *fine, const char *&dopo) {
  for (; p != fine; ++p) {
    if (*p == '\n') {
      dopo = p + 1;
      return p;
    }
    if (*p == '\r') {
      dopo = p + 1 != fine && p[1] == '\n' ? p + 2 : p + 1;
      return p;
    }
  }
  return nullptr;
}

void LettorePly::intestazione() {
  const char *inizio = reinterpret_cast<const char *>(dati_);
  const char *p = inizio + lunghezza_bom(dati_, n_);
  const char *fine = inizio + n_;
  for (bool prima = true;; prima = false) {
    const char *dopo;
    const char *a = fine_riga(p, fine, dopo);
    if (!a) errore("the header has no end_header line");
    const std::string_view riga(p, std::size_t(a - p));
    const Parole w = parole(riga);
    if (prima) {
      if (w.n != 1 || w.w[0] != "ply")
        errore("the file begins with " + citazione(riga) +
               ", where a line \"ply\" is expected");
    } else if (w.n >= 1 && w.w[0] == "end_header") {
      if (w.n > 1) errore("words after end_header on its line");
      inizio_dati_ = std::size_t(dopo - inizio);
      ++riga_;
      break;
    } else {
      riga_intestazione(riga);
    }
    ++riga_;
    p = dopo;
  }
  if (ignote_ > 1)
    std::fprintf(stderr,
                 "PLY: %zu more header lines that begin with no keyword are "
                 "passed over\n",
                 ignote_ - 1);
  if (!formato_visto_) errore("the header has no format line");
  controlla_elementi();
  limiti();
}

// Requires exactly one vertex element with x, y and z and allows at most one face element, then
// works out which optional triples are complete. Other elements are free to repeat.
void LettorePly::controlla_elementi() {
  const Elemento *punti = nullptr;
  int facce = 0;
  for (const Elemento &e : elementi_) {
    if (e.punti()) {
      if (punti) errore("the header has two vertex elements");
      punti = &e;
    }
    if (e.facce() && ++facce > 1) errore("the header has two face elements");
  }
  if (!punti) errore("the header has no vertex element");
  // Indexed by role, INDICI and ALTRO included, hence one more than INDICI.
  bool ruoli[INDICI + 1] = {};
  for (const Proprieta &p : punti->proprieta) ruoli[p.ruolo] = true;
  if (!ruoli[X] || !ruoli[Y] || !ruoli[Z])
    throw ErroreFile("PLY, line " + std::to_string(punti->riga) +
                     ": the vertex element has no x, y and z");
  normali_ = ruoli[NX] && ruoli[NY] && ruoli[NZ];
  colori_punti_ = ruoli[ROSSO] && ruoli[VERDE] && ruoli[BLU];
  npunti_ = punti->n;
  for (const Elemento &e : elementi_) {
    if (!e.facce()) continue;
    bool r[INDICI + 1] = {};
    for (const Proprieta &p : e.proprieta) r[p.ruolo] = true;
    // A face element with a count of 0 may lack the list, since no face will be read from it.
    if (!r[INDICI] && e.n > 0)
      throw ErroreFile("PLY, line " + std::to_string(e.riga) +
                       ": the face element has no vertex_indices");
    colori_facce_ = r[ROSSO] && r[VERDE] && r[BLU];
  }
}

// Every count against what the file can hold, before anything is
// allocated from it: in ASCII a number takes a character and a blank.
void LettorePly::limiti() {
  const std::uint64_t resto = n_ - inizio_dati_ + (codifica_ == ASCII);
  std::uint64_t gia = 0;
  for (const Elemento &e : elementi_) {
    std::uint64_t minimo = 0;
    for (const Proprieta &p : e.proprieta)
      minimo +=
          codifica_ == ASCII ? 2 : TIPI[p.lista ? p.conteggio : p.tipo].byte;
    if (!ci_stanno(e.n, minimo, gia, resto))
      throw ErroreFile("PLY, line " + std::to_string(e.riga) +
                       ": the element " + nominato(e.nome) + " has " +
                       std::to_string(e.n) +
                       " items, more than the rest of the file holds");
  }
  if (npunti_ > MAX_INDICI) errore("too big: more points than can be indexed");
}

// The data of an ASCII file: numbers in the property's type.
class DatiTesto {
 public:
  DatiTesto(const char *p, const char *fine, std::size_t riga)
      : t_(p, fine, false, riga), fine_(fine) {}

  bool valore(Tipo tipo, double &v) {
    if (!intero(tipo)) return t_.reale(v);
    std::int64_t k;
    t_.salta();
    const char *prima = t_.posizione();
    if (!t_.intero(k)) return false;
    if (double(k) < TIPI[tipo].minimo || double(k) > TIPI[tipo].massimo) {
      t_.vai(prima);
      return false;
    }
    v = double(k);
    return true;
  }
  // What is wrong with the next number of that type.
  std::string guasto(Tipo tipo) {
    const std::string w = t_.mostra();
    if (t_.finito()) return "is cut short: the file ends in it";
    return "has " + w + " where " +
           (intero(tipo)
                ? std::string("an integer that fits a ") + TIPI[tipo].nome
                : std::string("a number")) +
           " is expected";
  }
  // At most how many more numbers the file can hold.
  std::uint64_t numeri_al_piu() const {
    return std::uint64_t(fine_ - t_.posizione()) / 2 + 1;
  }
  const void *posizione() const { return t_.posizione(); }
  std::string dove() const { return "line " + std::to_string(t_.riga()); }
  // To the next number, past blanks and line ends.
  void salta() { t_.salta(); }
  const char *qui() const { return t_.posizione(); }
  std::size_t riga() const { return t_.riga(); }
  // Whether only blanks are left on the line.
  bool fine_riga() { return t_.fine_riga(); }
  bool finito() { return t_.finito(); }
  std::string resto() { return t_.mostra(); }

 private:
  Testo t_;
  const char *fine_;
};

// The data of a binary file.
class DatiBinari {
 public:
  DatiBinari(const unsigned char *inizio, const unsigned char *p,
             const unsigned char *fine, bool grande)
      : b_(inizio, p, fine, grande), inizio_(inizio) {}

  // Checks the room before reading, and leaves the cursor where it is on failure, so the byte in
  // the message is where the missing value would begin.
  bool valore(Tipo tipo, double &v) {
    if (b_.resta() < TIPI[tipo].byte) return false;
    v = valore_a(b_.qui(), tipo, b_.grande());
    b_.salta(TIPI[tipo].byte);
    return true;
  }
  // Lets the quick loops read whole items from the bytes and move the cursor themselves.
  Binario &cursore() { return b_; }
  std::string guasto(Tipo) { return "is cut short: the file ends in it"; }
  // Counts bytes, since the smallest item takes one; for wider items it is only an upper bound,
  // and valore() still finds a list cut short.
  std::uint64_t numeri_al_piu() const { return b_.resta(); }
  const void *posizione() const { return inizio_ + b_.posizione(); }
  std::string dove() const { return "byte " + std::to_string(b_.posizione()); }
  // Makes dati() accept whatever bytes follow the last element of a binary file, while leftover
  // words in a text file are an error.
  bool finito() { return true; }
  std::string resto() { return ""; }

 private:
  Binario b_;
  const unsigned char *inizio_;
};

template <typename S>
[[noreturn]] void errore_dati(S &s, const Elemento &e, std::size_t i,
                              const std::string &cosa) {
  throw ErroreFile("PLY, " + s.dove() + ": " + nominato(e.nome) + " " +
                   std::to_string(i) + " " + cosa);
}

// A list's items, the corners of a face kept where it has 3 or more;
// returns how many there were.
template <typename S>
std::uint64_t LettorePly::lista(S &s, const Elemento &e, std::size_t i,
                                const Proprieta &p) {
  double c;
  if (!s.valore(p.conteggio, c)) errore_dati(s, e, i, s.guasto(p.conteggio));
  // Checked before the loop, so an absurd count fails at once with its own message instead of
  // after reading the rest of the file.
  if (c < 0 || c > double(s.numeri_al_piu()))
    errore_dati(s, e, i,
                "has a list of " + std::to_string(std::int64_t(c)) +
                    (c < 0 ? " items"
                           : " items, more than the rest of the "
                             "file holds"));
  const auto n = std::uint64_t(c);
  // A list that is not the corners is read item by item only to get past it; c is reused as a
  // place to drop the values.
  if (p.ruolo != INDICI) {
    for (std::uint64_t k = 0; k < n; ++k)
      if (!s.valore(p.tipo, c)) errore_dati(s, e, i, s.guasto(p.tipo));
    return n;
  }
  if (n == 0) errore_dati(s, e, i, "has no corners");
  const std::size_t base = m_.angoli.size();
  for (std::uint64_t k = 0; k < n; ++k) {
    double v;
    if (!s.valore(p.tipo, v)) errore_dati(s, e, i, s.guasto(p.tipo));
    // Everything that later looks up a point by its corner, such as the averaging of colours,
    // relies on this check. With 8 points the last valid index is 7.
    if (v < 0 || v >= double(npunti_))
      errore_dati(s, e, i,
                  "names point " + std::to_string(std::int64_t(v)) +
                      (v < 0 ? ", and points are numbered from 0"
                             : ", and the file has " + std::to_string(npunti_) +
                                   " points"));
    m_.angoli.push_back(std::uint32_t(v));
  }
  // The corners of a face with 1 or 2 are checked like any others, then taken out again.
  // chiudi_faccia() must count such a face as dropped for the two to stay in step.
  if (n < 3) m_.angoli.resize(base);
  if (m_.angoli.size() > MAX_INDICI)
    errore_dati(s, e, i, "is one too many: more corners than can be indexed");
  return n;
}

void LettorePly::chiudi_punto(std::size_t i, const Istanza &x) {
  double *p = &punti_->posizioni[3 * i];
  p[0] = x.v[X];
  p[1] = x.v[Y];
  p[2] = x.v[Z];
  if (normali_)
    for (int k = 0; k < 3; ++k) {
      const double v = x.v[NX + k];
      // A broken normal is no normal: the surface's own replaces it.
      punti_->normali[3 * i + k] = std::isfinite(v) ? v : 0.0;
    }
  if (colori_punti_)
    for (int k = 0; k < 3; ++k)
      (*colori_dei_punti_)[3 * i + k] =
          componente_di(x.v[ROSSO + k], x.tipi_colore[k]);
}

void LettorePly::chiudi_faccia(const Istanza &x, std::uint64_t angoli) {
  if (angoli < 3) {
    ++m_.facce_scartate;
    return;
  }
  m_.chiudi_faccia();
  if (!colori_facce_) return;
  float c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = componente_di(x.v[ROSSO + k], x.tipi_colore[k]);
  colori_.colora_faccia(m_.nfacce() - 1, c);
}

template <typename S>
void LettorePly::istanza(S &s, const Elemento &e, std::size_t i) {
  Istanza x;
  std::uint64_t nangoli = 0;
  const bool punti = e.punti(), facce = e.facce();
  for (const Proprieta &p : e.proprieta) {
    if (p.lista) {
      const std::uint64_t n = lista(s, e, i, p);
      if (p.ruolo == INDICI) nangoli = n;
      continue;
    }
    double v;
    if (!s.valore(p.tipo, v)) errore_dati(s, e, i, s.guasto(p.tipo));
    if (p.ruolo != ALTRO && p.ruolo != INDICI) {
      x.v[p.ruolo] = v;
      if (p.ruolo >= ROSSO) x.tipi_colore[p.ruolo - ROSSO] = p.tipo;
    }
  }
  if (punti) {
    if (!std::isfinite(x.v[X]) || !std::isfinite(x.v[Y]) ||
        !std::isfinite(x.v[Z]))
      errore_dati(s, e, i,
                  "has coordinates that are not finite (NaN, infinite, or "
                  "beyond 1.8e308)");
    chiudi_punto(i, x);
  }
  if (facce) chiudi_faccia(x, nangoli);
}

// A binary vertex element of no lists: every item the same size, each
// number at the same place in it.
bool LettorePly::punti_veloci(DatiBinari &s, const Elemento &e) {
  struct Posto {
    Ruolo ruolo;
    std::size_t scarto;
    Tipo tipo;
  } posti[INDICI];
  int nposti = 0;
  std::size_t passo = 0;
  Tipo tipi_colore[3] = {FLOAT32, FLOAT32, FLOAT32};
  for (const Proprieta &p : e.proprieta) {
    if (p.lista) return false;
    if (p.ruolo != ALTRO) posti[nposti++] = {p.ruolo, passo, p.tipo};
    if (p.ruolo >= ROSSO) tipi_colore[p.ruolo - ROSSO] = p.tipo;
    passo += TIPI[p.tipo].byte;
  }
  Binario &b = s.cursore();
  const bool grande = b.grande();
  const std::uint64_t interi = b.resta() / passo;
  const std::uint64_t n = std::min<std::uint64_t>(e.n, interi);
  const unsigned char *base = b.qui();
  // The most common file of all: places, perhaps normals, as floats.
  bool solo_float = !colori_punti_;
  for (int k = 0; k < nposti; ++k)
    solo_float = solo_float && posti[k].tipo == FLOAT32 && posti[k].ruolo <= NZ;
  for (std::size_t i = 0; i < n && solo_float; ++i) {
    const unsigned char *r = base + i * passo;
    double v[ROSSO];
    for (int k = 0; k < nposti; ++k)
      v[posti[k].ruolo] = in_ordine<float>(r + posti[k].scarto, grande);
    double *q = &m_.posizioni[3 * i];
    q[0] = v[X];
    q[1] = v[Y];
    q[2] = v[Z];
    if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) {
      b.salta(std::size_t(r - b.qui()));
      errore_dati(s, e, i,
                  "has coordinates that are not finite (NaN, infinite, or "
                  "beyond 1.8e308)");
    }
    if (normali_)
      for (int k = 0; k < 3; ++k)
        m_.normali[3 * i + k] = std::isfinite(v[NX + k]) ? v[NX + k] : 0.0;
    percento_.segna(r);
  }
  for (std::size_t i = 0; i < n && !solo_float; ++i) {
    const unsigned char *r = base + i * passo;
    Istanza x;
    std::copy_n(tipi_colore, 3, x.tipi_colore);
    for (int k = 0; k < nposti; ++k)
      x.v[posti[k].ruolo] =
          valore_a(r + posti[k].scarto, posti[k].tipo, grande);
    if (!std::isfinite(x.v[X]) || !std::isfinite(x.v[Y]) ||
        !std::isfinite(x.v[Z])) {
      b.salta(std::size_t(r - b.qui()));
      errore_dati(s, e, i,
                  "has coordinates that are not finite (NaN, infinite, or "
                  "beyond 1.8e308)");
    }
    chiudi_punto(i, x);
    percento_.segna(r);
  }
  b.salta(n * passo);
  if (n < e.n) errore_dati(s, e, n, "is cut short: the file ends in it");
  return true;
}

// Faces whose corners are integers of type I, their count of type C, and
// nothing else.
template <typename C, typename I>
void LettorePly::facce_di(DatiBinari &s, const Elemento &e) {
  Binario &b = s.cursore();
  const bool grande = b.grande();
  // Written in place, room made for triangles at once and more when a face
  // needs it, and cut to what was written at the end.
  std::vector<std::uint32_t> &angoli = m_.angoli;
  std::vector<std::uint32_t> &inizi = m_.inizi;
  // na and nf count what is really written; the vectors' sizes run ahead of them until the end.
  std::size_t na = angoli.size(), nf = inizi.size();
  angoli.resize(na + 3 * e.n);
  inizi.resize(nf + e.n);
  for (std::size_t f = 0; f < e.n; ++f) {
    if (b.resta() < sizeof(C)) {
      angoli.resize(na);
      inizi.resize(nf);
      errore_dati(s, e, f, "is cut short: the file ends in it");
    }
    const auto c = std::int64_t(in_ordine<C>(b.qui(), grande));
    b.salta(sizeof(C));
    // This rough check, at one byte an item, also keeps n * sizeof(I) below from overflowing; the
    // exact check needs the item size.
    if (c < 0 || std::uint64_t(c) > b.resta())
      errore_dati(s, e, f,
                  "has a list of " + std::to_string(c) +
                      (c < 0 ? " items"
                             : " items, more than the rest of the "
                               "file holds"));
    const auto n = std::size_t(c);
    if (n == 0) errore_dati(s, e, f, "has no corners");
    if (n * sizeof(I) > b.resta()) {
      // Moves past the items that are whole, so the byte named is that of the broken one, as when
      // items are read singly.
      b.salta(b.resta() / sizeof(I) * sizeof(I));
      errore_dati(s, e, f, "is cut short: the file ends in it");
    }
    // Doubling keeps big faces from causing a resize each: with 12 corners written and 5 to come,
    // room is made for 34. The pointer a is taken only afterwards, because resizing may move the
    // storage.
    if (na + n > angoli.size()) angoli.resize(2 * (na + n));
    const unsigned char *p = b.qui();
    std::uint32_t *a = angoli.data() + na;
    for (std::size_t k = 0; k < n; ++k) {
      const I v = in_ordine<I>(p + k * sizeof(I), grande);
      if (v < 0 || std::uint64_t(v) >= npunti_) {
        // Steps past the offending index, which is where the general loop's cursor would stand
        // when it reports the same error.
        b.salta((k + 1) * sizeof(I));
        errore_dati(s, e, f,
                    "names point " + std::to_string(std::int64_t(v)) +
                        (v < 0 ? ", and points are numbered from 0"
                               : ", and the file has " +
                                     std::to_string(npunti_) + " points"));
      }
      a[k] = std::uint32_t(v);
    }
    b.salta(n * sizeof(I));
    // na is not advanced, so the next face writes over these corners.
    if (n < 3) {
      ++m_.facce_scartate;
      continue;
    }
    na += n;
    if (na > MAX_INDICI)
      errore_dati(s, e, f, "is one too many: more corners than can be indexed");
    // Each kept face records the total of corners up to its end: a triangle and then a quad add 3
    // and 7 when the mesh was empty.
    inizi[nf++] = std::uint32_t(na);
    percento_.segna(p);
  }
  angoli.resize(na);
  inizi.resize(nf);
}

// The integer type of t, to a template's argument.
template <typename F>
bool con_tipo_intero(Tipo t, F &&f) {
  // Calls f with a zero of the matching type; only the type of that argument is of use. Returns
  // false, without calling f, for the two float types.
  switch (t) {
    case INT8:
      f(std::int8_t());
      return true;
    case UINT8:
      f(std::uint8_t());
      return true;
    case INT16:
      f(std::int16_t());
      return true;
    case UINT16:
      f(std::uint16_t());
      return true;
    case INT32:
      f(std::int32_t());
      return true;
    case UINT32:
      f(std::uint32_t());
      return true;
    default:
      return false;
  }
}

// A binary face element of the corners' list alone.
bool LettorePly::facce_veloci(DatiBinari &s, const Elemento &e) {
  if (e.proprieta.size() != 1 || e.proprieta[0].ruolo != INDICI) return false;
  const Proprieta &p = e.proprieta[0];
  // The two nested calls turn the types read from the header into template arguments: a uchar
  // count with int items runs facce_di<uint8_t, int32_t>.
  return con_tipo_intero(p.conteggio, [&](auto c) {
    con_tipo_intero(p.tipo,
                    [&](auto i) { facce_di<decltype(c), decltype(i)>(s, e); });
  });
}

void LettorePly::prepara_punti() {
  dimensiona(m_.posizioni, 3 * npunti_);
  if (normali_) dimensiona(m_.normali, 3 * npunti_);
  if (colori_punti_) dimensiona(colori_.punti, 3 * npunti_);
}

template <typename S>
void LettorePly::dati(S &s) {
  prepara_punti();
  for (const Elemento &e : elementi_) {
    if (e.proprieta.empty()) continue;
    if (e.facce()) {
      riserva(m_.inizi, e.n + 1);
      riserva(m_.angoli, std::min<std::uint64_t>(3 * e.n, n_));
    }
    if constexpr (std::is_same_v<S, DatiBinari>) {
      if (e.punti() && punti_veloci(s, e)) continue;
      if (e.facce() && facce_veloci(s, e)) continue;
    }
    for (std::size_t i = 0; i < e.n; ++i) {
      istanza(s, e, i);
      percento_.segna(s.posizione());
    }
  }
  if (!s.finito()) {
    const std::string resto = s.resto();
    throw ErroreFile("PLY, " + s.dove() + ": " + resto +
                     " after the last element");
  }
}

// An ASCII file's items read in blocks on fili threads; false, with no
// face taken, when the file is to be read in one: when an item is not
// alone on a line of its own, or the file goes wrong anywhere.
bool LettorePly::a_blocchi(unsigned fili) {
  std::uint64_t voci = 0, facce = 0;
  for (const Elemento &e : elementi_) {
    if (!e.proprieta.empty()) voci += e.n;
    if (e.facce()) facce = e.n;
  }
  const char *p = reinterpret_cast<const char *>(dati_);
  const std::vector<BloccoDiRighe> blocchi = blocchi_di_righe(
      p + inizio_dati_, p + n_, fili, false, [this] { prepara_punti(); });
  if (blocchi.size() < 2 || blocchi.back().prima + blocchi.back().righe != voci)
    return false;
  return leggi_blocchi(
      blocchi, facce,
      [&](std::size_t i, FacceDiBlocco &f) {
        LettorePly l(*this, blocchi[i], blocchi.size());
        const bool letto = l.leggi_blocco(blocchi[i], i == 0);
        f.m = std::move(l.m_);
        f.colori = std::move(l.colori_);
        return letto;
      },
      m_, colori_);
}

// How many of the items from da to a, of the elements with properties in
// the header's order, are faces.
std::uint64_t LettorePly::facce_fra(std::uint64_t da, std::uint64_t a) const {
  std::uint64_t voce = 0;
  for (const Elemento &e : elementi_) {
    if (e.proprieta.empty()) continue;
    if (e.facce() && voce + e.n > da && voce < a)
      return std::min(voce + e.n, a) - std::max(voce, da);
    voce += e.n;
  }
  return 0;
}

// The items of block b, those of each element with properties in the
// header's order, each alone on its line, read as the whole file read in
// one reads them; false at an item that is not (split over lines, or
// beside another).
bool LettorePly::leggi_blocco(const BloccoDiRighe &b, bool segna) {
  const std::uint64_t facce = facce_fra(b.prima, b.prima + b.righe);
  m_.inizi.reserve(facce + 1);
  m_.angoli.reserve(3 * facce);
  // The element of the block's first item, and the item's number in it.
  std::size_t e = 0, i = b.prima;
  const char *p = reinterpret_cast<const char *>(dati_);
  DatiTesto s(b.inizio, p + n_, 1);
  for (std::size_t k = 0;; ++k, ++i) {
    s.salta();
    if (s.qui() >= b.fine) return k == b.righe;
    while (e < elementi_.size() &&
           (elementi_[e].proprieta.empty() || i >= elementi_[e].n)) {
      if (!elementi_[e].proprieta.empty()) i -= elementi_[e].n;
      ++e;
    }
    if (k == b.righe || e == elementi_.size()) return false;
    const std::size_t riga = s.riga();
    istanza(s, elementi_[e], i);
    if (!s.fine_riga() || s.riga() != riga) return false;
    if (segna) percento_.segna(s.qui());
  }
}

Maglia LettorePly::leggi(unsigned fili, bool &in_blocchi) {
  intestazione();
  in_blocchi = false;
  if (codifica_ == ASCII && fili > 1 && a_blocchi(fili)) {
    in_blocchi = true;
  } else if (codifica_ == ASCII) {
    const char *p = reinterpret_cast<const char *>(dati_);
    DatiTesto s(p + inizio_dati_, p + n_, riga_);
    dati(s);
  } else {
    DatiBinari s(dati_, dati_ + inizio_dati_, dati_ + n_, codifica_ == GRANDE);
    dati(s);
  }
  // Without faces, the file's points are what it shows.
  if (m_.nfacce() == 0 && m_.npunti() == 0)
    throw ErroreFile("no faces: the file has none");
  metti_colori(m_, colori_);
  return std::move(m_);
}

}  // namespace

bool inizia_come_ply(const unsigned char *dati, std::size_t n) {
  const std::size_t bom = lunghezza_bom(dati, n);
  dati += bom;
  n -= bom;
  return n >= 3 && std::memcmp(dati, "ply", 3) == 0 &&
         (n == 3 || bianco(char(dati[3])));
}

Maglia leggi_ply(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili,
                 bool *in_blocchi) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  // Said before the reading, which may throw.
  bool letto = false;
  if (in_blocchi) *in_blocchi = false;
  return LettorePly(dati, n, avanzamento)
      .leggi(blocchi_per(n, fili), in_blocchi ? *in_blocchi : letto);
}

}  // namespace lettore
