// A whole frame of the program under Mesa, beside what the driver alone
// must be sent for it: a clear, a replay of the same GL calls from arrays
// prepared beforehand, and the same triangles in one batch. Each with
// the built-in surface alone and with the store full: slots 1 to 3 hold
// 4000 faces each, declared as the viewer declares a surface from a file.
// Then a file slot drawn whole, from a surface of millions of triangles
// given to it as its reader would: still, beside the least program that
// draws the same arrays, and while it turns, drawn from its coarser level.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "curvalia.h"
#include "decodifica.h"
#include "dichiarazione_poliedro.h"
#include "frame_minimo.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_intere.h"
#include "funzioni_tastiera.h"
#include "misura.h"
#include "slot_intero.h"
#include "toro_intero.h"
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

// Slot 1 drawn whole. Its proxy in the store is the torus of toro_letto,
// as a reader leaves it of a big file; its levels are tori of the same
// shape, so they lie where the proxy lies. Slot 0 is emptied for these
// frames, which show the file's surface alone.
const Toro TORO_PROVA = toro_come_letto(100, 50);  // 10 000 triangles
const Toro TORO_100K = toro_come_letto(250, 200);
const Toro TORO_1M = toro_come_letto(1000, 500);
const Toro TORO_10M = toro_come_letto(5000, 1000);

// The payload of each, written once and copied into the slot each time
// it is given to it, since the check brings it to the machine's order in
// place.
const std::vector<unsigned char> &payload(const Toro &t) {
  static std::vector<unsigned char> scritti[4];
  static const Toro *const DI[4] = {&TORO_PROVA, &TORO_100K, &TORO_1M,
                                    &TORO_10M};
  const int k = int(std::find(DI, DI + 4, &t) - DI);
  if (k == 4) esci("a torus with no payload");
  if (scritti[k].empty()) {
    scritti[k].resize(byte_toro_intero(t));
    scrivi_toro_intero(t, scritti[k].data());
  }
  return scritti[k];
}

void installa(Livello livello, const Toro &t) {
  const std::vector<unsigned char> &p = payload(t);
  dai_payload(1, livello, p.data(), p.size());
}

// Where the viewer places the levels: the proxy's own declaration.
Collocazione collocazione;

// Slot 1 shows intero, with grossolano as its coarser level if any.
// Shown as a reader's file is, with nothing moved nor timed before it: a
// move or a slow frame of the surface shown last would have its first
// frames drawn coarser when they follow within the moving's 250 ms, as
// they do on a quick machine.
void mostra(const Toro &intero, const Toro *grossolano) {
  azzera_livelli();
  if (grossolano) installa(LIVELLO_GROSSOLANO, *grossolano);
  installa(LIVELLO_INTERO, intero);
  collocazione = collocazione_del_proxy(1, toro_letto);
  colloca(1, collocazione);
}

int facce_slot_0;

void entra_intera(void) {
  facce_slot_0 = ElencoPoliedri[0].nfacce;
  ElencoPoliedri[0].nfacce = 0;
  dichiara_superficie(1, toro_letto);
  keyboard('1', 0, 0);
}

void esci_da_intera(void) {
  scarta_livelli(1);
  keyboard('r', 0, 0);
  keyboard('0', 0, 0);
  svuota_store();
  ElencoPoliedri[0].nfacce = facce_slot_0;
}

// The same surface in the least program: its matrices made from the
// same numbers as the viewer makes them, its colours those of the slot.
Maglia maglia, maglia_in_buffer;
double moto_maglia[16], collocazione_maglia[16];
float materiale_maglia[4];

void prepara_maglia(const Toro &t) {
  const flusso::InteraLetta *l = livello_letto(1, LIVELLO_INTERO);
  const double *riga = ElencoPoliedri[1].matrice;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) moto_maglia[4 * c + r] = riga[4 * r + c];
  const double f = collocazione.fattore, s = distanza * f;
  const double *centro = collocazione.centro, *media = collocazione.media;
  const double matrice[16] = {s,
                              0,
                              0,
                              0,
                              0,
                              s,
                              0,
                              0,
                              0,
                              0,
                              s,
                              0,
                              distanza * (centro[0] - f * media[0]),
                              distanza * (centro[1] - f * media[1]),
                              distanza * (centro[2] - f * media[2]),
                              1};
  std::memcpy(collocazione_maglia, matrice, sizeof matrice);
  float bordo[4];
  colori_lettera(lettera_slot(1), materiale_maglia, bordo);
  GLfloat ambiente[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambiente);
  maglia = {l->posizioni,
            l->normali,
            l->triangoli,
            punti_toro(t),
            triangoli_toro(t),
            moto_maglia,
            collocazione_maglia,
            materiale_maglia,
            {ambiente[0] * COLORE_OMBRA[0], ambiente[1] * COLORE_OMBRA[1],
             ambiente[2] * COLORE_OMBRA[2], COLORE_OMBRA[3]},
            0,
            0};
  maglia_in_buffer = maglia;
  carica_in_buffer(maglia_in_buffer);
}

void frame_maglia(void) {
  inizio_frame();
  disegna_maglia(maglia);
  fine_frame();
}

void frame_maglia_in_buffer(void) {
  inizio_frame();
  disegna_maglia(maglia_in_buffer);
  fine_frame();
}

