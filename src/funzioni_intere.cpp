// The file slots' surfaces as they are drawn, from vertex arrays.
#include "funzioni_intere.h"

#include <GL/glut.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "curvalia.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_memoria.h"
#include "orologio.h"
#include "vista.h"

namespace {

struct Disegnata {
  unsigned char *dati[NUMERO_LIVELLI];  // each level's payload, or null
  std::size_t byte[NUMERO_LIVELLI];
  bool accettato[NUMERO_LIVELLI];
  flusso::InteraLetta letto[NUMERO_LIVELLI];
  double dichiarazione[16];          // column-major, as GL takes it
  Livello livello = LIVELLO_INTERO;  // of the frame being drawn
  // The whole surface's images as GL holds them, each made at the first
  // frame that shows it, for both levels; 0: none yet. Their texels stay
  // in the level's payload: GL copies them once.
  GLuint tessiture[flusso::MAX_TESSITURE] = {};
  bool tessitura_fallita[flusso::MAX_TESSITURE] = {};  // GL refused it
};

Disegnata disegnate[MAX_POLIEDRI];
// The last frame drawn with every slot whole, ms; 0 until there is one.
double ultimo_frame_intero = 0.0;
// Every slot's matrice at the last frame, and when one last changed, s.
double ultime_matrici[MAX_POLIEDRI][16];
double ultimo_moto = -1e9;
bool frame_grossolano = false;
bool ritorno_armato = false;

// The floor's projection: every point dropped straight down onto it, as
// the store's shadows are. Column-major.
constexpr double SCHIACCIA[16] = {1, 0, 0, 0, 0, 0,         0, 0,
                                  0, 0, 1, 0, 0, PAVIMENTO, 0, 1};

[[maybe_unused]] bool slot_valido(int slot) {
  return slot >= 0 && slot < MAX_POLIEDRI;
}

// The store's matrices are row-major for column vectors; GL's column-major
// arrays are the same numbers transposed.
void moltiplica_riga(const double riga[16]) {
  double colonne[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) colonne[4 * c + r] = riga[4 * r + c];
  glMultMatrixd(colonne);
}

// The slot's own motion, then its declaration.
void moltiplica_slot(int slot) {
  moltiplica_riga(ElencoPoliedri[slot].matrice);
  glMultMatrixd(disegnate[slot].dichiarazione);
}

const flusso::InteraLetta &di_frame(int slot) {
  const Disegnata &d = disegnate[slot];
  return d.letto[d.livello];
}

// Indices into l's points, with their range, which the decoder has
// checked: GL need not walk every index of a draw from client memory to
// find it.
void disegna_indici(const flusso::InteraLetta &l, GLenum modo,
                    std::uint32_t inizio, std::uint32_t quanti, int per,
                    const std::uint32_t *indici) {
  if (quanti == 0 || l.testata.npunti == 0) return;
  glDrawRangeElements(modo, 0, l.testata.npunti - 1, GLsizei(per * quanti),
                      GL_UNSIGNED_INT, indici + std::size_t(per) * inizio);
}

// The points' own colours as the material, for the draw that fai makes.
template <typename Fai>
void con_colori_dei_punti(const flusso::InteraLetta &l, Fai fai) {
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(3, GL_FLOAT, 0, l.colori);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  fai();
  glDisable(GL_COLOR_MATERIAL);
  glDisableClientState(GL_COLOR_ARRAY);
}

// A file's colour keeps its RGB and takes the faces' alpha, as a face of
// the store does: blended by that alpha, the same sum.
template <typename Fai>
void con_alpha_delle_facce(Fai fai) {
  if (trasparenza == 0) {
    fai();
    return;
  }
  glBlendColor(0.0f, 0.0f, 0.0f, float(alpha));
  glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
  fai();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

// The whole surface's image k in a texture of GL's, made once; 0 where
// there is none. Lit and then modulated by the points' colours, the
// file's material; repeated past its edges, as files that tile it mean;
// no mipmaps, which would cost a third more than the image and a pass
// over it.
GLuint tessitura_di(int slot, std::uint32_t k) {
  Disegnata &d = disegnate[slot];
  const flusso::InteraLetta &w = d.letto[LIVELLO_INTERO];
  if (k >= w.testata.ntessiture || d.tessiture[k] != 0 ||
      d.tessitura_fallita[k] || w.immagini[k] == nullptr)
    return k < flusso::MAX_TESSITURE ? d.tessiture[k] : 0;
  const flusso::Tessitura &x = w.testata.tessiture[k];
  GLint legata = 0, allineamento = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &legata);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &allineamento);
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &d.tessiture[k]);
  glBindTexture(GL_TEXTURE_2D, d.tessiture[k]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(x.larghezza),
               GLsizei(x.altezza), 0, GL_RGBA, GL_UNSIGNED_BYTE, w.immagini[k]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, allineamento);
  glBindTexture(GL_TEXTURE_2D, GLuint(legata));
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &d.tessiture[k]);
    d.tessiture[k] = 0;
    d.tessitura_fallita[k] = true;
  }
  return d.tessiture[k];
}

