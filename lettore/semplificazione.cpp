#include "semplificazione.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include "facce.h"
#include "fili.h"
#include "flusso.h"
#include "parametri.h"

namespace lettore {

namespace {

// The box of points, three floats each: exact, in any order it is taken,
// so taken on threads.
struct Scatola {
  float minimo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float massimo[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

Scatola scatola_di(const Posizioni &posizioni) {
  const std::size_t n = posizioni.size() / 3;
  std::vector<Scatola> parti(pezzi(n));
  a_pezzi(n, [&](std::size_t p, std::size_t da, std::size_t a) {
    Scatola q;
    for (std::size_t i = da; i < a; ++i)
      for (int k = 0; k < 3; ++k) {
        q.minimo[k] = std::min(q.minimo[k], posizioni[3 * i + k]);
        q.massimo[k] = std::max(q.massimo[k], posizioni[3 * i + k]);
      }
    parti[p] = q;
  });
  Scatola s;
  for (const Scatola &q : parti)
    for (int k = 0; k < 3; ++k) {
      s.minimo[k] = std::min(s.minimo[k], q.minimo[k]);
      s.massimo[k] = std::max(s.massimo[k], q.massimo[k]);
    }
  return s;
}

}  // namespace

bool entra(std::size_t punti, std::size_t facce, std::size_t max_punti) {
  return punti <= max_punti &&
         facce <= static_cast<std::size_t>(flusso::MAX_FACCE_FLUSSO);
}

namespace {

std::size_t punti_usati(const std::vector<unsigned> &t, std::size_t npunti) {
  std::vector<char> usato(npunti, 0);
  std::size_t n = 0;
  for (unsigned a : t) n += !usato[a], usato[a] = 1;
  return n;
}

// Items a thread takes at the least, where work on a big surface's
// points or corners is cut into ranges.
constexpr std::size_t MINIMO_PER_FILO = 1 << 16;

// Positions as meshoptimizer takes them: floats, about the box's centre so
// that they keep their precision. The box is the same however the points
// are cut into ranges, and so is every float.
Posizioni posizioni_float(const Maglia &m) {
  const std::size_t n = m.npunti();
  const unsigned fili = fili_per(n, MINIMO_PER_FILO, 0);
  std::vector<double> minimi(3 * fili, DBL_MAX), massimi(3 * fili, -DBL_MAX);
  in_parallelo(fili, [&](std::size_t f) {
    // Kept here, not in the shared arrays, whose neighbours share a cache
    // line with other threads.
    double minimo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double massimo[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (std::size_t i = n * f / fili; i < n * (f + 1) / fili; ++i)
      for (int k = 0; k < 3; ++k) {
        minimo[k] = std::min(minimo[k], m.posizioni[3 * i + k]);
        massimo[k] = std::max(massimo[k], m.posizioni[3 * i + k]);
      }
    std::copy_n(minimo, 3, &minimi[3 * f]);
    std::copy_n(massimo, 3, &massimi[3 * f]);
  });
  double centro[3];
  for (int k = 0; k < 3; ++k) {
    double minimo = DBL_MAX, massimo = -DBL_MAX;
    for (unsigned f = 0; f < fili; ++f) {
      minimo = std::min(minimo, minimi[3 * f + k]);
      massimo = std::max(massimo, massimi[3 * f + k]);
    }
    centro[k] = (minimo + massimo) / 2;
  }
  Posizioni p(m.posizioni.size());
  in_parallelo(fili, [&](std::size_t f) {
    for (std::size_t i = n * f / fili; i < n * (f + 1) / fili; ++i)
      for (int k = 0; k < 3; ++k)
        p[3 * i + k] = static_cast<float>(m.posizioni[3 * i + k] - centro[k]);
  });
  return p;
}

static_assert(sizeof(unsigned) == sizeof(std::uint32_t),
              "the corners are meshoptimizer's indices");

// The corners as triangles, for a mesh that is not one of triangles:
// faces that are not triangles are convex here, so a fan cuts them
// right. A mesh of triangles is its own triangle list and needs none.
std::vector<unsigned> triangoli_di(const Maglia &m) {
  if (m.angoli.size() == 3 * m.nfacce()) return {};
  std::vector<unsigned> t;
  t.reserve(3 * m.nfacce());
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t i = 1; i + 1 < m.nangoli(f); ++i)
      t.insert(t.end(), {m.faccia(f)[0], m.faccia(f)[i], m.faccia(f)[i + 1]});
  return t;
}

// Room for as many as it is given, of which it fills a few: left
// uninitialised, the rest costs no memory.
template <typename Triangoli>
std::vector<unsigned> sloppy(const Posizioni &posizioni, std::size_t npunti,
                             const Triangoli &triangoli, std::size_t indici,
                             float limite, float &e) {
  std::unique_ptr<unsigned[]> d(new unsigned[triangoli.size()]);
  std::size_t n = meshopt_simplifySloppy(
      d.get(), triangoli.data(), triangoli.size(), posizioni.data(), npunti,
      3 * sizeof(float), std::min(indici, triangoli.size()), limite, &e);
  return std::vector<unsigned>(d.get(), d.get() + n);
}

// The coarse pass down to bersaglio triangles: let go first, held to
// limite only where that costs more than limite.
template <typename Triangoli>
std::vector<unsigned> passo_grossolano(const Posizioni &posizioni,
                                       std::size_t npunti,
                                       const Triangoli &triangoli,
                                       std::size_t bersaglio, float limite,
                                       float &e) {
  std::vector<unsigned> d =
      sloppy(posizioni, npunti, triangoli, 3 * bersaglio, FLT_MAX, e);
  if (e > limite)
    d = sloppy(posizioni, npunti, triangoli, 3 * bersaglio, limite, e);
  return d;
}

// The file's triangles stay where they are: the chain reads them, and
// keeps only what it makes.
class Semplificatore {
 public:
  Semplificatore(const Maglia &maglia, std::size_t max_punti,
                 flusso::Avanzamento &a)
      : posizioni_(posizioni_float(maglia)),
        npunti_(maglia.npunti()),
        max_punti_(max_punti),
        triangoli_(triangoli_di(maglia)),
        sorgente_(triangoli_.empty() ? &maglia.angoli : &triangoli_),
        avanzamento_(a) {}

