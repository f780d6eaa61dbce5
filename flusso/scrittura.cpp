/*
 * Encodes error, surface and progress records as a type byte, a 32-bit payload length and the
 * payload, and hands them to an Uscita callback. Since the length comes first, a payload's size is
 * worked out before its first byte is written. Most records are built whole in one vector;
 * scrivi_intera sends its head and then its arrays in separate calls, so nothing else may go to
 * the same output until it returns. Only Avanzamento keeps state from one call to the next.
 */
#include "scrittura.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace flusso {

namespace {

// Every number of the stream is little-endian, whatever the machine.
void metti_u32(std::vector<unsigned char> &b, std::uint32_t v) {
  // The lowest byte goes first: 0x01020304 becomes 04 03 02 01.
  for (int k = 0; k < 4; ++k)
    b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

void metti_u64(std::vector<unsigned char> &b, std::uint64_t v) {
  for (int k = 0; k < 8; ++k)
    b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

void metti_double(std::vector<unsigned char> &b, double v) {
  std::uint64_t bit;
  // Copies the bit pattern without converting the value; metti_u64 then fixes the byte order.
  std::memcpy(&bit, &v, sizeof bit);
  metti_u64(b, bit);
}

void metti_float(std::vector<unsigned char> &b, float v) {
  std::uint32_t bit;
  std::memcpy(&bit, &v, sizeof bit);
  metti_u32(b, bit);
}

// The caller must append exactly n bytes after this, and n must fit in 32 bits, as the length is
// narrowed to that.
std::vector<unsigned char> apri_record(unsigned char tipo, std::size_t n) {
  std::vector<unsigned char> b;
  b.reserve(TESTATA_RECORD + n);
  b.push_back(tipo);
  metti_u32(b, static_cast<std::uint32_t>(n));
  return b;
}

void invia(const Uscita &uscita, const std::vector<unsigned char> &b) {
  uscita(b.data(), b.size());
}

const char PUNTINI[] = "...";

// A byte as the error text shows it: a line end or a tab as a blank, a
// byte that is not printable ASCII as an escape, so that the text keeps
// every byte's trace and stays one line of printable ASCII.
std::string byte_pulito(unsigned char c) {
  if (c == '\n' || c == '\r' || c == '\t') return " ";
  if (c == '\0') return "\\0";
  if (c < 0x20 || c > 0x7e) {
    // Room for the backslash, the x, two hex digits and the terminator.
    char codice[5];
    std::snprintf(codice, sizeof codice, "\\x%02x", unsigned(c));
    return codice;
  }
  return std::string(1, char(c));
}

}  // namespace

std::string testo_pulito(const std::string &grezzo) {
  std::size_t n = grezzo.size();
  // Trims before measuring, so that blanks at the end alone never cause a cut. A zero byte renders
  // as an escape and stays.
  while (n > 0 && byte_pulito(static_cast<unsigned char>(grezzo[n - 1])) == " ")
    --n;
  std::string t;
  // Where a text too long is cut: the most that leaves room for the mark,
  // and never inside an escape.
  std::size_t taglio = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string b = byte_pulito(static_cast<unsigned char>(grezzo[i]));
    if (t.size() + b.size() > MAX_TESTO_ERRORE) {
      // t may already have grown past the room for the mark, so it goes back to the last length
      // that fits. With a limit of 10, taglio is at most 7, and the three dots fill the rest.
      t.resize(taglio);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      return t + PUNTINI;
    }
    t += b;
    if (t.size() + sizeof PUNTINI - 1 <= MAX_TESTO_ERRORE) taglio = t.size();
  }
  return t;
}

std::vector<unsigned char> record_errore(const std::string &testo) {
  std::string t = testo_pulito(testo);
  // The stream takes no empty error: it would say nothing.
  if (t.empty()) t = "unknown error";
  std::vector<unsigned char> b = apri_record(RECORD_ERRORE, t.size());
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

void scrivi_errore(const Uscita &uscita, const std::string &testo) {
  invia(uscita, record_errore(testo));
}

std::vector<unsigned char> record_superficie(const SuperficieDaInviare &s) {
  const Testata &t = s.testata;
  // Must match what the loops below write, or a reader would lose the start of the next record.
  const std::size_t n = TESTATA_SUPERFICIE + t.npunti * DIMENSIONE_PUNTO +
                        t.nfacce * DIMENSIONE_FACCIA;
  std::vector<unsigned char> b = apri_record(RECORD_SUPERFICIE, n);
  for (std::uint32_t v : {t.npunti, t.nfacce, t.smussato, t.colorata,
                          t.punti_grezzi, t.punti_file, t.facce_file,
                          t.facce_mappa, t.facce_scartate, t.semplificata})
    metti_u32(b, v);
  metti_double(b, t.errore);
  for (std::size_t i = 0; i < t.npunti; ++i) {
    for (int k = 0; k < 3; ++k) metti_double(b, s.posizioni[3 * i + k]);
    for (int k = 0; k < 3; ++k) metti_double(b, s.normali[3 * i + k]);
  }
  for (std::size_t f = 0; f < t.nfacce; ++f) {
    // inizi needs nfacce + 1 entries: with 0, 3, 7, face 1 has 4 corners, starting at angoli[3].
    const std::uint32_t nv = s.inizi[f + 1] - s.inizi[f];
    const std::uint32_t *angoli = s.angoli + s.inizi[f];
    metti_u32(b, nv);
    // Each face takes the same number of bytes, unused corners being 0. nv is written as it is, so
    // it must not exceed MAX_VERTICI_FLUSSO.
    for (std::uint32_t k = 0; k < std::uint32_t(MAX_VERTICI_FLUSSO); ++k)
      metti_u32(b, k < nv ? angoli[k] : 0);
    // A face without colour gets zeros, and its entry in colori is not read.
    const bool colorata = s.colorate && s.colorate[f];
    metti_u32(b, colorata);
    for (int k = 0; k < 3; ++k)
      metti_float(b, colorata ? s.colori[3 * f + k] : 0.0f);
  }
  return b;
}

void scrivi_superficie(const Uscita &uscita, const SuperficieDaInviare &s) {
  invia(uscita, record_superficie(s));
}

namespace {

// Arrays of 4-byte numbers go out as they lie on a little-endian machine,
// and through a bounded buffer elsewhere.
template <typename T>
void invia_array(const Uscita &uscita, const T *v, std::size_t n) {
  static_assert(sizeof(T) == 4, "the stream's arrays hold 4-byte numbers");
  // An empty array makes no call, so its pointer may be null.
  if (n == 0) return;
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    uscita(reinterpret_cast<const unsigned char *>(v), n * sizeof(T));
  } else {
    constexpr std::size_t BLOCCO = 16384;
    std::vector<unsigned char> b;
    b.reserve(4 * BLOCCO);
    // The buffer is reused for each block: 40000 numbers go out as 16384, 16384 and 7232.
    for (std::size_t i = 0; i < n; i += BLOCCO) {
      b.clear();
      for (std::size_t k = i; k < n && k < i + BLOCCO; ++k) {
        std::uint32_t bit;
        std::memcpy(&bit, &v[k], sizeof bit);
        metti_u32(b, bit);
      }
      invia(uscita, b);
    }
  }
}

}  // namespace

bool scrivi_intera(const Uscita &uscita, unsigned char tipo,
                   const InteraDaInviare &s) {
  const TestataIntera &t = s.testata;
  // Counted in 64 bits and checked before anything is sent, so a refusal leaves the output
  // untouched.
  const std::uint64_t n = byte_intera(t);
  if (n > UINT32_MAX) return false;
  std::vector<unsigned char> b = apri_record(tipo, std::size_t(n));
  for (std::uint32_t v :
       {t.npunti, t.ntriangoli, t.nspigoli, t.colorata,
        t.triangoli_senza_colore, t.spigoli_senza_colore, t.segni})
    metti_u32(b, v);
  // The image table is in the head only with this flag, so the head's length varies.
  const bool tessuta = t.segni & SEGNO_TESSITURA;
  if (tessuta) {
    metti_u32(b, t.ntessiture);
    for (std::uint32_t k = 0; k < t.ntessiture; ++k)
      for (std::uint32_t v : {t.tessiture[k].triangoli,
                              t.tessiture[k].larghezza, t.tessiture[k].altezza})
        metti_u32(b, v);
  }
  invia(uscita, b);
  invia_array(uscita, s.posizioni, 3 * std::size_t(t.npunti));
  invia_array(uscita, s.normali, 3 * std::size_t(t.npunti));
  if (t.colorata) invia_array(uscita, s.colori, 3 * std::size_t(t.npunti));
  if (tessuta) invia_array(uscita, s.uv, 2 * std::size_t(t.npunti));
  invia_array(uscita, s.triangoli, 3 * std::size_t(t.ntriangoli));
  invia_array(uscita, s.spigoli, 2 * std::size_t(t.nspigoli));
  // Without the flag immagini is never read, and an image of no bytes is skipped along with its
  // pointer.
  for (std::uint32_t k = 0; tessuta && k < t.ntessiture; ++k)
    if (byte_immagine(t.tessiture[k]) > 0)
      uscita(s.immagini[k], std::size_t(byte_immagine(t.tessiture[k])));
  return true;
}

void Avanzamento::segna(Fase fase, int percento) {
  if (percento < 0) percento = 0;
  if (percento > 100) percento = 100;
  // Both fields start at -1, which no clamped percent equals, so the first call is never taken for
  // a repeat.
  if (fase == fase_ && percento == percento_) return;
  // One stays for each stage start after this one, within the budget.
  if (fase == fase_ && inviati_ + NUMERO_FASI >= MAX_AVANZAMENTI) return;
  // With a budget of 100 and 5 stages, percent changes stop once 95 records are out; stage starts
  // may use the last 5, and this line stops even those at 100.
  if (inviati_ == MAX_AVANZAMENTI) return;
  // Updated only for a record that goes out, so the next call is compared with the last one sent,
  // not with one dropped.
  fase_ = fase;
  percento_ = percento;
  ++inviati_;
  std::vector<unsigned char> b =
      apri_record(RECORD_AVANZAMENTO, DIMENSIONE_AVANZAMENTO);
  b.push_back(static_cast<unsigned char>(fase));
  b.push_back(static_cast<unsigned char>(percento));
  invia(uscita_, b);
}

}  // namespace flusso
