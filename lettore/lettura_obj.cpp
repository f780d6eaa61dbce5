#include "lettura_obj.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "accesso.h"
#include "fili.h"
#include "immagine.h"
#include "lettura_propria.h"
#include "scansione.h"

namespace lettore {

namespace {

constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;
constexpr std::uint32_t NESSUNO = ~0u;
// A corner's point that is a copy of a point of the file, named there
// with another normal: copy k until every point is known.
constexpr std::uint32_t COPIA = 1u << 31;
// The numbers a point's line may hold: x y z, with w, with r g b, with
// r g b a.
constexpr int MAX_NUMERI_PUNTO = 7;

// The lines of an OBJ or MTL file, one statement each: a line that ends
// in a backslash goes on in the next, and '#' starts a comment anywhere.
class Righe {
 public:
  // A piece of a file from its start when inizio, else from a line's
  // start.
  Righe(const unsigned char *dati, std::size_t n, bool inizio = true)
      : p_(reinterpret_cast<const char *>(dati)), fine_(p_ + n) {
    // A byte-order mark is no statement.
    if (inizio && n >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  }

  // Passes over blanks and joined line ends, to what is next on this
  // line: a word, the line's end, a comment, or the file's end.
  void bianchi() {
    while (p_ != fine_) {
      const char c = *p_;
      if (c == '\\' && continua(p_ + 1)) {
        p_ = std::find(p_, fine_, '\n') + 1;
        inizio_riga_ = p_;
        ++riga_;
      } else if (c == '\n' || !bianco(c)) {
        return;
      } else {
        ++p_;
      }
    }
  }
  // Whether the statement ends here.
  bool fine_riga() {
    bianchi();
    return p_ == fine_ || *p_ == '\n' || *p_ == '#';
  }
  // Past the end of this statement, to the next line.
  void prossima_riga() {
    for (;;) {
      const void *a = std::memchr(p_, '\n', std::size_t(fine_ - p_));
      if (!a) {
        p_ = fine_;
        return;
      }
      const char *q = static_cast<const char *>(a);
      const bool unita = unita_con_la_seguente(q);
      ++riga_;
      p_ = inizio_riga_ = q + 1;
      if (!unita) break;
    }
  }
  // Passes over empty lines and comments; true at the file's end.
  bool finito() {
    for (;;) {
      bianchi();
      if (p_ == fine_) return true;
      if (*p_ != '\n' && *p_ != '#') break;
      prossima_riga();
    }
    return false;
  }
  // The next word on the line, up to a blank or a comment.
  std::string_view parola() {
    bianchi();
    const char *q = p_;
    while (q != fine_ && !delimita(q)) ++q;
    std::string_view w(p_, std::size_t(q - p_));
    p_ = q;
    return w;
  }
  // The rest of the statement, blanks at either end left out: a name.
  std::string_view resto() {
    bianchi();
    const char *q = p_;
    while (q != fine_ && *q != '\n' && *q != '#') ++q;
    const char *e = q;
    while (e != p_ && bianco(e[-1])) --e;
    std::string_view w(p_, std::size_t(e - p_));
    p_ = q;
    return w;
  }
  bool reale(double &v) {
    if (fine_riga()) return false;
    const char *dopo;
    if (!reale_da(p_, fine_, v, dopo) || !delimita(dopo)) return false;
    p_ = dopo;
    return true;
  }
  // An integer at the cursor, with no blank before it.
  bool intero_qui(std::int64_t &v) {
    const char *q = p_ != fine_ && *p_ == '+' ? p_ + 1 : p_;
    auto [dopo, errore] = std::from_chars(q, fine_, v);
    if (errore != std::errc()) return false;
    p_ = dopo;
    return true;
  }
  bool dopo_barra() {
    if (p_ == fine_ || *p_ != '/') return false;
    ++p_;
    return true;
  }
  // Whether the cursor is at the end of a word.
  bool a_fine_parola() const { return p_ == fine_ || delimita(p_); }
  // The next word as an error message shows it.
  std::string mostra() {
    const char *prima = p_;
    const std::string_view w = parola();
    p_ = prima;
    if (w.empty()) return "the end of the line";
    return citazione(w);
  }

  std::size_t riga() const { return riga_; }
  const char *posizione() const { return p_; }
  void vai(const char *p) { p_ = p; }

 private:
  // Whether a backslash's line goes on in the next: nothing but blanks
  // up to the line end after it.
  bool continua(const char *q) const {
    while (q != fine_ && *q != '\n' && bianco(*q)) ++q;
    return q != fine_ && *q == '\n';
  }
  // Whether the line that ends at the line end q ends in a backslash
  // outside a comment, which ends at its line.
  bool unita_con_la_seguente(const char *q) const {
    const char *e = q;
    while (e != inizio_riga_ && bianco(e[-1])) --e;
    if (e == inizio_riga_ || e[-1] != '\\') return false;
    return std::memchr(inizio_riga_, '#', std::size_t(e - inizio_riga_)) ==
           nullptr;
  }
  bool delimita(const char *q) const {
    return q == fine_ || bianco(*q) || *q == '#' ||
           (*q == '\\' && continua(q + 1));
  }

  const char *p_, *fine_;
  const char *inizio_riga_ = p_;
  std::size_t riga_ = 1;
};

struct Colore {
  float rgb[3];
};

// The Kd and map_Kd of every material of a library, by name; a name
// defined again takes the later ones.
void leggi_materiali(const std::vector<unsigned char> &dati,
                     std::unordered_map<std::string, Colore> &colori,
                     std::unordered_map<std::string, std::string> &immagini) {
  Righe r(dati.data(), dati.size());
  std::string corrente;
  bool in_materiale = false;
  while (!r.finito()) {
    const std::string_view w = r.parola();
    if (w == "newmtl") {
      corrente = std::string(r.resto());
      in_materiale = true;
    } else if (w == "Kd" && in_materiale) {
      // One number is grey; "Kd spectral" and "Kd xyz" are not RGB.
      double v[3];
      int k = 0;
      while (k < 3 && r.reale(v[k])) ++k;
      if (k == 1) v[1] = v[2] = v[0];
      if (k == 1 || k == 3)
        colori[corrente] = {{componente(v[0], false), componente(v[1], false),
                             componente(v[2], false)}};
    } else if (w == "map_Kd" && in_materiale) {
      // Options (-s 1 1 1, -clamp on, ...) come before the file's name.
      std::string_view nome;
      for (std::string_view p = r.parola(); !p.empty(); p = r.parola())
        nome = p;
      if (!nome.empty()) immagini[corrente] = std::string(nome);
    }
    r.prossima_riga();
  }
}

// An index as the file writes it, and the line it is on.
struct Avanti {
  std::int64_t scritto = 0;
  std::size_t riga = 0, faccia = 0;
  const char *elemento = "face";  // or "line"
};

// The statements of a piece of a file that the pieces after it count on.
struct Conti {
  std::size_t punti = 0, normali = 0, uv = 0, facce = 0;
};

class LettoreObj {
 public:
  LettoreObj(const unsigned char *dati, std::size_t n, int cartella,
             flusso::Avanzamento &a)
      : righe_(dati, n), cartella_(cartella), percento_(a, dati, n) {}
  // A block of the file, from a line's start to just after a line's end,
  // read on a thread of its own after the points and normals of the
  // blocks before it (prima): its points, normals and faces are kept as
  // they are to be taken in, in room made for as many as it has (propri);
  // the files it names are not read.
  LettoreObj(const unsigned char *dati, std::size_t n, flusso::Avanzamento &a,
             bool primo, const Conti &prima, const Conti &propri)
      : righe_(dati, n, primo),
        cartella_(-1),
        percento_(a, dati, n),
        in_blocco_(true),
        segna_(primo),
        npunti_(prima.punti),
        normali_prima_(prima.normali),
        uv_prima_(prima.uv) {
    m_.posizioni.reserve(3 * propri.punti);
    m_.inizi.reserve(propri.facce + 1);
    // Most faces are triangles; more corners grow the room.
    m_.angoli.reserve(3 * propri.facce);
  }

