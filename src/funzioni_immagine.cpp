// The picture's steps, in the order the window takes them.
#include "funzioni_immagine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_lettori.h"
#include "funzioni_movimento.h"
#include "funzioni_riga_di_comando.h"
#include "funzioni_testo.h"
#include "fuori_schermo.h"
#include "inquadratura.h"
#include "nomi_tasti.h"
#include "scrittura_png.h"

namespace {

constexpr int MAX_MOTIVO = 512;
// The thumbnail's file is the first and only one.
constexpr int SLOT_MINIATURA = 1;
constexpr char TASTI_MINIATURA[] = "Down Left";

int non_fatta(const char *motivo) {
  std::fprintf(stderr, "curvalia: %s\n", motivo);
  return 1;
}

// The line that names the picture, its path made printable.
int non_scritta(const char *motivo) {
  char nome[1024];
  testo_stampabile(immagine.uscita, std::strlen(immagine.uscita), nome,
                   sizeof nome, TAGLIA_INIZIO);
  std::fprintf(stderr, "curvalia: cannot write %s: %s\n", nome, motivo);
  return 1;
}

// The thumbnail's scene: the file's surface alone, its centre on the line
// of sight, turned as one press of Down and one of Left turn it in the
// window, so that a box shows three of its sides and not one; no shadow,
// and the projection narrowed onto it.
void prepara_miniatura(void) {
  ElencoPoliedri[0].nfacce = 0;
  ombra = 0;
  p_target = SLOT_MINIATURA;
  Poliedro &p = ElencoPoliedri[SLOT_MINIATURA];
  Trasla_oggetto(p.centro_trasf, SLOT_MINIATURA, -1);
  ApplicaTrasformazioni(SLOT_MINIATURA);
  premi_tasti(TASTI_MINIATURA);
  const Inquadratura q =
      inquadra(p.punti_trasf, p.npunti,
               double(screen_width) / double(screen_height), MARGINE_MINIATURA);
  inquadra_proiezione(q.scala, q.dx, q.dy);
}

// Whatever the thumbnail drew is whole: the faces' alpha is the
// material's, and only the background is to show through.
void rendi_opaco(unsigned char *pixel, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    unsigned char *p = pixel + 4 * i;
    if (p[3] != 0)
      p[3] = 255;
    else
      p[0] = p[1] = p[2] = 0;
  }
}

// The frame drawn, read and written.
int scrivi_quadro(void) {
  const std::size_t n = std::size_t(screen_width) * std::size_t(screen_height);
  unsigned char *pixel = static_cast<unsigned char *>(std::malloc(4 * n));
  if (pixel == nullptr) return non_fatta("no memory for the picture");
  leggi_quadro(pixel);
  if (immagine.miniatura) rendi_opaco(pixel, n);
  char motivo[MAX_MOTIVO];
  const bool scritta =
      scrivi_png(immagine.uscita, screen_width, screen_height,
                 immagine.miniatura, pixel, motivo, sizeof motivo);
  std::free(pixel);
  return scritta ? 0 : non_scritta(motivo);
}

}  // namespace

int disegna_immagine(void) {
  char motivo[MAX_MOTIVO];
  if (immagine.tasti != nullptr &&
      !tasti_validi(immagine.tasti, motivo, sizeof motivo)) {
    std::fprintf(stderr, "curvalia: %s\n", motivo);
    return 2;
  }
  if (!uscita_scrivibile(immagine.uscita, motivo, sizeof motivo))
    return non_scritta(motivo);
  // As in the window: the readers work while the rest is set up.
  avvia_lettori(nullptr);
  // A file refused before any reader: its line is out, and there is
  // nothing to draw.
  if (immagine.miniatura && !lettori_in_corso()) return 1;
  inizializza_poliedro();
  screen_width = immagine.larghezza;
  screen_height = immagine.altezza;
  if (!apri_fuori_schermo(screen_width, screen_height, motivo, sizeof motivo)) {
    congeda_lettori();
    return non_fatta(motivo);
  }
  init();
  // The frame the window shows while its files load: drawing it builds the
  // rasteriser's programs for faces, shadows and lines while the readers
  // read, instead of after them (a quarter of the time of a big file).
  display();
  carica_superfici();
  if (immagine.miniatura && ElencoPoliedri[SLOT_MINIATURA].nfacce == 0) {
    chiudi_fuori_schermo();
    return 1;
  }
  if (immagine.miniatura) prepara_miniatura();
  if (immagine.tasti != nullptr) premi_tasti(immagine.tasti);
  display();
  const int esito = scrivi_quadro();
  chiudi_fuori_schermo();
  return esito;
}
