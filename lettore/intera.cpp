#include "intera.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "fili.h"
#include "parametri.h"
#include "punti_e_linee.h"

namespace lettore {

namespace {

constexpr std::uint32_t NESSUNO = ~0u;

// For every point of every outline, a corner of its face's triangles at
// that point, or NESSUNO where none of them names it (one the cutting
// dropped, whose outline goes straight past it). Corners keep their
// places while the points are split, so these corners name the outline's
// points after the split.
std::vector<std::uint32_t> angoli_dei_contorni(const Maglia &m) {
  std::vector<std::uint32_t> angoli(m.contorni.size(), NESSUNO);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> presenti;
  for (std::size_t k = 0; 2 * k < m.tagliate.size(); ++k) {
    presenti.clear();
    for (std::uint32_t c = m.inizi[m.tagliate[2 * k]];
         c < m.inizi[m.tagliate[2 * k + 1]]; ++c)
      presenti.emplace_back(m.angoli[c], c);
    std::sort(presenti.begin(), presenti.end());
    for (std::uint32_t i = m.inizi_contorni[k]; i < m.inizi_contorni[k + 1];
         ++i) {
      const auto it = std::lower_bound(presenti.begin(), presenti.end(),
                                       std::make_pair(m.contorni[i], 0u));
      if (it != presenti.end() && it->first == m.contorni[i])
        angoli[i] = it->second;
    }
  }
  return angoli;
}

bool colorata(const Maglia &m) {
  for (std::size_t i = 0; i < m.npunti() && !m.colori_punti.empty(); ++i)
    if (!senza_colore(&m.colori_punti[3 * i])) return true;
  return false;
}

// Of each point of a coloured surface, whether it has no colour.
void punti_senza_colore(const Maglia &m, Intera &w) {
  w.senza_colore.resize(m.npunti());
  for (std::size_t i = 0; i < m.npunti(); ++i)
    w.senza_colore[i] = senza_colore(&m.colori_punti[3 * i]);
}

// Of each point of a surface split for its image, whether it shows it;
// none when no point does.
void punti_tessuti(const Maglia &m, Intera &w) {
  if (m.uv.empty() || m.tessiture.empty()) return;
  w.tessuto.resize(m.npunti());
  bool uno = false;
  for (std::size_t i = 0; i < m.npunti(); ++i) {
    const float *uv = &m.uv[PASSO_UV * i];
    w.tessuto[i] = senza_uv(uv) ? 0 : static_cast<unsigned char>(uv[2] + 1.0f);
    uno = uno || w.tessuto[i];
  }
  if (!uno) w.tessuto.clear();
}

// The points of the split surface, in the frame of c, as floats; m's own
// arrays of them are let go, each once it is taken.
void metti_punti(Maglia &m, const Cornice &c, Intera &w) {
  const std::size_t n = m.npunti();
  w.posizioni.resize(3 * n);
  for (std::size_t i = 0; i < 3 * n; ++i)
    w.posizioni[i] = static_cast<float>(
        in_cornice(c, m.posizioni[i], static_cast<int>(i % 3)));
  m.posizioni = std::vector<double>();
  w.normali.assign(m.normali.begin(), m.normali.end());
  m.normali = std::vector<double>();
  if (w.senza_colore.empty()) return;
  w.colori.assign(3 * n, 0.0f);
  for (std::size_t i = 0; i < n; ++i)
    if (!w.senza_colore[i])
      std::copy_n(&m.colori_punti[3 * i], 3, &w.colori[3 * i]);
  m.colori_punti = std::vector<float>();
  if (w.tessuto.empty()) return;
  w.uv.assign(2 * n, 0.0f);
  for (std::size_t i = 0; i < n; ++i)
    if (w.tessuto[i]) std::copy_n(&m.uv[PASSO_UV * i], 2, &w.uv[2 * i]);
  m.uv = std::vector<float>();
}

// Of each face, whether it shows no colour: a corner of it has none. The
// triangles of one face of the file are all of them one way.
std::vector<unsigned char> facce_senza_colore(const Maglia &m,
                                              const Intera &w) {
  std::vector<unsigned char> senza(m.nfacce(), 1);
  if (w.senza_colore.empty()) return senza;
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    senza[f] = 0;
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c)
      senza[f] = senza[f] || w.senza_colore[m.angoli[c]];
  }
  for (std::size_t k = 0; 2 * k < m.tagliate.size(); ++k) {
    unsigned char *inizio = &senza[m.tagliate[2 * k]],
                  *fine = &senza[0] + m.tagliate[2 * k + 1];
    const unsigned char tutta = *std::max_element(inizio, fine);
    std::fill(inizio, fine, tutta);
  }
  return senza;
}

