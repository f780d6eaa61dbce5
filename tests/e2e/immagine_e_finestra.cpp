// The picture of --output against the window: the same files and keys,
// once in the program's window under the X server, sent by xdotool and
// read from the screen, and once with no display into a PNG file.
//
//   immagine_e_finestra MODELS_FOLDER -- COMMAND...
//
// The two frames come from the same init and display on the same
// software rasteriser, one through GLX and one through EGL; they are held
// to agree within TOLLERANZA_CANALE on every channel of every pixel but
// at most MAX_PIXEL_DIVERSI of them, and the counts are printed.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cattura.h"
#include "comandi.h"
#include "controlli.h"
#include "esito.h"
#include "processo.h"

namespace {

// What two rasterisations of one frame may be allowed to differ by: a
// channel's rounding, and a few pixels of an edge line or a face's border
// that fall on the other side of a pixel's centre.
constexpr int TOLLERANZA_CANALE = 2;
constexpr double MAX_PIXEL_DIVERSI = 0.001;  // of the frame's pixels

struct Caso {
  const char *nome;
  std::vector<std::string> file;  // in the models folder
  std::vector<std::string> tasti;
};

const Caso CASI[] = {
    {"the built-in surface alone, no key", {}, {}},
    {"two files, slot 1 turned and scaled, edges and transparency",
     {"cubo.off", "sfera.off"},
     {"1", "Up", "Up", "q", "b", "j"}},
    {"a face-coloured cube turned, no shadows, slot 0 smaller",
     {"cubo_colori.off"},
     {"1", "Left", "Down", "o", "0", "a", "Right"}},
};

bool leggi_png(const std::string &percorso, Quadro &q) {
  png_image immagine;
  std::memset(&immagine, 0, sizeof immagine);
  immagine.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&immagine, percorso.c_str()))
    return false;
  immagine.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> byte(PNG_IMAGE_SIZE(immagine));
  if (!png_image_finish_read(&immagine, nullptr, byte.data(), 0, nullptr))
    return false;
  q.w = int(immagine.width);
  q.h = int(immagine.height);
  q.rgb.resize(std::size_t(q.w) * q.h);
  for (std::size_t i = 0; i < q.rgb.size(); i++)
    q.rgb[i] = std::uint32_t(byte[3 * i]) << 16 |
               std::uint32_t(byte[3 * i + 1]) << 8 | byte[3 * i + 2];
  return true;
}

std::string titolo(void) {
  std::string nome = esegui({"xdotool", "getwindowname", finestra});
  while (!nome.empty() && nome.back() == '\n') nome.pop_back();
  return nome;
}

// The window once every file is in: its title no longer says "loading".
bool file_caricati(void) {
  const auto limite = scadenza(30);
  while (std::chrono::steady_clock::now() < limite) {
    if (titolo().find("loading") == std::string::npos) return true;
    dormi(50);
  }
  return false;
}

bool dalla_finestra(const std::vector<std::string> &comando, const Caso &c,
                    Quadro &q) {
  avvia_programma(comando);
  if (!verifica(trova_finestra(), std::string(c.nome) + ": the window opens"))
    return false;
  xdotool({"windowfocus", finestra});
  if (!verifica(file_caricati(), std::string(c.nome) + ": the files load"))
    return false;
  Quadro prima = quadro_qualsiasi();
  if (!c.tasti.empty()) {
    tasti(c.tasti);
    // Settled on the frame of the last key, which changes the picture.
    quadro_diverso_da(prima);
    dormi(300);
  }
  q = quadro_qualsiasi();
  chiudi_finestra();
  int stato = 0;
  attendi_fine(15, stato);
  return true;
}

bool dall_immagine(const std::vector<std::string> &programma,
                   const std::vector<std::string> &file, const Caso &c,
                   const std::string &png, Quadro &q) {
  std::vector<std::string> comando = {"env", "-u", "DISPLAY"};
  comando.insert(comando.end(), programma.begin(), programma.end());
  comando.insert(comando.end(), {"--output", png});
  std::string tasti;
  for (const std::string &t : c.tasti) tasti += (tasti.empty() ? "" : " ") + t;
  if (!tasti.empty()) comando.insert(comando.end(), {"--keys", tasti});
  comando.insert(comando.end(), file.begin(), file.end());
  int stato = 0;
  esegui(comando, &stato, true);
  return verifica(stato == 0 && leggi_png(png, q),
                  std::string(c.nome) + ": --output writes its picture",
                  descrivi_stato(stato));
}

// How many pixels differ by more than the tolerance, and the largest
// difference of a channel anywhere.
void confronta(const Quadro &a, const Quadro &b, long &diversi, int &massima) {
  diversi = 0;
  massima = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i++) {
    const int d = std::max({std::abs(rosso(a.rgb[i]) - rosso(b.rgb[i])),
                            std::abs(verde(a.rgb[i]) - verde(b.rgb[i])),
                            std::abs(blu(a.rgb[i]) - blu(b.rgb[i]))});
    massima = std::max(massima, d);
    if (d > TOLLERANZA_CANALE) diversi++;
  }
}

void controlla(const std::vector<std::string> &programma,
               const std::string &modelli, const Caso &c, int indice) {
  std::vector<std::string> file;
  for (const std::string &f : c.file) file.push_back(modelli + "/" + f);
  std::vector<std::string> comando = programma;
  comando.insert(comando.end(), file.begin(), file.end());
  Quadro finestra_, immagine;
  if (!dalla_finestra(comando, c, finestra_)) return;
  const std::string png = "immagine-" + std::to_string(indice) + ".png";
  if (!dall_immagine(programma, file, c, png, immagine)) return;
  if (!verifica(finestra_.w == immagine.w && finestra_.h == immagine.h,
                std::string(c.nome) + ": the picture is the window's size",
                std::to_string(immagine.w) + "x" + std::to_string(immagine.h) +
                    " against " + std::to_string(finestra_.w) + "x" +
                    std::to_string(finestra_.h)))
    return;
  long diversi;
  int massima;
  confronta(finestra_, immagine, diversi, massima);
  const long ammessi = long(MAX_PIXEL_DIVERSI * double(immagine.rgb.size()));
  std::ostringstream d;
  d << diversi << " pixels differ by more than " << TOLLERANZA_CANALE
    << " (at most " << ammessi << "), the largest difference " << massima;
  std::printf("     %s: %s\n", c.nome, d.str().c_str());
  if (!verifica(diversi <= ammessi,
                std::string(c.nome) + ": the picture is the window's frame",
                d.str())) {
    salva_ppm(finestra_,
              "immagine-" + std::to_string(indice) + "-finestra.ppm");
    salva_ppm(immagine, "immagine-" + std::to_string(indice) + "-png.ppm");
  } else {
    unlink(png.c_str());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: immagine_e_finestra MODELS -- COMMAND...\n");
    return 2;
  }
  // The command may come with what the suite preloads into the program.
  const std::vector<std::string> programma(argv + 3, argv + argc);
  int i = 0;
  for (const Caso &c : CASI) controlla(programma, argv[1], c, ++i);
  return riepilogo() ? 0 : 1;
}