  // The coarse pass: fast, and blind to topology, so it also merges what
  // the quadric pass cannot (loose pieces, seams).
  void grossolano(std::size_t bersaglio, float limite) {
    float e = 0;
    std::vector<unsigned> d =
        passo_grossolano(posizioni_, npunti_, *sorgente_, bersaglio, limite, e);
    if (d.empty()) return;
    prendi_grossolano(std::move(d), e);
  }

  // The coarse pass made already, on the same points.
  void prendi_grossolano(std::vector<unsigned> triangoli, float e) {
    triangoli_ = std::move(triangoli);
    sorgente_ = &triangoli_;
    usati_pronti_ = false;
    errore_ += e;
  }

  // The quadric pass, as the last step. Returns false when it stops short
  // of the target, for the error limit or the surface's topology.
  bool quadrico(std::size_t bersaglio, float limite) {
    float e = 0;
    const PuntiUsati &u = usati();
    const Posizioni &p = u.tutti ? posizioni_ : u.posizioni;
    const std::vector<unsigned> &t = u.tutti ? *sorgente_ : u.triangoli;
    std::vector<unsigned> d(t.size());
    d.resize(meshopt_simplify(d.data(), t.data(), t.size(), p.data(),
                              p.size() / 3, 3 * sizeof(float),
                              indici_bersaglio(bersaglio), limite, 0, &e));
    if (!u.tutti)
      for (unsigned &a : d) a = u.originali[a];
    risultato_ = std::move(d);
    errore_quadrico_ = e;
    return risultato_.size() <= 3 * bersaglio;
  }