// Of each face, where its triangles go: 0 with those that show no
// colour, 1 with the coloured ones, 2 + k with those that show image k,
// which are coloured (the colour modulates the image). The triangles of
// one face of the file all go one way, as their points are split alike.
std::vector<unsigned char> gruppi_delle_facce(
    const Maglia &m, const Intera &w, const std::vector<unsigned char> &senza) {
  std::vector<unsigned char> gruppo(m.nfacce());
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const unsigned char tessuto =
        w.tessuto.empty() ? 0 : w.tessuto[m.faccia(f)[0]];
    gruppo[f] = senza[f] ? 0 : static_cast<unsigned char>(1 + tessuto);
  }
  return gruppo;
}

// The sides of cut face k's outline, on the points its corners have now.
void lati_del_contorno(const Maglia &m,
                       const std::vector<std::uint32_t> &angoli, std::size_t k,
                       std::vector<std::uint32_t> &spigoli) {
  std::uint32_t primo = NESSUNO, prima = NESSUNO;
  for (std::uint32_t i = m.inizi_contorni[k]; i < m.inizi_contorni[k + 1];
       ++i) {
    if (angoli[i] == NESSUNO) continue;
    const std::uint32_t p = m.angoli[angoli[i]];
    if (prima == NESSUNO)
      primo = p;
    else
      spigoli.insert(spigoli.end(), {prima, p});
    prima = p;
  }
  if (prima != primo) spigoli.insert(spigoli.end(), {prima, primo});
}

// The indices of all the triangles and of all the edges, to make room for
// them at once.
void conta_facce(const Maglia &m, const std::vector<std::uint32_t> &contorni,
                 std::size_t &triangoli, std::size_t &spigoli) {
  triangoli = 3 * (m.angoli.size() - 2 * m.nfacce());
  spigoli = 2 * m.angoli.size();
  for (std::size_t k = 0; 2 * k < m.tagliate.size(); ++k) {
    spigoli -= 2 * std::size_t(m.inizi[m.tagliate[2 * k + 1]] -
                               m.inizi[m.tagliate[2 * k]]);
    std::size_t tenuti = 0;
    for (std::uint32_t i = m.inizi_contorni[k]; i < m.inizi_contorni[k + 1];
         ++i)
      tenuti += contorni[i] != NESSUNO;
    if (tenuti >= 2) spigoli += 2 * tenuti;
  }
}

// The triangles and edges of the faces of one group (gruppi_delle_facce).
void metti_facce(const Maglia &m, const std::vector<std::uint32_t> &contorni,
                 const std::vector<unsigned char> &gruppo, unsigned char quale,
                 Intera &w) {
  std::size_t k = 0;  // the cut face at f, or the next one
  const std::size_t tagli = m.tagliate.size() / 2;
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    while (k < tagli && m.tagliate[2 * k + 1] <= f) ++k;
    if (gruppo[f] != quale) continue;
    // One index at a time: room is made for all of them beforehand, and a
    // list inserted whole costs several times as much.
    const std::uint32_t *c = m.faccia(f), n = m.nangoli(f);
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
      w.triangoli.push_back(c[0]);
      w.triangoli.push_back(c[i]);
      w.triangoli.push_back(c[i + 1]);
    }
    if (k < tagli && m.tagliate[2 * k] <= f) {
      if (m.tagliate[2 * k] == f) lati_del_contorno(m, contorni, k, w.spigoli);
      continue;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      w.spigoli.push_back(c[i]);
      w.spigoli.push_back(c[i + 1 == n ? 0 : i + 1]);
    }
  }
}

std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

