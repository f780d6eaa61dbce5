// Any bytes as a reader's stream. The check must refuse or take them
// without reading outside them; what it takes must keep every promise the
// store relies on, and what it writes must fit the room it was given.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decodifica.h"

namespace {

using namespace flusso;

flusso::SuperficieLetta superficie;

void pretendi(bool condizione) {
  if (!condizione) std::abort();
}

bool finito_entro(const double v[3], double limite) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(v[k]) || std::fabs(v[k]) > limite) return false;
  return true;
}

void pretendi_faccia(const FacciaLetta &f, int npunti, bool colorata) {
  pretendi(vertici_ammessi(f.nvertici));
  for (int k = 0; k < MAX_VERTICI_FLUSSO; ++k) {
    if (k >= f.nvertici) {
      pretendi(f.vertici[k] == 0);
      continue;
    }
    pretendi(f.vertici[k] >= 0 && f.vertici[k] < npunti);
    for (int j = 0; j < k; ++j) pretendi(f.vertici[j] != f.vertici[k]);
  }
  pretendi(f.colorata == 0 || (f.colorata == 1 && colorata));
  for (float c : f.rgb)
    pretendi(std::isfinite(c) && c >= 0 && c <= 1 && (f.colorata || c == 0));
}

// Some point lies at least MIN_RAGGIO from the points' mean, so that the
// surface can be scaled to a size.
void pretendi_raggio(const SuperficieLetta &s) {
  double media[3] = {0, 0, 0}, massimo = 0;
  for (int i = 0; i < s.npunti; ++i)
    for (int k = 0; k < 3; ++k) media[k] += s.punti[i].coord[k] / s.npunti;
  for (int i = 0; i < s.npunti; ++i) {
    const double *c = s.punti[i].coord;
    massimo = std::max(
        massimo, std::hypot(c[0] - media[0], c[1] - media[1], c[2] - media[2]));
  }
  pretendi(massimo >= MIN_RAGGIO * (1 - 1e-9));
}

void pretendi_superficie(const SuperficieLetta &s) {
  pretendi(s.npunti >= 1 && s.npunti <= MAX_PUNTI_FLUSSO);
  pretendi(s.nfacce >= 1 && s.nfacce <= MAX_FACCE_FLUSSO);
  for (int flag : {s.smussato, s.colorata, s.semplificata})
    pretendi(flag == 0 || flag == 1);
  for (int conteggio : {s.punti_grezzi, s.punti_file, s.facce_file,
                        s.facce_mappa, s.facce_scartate})
    pretendi(conteggio >= 0);
  pretendi(std::isfinite(s.errore) && s.errore >= 0 && s.errore <= 1);
  for (int i = 0; i < s.npunti; ++i) {
    pretendi(finito_entro(s.punti[i].coord, MAX_COORDINATA));
    const double *n = s.punti[i].normale;
    pretendi(finito_entro(n, MAX_NORMALE));
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    pretendi(l >= MIN_NORMALE && l <= MAX_NORMALE);
  }
  for (int i = 0; i < s.nfacce; ++i)
    pretendi_faccia(s.facce[i], s.npunti, s.colorata != 0);
  pretendi_raggio(s);
}

// One line of printable ASCII, terminated inside the room.
void pretendi_motivo(const char *motivo, std::size_t dimensione) {
  if (dimensione == 0) return;
  const void *fine = std::memchr(motivo, '\0', dimensione);
  pretendi(fine != nullptr);
  for (const char *c = motivo; c != fine; ++c)
    pretendi(*c >= 0x20 && *c < 0x7f);
}

// Triangles, or a whole surface of points alone (no edges) or of lines
// alone (edges).
void pretendi_genere(unsigned char tipo, const TestataIntera &t) {
  const std::uint32_t genere = t.segni & (SEGNO_PUNTI | SEGNO_LINEE);
  pretendi((t.segni & ~SEGNI_NOTI) == 0);
  if (genere == 0) {
    pretendi(t.ntriangoli > 0);
    return;
  }
  pretendi(t.ntriangoli == 0 && (t.segni & SEGNO_APERTA) == 0);
  pretendi(tipo == RECORD_INTERA ||
           (genere == SEGNO_PUNTI && t.npunti <= MAX_PUNTI_GROSSOLANA));
  pretendi(genere == SEGNO_PUNTI ? t.nspigoli == 0
                                 : genere == SEGNO_LINEE && t.nspigoli > 0);
}