void livello_atteso(Livello livello) {
  if (livello_disegnato(1) != livello)
    esci(livello == LIVELLO_INTERO ? "slot 1 was not drawn whole"
                                   : "slot 1 was not drawn coarser");
}

// The least program stands for the viewer's frame only if the driver
// gets the same from both, to the bit, from memory and from buffers.
void verifica_maglia(void) {
  mostra(TORO_PROVA, nullptr);
  prepara_maglia(TORO_PROVA);
  const int a = ritorno(display, ritorno_display);
  livello_atteso(LIVELLO_INTERO);
  for (void (*frame)(void) : {frame_maglia, frame_maglia_in_buffer}) {
    const int b = ritorno(frame, ritorno_replay);
    if (a <= 0 || a != b ||
        std::memcmp(ritorno_display, ritorno_replay, sizeof(GLfloat) * a))
      esci("the least program does not send what display sends");
  }
  lascia_buffer(maglia_in_buffer);
}

// A still frame of the 1M-triangle surface, with its coarser level as a
// reader sends it, and the same arrays in the least program, from memory
// and from buffer objects.
void BM_Intera_ferma(benchmark::State &state) {
  static const Fase FASI[] = {{"clear_us", finito<frame_vuoto>},
                              {"display_us", finito<display>},
                              {"bare_us", finito<frame_maglia>},
                              {"buffers_us", finito<frame_maglia_in_buffer>}};
  entra_intera();
  verifica_maglia();
  mostra(TORO_1M, &TORO_100K);
  prepara_maglia(TORO_1M);
  a_turno(state, FASI);
  livello_atteso(LIVELLO_INTERO);
  lascia_buffer(maglia_in_buffer);
  esci_da_intera();
}

// A held arrow key: one turn of slot 1 before each frame, 22 of them
// about a whole turn (6 radians each).
constexpr int TURNI = 22;

double frame_ms(void) {
  using Orologio = std::chrono::steady_clock;
  const Orologio::time_point inizio = Orologio::now();
  display();
  glFinish();
  return 1e3 * std::chrono::duration<double>(Orologio::now() - inizio).count();
}

struct Frames {
  std::vector<double> fermo, moto;  // ms
};

// Slot 1 from its reset pose showing intero: one still frame, then the
// held key, each frame drawn at the level expected.
void gira(const Toro &intero, const Toro *grossolano, Livello in_moto,
          Frames &f) {
  keyboard('r', 0, 0);
  mostra(intero, grossolano);
  f.fermo.push_back(frame_ms());
  livello_atteso(LIVELLO_INTERO);
  for (int k = 0; k < TURNI; k++) {
    keyboard_s(GLUT_KEY_LEFT, 0, 0);
    f.moto.push_back(frame_ms());
    livello_atteso(in_moto);
  }
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The 100 000-triangle surface, which has no coarser level, and the 1M
// and 10M ones, each with a coarser level of 100 000, in turn: each still
// once, then turning, every frame timed. The last whole frame before the
// turns is the still one, slower than the frame budget for the two big
// ones, so their turns are drawn coarser; the small one is drawn whole
// in every frame, at the same poses.
void BM_Intera_in_moto(benchmark::State &state) {
  static int primo = 0;  // turns with every repetition, not only iteration
  Frames f[3];
  entra_intera();
  for (auto _ : state) {
    for (int k = 0; k < 3; k++) switch ((primo + k) % 3) {
        case 0:
          gira(TORO_100K, nullptr, LIVELLO_INTERO, f[0]);
          break;
        case 1:
          gira(TORO_1M, &TORO_100K, LIVELLO_GROSSOLANO, f[1]);
          break;
        case 2:
          gira(TORO_10M, &TORO_100K, LIVELLO_GROSSOLANO, f[2]);
          break;
      }
    primo = (primo + 1) % 3;
  }
  esci_da_intera();
  std::vector<double> piccola = f[0].moto;
  piccola.insert(piccola.end(), f[0].fermo.begin(), f[0].fermo.end());
  state.counters["whole_100k_us"] = 1e3 * mediana(piccola);
  state.counters["whole_100k_max_us"] = 1e3 * massimo(piccola);
  const char *const NOMI[3] = {"", "1M", "10M"};
  for (int k = 1; k < 3; k++) {
    const std::string n = NOMI[k];
    state.counters["still_" + n + "_us"] = 1e3 * mediana(f[k].fermo);
    state.counters["moving_" + n + "_us"] = 1e3 * mediana(f[k].moto);
    state.counters["moving_" + n + "_max_us"] = 1e3 * massimo(f[k].moto);
  }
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
  // Frames of 0.1 s and more: longer runs, so that each repetition's
  // mean is of several frames of every phase; the turns are timed frame
  // by frame, one run of them a repetition.
  benchmark::internal::Benchmark *ferma =
      benchmark::RegisterBenchmark("BM_Intera/still_1M", BM_Intera_ferma);
  con_estremi(ferma);
  ferma->MinTime(2.0);
  benchmark::internal::Benchmark *in_moto =
      benchmark::RegisterBenchmark("BM_Intera/moving", BM_Intera_in_moto);
  con_estremi(in_moto);
  in_moto->Iterations(1);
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