// The points that the triangles t use, renumbered in their order of first
// use: t on them, and where each was.
std::vector<std::uint32_t> su_punti_usati(std::vector<unsigned> &t,
                                          std::size_t npunti) {
  std::vector<std::uint32_t> nuovo(npunti, NESSUNO), originali;
  for (unsigned &a : t) {
    if (nuovo[a] == NESSUNO) {
      nuovo[a] = u32(originali.size());
      originali.push_back(a);
    }
    a = nuovo[a];
  }
  return originali;
}

std::vector<float> posizioni_di(const Intera &w,
                                const std::vector<std::uint32_t> &punti) {
  std::vector<float> p(3 * punti.size());
  for (std::size_t i = 0; i < punti.size(); ++i)
    std::copy_n(&w.posizioni[3 * std::size_t(punti[i])], 3, &p[3 * i]);
  return p;
}

// The coarse pass, blind to the seams but quick: from tanti indices at t
// to at most bersaglio.
std::vector<unsigned> sgrossa(const unsigned *t, std::size_t tanti,
                              const float *posizioni, std::size_t npunti,
                              std::size_t bersaglio) {
  // Room for as many as it is given, of which it fills a few: left
  // uninitialised, the rest costs no memory.
  std::unique_ptr<unsigned[]> d(new unsigned[tanti]);
  float errore = 0;
  const std::size_t n =
      meshopt_simplifySloppy(d.get(), t, tanti, posizioni, npunti,
                             3 * sizeof(float), bersaglio, FLT_MAX, &errore);
  return std::vector<unsigned>(d.get(), d.get() + n);
}

// The images' head of a level whose triangles from the first that shows
// an image on are grouped by image, conta[k] of image k; none when none
// shows one.
void testata_tessiture(flusso::TestataIntera &t,
                       const std::vector<std::size_t> &conta,
                       const std::vector<Immagine> *immagini) {
  std::size_t tutti = 0;
  for (std::size_t n : conta) tutti += n;
  if (tutti == 0) return;
  t.segni |= flusso::SEGNO_TESSITURA;
  t.ntessiture = u32(conta.size());
  t.triangoli_tessuti = u32(tutti);
  for (std::size_t k = 0; k < conta.size(); ++k) {
    t.tessiture[k].triangoli = u32(conta[k]);
    if (!immagini) continue;
    t.tessiture[k].larghezza = (*immagini)[k].larghezza;
    t.tessiture[k].altezza = (*immagini)[k].altezza;
  }
}