  // Lowers the target until both the faces and the points fit. Keeps to
  // the error limit while it can; past it, lets the quadric pass go as far
  // as it must (it removes the least error first, so this keeps the shape
  // best), and only where that is blocked falls back to the coarse pass.
  void adatta() {
    std::size_t bersaglio = flusso::MAX_FACCE_FLUSSO;
    float limite = ERRORE_MASSIMO;
    for (int t = 0; t < MAX_TENTATIVI; ++t) {
      avanzamento_.segna(flusso::FASE_SEMPLIFICAZIONE, 30 + 5 * t);
      // A surface that has too many points but few faces (loose pieces)
      // must lose faces too, from the count it has.
      bersaglio = std::min(bersaglio, sorgente_->size() / 3);
      bool raggiunto = quadrico(bersaglio, limite);
      if (risultato_.empty()) break;
      std::size_t punti = punti_usati(risultato_, npunti_);
      if (entra(punti, risultato_.size() / 3, max_punti_)) return;
      if (raggiunto) {
        bersaglio =
            std::max<std::size_t>(1, bersaglio * max_punti_ / punti * 95 / 100);
      } else if (limite < FLT_MAX) {
        limite = FLT_MAX;
      } else {
        grossolano(bersaglio, FLT_MAX);
      }
    }
    throw ErroreFile("too complex: cannot be simplified to fit the store");
  }

  std::vector<unsigned> &risultato() { return risultato_; }
  double errore() const { return errore_ + errore_quadrico_; }
  std::size_t triangoli() const { return sorgente_->size() / 3; }

 private:
  // meshoptimizer takes a target of no more indices than it is given.
  std::size_t indici_bersaglio(std::size_t bersaglio) const {
    return std::min(3 * bersaglio, sorgente_->size());
  }

  // The points of the triangles as they are now, taken once for all the
  // quadric passes on them.
  const PuntiUsati &usati() {
    if (!usati_pronti_) usati_ = punti_usati_soli(posizioni_, *sorgente_);
    usati_pronti_ = true;
    return usati_;
  }

  Posizioni posizioni_;
  std::size_t npunti_, max_punti_;
  std::vector<unsigned> triangoli_, risultato_;
  const std::vector<unsigned> *sorgente_;  // the triangles as they are now
  PuntiUsati usati_;
  bool usati_pronti_ = false;
  double errore_ = 0, errore_quadrico_ = 0;
  flusso::Avanzamento &avanzamento_;
};

}  // namespace

PuntiUsati punti_usati_soli(const Posizioni &posizioni,
                            const std::vector<unsigned> &triangoli) {
  const std::size_t n = posizioni.size() / 3;
  // Marked on threads: a mark is only ever set, by any corner at it.
  std::unique_ptr<std::atomic<unsigned char>[]> usato(
      new std::atomic<unsigned char>[n]);
  a_pezzi(n, [&](std::size_t, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i)
      usato[i].store(0, std::memory_order_relaxed);
  });
  a_pezzi(triangoli.size(), [&](std::size_t, std::size_t da, std::size_t a) {
    for (std::size_t c = da; c < a; ++c)
      usato[triangoli[c]].store(1, std::memory_order_relaxed);
  });
  // Numbered in their order: counted piece by piece, then written.
  std::vector<std::size_t> prima(pezzi(n) + 1, 0);
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    std::size_t k = 0;
    for (std::size_t i = da; i < a; ++i)
      k += usato[i].load(std::memory_order_relaxed);
    prima[q + 1] = k;
  });
  for (std::size_t q = 0; q + 1 < prima.size(); ++q) prima[q + 1] += prima[q];
  PuntiUsati u;
  u.tutti = prima.back() == n;
  if (u.tutti) return u;
  Grezzi<unsigned> nuovo(n);
  u.originali.resize(prima.back());
  u.posizioni.resize(3 * prima.back());
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    std::size_t k = prima[q];
    for (std::size_t i = da; i < a; ++i) {
      if (!usato[i].load(std::memory_order_relaxed)) continue;
      nuovo[i] = static_cast<unsigned>(k);
      u.originali[k] = static_cast<unsigned>(i);
      std::copy_n(&posizioni[3 * i], 3, &u.posizioni[3 * k]);
      ++k;
    }
  });
  u.triangoli.resize(triangoli.size());
  a_pezzi(triangoli.size(), [&](std::size_t, std::size_t da, std::size_t a) {
    for (std::size_t c = da; c < a; ++c) u.triangoli[c] = nuovo[triangoli[c]];
  });
  const Scatola tutta = scatola_di(posizioni),
                dei_usati = scatola_di(u.posizioni);
  if (!std::equal(tutta.minimo, tutta.minimo + 3, dei_usati.minimo))
    u.posizioni.insert(u.posizioni.end(), tutta.minimo, tutta.minimo + 3);
  if (!std::equal(tutta.massimo, tutta.massimo + 3, dei_usati.massimo))
    u.posizioni.insert(u.posizioni.end(), tutta.massimo, tutta.massimo + 3);
  return u;
}