// The level's last triangles, those that show the images, each image's
// drawn with it where GL holds it, and as the other coloured ones where
// it does not.
void disegna_tessuti(int slot, const flusso::InteraLetta &l) {
  const flusso::TestataIntera &t = l.testata;
  std::uint32_t inizio = t.ntriangoli - t.triangoli_tessuti;
  glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, l.uv);
  for (std::uint32_t k = 0; k < t.ntessiture; k++) {
    const GLuint tessitura = tessitura_di(slot, k);
    if (tessitura != 0) {
      glBindTexture(GL_TEXTURE_2D, tessitura);
      glEnable(GL_TEXTURE_2D);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    const std::uint32_t quanti = t.tessiture[k].triangoli;
    disegna_indici(l, GL_TRIANGLES, inizio, quanti, 3, l.triangoli);
    inizio += quanti;
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPopAttrib();
}

// The triangles of l, those without colour in colore.
void disegna_triangoli(int slot, const flusso::InteraLetta &l,
                       const float colore[4]) {
  const flusso::TestataIntera &t = l.testata;
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colore);
  disegna_indici(l, GL_TRIANGLES, 0, t.triangoli_senza_colore, 3, l.triangoli);
  if (t.ntriangoli == t.triangoli_senza_colore) return;
  con_colori_dei_punti(l, [&] {
    con_alpha_delle_facce([&] {
      disegna_indici(
          l, GL_TRIANGLES, t.triangoli_senza_colore,
          t.ntriangoli - t.triangoli_senza_colore - t.triangoli_tessuti, 3,
          l.triangoli);
      if (t.triangoli_tessuti > 0) disegna_tessuti(slot, l);
    });
  });
}

// An open surface shows either side to the viewer: lit on both, each with
// its normal turned to the side it shows. The stream's triangles are wound
// with their normals facing into the solid, clockwise as the viewer sees
// their lit side, so that side is the front, whose normal GL keeps; the
// other side is the back, whose normal GL turns over. A closed surface,
// whose back the viewer never sees, is drawn as the store's are.
template <typename Fai>
void con_due_lati(const flusso::InteraLetta &l, Fai fai) {
  if ((l.testata.segni & flusso::SEGNO_APERTA) == 0) {
    fai();
    return;
  }
  GLint fronte, due_lati;
  glGetIntegerv(GL_FRONT_FACE, &fronte);
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &due_lati);
  glFrontFace(GL_CW);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  fai();
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, due_lati);
  glFrontFace(GLenum(fronte));
}

void disegna_facce(int slot, const float colore[4]) {
  const flusso::InteraLetta &l = di_frame(slot);
  con_due_lati(l, [&] { disegna_triangoli(slot, l, colore); });
}

bool di_punti_o_linee(const flusso::TestataIntera &t) {
  return (t.segni & (flusso::SEGNO_PUNTI | flusso::SEGNO_LINEE)) != 0;
}

// How many points, or segments, a file of points or lines alone draws.
std::uint32_t quanti_da_disegnare(const flusso::TestataIntera &t) {
  return t.segni & flusso::SEGNO_PUNTI ? t.npunti : t.nspigoli;
}

