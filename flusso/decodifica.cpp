// The viewer's check of a reader's stream. A reader runs a library over a
// file from anywhere, so whatever it writes may be garbage: every length is
// compared with the bytes that are there before it is used, every count
// with the capacity, every number with its range. Nothing is allocated
// (but the threads that share the checks of a big surface's arrays) and
// the buffer is never cast: the bytes are read one by one, little-endian.
#include "decodifica.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <thread>

namespace flusso {
namespace {

// ---- Bytes to numbers: the only place the stream's bytes are read.

std::uint32_t leggi_u32(const unsigned char *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
         std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t leggi_u64(const unsigned char *p) {
  return std::uint64_t(leggi_u32(p)) | std::uint64_t(leggi_u32(p + 4)) << 32;
}

double leggi_double(const unsigned char *p) {
  const std::uint64_t bit = leggi_u64(p);
  double valore;
  std::memcpy(&valore, &bit, sizeof valore);
  return valore;
}

float leggi_float(const unsigned char *p) {
  const std::uint32_t bit = leggi_u32(p);
  float valore;
  std::memcpy(&valore, &bit, sizeof valore);
  return valore;
}

// ---- Where a refusal is written.

struct Motivo {
  char *testo;
  std::size_t dimensione;
};

// Writes one line, cut to fit; with no room at all there is nothing to
// write, not even the terminator.
void scrivi(Motivo motivo, const char *formato, ...)
    __attribute__((format(printf, 2, 3)));
void scrivi(Motivo motivo, const char *formato, ...) {
  if (motivo.dimensione == 0) return;
  std::va_list argomenti;
  va_start(argomenti, formato);
  std::vsnprintf(motivo.testo, motivo.dimensione, formato, argomenti);
  va_end(argomenti);
}

// ---- The surface record, field by field as the stream holds it.

struct FacciaGrezza {
  std::uint32_t nvertici;
  std::uint32_t vertici[MAX_VERTICI_FLUSSO];
  std::uint32_t colorata;
  float rgb[3];
};

Testata leggi_testata(const unsigned char *p) {
  Testata t;
  std::uint32_t *campi[CAMPI_TESTATA] = {
      &t.npunti,         &t.nfacce,      &t.smussato,   &t.colorata,
      &t.punti_grezzi,   &t.punti_file,  &t.facce_file, &t.facce_mappa,
      &t.facce_scartate, &t.semplificata};
  for (std::uint32_t *campo : campi) {
    *campo = leggi_u32(p);
    p += 4;
  }
  t.errore = leggi_double(p);
  return t;
}

PuntoLetto leggi_punto(const unsigned char *p) {
  PuntoLetto punto;
  for (int k = 0; k < 3; ++k) punto.coord[k] = leggi_double(p + 8 * k);
  for (int k = 0; k < 3; ++k) punto.normale[k] = leggi_double(p + 24 + 8 * k);
  return punto;
}

FacciaGrezza leggi_faccia(const unsigned char *p) {
  FacciaGrezza faccia;
  faccia.nvertici = leggi_u32(p);
  for (int k = 0; k < MAX_VERTICI_FLUSSO; ++k)
    faccia.vertici[k] = leggi_u32(p + 4 + 4 * k);
  p += 4 + 4 * MAX_VERTICI_FLUSSO;
  faccia.colorata = leggi_u32(p);
  for (int k = 0; k < 3; ++k) faccia.rgb[k] = leggi_float(p + 4 + 4 * k);
  return faccia;
}

const unsigned char *dati_punto(const unsigned char *payload, int i) {
  return payload + TESTATA_SUPERFICIE + std::size_t(i) * DIMENSIONE_PUNTO;
}

const unsigned char *dati_faccia(const unsigned char *payload, int npunti,
                                 int i) {
  return dati_punto(payload, npunti) + std::size_t(i) * DIMENSIONE_FACCIA;
}

// ---- Checks. Each one says what is wrong when it fails.

bool controlla_bandiera(std::uint32_t valore, const char *nome, Motivo motivo) {
  if (valore <= 1) return true;
  scrivi(motivo, "%s flag is %u, not 0 or 1", nome, unsigned(valore));
  return false;
}

bool controlla_conteggio(std::uint32_t valore, std::uint32_t massimo,
                         const char *nome, Motivo motivo) {
  if (valore == 0) {
    scrivi(motivo, "surface has no %s", nome);
    return false;
  }
  if (valore > massimo) {
    scrivi(motivo, "surface has %u %s, more than %u", unsigned(valore), nome,
           unsigned(massimo));
    return false;
  }
  return true;
}

// The error is a fraction of the surface's size: the reader keeps it under
// a hundredth, so anything beyond the whole size is no error it computed.
bool controlla_errore(const Testata &t, Motivo motivo) {
  if (!std::isfinite(t.errore)) {
    scrivi(motivo, "simplification error is not finite");
    return false;
  }
  if (t.errore < 0 || t.errore > 1) {
    scrivi(motivo, "simplification error is outside 0 to 1");
    return false;
  }
  if (!t.semplificata && t.errore != 0) {
    scrivi(motivo, "simplification error given for a surface not simplified");
    return false;
  }
  return true;
}

// The counts are checked against the capacity before their product is
// taken, and the product is taken in 64 bits: it cannot overflow.
bool controlla_testata(const Testata &t, std::uint32_t lunghezza,
                       Motivo motivo) {
  if (!controlla_conteggio(t.npunti, MAX_PUNTI_FLUSSO, "points", motivo) ||
      !controlla_conteggio(t.nfacce, MAX_FACCE_FLUSSO, "faces", motivo))
    return false;
  const std::uint64_t attesa = TESTATA_SUPERFICIE +
                               std::uint64_t(t.npunti) * DIMENSIONE_PUNTO +
                               std::uint64_t(t.nfacce) * DIMENSIONE_FACCIA;
  if (lunghezza != attesa) {
    scrivi(motivo, "surface record of %u bytes, not the %llu its counts need",
           unsigned(lunghezza), static_cast<unsigned long long>(attesa));
    return false;
  }
  if (!controlla_bandiera(t.smussato, "smooth", motivo) ||
      !controlla_bandiera(t.colorata, "colour", motivo) ||
      !controlla_bandiera(t.semplificata, "simplified", motivo))
    return false;
  for (std::uint32_t conteggio : {t.punti_grezzi, t.punti_file, t.facce_file,
                                  t.facce_mappa, t.facce_scartate})
    if (conteggio > std::uint32_t(INT32_MAX)) {
      scrivi(motivo, "the file's point or face count is out of range");
      return false;
    }
  return controlla_errore(t, motivo);
}

bool finiti(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool entro(const double v[3], double limite) {
  return std::fabs(v[0]) <= limite && std::fabs(v[1]) <= limite &&
         std::fabs(v[2]) <= limite;
}

// Each component is bounded before the length is taken, so its square
// cannot overflow.
bool controlla_punto(const PuntoLetto &punto, int i, Motivo motivo) {
  if (!finiti(punto.coord)) {
    scrivi(motivo, "coordinate of point %d is not finite", i);
    return false;
  }
  if (!entro(punto.coord, MAX_COORDINATA)) {
    scrivi(motivo, "coordinate of point %d is beyond %g", i, MAX_COORDINATA);
    return false;
  }
  if (!finiti(punto.normale)) {
    scrivi(motivo, "normal of point %d is not finite", i);
    return false;
  }
  const double *n = punto.normale;
  const double lunghezza =
      entro(n, MAX_NORMALE) ? std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
                            : 2 * MAX_NORMALE;
  if (lunghezza < MIN_NORMALE) {
    scrivi(motivo, "normal of point %d has next to no length", i);
    return false;
  }
  if (lunghezza > MAX_NORMALE) {
    scrivi(motivo, "normal of point %d is longer than %g", i, MAX_NORMALE);
    return false;
  }
  return true;
}

bool controlla_vertici(const FacciaGrezza &faccia, int i, std::uint32_t npunti,
                       Motivo motivo) {
  if (!vertici_ammessi(faccia.nvertici)) {
    scrivi(motivo, "face %d has %u corners", i, unsigned(faccia.nvertici));
    return false;
  }
  const int nv = int(faccia.nvertici);
  for (int k = 0; k < nv; ++k) {
    const std::uint32_t v = faccia.vertici[k];
    if (v >= npunti) {
      scrivi(motivo, "face %d names point %u of %u", i, unsigned(v),
             unsigned(npunti));
      return false;
    }
    for (int j = 0; j < k; ++j)
      if (faccia.vertici[j] == v) {
        scrivi(motivo, "face %d names point %u twice", i, unsigned(v));
        return false;
      }
  }
  for (int k = nv; k < MAX_VERTICI_FLUSSO; ++k)
    if (faccia.vertici[k] != 0) {
      scrivi(motivo, "face %d has a corner beyond its %d", i, nv);
      return false;
    }
  return true;
}

// A face without colour sends black, as a coloured one never needs to, and
// only a coloured surface has coloured faces: anything else means the
// reader lost track of its flags.
bool controlla_colore(const FacciaGrezza &faccia, int i, bool colorata,
                      Motivo motivo) {
  if (!controlla_bandiera(faccia.colorata, "face colour", motivo)) return false;
  if (faccia.colorata && !colorata) {
    scrivi(motivo, "colour given to face %d of an uncoloured surface", i);
    return false;
  }
  for (float c : faccia.rgb) {
    if (!std::isfinite(c)) {
      scrivi(motivo, "colour of face %d is not finite", i);
      return false;
    }
    if (c < 0 || c > 1) {
      scrivi(motivo, "colour of face %d is outside 0 to 1", i);
      return false;
    }
    if (!faccia.colorata && c != 0) {
      scrivi(motivo, "colour given to face %d flagged without one", i);
      return false;
    }
  }
  return true;
}

// A surface whose points all sit on their mean cannot be scaled to the
// built-in surface's size.
bool controlla_raggio(const unsigned char *payload, int npunti, Motivo motivo) {
  double media[3] = {0, 0, 0};
  for (int i = 0; i < npunti; ++i) {
    const PuntoLetto punto = leggi_punto(dati_punto(payload, i));
    for (int k = 0; k < 3; ++k) media[k] += punto.coord[k];
  }
  for (double &m : media) m /= npunti;
  for (int i = 0; i < npunti; ++i) {
    const PuntoLetto punto = leggi_punto(dati_punto(payload, i));
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = punto.coord[k] - media[k];
      d2 += d * d;
    }
    if (d2 >= MIN_RAGGIO * MIN_RAGGIO) return true;
  }
  scrivi(motivo, "%s", TUTTI_COINCIDENTI);
  return false;
}

FacciaLetta faccia_letta(const FacciaGrezza &grezza) {
  FacciaLetta faccia;
  faccia.nvertici = int(grezza.nvertici);
  for (int k = 0; k < MAX_VERTICI_FLUSSO; ++k)
    faccia.vertici[k] = int(grezza.vertici[k]);
  faccia.colorata = int(grezza.colorata);
  for (int k = 0; k < 3; ++k) faccia.rgb[k] = grezza.rgb[k];
  return faccia;
}

// Walks the whole payload. With no destination it only checks; the caller
// copies only once a first walk has found nothing wrong, so a refused
// surface never reaches the caller's record.
bool esamina_superficie(const unsigned char *payload, std::uint32_t lunghezza,
                        SuperficieLetta *destinazione, Motivo motivo) {
  if (lunghezza < TESTATA_SUPERFICIE) {
    scrivi(motivo, "surface record of %u bytes, shorter than its head",
           unsigned(lunghezza));
    return false;
  }
  const Testata t = leggi_testata(payload);
  if (!controlla_testata(t, lunghezza, motivo)) return false;
  const int npunti = int(t.npunti), nfacce = int(t.nfacce);
  for (int i = 0; i < npunti; ++i) {
    const PuntoLetto punto = leggi_punto(dati_punto(payload, i));
    if (!controlla_punto(punto, i, motivo)) return false;
    if (destinazione) destinazione->punti[i] = punto;
  }
  bool una_colorata = false;
  for (int i = 0; i < nfacce; ++i) {
    const FacciaGrezza faccia = leggi_faccia(dati_faccia(payload, npunti, i));
    if (!controlla_vertici(faccia, i, t.npunti, motivo) ||
        !controlla_colore(faccia, i, t.colorata != 0, motivo))
      return false;
    una_colorata = una_colorata || faccia.colorata;
    if (destinazione) destinazione->facce[i] = faccia_letta(faccia);
  }
  if (t.colorata && !una_colorata) {
    scrivi(motivo, "a coloured surface whose faces carry no colour");
    return false;
  }
  if (!controlla_raggio(payload, npunti, motivo)) return false;
  if (destinazione) {
    destinazione->npunti = npunti;
    destinazione->nfacce = nfacce;
    destinazione->smussato = int(t.smussato);
    destinazione->colorata = int(t.colorata);
    destinazione->punti_grezzi = int(t.punti_grezzi);
    destinazione->punti_file = int(t.punti_file);
    destinazione->facce_file = int(t.facce_file);
    destinazione->facce_mappa = int(t.facce_mappa);
    destinazione->facce_scartate = int(t.facce_scartate);
    destinazione->semplificata = int(t.semplificata);
    destinazione->errore = t.errore;
  }
  return true;
}

// The reader's own words, as one line of printable ASCII whatever it sent.
bool copia_errore(const unsigned char *testo, std::uint32_t lunghezza,
                  Motivo motivo) {
  if (lunghezza == 0) {
    scrivi(motivo, "error record holds no text");
    return false;
  }
  if (lunghezza > MAX_TESTO_ERRORE) {
    scrivi(motivo, "error text of %u bytes, more than %zu", unsigned(lunghezza),
           MAX_TESTO_ERRORE);
    return false;
  }
  if (motivo.dimensione == 0) return true;
  std::size_t n = lunghezza;
  if (n > motivo.dimensione - 1) n = motivo.dimensione - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = testo[i];
    motivo.testo[i] = (c >= 0x20 && c < 0x7f) ? char(c) : '?';
  }
  motivo.testo[n] = '\0';
  return true;
}

// One record as it stands in the stream: its kind and payload, both wholly
// inside the bytes there are.
struct Record {
  unsigned char tipo;
  std::uint32_t lunghezza;
  const unsigned char *payload;
};

// Takes the record at pos, if all of it is there.
bool prendi_record(const unsigned char *dati, std::size_t n, std::size_t pos,
                   Record &record) {
  if (n - pos < TESTATA_RECORD) return false;
  record.tipo = dati[pos];
  record.lunghezza = leggi_u32(dati + pos + 1);
  if (record.lunghezza > n - pos - TESTATA_RECORD) return false;
  record.payload = dati + pos + TESTATA_RECORD;
  return true;
}

bool controlla_avanzamento(const Record &record, int &fase, int &percento,
                           Motivo motivo) {
  if (record.lunghezza != DIMENSIONE_AVANZAMENTO) {
    scrivi(motivo, "progress record of %u bytes, not %zu",
           unsigned(record.lunghezza), DIMENSIONE_AVANZAMENTO);
    return false;
  }
  if (record.payload[0] >= NUMERO_FASI) {
    scrivi(motivo, "progress record names stage %u of %d",
           unsigned(record.payload[0]), int(NUMERO_FASI));
    return false;
  }
  if (record.payload[1] > 100) {
    scrivi(motivo, "progress record of %u percent",
           unsigned(record.payload[1]));
    return false;
  }
  fase = record.payload[0];
  percento = record.payload[1];
  return true;
}

// What follows the final record is refused; a second final record is named
// as such, since that is the likelier fault of a reader.
void rifiuta_coda(const unsigned char *coda, std::size_t resto, Motivo motivo) {
  if (coda[0] == RECORD_SUPERFICIE || coda[0] == RECORD_ERRORE)
    scrivi(motivo, "a second surface or error record follows the first");
  else
    scrivi(motivo, "%zu bytes follow the final record", resto);
}

Esito record_finale(const Record &record, SuperficieLetta &superficie,
                    Motivo motivo) {
  if (record.tipo == RECORD_ERRORE)
    return copia_errore(record.payload, record.lunghezza, motivo)
               ? ESITO_ERRORE
               : ESITO_RIFIUTATO;
  if (!esamina_superficie(record.payload, record.lunghezza, nullptr, motivo))
    return ESITO_RIFIUTATO;
  esamina_superficie(record.payload, record.lunghezza, &superficie, motivo);
  scrivi(motivo, "%s", "");
  return ESITO_SUPERFICIE;
}

// ---- The surface as drawn.

// A surface of triangles, or a file's points or lines alone (a coarser
// level of points, never of lines). Their edges are what lines are drawn
// from; points have none.
bool controlla_genere(unsigned char tipo, const TestataIntera &t,
                      const char *nome, Motivo motivo) {
  const std::uint32_t primitive = t.segni & (SEGNO_PUNTI | SEGNO_LINEE);
  if (t.npunti == 0) {
    scrivi(motivo, "%s has no points", nome);
    return false;
  }
  if (primitive == 0) {
    if (t.ntriangoli > 0) return true;
    scrivi(motivo, "%s has no triangles", nome);
    return false;
  }
  const char *guasto = nullptr;
  if (primitive == (SEGNO_PUNTI | SEGNO_LINEE))
    guasto = "is both points and lines";
  else if (tipo == RECORD_GROSSOLANA && primitive == SEGNO_LINEE)
    guasto = "is lines";
  else if (t.segni & SEGNO_APERTA)
    guasto = "is open and has no triangles";
  else if (t.ntriangoli > 0)
    guasto = "is points or lines, and has triangles";
  else if (primitive == SEGNO_PUNTI && t.nspigoli > 0)
    guasto = "is points, and has edges";
  else if (primitive == SEGNO_LINEE && t.nspigoli == 0)
    guasto = "is lines, and has no edges";
  if (!guasto && tipo == RECORD_GROSSOLANA && t.npunti > MAX_PUNTI_GROSSOLANA) {
    scrivi(motivo, "coarser level of %u points, more than %u",
           unsigned(t.npunti), unsigned(MAX_PUNTI_GROSSOLANA));
    return false;
  }
  if (!guasto) return true;
  scrivi(motivo, "%s %s", nome, guasto);
  return false;
}

// The images' triangles are coloured ones, whose colour modulates them;
// an image may have none (its faces were simplified away in the coarser
// level), but some image has some. The whole surface carries the images,
// of sizes the cap allows, and the coarser level shows those.
bool controlla_tessitura(unsigned char tipo, const TestataIntera &t,
                         const char *nome, Motivo motivo) {
  if (!(t.segni & SEGNO_TESSITURA)) return true;
  std::uint64_t tessuti = 0;
  for (std::uint32_t k = 0; k < t.ntessiture; ++k)
    tessuti += t.tessiture[k].triangoli;
  if (tessuti == 0 || tessuti > t.ntriangoli - t.triangoli_senza_colore) {
    scrivi(motivo, "%s: its textured triangles are out of range", nome);
    return false;
  }
  for (std::uint32_t k = 0; k < t.ntessiture; ++k) {
    const Tessitura &x = t.tessiture[k];
    if (tipo == RECORD_GROSSOLANA) {
      if (x.larghezza == 0 && x.altezza == 0) continue;
      scrivi(motivo, "coarser level carries an image of its own");
      return false;
    }
    if (x.larghezza == 0 || x.altezza == 0 ||
        x.larghezza > MAX_LATO_TESSITURA || x.altezza > MAX_LATO_TESSITURA) {
      scrivi(motivo,
             "whole surface: image %u of %u x %u texels, not 1 to %u a side",
             unsigned(k), unsigned(x.larghezza), unsigned(x.altezza),
             unsigned(MAX_LATO_TESSITURA));
      return false;
    }
  }
  return true;
}

bool controlla_testata_intera(unsigned char tipo, const TestataIntera &t,
                              std::size_t n, Motivo motivo) {
  const char *nome =
      tipo == RECORD_GROSSOLANA ? "coarser level" : "whole surface";
  if (!controlla_bandiera(t.colorata, "colour", motivo)) return false;
  if (!controlla_genere(tipo, t, nome, motivo)) return false;
  if (tipo == RECORD_GROSSOLANA && t.ntriangoli > MAX_TRIANGOLI_GROSSOLANA) {
    scrivi(motivo, "coarser level of %u triangles, more than %u",
           unsigned(t.ntriangoli), unsigned(MAX_TRIANGOLI_GROSSOLANA));
    return false;
  }
  if (t.triangoli_senza_colore > t.ntriangoli ||
      t.spigoli_senza_colore > t.nspigoli ||
      (!t.colorata && (t.triangoli_senza_colore != t.ntriangoli ||
                       t.spigoli_senza_colore != t.nspigoli))) {
    scrivi(motivo, "%s: its uncoloured triangles or edges are out of range",
           nome);
    return false;
  }
  if (!controlla_tessitura(tipo, t, nome, motivo)) return false;
  const std::uint64_t attesa = byte_intera(t);
  if (n != attesa) {
    scrivi(motivo, "%s of %zu bytes, not the %llu its counts need", nome, n,
           static_cast<unsigned long long>(attesa));
    return false;
  }
  return true;
}

float float_a(const unsigned char *p, std::size_t i) {
  float v;
  std::memcpy(&v, p + 4 * i, sizeof v);
  return v;
}

std::uint32_t u32_a(const unsigned char *p, std::size_t i) {
  std::uint32_t v;
  std::memcpy(&v, p + 4 * i, sizeof v);
  return v;
}

// Each check of a surface's arrays walks elements [da, a) of its array,
// and names an element by its place in the whole array.

bool controlla_punti_interi(const unsigned char *posizioni,
                            const unsigned char *normali, std::size_t da,
                            std::size_t a, Motivo motivo) {
  for (std::size_t i = da; i < a; ++i) {
    PuntoLetto punto;
    for (int k = 0; k < 3; ++k) {
      punto.coord[k] = float_a(posizioni, 3 * i + k);
      punto.normale[k] = float_a(normali, 3 * i + k);
    }
    if (!controlla_punto(punto, int(i), motivo)) return false;
  }
  return true;
}

bool controlla_colori_interi(const unsigned char *colori, std::size_t da,
                             std::size_t a, Motivo motivo) {
  for (std::size_t i = da; i < a; ++i) {
    const float c = float_a(colori, i);
    if (!(c >= 0 && c <= 1)) {
      scrivi(motivo, "colour of point %zu is %s", i / 3,
             std::isfinite(c) ? "outside 0 to 1" : "not finite");
      return false;
    }
  }
  return true;
}

bool controlla_uv(const unsigned char *uv, std::size_t da, std::size_t a,
                  Motivo motivo) {
  for (std::size_t i = da; i < a; ++i) {
    const float c = float_a(uv, i);
    if (!(std::fabs(c) <= MAX_UV)) {
      scrivi(motivo, "texture coordinate of point %zu is %s", i / 2,
             std::isfinite(c) ? "out of range" : "not finite");
      return false;
    }
  }
  return true;
}

bool controlla_indici(const unsigned char *indici, std::size_t da,
                      std::size_t a, std::uint32_t npunti, const char *nome,
                      int per, Motivo motivo) {
  for (std::size_t i = da; i < a; ++i) {
    const std::uint32_t v = u32_a(indici, i);
    if (v >= npunti) {
      scrivi(motivo, "%s %zu names point %u of %u", nome, i / per, unsigned(v),
             unsigned(npunti));
      return false;
    }
  }
  return true;
}

// ---- The arrays of a surface as drawn, checked in pieces: on threads
// when they are many, each piece with its own line of why. The line given
// is the first failing piece's, in the arrays' order, which is what one
// walk in that order would have found first.

enum Schiera { PUNTI, COLORI, UV, TRIANGOLI, SPIGOLI, NUMERO_SCHIERE };

// Below this many elements in all, the pieces are walked in order here:
// a thread would cost more than it saves.
constexpr std::size_t SOGLIA_FILI = std::size_t(1) << 20;
constexpr std::size_t MIN_PEZZO = std::size_t(1) << 18;
constexpr std::size_t MAX_PEZZI_SCHIERA = 8;
constexpr unsigned MAX_FILI = 8;
constexpr std::size_t MAX_PERCHE = 256;

struct Pezzo {
  Schiera schiera;
  std::size_t da, a;
  char perche[MAX_PERCHE];
};

// The elements of each array: floats of the colours and the coordinates,
// indices of the triangles and edges.
void conta_elementi(const InteraLetta &d, std::size_t n[NUMERO_SCHIERE]) {
  const std::size_t punti = d.testata.npunti;
  n[PUNTI] = punti;
  n[COLORI] = d.colori ? 3 * punti : 0;
  n[UV] = d.uv ? 2 * punti : 0;
  n[TRIANGOLI] = 3 * std::size_t(d.testata.ntriangoli);
  n[SPIGOLI] = 2 * std::size_t(d.testata.nspigoli);
}

int dividi(const std::size_t n[NUMERO_SCHIERE], Pezzo *pezzi) {
  int quanti = 0;
  for (int k = 0; k < NUMERO_SCHIERE; ++k) {
    if (n[k] == 0) continue;
    std::size_t parti = (n[k] + MIN_PEZZO - 1) / MIN_PEZZO;
    if (parti > MAX_PEZZI_SCHIERA) parti = MAX_PEZZI_SCHIERA;
    for (std::size_t j = 0; j < parti; ++j) {
      Pezzo &p = pezzi[quanti++];
      p.schiera = Schiera(k);
      p.da = n[k] * j / parti;
      p.a = n[k] * (j + 1) / parti;
    }
  }
  return quanti;
}

bool controlla_pezzo(const InteraLetta &d, Pezzo &p) {
  const auto byte = [](const void *q) {
    return static_cast<const unsigned char *>(q);
  };
  const Motivo motivo = {p.perche, sizeof p.perche};
  const std::uint32_t npunti = d.testata.npunti;
  switch (p.schiera) {
    case PUNTI:
      return controlla_punti_interi(byte(d.posizioni), byte(d.normali), p.da,
                                    p.a, motivo);
    case COLORI:
      return controlla_colori_interi(byte(d.colori), p.da, p.a, motivo);
    case UV:
      return controlla_uv(byte(d.uv), p.da, p.a, motivo);
    case TRIANGOLI:
      return controlla_indici(byte(d.triangoli), p.da, p.a, npunti, "triangle",
                              3, motivo);
    default:
      return controlla_indici(byte(d.spigoli), p.da, p.a, npunti, "edge", 2,
                              motivo);
  }
}

// Takes the pieces one after the other, as the others do; a piece after
// one that failed is left, since its line would not be given.
void lavora(const InteraLetta &d, Pezzo *pezzi, int quanti,
            std::atomic<int> &prossimo, std::atomic<int> &primo_fallito) {
  for (int i = prossimo.fetch_add(1); i < quanti; i = prossimo.fetch_add(1)) {
    if (i > primo_fallito.load()) continue;
    if (controlla_pezzo(d, pezzi[i])) continue;
    int primo = primo_fallito.load();
    while (i < primo && !primo_fallito.compare_exchange_weak(primo, i)) {
    }
  }
}

bool controlla_schiere(const InteraLetta &d, Motivo motivo) {
  std::size_t n[NUMERO_SCHIERE];
  conta_elementi(d, n);
  Pezzo pezzi[NUMERO_SCHIERE * MAX_PEZZI_SCHIERA];
  const int quanti = dividi(n, pezzi);
  std::atomic<int> prossimo{0}, primo_fallito{quanti};
  std::size_t tutti = 0;
  for (std::size_t k : n) tutti += k;
  unsigned fili = tutti < SOGLIA_FILI ? 1 : std::thread::hardware_concurrency();
  if (fili > MAX_FILI) fili = MAX_FILI;
  if (fili > unsigned(quanti)) fili = unsigned(quanti);
  std::thread aiuti[MAX_FILI];
  unsigned partiti = 0;
  for (; partiti + 1 < fili; ++partiti) {
    try {
      aiuti[partiti] = std::thread(lavora, std::cref(d), pezzi, quanti,
                                   std::ref(prossimo), std::ref(primo_fallito));
    } catch (...) {
      // No thread: the pieces are this one's.
      break;
    }
  }
  lavora(d, pezzi, quanti, prossimo, primo_fallito);
  for (unsigned k = 0; k < partiti; ++k) aiuti[k].join();
  const int primo = primo_fallito.load();
  if (primo == quanti) return true;
  scrivi(motivo, "%s", pezzi[primo].perche);
  return false;
}

// Where its arrays begin: the layout of TESTATA_INTERA.
InteraLetta disponi_intera(const TestataIntera &t, unsigned char *dati) {
  InteraLetta d;
  d.testata = t;
  const bool tessuta = t.segni & SEGNO_TESSITURA;
  unsigned char *p =
      dati + TESTATA_INTERA + (tessuta ? byte_testata_tessiture(t) : 0);
  const std::size_t punti = std::size_t(t.npunti);
  d.posizioni = reinterpret_cast<const float *>(p);
  d.normali = reinterpret_cast<const float *>(p + 12 * punti);
  p += DIMENSIONE_PUNTO_INTERO * punti;
  d.colori = t.colorata ? reinterpret_cast<const float *>(p) : nullptr;
  if (t.colorata) p += DIMENSIONE_COLORE_INTERO * punti;
  d.uv = tessuta ? reinterpret_cast<const float *>(p) : nullptr;
  if (tessuta) p += DIMENSIONE_UV * punti;
  d.triangoli = reinterpret_cast<const std::uint32_t *>(p);
  p += DIMENSIONE_TRIANGOLO * std::size_t(t.ntriangoli);
  d.spigoli = reinterpret_cast<const std::uint32_t *>(p);
  p += DIMENSIONE_SPIGOLO * std::size_t(t.nspigoli);
  for (std::uint32_t k = 0; k < MAX_TESSITURE; ++k) {
    const Tessitura &x = t.tessiture[k];
    d.immagini[k] = k < t.ntessiture && x.larghezza > 0 ? p : nullptr;
    if (k < t.ntessiture) p += byte_immagine(x);
  }
  return d;
}

// Every number of the payload is a 4-byte one.
void in_ordine_macchina(unsigned char *dati, std::size_t n) {
  if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) {
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
      const std::uint32_t v = leggi_u32(dati + i);
      std::memcpy(dati + i, &v, sizeof v);
    }
  } else {
    (void)dati, (void)n;
  }
}

