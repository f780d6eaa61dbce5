// Drives the real program from outside, as a person would: starts it on
// the X display it is given, finds its window by title, sends keys and
// drags with xdotool, takes screenshots with xwd and judges them.
//
//   fine_a_fine completa -- PROGRAM [ARGS...]
//   fine_a_fine breve --xml FILE --proprio EXE -- valgrind ... EXE
//
// "completa" runs every check; "breve" is a short session for a program
// that runs slowly (under memcheck), and afterwards reads memcheck's XML
// report and fails on any error whose stack passes through EXE, the
// program's own code.
//
// "Identical" frames are compared pixel for pixel; every failure says which
// check, how many pixels differ and where, and leaves both frames as PPM
// files in the working directory.
#include <X11/Xlib.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------- processes

pid_t programma = -1;
bool lento = false;  // the program runs under memcheck
int fallimenti = 0;
int verifiche = 0;

void termina_programma(void) {
  if (programma > 0 && waitpid(programma, nullptr, WNOHANG) == 0) {
    kill(programma, SIGKILL);
    waitpid(programma, nullptr, 0);
  }
  programma = -1;
}

void al_segnale(int segnale) {
  termina_programma();
  signal(segnale, SIG_DFL);
  raise(segnale);
}

void dormi(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(lento ? ms * 6 : ms));
}

// Runs a command and returns what it printed; status in *stato.
std::string esegui(const std::vector<std::string> &argomenti,
                   int *stato = nullptr, bool muto = false) {
  int tubo[2];
  if (pipe(tubo) != 0) std::abort();
  const pid_t figlio = fork();
  if (figlio == 0) {
    dup2(tubo[1], 1);
    if (muto) freopen("/dev/null", "w", stderr);
    close(tubo[0]);
    close(tubo[1]);
    std::vector<char *> v;
    for (const std::string &a : argomenti) v.push_back((char *)a.c_str());
    v.push_back(nullptr);
    execvp(v[0], v.data());
    _exit(127);
  }
  close(tubo[1]);
  std::string uscita;
  char blocco[1 << 16];
  ssize_t n;
  while ((n = read(tubo[0], blocco, sizeof blocco)) > 0)
    uscita.append(blocco, n);
  close(tubo[0]);
  int s = 0;
  waitpid(figlio, &s, 0);
  if (stato) *stato = s;
  return uscita;
}

bool programma_vivo(int *stato = nullptr) {
  int s = 0;
  const pid_t r = waitpid(programma, &s, WNOHANG);
  if (r == 0) return true;
  if (r == programma) {
    programma = -1;
    if (stato) *stato = s;
  }
  return false;
}

std::string descrivi_stato(int s) {
  if (WIFEXITED(s))
    return "exited with status " + std::to_string(WEXITSTATUS(s));
  if (WIFSIGNALED(s)) return "killed by signal " + std::to_string(WTERMSIG(s));
  return "status " + std::to_string(s);
}

void fallisce(const std::string &controllo, const std::string &dettaglio) {
  fallimenti++;
  std::printf("FAIL %s: %s\n", controllo.c_str(), dettaglio.c_str());
  std::fflush(stdout);
}

void riesce(const std::string &controllo) {
  std::printf("ok   %s\n", controllo.c_str());
  std::fflush(stdout);
}

bool verifica(bool condizione, const std::string &controllo,
              const std::string &dettaglio = "") {
  verifiche++;
  if (condizione)
    riesce(controllo);
  else
    fallisce(controllo, dettaglio);
  return condizione;
}

// ------------------------------------------------------------------- frames

struct Quadro {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row from the top
  std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * w + x]; }
  bool operator==(const Quadro &o) const {
    return w == o.w && h == o.h && rgb == o.rgb;
  }
};

int rosso(std::uint32_t p) {
  return int(p >> 16) & 255;
}
int verde(std::uint32_t p) {
  return int(p >> 8) & 255;
}
int blu(std::uint32_t p) {
  return int(p) & 255;
}

std::uint32_t parola(const std::string &d, std::size_t i) {
  return std::uint32_t((unsigned char)d[i]) << 24 |
         std::uint32_t((unsigned char)d[i + 1]) << 16 |
         std::uint32_t((unsigned char)d[i + 2]) << 8 |
         std::uint32_t((unsigned char)d[i + 3]);
}

