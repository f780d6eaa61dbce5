#include "lettura_ply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lettura_propria.h"
#include "scansione.h"

namespace lettore {

namespace {

constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;

enum Tipo { INT8, UINT8, INT16, UINT16, INT32, UINT32, FLOAT32, FLOAT64 };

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

// What a property is to the mesh.
enum Ruolo { ALTRO, X, Y, Z, NX, NY, NZ, ROSSO, VERDE, BLU, INDICI };

struct Proprieta {
  std::string nome;
  Tipo tipo;  // of the value, or of a list's items
  bool lista = false;
  Tipo conteggio = UINT8;  // of a list
  Ruolo ruolo = ALTRO;
};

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
  } PUNTI[] = {{"x", X},       {"y", Y},         {"z", Z},
               {"nx", NX},     {"ny", NY},       {"nz", NZ},
               {"red", ROSSO}, {"green", VERDE}, {"blue", BLU}},
    FACCE[] = {{"vertex_indices", INDICI},
               {"vertex_index", INDICI},
               {"red", ROSSO},
               {"green", VERDE},
               {"blue", BLU}};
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
  bool colore_intero = false;
};

class LettorePly {
 public:
  LettorePly(const unsigned char *dati, std::size_t n, flusso::Avanzamento &a)
      : dati_(dati), n_(n), percento_(a, dati, n) {}
  Maglia leggi();

 private:
  void intestazione();
  void riga_intestazione(std::string_view riga);
  void controlla_elementi();
  void limiti();
  template <typename S>
  void dati(S &s);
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
  Percento percento_;
  Codifica codifica_ = ASCII;
  bool formato_visto_ = false;
  std::vector<Elemento> elementi_;
  std::size_t riga_ = 1;
  std::size_t inizio_dati_ = 0;
  std::uint64_t npunti_ = 0;
  bool normali_ = false, colori_punti_ = false, colori_facce_ = false;
  Maglia m_;
  ColoriLetti colori_;
};

void LettorePly::errore(const std::string &cosa) const {
  throw ErroreFile("PLY, line " + std::to_string(riga_) + ": " + cosa);
}

std::string citata(std::string_view w) {
  constexpr std::size_t MAX = 24;
  std::string s = "\"" + std::string(w.substr(0, MAX));
  return s + (w.size() > MAX ? "...\"" : "\"");
}

void LettorePly::riga_intestazione(std::string_view riga) {
  const Parole p = parole(riga);
  if (p.n == 0) return;
  const std::string_view w = p.w[0];
  if (w == "comment" || w == "obj_info") return;
  if (w == "format") {
    if (formato_visto_ || !elementi_.empty())
      errore("a format line after the first line");
    formato_visto_ = true;
    if (p.n != 3 || p.w[2] != "1.0")
      errore(
          "the format must be ascii, binary_little_endian or "
          "binary_big_endian, version 1.0");
    if (p.w[1] == "ascii")
      codifica_ = ASCII;
    else if (p.w[1] == "binary_little_endian")
      codifica_ = PICCOLA;
    else if (p.w[1] == "binary_big_endian")
      codifica_ = GRANDE;
    else
      errore("the format " + citata(p.w[1]) +
             " is none of ascii, "
             "binary_little_endian and binary_big_endian");
    return;
  }
  if (!formato_visto_)
    errore("the header has no format line before " + citata(w));
  if (w == "element") {
    std::uint64_t n = 0;
    if (p.n != 3 ||
        std::from_chars(p.w[2].data(), p.w[2].data() + p.w[2].size(), n).ptr !=
            p.w[2].data() + p.w[2].size() ||
        p.w[2].empty())
      errore(
          "an element line must be \"element NAME COUNT\", with a count "
          "from 0");
    elementi_.push_back({std::string(p.w[1]), n, riga_, {}, p.w[1] == "vertex",
                         p.w[1] == "face"});
    return;
  }
  if (w == "property") {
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
      errore("the faces' " + q.nome + " must be a list of integers");
    if (q.ruolo != INDICI && q.ruolo != ALTRO && q.lista)
      errore("the property " + q.nome + " of " + e.nome +
             " must be a number, not a list");
    e.proprieta.push_back(std::move(q));
    return;
  }
  errore(citata(w) + " begins no line of a PLY header");
}