TestataIntera leggi_testata_intera(const unsigned char *p) {
  TestataIntera t;
  std::uint32_t *campi[CAMPI_TESTATA_INTERA] = {&t.npunti,
                                                &t.ntriangoli,
                                                &t.nspigoli,
                                                &t.colorata,
                                                &t.triangoli_senza_colore,
                                                &t.spigoli_senza_colore,
                                                &t.segni};
  for (std::uint32_t *campo : campi) {
    *campo = leggi_u32(p);
    p += 4;
  }
  return t;
}

// The images' head, which follows the head where the kind says so and
// the bytes hold it.
bool leggi_tessitura(const unsigned char *dati, std::size_t n, TestataIntera &t,
                     Motivo motivo) {
  if (!(t.segni & SEGNO_TESSITURA)) return true;
  const auto corta = [&] {
    scrivi(motivo, "surface as drawn of %zu bytes, shorter than its heads", n);
    return false;
  };
  if (n < TESTATA_INTERA + TESTATA_TESSITURE) return corta();
  const unsigned char *p = dati + TESTATA_INTERA;
  t.ntessiture = leggi_u32(p);
  if (t.ntessiture == 0 || t.ntessiture > MAX_TESSITURE) {
    scrivi(motivo, "surface as drawn of %u images, not 1 to %u",
           unsigned(t.ntessiture), unsigned(MAX_TESSITURE));
    return false;
  }
  if (n < TESTATA_INTERA + byte_testata_tessiture(t)) return corta();
  p += TESTATA_TESSITURE;
  for (std::uint32_t k = 0; k < t.ntessiture; ++k, p += DIMENSIONE_TESSITURA) {
    t.tessiture[k] = {leggi_u32(p), leggi_u32(p + 4), leggi_u32(p + 8)};
    t.triangoli_tessuti += t.tessiture[k].triangoli;
  }
  return true;
}

}  // namespace