// A file's points or segments, from first (a point, or a segment) for
// quanti; the size they are drawn at is restored after them.
void disegna_punti_o_linee(const flusso::InteraLetta &l, std::uint32_t primo,
                           std::uint32_t quanti) {
  glPushAttrib(GL_POINT_BIT | GL_LINE_BIT);
  glPointSize(LATO_PUNTO);
  glLineWidth(SPESSORE_LINEA);
  if (l.testata.segni & flusso::SEGNO_PUNTI)
    glDrawArrays(GL_POINTS, GLint(primo), GLsizei(quanti));
  else
    disegna_indici(l, GL_LINES, primo, quanti, 2, l.spigoli);
  glPopAttrib();
}

// Points and lines have no surface for the light to fall on: they are
// drawn unlit, in the slot's colour or their own, with the faces' alpha.
void disegna_senza_facce(int slot, const float colore[4]) {
  const flusso::InteraLetta &l = di_frame(slot);
  const flusso::TestataIntera &t = l.testata;
  // A cloud is coloured whole or not at all; lines without colour come
  // first.
  const std::uint32_t tutti = quanti_da_disegnare(t);
  const std::uint32_t senza = !t.colorata ? tutti
                              : (t.segni & flusso::SEGNO_PUNTI)
                                  ? 0
                                  : t.spigoli_senza_colore;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glColor4fv(colore);
  disegna_punti_o_linee(l, 0, senza);
  if (senza < tutti) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, l.colori);
    con_alpha_delle_facce(
        [&] { disegna_punti_o_linee(l, senza, tutti - senza); });
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glPopAttrib();
}

// Lit as the store's shadows are: away from the light, they show the
// ambient term of their colour alone, which is what is drawn here, unlit,
// since no normal survives the projection onto the floor.
void disegna_ombra(int slot) {
  const flusso::InteraLetta &l = di_frame(slot);
  GLfloat ambiente[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambiente);
  glPushMatrix();
  glMultMatrixd(SCHIACCIA);
  moltiplica_slot(slot);
  glDisable(GL_LIGHTING);
  glDisableClientState(GL_NORMAL_ARRAY);
  glColor4f(ambiente[0] * COLORE_OMBRA[0], ambiente[1] * COLORE_OMBRA[1],
            ambiente[2] * COLORE_OMBRA[2], COLORE_OMBRA[3]);
  if (di_punti_o_linee(l.testata))
    disegna_punti_o_linee(l, 0, quanti_da_disegnare(l.testata));
  else
    disegna_indici(l, GL_TRIANGLES, 0, l.testata.ntriangoli, 3, l.triangoli);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

// The light scaled by fattore, for lines whose colour is their points'
// scaled so: lighting is linear in the material's colour.
void scala_luce(float fattore, GLfloat ambiente[4], GLfloat diffusa[4]) {
  GLfloat a[4], d[4];
  for (int k = 0; k < 3; k++) {
    a[k] = ambiente[k] * fattore;
    d[k] = diffusa[k] * fattore;
  }
  a[3] = ambiente[3];
  d[3] = diffusa[3];
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, d);
}

// The edge lines sit towards the eye, as the store's do, lit with the
// shadow's normal while shadows are drawn, else with their points' own.
void disegna_bordi(int slot, const float colore_bordo[4]) {
  const flusso::InteraLetta &l = di_frame(slot);
  const flusso::TestataIntera &t = l.testata;
  glPushMatrix();
  glTranslated(0.0, 0.0, SOLLEVA_BORDI);
  moltiplica_slot(slot);
  if (ombra == 1) {
    // The eye's up, brought back through the slot's turns: what reaches
    // the eye is up again, as the shadow left it.
    const double *r = ElencoPoliedri[slot].matrice_rot;
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3d(r[4], r[5], r[6]);
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colore_bordo);
  disegna_indici(l, GL_LINES, 0, t.spigoli_senza_colore, 2, l.spigoli);
  if (t.nspigoli > t.spigoli_senza_colore) {
    GLfloat ambiente[4], diffusa[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambiente);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffusa);
    scala_luce(1.0f / ATTENUAZIONE_BORDO, ambiente, diffusa);
    con_colori_dei_punti(l, [&] {
      disegna_indici(l, GL_LINES, t.spigoli_senza_colore,
                     t.nspigoli - t.spigoli_senza_colore, 2, l.spigoli);
    });
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambiente);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffusa);
  }
  glEnableClientState(GL_NORMAL_ARRAY);
  glPopMatrix();
}

