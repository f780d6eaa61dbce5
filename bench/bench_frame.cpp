// A whole frame of the program under Mesa, beside what the driver alone
// must be sent for it: a clear, a replay of the same GL calls from arrays
// prepared beforehand, and the same triangles in one batch. Each with
// the built-in surface alone and with the store full: slots 1 to 3 hold
// 4000 faces each, declared as the viewer declares a surface from a file.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curvalia.h"
#include "decodifica.h"
#include "dichiarazione_poliedro.h"
#include "frame_minimo.h"
#include "funzioni_tastiera.h"
#include "misura.h"
#include "toro_letto.h"
#include "vista.h"

namespace {

enum Modo { PREDEFINITO, BORDI, TRASPARENZA, PIENO, PIENO_BORDI };
const char *const NOMI_MODI[] = {"default", "edges", "transparency", "full",
                                 "full_edges"};

// Enough for every slot full of ten-sided faces with shadows and edges.
constexpr int MAX_PRIMITIVE = MAX_POLIEDRI * MAX_FACCE * (2 + MAX_VERTICI);
constexpr int MAX_VERTICI_INVIATI = MAX_POLIEDRI * MAX_FACCE * 4 * MAX_VERTICI;

// One begin/end pair of the frame, as the frame sends it.
struct Primitiva {
  GLenum modo;
  GLfloat materiale[4];
  bool colore;   // a glColor4f of the material follows it
  bool normali;  // every vertex comes with a glNormal3f
  int primo, quanti;
};

struct Registrazione {
  int primitive, vertici;
  Primitiva primitiva[MAX_PRIMITIVE];
  GLfloat normale[MAX_VERTICI_INVIATI][3];
  GLfloat vertice[MAX_VERTICI_INVIATI][3];
};
Registrazione replay;

// The batch: faces, shadows, then lines, as frame_minimo expects them.
GLfloat lotto_normali[MAX_VERTICI_INVIATI][3];
GLfloat lotto_vertici[MAX_VERTICI_INVIATI][3];
GLfloat materiale_faccia[4], materiale_bordo[4];
Lotto lotto;

void esci(const char *che) {
  std::fprintf(stderr, "bench_frame: %s\n", che);
  std::exit(1);
}

void apri(GLenum modo, const GLfloat materiale[4], bool colore, bool normali) {
  Primitiva &p = replay.primitiva[replay.primitive++];
  p.modo = modo;
  std::memcpy(p.materiale, materiale, sizeof p.materiale);
  p.colore = colore;
  p.normali = normali;
  p.primo = replay.vertici;
  p.quanti = 0;
}

void vertice(const double *n, double x, double y, double z) {
  const int v = replay.vertici++;
  for (int k = 0; k < 3; k++) replay.normale[v][k] = n ? float(n[k]) : 0.0f;
  replay.vertice[v][0] = float(x);
  replay.vertice[v][1] = float(y);
  replay.vertice[v][2] = float(z);
  replay.primitiva[replay.primitive - 1].quanti++;
}

// Walks the store the way the frame does and writes down what it sends.
void registra(void) {
  static const double SU[3] = {0.0, 1.0, 0.0};
  replay.primitive = replay.vertici = 0;
  for (int s = 0; s < MAX_POLIEDRI; s++) {
    const Poliedro &p = ElencoPoliedri[s];
    for (int f = 0; f < p.nfacce; f++) {
      const Faccia &faccia = p.facce[f];
      const int n = faccia.nvertici;
      auto punto = [&](int i) -> const Punto & {
        return p.punti_trasf[faccia.vertici[i % n]];
      };
      apri(GL_POLYGON, faccia.colore, true, true);
      for (int i = 0; i < n; i++) {
        const double *c = punto(i).coord;
        vertice(p.smussato != 0 ? punto(i).normale : faccia.normale, c[0], c[1],
                c[2]);
      }
      if (ombra == 1) {
        apri(GL_POLYGON, COLORE_OMBRA, true, true);
        for (int i = 0; i < n; i++)
          vertice(SU, punto(i).coord[0], PAVIMENTO, punto(i).coord[2]);
      }
      if (p.smussato == 0 || bordi == 1)
        for (int j = 0; j < n; j++) {
          apri(GL_LINES, faccia.colore_bordo, false, false);
          for (int i : {j, j + 1}) {
            const double *c = punto(i).coord;
            vertice(nullptr, c[0], c[1], c[2] + SOLLEVA_BORDI);
          }
        }
    }
  }
}

void riproduci(void) {
  inizio_frame();
  for (int k = 0; k < replay.primitive; k++) {
    const Primitiva &p = replay.primitiva[k];
    glBegin(p.modo);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, p.materiale);
    if (p.colore)
      glColor4f(p.materiale[0], p.materiale[1], p.materiale[2], p.materiale[3]);
    for (int v = p.primo; v < p.primo + p.quanti; v++) {
      if (p.normali)
        glNormal3f(replay.normale[v][0], replay.normale[v][1],
                   replay.normale[v][2]);
      glVertex3f(replay.vertice[v][0], replay.vertice[v][1],
                 replay.vertice[v][2]);
    }
    glEnd();
  }
  fine_frame();
}

