#include "lettura_off.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "blocchi_di_righe.h"
#include "lettura_propria.h"
#include "scansione.h"

namespace lettore {

namespace {

// 2147483647, half the range of the 32-bit integers that angoli holds. It limits the points by
// their count, and the corners of all faces together as each face is closed.
constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;

// What the keyword says of every point and face.
struct Chiave {
  // Numbers each flag adds to a point: st 2 texture coordinates, c a colour, n a normal of 3,
  // quattro a last coordinate w that divides the others. ndim adds none by itself: it puts the
  // dimension before the counts.
  bool st = false, c = false, n = false, quattro = false, ndim = false;
  bool binario = false;
};

// The length of the keyword that starts w, 0 when w starts with none.
std::size_t leggi_chiave(std::string_view w, Chiave &k) {
  // The prefixes are optional but their order is fixed: "STCOFF" gives 6, "CSTOFF" gives 0. Flags
  // are set as prefixes match, so k may be changed even when the result is 0, and a caller that
  // goes on without a keyword must reset it.
  std::size_t i = 0;
  auto prendi = [&](std::string_view s) {
    if (w.substr(i, s.size()) != s) return false;
    i += s.size();
    return true;
  };
  k.st = prendi("ST");
  k.c = prendi("C");
  k.n = prendi("N");
  k.quattro = prendi("4");
  k.ndim = prendi("n");
  return prendi("OFF") ? i : 0;
}

bool cifra(char c) {
  return c >= '0' && c <= '9';
}

// Whether w can start a count: the file's first word when it has no
// keyword, or what follows a keyword glued to it.
bool inizio_di_numero(std::string_view w) {
  // A sign passes too, so that a file starting with "-5" is refused later for a negative count,
  // not for an unknown keyword.
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
  return !w.empty() && cifra(w[0]);
}

// A point or a face of the file, named only when an error is thrown, so
// that reading one allocates nothing.
struct Voce {
  // Null for the counts of the file itself, which belong to no point or face; nome() must not be
  // called then.
  const char *tipo;
  std::size_t i;
  std::string nome() const { return tipo + (" " + std::to_string(i)); }
};

// A number of a face's or a point's colour, and how it is written.
struct Numero {
  double v;
  bool intero;
};

// Whether a colour is on the scale of 0 to 255: written all in integers,
// one of them above 1. "1 0 0" is red on the scale of 0 to 1, as files
// that write reals without a decimal point mean it, not a near black.
bool scala_255(const Numero *c, int n) {
  // Alpha weighs in as well when the caller passes 4 numbers: "1 0 0 255" is on the scale of 0 to
  // 255 because of its last number.
  bool sopra_1 = false;
  for (int k = 0; k < n; ++k) {
    if (!c[k].intero) return false;
    sopra_1 = sopra_1 || c[k].v > 1;
  }
  return sopra_1;
}

class LettoreOff {
 public:
  LettoreOff(const unsigned char *dati, std::size_t n, flusso::Avanzamento &a)
      : dati_(dati),
        n_(n),
        avanzamento_(a),
        testo_(reinterpret_cast<const char *>(dati + lunghezza_bom(dati, n)),
               reinterpret_cast<const char *>(dati) + n, true, 1),
        binario_(dati, dati, dati + n, true),
        percento_(a, dati, n) {}
  // One of the blocchi blocks of the text's lines, read on a thread of
  // its own once the whole file's reader, intero, has read the counts: its
  // points go to intero's mesh, its faces are its own.
  LettoreOff(LettoreOff &intero, const BloccoDiRighe &b, std::size_t blocchi)
      : dati_(intero.dati_),
        n_(intero.n_),
        avanzamento_(intero.avanzamento_),
        testo_(b.inizio, reinterpret_cast<const char *>(dati_) + n_, true, 1),
        binario_(dati_, dati_, dati_ + n_, true),
        percento_(avanzamento_, b.inizio, std::size_t(b.fine - b.inizio),
                  blocchi),
        chiave_(intero.chiave_),
        ndim_(intero.ndim_),
        coordinate_(intero.coordinate_),
        npunti_(intero.npunti_),
        nfacce_(intero.nfacce_),
        punti_(&intero.m_),
        colori_punti_(&intero.colori_.punti) {}