// The timer armed by a coarser frame. Moved again since, the surfaces
// wait out the rest of the time from their last move; else the moving is
// over, and the next frame is drawn whole. GLUT counts its time in whole
// ms, so less than one left counts as none.
void al_ritorno(int) {
  ritorno_armato = false;
  const double resto = RITORNO_INTERO_MS - 1000.0 * (adesso() - ultimo_moto);
  if (resto >= 1.0) {
    ritorno_armato = true;
    glutTimerFunc(unsigned(resto), al_ritorno, 0);
    return;
  }
  ultimo_moto = -1e9;
  glutPostRedisplay();
}

// Some object has moved, by a drag or a key, in the last
// RITORNO_INTERO_MS: whichever it is, the frame is slow for all.
bool in_moto(double ora) {
  for (int slot = 0; slot < MAX_POLIEDRI; slot++) {
    const double *matrice = ElencoPoliedri[slot].matrice;
    if (std::memcmp(ultime_matrici[slot], matrice,
                    sizeof ultime_matrici[slot]) == 0)
      continue;
    std::memcpy(ultime_matrici[slot], matrice, sizeof ultime_matrici[slot]);
    ultimo_moto = ora;
  }
  return ora - ultimo_moto < RITORNO_INTERO_MS / 1000.0;
}

}  // namespace

unsigned long long memoria_superfici(void) {
  const long pagine = sysconf(_SC_PHYS_PAGES);
  const long pagina = sysconf(_SC_PAGE_SIZE);
  if (pagine <= 0 || pagina <= 0) return MAX_MEMORIA_SUPERFICI;
  const unsigned long long quarto =
      (unsigned long long)pagine * (unsigned long long)pagina / 4;
  return quarto < MAX_MEMORIA_SUPERFICI ? quarto : MAX_MEMORIA_SUPERFICI;
}

Livello livello_del_record(unsigned char tipo) {
  return tipo == flusso::RECORD_GROSSOLANA ? LIVELLO_GROSSOLANO
                                           : LIVELLO_INTERO;
}

unsigned char *prepara_livello(int slot, Livello livello, std::size_t n,
                               unsigned long long quota, char *motivo,
                               std::size_t dimensione) {
  assert(slot_valido(slot));
  Disegnata &d = disegnate[slot];
  assert(d.dati[livello] == nullptr);
  // The memory made ready while the reader worked: the payload's pages
  // may be among it.
  consegna_memoria();
  unsigned long long usati = 0;
  for (std::size_t b : d.byte) usati += b;
  const double mib = 1024.0 * 1024.0;
  if (n > quota || usati > quota - n) {
    std::snprintf(motivo, dimensione,
                  "its %.0f MiB are more than its share of %.0f MiB",
                  double(usati + n) / mib, double(quota) / mib);
    return nullptr;
  }
  // Whole numbers of 4 bytes, aligned for them; malloc's blocks are.
  d.dati[livello] = static_cast<unsigned char *>(std::malloc(n > 0 ? n : 1));
  if (d.dati[livello] == nullptr) {
    std::snprintf(motivo, dimensione, "%.0f MiB cannot be had",
                  double(n) / mib);
    return nullptr;
  }
  d.byte[livello] = n;
  return d.dati[livello];
}

bool accetta_livello(int slot, Livello livello, char *motivo,
                     std::size_t dimensione) {
  Disegnata &d = disegnate[slot];
  if (d.dati[livello] == nullptr || d.accettato[livello]) return true;
  const unsigned char tipo = livello == LIVELLO_GROSSOLANO
                                 ? flusso::RECORD_GROSSOLANA
                                 : flusso::RECORD_INTERA;
  d.accettato[livello] =
      flusso::decodifica_intera(tipo, d.dati[livello], d.byte[livello],
                                d.letto[livello], motivo, dimensione);
  if (!d.accettato[livello]) {
    std::free(d.dati[livello]);
    d.dati[livello] = nullptr;
    d.byte[livello] = 0;
  }
  return d.accettato[livello];
}