// The same primitives regrouped: every face triangle, every shadow, every
// line, each group in one batch. Only triangles can go into it.
void raggruppa(void) {
  int v = 0;
  int quanti[3] = {0, 0, 0};  // faces, shadows, lines
  for (int gruppo = 0; gruppo < 3; gruppo++)
    for (int k = 0; k < replay.primitive; k++) {
      const Primitiva &p = replay.primitiva[k];
      const bool linea = p.modo == GL_LINES;
      const bool ombra_p = !linea && !std::memcmp(p.materiale, COLORE_OMBRA,
                                                  sizeof COLORE_OMBRA);
      if (gruppo != (linea ? 2 : ombra_p ? 1 : 0)) continue;
      if (!linea && p.quanti != 3) esci("the batch takes triangles only");
      if (gruppo == 0) std::memcpy(materiale_faccia, p.materiale, 16);
      if (gruppo == 2) std::memcpy(materiale_bordo, p.materiale, 16);
      std::memcpy(lotto_normali[v], replay.normale[p.primo], 12 * p.quanti);
      std::memcpy(lotto_vertici[v], replay.vertice[p.primo], 12 * p.quanti);
      v += p.quanti;
      quanti[gruppo]++;
    }
  lotto = {lotto_normali, lotto_vertici,    quanti[0],    quanti[1],
           quanti[2],     materiale_faccia, COLORE_OMBRA, materiale_bordo};
}

void frame_lotto(void) {
  inizio_frame();
  disegna_lotto(lotto);
  fine_frame();
}

void frame_vuoto(void) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  fine_frame();
}

// What a frame hands to the rasteriser, lit and projected.
constexpr int MAX_RITORNO = 4 << 20;
GLfloat ritorno_display[MAX_RITORNO], ritorno_replay[MAX_RITORNO];

int ritorno(void (*frame)(void), GLfloat *buffer) {
  glFeedbackBuffer(MAX_RITORNO, GL_3D_COLOR, buffer);
  glRenderMode(GL_FEEDBACK);
  frame();
  return glRenderMode(GL_RENDER);
}

// The replay stands for the frame only if the driver gets the same from
// both, to the bit.
void verifica_replay(void) {
  const int a = ritorno(display, ritorno_display);
  const int b = ritorno(riproduci, ritorno_replay);
  if (a <= 0 || a != b ||
      std::memcmp(ritorno_display, ritorno_replay, sizeof(GLfloat) * a) != 0)
    esci("the replay does not send what display sends");
}

flusso::SuperficieLetta toro_letto;

void svuota_store(void) {
  for (int slot = 1; slot < MAX_POLIEDRI; slot++)
    ElencoPoliedri[slot].nfacce = ElencoPoliedri[slot].npunti = 0;
}

// Puts the program in the mode through its own keys, so the store and the
// GL state are what a user would have.
void entra(Modo modo) {
  if (modo == PIENO || modo == PIENO_BORDI) riempi_store(toro_letto);
  if (modo == BORDI || modo == PIENO_BORDI) keyboard('b', 0, 0);
  if (modo == TRASPARENZA) keyboard('j', 0, 0);
  registra();
  raggruppa();
  verifica_replay();
}

void esci_da(Modo modo) {
  if (modo == BORDI || modo == PIENO_BORDI) keyboard('b', 0, 0);
  if (modo == TRASPARENZA) keyboard('u', 0, 0);
  if (modo == PIENO || modo == PIENO_BORDI) svuota_store();
}

// Every frame ends with glFinish, so that it is timed until the driver has
// drawn it, not only until it has been handed over.
template <void (*FRAME)(void)>
void finito(void) {
  FRAME();
  glFinish();
}

// The frame and what it is held against, in turn, in one mode.
void BM_Frame(benchmark::State &state, Modo modo) {
  static const Fase FASI[] = {{"clear_us", finito<frame_vuoto>},
                              {"display_us", finito<display>},
                              {"replay_us", finito<riproduci>},
                              {"batch_us", finito<frame_lotto>}};
  entra(modo);
  a_turno(state, FASI);
  esci_da(modo);
}

// A key with no command: the recolouring and the redisplay request.
void BM_Tasto_senza_comando(benchmark::State &state) {
  for (auto _ : state) keyboard('x', 0, 0);
}

void niente(void) {}
void niente_dimensioni(int, int) {}

void registra_benchmark(void) {
  for (Modo modo : {PREDEFINITO, BORDI, TRASPARENZA, PIENO, PIENO_BORDI})
    con_estremi(benchmark::RegisterBenchmark(
        (std::string("BM_Frame/") + NOMI_MODI[modo]).c_str(), BM_Frame, modo));
  con_estremi(benchmark::RegisterBenchmark("BM_Tasto_senza_comando",
                                           BM_Tasto_senza_comando));
}

}  // namespace

int main(int argc, char **argv) {
  inizializza_poliedro();
  prepara_toro_letto(toro_letto);
  apri_finestra(&argc, argv);
  // The benchmark draws by calling display itself.
  glutDisplayFunc(niente);
  glutReshapeFunc(niente_dimensioni);
  init();
  for (int i = 0; i < 20; i++) glutMainLoopEvent();

  benchmark::AddCustomContext("surface", superficie());
  benchmark::AddCustomContext(
      "gl_renderer", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
  benchmark::AddCustomContext(
      "gl_version", reinterpret_cast<const char *>(glGetString(GL_VERSION)));
  registra_benchmark();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