  // On up to fili threads when the file is text; in_blocchi says whether
  // it was read in blocks.
  Maglia leggi(unsigned fili, bool &in_blocchi);

 private:
  void intestazione();
  void conteggi_testo();
  void conteggi_binari();
  void prepara_punti();
  void punti_testo();
  void punto_testo(std::size_t i);
  void facce_testo();
  void faccia_testo(std::size_t f);
  bool a_blocchi(unsigned fili);
  bool leggi_blocco(const BloccoDiRighe &b, bool segna);
  void punti_binari();
  void facce_binarie();

  double numero_testo(std::size_t i, const char *cosa);
  std::int64_t intero_testo(Voce v, const char *cosa);
  int numeri_riga(Numero *v, int massimo, Voce voce);
  void metti_punto(std::size_t i, const double *xyz, double w);
  // Within this template Numero is the type of the callable and hides the struct of the same name.
  template <typename Numero>
  void luogo_e_normale(std::size_t i, Numero numero);
  void indice(std::size_t f, std::int64_t v, bool tieni);
  void chiudi_faccia(std::size_t f, std::int64_t angoli);
  void colore_faccia(const Numero *c, int quanti);
  [[noreturn]] void errore(const std::string &cosa) const;
  [[noreturn]] void errore_binario(std::size_t dove,
                                   const std::string &cosa) const;