int spostamento(std::uint32_t maschera) {
  int s = 0;
  while (maschera && !(maschera & 1)) maschera >>= 1, s++;
  return s;
}

// An XWD dump: a big-endian header, the colour map, then the pixels in the
// byte order and with the masks that the header gives.
bool leggi_xwd(const std::string &d, Quadro &q) {
  if (d.size() < 100) return false;
  const std::uint32_t intestazione = parola(d, 0), formato = parola(d, 8);
  const std::uint32_t larghezza = parola(d, 16), altezza = parola(d, 20);
  const std::uint32_t ordine = parola(d, 28), bpp = parola(d, 44);
  const std::uint32_t per_riga = parola(d, 48);
  const std::uint32_t mr = parola(d, 56), mg = parola(d, 60),
                      mb = parola(d, 64);
  const std::uint32_t ncolori = parola(d, 76);
  if (formato != 2 || bpp != 32) return false;  // ZPixmap, 32 bits
  const std::size_t inizio = intestazione + std::size_t(ncolori) * 12;
  if (d.size() < inizio + std::size_t(per_riga) * altezza) return false;
  q.w = int(larghezza);
  q.h = int(altezza);
  q.rgb.assign(std::size_t(q.w) * q.h, 0);
  const int sr = spostamento(mr), sg = spostamento(mg), sb = spostamento(mb);
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++) {
      const std::size_t i = inizio + std::size_t(y) * per_riga + 4 * x;
      const auto b = [&](int k) {
        return std::uint32_t((unsigned char)d[i + k]);
      };
      const std::uint32_t v = ordine == 0
                                  ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                                  : b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24;
      q.rgb[std::size_t(y) * q.w + x] =
          ((v & mr) >> sr) << 16 | ((v & mg) >> sg) << 8 | ((v & mb) >> sb);
    }
  return true;
}

std::string finestra;  // the window id, as xdotool prints it

bool cattura(Quadro &q) {
  int stato = 0;
  const std::string dump =
      esegui({"xwd", "-silent", "-id", finestra}, &stato, true);
  return stato == 0 && leggi_xwd(dump, q);
}

void salva_ppm(const Quadro &q, const std::string &nome) {
  std::ofstream f(nome, std::ios::binary);
  f << "P6\n" << q.w << " " << q.h << "\n255\n";
  for (std::uint32_t p : q.rgb) {
    const char c[3] = {char(rosso(p)), char(verde(p)), char(blu(p))};
    f.write(c, 3);
  }
}

// Waits until two screenshots in a row agree and the condition holds; the
// program draws asynchronously, so a frame is only judged once it settled.
template <typename Condizione>
bool quadro_stabile(Quadro &q, Condizione condizione, int secondi = 15) {
  const auto limite = std::chrono::steady_clock::now() +
                      std::chrono::seconds(lento ? secondi * 20 : secondi);
  Quadro prima;
  bool ha_prima = false;
  while (std::chrono::steady_clock::now() < limite) {
    Quadro ora;
    if (cattura(ora)) {
      if (ha_prima && ora == prima && condizione(ora)) {
        q = ora;
        return true;
      }
      prima = ora;
      ha_prima = true;
    }
    dormi(40);
  }
  q = prima;
  return false;
}

Quadro quadro_qualsiasi(void) {
  Quadro q;
  quadro_stabile(q, [](const Quadro &) { return true; });
  return q;
}

Quadro quadro_diverso_da(const Quadro &vecchio) {
  Quadro q;
  quadro_stabile(q, [&](const Quadro &o) { return !(o == vecchio); });
  return q;
}

// Where two frames of one size differ, for the failure message.
std::string differenze(const Quadro &atteso, const Quadro &visto) {
  std::ostringstream s;
  if (atteso.w != visto.w || atteso.h != visto.h) {
    s << "size " << visto.w << "x" << visto.h << ", expected " << atteso.w
      << "x" << atteso.h;
    return s.str();
  }
  long n = 0;
  int x0 = atteso.w, y0 = atteso.h, x1 = -1, y1 = -1, esempi = 0;
  std::ostringstream primi;
  for (int y = 0; y < atteso.h; y++)
    for (int x = 0; x < atteso.w; x++)
      if (atteso.at(x, y) != visto.at(x, y)) {
        n++;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (esempi++ < 5) {
          char b[80];
          std::snprintf(b, sizeof b, " (%d,%d) %06x->%06x", x, y,
                        unsigned(atteso.at(x, y)), unsigned(visto.at(x, y)));
          primi << b;
        }
      }
  s << n << " pixels differ within x " << x0 << ".." << x1 << ", y " << y0
    << ".." << y1 << ";" << primi.str();
  return s.str();
}

