// What the viewer makes of a reader's end, and the printable rule of the
// text that comes from outside: pure functions, tested as tables with no
// process.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "funzioni_testo.h"
#include "funzioni_verdetto.h"

namespace {

// Wait statuses as the kernel makes them.
int uscito(int codice) {
  // The exit code goes in the second byte: uscito(5) gives 0x0500, which WIFEXITED accepts because
  // the low seven bits are zero and from which WEXITSTATUS reads 5. The mask keeps the code to
  // eight bits, as a real exit does.
  return (codice & 0xff) << 8;
}
int segnalato(int segnale) {
  // The low seven bits hold the signal, so segnalato(SIGABRT) is plain 6 and WIFSIGNALED holds.
  // The core-dump bit, 0x80, stays clear. A signal of 0 would read as a normal exit with status 0.
  return segnale & 0x7f;
}

// Shared by the verdict table, where it must turn status 127 into a missing library, and by the
// last test, which takes the name out of it directly. The adjacent literals join into one line of
// text.
const char LOADER[] =
    "curvalia-lettore: error while loading shared libraries: libassimp.so.5: "
    "cannot open shared object file: No such file or directory";

struct CasoVerdetto {
  const char *nome;
  FineLettore fine;
  Azione azione;
  // Compared whole with the verdict's line, except in the row named "too long a stream", where it
  // is only the start; empty where no line is expected.
  const char *riga;
};

// The defaults describe a reader that started, ended by itself and sent nothing acceptable. The
// motivo shows in the verdict only when the exit looks good: fine(uscito(0)) expects "malformed
// surface: no records", while fine(uscito(5)) expects the status alone.
FineLettore fine(int stato, flusso::Esito esito = flusso::ESITO_RIFIUTATO,
                 const char *detto = "", const char *motivo = "no records") {
  FineLettore f;
  f.errore_avvio = 0;
  f.stato = stato;
  f.troppo_lungo = false;
  f.scaduto = false;
  f.congedato = false;
  f.detto = detto;
  f.esito = esito;
  f.motivo = motivo;
  // These three limits are quoted in the expected lines as 30 s, 60 s of CPU and 1 GiB, so
  // changing one here means changing those rows too.
  f.limite_tempo = 30.0;
  f.limite_cpu = 60;
  f.limite_memoria_gib = 1.0;
  return f;
}

// The pointer to member lets one helper raise whichever flag a row needs. It works on its own
// copy, and calls can be nested to raise more than one.
FineLettore con(FineLettore f, bool FineLettore::*campo) {
  f.*campo = true;
  return f;
}

FineLettore senza_limite(FineLettore f) {
  // Zero stands for no limit: the same exit status 3 must then lose its "(limit 1 GiB)".
  f.limite_memoria_gib = 0.0;
  return f;
}

FineLettore non_parte(int errore) {
  // Status 127 alone is ambiguous, so the table tells its causes apart: a non-zero errore_avvio
  // explains a failed start, and with zero the reader's words decide between a missing library and
  // an ordinary exit.
  FineLettore f = fine(uscito(127));
  f.errore_avvio = errore;
  return f;
}

TEST(Verdetto, OgniFineDiUnLettoreHaLaSuaAzioneELaSuaRiga) {
  using flusso::ESITO_ERRORE;
  using flusso::ESITO_SUPERFICIE;
  // Several rows share a status and differ elsewhere, which pins what takes precedence. SIGKILL
  // appears four times: with scaduto or troppo_lungo it is a failure with its own line, while with
  // congedato the stream's own outcome counts, so a whole surface is still accepted.
  const CasoVerdetto casi[] = {
      {"a surface and exit 0", fine(uscito(0), ESITO_SUPERFICIE), DICHIARA, ""},
      {"an error record and exit 1",
       fine(uscito(1), ESITO_ERRORE, "", "the file holds no faces"), SCARTA,
       "the file holds no faces"},
      {"a surface, then exit 5", fine(uscito(5), ESITO_SUPERFICIE), SCARTA,
       "the reader exited with status 5 after sending its surface"},
      {"a surface, then exit 5 with words",
       fine(uscito(5), ESITO_SUPERFICIE, "oops"), SCARTA,
       "the reader exited with status 5 after sending its surface: oops"},
      {"exit 0 and a malformed stream", fine(uscito(0)), SCARTA,
       "the reader sent a malformed surface: no records"},
      {"exit 5 and nothing sent", fine(uscito(5)), SCARTA,
       "the reader exited with status 5"},
      {"out of memory", fine(uscito(3)), SCARTA,
       "ran out of memory (limit 1 GiB)"},
      {"out of memory with no limit set", senza_limite(fine(uscito(3))), SCARTA,
       "ran out of memory"},
      {"SIGABRT with the library's words",
       fine(segnalato(SIGABRT), ESITO_SUPERFICIE,
            "free(): double free detected in tcache 2"),
       SCARTA,
       "the reader crashed (signal 6, SIGABRT): free(): double free detected "
       "in tcache 2"},
      {"SIGSEGV in silence", fine(segnalato(SIGSEGV)), SCARTA,
       "the reader crashed (signal 11, SIGSEGV)"},
      {"SIGXCPU", fine(segnalato(SIGXCPU)), SCARTA,
       "used more than 60 s of CPU (signal 24, SIGXCPU)"},
      {"SIGXFSZ", fine(segnalato(SIGXFSZ)), SCARTA,
       "the reader tried to write a file and was stopped (signal 25, "
       "SIGXFSZ)"},
      // Ended for its time, whatever its status says.
      {"its time ran out",
       con(fine(segnalato(SIGKILL), flusso::ESITO_RIFIUTATO, "stuck"),
           &FineLettore::scaduto),
       SCARTA, "took longer than 30 s: stuck"},
      {"too long a stream",
       con(fine(segnalato(SIGKILL)), &FineLettore::troppo_lungo), SCARTA,
       "the reader sent more than"},
      // Ended once its stream was whole: never blamed for the time.
      {"whole stream, ended after",
       con(fine(segnalato(SIGKILL), ESITO_SUPERFICIE), &FineLettore::congedato),
       DICHIARA, ""},
      {"whole error, ended after",
       con(fine(segnalato(SIGKILL), ESITO_ERRORE, "", "no faces"),
           &FineLettore::congedato),
       SCARTA, "no faces"},
      {"the loader finds no library",
       fine(uscito(127), flusso::ESITO_RIFIUTATO, LOADER), SCARTA,
       "the reader cannot start: missing library libassimp.so.5"},
      {"status 127 of its own", fine(uscito(127), flusso::ESITO_RIFIUTATO, "x"),
       SCARTA, "the reader exited with status 127: x"},
      {"not executable", non_parte(EACCES), SCARTA,
       "the reader cannot start: it is not executable"},
      {"bad interpreter", non_parte(ENOENT), SCARTA,
       "the reader cannot start: bad interpreter (its interpreter or loader "
       "does not exist)"},
      {"bad format", non_parte(ENOEXEC), SCARTA,
       "the reader cannot start: bad interpreter (not a format this system "
       "can run)"},
  };
  for (const CasoVerdetto &c : casi) {
    const Verdetto v = giudica(c.fine);
    EXPECT_EQ(v.azione, c.azione) << c.nome;
    const std::string riga = v.riga;
    // An empty expectation must be compared exactly, since as a prefix it would match any line.
    // For the one prefix row, rfind with position 0 looks only at the start and gives 0 on a
    // match.
    if (c.riga[0] == '\0' || std::strcmp(c.nome, "too long a stream") != 0)
      EXPECT_EQ(riga, c.riga) << c.nome;
    else
      EXPECT_EQ(riga.rfind(c.riga, 0), 0u) << c.nome << ": " << riga;
  }
}

// What a reader said is cut to a sensible length on the line.
TEST(Verdetto, LeParoleDelLettoreSonoTagliate) {
  const std::string lunghe(5000, 'a');
  const Verdetto v = giudica(
      fine(segnalato(SIGABRT), flusso::ESITO_RIFIUTATO, lunghe.c_str()));
  // The equality means that the fixed words stay whole and that any mark of the cut is counted
  // within MAX_DETTO_MOSTRATO.
  EXPECT_EQ(std::strlen(v.riga),
            std::strlen("the reader crashed (signal 6, SIGABRT): ") +
                MAX_DETTO_MOSTRATO);
}

// Checks the function's contract on every call besides returning its text: dimensione counts the
// terminator, so 10 leaves nine bytes, and it must not exceed the local buffer.
std::string stampabile(const std::string &testo, std::size_t dimensione,
                       TaglioTesto taglio) {
  char uscita[256];
  EXPECT_LE(dimensione, sizeof uscita);
  const std::size_t n =
      testo_stampabile(testo.data(), testo.size(), uscita, dimensione, taglio);
  // Equal lengths show that the terminator sits right at n and that no NUL from the input got
  // through before it.
  EXPECT_EQ(n, std::strlen(uscita));
  EXPECT_LT(n, dimensione);
  return uscita;
}

struct CasoTesto {
  const char *nome;
  // A std::string with its own length, so that a row can hold a NUL in the middle.
  std::string testo;
  std::size_t dimensione;
  TaglioTesto taglio;
  std::string atteso;
};

TEST(Testo, LaRegolaStampabileTogliICaratteriDiControlloETagliaSuUnCarattere) {
  // Room is measured after replacement, and the dots count in it. With 10, "abcdefghijk" keeps six
  // bytes and three dots; "abcde日本" keeps five, as the next character needs three. A valid but
  // forbidden character becomes one "?", an invalid sequence one for each byte. Some literals are
  // split because a hex escape would swallow a following hex digit.
  const CasoTesto casi[] = {
      {"plain", "cubo.off", 64, TAGLIA_FINE, "cubo.off"},
      {"letters of any language", "è già ü ø ж 日本.off", 64, TAGLIA_FINE,
       "è già ü ø ж 日本.off"},
      {"C0 and DEL",
       "a\nb\tc\rd\033[31m\x7f"
       "e",
       64, TAGLIA_FINE, "a?b?c?d?[31m?e"},
      {"a NUL", std::string("a\0b", 3), 64, TAGLIA_FINE, "a?b"},
      {"C1 as UTF-8",
       "a\xc2\x85"
       "b\xc2\x9b"
       "c",
       64, TAGLIA_FINE, "a?b?c"},
      {"U+00A0 stays",
       "a\xc2\xa0"
       "b",
       64, TAGLIA_FINE,
       "a\xc2\xa0"
       "b"},
      {"raw C1 bytes",
       "a\x85"
       "b\x9b"
       "2J",
       64, TAGLIA_FINE, "a?b?2J"},
      {"other invalid bytes", "Latin-1 \xe9t\xe9 \xff", 64, TAGLIA_FINE,
       "Latin-1 ?t? ?"},
      {"overlong and surrogate", "\xc0\xaf \xed\xa0\x80", 64, TAGLIA_FINE,
       "?? ???"},
      {"a sequence cut short", "ab\xe6\x97", 64, TAGLIA_FINE, "ab??"},
      // A name could turn the rest of the line round, or hide in it.
      {"controls of direction",
       "a\u202a"
       "b\u202e"
       "c\u2066"
       "d\u2069"
       "e",
       64, TAGLIA_FINE, "a?b?c?d?e"},
      {"invisible marks",
       "\u200bx\u200fy\u2060z\u2064w\ufeffv\u061c"
       "u",
       64, TAGLIA_FINE, "?x?y?z?w?v?u"},
      {"their neighbours stay", "\u200a\u2010\u2029\u202f\u2065\u2070\u061b",
       64, TAGLIA_FINE, "\u200a\u2010\u2029\u202f\u2065\u2070\u061b"},
      {"a stand-in takes one byte of the room",
       "\u202e\u202e\u202e"
       "abcdef",
       10, TAGLIA_FINE, "???abcdef"},
      {"exactly fits", "abcdefghi", 10, TAGLIA_FINE, "abcdefghi"},
      {"keeps the start", "abcdefghijk", 10, TAGLIA_FINE, "abcdef..."},
      {"keeps the end", "abcdefghijk", 10, TAGLIA_INIZIO, "...fghijk"},
      // 日 is 3 bytes: the cut never splits it.
      {"cut before a character", "abcde日本", 10, TAGLIA_FINE, "abcde..."},
      {"cut after a character", "日本abcde", 10, TAGLIA_INIZIO, "...abcde"},
      {"cut between characters", "日本語日本語", 9, TAGLIA_INIZIO, "...語"},
      {"no room at all", "abc", 1, TAGLIA_FINE, ""},
  };
  for (const CasoTesto &c : casi)
    EXPECT_EQ(stampabile(c.testo, c.dimensione, c.taglio), c.atteso) << c.nome;
}

// Three long paths that differ only at their end stay apart.
TEST(Testo, TreLunghiPercorsiRestanoDistinti) {
  // The shared part is 302 bytes, far beyond the room of 63, so a cut at the end would make all
  // three equal. Cutting the start leaves 60 bytes of tail after the dots, enough for the whole
  // file name.
  const std::string cartella = "/" + std::string(300, 'd') + "/";
  const std::string a = stampabile(cartella + "uno.off", 64, TAGLIA_INIZIO);
  const std::string b = stampabile(cartella + "due.off", 64, TAGLIA_INIZIO);
  const std::string c = stampabile(cartella + "tre.off", 64, TAGLIA_INIZIO);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.substr(a.size() - 7), "uno.off");
}

TEST(Verdetto, IlNomeDellaLibreriaMancanteVieneDalLoader) {
  char nome[64];
  EXPECT_TRUE(libreria_mancante(LOADER, nome, sizeof nome));
  EXPECT_STREQ(nome, "libassimp.so.5");
  // Words that do not come from the loader, or none at all, must give false, so that the verdict
  // can fall back on the exit status.
  EXPECT_FALSE(libreria_mancante("Segmentation fault", nome, sizeof nome));
  EXPECT_FALSE(libreria_mancante("", nome, sizeof nome));
}

}  // namespace
