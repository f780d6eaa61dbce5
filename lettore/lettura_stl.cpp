#include "lettura_stl.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fili.h"
#include "geometria.h"
#include "lettura_propria.h"
#include "saldatura.h"
#include "scansione.h"

namespace lettore {

namespace {

constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;

// A binary file: 80 bytes of header, the count of facets, then 50 bytes
// for each, its normal, its three corners and its attribute word.
constexpr std::size_t TESTATA = 80;
constexpr std::size_t INIZIO_FACET = 84;
constexpr std::size_t BYTE_FACET = 50;
constexpr std::size_t SCARTO_ATTRIBUTO = 48;
// The attribute word's flag; below it, three channels of five bits.
constexpr unsigned BIT_COLORE = 1u << 15;
constexpr double MASSIMO_CANALE = 31;
// The header's default colour, in the convention that has one: its
// r, g, b and a bytes after this.
constexpr char CHIAVE_COLORE[] = "COLOR=";
constexpr std::size_t LUNGA_CHIAVE = sizeof CHIAVE_COLORE - 1;

// About the bytes of an ASCII facet as writers lay it out (indented, its
// numbers of six to nine digits), for the first room of the weld's table
// and of the corners: a denser file grows them.
constexpr std::size_t BYTE_FACET_TESTO = 200;

bool binario(const unsigned char *dati, std::size_t n) {
  if (n < INIZIO_FACET) return false;
  const auto conta = in_ordine<std::uint32_t>(dati + TESTATA, false);
  return INIZIO_FACET + BYTE_FACET * std::uint64_t(conta) == n;
}

bool uguale(std::string_view w, const char *chiave) {
  const std::size_t n = std::strlen(chiave);
  return w.size() == n && strncasecmp(w.data(), chiave, n) == 0;
}

// Whether the file begins as an ASCII one does: the word solid, in text.
// A binary header may begin with solid too, but holds bytes no text has.
bool inizia_come_testo(const unsigned char *dati, std::size_t n) {
  const std::size_t guardati = n < INIZIO_FACET ? n : INIZIO_FACET;
  for (std::size_t i = 0; i < guardati; ++i)
    if (dati[i] < 0x20 && !bianco(char(dati[i]))) return false;
  const char *p = reinterpret_cast<const char *>(dati);
  Testo t(p, p + n, false, 1);
  return uguale(t.parola(), "solid");
}

// ---- Binary.

// The colour that a Magics header gives the whole part, if it has one.
bool colore_testata(const unsigned char *dati, float rgb[3]) {
  for (std::size_t i = 0; i + LUNGA_CHIAVE + 4 <= TESTATA; ++i)
    if (std::memcmp(dati + i, CHIAVE_COLORE, LUNGA_CHIAVE) == 0) {
      for (int k = 0; k < 3; ++k)
        rgb[k] = componente(dati[i + LUNGA_CHIAVE + k], true);
      return true;
    }
  return false;
}

// A facet's colour from its attribute word, in the file's convention;
// false when it has none.
bool colore_facet(unsigned parola, bool magics, const float *parte,
                  float rgb[3]) {
  float canali[3];
  for (int k = 0; k < 3; ++k)
    canali[k] = float(double((parola >> (5 * k)) & 31u) / MASSIMO_CANALE);
  if (magics) {
    // Magics: the flag asks for the part's colour; clear, the facet has
    // its own, red in the low bits.
    for (int k = 0; k < 3; ++k)
      rgb[k] = parola & BIT_COLORE ? parte[k] : canali[k];
    return true;
  }
  // VisCAM and SolidView: the flag says the facet has a colour, blue in
  // the low bits.
  if (!(parola & BIT_COLORE)) return false;
  for (int k = 0; k < 3; ++k) rgb[k] = canali[2 - k];
  return true;
}

// Facets a block of a binary file holds at the least, when it is read on
// threads.
constexpr std::size_t MIN_FACET_BLOCCO = 1 << 15;

// The corners of a binary facet.
void angoli_facet(const unsigned char *r, float v[9]) {
  for (int k = 0; k < 9; ++k) v[k] = in_ordine<float>(r + 12 + 4 * k, false);
}

bool finiti(const float *v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// A block of facets read on a thread of its own: their corners welded
// among themselves, numbered by the block's points, and the first facet
// whose corners are not finite.
struct BloccoBinario {
  std::size_t da, a;
  PuntiFloat punti;
  std::size_t guasto;
};

class LettoreStlBinario {
 public:
  LettoreStlBinario(const unsigned char *dati, std::size_t n,
                    flusso::Avanzamento &a)
      : dati_(dati),
        n_(n),
        facet_((n - INIZIO_FACET) / BYTE_FACET),
        avanzamento_(a) {
    magics_ = colore_testata(dati, parte_);
  }

  Maglia leggi(unsigned fili);

 private:
  const unsigned char *record(std::size_t f) const {
    return dati_ + INIZIO_FACET + BYTE_FACET * f;
  }
  void in_fila();
  void a_blocchi(unsigned fili);
  void leggi_blocco(BloccoBinario &b, Percento *percento);
  bool normale_facet(std::size_t f, V3 &n) const;
  void colore(std::size_t f);
  [[noreturn]] void non_finito(std::size_t f) const;

  const unsigned char *dati_;
  std::size_t n_, facet_;
  flusso::Avanzamento &avanzamento_;
  Maglia m_;
  ColoriLetti colori_;
  bool magics_;
  float parte_[3];
};

void LettoreStlBinario::non_finito(std::size_t f) const {
  throw ErroreFile("STL, byte " + std::to_string(record(f) + 12 - dati_) +
                   ": facet " + std::to_string(f) +
                   ": coordinates are not finite (NaN or infinite)");
}

// Facet f's normal as a unit direction, false for none.
bool LettoreStlBinario::normale_facet(std::size_t f, V3 &n) const {
  const unsigned char *r = record(f);
  return normale_unitaria(in_ordine<float>(r, false),
                          in_ordine<float>(r + 4, false),
                          in_ordine<float>(r + 8, false), n);
}

void LettoreStlBinario::colore(std::size_t f) {
  const auto parola =
      in_ordine<std::uint16_t>(record(f) + SCARTO_ATTRIBUTO, false);
  float rgb[3];
  // Most files colour nothing: no colour is worked out for them.
  if ((magics_ || (parola & BIT_COLORE)) &&
      colore_facet(parola, magics_, parte_, rgb))
    colori_.colora_faccia(f, rgb);
  else
    colori_.senza_colore(f);
}

void LettoreStlBinario::in_fila() {
  SaldaturaFloat saldatura(m_, 3 * facet_);
  Percento percento(avanzamento_, dati_, n_);
  for (std::size_t f = 0; f < facet_; ++f) {
    float v[9];
    angoli_facet(record(f), v);
    if (!finiti(v, 9)) non_finito(f);
    for (std::size_t k = 0; k < 3; ++k)
      m_.angoli[3 * f + k] = saldatura.punto(v + 3 * k);
    V3 normale;
    if (normale_facet(f, normale))
      saldatura.normale_faccia(&m_.angoli[3 * f], 3, normale);
    m_.inizi[f + 1] = static_cast<std::uint32_t>(3 * (f + 1));
    colore(f);
    percento.segna(record(f));
  }
  saldatura.chiudi();
}

void LettoreStlBinario::leggi_blocco(BloccoBinario &b, Percento *percento) {
  for (std::size_t f = b.da; f < b.a; ++f) {
    float v[9];
    angoli_facet(record(f), v);
    if (!finiti(v, 9)) {
      b.guasto = f;
      return;
    }
    bool nuovo;
    for (std::size_t k = 0; k < 3; ++k)
      m_.angoli[3 * f + k] = b.punti.punto(v + 3 * k, nuovo);
    if (percento) percento->segna(record(f));
  }
}

// The blocks welded each on its own thread, then taken in together, in
// their order, on the threads again: their points part by part of the
// hashes, the normals range by range of the points.
void LettoreStlBinario::a_blocchi(unsigned fili) {
  std::vector<BloccoBinario> blocchi;
  blocchi.reserve(fili);
  for (unsigned i = 0; i < fili; ++i) {
    const std::size_t da = facet_ * i / fili, a = facet_ * (i + 1) / fili;
    blocchi.push_back({da, a, PuntiFloat(3 * (a - da)), facet_});
  }
  // The first block runs here, and its progress stands for all of theirs.
  Percento percento(avanzamento_, record(0), BYTE_FACET * blocchi[0].a);
  in_parallelo(fili, [&](std::size_t i) {
    leggi_blocco(blocchi[i], i == 0 ? &percento : nullptr);
  });
  std::vector<const PuntiFloat *> punti;
  for (const BloccoBinario &b : blocchi) {
    if (b.guasto != facet_) non_finito(b.guasto);
    punti.push_back(&b.punti);
  }
  std::vector<std::vector<std::uint32_t>> mappe;
  const std::size_t n = unisci_blocchi(punti, fili, mappe, m_.posizioni);
  // Most files colour no facet: each block tells, and they are gone
  // through one by one only where one does.
  std::vector<unsigned char> colorati(fili, 0);
  in_parallelo(fili, [&](std::size_t i) {
    const BloccoBinario &b = blocchi[i];
    for (std::size_t c = 3 * b.da; c < 3 * b.a; ++c)
      m_.angoli[c] = mappe[i][m_.angoli[c]];
    bool colorato = magics_;
    for (std::size_t f = b.da; f < b.a; ++f) {
      m_.inizi[f + 1] = static_cast<std::uint32_t>(3 * (f + 1));
      colorato = colorato || (in_ordine<std::uint16_t>(
                                  record(f) + SCARTO_ATTRIBUTO, false) &
                              BIT_COLORE);
    }
    colorati[i] = colorato;
  });
  blocchi.clear();
  normali_in_parallelo(m_, n, fili, [this](std::size_t f, V3 &normale) {
    return normale_facet(f, normale);
  }).riferisci("facet normals");
  if (std::find(colorati.begin(), colorati.end(), 1) != colorati.end())
    for (std::size_t f = 0; f < facet_; ++f) colore(f);
  m_.saldata = true;
}

Maglia LettoreStlBinario::leggi(unsigned fili) {
  if (3 * std::uint64_t(facet_) > MAX_INDICI)
    throw ErroreFile("STL, byte 80: " + std::to_string(facet_) +
                     " facets, too big: more corners than can be indexed");
  if (facet_ == 0) throw ErroreFile("no faces: the file has none");
  fili = fili_per(facet_, MIN_FACET_BLOCCO, fili);
  dimensiona(m_.angoli, 3 * facet_);
  dimensiona(m_.inizi, facet_ + 1);
  if (fili > 1)
    a_blocchi(fili);
  else
    in_fila();
  metti_colori(m_, colori_);
  return std::move(m_);
}

// ---- ASCII.

// Bytes a block of an ASCII file holds at the least, when it is read on
// threads.
constexpr std::size_t MIN_BYTE_BLOCCO = 1 << 22;

// Where an ASCII reader puts its faces: welded at once into the mesh...
class NellaMaglia {
 public:
  NellaMaglia(Maglia &m, std::size_t n) : m_(m), saldatura_(m, n) {}
  // A face of the corners at xyz (3 or more) and the facet's normal.
  void faccia(const std::vector<float> &xyz, const float *normale) {
    const std::size_t inizio = m_.angoli.size();
    for (std::size_t k = 0; k < xyz.size(); k += 3)
      m_.angoli.push_back(saldatura_.punto(&xyz[k]));
    V3 u;
    if (normale_unitaria(normale[0], normale[1], normale[2], u))
      saldatura_.normale_faccia(&m_.angoli[inizio], m_.angoli.size() - inizio,
                                u);
    m_.chiudi_faccia();
  }
  void scartata() { ++m_.facce_scartate; }
  std::size_t quanti_angoli() const { return m_.angoli.size(); }
  SaldaturaFloat &saldatura() { return saldatura_; }

 private:
  Maglia &m_;
  SaldaturaFloat saldatura_;
};

// ... or, for a block read on a thread of its own, welded among the
// block's own points and kept to be taken in in the blocks' order.
struct NelBlocco {
  explicit NelBlocco(std::size_t n) : punti(n) {}
  void faccia(const std::vector<float> &xyz, const float *normale) {
    bool nuovo;
    for (std::size_t k = 0; k < xyz.size(); k += 3)
      angoli.push_back(punti.punto(&xyz[k], nuovo));
    inizi.push_back(static_cast<std::uint32_t>(angoli.size()));
    normali.insert(normali.end(), normale, normale + 3);
  }
  void scartata() { ++scartate; }
  std::size_t quanti_angoli() const { return angoli.size(); }

  PuntiFloat punti;
  std::vector<std::uint32_t> angoli, inizi{0};
  std::vector<float> normali;  // of each face, as the file writes them
  std::size_t scartate = 0;
};

// Whether a reader starts outside a solid, as a file does, or between
// two facets of one, as every block after the first.
enum Stato { FUORI, DENTRO };

template <typename Pozzo>
class LettoreStlTesto {
 public:
  // The bytes from inizio up to fine_blocco, which is where the file
  // ends or just after a facet's end.
  LettoreStlTesto(const char *inizio, const char *fine_blocco, const char *fine,
                  Pozzo &pozzo, Percento *percento)
      : testo_(inizio, fine, false, 1),
        fine_(fine),
        fine_blocco_(fine_blocco),
        pozzo_(pozzo),
        percento_(percento) {}

  // False when the block does not end where it was to: a cut in the
  // wrong place, which only the whole file read in one can tell.
  bool leggi(Stato stato);
  // Faces read, kept or not.
  std::size_t facet() const { return facet_; }

 private:
  void facet_testo();
  bool prendi(const char *chiave);
  void attendi(const char *chiave, const char *atteso);
  float numero(const char *cosa);
  float componente_normale();
  void resto_riga();
  [[noreturn]] void errore(const std::string &cosa) const;
  // The word at prima, which is not what was expected there.
  [[noreturn]] void inatteso(const char *prima, const std::string &atteso);

  Testo testo_;
  const char *fine_, *fine_blocco_;
  Pozzo &pozzo_;
  Percento *percento_;
  std::size_t facet_ = 0;      // read so far
  std::vector<float> angoli_;  // x, y, z of each of a facet's corners
};

template <typename Pozzo>
void LettoreStlTesto<Pozzo>::errore(const std::string &cosa) const {
  throw ErroreFile("STL, line " + std::to_string(testo_.riga()) + ": " + cosa);
}

template <typename Pozzo>
void LettoreStlTesto<Pozzo>::inatteso(const char *prima,
                                      const std::string &atteso) {
  testo_.vai(prima);
  errore(testo_.mostra() + " where " + atteso + " is expected");
}

// Whether the next word is chiave, in any case, and if so past it; a
// keyword's letters and their capitals are the only bytes that match it.
template <typename Pozzo>
bool LettoreStlTesto<Pozzo>::prendi(const char *chiave) {
  testo_.salta();
  const char *p = testo_.posizione();
  std::size_t i = 0;
  for (; chiave[i]; ++i)
    if (p + i == fine_ || char(p[i] | 0x20) != chiave[i]) return false;
  if (p + i != fine_ && !bianco(p[i])) return false;
  testo_.vai(p + i);
  return true;
}

template <typename Pozzo>
void LettoreStlTesto<Pozzo>::attendi(const char *chiave, const char *atteso) {
  if (!prendi(chiave)) inatteso(testo_.posizione(), atteso);
}

template <typename Pozzo>
float LettoreStlTesto<Pozzo>::numero(const char *cosa) {
  float v;
  if (!testo_.reale(v))
    errore("facet " + std::to_string(facet_) + ": " + testo_.mostra() +
           " is not " + cosa);
  return v;
}

// A normal's component; one that some writers put for a NaN ("1.#QNAN",
// "-1.#IND00") is one, and the normal is none.
template <typename Pozzo>
float LettoreStlTesto<Pozzo>::componente_normale() {
  float v;
  if (testo_.reale(v)) return v;
  const char *prima = testo_.posizione();
  const std::string_view w = testo_.parola();
  if (w.find('#') == std::string_view::npos) {
    testo_.vai(prima);
    errore("facet " + std::to_string(facet_) + ": " + testo_.mostra() +
           " is not a normal's component");
  }
  return NAN;
}

// A solid's name, or whatever follows its end.
template <typename Pozzo>
void LettoreStlTesto<Pozzo>::resto_riga() {
  const char *p = testo_.posizione();
  const void *a = std::memchr(p, '\n', std::size_t(fine_ - p));
  testo_.vai(a ? static_cast<const char *>(a) : fine_);
}

template <typename Pozzo>
void LettoreStlTesto<Pozzo>::facet_testo() {
  // A facet may give no normal.
  float n[3] = {0, 0, 0};
  if (prendi("normal"))
    for (float &c : n) c = componente_normale();
  attendi("outer", "outer loop");
  attendi("loop", "outer loop");
  // The corners are welded once the facet is known to be a face.
  angoli_.clear();
  while (!prendi("endloop")) {
    if (!prendi("vertex")) inatteso(testo_.posizione(), "vertex or endloop");
    float xyz[3];
    for (float &c : xyz) c = numero("a coordinate");
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) ||
        !std::isfinite(xyz[2]))
      errore("facet " + std::to_string(facet_) +
             ": coordinates are not finite (NaN, infinite, or beyond 3.4e38)");
    angoli_.insert(angoli_.end(), xyz, xyz + 3);
  }
  attendi("endfacet", "endfacet");
  if (angoli_.size() < 9) {
    pozzo_.scartata();
  } else {
    if (pozzo_.quanti_angoli() + angoli_.size() / 3 > MAX_INDICI)
      errore("facet " + std::to_string(facet_) +
             ": too big, more corners than can be indexed");
    pozzo_.faccia(angoli_, n);
  }
  ++facet_;
  if (percento_) percento_->segna(testo_.posizione());
}

template <typename Pozzo>
bool LettoreStlTesto<Pozzo>::leggi(Stato stato) {
  // Solids one after another; the last may end with the file.
  for (;;) {
    if (testo_.posizione() >= fine_blocco_ && fine_blocco_ != fine_)
      return testo_.posizione() == fine_blocco_ && stato == DENTRO;
    if (testo_.finito()) return true;
    if (stato == FUORI) {
      if (!prendi("solid"))
        inatteso(testo_.posizione(), "solid or the end of the file");
      resto_riga();
      stato = DENTRO;
    } else if (prendi("endsolid")) {
      resto_riga();
      stato = FUORI;
    } else if (prendi("facet")) {
      facet_testo();
    } else {
      inatteso(testo_.posizione(), "facet or endsolid");
    }
  }
}

// Just after the first facet's end at or after da, or null.
const char *dopo_un_endfacet(const char *da, const char *fine) {
  static const char CHIAVE[] = "endfacet";
  const std::size_t n = sizeof CHIAVE - 1;
  for (const char *p = da; std::size_t(fine - p) > n; ++p) {
    std::size_t i = 0;
    while (i < n && char(p[i] | 0x20) == CHIAVE[i]) ++i;
    if (i == n && bianco(p[n]) && (p == da || bianco(p[-1]))) return p + n;
  }
  return nullptr;
}

[[noreturn]] void senza_facce(const Maglia &m) {
  throw ErroreFile(m.facce_scartate > 0
                       ? "no faces: the file holds only points or lines"
                       : "no faces: the file has none");
}

// The whole file in one, on this thread: the reading that says where a
// file goes wrong.
Maglia testo_in_fila(const char *p, const char *fine,
                     flusso::Avanzamento &avanzamento) {
  Maglia m;
  const std::size_t n = std::size_t(fine - p);
  m.angoli.reserve(3 * (n / BYTE_FACET_TESTO));
  m.inizi.reserve(n / BYTE_FACET_TESTO + 1);
  NellaMaglia pozzo(m, 3 * (n / BYTE_FACET_TESTO));
  Percento percento(avanzamento, p, n);
  LettoreStlTesto<NellaMaglia>(p, fine, fine, pozzo, &percento).leggi(FUORI);
  if (m.nfacce() == 0) senza_facce(m);
  pozzo.saldatura().chiudi();
  return m;
}

// The file cut after facets' ends into blocks, each read on a thread of
// its own, then welded into one in their order; a file that goes wrong
// anywhere, or that is cut where no facet ends, is read again in one.
Maglia testo_a_blocchi(const char *p, const char *fine, unsigned fili,
                       flusso::Avanzamento &avanzamento) {
  const std::size_t n = std::size_t(fine - p);
  std::vector<const char *> tagli = {p};
  for (unsigned i = 1; i < fili; ++i) {
    const char *t = dopo_un_endfacet(p + n * i / fili, fine);
    if (t && t > tagli.back()) tagli.push_back(t);
  }
  tagli.push_back(fine);
  const std::size_t blocchi = tagli.size() - 1;
  std::vector<NelBlocco> pozzi;
  pozzi.reserve(blocchi);
  for (std::size_t i = 0; i < blocchi; ++i)
    pozzi.emplace_back(
        3 * (std::size_t(tagli[i + 1] - tagli[i]) / BYTE_FACET_TESTO));
  // The first block runs here, and its progress stands for all of theirs.
  Percento percento(avanzamento, p, std::size_t(tagli[1] - p));
  std::vector<char> letti(blocchi, 0);
  bool guasto = false;
  try {
    in_parallelo(blocchi, [&](std::size_t i) {
      LettoreStlTesto<NelBlocco> l(tagli[i], tagli[i + 1], fine, pozzi[i],
                                   i == 0 ? &percento : nullptr);
      letti[i] = l.leggi(i == 0 ? FUORI : DENTRO);
    });
  } catch (const ErroreFile &) {
    guasto = true;
  }
  for (char l : letti) guasto = guasto || !l;
  if (guasto) {
    pozzi.clear();
    return testo_in_fila(p, fine, avanzamento);
  }
  Maglia m;
  std::size_t angoli = 0, facce = 0;
  for (const NelBlocco &b : pozzi) {
    angoli += b.angoli.size();
    facce += b.inizi.size() - 1;
    m.facce_scartate += b.scartate;
  }
  if (angoli > MAX_INDICI)
    throw ErroreFile("too big: more corners than can be indexed");
  m.angoli.reserve(angoli);
  m.inizi.reserve(facce + 1);
  SaldaturaFloat saldatura(m, angoli);
  std::vector<std::uint32_t> mappa;
  for (NelBlocco &b : pozzi) {
    saldatura.unisci(b.punti, mappa);
    for (std::size_t f = 0; f + 1 < b.inizi.size(); ++f) {
      const std::size_t inizio = m.angoli.size();
      for (std::uint32_t k = b.inizi[f]; k < b.inizi[f + 1]; ++k)
        m.angoli.push_back(mappa[b.angoli[k]]);
      V3 u;
      const float *q = &b.normali[3 * f];
      if (normale_unitaria(q[0], q[1], q[2], u))
        saldatura.normale_faccia(&m.angoli[inizio], m.angoli.size() - inizio,
                                 u);
      m.chiudi_faccia();
    }
    b = NelBlocco(0);
  }
  if (m.nfacce() == 0) senza_facce(m);
  saldatura.chiudi();
  return m;
}

}  // namespace

