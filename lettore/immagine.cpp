/*
 * Turns encoded image bytes, or raw BGRA texels, into RGBA images whose sides keep within the
 * stream's cap, lowest row first. A decode checks the byte count, then the size in the header, and
 * only then decodes, scales and flips. Scaling keeps the row order, so each path that starts from
 * top-first texels flips exactly once, as its last step. Failures come back as false with a
 * reason, and the class methods at the end print such reasons on stderr.
 */
#include "immagine.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "accesso.h"
#include "flusso.h"

namespace lettore {

namespace {

// Lets a unique_ptr give the decoder's buffer back to stb_image on every way out of
// decodifica_immagine.
struct Liberatore {
  void operator()(unsigned char *p) const { stbi_image_free(p); }
};

// Rows turned upside down: files keep their top row first.
void capovolgi(Immagine &im) {
  // Widened before multiplying, so that row offsets are not computed in 32 bits. With an odd
  // height the middle row stays where it is.
  const std::size_t riga = std::size_t(im.larghezza) * 4;
  for (std::uint32_t y = 0; y < im.altezza / 2; ++y)
    std::swap_ranges(
        im.rgba.begin() + std::ptrdiff_t(y * riga),
        im.rgba.begin() + std::ptrdiff_t((y + 1) * riga),
        im.rgba.begin() + std::ptrdiff_t((im.altezza - 1 - y) * riga));
}

// The texels at rgba, w by h, as an image within the cap: as they are,
// or scaled down by a whole factor.
Immagine ridotta(const unsigned char *rgba, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t lato = std::max(w, h);
  Immagine r;
  if (lato <= flusso::MAX_LATO_TESSITURA) {
    r.larghezza = w;
    r.altezza = h;
    r.rgba.assign(rgba, rgba + std::size_t(w) * h * 4);
    return r;
  }
  // The smallest whole factor that fits, rounded up: with a cap of 1000, a side of 2500 gives k =
  // 3499 / 1000 = 3 and scales to 834.
  const std::uint32_t k =
      (lato + flusso::MAX_LATO_TESSITURA - 1) / flusso::MAX_LATO_TESSITURA;
  // Rounded up so that leftover texels get a block of their own: 10 columns by 4 make 3, the last
  // holding 2. Each block thus holds at least one texel, and quanti is never 0 in the division.
  r.larghezza = (w + k - 1) / k;
  r.altezza = (h + k - 1) / k;
  r.rgba.resize(std::size_t(r.larghezza) * r.altezza * 4);
  // A block at the last column or row may be cut short: the mean of what
  // it holds.
  for (std::uint32_t y = 0; y < r.altezza; ++y)
    for (std::uint32_t x = 0; x < r.larghezza; ++x) {
      std::uint32_t somma[4] = {0, 0, 0, 0}, quanti = 0;
      for (std::uint32_t j = y * k; j < std::min(h, (y + 1) * k); ++j)
        for (std::uint32_t i = x * k; i < std::min(w, (x + 1) * k); ++i) {
          const unsigned char *t = &rgba[(std::size_t(j) * w + i) * 4];
          for (int c = 0; c < 4; ++c) somma[c] += t[c];
          ++quanti;
        }
      unsigned char *d = &r.rgba[(std::size_t(y) * r.larghezza + x) * 4];
      // Adding half the divisor rounds to nearest: a sum of 10 over 4 texels gives 12 / 4 = 3.
      for (int c = 0; c < 4; ++c)
        d[c] = static_cast<unsigned char>((somma[c] + quanti / 2) / quanti);
    }
  return r;
}

}  // namespace

Immagine entro_il_limite(Immagine im) {
  if (std::max(im.larghezza, im.altezza) <= flusso::MAX_LATO_TESSITURA)
    return im;
  return ridotta(im.rgba.data(), im.larghezza, im.altezza);
}

bool decodifica_immagine(const unsigned char *dati, std::size_t n,
                         Immagine &immagine, std::string &motivo) {
  // stb_image takes the length as an int, so this check must precede both casts of n.
  if (n == 0 || n > std::size_t(INT_MAX)) {
    motivo = n == 0 ? "empty" : "too big to decode";
    return false;
  }
  int x = 0, y = 0, canali = 0;
  if (!stbi_info_from_memory(dati, int(n), &x, &y, &canali)) {
    motivo =
        std::string("not an image that can be read: ") + stbi_failure_reason();
    return false;
  }
  // Signs are tested before the casts, and the product is taken in 64 bits. 16384 x 4096 is
  // exactly the texel limit and passes; 16384 x 4097 does not.
  if (x <= 0 || y <= 0 || std::uint32_t(x) > MAX_LATO_DECODIFICA ||
      std::uint32_t(y) > MAX_LATO_DECODIFICA ||
      std::uint64_t(x) * std::uint64_t(y) > MAX_TEXEL_DECODIFICA) {
    motivo = std::to_string(x) + " x " + std::to_string(y) +
             " texels, more than can be decoded";
    return false;
  }
  int lx = 0, ly = 0;
  // The final 4 asks for four channels whatever the file holds, as ridotta reads four bytes a
  // texel; canali still receives the file's own count.
  std::unique_ptr<unsigned char, Liberatore> texel(
      stbi_load_from_memory(dati, int(n), &lx, &ly, &canali, 4));
  // ridotta walks the buffer by x and y, so the decoded size must match the one checked above.
  if (!texel || lx != x || ly != y) {
    motivo = std::string("cannot be decoded: ") +
             (texel ? "its size changed" : stbi_failure_reason());
    return false;
  }
  // Scaled from the decoder's own texels, so that a large image is never
  // held twice.
  immagine = ridotta(texel.get(), std::uint32_t(x), std::uint32_t(y));
  texel.reset();
  capovolgi(immagine);
  return true;
}

bool leggi_immagine_accanto(int cartella, const std::string &nome,
                            Immagine &immagine, std::string &motivo) {
  std::vector<unsigned char> dati;
  std::string rifiuto;
  if (!leggi_accanto(cartella, nome, dati, rifiuto)) {
    // rifiuto names the file, and then why in brackets.
    const std::size_t aperta = rifiuto.rfind(" (");
    // "a.png (not found)" has aperta = 5 and 17 characters, so 9 are taken from position 7: "not
    // found". Searching from the end passes over a bracket in the file's name.
    motivo = aperta == std::string::npos
                 ? rifiuto
                 : rifiuto.substr(aperta + 2, rifiuto.size() - aperta - 3);
    return false;
  }
  return decodifica_immagine(dati.data(), dati.size(), immagine, motivo);
}

Immagine da_bgra(const unsigned char *bgra, std::uint32_t larghezza,
                 std::uint32_t altezza) {
  Immagine im;
  im.larghezza = larghezza;
  im.altezza = altezza;
  im.rgba.resize(std::size_t(larghezza) * altezza * 4);
  for (std::size_t i = 0; i < im.rgba.size(); i += 4) {
    im.rgba[i] = bgra[i + 2];
    im.rgba[i + 1] = bgra[i + 1];
    im.rgba[i + 2] = bgra[i];
    im.rgba[i + 3] = bgra[i + 3];
  }
  // Scaled before the flip, as in decodifica_immagine, so blocks cut short fall at the picture's
  // bottom edge on both paths.
  im = entro_il_limite(std::move(im));
  capovolgi(im);
  return im;
}

void ImmaginiDelFile::di(const std::string &nome, const std::string &perche) {
  std::fprintf(stderr, "image not shown: %s (%s)\n", nome.c_str(),
               perche.c_str());
}

void ImmaginiDelFile::non_mostrata(const std::string &nome,
                                   const std::string &perche) {
  // The reason is part of the key, so one name can be reported again for a different reason. The
  // joined key also differs from the bare name that indice puts in the same set.
  if (dette_.insert(nome + '\n' + perche).second) di(nome, perche);
}

// Needs no check for repeats: indice calls it only after newly inserting the name in dette_.
void ImmaginiDelFile::troppe(const std::string &nome) {
  di(nome, "only " + std::to_string(flusso::MAX_TESSITURE) +
               " images a file are shown");
}

}  // namespace lettore