  const unsigned char *dati_;
  std::size_t n_;
  flusso::Avanzamento &avanzamento_;
  Testo testo_;
  Binario binario_;
  Percento percento_;
  Chiave chiave_;
  std::int64_t ndim_ = 3;
  std::size_t coordinate_ = 3;  // numbers of a point's place
  std::uint64_t npunti_ = 0, nfacce_ = 0;
  Maglia m_;
  ColoriLetti colori_;
  // Where the points' places, normals and colours go: to this reader's
  // mesh, or, in a block, to the whole file's.
  Maglia *punti_ = &m_;
  std::vector<float> *colori_punti_ = &colori_.punti;
};

void LettoreOff::errore(const std::string &cosa) const {
  throw ErroreFile("OFF, line " + std::to_string(testo_.riga()) + ": " + cosa);
}

void LettoreOff::errore_binario(std::size_t dove,
                                const std::string &cosa) const {
  throw ErroreFile("OFF, byte " + std::to_string(dove) + ": " + cosa);
}

void LettoreOff::intestazione() {
  // inizio has to be the word's own first character, because the keyword's length is added to it
  // below.
  testo_.salta();
  const char *inizio = testo_.posizione();
  std::string_view w = testo_.parola();
  const std::size_t lunghezza = leggi_chiave(w, chiave_);
  if (lunghezza > 0 && inizio_di_numero(w.substr(lunghezza))) {
    testo_.vai(inizio + lunghezza);  // "OFF8 6 0": the counts follow
  } else if (lunghezza == 0 || lunghezza != w.size()) {
    // Here the word is no keyword, or a keyword with something other than a number glued to it,
    // such as "OFFX". A number is taken as the first count of a file without a keyword.
    if (!inizio_di_numero(w)) {
      testo_.vai(inizio);
      errore("the file begins with " + testo_.mostra() +
             ", which is neither an OFF keyword nor a count");
    }
    // With no keyword and 4 points, the word "4" has already set quattro as if it were a prefix.
    // Without this reset each point would be read with a w. The word is then given back, to be
    // read as a count.
    chiave_ = Chiave{};
    testo_.vai(inizio);
  } else if (!testo_.fine_riga()) {
    const char *dopo = testo_.posizione();
    // BINARY counts only on the keyword's own line. Another word there, as in "OFF 8 6 0", is the
    // first count and is given back.
    if (testo_.parola() == "BINARY") {
      chiave_.binario = true;
    } else {
      testo_.vai(dopo);
    }
  }
  coordinate_ = 3;
  if (chiave_.binario) {
    // The data start after the line end that follows BINARY.
    const char *p = testo_.posizione();
    const char *fine = reinterpret_cast<const char *>(dati_) + n_;
    while (p != fine && *p != '\n') ++p;
    if (p == fine) errore("BINARY with no line end after it");
    // Still built on dati_, so that positions count from the start of the file, as the error
    // messages and the progress need.
    binario_ = Binario(dati_, reinterpret_cast<const unsigned char *>(p) + 1,
                       dati_ + n_, true);
    conteggi_binari();
  } else {
    conteggi_testo();
  }
}

std::int64_t LettoreOff::intero_testo(Voce voce, const char *cosa) {
  std::int64_t v;
  // errore does not return, so v is set whenever the return is reached. The message reads "the
  // count of points: ..." for the file and "face 3's corner: ..." for an entry.
  if (!testo_.intero(v))
    errore((voce.tipo ? voce.nome() + "'s " : std::string("the ")) + cosa +
           ": " + testo_.mostra() + " is not a whole number");
  return v;
}

void LettoreOff::conteggi_testo() {
  const Voce file{nullptr, 0};
  if (chiave_.ndim) ndim_ = intero_testo(file, "dimension");
  // A negative count becomes a huge unsigned one here; the check below casts it back to catch it.
  npunti_ = std::uint64_t(intero_testo(file, "count of points"));
  const std::int64_t facce = intero_testo(file, "count of faces");
  nfacce_ = std::uint64_t(facce);
  // The value is not used, but it must be read, or it would be taken for the first coordinate.
  intero_testo(file, "count of edges");
  // The limit also keeps the sums and products made from the dimension below from overflowing.
  if (ndim_ < 1 || std::uint64_t(ndim_) > n_)
    errore("a dimension of " + std::to_string(ndim_));
  if (std::int64_t(npunti_) < 0 || facce < 0)
    errore("a negative count of points or faces");
  coordinate_ = std::size_t(ndim_) + (chiave_.quattro ? 1 : 0);
  // Every number takes a character and a blank after it.
  const std::uint64_t per_punto = coordinate_ + (chiave_.n ? 3 : 0) +
                                  (chiave_.c ? 3 : 0) + (chiave_.st ? 2 : 0);
  std::uint64_t gia = 0;
  // The 1 added stands for the blank that the file's last number may lack.
  const std::uint64_t resto =
      std::uint64_t(reinterpret_cast<const char *>(dati_) + n_ -
                    testo_.posizione()) +
      1;
  // A plain point takes at least 3 numbers, 6 characters, and a face at least 2 numbers, 4
  // characters. Counts beyond what is left are refused here, before punti_testo asks for memory to
  // match.
  if (npunti_ > MAX_INDICI || !ci_stanno(npunti_, 2 * per_punto, gia, resto) ||
      !ci_stanno(nfacce_, 2 * 2, gia, resto))
    errore(std::to_string(npunti_) + " points and " + std::to_string(nfacce_) +
           " faces, more than the rest of the file holds");
}

void LettoreOff::conteggi_binari() {
  const std::size_t dove = binario_.posizione();
  // Three counts of 4 bytes, and 4 more bytes when the dimension comes first.
  if (binario_.resta() < (chiave_.ndim ? 16 : 12))
    errore_binario(dove, "the file ends in its counts");
  if (chiave_.ndim) ndim_ = binario_.leggi<std::int32_t>();
  const std::int32_t punti = binario_.leggi<std::int32_t>();
  const std::int32_t facce = binario_.leggi<std::int32_t>();
  binario_.leggi<std::int32_t>();  // edges
  if (ndim_ < 1 || std::uint64_t(ndim_) > n_)
    errore_binario(dove, "a dimension of " + std::to_string(ndim_));
  if (punti < 0 || facce < 0)
    errore_binario(dove, "a negative count of points or faces");
  npunti_ = std::uint64_t(punti);
  nfacce_ = std::uint64_t(facce);
  coordinate_ = std::size_t(ndim_) + (chiave_.quattro ? 1 : 0);
  // A binary colour always has its alpha, 4 numbers, where the text form counts 3 as the least. A
  // COFF point is thus 7 numbers, 28 bytes.
  const std::uint64_t per_punto = coordinate_ + (chiave_.n ? 3 : 0) +
                                  (chiave_.c ? 4 : 0) + (chiave_.st ? 2 : 0);
  // A face of one corner: its count, its index, its count of colours.
  std::uint64_t gia = 0;
  if (npunti_ > MAX_INDICI ||
      !ci_stanno(npunti_, 4 * per_punto, gia, binario_.resta()) ||
      !ci_stanno(nfacce_, 12, gia, binario_.resta()))
    errore_binario(dove, std::to_string(npunti_) + " points and " +
                             std::to_string(nfacce_) +
                             " faces, more than the rest of the file holds");
}

double LettoreOff::numero_testo(std::size_t i, const char *cosa) {
  double v;
  if (!testo_.reale(v))
    errore("point " + std::to_string(i) + ": " + testo_.mostra() + " is not " +
           cosa);
  return v;
}

void LettoreOff::metti_punto(std::size_t i, const double *xyz, double w) {
  double *p = &punti_->posizioni[3 * i];
  for (int k = 0; k < 3; ++k) p[k] = xyz[k] / w;
  if (w == 0) {
    const std::string cosa =
        "point " + std::to_string(i) + " has w = 0, a point at infinity";
    chiave_.binario ? errore_binario(binario_.posizione(), cosa) : errore(cosa);
  }
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
    const std::string cosa = "point " + std::to_string(i) +
                             ": coordinates are not finite (NaN, infinite, "
                             "or beyond 1.8e308)";
    chiave_.binario ? errore_binario(binario_.posizione(), cosa) : errore(cosa);
  }
}

// The numbers left on the current line, at most massimo: one more is
// counted as massimo + 1.
int LettoreOff::numeri_riga(Numero *v, int massimo, Voce voce) {
  int k = 0;
  while (!testo_.fine_riga()) {
    // Tested before writing, so v needs room for massimo numbers and no more.
    if (k == massimo) return massimo + 1;
    // Asked before reale moves past the number.
    v[k].intero = testo_.e_intero();
    if (!testo_.reale(v[k].v))
      errore(voce.nome() + ": " + testo_.mostra() + " is not a number");
    ++k;
  }
  return k;
}

// Point i's place, and its normal if the file has normals, from numero,
// which gives the file's next number (named for an error message).
template <typename Numero>
void LettoreOff::luogo_e_normale(std::size_t i, Numero numero) {
  double xyz[3] = {0, 0, 0}, w = 1;
  for (std::size_t k = 0; k < coordinate_; ++k) {
    const double v = numero("a coordinate");
    if (chiave_.quattro && k + 1 == coordinate_)
      w = v;
    else if (k < 3)
      xyz[k] = v;
  }
  metti_punto(i, xyz, w);
  if (chiave_.n)
    for (int k = 0; k < 3; ++k) {
      const double v = numero("a normal's component");
      // A broken normal is no normal: the surface's own replaces it.
      punti_->normali[3 * i + k] = std::isfinite(v) ? v : 0.0;
    }
}

void LettoreOff::prepara_punti() {
  m_.posizioni.resize(3 * npunti_);
  if (chiave_.n) m_.normali.resize(3 * npunti_);
  if (chiave_.c) colori_.punti.resize(3 * npunti_);
}

void LettoreOff::punti_testo() {
  prepara_punti();
  for (std::size_t i = 0; i < npunti_; ++i) {
    punto_testo(i);
    percento_.segna(testo_.posizione());
  }
}

void LettoreOff::punto_testo(std::size_t i) {
  luogo_e_normale(i, [&](const char *cosa) { return numero_testo(i, cosa); });
  if (chiave_.c) {
    // The colour, 3 or 4 numbers, and the texture's 2, to the line end.
    Numero c[6];
    const int trovati = numeri_riga(c, 6, {"point", i});
    const int colore = trovati - (chiave_.st ? 2 : 0);
    if (colore != 3 && colore != 4)
      errore("point " + std::to_string(i) + " has " + std::to_string(trovati) +
             " numbers after its place" + (chiave_.n ? " and normal" : "") +
             ", where a colour of 3 or 4" +
             (chiave_.st ? " and 2 texture coordinates" : "") +
             " are expected");
    const bool interi = scala_255(c, colore);
    for (int k = 0; k < 3; ++k)
      (*colori_punti_)[3 * i + k] = componente(c[k].v, interi);
  } else if (chiave_.st) {
    numero_testo(i, "a texture coordinate");
    numero_testo(i, "a texture coordinate");
  }
}

void LettoreOff::indice(std::size_t f, std::int64_t v, bool tieni) {
  if (v < 0 || std::uint64_t(v) >= npunti_) {
    const std::string cosa =
        "face " + std::to_string(f) + " names point " + std::to_string(v) +
        (v < 0 ? ", and points are numbered from 0"
               : ", and the file has " + std::to_string(npunti_) + " points");
    // The index has just been read, so its own 4 bytes lie behind the position.
    chiave_.binario ? errore_binario(binario_.posizione() - 4, cosa)
                    : errore(cosa);
  }
  // Corners of a face with 1 or 2 are checked but not stored; left in angoli, they would run into
  // the next face.
  if (tieni) m_.angoli.push_back(std::uint32_t(v));
}

void LettoreOff::chiudi_faccia(std::size_t f, std::int64_t angoli) {
  // Nothing of such a face has been stored by indice, so counting it is enough.
  if (angoli < 3) {
    ++m_.facce_scartate;
    return;
  }
  if (m_.angoli.size() > MAX_INDICI) {
    const std::string cosa = "face " + std::to_string(f) +
                             ": too big, more corners than can be indexed";
    chiave_.binario ? errore_binario(binario_.posizione(), cosa) : errore(cosa);
  }
  m_.chiudi_faccia();
}

// A kept face's colour: none, a colour-map index, RGB or RGBA.
void LettoreOff::colore_faccia(const Numero *c, int quanti) {
  // The face just closed, so chiudi_faccia must come first. Its number in the mesh falls behind
  // the file's once a face is dropped: if face 0 has 2 corners, face 1 of the file is 0 here.
  const std::size_t g = m_.nfacce() - 1;
  if (quanti == 0) {
    colori_.senza_colore(g);
    return;
  }
  // The index itself is not used: the face is counted and stays without a colour.
  if (quanti == 1) {
    ++m_.facce_mappa;
    colori_.senza_colore(g);
    return;
  }
  const bool interi = scala_255(c, quanti);
  const float rgb[3] = {componente(c[0].v, interi), componente(c[1].v, interi),
                        componente(c[2].v, interi)};
  colori_.colora_faccia(g, rgb);
}

void LettoreOff::facce_testo() {
  m_.inizi.reserve(nfacce_ + 1);
  m_.angoli.reserve(std::min<std::uint64_t>(3 * nfacce_, n_ / 2));
  for (std::size_t f = 0; f < nfacce_; ++f) {
    faccia_testo(f);
    percento_.segna(testo_.posizione());
  }
  if (!testo_.finito()) errore(testo_.mostra() + " after the last face");
}

void LettoreOff::faccia_testo(std::size_t f) {
  const Voce voce{"face", f};
  const std::int64_t angoli = intero_testo(voce, "count of corners");
  if (angoli <= 0)
    errore(voce.nome() + " has " + std::to_string(angoli) + " corners");
  const auto resto = std::uint64_t(reinterpret_cast<const char *>(dati_) + n_ -
                                   testo_.posizione());
  if (std::uint64_t(angoli) > resto / 2 + 1)
    errore(voce.nome() + " has " + std::to_string(angoli) +
           " corners, more than the rest of the file holds");
  for (std::int64_t k = 0; k < angoli; ++k)
    indice(f, intero_testo(voce, "corner"), angoli >= 3);
  Numero c[5];
  const int quanti = numeri_riga(c, 4, voce);
  if (quanti == 2 || quanti > 4 || (quanti == 1 && !c[0].intero))
    errore(voce.nome() + " ends in " +
           (quanti > 4 ? std::string("more than 4") : std::to_string(quanti)) +
           (quanti == 1 ? " real number" : " numbers") +
           ", where a colour is nothing, one integer, or 3 or 4 numbers");
  chiudi_faccia(f, angoli);
  if (angoli >= 3) colore_faccia(c, quanti);
}

// The text's points and faces read in blocks on fili threads; false, with
// no face taken, when the file is to be read in one: when a record is not
// alone on a line of its own, or the file goes wrong anywhere.
bool LettoreOff::a_blocchi(unsigned fili) {
  // Points that begin on the line of the counts have no line of their own.
  if (!testo_.fine_riga()) return false;
  const std::vector<BloccoDiRighe> blocchi = blocchi_di_righe(
      testo_.posizione(), reinterpret_cast<const char *>(dati_) + n_, fili,
      true, [this] { prepara_punti(); });
  if (blocchi.size() < 2 ||
      blocchi.back().prima + blocchi.back().righe != npunti_ + nfacce_)
    return false;
  return leggi_blocchi(
      blocchi, nfacce_,
      [&](std::size_t i, FacceDiBlocco &facce) {
        LettoreOff l(*this, blocchi[i], blocchi.size());
        const bool letto = l.leggi_blocco(blocchi[i], i == 0);
        facce.m = std::move(l.m_);
        facce.colori = std::move(l.colori_);
        return letto;
      },
      m_, colori_);
}

// The records of block b, the points then the faces that its lines hold,
// each alone on its line, read as the whole file read in one reads them;
// false at a record that is not (split over lines, or beside another).
bool LettoreOff::leggi_blocco(const BloccoDiRighe &b, bool segna) {
  const std::size_t punti =
      b.prima < npunti_ ? std::min(npunti_ - b.prima, std::uint64_t(b.righe))
                        : 0;
  m_.inizi.reserve(b.righe - punti + 1);
  m_.angoli.reserve(3 * (b.righe - punti));
  for (std::size_t k = 0;; ++k) {
    testo_.salta();
    if (testo_.posizione() >= b.fine) return k == b.righe;
    const std::size_t r = b.prima + k;
    if (k == b.righe || r >= npunti_ + nfacce_) return false;
    const std::size_t riga = testo_.riga();
    if (r < npunti_)
      punto_testo(r);
    else
      faccia_testo(r - npunti_);
    if (!testo_.fine_riga() || testo_.riga() != riga) return false;
    if (segna) percento_.segna(testo_.posizione());
  }
}

void LettoreOff::punti_binari() {
  m_.posizioni.resize(3 * npunti_);
  if (chiave_.n) m_.normali.resize(3 * npunti_);
  if (chiave_.c) colori_.punti.resize(3 * npunti_);
  // The counts have checked that every point's numbers are there.
  for (std::size_t i = 0; i < npunti_; ++i) {
    luogo_e_normale(
        i, [&](const char *) { return double(binario_.leggi<float>()); });
    if (chiave_.c) {
      for (int k = 0; k < 3; ++k)
        colori_.punti[3 * i + k] = componente(binario_.leggi<float>(), false);
      binario_.leggi<float>();  // alpha
    }
    // Two reals of 4 bytes.
    if (chiave_.st) binario_.salta(8);
    percento_.segna(dati_ + binario_.posizione());
  }
}

void LettoreOff::facce_binarie() {
  m_.inizi.reserve(nfacce_ + 1);
  m_.angoli.reserve(std::min<std::uint64_t>(3 * nfacce_, n_ / 4));
  for (std::size_t f = 0; f < nfacce_; ++f) {
    const std::size_t dove = binario_.posizione();
    auto quale = [f] { return "face " + std::to_string(f); };
    // The check of the counts assumed one corner a face, so larger faces can still run past the
    // end, and each is checked again.
    if (binario_.resta() < 4)
      errore_binario(dove, "the file ends before " + quale());
    const std::int32_t angoli = binario_.leggi<std::int32_t>();
    if (angoli <= 0)
      errore_binario(dove,
                     quale() + " has " + std::to_string(angoli) + " corners");
    // The 1 added is the count of colour numbers after the corners, which can then be read without
    // a check: a triangle needs 16 bytes here. Dividing what is left avoids a product that could
    // overflow.
    if (binario_.resta() / 4 < std::uint64_t(angoli) + 1)
      errore_binario(dove,
                     quale() + " has " + std::to_string(angoli) +
                         " corners, more than the rest of the file holds");
    for (std::int32_t k = 0; k < angoli; ++k)
      indice(f, binario_.leggi<std::int32_t>(), angoli >= 3);
    const std::size_t dove_colore = binario_.posizione();
    const std::int32_t quanti = binario_.leggi<std::int32_t>();
    // Also keeps the loop below within the 4 places of c.
    if (quanti < 0 || quanti == 2 || quanti > 4)
      errore_binario(dove_colore,
                     quale() + " has a colour of " + std::to_string(quanti) +
                         " numbers, where 0, 1, 3 or 4 are allowed");
    if (binario_.resta() / 4 < std::uint64_t(quanti))
      errore_binario(dove_colore, "the file ends in the colour of " + quale());
    Numero c[4];
    // Marked as not integer, so scala_255 leaves binary colours on the scale of 0 to 1, like those
    // of binary points.
    for (std::int32_t k = 0; k < quanti; ++k)
      c[k] = {binario_.leggi<float>(), false};
    chiudi_faccia(f, angoli);
    if (angoli >= 3) colore_faccia(c, quanti);
    percento_.segna(dati_ + binario_.posizione());
  }
}

Maglia LettoreOff::leggi(unsigned fili, bool &in_blocchi) {
  intestazione();
  in_blocchi = false;
  if (chiave_.binario) {
    punti_binari();
    facce_binarie();
  } else if (fili > 1 && a_blocchi(fili)) {
    in_blocchi = true;
  } else {
    punti_testo();
    facce_testo();
  }
  if (m_.nfacce() == 0)
    throw ErroreFile(m_.facce_scartate > 0
                         ? "no faces: the file holds only points or lines"
                         : "no faces: the file has none");
  metti_colori(m_, colori_);
  return std::move(m_);
}

}  // namespace

bool inizia_come_off(const unsigned char *dati, std::size_t n) {
  Testo t(reinterpret_cast<const char *>(dati + lunghezza_bom(dati, n)),
          reinterpret_cast<const char *>(dati) + n, true, 1);
  const std::string_view w = t.parola();
  Chiave k;
  const std::size_t lunghezza = leggi_chiave(w, k);
  return lunghezza > 0 &&
         (lunghezza == w.size() || inizio_di_numero(w.substr(lunghezza)));
}

Maglia leggi_off(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili,
                 bool *in_blocchi) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  // Said before the reading, which may throw.
  bool letto = false;
  if (in_blocchi) *in_blocchi = false;
  return LettoreOff(dati, n, avanzamento)
      .leggi(blocchi_per(n, fili), in_blocchi ? *in_blocchi : letto);
}

}  // namespace lettore