namespace {

// The simplified triangles about each point of m that they use: the
// point's number among them (NESSUN_PUNTO for one unused), and for number
// u the triangles triangoli[inizi[u]] to triangoli[inizi[u + 1] - 1].
struct TriangoliAttorno {
  std::vector<std::uint32_t> numero, inizi{0}, triangoli;
};

TriangoliAttorno triangoli_attorno(const std::vector<unsigned> &t,
                                   std::size_t npunti) {
  TriangoliAttorno a;
  a.numero.assign(npunti, NESSUN_PUNTO);
  for (unsigned p : t)
    if (a.numero[p] == NESSUN_PUNTO) {
      a.numero[p] = static_cast<std::uint32_t>(a.inizi.size() - 1);
      a.inizi.push_back(0);
    }
  for (unsigned p : t) ++a.inizi[a.numero[p] + 1];
  for (std::size_t i = 1; i < a.inizi.size(); ++i) a.inizi[i] += a.inizi[i - 1];
  std::vector<std::uint32_t> pieni(a.inizi.begin(), a.inizi.end() - 1);
  a.triangoli.resize(t.size());
  for (std::size_t c = 0; c < t.size(); ++c)
    a.triangoli[pieni[a.numero[t[c]]]++] = static_cast<std::uint32_t>(c / 3);
  return a;
}

void centro_faccia(const Maglia &m, std::size_t f, double (&centro)[3]) {
  centro[0] = centro[1] = centro[2] = 0;
  for (std::uint32_t j = 0; j < m.nangoli(f); ++j)
    for (int x = 0; x < 3; ++x)
      centro[x] += m.punto(m.faccia(f)[j])[x] / m.nangoli(f);
}

// Of each simplified triangle of t (on m's points), the face of m about
// its corners whose centre is nearest its own: the one it stands for. One
// pass over m's faces, with memory for the simplified surface alone beside
// one number for each of m's points.
std::vector<std::uint32_t> facce_rappresentate(const Maglia &m,
                                               const std::vector<unsigned> &t) {
  const std::size_t nt = t.size() / 3;
  const TriangoliAttorno a = triangoli_attorno(t, m.npunti());
  std::vector<double> centri(3 * nt, 0.0), migliore(nt, DBL_MAX);
  for (std::size_t c = 0; c < t.size(); ++c)
    for (int k = 0; k < 3; ++k) centri[3 * (c / 3) + k] += m.punto(t[c])[k] / 3;
  std::vector<std::uint32_t> scelta(nt, NESSUN_PUNTO);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    double centro[3];
    bool misurato = false;
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      const std::uint32_t u = a.numero[m.faccia(f)[k]];
      if (u == NESSUN_PUNTO) continue;
      if (!misurato) centro_faccia(m, f, centro), misurato = true;
      for (std::uint32_t i = a.inizi[u]; i < a.inizi[u + 1]; ++i) {
        const std::uint32_t g = a.triangoli[i];
        double d = 0;
        for (int x = 0; x < 3; ++x)
          d +=
              (centro[x] - centri[3 * g + x]) * (centro[x] - centri[3 * g + x]);
        if (d < migliore[g]) migliore[g] = d, scelta[g] = std::uint32_t(f);
      }
    }
  }
  return scelta;
}