Maglia leggi_stl(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  if (binario(dati, n))
    return LettoreStlBinario(dati, n, avanzamento).leggi(fili);
  // A text file may begin with a byte-order mark.
  const std::size_t bom = lunghezza_bom(dati, n);
  if (inizia_come_testo(dati + bom, n - bom)) {
    const char *p = reinterpret_cast<const char *>(dati) + bom;
    n -= bom;
    fili = fili_per(n, MIN_BYTE_BLOCCO, fili);
    return fili > 1 ? testo_a_blocchi(p, p + n, fili, avanzamento)
                    : testo_in_fila(p, p + n, avanzamento);
  }
  if (n < INIZIO_FACET)
    throw ErroreFile(
        "STL: neither ASCII (it does not begin with solid) nor binary (" +
        std::to_string(n) + " bytes, where a binary file has 84 at least)");
  const auto conta = in_ordine<std::uint32_t>(dati + TESTATA, false);
  throw ErroreFile(
      "STL: neither ASCII (it does not begin with solid, in text) nor "
      "binary (its count of " +
      std::to_string(conta) + " facets takes " +
      std::to_string(INIZIO_FACET + BYTE_FACET * std::uint64_t(conta)) +
      " bytes, where the file has " + std::to_string(n) + ")");
}

}  // namespace lettore