  Maglia leggi();
  // What leggi does in two: its statements read, then the mesh made.
  void leggi_righe();
  Maglia chiudi();
  // The blocks, read each on its own, taken in in their order; false
  // when only the whole file read in one can tell what they make.
  bool prendi(std::vector<LettoreObj> &blocchi);

 private:
  void punto();
  void normale();
  void coordinata();
  void faccia();
  void linea();
  void usa_materiale();
  void libreria();
  void leggi_libreria(const std::string &nome);
  std::size_t nnormali() const { return normali_prima_ + normali_.size() / 3; }
  std::size_t nuv() const { return uv_prima_ + uv_.size() / 2; }
  std::uint32_t angolo(std::size_t f);
  std::uint32_t indice(std::int64_t v, std::size_t f, std::size_t quanti,
                       const char *cosa, Avanti &avanti,
                       const char *elemento = "face");
  std::uint32_t con_normale(std::uint32_t p, std::uint32_t n);
  void controlla_avanti(const Avanti &a, std::size_t quanti,
                        const char *cosa) const;
  void chiudi_punti();
  std::vector<unsigned char> chiudi_uv();
  void chiudi_colori(const std::vector<unsigned char> &tessute);
  [[noreturn]] void errore(const std::string &cosa) const;
  [[noreturn]] void errore(std::size_t riga, const std::string &cosa) const;

