// A reader's stream written the way a reader writes it, for the tests and
// the fuzzing seeds. Every field is set by hand, so a case can send what no
// well-behaved reader would: wrong counts, stray flags, bad numbers.
#ifndef FLUSSO_PROVA_H
#define FLUSSO_PROVA_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "decodifica.h"

namespace prova {

using Byte = std::vector<unsigned char>;

struct PuntoProva {
  double coord[3];
  double normale[3];
};

struct FacciaProva {
  std::uint32_t nvertici;
  std::uint32_t vertici[flusso::MAX_VERTICI_FLUSSO];
  std::uint32_t colorata;
  float rgb[3];
};

struct SuperficieProva {
  std::vector<PuntoProva> punti;
  std::vector<FacciaProva> facce;
  // The counts sent, when they are not the sizes of the arrays.
  std::optional<std::uint32_t> npunti, nfacce;
  std::uint32_t smussato = 1, colorata = 0, punti_grezzi = 0, punti_file = 0,
                facce_file = 0, facce_mappa = 0, facce_scartate = 0,
                semplificata = 0;
  double errore = 0;
};

inline void metti_u32(Byte &b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back((v >> (8 * k)) & 0xff);
}

inline void metti_double(Byte &b, double v) {
  std::uint64_t bit;
  std::memcpy(&bit, &v, sizeof bit);
  metti_u32(b, std::uint32_t(bit));
  metti_u32(b, std::uint32_t(bit >> 32));
}

inline void metti_float(Byte &b, float v) {
  std::uint32_t bit;
  std::memcpy(&bit, &v, sizeof bit);
  metti_u32(b, bit);
}

inline void metti_record(Byte &dati_flusso, unsigned char tipo,
                         const Byte &dati) {
  dati_flusso.push_back(tipo);
  metti_u32(dati_flusso, std::uint32_t(dati.size()));
  dati_flusso.insert(dati_flusso.end(), dati.begin(), dati.end());
}

inline void metti_avanzamento(Byte &dati_flusso, int fase, int percento) {
  metti_record(
      dati_flusso, flusso::RECORD_AVANZAMENTO,
      {static_cast<unsigned char>(fase), static_cast<unsigned char>(percento)});
}

inline void metti_errore(Byte &dati_flusso, const std::string &testo) {
  metti_record(dati_flusso, flusso::RECORD_ERRORE,
               Byte(testo.begin(), testo.end()));
}

inline Byte payload_superficie(const SuperficieProva &s) {
  Byte b;
  metti_u32(b, s.npunti.value_or(std::uint32_t(s.punti.size())));
  metti_u32(b, s.nfacce.value_or(std::uint32_t(s.facce.size())));
  for (std::uint32_t v :
       {s.smussato, s.colorata, s.punti_grezzi, s.punti_file, s.facce_file,
        s.facce_mappa, s.facce_scartate, s.semplificata})
    metti_u32(b, v);
  metti_double(b, s.errore);
  for (const PuntoProva &p : s.punti) {
    for (double c : p.coord) metti_double(b, c);
    for (double c : p.normale) metti_double(b, c);
  }
  for (const FacciaProva &f : s.facce) {
    metti_u32(b, f.nvertici);
    for (std::uint32_t v : f.vertici) metti_u32(b, v);
    metti_u32(b, f.colorata);
    for (float c : f.rgb) metti_float(b, c);
  }
  return b;
}

inline void metti_superficie(Byte &dati_flusso, const SuperficieProva &s) {
  metti_record(dati_flusso, flusso::RECORD_SUPERFICIE, payload_superficie(s));
}

// A point whose normal points away from the origin, as on a sphere.
inline PuntoProva punto(double x, double y, double z) {
  return {{x, y, z}, {x, y, z}};
}

inline FacciaProva faccia(std::initializer_list<std::uint32_t> vertici) {
  FacciaProva f{};
  f.nvertici = std::uint32_t(vertici.size());
  int k = 0;
  for (std::uint32_t v : vertici) f.vertici[k++] = v;
  return f;
}

// What the file held is taken to be what is sent, as for a small file.
inline SuperficieProva come_nel_file(SuperficieProva s) {
  s.punti_grezzi = std::uint32_t(s.punti.size());
  s.punti_file = std::uint32_t(s.punti.size());
  s.facce_file = std::uint32_t(s.facce.size());
  return s;
}

inline SuperficieProva tetraedro() {
  SuperficieProva s;
  s.punti = {punto(1, 1, 1), punto(1, -1, -1), punto(-1, 1, -1),
             punto(-1, -1, 1)};
  s.facce = {faccia({0, 2, 1}), faccia({0, 1, 3}), faccia({0, 3, 2}),
             faccia({1, 2, 3})};
  return come_nel_file(s);
}

inline SuperficieProva cubo() {
  SuperficieProva s;
  for (int i = 0; i < 8; ++i)
    s.punti.push_back(punto(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  s.facce = {faccia({0, 1, 3, 2}), faccia({4, 6, 7, 5}), faccia({0, 4, 5, 1}),
             faccia({2, 3, 7, 6}), faccia({0, 2, 6, 4}), faccia({1, 5, 7, 3})};
  s.smussato = 0;
  return come_nel_file(s);
}

// One flat face of ten corners, coloured.
inline SuperficieProva decagono() {
  SuperficieProva s;
  FacciaProva f{};
  f.nvertici = 10;
  for (int i = 0; i < 10; ++i) {
    const double a = 2 * std::acos(-1.0) * i / 10;
    s.punti.push_back({{std::cos(a), std::sin(a), 0}, {0, 0, 1}});
    f.vertici[i] = std::uint32_t(i);
  }
  f.rgb[0] = 0.8f;
  f.rgb[1] = 0.2f;
  f.rgb[2] = 1.0f;
  f.colorata = 1;
  s.facce = {f};
  s.smussato = 0;
  s.colorata = 1;
  return come_nel_file(s);
}

// The store's full capacity: points spread over a sphere, triangles of
// three consecutive points.
inline SuperficieProva piena() {
  SuperficieProva s;
  for (int i = 0; i < flusso::MAX_PUNTI_FLUSSO; ++i) {
    const double z = 1 - 2 * (i + 0.5) / flusso::MAX_PUNTI_FLUSSO,
                 r = std::sqrt(1 - z * z);
    const double a = 2.399963 * i;
    s.punti.push_back(punto(r * std::cos(a), r * std::sin(a), z));
  }
  for (std::uint32_t i = 0; i < flusso::MAX_FACCE_FLUSSO; ++i)
    s.facce.push_back(faccia({i % flusso::MAX_PUNTI_FLUSSO,
                              (i + 1) % flusso::MAX_PUNTI_FLUSSO,
                              (i + 2) % flusso::MAX_PUNTI_FLUSSO}));
  s.punti_grezzi = 34834;
  s.punti_file = 34834;
  s.facce_file = 69451;
  s.semplificata = 1;
  s.errore = 0.002;
  return s;
}

// A surface as drawn, field by field as a record carries it; the counts
// sent, when they are not the arrays' sizes.
struct InteraProva {
  std::vector<float> posizioni, normali, colori;
  std::vector<std::uint32_t> triangoli, spigoli;
  std::uint32_t colorata = 0, segni = 0;
  std::optional<std::uint32_t> npunti, ntriangoli, nspigoli,
      triangoli_senza_colore, spigoli_senza_colore;
  // Sent with flusso::SEGNO_TESSITURA in segni: the images' heads (their
  // count, when it is not theirs), coordinates and texels.
  std::vector<flusso::Tessitura> tessiture;
  std::optional<std::uint32_t> ntessiture;
  std::vector<float> uv;
  std::vector<std::vector<unsigned char>> immagini;
};

inline Byte payload_intera(const InteraProva &s) {
  Byte b;
  const std::uint32_t nt = std::uint32_t(s.triangoli.size() / 3),
                      ns = std::uint32_t(s.spigoli.size() / 2);
  metti_u32(b, s.npunti.value_or(std::uint32_t(s.posizioni.size() / 3)));
  metti_u32(b, s.ntriangoli.value_or(nt));
  metti_u32(b, s.nspigoli.value_or(ns));
  metti_u32(b, s.colorata);
  metti_u32(b, s.triangoli_senza_colore.value_or(s.colorata ? 0 : nt));
  metti_u32(b, s.spigoli_senza_colore.value_or(s.colorata ? 0 : ns));
  metti_u32(b, s.segni);
  const bool tessuta = s.segni & flusso::SEGNO_TESSITURA;
  if (tessuta) {
    metti_u32(b, s.ntessiture.value_or(std::uint32_t(s.tessiture.size())));
    for (const flusso::Tessitura &t : s.tessiture)
      for (std::uint32_t v : {t.triangoli, t.larghezza, t.altezza})
        metti_u32(b, v);
  }
  for (const std::vector<float> *v : {&s.posizioni, &s.normali, &s.colori})
    for (float c : *v) metti_float(b, c);
  if (tessuta)
    for (float c : s.uv) metti_float(b, c);
  for (const std::vector<std::uint32_t> *v : {&s.triangoli, &s.spigoli})
    for (std::uint32_t i : *v) metti_u32(b, i);
  for (const std::vector<unsigned char> &i : s.immagini)
    if (tessuta) b.insert(b.end(), i.begin(), i.end());
  return b;
}

inline void metti_intera(Byte &dati_flusso, const InteraProva &s,
                         unsigned char tipo = flusso::RECORD_INTERA) {
  metti_record(dati_flusso, tipo, payload_intera(s));
}

// The surface as drawn that a reader sends beside s: its points, its
// faces cut into fans and every side of every face, those without colour
// first. A coloured face gives its colour to its points, which no face of
// another colour may share.
inline InteraProva intera_di(const SuperficieProva &s) {
  InteraProva d;
  for (const PuntoProva &p : s.punti)
    for (int k = 0; k < 3; ++k) {
      d.posizioni.push_back(float(p.coord[k]));
      d.normali.push_back(float(p.normale[k]));
    }
  d.colorata = s.colorata;
  if (s.colorata) d.colori.assign(d.posizioni.size(), 0.0f);
  std::uint32_t senza_t = 0, senza_s = 0;
  for (std::uint32_t colorate : {0u, 1u})
    for (const FacciaProva &f : s.facce) {
      if (f.colorata != colorate) continue;
      for (std::uint32_t k = 1; k + 1 < f.nvertici; ++k)
        d.triangoli.insert(d.triangoli.end(),
                           {f.vertici[0], f.vertici[k], f.vertici[k + 1]});
      for (std::uint32_t k = 0; k < f.nvertici; ++k)
        d.spigoli.insert(d.spigoli.end(),
                         {f.vertici[k], f.vertici[(k + 1) % f.nvertici]});
      for (std::uint32_t k = 0; k < f.nvertici && colorate; ++k)
        for (int j = 0; j < 3; ++j) d.colori[3 * f.vertici[k] + j] = f.rgb[j];
      if (!colorate) {
        senza_t = std::uint32_t(d.triangoli.size() / 3);
        senza_s = std::uint32_t(d.spigoli.size() / 2);
      }
    }
  d.triangoli_senza_colore = senza_t;
  d.spigoli_senza_colore = senza_s;
  return d;
}

// d with every triangle coloured and showing an image of 2 x 2 texels,
// its points at the image's corners in turn.
inline InteraProva tessuta(InteraProva d) {
  d.colorata = 1;
  d.colori.assign(d.posizioni.size(), 0.5f);
  d.triangoli_senza_colore = 0;
  d.spigoli_senza_colore = 0;
  d.segni |= flusso::SEGNO_TESSITURA;
  d.tessiture = {{std::uint32_t(d.triangoli.size() / 3), 2, 2}};
  for (std::size_t i = 0; i < d.posizioni.size() / 3; ++i)
    d.uv.insert(d.uv.end(), {float(i % 2), float(i / 2 % 2)});
  d.immagini = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9}};
  return d;
}

}  // namespace prova

#endif