bool decodifica_intera(unsigned char tipo, unsigned char *dati, std::size_t n,
                       InteraLetta &intera, char *testo,
                       std::size_t dimensione) {
  const Motivo motivo = {testo, dimensione};
  if (n < TESTATA_INTERA) {
    scrivi(motivo, "surface as drawn of %zu bytes, shorter than its head", n);
    return false;
  }
  TestataIntera t = leggi_testata_intera(dati);
  if (t.segni & ~SEGNI_NOTI) {
    scrivi(motivo, "%s: unknown kind 0x%x",
           tipo == RECORD_GROSSOLANA ? "coarser level" : "whole surface",
           unsigned(t.segni));
    return false;
  }
  if (!leggi_tessitura(dati, n, t, motivo) ||
      !controlla_testata_intera(tipo, t, n, motivo))
    return false;
  // The image's bytes are bytes, in any order of the machine's.
  in_ordine_macchina(dati, n - std::size_t(byte_immagini(t)));
  const InteraLetta d = disponi_intera(t, dati);
  if (!controlla_schiere(d, motivo)) return false;
  intera = d;
  scrivi(motivo, "%s", "");
  return true;
}

namespace {

bool grande(unsigned char tipo) {
  return tipo == RECORD_GROSSOLANA || tipo == RECORD_INTERA;
}

// The whole surface comes first, once; the coarser level may follow it,
// once.
bool al_suo_posto(const Smistamento &s, unsigned char tipo) {
  if (!s.superficie) return false;
  if (s.grandi == 0) return tipo == RECORD_INTERA;
  return s.grandi == 1 && s.tipo == RECORD_INTERA && tipo == RECORD_GROSSOLANA;
}

}  // namespace