  Righe righe_;
  int cartella_;
  Percento percento_;
  bool in_blocco_ = false, segna_ = true;
  Maglia m_;
  std::size_t npunti_ = 0;
  // In a block: the normals and texture coordinates of the blocks
  // before it, the corners that name a normal, in their order (those of
  // faces left out too, which name it for their point all the same), and
  // the libraries it names.
  std::size_t normali_prima_ = 0, uv_prima_ = 0;
  struct ConNormale {
    std::uint32_t punto, normale;
    std::uint32_t angolo;  // of the block's, or NESSUNO: left out
  };
  std::vector<ConNormale> con_normali_;
  std::vector<std::string> librerie_nominate_;
  // The points' colours as written, while every point has one.
  std::vector<float> colori_punti_;
  bool punti_senza_colore_ = false;
  // The first point of each object or group: each is on a colour scale
  // of its own.
  std::vector<std::size_t> pezzi_{0};
  std::vector<double> normali_;  // of the vn lines
  std::vector<float> uv_;        // of the vt lines, u and v
  // Once a corner names texture coordinates: each corner's vt, or NESSUNO.
  std::vector<std::uint32_t> vt_angoli_;
  bool vt_nominate_ = false;
  // Once a face names a normal: the one each point was named with first.
  std::vector<std::uint32_t> normale_di_;
  bool normali_nominate_ = false;
  // The copies: of point, with normal, each.
  std::unordered_map<std::uint64_t, std::uint32_t> copie_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> fonti_copie_;
  // The largest index that named what was not yet read.
  Avanti punto_avanti_, normale_avanti_, uv_avanti_;
  // Faces from each usemtl on, and the material they name.
  std::vector<std::pair<std::size_t, std::uint32_t>> tratti_;
  std::unordered_map<std::string, std::uint32_t> materiali_;
  std::vector<std::string> nomi_materiali_;
  std::unordered_map<std::string, Colore> colori_materiali_;
  std::unordered_map<std::string, std::string> immagini_materiali_;
  ImmaginiDelFile immagini_;
  std::vector<std::string> librerie_;
  std::size_t facce_lette_ = 0;  // of every number of corners
  std::size_t linee_lette_ = 0;
};

void LettoreObj::errore(const std::string &cosa) const {
  errore(righe_.riga(), cosa);
}

void LettoreObj::errore(std::size_t riga, const std::string &cosa) const {
  throw ErroreFile("OBJ, line " + std::to_string(riga) + ": " + cosa);
}

void LettoreObj::punto() {
  double v[MAX_NUMERI_PUNTO + 1];
  int k = 0;
  const auto nome = [&] { return "point " + std::to_string(npunti_ + 1); };
  const char *ATTESI =
      ", where 3 (x y z), 4 (and w), 6 (and r g b) or 7 (and r g b a) are "
      "expected";
  while (!righe_.fine_riga()) {
    if (k == MAX_NUMERI_PUNTO)
      errore(nome() + " has more than 7 numbers" + ATTESI);
    if (!righe_.reale(v[k]))
      errore(nome() + ": " + righe_.mostra() + " is not a number");
    ++k;
  }
  if (k != 3 && k != 4 && k != 6 && k != 7)
    errore(nome() + " has " + std::to_string(k) + " numbers" + ATTESI);
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
    errore(nome() +
           ": coordinates are not finite (NaN, infinite, or beyond 1.8e308)");
  if (npunti_ >= MAX_INDICI)
    errore(nome() + ": too big, more points than can be indexed");
  m_.posizioni.insert(m_.posizioni.end(), v, v + 3);
  const bool colore = k >= 6;
  if (colore && !punti_senza_colore_) {
    colori_punti_.insert(colori_punti_.end(), v + 3, v + 6);
  } else {
    // Colours only some points have colour none.
    punti_senza_colore_ = true;
    colori_punti_.clear();
  }
  if (normali_nominate_) normale_di_.push_back(NESSUNO);
  ++npunti_;
}

void LettoreObj::normale() {
  double v[3];
  for (double &c : v)
    if (!righe_.reale(c))
      errore("normal " + std::to_string(nnormali() + 1) + ": " +
             righe_.mostra() + " where a component is expected");
  if (!righe_.fine_riga())
    errore("normal " + std::to_string(nnormali() + 1) +
           " has more than 3 components");
  // A broken normal is no normal: the surface's own replaces it.
  for (double c : v) normali_.push_back(std::isfinite(c) ? c : 0.0);
}

// The 0-based index of what v names among the quanti read so far; an
// index past them is kept, and checked once the file is read.
std::uint32_t LettoreObj::indice(std::int64_t v, std::size_t f,
                                 std::size_t quanti, const char *cosa,
                                 Avanti &avanti, const char *elemento) {
  if (v > 0 && std::uint64_t(v) <= quanti) return std::uint32_t(v - 1);
  const auto detto = [&] {
    return std::string(elemento) + " " + std::to_string(f + 1) + " names " +
           cosa + " " + std::to_string(v);
  };
  if (v == 0) errore(detto() + ", and they are numbered from 1");
  if (v < 0) {
    // Counted back from the last read.
    if (std::uint64_t(-(v + 1)) >= quanti)
      errore(detto() + ", and " + std::to_string(quanti) + " come before it");
    return static_cast<std::uint32_t>(std::int64_t(quanti) + v);
  }
  if (std::uint64_t(v) > MAX_INDICI)
    errore(detto() + ", more than can be indexed");
  if (v > avanti.scritto) avanti = {v, righe_.riga(), f, elemento};
  return static_cast<std::uint32_t>(v - 1);
}

// The point of a corner at point p named with normal n.
std::uint32_t LettoreObj::con_normale(std::uint32_t p, std::uint32_t n) {
  if (!normali_nominate_) {
    normali_nominate_ = true;
    normale_di_.assign(npunti_, NESSUNO);
  }
  if (p < npunti_) {
    std::uint32_t &prima = normale_di_[p];
    if (prima == NESSUNO) prima = n;
    if (prima == n) return p;
  }
  const auto chiave = std::uint64_t(p) << 32 | n;
  const auto [dove, nuova] = copie_.try_emplace(
      chiave, static_cast<std::uint32_t>(fonti_copie_.size()));
  if (nuova) fonti_copie_.emplace_back(p, n);
  return COPIA | dove->second;
}

// One corner: v, v/vt, v//vn or v/vt/vn.
std::uint32_t LettoreObj::angolo(std::size_t f) {
  const char *inizio = righe_.posizione();
  auto guasto = [&] {
    righe_.vai(inizio);
    errore("face " + std::to_string(f + 1) + ": " + righe_.mostra() +
           " is no corner (v, v/vt, v//vn or v/vt/vn)");
  };
  std::int64_t v = 0, vt = 0, vn = 0;
  if (!righe_.intero_qui(v)) guasto();
  if (righe_.dopo_barra()) {
    if (!righe_.dopo_barra()) {
      if (!righe_.intero_qui(vt)) guasto();
      if (righe_.dopo_barra() && !righe_.a_fine_parola() &&
          !righe_.intero_qui(vn))
        guasto();
    } else if (!righe_.intero_qui(vn)) {
      guasto();
    }
  }
  if (!righe_.a_fine_parola()) guasto();
  const std::uint32_t p = indice(v, f, npunti_, "point", punto_avanti_);
  if (vt != 0 && !vt_nominate_) {
    vt_nominate_ = true;
    vt_angoli_.assign(m_.angoli.size(), NESSUNO);
  }
  if (vt_nominate_)
    vt_angoli_.push_back(
        vt == 0 ? NESSUNO
                : indice(vt, f, nuv(), "texture coordinate", uv_avanti_));
  if (vn == 0) return p;
  const std::uint32_t n = indice(vn, f, nnormali(), "normal", normale_avanti_);
  if (!in_blocco_) return con_normale(p, n);
  // Which point the corner takes depends on every corner before it.
  con_normali_.push_back({p, n, static_cast<std::uint32_t>(m_.angoli.size())});
  return p;
}

void LettoreObj::faccia() {
  const std::size_t f = facce_lette_++;
  const std::size_t base = m_.angoli.size();
  while (!righe_.fine_riga()) m_.angoli.push_back(angolo(f));
  if (m_.angoli.size() - base < 3) {
    m_.angoli.resize(base);
    for (auto c = con_normali_.rbegin();
         c != con_normali_.rend() && c->angolo != NESSUNO && c->angolo >= base;
         ++c)
      c->angolo = NESSUNO;
    if (vt_nominate_) vt_angoli_.resize(base);
    ++m_.facce_scartate;
    return;
  }
  if (m_.angoli.size() > MAX_INDICI)
    errore("face " + std::to_string(f + 1) +
           ": too big, more corners than can be indexed");
  m_.chiudi_faccia();
}

// A polyline, v or v/vt at each point: a segment between each point and
// the next. Shown only by a file without faces.
void LettoreObj::linea() {
  const std::size_t l = linee_lette_++;
  std::uint32_t prima = 0;
  for (bool una = false; !righe_.fine_riga(); una = true) {
    const char *inizio = righe_.posizione();
    std::int64_t v = 0, vt = 0;
    bool buono = righe_.intero_qui(v);
    if (buono && righe_.dopo_barra()) buono = righe_.intero_qui(vt);
    if (!buono || !righe_.a_fine_parola()) {
      righe_.vai(inizio);
      errore("line " + std::to_string(l + 1) + ": " + righe_.mostra() +
             " is no point of a line (v or v/vt)");
    }
    const std::uint32_t p =
        indice(v, l, npunti_, "point", punto_avanti_, "line");
    if (una) m_.segmenti.insert(m_.segmenti.end(), {prima, p});
    prima = p;
  }
}

// u [v [w]]: a missing v is 0, w shows nothing here. Coordinates that
// are no numbers lay the image at its corner rather than refuse a file
// whose shape is whole.
void LettoreObj::coordinata() {
  double v[3] = {0, 0, 0};
  int k = 0;
  while (k < 3 && righe_.reale(v[k])) ++k;
  for (int c = 0; c < 2; ++c) {
    const double x = std::isfinite(v[c]) ? v[c] : 0.0;
    uv_.push_back(
        static_cast<float>(std::clamp(x, -flusso::MAX_UV, flusso::MAX_UV)));
  }
}

void LettoreObj::usa_materiale() {
  const std::string nome(righe_.resto());
  const auto [dove, nuovo] = materiali_.try_emplace(
      nome, static_cast<std::uint32_t>(nomi_materiali_.size()));
  if (nuovo) nomi_materiali_.push_back(nome);
  tratti_.emplace_back(m_.nfacce(), dove->second);
}

// A library, read once however often it is named. A name of several
// words that is no file is taken as several names.
void LettoreObj::libreria() {
  const std::string nome(righe_.resto());
  if (in_blocco_)
    librerie_nominate_.push_back(nome);
  else
    leggi_libreria(nome);
}

void LettoreObj::leggi_libreria(const std::string &nome) {
  for (const std::string &l : librerie_)
    if (l == nome) return;
  librerie_.push_back(nome);
  std::vector<unsigned char> dati;
  std::string rifiuto;
  if (leggi_accanto(cartella_, nome, dati, rifiuto)) {
    leggi_materiali(dati, colori_materiali_, immagini_materiali_);
    return;
  }
  std::vector<std::string> nomi;
  for (std::size_t i = 0; i < nome.size();) {
    std::size_t j = i;
    while (j < nome.size() && !bianco(nome[j])) ++j;
    if (j > i) nomi.push_back(nome.substr(i, j - i));
    i = j + 1;
  }
  if (nomi.size() < 2) {
    std::fprintf(stderr, "not opened: %s\n", rifiuto.c_str());
    return;
  }
  for (const std::string &n : nomi) {
    if (leggi_accanto(cartella_, n, dati, rifiuto))
      leggi_materiali(dati, colori_materiali_, immagini_materiali_);
    else
      std::fprintf(stderr, "not opened: %s\n", rifiuto.c_str());
  }
}

void LettoreObj::controlla_avanti(const Avanti &a, std::size_t quanti,
                                  const char *cosa) const {
  if (a.scritto == 0 || std::uint64_t(a.scritto) <= quanti) return;
  errore(a.riga, std::string(a.elemento) + " " + std::to_string(a.faccia + 1) +
                     " names " + cosa + " " + std::to_string(a.scritto) +
                     ", and the file has " + std::to_string(quanti) + " " +
                     cosa + (quanti == 1 ? "" : "s"));
}

// The copies' points after the file's, and the normals of all.
void LettoreObj::chiudi_punti() {
  controlla_avanti(punto_avanti_, npunti_, "point");
  controlla_avanti(normale_avanti_, normali_.size() / 3, "normal");
  if (fonti_copie_.empty() && !normali_nominate_) return;
  const std::size_t copie = fonti_copie_.size();
  if (npunti_ + copie > MAX_INDICI)
    throw ErroreFile("too big: more points than can be indexed");
  for (std::uint32_t &a : m_.angoli)
    if (a & COPIA) a = static_cast<std::uint32_t>(npunti_ + (a & ~COPIA));
  m_.posizioni.resize(3 * (npunti_ + copie));
  m_.normali.assign(3 * (npunti_ + copie), 0.0);
  auto metti_normale = [&](std::size_t p, std::uint32_t n) {
    if (n != NESSUNO) std::copy_n(&normali_[3 * n], 3, &m_.normali[3 * p]);
  };
  for (std::size_t p = 0; p < npunti_; ++p) metti_normale(p, normale_di_[p]);
  for (std::size_t k = 0; k < copie; ++k) {
    const auto [p, n] = fonti_copie_[k];
    std::copy_n(&m_.posizioni[3 * std::size_t(p)], 3,
                &m_.posizioni[3 * (npunti_ + k)]);
    metti_normale(npunti_ + k, n);
  }
}

// The faces' colours: their points' where every point has one (each
// object's on the scale of 0 to 255 when one of its numbers is above 1),
// else their materials'.
void LettoreObj::chiudi_colori(const std::vector<unsigned char> &tessute) {
  ColoriLetti c;
  if (!punti_senza_colore_ && npunti_ > 0) {
    c.punti.resize(3 * m_.npunti());
    pezzi_.push_back(npunti_);
    for (std::size_t i = 0; i + 1 < pezzi_.size(); ++i) {
      const std::size_t da = 3 * pezzi_[i], a = 3 * pezzi_[i + 1];
      float massimo = 0;
      for (std::size_t k = da; k < a; ++k)
        massimo = std::fmax(massimo, colori_punti_[k]);
      for (std::size_t k = da; k < a; ++k)
        c.punti[k] = componente(colori_punti_[k], massimo > 1);
    }
    for (std::size_t k = 0; k < fonti_copie_.size(); ++k)
      std::copy_n(&c.punti[3 * std::size_t(fonti_copie_[k].first)], 3,
                  &c.punti[3 * (npunti_ + k)]);
  } else if (!tratti_.empty()) {
    std::size_t t = 0;
    const Colore *colore = nullptr;
    // A face that shows an image and whose material gives no Kd shows the
    // image as it is.
    static const Colore BIANCO = {{1, 1, 1}};
    for (std::size_t f = 0; f < m_.nfacce(); ++f) {
      for (; t < tratti_.size() && tratti_[t].first == f; ++t) {
        const auto dove =
            colori_materiali_.find(nomi_materiali_[tratti_[t].second]);
        colore = dove == colori_materiali_.end() ? nullptr : &dove->second;
      }
      if (colore || (!tessute.empty() && tessute[f]))
        c.colora_faccia(f, colore ? colore->rgb : BIANCO.rgb);
      else
        c.senza_colore(f);
    }
  }
  metti_colori(m_, c);
}

// Each corner's texture coordinates where its face's material names an
// image that is shown and every corner of the face names coordinates;
// of each face, whether it shows an image.
std::vector<unsigned char> LettoreObj::chiudi_uv() {
  controlla_avanti(uv_avanti_, uv_.size() / 2, "texture coordinate");
  if (!vt_nominate_ || immagini_materiali_.empty()) return {};
  // Of each face, 1 and the number of the image it shows, or 0.
  std::vector<unsigned char> tessute(m_.nfacce(), 0);
  bool una = false;
  std::size_t t = 0;
  const std::string *immagine = nullptr;
  for (std::size_t f = 0; f < m_.nfacce(); ++f) {
    for (; t < tratti_.size() && tratti_[t].first == f; ++t) {
      const auto dove =
          immagini_materiali_.find(nomi_materiali_[tratti_[t].second]);
      immagine = dove == immagini_materiali_.end() ? nullptr : &dove->second;
    }
    if (!immagine) continue;
    bool tutti = true;
    for (std::uint32_t k = m_.inizi[f]; k < m_.inizi[f + 1]; ++k)
      tutti = tutti && vt_angoli_[k] != NESSUNO;
    if (!tutti) {
      immagini_.non_mostrata(*immagine,
                             "its faces give no texture coordinates");
      continue;
    }
    const auto leggi = [&](const std::string &n, Immagine &i, std::string &p) {
      return leggi_immagine_accanto(cartella_, n, i, p);
    };
    const int k = immagini_.indice(*immagine, leggi);
    if (k < 0) continue;
    tessute[f] = static_cast<unsigned char>(1 + k);
    una = true;
  }
  if (!una) return {};
  m_.uv.assign(PASSO_UV * m_.angoli.size(), 0.0f);
  for (std::size_t f = 0; f < m_.nfacce(); ++f)
    for (std::uint32_t k = m_.inizi[f]; k < m_.inizi[f + 1]; ++k) {
      float *d = &m_.uv[PASSO_UV * k];
      if (!tessute[f]) {
        d[0] = SENZA_UV;
        continue;
      }
      std::copy_n(&uv_[2 * std::size_t(vt_angoli_[k])], 2, d);
      d[2] = static_cast<float>(tessute[f] - 1);
    }
  m_.tessiture = std::move(immagini_.immagini);
  return tessute;
}

void LettoreObj::leggi_righe() {
  while (!righe_.finito()) {
    const std::string_view w = righe_.parola();
    if (w == "v") {
      punto();
    } else if (w == "vn") {
      normale();
    } else if (w == "vt") {
      coordinata();
    } else if (w == "f" || w == "fo") {
      faccia();
    } else if (w == "o" || w == "g") {
      if (pezzi_.back() != npunti_) pezzi_.push_back(npunti_);
    } else if (w == "usemtl") {
      usa_materiale();
    } else if (w == "mtllib") {
      libreria();
    } else if (w == "l") {
      linea();
      ++m_.facce_scartate;
    } else if (w == "p") {
      ++m_.facce_scartate;
    }
    // Every other statement (smoothing groups, curves and surfaces)
    // shows nothing here.
    righe_.prossima_riga();
    if (segna_) percento_.segna(righe_.posizione());
  }
}

Maglia LettoreObj::leggi() {
  leggi_righe();
  return chiudi();
}

Maglia LettoreObj::chiudi() {
  // Without faces, the file's lines, or else its points, are what it
  // shows.
  if (m_.nfacce() == 0 && npunti_ == 0)
    throw ErroreFile("no faces: the file has none");
  if (m_.nfacce() > 0) m_.segmenti = std::vector<std::uint32_t>();
  chiudi_punti();
  chiudi_colori(chiudi_uv());
  return std::move(m_);
}

// The statements of a block that the blocks after it count on.
Conti conta(const unsigned char *dati, std::size_t n, bool primo) {
  Righe r(dati, n, primo);
  Conti c;
  while (!r.finito()) {
    const std::string_view w = r.parola();
    if (w == "v")
      ++c.punti;
    else if (w == "vn")
      ++c.normali;
    else if (w == "vt")
      ++c.uv;
    else if (w == "f" || w == "fo")
      ++c.facce;
    r.prossima_riga();
  }
  return c;
}

bool LettoreObj::prendi(std::vector<LettoreObj> &blocchi) {
  const std::size_t nb = blocchi.size();
  std::vector<std::size_t> punti(nb + 1, 0), angoli(nb + 1, 0),
      facce(nb + 1, 0);
  for (std::size_t i = 0; i < nb; ++i) {
    const LettoreObj &b = blocchi[i];
    if (b.punto_avanti_.scritto != 0 || b.normale_avanti_.scritto != 0 ||
        b.uv_avanti_.scritto != 0)
      return false;
    punti[i + 1] = punti[i] + b.m_.npunti();
    angoli[i + 1] = angoli[i] + b.m_.angoli.size();
    facce[i + 1] = facce[i] + b.m_.nfacce();
  }
  if (angoli[nb] > MAX_INDICI) return false;
  m_.posizioni.resize(3 * punti[nb]);
  m_.angoli.resize(angoli[nb]);
  m_.inizi.resize(facce[nb] + 1);
  in_parallelo(nb, [&](std::size_t i) {
    const Maglia &b = blocchi[i].m_;
    std::copy(b.posizioni.begin(), b.posizioni.end(),
              m_.posizioni.begin() + std::ptrdiff_t(3 * punti[i]));
    std::copy(b.angoli.begin(), b.angoli.end(),
              m_.angoli.begin() + std::ptrdiff_t(angoli[i]));
    for (std::size_t f = 0; f < b.nfacce(); ++f)
      m_.inizi[facce[i] + f + 1] =
          static_cast<std::uint32_t>(angoli[i] + b.inizi[f + 1]);
  });
  npunti_ = punti[nb];
  for (std::size_t i = 0; i < nb; ++i) {
    LettoreObj &b = blocchi[i];
    normali_.insert(normali_.end(), b.normali_.begin(), b.normali_.end());
    uv_.insert(uv_.end(), b.uv_.begin(), b.uv_.end());
    m_.segmenti.insert(m_.segmenti.end(), b.m_.segmenti.begin(),
                       b.m_.segmenti.end());
    // Every corner names its texture coordinates, or none, once any has.
    if (b.vt_nominate_ && !vt_nominate_) {
      vt_nominate_ = true;
      vt_angoli_.assign(angoli[i], NESSUNO);
    }
    if (b.vt_nominate_)
      vt_angoli_.insert(vt_angoli_.end(), b.vt_angoli_.begin(),
                        b.vt_angoli_.end());
    else if (vt_nominate_)
      vt_angoli_.resize(angoli[i + 1], NESSUNO);
    // The corners that name a normal, in their order, as they were read.
    for (const ConNormale &c : b.con_normali_) {
      const std::uint32_t q = con_normale(c.punto, c.normale);
      if (c.angolo != NESSUNO) m_.angoli[angoli[i] + c.angolo] = q;
    }
    punti_senza_colore_ = punti_senza_colore_ || b.punti_senza_colore_;
    if (punti_senza_colore_)
      colori_punti_.clear();
    else
      colori_punti_.insert(colori_punti_.end(), b.colori_punti_.begin(),
                           b.colori_punti_.end());
    for (const std::size_t p : b.pezzi_)
      if (p > pezzi_.back()) pezzi_.push_back(p);
    for (const auto &[f, k] : b.tratti_) {
      const auto [dove, nuovo] = materiali_.try_emplace(
          b.nomi_materiali_[k],
          static_cast<std::uint32_t>(nomi_materiali_.size()));
      if (nuovo) nomi_materiali_.push_back(b.nomi_materiali_[k]);
      tratti_.emplace_back(facce[i] + f, dove->second);
    }
    for (const std::string &l : b.librerie_nominate_) leggi_libreria(l);
    m_.facce_scartate += b.m_.facce_scartate;
  }
  return true;
}

// Bytes a block holds at the least, when the file is read on threads.
constexpr std::size_t MIN_BYTE_BLOCCO = 1 << 22;

// Just after the first line end at or after da whose line does not go on
// in the next (it ends in no backslash outside a comment), or fine.
const unsigned char *dopo_una_riga(const unsigned char *inizio,
                                   const unsigned char *da,
                                   const unsigned char *fine) {
  for (;;) {
    const void *a = std::memchr(da, '\n', std::size_t(fine - da));
    if (!a) return fine;
    const auto *q = static_cast<const unsigned char *>(a);
    const unsigned char *riga = q;
    while (riga != inizio && riga[-1] != '\n') --riga;
    const unsigned char *e = q;
    while (e != riga && bianco(char(e[-1]))) --e;
    if (e == riga || e[-1] != '\\' ||
        std::memchr(riga, '#', std::size_t(e - riga)) != nullptr)
      return q + 1;
    da = q + 1;
  }
}

// The file cut after lines' ends into blocks, each read on a thread of
// its own once the points and normals before each are counted, then
// taken in in their order by tutto, the file's reader; false, for the
// file to be read in one, when it goes wrong anywhere or names what is
// read after.
bool a_blocchi(const unsigned char *dati, std::size_t n,
               flusso::Avanzamento &avanzamento, unsigned fili,
               LettoreObj &tutto) {
  const unsigned char *fine = dati + n;
  std::vector<const unsigned char *> tagli = {dati};
  for (unsigned i = 1; i < fili; ++i) {
    const unsigned char *t = dopo_una_riga(dati, dati + n * i / fili, fine);
    if (t > tagli.back() && t < fine) tagli.push_back(t);
  }
  tagli.push_back(fine);
  const std::size_t nb = tagli.size() - 1;
  if (nb < 2) return false;
  std::vector<Conti> propri(nb), prima(nb);
  std::vector<LettoreObj> blocchi;
  try {
    in_parallelo(nb, [&](std::size_t i) {
      propri[i] = conta(tagli[i], std::size_t(tagli[i + 1] - tagli[i]), i == 0);
    });
    for (std::size_t i = 1; i < nb; ++i) {
      prima[i].punti = prima[i - 1].punti + propri[i - 1].punti;
      prima[i].normali = prima[i - 1].normali + propri[i - 1].normali;
      prima[i].uv = prima[i - 1].uv + propri[i - 1].uv;
    }
    blocchi.reserve(nb);
    for (std::size_t i = 0; i < nb; ++i)
      blocchi.emplace_back(tagli[i], std::size_t(tagli[i + 1] - tagli[i]),
                           avanzamento, i == 0, prima[i], propri[i]);
    in_parallelo(nb, [&](std::size_t i) { blocchi[i].leggi_righe(); });
  } catch (const ErroreFile &) {
    return false;
  }
  return tutto.prendi(blocchi);
}

}  // namespace

Maglia leggi_obj(const unsigned char *dati, std::size_t n, int cartella,
                 flusso::Avanzamento &avanzamento, unsigned fili,
                 bool *in_blocchi) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  // A byte-order mark would otherwise hide the first statement.
  const std::size_t bom = lunghezza_bom(dati, n);
  dati += bom;
  n -= bom;
  fili = fili_per(n, MIN_BYTE_BLOCCO, fili);
  if (fili > 1) {
    LettoreObj tutto(dati, n, cartella, avanzamento);
    const bool letto = a_blocchi(dati, n, avanzamento, fili, tutto);
    if (in_blocchi) *in_blocchi = letto;
    if (letto) return tutto.chiudi();
  } else if (in_blocchi) {
    *in_blocchi = false;
  }
  return LettoreObj(dati, n, cartella, avanzamento).leggi();
}

}  // namespace lettore