// Each simplified triangle takes the colour of the one face it stands
// for, never a mean of several: no colour the file does not hold
// appears, however its pieces of colour meet. A triangle whose face has
// no colour of its own keeps none (SENZA_COLORE).
void colori_facce(Maglia &r, const Maglia &m, const std::vector<unsigned> &t,
                  const std::vector<float> &colori) {
  const std::vector<std::uint32_t> scelta = facce_rappresentate(m, t);
  r.colori.assign(3 * scelta.size(), 0.0f);
  for (std::size_t g = 0; g < scelta.size(); ++g) {
    if (scelta[g] == NESSUN_PUNTO)
      r.colori[3 * g] = SENZA_COLORE;
    else
      std::copy_n(&colori[3 * std::size_t(scelta[g])], 3, &r.colori[3 * g]);
  }
}

// The triangles t on m's points, with only the points they use, numbered
// in the order they are first used, and those points' file directions.
Maglia su_punti_usati(const Maglia &m, const std::vector<unsigned> &t) {
  std::vector<std::uint32_t> nuovo(m.npunti(), NESSUN_PUNTO);
  Maglia r;
  r.angoli.reserve(t.size());
  for (unsigned a : t) {
    if (nuovo[a] == NESSUN_PUNTO) {
      nuovo[a] = static_cast<std::uint32_t>(r.npunti());
      r.posizioni.insert(r.posizioni.end(), m.punto(a), m.punto(a) + 3);
    }
    r.angoli.push_back(nuovo[a]);
  }
  r.inizi.resize(t.size() / 3 + 1);
  for (std::size_t f = 0; f < r.inizi.size(); ++f)
    r.inizi[f] = static_cast<std::uint32_t>(3 * f);
  for (std::size_t k = 0; k < m.normali_di.size(); ++k) {
    if (nuovo[m.normali_di[k]] == NESSUN_PUNTO) continue;
    r.normali_di.push_back(nuovo[m.normali_di[k]]);
    r.normali.insert(r.normali.end(), &m.normali[3 * k], &m.normali[3 * k] + 3);
  }
  return r;
}

}  // namespace

Abbozzo da_abbozzare(const Maglia &m) {
  Abbozzo a;
  if (m.angoli.size() != 3 * m.nfacce() || m.nfacce() <= SOGLIA_GROSSOLANA)
    return a;
  a.posizioni = posizioni_float(m);
  a.letti.resize(m.angoli.size());
  a_tratti(m.angoli.size(), MINIMO_PER_FILO,
           [&](std::size_t da, std::size_t a_) {
             std::copy(m.angoli.begin() + std::ptrdiff_t(da),
                       m.angoli.begin() + std::ptrdiff_t(a_),
                       a.letti.begin() + std::ptrdiff_t(da));
           });
  return a;
}

namespace {

// Whether the corners t first use every one of npunti points in the
// points' own order, on threads: each range tells the most it names and
// how high the points before it must reach for its own first uses to
// come in order.
bool usati_in_ordine(const Grezzi<unsigned> &t, std::size_t npunti) {
  const unsigned fili = fili_per(t.size(), MINIMO_PER_FILO, 0);
  std::vector<long long> massimi(fili, -1), richiesti(fili, -1);
  in_parallelo(fili, [&](std::size_t f) {
    long long massimo = -1, richiesto = -1;
    for (std::size_t c = t.size() * f / fili; c < t.size() * (f + 1) / fili;
         ++c) {
      const long long p = t[c];
      if (p > massimo + 1) richiesto = std::max(richiesto, p - 1);
      massimo = std::max(massimo, p);
    }
    massimi[f] = massimo;
    richiesti[f] = richiesto;
  });
  long long prima = -1;
  for (unsigned f = 0; f < fili; ++f) {
    if (richiesti[f] > prima) return false;
    prima = std::max(prima, massimi[f]);
  }
  return prima + 1 == static_cast<long long>(npunti);
}

}  // namespace

