/*
 * Streams the XML through expat, whose three callbacks share one state object. The path of open
 * elements decides what each closing tag means, so an obj inside a proposed suppression, or a
 * count under errorcounts, matches nothing and is ignored. Frames build up the current error,
 * which joins the report when its own tag closes.
 */
#include "rapporto_memcheck.h"

#include <expat.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>

namespace {

std::string percorso_vero(const std::string &percorso) {
  char vero[PATH_MAX];
  // A path that does not resolve on this machine is kept as given, so it can still match as plain
  // text.
  return realpath(percorso.c_str(), vero) ? vero : percorso;
}

// Where the parser stands: the path of open elements from the root, and
// the text of the innermost one.
struct Lettura {
  RapportoMemcheck rapporto;
  std::string proprio;
  std::string percorso;
  std::string testo;
  ErroreMemcheck errore;
  // Counted over all the stacks of one error, since only a new error resets it.
  int frame_visti = 0;
  std::string obj, fn;
};

const char ERRORE[] = "/valgrindoutput/error";
const char KIND[] = "/valgrindoutput/error/kind";
const char FRAME[] = "/valgrindoutput/error/stack/frame";
const char OBJ[] = "/valgrindoutput/error/stack/frame/obj";
const char FN[] = "/valgrindoutput/error/stack/frame/fn";
const char CONTEGGIO[] = "/valgrindoutput/suppcounts/pair/count";
const char RADICE[] = "/valgrindoutput";

void inizio(void *dati, const XML_Char *nome, const XML_Char **) {
  Lettura &l = *static_cast<Lettura *>(dati);
  l.percorso += '/';
  l.percorso += nome;
  l.testo.clear();
  if (l.percorso == ERRORE) {
    l.errore = ErroreMemcheck();
    l.frame_visti = 0;
  } else if (l.percorso == FRAME) {
    // Cleared so that a frame without a function or object does not inherit the previous frame's.
    l.obj.clear();
    l.fn.clear();
  }
}

void fine_frame(Lettura &l) {
  if (l.obj == l.proprio || percorso_vero(l.obj) == l.proprio)
    l.errore.nostro = true;
  // Each name is preceded by a space, as in " malloc /usr/lib/dri/swrast_dri.so", where the second
  // frame has no function name.
  if (l.frame_visti++ < 4) l.errore.cima += " " + (l.fn.empty() ? l.obj : l.fn);
}

void fine(void *dati, const XML_Char *) {
  Lettura &l = *static_cast<Lettura *>(dati);
  if (l.percorso == KIND)
    l.errore.tipo = l.testo;
  else if (l.percorso == OBJ)
    l.obj = l.testo;
  else if (l.percorso == FN)
    l.fn = l.testo;
  else if (l.percorso == FRAME)
    fine_frame(l);
  else if (l.percorso == ERRORE)
    l.rapporto.errori.push_back(l.errore);
  else if (l.percorso == CONTEGGIO)
    l.rapporto.soppressi += std::atoi(l.testo.c_str());
  else if (l.percorso == RADICE)
    l.rapporto.completo = true;
  // Drops the last element, from /valgrindoutput/error/kind to /valgrindoutput/error; the
  // comparisons above need the full path, so this comes last.
  l.percorso.erase(l.percorso.rfind('/'));
}

void caratteri(void *dati, const XML_Char *s, int n) {
  // Expat may deliver one text in several pieces, hence the append.
  static_cast<Lettura *>(dati)->testo.append(s, std::size_t(n));
}

}  // namespace

int RapportoMemcheck::nostri(void) const {
  return int(std::count_if(errori.begin(), errori.end(),
                           [](const ErroreMemcheck &e) { return e.nostro; }));
}

RapportoMemcheck leggi_rapporto(const std::string &xml,
                                const std::string &eseguibile) {
  Lettura l;
  l.proprio = percorso_vero(eseguibile);
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &l);
  XML_SetElementHandler(p, inizio, fine);
  XML_SetCharacterDataHandler(p, caratteri);
  // A report cut short (memcheck killed) ends in a parse error; what was
  // read before it still counts.
  const bool letto =
      XML_Parse(p, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  // Both are needed: the root may close and still be followed by text that fails to parse.
  l.rapporto.completo = l.rapporto.completo && letto;
  return l.rapporto;
}
