#include "lettura_stl.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

Maglia leggi_binario(const unsigned char *dati, std::size_t n,
                     flusso::Avanzamento &avanzamento) {
  const std::size_t facet = (n - INIZIO_FACET) / BYTE_FACET;
  if (3 * std::uint64_t(facet) > MAX_INDICI)
    throw ErroreFile("STL, byte 80: " + std::to_string(facet) +
                     " facets, too big: more corners than can be indexed");
  Maglia m;
  SaldaturaFloat saldatura(m, 3 * facet);
  ColoriLetti colori;
  float parte[3];
  const bool magics = colore_testata(dati, parte);
  Percento percento(avanzamento, dati, n);
  m.angoli.resize(3 * facet);
  m.inizi.resize(facet + 1);
  for (std::size_t f = 0; f < facet; ++f) {
    const unsigned char *r = dati + INIZIO_FACET + BYTE_FACET * f;
    float v[12];
    for (int k = 0; k < 12; ++k) v[k] = in_ordine<float>(r + 4 * k, false);
    for (int k = 3; k < 12; ++k)
      if (!std::isfinite(v[k]))
        throw ErroreFile("STL, byte " + std::to_string(r + 12 - dati) +
                         ": facet " + std::to_string(f) +
                         ": coordinates are not finite (NaN or infinite)");
    V3 normale;
    const bool con_normale = normale_unitaria(v[0], v[1], v[2], normale);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t p = saldatura.punto(v + 3 + 3 * k);
      m.angoli[3 * f + std::size_t(k)] = p;
      if (con_normale) saldatura.normale(p, normale);
    }
    m.inizi[f + 1] = static_cast<std::uint32_t>(3 * (f + 1));
    float rgb[3];
    if (colore_facet(in_ordine<std::uint16_t>(r + SCARTO_ATTRIBUTO, false),
                     magics, parte, rgb))
      colori.colora_faccia(f, rgb);
    else
      colori.senza_colore(f);
    percento.segna(r);
  }
  if (facet == 0) throw ErroreFile("no faces: the file has none");
  saldatura.chiudi();
  metti_colori(m, colori);
  return m;
}

// ---- ASCII.

class LettoreStlTesto {
 public:
  LettoreStlTesto(const unsigned char *dati, std::size_t n,
                  flusso::Avanzamento &a)
      : testo_(reinterpret_cast<const char *>(dati),
               reinterpret_cast<const char *>(dati) + n, false, 1),
        fine_(reinterpret_cast<const char *>(dati) + n),
        percento_(a, dati, n),
        saldatura_(m_, 3 * (n / BYTE_FACET_TESTO)) {
    m_.angoli.reserve(3 * (n / BYTE_FACET_TESTO));
    m_.inizi.reserve(n / BYTE_FACET_TESTO + 1);
  }

  Maglia leggi();

 private:
  bool solido();
  void facet();
  bool prendi(const char *chiave);
  void attendi(const char *chiave, const char *atteso);
  float numero(const char *cosa);
  void resto_riga();
  [[noreturn]] void errore(const std::string &cosa) const;
  // The word at prima, which is not what was expected there.
  [[noreturn]] void inatteso(const char *prima, const std::string &atteso);

  Testo testo_;
  const char *fine_;
  Percento percento_;
  Maglia m_;
  SaldaturaFloat saldatura_;
  std::size_t facet_ = 0;      // read so far
  std::vector<float> angoli_;  // x, y, z of each of a facet's corners
};

void LettoreStlTesto::errore(const std::string &cosa) const {
  throw ErroreFile("STL, line " + std::to_string(testo_.riga()) + ": " + cosa);
}

void LettoreStlTesto::inatteso(const char *prima, const std::string &atteso) {
  testo_.vai(prima);
  errore(testo_.mostra() + " where " + atteso + " is expected");
}

// Whether the next word is chiave, in any case, and if so past it; a
// keyword's letters and their capitals are the only bytes that match it.
bool LettoreStlTesto::prendi(const char *chiave) {
  testo_.salta();
  const char *p = testo_.posizione();
  std::size_t i = 0;
  for (; chiave[i]; ++i)
    if (p + i == fine_ || char(p[i] | 0x20) != chiave[i]) return false;
  if (p + i != fine_ && !bianco(p[i])) return false;
  testo_.vai(p + i);
  return true;
}

void LettoreStlTesto::attendi(const char *chiave, const char *atteso) {
  if (!prendi(chiave)) inatteso(testo_.posizione(), atteso);
}

float LettoreStlTesto::numero(const char *cosa) {
  float v;
  if (!testo_.reale(v))
    errore("facet " + std::to_string(facet_) + ": " + testo_.mostra() +
           " is not " + cosa);
  return v;
}

// A solid's name, or whatever follows its end.
void LettoreStlTesto::resto_riga() {
  const char *p = testo_.posizione();
  const void *a = std::memchr(p, '\n', std::size_t(fine_ - p));
  testo_.vai(a ? static_cast<const char *>(a) : fine_);
}

void LettoreStlTesto::facet() {
  // A facet may give no normal.
  float n[3] = {0, 0, 0};
  if (prendi("normal"))
    for (float &c : n) c = numero("a normal's component");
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
    ++m_.facce_scartate;
  } else {
    if (m_.angoli.size() + angoli_.size() / 3 > MAX_INDICI)
      errore("facet " + std::to_string(facet_) +
             ": too big, more corners than can be indexed");
    V3 normale;
    const bool con_normale = normale_unitaria(n[0], n[1], n[2], normale);
    for (std::size_t k = 0; k < angoli_.size(); k += 3) {
      const std::uint32_t p = saldatura_.punto(&angoli_[k]);
      m_.angoli.push_back(p);
      if (con_normale) saldatura_.normale(p, normale);
    }
    m_.chiudi_faccia();
  }
  ++facet_;
  percento_.segna(testo_.posizione());
}

// One solid to its end: false when the file ends without one.
bool LettoreStlTesto::solido() {
  resto_riga();
  for (;;) {
    if (testo_.finito()) return false;
    if (prendi("endsolid")) break;
    if (!prendi("facet")) inatteso(testo_.posizione(), "facet or endsolid");
    facet();
  }
  resto_riga();
  return true;
}

Maglia LettoreStlTesto::leggi() {
  // Solids one after another; the last may end with the file.
  while (!testo_.finito()) {
    if (!prendi("solid"))
      inatteso(testo_.posizione(), "solid or the end of the file");
    if (!solido()) break;
  }
  if (m_.nfacce() == 0)
    throw ErroreFile(m_.facce_scartate > 0
                         ? "no faces: the file holds only points or lines"
                         : "no faces: the file has none");
  saldatura_.chiudi();
  return std::move(m_);
}

}  // namespace

Maglia leggi_stl(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  if (binario(dati, n)) return leggi_binario(dati, n, avanzamento);
  if (inizia_come_testo(dati, n))
    return LettoreStlTesto(dati, n, avanzamento).leggi();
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