void abbozza(Abbozzo &a) {
  // The points numbered in the order the corners first use them, as the
  // weld and the compaction number the file's: where no two share a
  // position, the pass sees the very surface it would see after them, and
  // breaks its ties alike. Most files number them so already.
  a.originali.clear();
  if (usati_in_ordine(a.letti, a.posizioni.size() / 3)) {
    a.triangoli =
        passo_grossolano(a.posizioni, a.posizioni.size() / 3, a.letti,
                         BERSAGLIO_GROSSOLANO, ERRORE_GROSSOLANO, a.errore);
    a.posizioni = Posizioni();
    a.letti = Grezzi<unsigned>();
    return;
  }
  std::vector<unsigned> numero(a.posizioni.size() / 3, NESSUN_PUNTO);
  a.originali.clear();
  for (unsigned &c : a.letti) {
    if (numero[c] == NESSUN_PUNTO) {
      numero[c] = static_cast<unsigned>(a.originali.size());
      a.originali.push_back(c);
    }
    c = numero[c];
  }
  Posizioni usate(3 * a.originali.size());
  for (std::size_t k = 0; k < a.originali.size(); ++k)
    std::copy_n(&a.posizioni[3 * std::size_t(a.originali[k])], 3,
                &usate[3 * k]);
  a.posizioni = Posizioni();
  a.triangoli =
      passo_grossolano(usate, usate.size() / 3, a.letti, BERSAGLIO_GROSSOLANO,
                       ERRORE_GROSSOLANO, a.errore);
  a.letti = Grezzi<unsigned>();
}

bool rinumera(Abbozzo &a, const std::vector<unsigned> &saldatura,
              const std::vector<std::uint32_t> &compattazione,
              std::size_t npunti) {
  auto per = [](const auto &mappa, unsigned p) {
    return mappa.empty() ? p : p < mappa.size() ? mappa[p] : NESSUN_PUNTO;
  };
  std::size_t tenuti = 0;
  for (std::size_t t = 0; t + 2 < a.triangoli.size(); t += 3) {
    unsigned c[3];
    for (int k = 0; k < 3; ++k) {
      const unsigned letto = a.originali.empty()
                                 ? a.triangoli[t + k]
                                 : a.originali[a.triangoli[t + k]];
      const unsigned s = per(saldatura, letto);
      c[k] = s == NESSUN_PUNTO ? s : per(compattazione, s);
      if (c[k] >= npunti) return false;
    }
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    std::copy_n(c, 3, &a.triangoli[tenuti]);
    tenuti += 3;
  }
  a.triangoli.resize(tenuti);
  return tenuti > 0;
}

Maglia semplificata(const Maglia &m, const std::vector<float> &colori,
                    double &errore, flusso::Avanzamento &avanzamento,
                    std::size_t max_punti, Abbozzo *abbozzo) {
  avanzamento.segna(flusso::FASE_SEMPLIFICAZIONE, 0);
  Semplificatore s(m, max_punti, avanzamento);
  if (abbozzo)
    s.prendi_grossolano(std::move(abbozzo->triangoli), abbozzo->errore);
  else if (s.triangoli() > SOGLIA_GROSSOLANA)
    s.grossolano(BERSAGLIO_GROSSOLANO, ERRORE_GROSSOLANO);
  avanzamento.segna(flusso::FASE_SEMPLIFICAZIONE, 25);
  s.adatta();
  const std::vector<unsigned> &t = s.risultato();
  Maglia r = su_punti_usati(m, t);
  if (!colori.empty()) colori_facce(r, m, t, colori);
  r.facce_mappa = m.facce_mappa;
  r.facce_scartate = m.facce_scartate;
  errore = s.errore();
  return r;
}

bool semplifica(Maglia &m, double &errore, flusso::Avanzamento &avanzamento,
                std::size_t max_punti) {
  if (entra(m.npunti(), m.nfacce(), max_punti)) return false;
  m = semplificata(m, m.colori, errore, avanzamento, max_punti);
  return true;
}

}  // namespace lettore