void scarta_livelli(int slot) {
  Disegnata &d = disegnate[slot];
  // Made while a frame was drawn, so a GL context is there to free them.
  for (GLuint &tessitura : d.tessiture)
    if (tessitura != 0) glDeleteTextures(1, &tessitura);
  for (int k = 0; k < NUMERO_LIVELLI; k++) std::free(d.dati[k]);
  d = Disegnata();
}

const flusso::InteraLetta *livello_letto(int slot, Livello livello) {
  const Disegnata &d = disegnate[slot];
  return d.accettato[livello] ? &d.letto[livello] : nullptr;
}

void colloca_livelli(int slot, const double centro[3], double fattore,
                     const double media[3]) {
  Disegnata &d = disegnate[slot];
  const double s = distanza * fattore;
  // A uniform scale, then a move: column-major, the move in the last
  // column.
  double dichiarazione[16] = {0};
  for (int k = 0; k < 3; k++) {
    dichiarazione[5 * k] = s;
    dichiarazione[12 + k] = distanza * (centro[k] - fattore * media[k]);
  }
  dichiarazione[15] = 1;
  std::memcpy(d.dichiarazione, dichiarazione, sizeof dichiarazione);
  // A slot newly filled has not moved.
  std::memcpy(ultime_matrici[slot], ElencoPoliedri[slot].matrice,
              sizeof ultime_matrici[slot]);
}

bool disegnata_da_livelli(int slot) {
  return disegnate[slot].accettato[LIVELLO_INTERO];
}

void scegli_livelli(void) {
  const bool lento = in_moto(adesso()) && ultimo_frame_intero > BUDGET_FRAME_MS;
  frame_grossolano = false;
  for (int slot = 0; slot < MAX_POLIEDRI; slot++) {
    Disegnata &d = disegnate[slot];
    if (!d.accettato[LIVELLO_INTERO]) continue;
    const bool grossolano = lento && d.accettato[LIVELLO_GROSSOLANO];
    d.livello = grossolano ? LIVELLO_GROSSOLANO : LIVELLO_INTERO;
    frame_grossolano = frame_grossolano || grossolano;
  }
  // Only while a coarser frame is on screen: the frame after the moving
  // stops is drawn whole.
  if (frame_grossolano && !ritorno_armato) {
    ritorno_armato = true;
    glutTimerFunc(RITORNO_INTERO_MS, al_ritorno, 0);
  }
}

void disegna_da_livelli(int slot) {
  assert(disegnata_da_livelli(slot));
  const flusso::InteraLetta &l = di_frame(slot);
  float colore[4] = {0, 0, 0, 0}, colore_bordo[4];
  colori_lettera(lettera_slot(slot), colore, colore_bordo);
  glPushMatrix();
  moltiplica_slot(slot);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, l.posizioni);
  glNormalPointer(GL_FLOAT, 0, l.normali);
  const bool senza_facce = di_punti_o_linee(l.testata);
  if (senza_facce)
    disegna_senza_facce(slot, colore);
  else
    disegna_facce(slot, colore);
  glPopMatrix();
  if (ombra == 1) disegna_ombra(slot);
  // Lines are their own edges; points have none.
  if (!senza_facce && (ElencoPoliedri[slot].smussato == 0 || bordi == 1))
    disegna_bordi(slot, colore_bordo);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void misura_frame(double ms) {
  bool da_livelli = false;
  for (int slot = 0; slot < MAX_POLIEDRI; slot++)
    da_livelli = da_livelli || disegnata_da_livelli(slot);
  if (da_livelli && !frame_grossolano) ultimo_frame_intero = ms;
}

void azzera_livelli(void) {
  for (int slot = 0; slot < MAX_POLIEDRI; slot++) scarta_livelli(slot);
  ultimo_frame_intero = 0.0;
  frame_grossolano = false;
  ultimo_moto = -1e9;
  for (int slot = 0; slot < MAX_POLIEDRI; slot++)
    std::memcpy(ultime_matrici[slot], ElencoPoliedri[slot].matrice,
                sizeof ultime_matrici[slot]);
}

Livello livello_disegnato(int slot) {
  return disegnate[slot].livello;
}