void LettorePly::intestazione() {
  const char *p = reinterpret_cast<const char *>(dati_);
  const char *fine = p + n_;
  for (bool prima = true;; prima = false) {
    const char *a =
        static_cast<const char *>(std::memchr(p, '\n', std::size_t(fine - p)));
    if (!a) errore("the header has no end_header line");
    std::string_view riga(p, std::size_t(a - p));
    if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);
    if (prima) {
      if (riga != "ply") errore("the file does not begin with a line \"ply\"");
    } else if (parole(riga).n == 1 && parole(riga).w[0] == "end_header") {
      inizio_dati_ = std::size_t(a + 1 - reinterpret_cast<const char *>(dati_));
      ++riga_;
      break;
    } else {
      riga_intestazione(riga);
    }
    ++riga_;
    p = a + 1;
  }
  if (!formato_visto_) errore("the header has no format line");
  controlla_elementi();
  limiti();
}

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
                       ": the element " + e.nome + " has " +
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

  bool valore(Tipo tipo, double &v) {
    if (b_.resta() < TIPI[tipo].byte) return false;
    switch (tipo) {
      case INT8:
        v = b_.leggi<std::int8_t>();
        break;
      case UINT8:
        v = b_.leggi<std::uint8_t>();
        break;
      case INT16:
        v = b_.leggi<std::int16_t>();
        break;
      case UINT16:
        v = b_.leggi<std::uint16_t>();
        break;
      case INT32:
        v = b_.leggi<std::int32_t>();
        break;
      case UINT32:
        v = b_.leggi<std::uint32_t>();
        break;
      case FLOAT32:
        v = b_.leggi<float>();
        break;
      case FLOAT64:
        v = b_.leggi<double>();
        break;
    }
    return true;
  }
  std::string guasto(Tipo) { return "is cut short: the file ends in it"; }
  std::uint64_t numeri_al_piu() const { return b_.resta(); }
  const void *posizione() const { return inizio_ + b_.posizione(); }
  std::string dove() const { return "byte " + std::to_string(b_.posizione()); }
  bool finito() { return true; }
  std::string resto() { return ""; }

 private:
  Binario b_;
  const unsigned char *inizio_;
};

template <typename S>
[[noreturn]] void errore_dati(S &s, const Elemento &e, std::size_t i,
                              const std::string &cosa) {
  throw ErroreFile("PLY, " + s.dove() + ": " + e.nome + " " +
                   std::to_string(i) + " " + cosa);
}

// A list's items, the corners of a face kept where it has 3 or more;
// returns how many there were.
template <typename S>
std::uint64_t LettorePly::lista(S &s, const Elemento &e, std::size_t i,
                                const Proprieta &p) {
  double c;
  if (!s.valore(p.conteggio, c)) errore_dati(s, e, i, s.guasto(p.conteggio));
  if (c < 0 || c > double(s.numeri_al_piu()))
    errore_dati(s, e, i,
                "has a list of " + std::to_string(std::int64_t(c)) +
                    (c < 0 ? " items"
                           : " items, more than the rest of the "
                             "file holds"));
  const auto n = std::uint64_t(c);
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
    if (v < 0 || v >= double(npunti_))
      errore_dati(s, e, i,
                  "names point " + std::to_string(std::int64_t(v)) +
                      (v < 0 ? ", and points are numbered from 0"
                             : ", and the file has " + std::to_string(npunti_) +
                                   " points"));
    m_.angoli.push_back(std::uint32_t(v));
  }
  if (n < 3) m_.angoli.resize(base);
  if (m_.angoli.size() > MAX_INDICI)
    errore_dati(s, e, i, "is one too many: more corners than can be indexed");
  return n;
}

void LettorePly::chiudi_punto(std::size_t i, const Istanza &x) {
  double *p = &m_.posizioni[3 * i];
  p[0] = x.v[X];
  p[1] = x.v[Y];
  p[2] = x.v[Z];
  if (normali_)
    for (int k = 0; k < 3; ++k) {
      const double v = x.v[NX + k];
      // A broken normal is no normal: the surface's own replaces it.
      m_.normali[3 * i + k] = std::isfinite(v) ? v : 0.0;
    }
  if (colori_punti_)
    for (int k = 0; k < 3; ++k)
      colori_.punti[3 * i + k] = componente(x.v[ROSSO + k], x.colore_intero);
}

void LettorePly::chiudi_faccia(const Istanza &x, std::uint64_t angoli) {
  if (angoli < 3) {
    ++m_.facce_scartate;
    return;
  }
  m_.chiudi_faccia();
  if (!colori_facce_) return;
  const float c[3] = {componente(x.v[ROSSO], x.colore_intero),
                      componente(x.v[VERDE], x.colore_intero),
                      componente(x.v[BLU], x.colore_intero)};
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
      if (p.ruolo >= ROSSO) x.colore_intero = intero(p.tipo);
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

template <typename S>
void LettorePly::dati(S &s) {
  m_.posizioni.resize(3 * npunti_);
  if (normali_) m_.normali.resize(3 * npunti_);
  if (colori_punti_) colori_.punti.resize(3 * npunti_);
  for (const Elemento &e : elementi_) {
    if (e.proprieta.empty()) continue;
    if (e.facce()) {
      m_.inizi.reserve(e.n + 1);
      m_.angoli.reserve(std::min<std::uint64_t>(3 * e.n, n_));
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

Maglia LettorePly::leggi() {
  intestazione();
  if (codifica_ == ASCII) {
    const char *p = reinterpret_cast<const char *>(dati_);
    DatiTesto s(p + inizio_dati_, p + n_, riga_);
    dati(s);
  } else {
    DatiBinari s(dati_, dati_ + inizio_dati_, dati_ + n_, codifica_ == GRANDE);
    dati(s);
  }
  if (m_.nfacce() == 0)
    throw ErroreFile("no faces: the file holds only points or lines");
  metti_colori(m_, colori_);
  return std::move(m_);
}

}  // namespace

bool inizia_come_ply(const unsigned char *dati, std::size_t n) {
  return n >= 3 && std::memcmp(dati, "ply", 3) == 0 &&
         (n == 3 || bianco(char(dati[3])));
}

Maglia leggi_ply(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  return LettorePly(dati, n, avanzamento).leggi();
}

}  // namespace lettore
