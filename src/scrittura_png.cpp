// PNG through libpng, into a temporary file renamed into place.
#include "scrittura_png.h"

#include <fcntl.h>
#include <limits.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// How the rows are packed. A frame is mostly runs of one colour: each row
// as its differences from the pixel before (the SUB filter) and zlib's
// run-length strategy pack a 1000 x 660 frame in some 3 ms, a third
// smaller than libpng's default, which tries every filter on every row
// and takes 10 ms at zlib's fastest level.
constexpr int COMPRESSIONE = 1;

// The folder of percorso, "." when it names none.
void cartella_di(const char *percorso, char *cartella, std::size_t dimensione) {
  std::snprintf(cartella, dimensione, "%s", percorso);
  char *barra = std::strrchr(cartella, '/');
  if (barra == nullptr)
    std::snprintf(cartella, dimensione, ".");
  else if (barra == cartella)
    barra[1] = '\0';
  else
    *barra = '\0';
}

// libpng's errors end the write through its jump buffer; the message is
// kept for the line.
void errore_png(png_structp png, png_const_charp messaggio) {
  char *dove = static_cast<char *>(png_get_error_ptr(png));
  std::snprintf(dove, 256, "%s", messaggio);
  png_longjmp(png, 1);
}

void avviso_png(png_structp, png_const_charp) {}

// The rows through libpng into file; false with libpng's word in errore.
bool comprimi(std::FILE *file, int larghezza, int altezza, bool con_alfa,
              const unsigned char *pixel, char errore[256]) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errore,
                                            errore_png, avviso_png);
  if (png == nullptr) {
    std::snprintf(errore, 256, "no memory for libpng");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (errore[0] == '\0') std::snprintf(errore, 256, "no memory for libpng");
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, COMPRESSIONE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, png_uint_32(larghezza), png_uint_32(altezza), 8,
               con_alfa ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each pixel comes with its alpha: without it, the fourth byte goes.
  if (!con_alfa) png_set_filler(png, 0, PNG_FILLER_AFTER);
  const std::size_t riga = 4 * std::size_t(larghezza);
  for (int y = altezza - 1; y >= 0; y--)
    png_write_row(png, pixel + std::size_t(y) * riga);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool uscita_scrivibile(const char *percorso, char *motivo,
                       std::size_t dimensione) {
  char cartella[PATH_MAX];
  cartella_di(percorso, cartella, sizeof cartella);
  struct stat s;
  if (stat(cartella, &s) != 0) {
    std::snprintf(motivo, dimensione, "its folder %s: %s", cartella,
                  std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(s.st_mode)) {
    std::snprintf(motivo, dimensione, "its folder %s is not a directory",
                  cartella);
    return false;
  }
  if (access(cartella, W_OK | X_OK) != 0) {
    std::snprintf(motivo, dimensione, "its folder %s cannot be written: %s",
                  cartella, std::strerror(errno));
    return false;
  }
  if (stat(percorso, &s) == 0 && S_ISDIR(s.st_mode)) {
    std::snprintf(motivo, dimensione, "it is a directory");
    return false;
  }
  return true;
}

bool scrivi_png(const char *percorso, int larghezza, int altezza, bool con_alfa,
                const unsigned char *pixel, char *motivo,
                std::size_t dimensione) {
  char cartella[PATH_MAX], temporaneo[PATH_MAX];
  cartella_di(percorso, cartella, sizeof cartella);
  const char *base = std::strrchr(percorso, '/');
  base = base ? base + 1 : percorso;
  if (std::snprintf(temporaneo, sizeof temporaneo, "%s/.%s.XXXXXX", cartella,
                    base) >= int(sizeof temporaneo)) {
    std::snprintf(motivo, dimensione, "its path is too long");
    return false;
  }
  const int fd = mkstemp(temporaneo);
  if (fd < 0) {
    std::snprintf(motivo, dimensione, "%s", std::strerror(errno));
    return false;
  }
  // mkstemp makes the file for its owner alone; a picture is for anyone
  // the umask lets read it, as any file the user makes.
  const mode_t maschera = umask(0);
  umask(maschera);
  fchmod(fd, 0666 & ~maschera);
  std::FILE *file = fdopen(fd, "wb");
  char errore[256] = "";
  bool fatto = file != nullptr &&
               comprimi(file, larghezza, altezza, con_alfa, pixel, errore);
  if (fatto && (std::fflush(file) != 0 || fsync(fd) != 0)) {
    std::snprintf(errore, sizeof errore, "%s", std::strerror(errno));
    fatto = false;
  }
  if (file == nullptr) {
    std::snprintf(errore, sizeof errore, "%s", std::strerror(errno));
    close(fd);
  } else if (std::fclose(file) != 0 && fatto) {
    std::snprintf(errore, sizeof errore, "%s", std::strerror(errno));
    fatto = false;
  }
  if (fatto && rename(temporaneo, percorso) != 0) {
    std::snprintf(errore, sizeof errore, "%s", std::strerror(errno));
    fatto = false;
  }
  if (!fatto) {
    unlink(temporaneo);
    std::snprintf(motivo, dimensione, "%s", errore);
  }
  return fatto;
}