PassoSmistamento smista(const unsigned char *buf, std::size_t n, Smistamento &s,
                        char *testo, std::size_t dimensione) {
  const Motivo motivo = {testo, dimensione};
  while (n - s.visti >= TESTATA_RECORD) {
    const unsigned char tipo = buf[s.visti];
    const std::uint32_t lunghezza = leggi_u32(buf + s.visti + 1);
    if (grande(tipo)) {
      if (!al_suo_posto(s, tipo)) {
        scrivi(motivo, "%s where the stream allows none",
               tipo == RECORD_INTERA ? "a whole surface" : "a coarser level");
        return SMISTA_RIFIUTA;
      }
      s.tipo = tipo;
      s.lunghezza = lunghezza;
      ++s.grandi;
      return SMISTA_GRANDE;
    }
    // What follows the final record, but the surface as drawn, stays for
    // the decoder to refuse.
    if (s.finale) return SMISTA_ATTENDI;
    if (lunghezza > n - s.visti - TESTATA_RECORD) return SMISTA_ATTENDI;
    if (tipo == RECORD_SUPERFICIE || tipo == RECORD_ERRORE) {
      s.finale = true;
      s.superficie = tipo == RECORD_SUPERFICIE;
    }
    s.visti += TESTATA_RECORD + lunghezza;
  }
  return SMISTA_ATTENDI;
}