// A surface as drawn that was taken keeps every promise drawing relies on:
// its arrays lie inside the payload, and every index names a point.
void pretendi_intera(unsigned char tipo, const InteraLetta &l,
                     const unsigned char *payload, std::size_t n) {
  const TestataIntera &t = l.testata;
  pretendi(byte_intera(t) == n && t.npunti > 0);
  pretendi_genere(tipo, t);
  pretendi(t.triangoli_senza_colore <= t.ntriangoli &&
           t.spigoli_senza_colore <= t.nspigoli);
  pretendi((l.colori != nullptr) == (t.colorata == 1));
  const auto dentro = [&](const void *p, std::size_t byte) {
    const auto *q = static_cast<const unsigned char *>(p);
    return q >= payload && q + byte <= payload + n;
  };
  pretendi(dentro(l.posizioni, 12 * std::size_t(t.npunti)) &&
           dentro(l.normali, 12 * std::size_t(t.npunti)) &&
           dentro(l.triangoli, 12 * std::size_t(t.ntriangoli)) &&
           dentro(l.spigoli, 8 * std::size_t(t.nspigoli)));
  // Images: their coordinates and texels inside too, their triangles
  // among the coloured ones, their sides within the cap.
  const bool tessuta = t.segni & SEGNO_TESSITURA;
  pretendi((l.uv != nullptr) == tessuta);
  pretendi(t.ntessiture <= MAX_TESSITURE && (t.ntessiture > 0) == tessuta);
  std::uint64_t tessuti = 0;
  for (std::uint32_t k = 0; k < MAX_TESSITURE; ++k) {
    const Tessitura &x = t.tessiture[k];
    if (k >= t.ntessiture) {
      pretendi(l.immagini[k] == nullptr);
      continue;
    }
    tessuti += x.triangoli;
    pretendi(x.larghezza <= MAX_LATO_TESSITURA &&
             x.altezza <= MAX_LATO_TESSITURA);
    pretendi((l.immagini[k] != nullptr) == (x.larghezza > 0));
    if (l.immagini[k])
      pretendi(dentro(l.immagini[k], 4 * std::size_t(x.larghezza) * x.altezza));
  }
  pretendi(tessuti == t.triangoli_tessuti);
  if (tessuta) {
    pretendi(t.colorata == 1 && t.triangoli_tessuti > 0 &&
             t.triangoli_tessuti <= t.ntriangoli - t.triangoli_senza_colore);
    pretendi(dentro(l.uv, 8 * std::size_t(t.npunti)));
    for (std::size_t i = 0; i < 2 * std::size_t(t.npunti); ++i)
      pretendi(std::fabs(l.uv[i]) <= MAX_UV);
  }
  for (std::size_t i = 0; i < 3 * std::size_t(t.ntriangoli); ++i)
    pretendi(l.triangoli[i] < t.npunti);
  for (std::size_t i = 0; i < 2 * std::size_t(t.nspigoli); ++i)
    pretendi(l.spigoli[i] < t.npunti);
  for (std::size_t i = 0; i < 3 * std::size_t(t.npunti); ++i) {
    pretendi(std::isfinite(l.posizioni[i]) && std::isfinite(l.normali[i]));
    if (l.colori) pretendi(l.colori[i] >= 0 && l.colori[i] <= 1);
  }
}

// The stream sorted as the viewer sorts it, and each payload of the
// surface as drawn checked in memory of its own, as the viewer keeps it.
void esamina_intere(const std::uint8_t *dati, std::size_t n) {
  FlussoSmistato f;
  char motivo[128];
  if (!smista_tutto(dati, n, f, motivo, sizeof motivo)) {
    pretendi_motivo(motivo, sizeof motivo);
    return;
  }
  const struct {
    unsigned char tipo;
    const unsigned char *dati;
    std::size_t n;
  } parti[] = {{RECORD_GROSSOLANA, f.grossolana, f.n_grossolana},
               {RECORD_INTERA, f.intera, f.n_intera}};
  for (const auto &parte : parti) {
    if (parte.dati == nullptr) continue;
    std::vector<std::uint32_t> proprio((parte.n + 3) / 4);
    auto *payload = reinterpret_cast<unsigned char *>(proprio.data());
    if (parte.n > 0) std::memcpy(payload, parte.dati, parte.n);
    InteraLetta l;
    if (decodifica_intera(parte.tipo, payload, parte.n, l, motivo,
                          sizeof motivo))
      pretendi_intera(parte.tipo, l, payload, parte.n);
    pretendi_motivo(motivo, sizeof motivo);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  char motivo[128];
  const Esito esito =
      decodifica_lettore(dati, n, superficie, motivo, sizeof motivo);
  pretendi_motivo(motivo, sizeof motivo);
  if (esito == ESITO_SUPERFICIE) pretendi_superficie(superficie);

  // Again into a room of exactly the size given, so that a write past it
  // shows; the answer must not depend on the room.
  const std::size_t dimensione = n % 19;
  std::vector<char> stretto(dimensione);
  pretendi(decodifica_lettore(dati, n, superficie, stretto.data(),
                              dimensione) == esito);
  pretendi_motivo(stretto.data(), dimensione);

  esamina_intere(dati, n);

  int fase = -1, percento = -1;
  if (ultimo_avanzamento(dati, n, fase, percento))
    pretendi(fase >= 0 && fase < NUMERO_FASI && percento >= 0 &&
             percento <= 100);
  return 0;
}