bool stesso_colore(const float *a, const float *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Each triangle of t (on g's points) of one colour, and one that its
// corners show: the one most of them show, else its first corner's. A
// corner of another colour takes a copy of its point in that colour,
// one for each point and colour, shared by the triangles that need it.
void un_colore_per_triangolo(Intera &g, std::vector<unsigned> &t) {
  auto stesso = [&](unsigned a, unsigned b) {
    return g.senza_colore[a] == g.senza_colore[b] &&
           (g.senza_colore[a] || stesso_colore(&g.colori[3 * std::size_t(a)],
                                               &g.colori[3 * std::size_t(b)]));
  };
  std::unordered_map<std::uint64_t, unsigned> copie;
  for (std::size_t i = 0; i < t.size(); i += 3) {
    unsigned *c = &t[i];
    const unsigned fonte = stesso(c[1], c[2]) ? c[1] : c[0];
    for (int k = 0; k < 3; ++k) {
      if (stesso(c[k], fonte)) continue;
      const std::uint64_t chiave = std::uint64_t(c[k]) << 32 | fonte;
      auto [it, nuova] =
          copie.try_emplace(chiave, unsigned(g.senza_colore.size()));
      if (nuova) {
        const std::size_t da = 3 * std::size_t(c[k]),
                          colore = 3 * std::size_t(fonte);
        for (int x = 0; x < 3; ++x) {
          const float p = g.posizioni[da + x], n = g.normali[da + x],
                      r = g.colori[colore + x];
          g.posizioni.push_back(p);
          g.normali.push_back(n);
          g.colori.push_back(r);
        }
        const unsigned char senza = g.senza_colore[fonte];
        g.senza_colore.push_back(senza);
        // Its image's coordinates stay its point's own: a triangle whose
        // corners show different images shows none.
        if (!g.tessuto.empty()) {
          const float u = g.uv[2 * std::size_t(c[k])],
                      v = g.uv[2 * std::size_t(c[k]) + 1];
          const unsigned char tessuto = g.tessuto[c[k]];
          g.uv.insert(g.uv.end(), {u, v});
          g.tessuto.push_back(tessuto);
        }
      }
      c[k] = it->second;
    }
  }
}

// The level on the points of w that the triangles t (on w's points, at
// places originali) use, its triangles without colour first.
Intera livello_di(const Intera &w, std::vector<unsigned> t,
                  const std::vector<std::uint32_t> &originali) {
  std::vector<std::uint32_t> punti = su_punti_usati(t, originali.size());
  for (std::uint32_t &p : punti) p = originali[p];
  Intera g;
  g.posizioni = posizioni_di(w, punti);
  g.normali.resize(3 * punti.size());
  for (std::size_t i = 0; i < punti.size(); ++i)
    std::copy_n(&w.normali[3 * std::size_t(punti[i])], 3, &g.normali[3 * i]);
  const bool colori = !w.senza_colore.empty(),
             tessuta = colori && !w.tessuto.empty();
  std::size_t senza = t.size() / 3;
  std::vector<std::size_t> tessuti;
  if (colori) {
    g.colori.resize(3 * punti.size());
    g.senza_colore.resize(punti.size());
    for (std::size_t i = 0; i < punti.size(); ++i) {
      std::copy_n(&w.colori[3 * std::size_t(punti[i])], 3, &g.colori[3 * i]);
      g.senza_colore[i] = w.senza_colore[punti[i]];
    }
    if (tessuta) {
      g.uv.resize(2 * punti.size());
      g.tessuto.resize(punti.size());
      for (std::size_t i = 0; i < punti.size(); ++i) {
        std::copy_n(&w.uv[2 * std::size_t(punti[i])], 2, &g.uv[2 * i]);
        g.tessuto[i] = w.tessuto[punti[i]];
      }
    }
    if (w.colori_delle_facce) un_colore_per_triangolo(g, t);
    // Without colour where a corner has none; showing image k where
    // every corner does.
    const auto gruppo = [&](std::size_t i) {
      bool s = false;
      int x = tessuta ? g.tessuto[t[i]] : 0;
      for (int k = 0; k < 3; ++k) {
        s = s || g.senza_colore[t[i + k]];
        if (tessuta && g.tessuto[t[i + k]] != x) x = 0;
      }
      return s ? 0 : 1 + x;
    };
    const int immagini = tessuta ? int(w.testata.ntessiture) : 0;
    for (int quale = 0; quale <= 1 + immagini; ++quale) {
      const std::size_t prima = g.triangoli.size() / 3;
      for (std::size_t i = 0; i < t.size(); i += 3)
        if (gruppo(i) == quale)
          g.triangoli.insert(g.triangoli.end(), &t[i], &t[i] + 3);
      if (quale == 0) senza = g.triangoli.size() / 3;
      if (quale >= 2) tessuti.push_back(g.triangoli.size() / 3 - prima);
    }
  } else {
    g.triangoli.assign(t.begin(), t.end());
  }
  g.spigoli.reserve(2 * g.triangoli.size());
  for (std::size_t i = 0; i < g.triangoli.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      g.spigoli.insert(g.spigoli.end(),
                       {g.triangoli[i + k], g.triangoli[i + (k + 1) % 3]});
  const std::size_t ntriangoli = g.triangoli.size() / 3;
  g.testata = {u32(g.posizioni.size() / 3), u32(ntriangoli),
               u32(3 * ntriangoli), colori ? 1u : 0u, u32(senza),
               u32(3 * senza),
               // Open or closed as the whole surface it stands for.
               w.testata.segni & flusso::SEGNO_APERTA};
  testata_tessiture(g.testata, tessuti, nullptr);
  if (g.testata.ntessiture == 0) {
    g.uv.clear();
    g.tessuto.clear();
  }
  return g;
}

flusso::InteraDaInviare da_inviare(const Intera &w) {
  return {w.testata,       w.posizioni.data(), w.normali.data(),
          w.colori.data(), w.triangoli.data(), w.spigoli.data(),
          w.uv.data(),     w.texel.data()};
}

}  // namespace

Intera intera_di(Maglia m, const Cornice &cornice) {
  return intera_in_cornice(dividi_intera(std::move(m)), cornice);
}

InteraDivisa dividi_intera(Maglia m) {
  if (solo_punti_o_linee(m)) return {std::move(m), Intera(), true};
  // Its sides gathered once for both stages that walk them.
  LatiRaccolti lati = raccogli_lati(m);
  return dividi_intera(std::move(m), std::move(lati));
}

InteraDivisa dividi_intera(Maglia m, LatiRaccolti lati) {
  const std::uint32_t segni = aperta(lati) ? flusso::SEGNO_APERTA : 0u;
  orienta_dentro(m, lati);
  const std::vector<std::uint32_t> contorni = angoli_dei_contorni(m);
  // Some face gives a colour of its own, kept flat across it.
  const bool delle_facce = !m.colori.empty();
  dividi_pieghe(m, true, std::move(lati));
  Intera w;
  if (colorata(m)) punti_senza_colore(m, w);
  if (!w.senza_colore.empty()) punti_tessuti(m, w);
  w.colori_delle_facce = !w.senza_colore.empty() && delle_facce;
  std::size_t triangoli, spigoli;
  conta_facce(m, contorni, triangoli, spigoli);
  w.triangoli.reserve(triangoli);
  w.spigoli.reserve(spigoli);
  const std::vector<unsigned char> gruppo =
      gruppi_delle_facce(m, w, facce_senza_colore(m, w));
  metti_facce(m, contorni, gruppo, 0, w);
  const std::size_t triangoli_senza = w.triangoli.size() / 3,
                    spigoli_senza = w.spigoli.size() / 2;
  metti_facce(m, contorni, gruppo, 1, w);
  std::vector<std::size_t> tessuti;
  std::size_t tutti = 0;
  for (std::size_t k = 0; !w.tessuto.empty() && k < m.tessiture.size(); ++k) {
    const std::size_t prima = w.triangoli.size() / 3;
    metti_facce(m, contorni, gruppo, static_cast<unsigned char>(2 + k), w);
    tessuti.push_back(w.triangoli.size() / 3 - prima);
    tutti += tessuti.back();
  }
  if (tutti == 0) w.tessuto.clear();
  m.angoli = std::vector<std::uint32_t>();
  m.inizi = std::vector<std::uint32_t>();
  w.testata = {u32(m.npunti()),
               u32(w.triangoli.size() / 3),
               u32(w.spigoli.size() / 2),
               w.senza_colore.empty() ? 0u : 1u,
               u32(triangoli_senza),
               u32(spigoli_senza),
               segni};
  if (tutti > 0) {
    w.immagini = std::move(m.tessiture);
    testata_tessiture(w.testata, tessuti, &w.immagini);
    for (const Immagine &i : w.immagini) w.texel.push_back(i.rgba.data());
  }
  return {std::move(m), std::move(w)};
}

Intera intera_in_cornice(InteraDivisa d, const Cornice &cornice) {
  if (d.senza_facce) return intera_punti_e_linee(d.m, cornice);
  metti_punti(d.m, cornice, d.w);
  return std::move(d.w);
}

namespace {
std::atomic<bool> inviata_intera{false};
}  // namespace

bool intera_inviata() {
  return inviata_intera;
}

bool nel_filo_disegnata() {
  return fallisce_da_solo;
}

namespace {

// The memory that making the surface as drawn beside the proxy takes, as
// a multiple of the file's surface: its copy, and the split made from it
// while the proxy still holds its own (measured: about 3.8 at 10M
// triangles, against 2.8 made after the proxy), with room to spare.
constexpr std::size_t VOLTE_LA_MAGLIA = 5;
// Beside it, the address space the program itself holds: its libraries,
// its threads' stacks, the proxy's own arrays. Left out, a limit just
// above the multiple let the split take what the proxy then lacked.
constexpr std::size_t SPAZIO_DEL_PROGRAMMA = std::size_t(64) << 20;

std::size_t byte_immagini(const Maglia &m) {
  std::size_t n = 0;
  for (const Immagine &i : m.tessiture) n += i.rgba.size();
  return n;
}

std::size_t byte_di(const Maglia &m) {
  return 8 * (m.posizioni.size() + m.normali.size()) +
         4 * (m.normali_di.size() + m.inizi.size() + m.angoli.size() +
              m.colori.size() + m.colori_punti.size() + m.colori_angoli.size() +
              m.tagliate.size() + m.inizi_contorni.size() + m.contorni.size() +
              m.uv.size()) +
         byte_immagini(m);
}

}  // namespace

bool entra_a_parte(const Maglia &m) {
  const std::uint64_t spazio = spazio_di_indirizzi();
  return spazio == UINT64_MAX ||
         VOLTE_LA_MAGLIA * byte_di(m) + SPAZIO_DEL_PROGRAMMA < spazio;
}

std::future<InteraDivisa> dividi_a_parte(std::shared_ptr<const Maglia> file) {
  // Within a tight address space, the surface as drawn is made after the
  // proxy, as it fits.
  if (!entra_a_parte(*file)) return {};
  try {
    return std::async(std::launch::async, [file]() mutable {
      fallisce_da_solo = true;
      // Its sides are gathered from the file as it is copied: both only
      // read it.
      LatiRaccolti lati;
      Maglia m;
      in_parallelo(2, [&](std::size_t i) {
        if (i == 0)
          lati = raccogli_lati(*file);
        else
          m = *file;
      });
      file.reset();
      return dividi_intera(std::move(m), std::move(lati));
    });
  } catch (const std::system_error &) {
    return {};
  }
}

Intera grossolana_di(const Intera &w) {
  const std::size_t massimo = 3 * std::size_t(flusso::MAX_TRIANGOLI_GROSSOLANA);
  if (w.triangoli.size() <= massimo) return Intera();
  const std::size_t npunti = w.testata.npunti;
  // Past its threshold, the coarse pass first; the quadric pass then, on
  // the points left, keeps the seams where normals and colours change;
  // the coarse pass again only where the quadric one cannot go so far.
  std::vector<unsigned> t =
      w.triangoli.size() > 3 * SOGLIA_GROSSOLANA_DISEGNATA
          ? sgrossa(w.triangoli.data(), w.triangoli.size(), w.posizioni.data(),
                    npunti, 3 * SOGLIA_GROSSOLANA_DISEGNATA)
          : std::vector<unsigned>(w.triangoli.begin(), w.triangoli.end());
  const std::vector<std::uint32_t> originali = su_punti_usati(t, npunti);
  const std::vector<float> posizioni = posizioni_di(w, originali);
  std::vector<unsigned> d(t.size());
  float errore = 0;
  if (t.size() > massimo)
    d.resize(meshopt_simplify(d.data(), t.data(), t.size(), posizioni.data(),
                              originali.size(), 3 * sizeof(float), massimo,
                              FLT_MAX, 0, &errore));
  else
    d = t;
  if (d.size() > massimo)
    d = sgrossa(d.data(), d.size(), posizioni.data(), originali.size(),
                massimo);
  if (d.empty() || d.size() > massimo) return Intera();
  return livello_di(w, std::move(d), originali);
}

bool entro_i_limiti(const Intera &w) {
  for (float x : w.posizioni)
    if (!(std::fabs(x) <= flusso::MAX_COORDINATA)) return false;
  return true;
}

void invia_disegnata(const flusso::Uscita &uscita, InteraDivisa d,
                     const Cornice &cornice) {
  const bool senza_facce = d.senza_facce;
  inviata_intera = false;
  const Intera w = intera_in_cornice(std::move(d), cornice);
  if (!entro_i_limiti(w)) {
    std::fprintf(stderr,
                 "the whole surface is not sent: it reaches far beyond its "
                 "simplified form\n");
    return;
  }
  // The whole surface first: the viewer draws it as soon as it has come,
  // while the coarser level, which only a moving frame needs, is made.
  if (!flusso::scrivi_intera(uscita, flusso::RECORD_INTERA, da_inviare(w))) {
    std::fprintf(stderr,
                 "the whole surface is not sent: it is more than a record "
                 "holds\n");
    return;
  }
  inviata_intera = true;
  try {
    const Intera g = senza_facce ? grossolana_punti(w) : grossolana_di(w);
    if (g.testata.npunti > 0)
      flusso::scrivi_intera(uscita, flusso::RECORD_GROSSOLANA, da_inviare(g));
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "the coarser level is not sent: out of memory\n");
  }
}

}  // namespace lettore