bool smista_tutto(const unsigned char *dati, std::size_t n, FlussoSmistato &f,
                  char *testo, std::size_t dimensione) {
  f = FlussoSmistato();
  f.buffer.assign(dati, dati + n);
  Smistamento s{};
  std::size_t tolti = 0;  // bytes of dati no longer in the buffer
  for (;;) {
    const PassoSmistamento passo =
        smista(f.buffer.data(), f.buffer.size(), s, testo, dimensione);
    if (passo == SMISTA_ATTENDI) return true;
    if (passo == SMISTA_RIFIUTA) return false;
    const std::size_t inizio = s.visti + TESTATA_RECORD;
    if (f.buffer.size() - inizio < s.lunghezza) {
      scrivi({testo, dimensione}, "stream ends inside the surface as drawn");
      return false;
    }
    const unsigned char *payload = dati + tolti + inizio;
    if (s.tipo == RECORD_GROSSOLANA) {
      f.grossolana = payload;
      f.n_grossolana = s.lunghezza;
    } else {
      f.intera = payload;
      f.n_intera = s.lunghezza;
    }
    const std::size_t fine = inizio + s.lunghezza;
    f.buffer.erase(f.buffer.begin() + std::ptrdiff_t(s.visti),
                   f.buffer.begin() + std::ptrdiff_t(fine));
    tolti += fine - s.visti;
  }
}