int numero_confronto = 0;

bool uguale(const Quadro &atteso, const Quadro &visto,
            const std::string &controllo) {
  if (atteso == visto) return verifica(true, controllo);
  const std::string base = "e2e-" + std::to_string(++numero_confronto);
  salva_ppm(atteso, base + "-expected.ppm");
  salva_ppm(visto, base + "-seen.ppm");
  return verifica(
      false, controllo,
      differenze(atteso, visto) + " (frames in " + base + "-*.ppm)");
}

// Waits for the frame to come back to the expected one and compares.
bool torna_a(const Quadro &atteso, const std::string &controllo) {
  Quadro q;
  quadro_stabile(q, [&](const Quadro &o) { return o == atteso; });
  return uguale(atteso, q, controllo);
}

// ------------------------------------------------------- what a frame shows

// Colours as they appear here: the lit green of the faces, the near-black
// of the shadows, and the mid-grey of the background.
bool e_verde(std::uint32_t p) {
  return verde(p) > rosso(p) + 25 && verde(p) > blu(p) + 25;
}
bool e_ombra(std::uint32_t p) {
  return rosso(p) < 45 && verde(p) < 45 && blu(p) < 45 &&
         std::abs(rosso(p) - verde(p)) < 8 && std::abs(verde(p) - blu(p)) < 8;
}

struct Regione {
  long n = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int minimo_verde = 255, massimo_verde = 0;
  double cx() const { return (x0 + x1) / 2.0; }
  double cy() const { return (y0 + y1) / 2.0; }
  int larghezza() const { return n ? x1 - x0 + 1 : 0; }
  int altezza() const { return n ? y1 - y0 + 1 : 0; }
  std::string descrivi() const {
    char b[160];
    std::snprintf(b, sizeof b, "%ld px, box x %d..%d y %d..%d", n, x0, x1, y0,
                  y1);
    return b;
  }
};

template <typename Tipo>
Regione regione(const Quadro &q, Tipo tipo) {
  Regione r;
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++)
      if (tipo(q.at(x, y))) {
        r.n++;
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
        r.minimo_verde = std::min(r.minimo_verde, verde(q.at(x, y)));
        r.massimo_verde = std::max(r.massimo_verde, verde(q.at(x, y)));
      }
  return r;
}

Regione superficie(const Quadro &q) {
  return regione(q, e_verde);
}
Regione ombra(const Quadro &q) {
  return regione(q, e_ombra);
}

std::string numero(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// The surface, lit and green, centred in the window; within the tolerance
// of a pixel or two, since its box is judged on whole pixels.
bool centrata(const Quadro &q, const std::string &controllo) {
  const Regione s = superficie(q);
  const double dx = s.cx() - (q.w - 1) / 2.0, dy = s.cy() - (q.h - 1) / 2.0;
  return verifica(s.n > 2000 && std::fabs(dx) <= 2.0 && std::fabs(dy) <= 2.0,
                  controllo,
                  "surface " + s.descrivi() + ", centre off by (" + numero(dx) +
                      ", " + numero(dy) + ") in " + std::to_string(q.w) + "x" +
                      std::to_string(q.h));
}

// ----------------------------------------------------------- input, X side

void xdotool(std::vector<std::string> argomenti) {
  argomenti.insert(argomenti.begin(), "xdotool");
  int stato = 0;
  esegui(argomenti, &stato);
  if (stato != 0) fallisce("xdotool", "failed: " + argomenti[1]);
}

void tasti(const std::vector<std::string> &nomi) {
  std::vector<std::string> a = {"key", "--delay", lento ? "150" : "15"};
  a.insert(a.end(), nomi.begin(), nomi.end());
  xdotool(a);
}

void tasto(const std::string &nome) {
  tasti({nome});
}

void puntatore(int x, int y) {
  xdotool({"mousemove", "--window", finestra, "--", std::to_string(x),
           std::to_string(y)});
}

// A drag with one button: pressed at the start, through every step, then
// released. The first step is made alone and given time, since it goes to
// whichever drag handler the last frame bound, and the frame it causes
// binds the one for this button.
void trascina(int bottone, int x, int y, int dx, int dy, int passi) {
  puntatore(x, y);
  xdotool({"mousedown", std::to_string(bottone)});
  dormi(100);
  const int px = dx > 0   ? 1
                 : dx < 0 ? -1
                          : 0,
            py = dy > 0   ? 1
                 : dy < 0 ? -1
                          : 0;
  puntatore(x + px, y + py);
  dormi(150);
  quadro_qualsiasi();
  for (int i = 1; i <= passi; i++) {
    puntatore(x + px + dx * i / passi, y + py + dy * i / passi);
    dormi(20);
  }
  dormi(100);
  xdotool({"mouseup", std::to_string(bottone)});
  dormi(100);
}

// Asks the window to close, as a window manager does for its close button.
void chiudi_finestra(void) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(std::strtoul(finestra.c_str(), nullptr, 10));
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
}