Esito decodifica_lettore(const unsigned char *dati, std::size_t n,
                         SuperficieLetta &superficie, char *testo,
                         std::size_t dimensione) {
  const Motivo motivo = {testo, dimensione};
  if (n == 0) {
    scrivi(motivo, "stream is empty");
    return ESITO_RIFIUTATO;
  }
  if (n > MAX_FLUSSO) {
    scrivi(motivo, "stream of %zu bytes, more than a reader may send", n);
    return ESITO_RIFIUTATO;
  }
  std::size_t pos = 0, avanzamenti = 0;
  for (;;) {
    Record record;
    if (pos == n) {
      scrivi(motivo, "stream ends before its surface or error");
      return ESITO_RIFIUTATO;
    }
    if (!prendi_record(dati, n, pos, record)) {
      scrivi(motivo, "stream ends inside a record");
      return ESITO_RIFIUTATO;
    }
    pos += TESTATA_RECORD + record.lunghezza;
    if (record.tipo == RECORD_AVANZAMENTO) {
      int fase, percento;
      if (!controlla_avanzamento(record, fase, percento, motivo))
        return ESITO_RIFIUTATO;
      if (++avanzamenti > MAX_AVANZAMENTI) {
        scrivi(motivo, "more than %zu progress records", MAX_AVANZAMENTI);
        return ESITO_RIFIUTATO;
      }
      continue;
    }
    if (record.tipo != RECORD_SUPERFICIE && record.tipo != RECORD_ERRORE) {
      scrivi(motivo, "unknown record kind 0x%02x", unsigned(record.tipo));
      return ESITO_RIFIUTATO;
    }
    if (pos != n) {
      rifiuta_coda(dati + pos, n - pos, motivo);
      return ESITO_RIFIUTATO;
    }
    return record_finale(record, superficie, motivo);
  }
}

// Only what stands before the first fault counts: a stream that goes wrong
// will be refused as a whole, and nothing after the fault can be trusted.
bool ultimo_avanzamento(const unsigned char *dati, std::size_t n, int &fase,
                        int &percento) {
  const Motivo muto = {nullptr, 0};
  bool trovato = false;
  std::size_t pos = 0;
  Record record;
  while (pos < n && prendi_record(dati, n, pos, record) &&
         record.tipo == RECORD_AVANZAMENTO &&
         controlla_avanzamento(record, fase, percento, muto)) {
    trovato = true;
    pos += TESTATA_RECORD + record.lunghezza;
  }
  return trovato;
}

}  // namespace flusso