bool trova_finestra(void) {
  const auto limite =
      std::chrono::steady_clock::now() + std::chrono::seconds(lento ? 300 : 30);
  while (std::chrono::steady_clock::now() < limite && programma_vivo()) {
    std::istringstream s(esegui({"xdotool", "search", "--name", "^Curvalia$"}));
    Quadro q;
    // Found once it is also on screen: mapped, so that xwd can read it.
    if (s >> finestra && cattura(q)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// ------------------------------------------------------------------ checks

Quadro primo;  // the first frame, which every reset must give back

void controlla_finestra(void) {
  std::string nome = esegui({"xdotool", "getwindowname", finestra});
  while (!nome.empty() && nome.back() == '\n') nome.pop_back();
  verifica(nome == "Curvalia", "window title is \"Curvalia\"",
           "title \"" + nome + "\"");
  const std::string g =
      esegui({"xdotool", "getwindowgeometry", "--shell", finestra});
  const bool ok = g.find("X=50\n") != std::string::npos &&
                  g.find("Y=50\n") != std::string::npos &&
                  g.find("WIDTH=1000\n") != std::string::npos &&
                  g.find("HEIGHT=660\n") != std::string::npos;
  std::string riga = g;
  std::replace(riga.begin(), riga.end(), '\n', ' ');
  verifica(ok, "window is 1000x660 at (50, 50)", riga);
}

void controlla_primo_quadro(void) {
  quadro_stabile(
      primo, [](const Quadro &q) { return superficie(q).n > 2000; }, 30);
  verifica(primo.w == 1000 && primo.h == 660, "first frame is 1000x660",
           std::to_string(primo.w) + "x" + std::to_string(primo.h));
  if (primo.w < 20 || primo.h < 20) return;
  // The four corners: one mid-grey, the clear colour of 0.5.
  const std::uint32_t angoli[4] = {primo.at(0, 0), primo.at(primo.w - 1, 0),
                                   primo.at(0, primo.h - 1),
                                   primo.at(primo.w - 1, primo.h - 1)};
  const std::uint32_t g = angoli[0];
  bool grigio = rosso(g) == verde(g) && verde(g) == blu(g) &&
                std::abs(rosso(g) - 128) <= 1;
  for (std::uint32_t a : angoli) grigio = grigio && a == g;
  char b[64];
  std::snprintf(b, sizeof b, "corners %06x %06x %06x %06x", unsigned(angoli[0]),
                unsigned(angoli[1]), unsigned(angoli[2]), unsigned(angoli[3]));
  verifica(grigio, "background is mid-grey", b);
  centrata(primo, "green surface centred in the first frame");
  const Regione s = superficie(primo);
  verifica(s.massimo_verde - s.minimo_verde >= 60 && s.massimo_verde >= 120,
           "the surface is lit (green from " + std::to_string(s.minimo_verde) +
               " to " + std::to_string(s.massimo_verde) + ")",
           "too flat a green");
  const Regione o = ombra(primo);
  verifica(o.n > 2000 && o.y0 > s.y1 &&
               std::fabs(o.cx() - (primo.w - 1) / 2.0) <= 2.0,
           "dark shadow below the surface",
           "shadow " + o.descrivi() + ", surface " + s.descrivi());
}

void controlla_ombra(void) {
  const Regione s = superficie(primo);
  tasto("o");
  const Quadro senza = quadro_diverso_da(primo);
  bool superficie_uguale = true;
  for (int y = s.y0; y <= s.y1; y++)
    for (int x = s.x0; x <= s.x1; x++)
      superficie_uguale = superficie_uguale && senza.at(x, y) == primo.at(x, y);
  verifica(ombra(senza).n == 0 && superficie_uguale,
           "\"o\" hides the shadow and leaves the surface",
           "dark " + ombra(senza).descrivi());
  tasto("o");
  torna_a(primo, "\"o\" again gives back the identical frame");
}

void controlla_bordi(void) {
  const Regione s = superficie(primo);
  tasto("b");
  const Quadro con = quadro_diverso_da(primo);
  // Every changed pixel lies on the surface, where the lines run.
  long dentro = 0, fuori = 0;
  for (int y = 0; y < con.h && con.w == primo.w; y++)
    for (int x = 0; x < con.w; x++)
      if (con.at(x, y) != primo.at(x, y)) {
        const bool sulla =
            x >= s.x0 - 2 && x <= s.x1 + 2 && y >= s.y0 - 2 && y <= s.y1 + 2;
        (sulla ? dentro : fuori)++;
      }
  verifica(dentro > 1000 && fuori == 0, "\"b\" draws edge lines on the surface",
           std::to_string(dentro) + " pixels changed on it, " +
               std::to_string(fuori) + " off it");
  tasto("b");
  torna_a(primo, "\"b\" again removes them: identical frame");
}

void controlla_trasparenza(void) {
  const Regione s = superficie(primo);
  const int sfondo = rosso(primo.at(0, 0));
  tasti({"j", "j", "j"});
  const Quadro tr = quadro_diverso_da(primo);
  // Additive blending: wherever a face was, the grey now shows through.
  long coperti = 0, trasparenti = 0;
  for (int y = s.y0; y <= s.y1 && tr.w == primo.w; y++)
    for (int x = s.x0; x <= s.x1; x++)
      if (e_verde(primo.at(x, y))) {
        coperti++;
        const std::uint32_t p = tr.at(x, y);
        if (rosso(p) >= sfondo - 1 && blu(p) >= sfondo - 1) trasparenti++;
      }
  verifica(coperti > 0 && trasparenti == coperti,
           "\"j\" makes the faces transparent",
           std::to_string(trasparenti) + " of " + std::to_string(coperti) +
               " surface pixels show the background");
  tasti({"u", "u", "u"});
  torna_a(primo, "as many \"u\" give back the identical opaque frame");
  // Past the bottom of the ladder "j" does nothing, so fifteen "u" climb back.
  std::vector<std::string> giu(20, "j"), su(15, "u");
  tasti(giu);
  quadro_diverso_da(primo);
  tasti(su);
  torna_a(primo, "twenty \"j\" then fifteen \"u\": identical opaque frame");
}

void controlla_frecce(void) {
  for (const char *freccia : {"Left", "Right", "Up", "Down"}) {
    tasto(freccia);
    const Quadro girato = quadro_diverso_da(primo);
    verifica(!(girato == primo), std::string(freccia) + " turns the surface");
    tasto("r");
    torna_a(primo,
            std::string("\"r\" after ") + freccia + ": identical first frame");
  }
}

// The surface of the next new frame is wider than fattore times the
// start's width, for a fattore above 1, or narrower, for one below.
void larghezza_rispetto_a(const Regione &s0, double fattore,
                          const std::string &controllo) {
  const int larghezza = superficie(quadro_diverso_da(primo)).larghezza();
  const double soglia = s0.larghezza() * fattore;
  verifica(fattore > 1 ? larghezza > soglia : larghezza < soglia, controllo,
           "width " + std::to_string(larghezza) + " from " +
               std::to_string(s0.larghezza()));
}

void controlla_trascinamenti(void) {
  const Regione s0 = superficie(primo);
  const int cx = primo.w / 2, cy = primo.h / 2;

  trascina(1, cx, cy, 100, 0, 20);
  const Quadro girato = quadro_diverso_da(primo);
  centrata(girato, "a left drag turns the surface about its centre");
  tasto("r");
  torna_a(primo, "\"r\" after the left drag: identical first frame");

  trascina(3, cx, cy, 0, -50, 10);
  larghezza_rispetto_a(s0, 1.3, "a right drag upwards enlarges the surface");
  tasto("r");
  torna_a(primo, "\"r\" after the right drag: identical first frame");

  tasto("a");
  larghezza_rispetto_a(s0, 0.85, "\"a\" shrinks it");
  tasto("r");
  torna_a(primo, "\"r\" after \"a\": identical first frame");
  tasto("q");
  larghezza_rispetto_a(s0, 1.15, "\"q\" enlarges it");
  tasto("r");
  torna_a(primo, "\"r\" after \"q\": identical first frame");

  // Ten pixels of pointer a unit across the floor: a hundred to the right
  // take the surface well off the centre, and the space bar brings it back.
  trascina(2, cx, cy, 100, 0, 10);
  const Regione spostata = superficie(quadro_diverso_da(primo));
  verifica(
      spostata.cx() > s0.cx() + 80 && std::fabs(spostata.cy() - s0.cy()) < 10,
      "a middle drag moves the surface sideways",
      "surface " + spostata.descrivi() + ", at first " + s0.descrivi());
  tasto("space");
  Quadro centro;
  quadro_stabile(centro, [&](const Quadro &q) {
    return std::fabs(superficie(q).cx() - s0.cx()) < 3;
  });
  centrata(centro, "the space bar brings it back to the centre");
  tasto("r");
  torna_a(primo, "\"r\" after the move: identical first frame");
}

// Keys that name no command must leave the frame alone. "o" twice after
// them proves they were handled: its frames come only after theirs.
void controlla_tasti_muti(void) {
  tasti({"Escape", "Return", "4",         "5",  "6",    "7",        "8",
         "9",      "c",      "d",         "e",  "f",    "g",        "h",
         "i",      "k",      "l",         "m",  "n",    "p",        "s",
         "t",      "v",      "w",         "x",  "y",    "z",        "C",
         "Z",      "Tab",    "BackSpace", "F1", "Home", "Page_Down"});
  tasto("o");
  quadro_diverso_da(primo);
  tasto("o");
  torna_a(primo, "keys without a command change nothing on screen");
  // "4" left slot 0 selected: "a" still shrinks it.
  tasti({"4", "a"});
  const Regione s = superficie(quadro_diverso_da(primo));
  verifica(s.larghezza() < superficie(primo).larghezza(),
           "after \"4\" the commands still act on slot 0");
  tasto("r");
  torna_a(primo, "\"r\": identical first frame");
}

void controlla_slot_vuoti(void) {
  const int cx = primo.w / 2, cy = primo.h / 2;
  for (const char *slot : {"1", "2", "3"}) {
    tasti({slot, "Left", "Up", "a", "q", "q", "r"});
    trascina(1, cx, cy, 60, 30, 6);
    trascina(3, cx, cy, 0, -40, 4);
    tasto("o");
    quadro_diverso_da(primo);
    tasto("o");
    torna_a(primo, std::string("commands with slot ") + slot +
                       " selected leave slot 0 as it was");
  }
  tasto("0");
}

void controlla_ridimensionamento(void) {
  const Regione s0 = superficie(primo);
  xdotool({"windowsize", finestra, "600", "400"});
  Quadro piccolo;
  quadro_stabile(piccolo, [](const Quadro &q) {
    return q.w == 600 && q.h == 400 && superficie(q).n > 500;
  });
  verifica(piccolo.w == 600 && piccolo.h == 400, "the window is now 600x400",
           std::to_string(piccolo.w) + "x" + std::to_string(piccolo.h));
  if (piccolo.w == 600 && piccolo.h == 400) {
    centrata(piccolo, "600x400: the surface stays centred");
    // The vertical field of view is fixed, so the height scales with the
    // window's.
    const double atteso = s0.altezza() * 400.0 / 660.0;
    const double visto = superficie(piccolo).altezza();
    verifica(std::fabs(visto - atteso) <= 0.05 * atteso + 2,
             "600x400: the surface keeps its share of the height",
             "height " + numero(visto) + ", expected " + numero(atteso));
  }
  xdotool({"windowsize", finestra, "600", "1"});
  dormi(800);
  quadro_qualsiasi();
  verifica(programma_vivo(), "a 1-pixel-high window does not end the program");
  xdotool({"windowsize", finestra, "1000", "660"});
  torna_a(primo, "back to 1000x660: identical first frame");
}

// A few hundred random keys and drags, from a printed seed. The program
// must live through them; afterwards "0", "r" and the view keys put back
// the first frame. The counts of "o" and "b" tell how those switches stand.
void controlla_raffica(void) {
  const unsigned seme = 20261222;
  std::printf("burst seed %u\n", seme);
  std::mt19937 g(seme);
  const std::vector<std::string> nomi = {
      "a",      "b",      "j",         "o",     "q",    "r",      "u",
      "A",      "B",      "J",         "O",     "Q",    "R",      "U",
      "0",      "1",      "2",         "3",     "4",    "5",      "9",
      "space",  "Escape", "Return",    "x",     "Left", "Right",  "Up",
      "Down",   "F2",     "F12",       "Home",  "End",  "Insert", "Page_Up",
      "Delete", "Tab",    "BackSpace", "comma", "plus", "minus"};
  int ombre = 0, bordi = 0, azioni = 0;
  for (int i = 0; i < 300; i++) {
    if (g() % 3 != 0) {
      std::vector<std::string> gruppo;
      for (int k = 0; k < 5; k++) {
        const std::string &n = nomi[g() % nomi.size()];
        if (n == "o" || n == "O") ombre++;
        if (n == "b" || n == "B") bordi++;
        gruppo.push_back(n);
      }
      tasti(gruppo);
      azioni += 5;
    } else {
      const int bottone = 1 + int(g() % 5);  // 4 and 5 are the wheel
      const int x = int(g() % 1000), y = int(g() % 660);
      puntatore(x, y);
      xdotool({"mousedown", std::to_string(bottone)});
      for (int k = 0; k < 4; k++)
        puntatore(int(g() % 1400) - 200, int(g() % 1000) - 170);
      xdotool({"mouseup", std::to_string(bottone)});
      azioni++;
    }
    if (!programma_vivo()) break;
  }
  std::printf("burst: %d keys and drags sent\n", azioni);
  verifica(programma_vivo(),
           "a burst of random keys and drags does not end it");
  std::vector<std::string> ritorno = {"0", "r"};
  for (int k = 0; k < 16; k++) ritorno.push_back("u");
  if (ombre % 2) ritorno.push_back("o");
  if (bordi % 2) ritorno.push_back("b");
  tasti(ritorno);
  torna_a(primo,
          "after the burst \"0\", \"r\" and the view keys show the first "
          "frame again");
}

// A short session for a program that runs slowly: one of each kind of
// input, every path of the frame drawn at least once.
void sessione_breve(void) {
  const int cx = primo.w / 2, cy = primo.h / 2;
  tasto("o");
  quadro_diverso_da(primo);
  tasto("o");
  torna_a(primo, "\"o\" twice: identical frame");
  tasti({"b", "j"});
  quadro_diverso_da(primo);
  tasti({"b", "u"});
  torna_a(primo, "\"b\" \"j\" then \"b\" \"u\": identical frame");
  tasti({"Left", "Up"});
  quadro_diverso_da(primo);
  trascina(1, cx, cy, 40, 20, 4);
  trascina(3, cx, cy, 0, -20, 4);
  tasti({"a", "q", "1", "Right", "r", "0"});
  trascina(2, cx, cy, 30, 0, 3);
  tasti({"space", "r"});
  torna_a(primo, "\"r\" after turns, drags and keys: identical frame");
  xdotool({"windowsize", finestra, "600", "400"});
  Quadro q;
  quadro_stabile(q, [](const Quadro &f) { return f.w == 600; });
  xdotool({"windowsize", finestra, "1000", "660"});
  torna_a(primo, "600x400 and back: identical frame");
}

bool chiudi_e_attendi(int &stato) {
  chiudi_finestra();
  const auto limite =
      std::chrono::steady_clock::now() + std::chrono::seconds(lento ? 120 : 15);
  while (std::chrono::steady_clock::now() < limite)
    if (!programma_vivo(&stato))
      return true;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return false;
}

// ---------------------------------------------------------- memcheck's XML

std::string tra(const std::string &testo, const std::string &a,
                const std::string &b, std::size_t &da) {
  const std::size_t i = testo.find(a, da);
  if (i == std::string::npos) return da = std::string::npos, "";
  const std::size_t j = testo.find(b, i + a.size());
  if (j == std::string::npos) return da = std::string::npos, "";
  da = j + b.size();
  return testo.substr(i + a.size(), j - i - a.size());
}

std::string vero_o(const std::string &percorso) {
  char vero[PATH_MAX];
  return realpath(percorso.c_str(), vero) ? vero : percorso;
}

// Every error memcheck kept (the suppressed ones are not in the report) is
// counted; one that reaches the program's own code fails the test.
void giudica_memcheck(const std::string &xml, const std::string &eseguibile) {
  char vero[PATH_MAX];
  const std::string proprio =
      realpath(eseguibile.c_str(), vero) ? vero : eseguibile;
  std::ifstream f(xml);
  std::stringstream s;
  s << f.rdbuf();
  const std::string testo = s.str();
  verifica(testo.find("</valgrindoutput>") != std::string::npos,
           "memcheck wrote its whole report", xml);
  int errori = 0, nostri = 0;
  std::size_t da = 0;
  while (true) {
    const std::string errore = tra(testo, "<error>", "</error>", da);
    if (da == std::string::npos) break;
    errori++;
    std::size_t k = 0;
    const std::string tipo = tra(errore, "<kind>", "</kind>", k);
    bool nostro = false;
    std::string cima;
    std::size_t p = 0;
    for (int fr = 0;; fr++) {
      const std::string frame = tra(errore, "<frame>", "</frame>", p);
      if (p == std::string::npos) break;
      std::size_t q = 0;
      const std::string obj = tra(frame, "<obj>", "</obj>", q);
      q = 0;
      const std::string fn = tra(frame, "<fn>", "</fn>", q);
      if (obj == proprio || (vero_o(obj) == proprio)) nostro = true;
      if (fr < 4) cima += " " + (fn.empty() ? obj : fn);
    }
    if (nostro) nostri++;
    std::printf("memcheck %s:%s%s\n", tipo.c_str(), cima.c_str(),
                nostro ? "  <- reaches the program" : "  (driver only)");
  }
  std::size_t q = 0;
  int soppressi = 0;
  while (true) {
    const std::string n = tra(testo, "<pair>", "</pair>", q);
    if (q == std::string::npos) break;
    std::size_t r = 0;
    soppressi += std::atoi(tra(n, "<count>", "</count>", r).c_str());
  }
  std::printf(
      "memcheck: %d errors reported, %d reach the program, "
      "%d driver reports suppressed\n",
      errori, nostri, soppressi);
  verifica(nostri == 0, "memcheck finds no error that reaches the program",
           std::to_string(nostri) + " errors");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: fine_a_fine completa|breve [--xml FILE --proprio EXE]"
                 " -- COMMAND...\n");
    return 2;
  }
  const std::string modo = argv[1];
  std::string xml, proprio;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
    if (!std::strcmp(argv[i], "--xml") && i + 1 < argc) xml = argv[++i];
    if (!std::strcmp(argv[i], "--proprio") && i + 1 < argc) proprio = argv[++i];
  }
  if (i + 1 >= argc) return 2;
  lento = modo == "breve";
  signal(SIGTERM, al_segnale);
  signal(SIGINT, al_segnale);
  std::atexit(termina_programma);

  programma = fork();
  if (programma == 0) {
    // The display reaches the program only through GLUT's own option, so
    // the command line must get to glutInit unchanged.
    std::vector<char *> comando(argv + i + 1, argv + argc);
    static char opzione[] = "-display";
    std::string schermo = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    comando.push_back(opzione);
    comando.push_back(schermo.data());
    comando.push_back(nullptr);
    unsetenv("DISPLAY");
    execvp(comando[0], comando.data());
    _exit(127);
  }
  if (!verifica(trova_finestra(), "a window titled \"Curvalia\" appears"))
    return 1;
  xdotool({"windowfocus", finestra});
  controlla_finestra();
  controlla_primo_quadro();
  if (modo == "completa") {
    controlla_ombra();
    controlla_bordi();
    controlla_trasparenza();
    controlla_frecce();
    controlla_trascinamenti();
    controlla_tasti_muti();
    controlla_slot_vuoti();
    controlla_ridimensionamento();
    controlla_raffica();
  } else {
    sessione_breve();
  }
  int stato = 0;
  const bool chiuso = chiudi_e_attendi(stato);
  verifica(chiuso && WIFEXITED(stato) && WEXITSTATUS(stato) == 0,
           "closing the window ends the program cleanly",
           chiuso ? descrivi_stato(stato) : "still running");
  if (!xml.empty()) giudica_memcheck(xml, proprio);
  std::printf("%d checks, %d failed\n", verifiche, fallimenti);
  return fallimenti == 0 ? 0 : 1;
}
