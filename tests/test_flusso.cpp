// The stream between reader and viewer: what the writer writes the decoder
// gives back field for field, what the decoder takes comes through
// exactly, each bound holds from both sides, and each way a stream can be
// wrong is refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "decodifica.h"
#include "flusso_prova.h"
#include "scrittura.h"

namespace {

using flusso::ESITO_ERRORE;
using flusso::ESITO_RIFIUTATO;
using flusso::ESITO_SUPERFICIE;
using prova::Byte;
using prova::SuperficieProva;

// NAN is itself a macro of <cmath>, so the plain name cannot be declared here. A NaN is unequal
// even to itself, which is why the tests only send one where a refusal is expected and never
// compare it with atteso_uguale.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The SuperficieLetta is too big for a test's stack.
flusso::SuperficieLetta letta;

// What one decode gave: the outcome, and the text beside it. The text is empty for a surface
// taken, the reader's message for an error record, and the reason for a refusal.
struct Decodifica {
  flusso::Esito esito;
  std::string motivo;
};

// Decodes into the one shared letta, so each call may replace what the last one left there.
// Whoever compares letta must do so before the next call, and only after checking esito: after a
// refusal letta still holds an earlier surface.
Decodifica decodifica(const Byte &dati_flusso) {
  char motivo[512];
  // Filled with a visible character rather than zeros, so that an empty motivo in the result means
  // the decoder wrote the terminator itself, on success too. The string built at the return
  // depends on that terminator.
  std::memset(motivo, 'x', sizeof motivo);
  const flusso::Esito esito = flusso::decodifica_lettore(
      dati_flusso.data(), dati_flusso.size(), letta, motivo, sizeof motivo);
  return {esito, motivo};
}

// Two progress records, then the surface: the record of the surface starts
// at INIZIO_SUPERFICIE.
constexpr std::size_t INIZIO_SUPERFICIE = 2 * (flusso::TESTATA_RECORD + 2);

// The common stream of these tests: 14 bytes of progress, then the surface's record. Cases that
// patch single bytes rely on this layout. Each progress record is 5 bytes of head (one of kind,
// four of length), then the stage and the percent, so byte 5 is the first record's stage and byte
// 13 the second one's percent.
Byte flusso_di(const SuperficieProva &s) {
  Byte b;
  prova::metti_avanzamento(b, flusso::FASE_LETTURA, 0);
  prova::metti_avanzamento(b, flusso::FASE_INVIO, 100);
  prova::metti_superficie(b, s);
  return b;
}

// ---- What is taken comes through exactly.

void atteso_uguale(const SuperficieProva &s) {
  // The two counts are asserted, not just expected, because the loops below index the vectors of s
  // up to the counts in letta. An ASSERT leaves only this helper, so the calling test still runs
  // on after a mismatch.
  ASSERT_EQ(letta.npunti, int(s.punti.size()));
  ASSERT_EQ(letta.nfacce, int(s.facce.size()));
  EXPECT_EQ(letta.smussato, int(s.smussato));
  EXPECT_EQ(letta.colorata, int(s.colorata));
  EXPECT_EQ(letta.punti_grezzi, int(s.punti_grezzi));
  EXPECT_EQ(letta.punti_file, int(s.punti_file));
  EXPECT_EQ(letta.facce_file, int(s.facce_file));
  EXPECT_EQ(letta.facce_mappa, int(s.facce_mappa));
  EXPECT_EQ(letta.facce_scartate, int(s.facce_scartate));
  EXPECT_EQ(letta.semplificata, int(s.semplificata));
  // Exact comparison, as the bits are meant to come through unrounded. It does not tell -0.0 from
  // 0.0, and an error of -0.0 is among the values taken.
  EXPECT_EQ(letta.errore, s.errore);
  for (int i = 0; i < letta.npunti; ++i)
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(letta.punti[i].coord[k], s.punti[i].coord[k]) << i;
      ASSERT_EQ(letta.punti[i].normale[k], s.punti[i].normale[k]) << i;
    }
  // Here the first difference ends the comparison and prints the face's index, so that a shifted
  // array does not report thousands of lines.
  for (int i = 0; i < letta.nfacce; ++i) {
    ASSERT_EQ(letta.facce[i].nvertici, int(s.facce[i].nvertici)) << i;
    // All the slots are compared, not just the first nvertici: those past the corners have to
    // arrive as the zeros that were sent.
    for (int k = 0; k < flusso::MAX_VERTICI_FLUSSO; ++k)
      ASSERT_EQ(letta.facce[i].vertici[k], int(s.facce[i].vertici[k])) << i;
    ASSERT_EQ(letta.facce[i].colorata, int(s.facce[i].colorata)) << i;
    // Compared for faces without colour too, whose channels must be zero.
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(letta.facce[i].rgb[k], s.facce[i].rgb[k]) << i;
  }
}

TEST(Flusso, PrendeLeSuperficiValideTaliEQuali) {
  const SuperficieProva casi[] = {prova::tetraedro(), prova::cubo(),
                                  prova::decagono(), prova::piena()};
  // The shapes run from the tetrahedron to the fullest surface a stream can hold, 3000 points and
  // 4000 faces. The point count in the trace tells which one failed.
  for (const SuperficieProva &s : casi) {
    SCOPED_TRACE(s.punti.size());
    const Decodifica d = decodifica(flusso_di(s));
    ASSERT_EQ(d.esito, ESITO_SUPERFICIE) << d.motivo;
    EXPECT_EQ(d.motivo, "");
    atteso_uguale(s);
  }
}

// The reader's writer and the viewer's decoder agree field for field: a
// surface with a face of every corner count, coloured faces beside faces
// without colour, and every count of the head set apart from the others.
TEST(Flusso, CiòCheLoScrittoreScriveIlDecodificatoreLoRendeUguale) {
  // What is meant to come through, field for field.
  SuperficieProva attesa;
  // Ten points, enough for a face of the most corners to name each point once. The heights are
  // multiples of 0.125 and the normals have a z of 1, so no normal comes near the least length,
  // whatever its y between -2 and 2.5.
  for (int i = 0; i < 10; ++i) {
    const double a = 2 * std::acos(-1.0) * i / 10;
    attesa.punti.push_back(
        {{std::cos(a), std::sin(a), 0.125 * i}, {0.0, 0.5 * i - 2, 1.0}});
  }
  for (int n : flusso::VERTICI_AMMESSI) {
    prova::FacciaProva f{};
    f.nvertici = std::uint32_t(n);
    // Starts each face at a different point while keeping its corners distinct, since k runs over
    // at most ten values. A face of 3 corners names 3, 4, 5 and one of 10 names 0 to 9. A repeated
    // corner would be refused.
    for (int k = 0; k < n; ++k) f.vertici[k] = std::uint32_t((k + n) % 10);
    // Odd corner counts are coloured and even ones not, which puts both sorts in one surface. At
    // least one face must be coloured, or the colour flag set below would have the surface
    // refused.
    f.colorata = std::uint32_t(n % 2);
    if (f.colorata) {
      // Keeps the channels within 0 to 1 for the odd counts used: 3 corners give 0.3 and 0.85, and
      // 9 would give 0.9 and 0.55.
      f.rgb[0] = 0.1f * n;
      f.rgb[1] = 0.25f;
      f.rgb[2] = 1.0f - 0.05f * n;
    }
    attesa.facce.push_back(f);
  }
  attesa.colorata = 1;
  // Unequal values, so that two of these counts swapped between writer and decoder show up as a
  // mismatch.
  attesa.punti_grezzi = 47;
  attesa.punti_file = 10;
  attesa.facce_file = 11;
  attesa.facce_mappa = 3;
  attesa.facce_scartate = 5;
  // Must be set along with the error below: an error other than zero on a surface not simplified
  // is refused. The error is 1/128, which a double holds exactly.
  attesa.semplificata = 1;
  attesa.errore = 0.0078125;

  // The same as the reader hands it to the writer: flat arrays, colours
  // left in place where a face is flagged without one.
  std::vector<double> posizioni, normali;
  for (const prova::PuntoProva &p : attesa.punti) {
    posizioni.insert(posizioni.end(), p.coord, p.coord + 3);
    normali.insert(normali.end(), p.normale, p.normale + 3);
  }
  // One entry more than there are faces: the corners of face i are angoli from inizi[i] up to
  // inizi[i + 1]. A face of 3 corners followed by one of 4 gives 0, 3, 7.
  std::vector<std::uint32_t> inizi{0}, angoli;
  std::vector<unsigned char> colorate;
  std::vector<float> colori;
  for (const prova::FacciaProva &f : attesa.facce) {
    angoli.insert(angoli.end(), f.vertici, f.vertici + f.nvertici);
    inizi.push_back(std::uint32_t(angoli.size()));
    colorate.push_back(static_cast<unsigned char>(f.colorata));
    // Every face first gets a grey, which only a coloured face then replaces with its own colour.
    // The writer therefore has to send zeros for the others: the decoder refuses a colour on a
    // face flagged without one, and atteso_uguale expects zeros there.
    for (float c : {0.5f, 0.5f, 0.5f}) colori.push_back(c);
    if (f.colorata) std::copy(f.rgb, f.rgb + 3, colori.end() - 3);
  }
  flusso::SuperficieDaInviare d;
  // Filled by position, so the values have to stay in the order of the head's fields. Most are of
  // one type, and the compiler would not notice two of them exchanged.
  d.testata = {std::uint32_t(attesa.punti.size()),
               std::uint32_t(attesa.facce.size()),
               attesa.smussato,
               attesa.colorata,
               attesa.punti_grezzi,
               attesa.punti_file,
               attesa.facce_file,
               attesa.facce_mappa,
               attesa.facce_scartate,
               attesa.semplificata,
               attesa.errore};
  // From here d only points into the vectors above. They must stay alive and unchanged until
  // record_superficie has built its bytes.
  d.posizioni = posizioni.data();
  d.normali = normali.data();
  d.inizi = inizi.data();
  d.angoli = angoli.data();
  d.colorate = colorate.data();
  d.colori = colori.data();
  Byte b;
  // Avanzamento keeps a reference to where it writes.
  const flusso::Uscita uscita = [&b](const unsigned char *p, std::size_t n) {
    b.insert(b.end(), p, p + n);
  };
  flusso::Avanzamento avanzamento(uscita);
  // Has to come before the surface is appended, as no progress record may follow the surface.
  avanzamento.segna(flusso::FASE_SEMPLIFICAZIONE, 40);
  const Byte record = flusso::record_superficie(d);
  b.insert(b.end(), record.begin(), record.end());

  const Decodifica esito = decodifica(b);
  ASSERT_EQ(esito.esito, ESITO_SUPERFICIE) << esito.motivo;
  atteso_uguale(attesa);
  // Values no record can carry, so that a fase or percento left unset cannot pass for a result.
  int fase = -1, percento = -1;
  ASSERT_TRUE(flusso::ultimo_avanzamento(b.data(), b.size(), fase, percento));
  EXPECT_EQ(fase, flusso::FASE_SEMPLIFICAZIONE);
  EXPECT_EQ(percento, 40);

  // An error goes through as its one line of text.
  const Byte errore = flusso::record_errore("bad face\n at line 3");
  const Decodifica e = decodifica(errore);
  EXPECT_EQ(e.esito, ESITO_ERRORE);
  // The line break became a space, and with the space already there the text holds two in a row.
  EXPECT_EQ(e.motivo, "bad face  at line 3");
}

TEST(Flusso, PrendeIlMassimoDegliAvanzamentiESoloQuello) {
  Byte b;
  // Cycles through every stage and every percent from 0 to 100, so all 4096 records are valid and
  // only their number is at stake.
  for (std::size_t i = 0; i < flusso::MAX_AVANZAMENTI; ++i)
    prova::metti_avanzamento(b, i % flusso::NUMERO_FASI, i % 101);
  // Copied before the surface goes in: b stays without one, so that one more progress record can
  // still be put in its proper place.
  Byte pieno = b;
  prova::metti_superficie(pieno, prova::tetraedro());
  EXPECT_EQ(decodifica(pieno).esito, ESITO_SUPERFICIE);
  // The 4097th record. With the tetrahedron the stream is only 29164 bytes, far below the longest
  // allowed, so it is the count that refuses it and not the length.
  prova::metti_avanzamento(b, 0, 0);
  prova::metti_superficie(b, prova::tetraedro());
  EXPECT_EQ(decodifica(b).motivo, "more than 4096 progress records");
}

// ---- Each malformed stream and its refusal.

// A case alters the tetrahedron's surface, then the stream of flusso_di.
struct Rifiuto {
  // The exact text expected, numbers included. Where an altered stream breaks several rules, it
  // also fixes which check comes first.
  const char *motivo;
  // Runs before the surface is turned into bytes, so the records around it stay well formed. Null
  // leaves the surface as it is. A plain function pointer, so the lambdas of the table cannot
  // capture anything.
  void (*superficie)(SuperficieProva &);
  // Runs on the finished bytes, for what no surface can express: lengths, kinds, order and
  // trailing bytes. Null leaves them as they are.
  void (*dati_flusso)(Byte &);
};

// Byte offsets in the stream of the unaltered tetrahedron.
constexpr std::size_t PAYLOAD = INIZIO_SUPERFICIE + flusso::TESTATA_RECORD;
constexpr std::size_t PUNTI = PAYLOAD + flusso::TESTATA_SUPERFICIE;
constexpr std::size_t FACCE = PUNTI + 4 * flusso::DIMENSIONE_PUNTO;

// Overwrites four bytes in place, in the byte order metti_u32 uses. The stream keeps its size, so
// pos + 4 must not pass its end.
void scrivi_u32(Byte &b, std::size_t pos, std::uint32_t v) {
  Byte quattro;
  prova::metti_u32(quattro, v);
  std::memcpy(&b[pos], quattro.data(), 4);
}

// Cuts the stream back to its two progress records, so that a case can append a final record of
// its own.
void solo_avanzamenti(Byte &b) {
  b.resize(INIZIO_SUPERFICIE);
}

// Each case starts from the valid stream. The counts npunti and nfacce of the head can be set
// apart from the vectors, so a false count leaves the record at its 480 bytes: 48 of head, 4
// points of 48 and 4 faces of 60. With 3000 points declared the need becomes 48 + 144000 + 240 =
// 144288.
const Rifiuto RIFIUTI[] = {
    // The stream's shape.
    {"stream is empty", nullptr, [](Byte &b) { b.clear(); }},
    {"stream ends before its surface or error", nullptr,
     [](Byte &b) { solo_avanzamenti(b); }},
    {"stream ends inside a record", nullptr,
     [](Byte &b) { scrivi_u32(b, INIZIO_SUPERFICIE + 1, 0xffffffffu); }},
    {"unknown record kind 0x73", nullptr,
     [](Byte &b) { b[INIZIO_SUPERFICIE] = 's'; }},
    {"unknown record kind 0x00", nullptr, [](Byte &b) { b[0] = 0; }},
    {"3 bytes follow the final record", nullptr,
     [](Byte &b) {
       // Three bytes are fewer than a record's head of 5, yet they are reported as bytes after the
       // final record, not as a record cut short.
       b.insert(b.end(), {0, 0, 0});
     }},
    {"7 bytes follow the final record", nullptr,
     [](Byte &b) { prova::metti_avanzamento(b, 0, 0); }},
    {"a second surface or error record follows the first", nullptr,
     [](Byte &b) { prova::metti_superficie(b, prova::tetraedro()); }},
    {"a second surface or error record follows the first", nullptr,
     [](Byte &b) {
       // An error record ends the stream just as a surface does, so a surface after it counts as
       // the second final record.
       solo_avanzamenti(b);
       prova::metti_errore(b, "unreadable");
       prova::metti_superficie(b, prova::tetraedro());
     }},
    {"stream of 412726 bytes, more than a reader may send", nullptr,
     [](Byte &b) { b.resize(flusso::MAX_FLUSSO + 1); }},
    // Progress records.
    {"progress record of 3 bytes, not 2", nullptr,
     [](Byte &b) {
       // The kind, the length 3 with its lowest byte first, then three bytes of payload. The
       // record is whole and its stage and percent are valid; only its length is wrong.
       b.insert(b.begin(), {'P', 3, 0, 0, 0, 0, 0, 0});
     }},
    {"progress record names stage 4 of 4", nullptr, [](Byte &b) { b[5] = 4; }},
    {"progress record of 101 percent", nullptr, [](Byte &b) { b[13] = 101; }},
    // Error records.
    {"error record holds no text", nullptr,
     [](Byte &b) {
       // Only the error record may end the stream, so the surface has to go first.
       solo_avanzamenti(b);
       prova::metti_errore(b, "");
     }},
    {"error text of 401 bytes, more than 400", nullptr,
     [](Byte &b) {
       solo_avanzamenti(b);
       // One byte over the longest text. metti_errore takes it as given, without the cut that the
       // reader's own record_errore would make.
       prova::metti_errore(b, std::string(401, 'a'));
     }},
    // The surface's head and counts.
    {"surface record of 35 bytes, shorter than its head", nullptr,
     [](Byte &b) {
       solo_avanzamenti(b);
       // The head takes 48 bytes. These 35 are all zero, so the counts in them would be zero too,
       // but the length is refused before any count is read.
       prova::metti_record(b, flusso::RECORD_SUPERFICIE, Byte(35, 0));
     }},
    {"surface has no points", [](SuperficieProva &s) { s.npunti = 0; },
     nullptr},
    {"surface has no faces", [](SuperficieProva &s) { s.nfacce = 0; }, nullptr},
    {"surface has 3001 points, more than 3000",
     [](SuperficieProva &s) { s.npunti = 3001; }, nullptr},
    {"surface has 4001 faces, more than 4000",
     [](SuperficieProva &s) { s.nfacce = 4001; }, nullptr},
    // Counts whose sizes overflow 32 bits: caught before any product.
    {"surface has 4294967295 points, more than 3000",
     [](SuperficieProva &s) { s.npunti = s.nfacce = 0xffffffffu; }, nullptr},
    {"surface has 89478486 faces, more than 4000",
     [](SuperficieProva &s) { s.nfacce = 0x5555556u; }, nullptr},
    {"surface record of 480 bytes, not the 144288 its counts need",
     [](SuperficieProva &s) { s.npunti = 3000; }, nullptr},
    {"surface record of 481 bytes, not the 480 its counts need", nullptr,
     [](Byte &b) {
       // The extra byte goes inside the record: its length is raised to 481 as well, or the byte
       // would be reported as following the final record.
       b.push_back(0);
       scrivi_u32(b, INIZIO_SUPERFICIE + 1, 481);
     }},
    {"smooth flag is 2, not 0 or 1", [](SuperficieProva &s) { s.smussato = 2; },
     nullptr},
    {"colour flag is 4294967295, not 0 or 1",
     [](SuperficieProva &s) { s.colorata = 0xffffffffu; }, nullptr},
    {"simplified flag is 7, not 0 or 1",
     [](SuperficieProva &s) { s.semplificata = 7; }, nullptr},
    {"the file's point or face count is out of range",
     [](SuperficieProva &s) { s.facce_file = 0x80000000u; }, nullptr},
    {"the file's point or face count is out of range",
     [](SuperficieProva &s) { s.punti_grezzi = 0x80000000u; }, nullptr},
    {"the file's point or face count is out of range",
     [](SuperficieProva &s) { s.punti_file = 0x80000000u; }, nullptr},
    {"the file's point or face count is out of range",
     [](SuperficieProva &s) { s.facce_mappa = 0xffffffffu; }, nullptr},
    {"the file's point or face count is out of range",
     [](SuperficieProva &s) { s.facce_scartate = 0x80000000u; }, nullptr},
    {"simplification error is not finite",
     [](SuperficieProva &s) { s.errore = NAN_; }, nullptr},
    {"simplification error is outside 0 to 1",
     [](SuperficieProva &s) {
       // Marked as simplified so that the range is the only thing wrong. Without it the error
       // would be refused for being given at all.
       s.semplificata = 1;
       s.errore = -0.01;
     },
     nullptr},
    {"simplification error given for a surface not simplified",
     [](SuperficieProva &s) { s.errore = 0.01; }, nullptr},
    // Points.
    {"coordinate of point 3 is not finite",
     [](SuperficieProva &s) { s.punti[3].coord[2] = NAN_; }, nullptr},
    {"coordinate of point 0 is not finite",
     [](SuperficieProva &s) { s.punti[0].coord[0] = -INF; }, nullptr},
    {"coordinate of point 2 is beyond 1000",
     [](SuperficieProva &s) { s.punti[2].coord[1] = 1e308; }, nullptr},
    {"coordinate of point 1 is beyond 1000",
     [](SuperficieProva &s) { s.punti[1].coord[0] = -1000.5; }, nullptr},
    {"normal of point 1 is not finite",
     [](SuperficieProva &s) { s.punti[1].normale[1] = INF; }, nullptr},
    {"normal of point 1 has next to no length",
     [](SuperficieProva &s) {
       for (double &c : s.punti[1].normale) c = 0;
     },
     nullptr},
    {"normal of point 2 is longer than 1000",
     [](SuperficieProva &s) { s.punti[2].normale[0] = 1e300; }, nullptr},
    {"all points coincide",
     [](SuperficieProva &s) {
       // The points need not be equal to be refused. The fourth stands 1e-7 away, which puts it
       // 7.5e-8 from the mean of the four, still under the least radius.
       for (prova::PuntoProva &p : s.punti) p = prova::punto(0.5, 0.5, 0.5);
       s.punti[3].coord[0] += 1e-7;
     },
     nullptr},
    // Faces.
    {"face 2 has 7 corners",
     [](SuperficieProva &s) {
       // With four points, seven corners must repeat some. The corner count is judged first, so
       // the repetition is not what gets named.
       s.facce[2] = prova::faccia({0, 1, 2, 3, 0, 1, 2});
     },
     nullptr},
    {"face 0 has 2 corners",
     [](SuperficieProva &s) {
       // Both indices are valid and distinct; only the number of corners is wrong.
       s.facce[0] = prova::faccia({0, 1});
     },
     nullptr},
    {"face 3 has 0 corners",
     [](SuperficieProva &s) { s.facce[3] = prova::faccia({}); }, nullptr},
    {"face 1 has 4294967295 corners",
     [](SuperficieProva &s) { s.facce[1].nvertici = 0xffffffffu; }, nullptr},
    {"face 1 names point 4 of 4",
     [](SuperficieProva &s) { s.facce[1].vertici[2] = 4; }, nullptr},
    {"face 3 names point 2147483648 of 4",
     [](SuperficieProva &s) { s.facce[3].vertici[0] = 0x80000000u; }, nullptr},
    {"face 0 names point 4294967295 of 4",
     [](SuperficieProva &s) { s.facce[0].vertici[1] = 0xffffffffu; }, nullptr},
    {"face 2 names point 3 twice",
     [](SuperficieProva &s) {
       // The repeated corners are the first and the last, so comparing each corner with the one
       // before it would not be enough.
       s.facce[2] = prova::faccia({3, 1, 3});
     },
     nullptr},
    {"face 0 has a corner beyond its 3",
     [](SuperficieProva &s) { s.facce[0].vertici[9] = 1; }, nullptr},
    {"colour of face 1 is not finite",
     [](SuperficieProva &s) {
       // Face 1 stays flagged as uncoloured, and still the NaN is what gets named: the channels'
       // values are checked before whether the face may have a colour.
       s.colorata = 1;
       s.facce[1].rgb[2] = std::numeric_limits<float>::quiet_NaN();
     },
     nullptr},
    {"colour of face 0 is outside 0 to 1",
     [](SuperficieProva &s) {
       s.colorata = 1;
       s.facce[0].rgb[0] = 1.5f;
     },
     nullptr},
    {"colour given to face 3 flagged without one",
     [](SuperficieProva &s) { s.facce[3].rgb[1] = 0.5f; }, nullptr},
    {"colour given to face 2 flagged without one",
     [](SuperficieProva &s) {
       // Face 0 is flagged, and black, so the surface does have a coloured face and only the stray
       // channel on face 2 is wrong.
       s.colorata = 1;
       s.facce[0].colorata = 1;
       s.facce[2].rgb[0] = 0.25f;
     },
     nullptr},
    {"colour given to face 1 of an uncoloured surface",
     [](SuperficieProva &s) { s.facce[1].colorata = 1; }, nullptr},
    {"face colour flag is 2, not 0 or 1",
     [](SuperficieProva &s) {
       // The surface is coloured, so the flag's value is refused and not its presence.
       s.colorata = 1;
       s.facce[0].colorata = 2;
     },
     nullptr},
    {"a coloured surface whose faces carry no colour",
     [](SuperficieProva &s) { s.colorata = 1; }, nullptr},
};

TEST(Flusso, RifiutaOgniFlussoMalformatoColSuoMotivo) {
  for (const Rifiuto &caso : RIFIUTI) {
    SCOPED_TRACE(caso.motivo);
    // A fresh tetrahedron for each case, so no alteration carries over to the next. The order
    // after it matters: the surface is altered before it is written, the bytes after.
    SuperficieProva s = prova::tetraedro();
    if (caso.superficie) caso.superficie(s);
    Byte b = flusso_di(s);
    if (caso.dati_flusso) caso.dati_flusso(b);
    const Decodifica d = decodifica(b);
    // Expected rather than asserted, so that one failing case does not hide those after it.
    EXPECT_EQ(d.esito, ESITO_RIFIUTATO);
    EXPECT_EQ(d.motivo, caso.motivo);
  }
}

// ---- Every bound of every field, from both sides.

// One value next to a bound: the surface that carries it, and the reason
// it is refused, or "" where it is taken (then it must come through as
// sent).
struct Limite {
  std::string nome;
  // Builds the surface only when the case runs. The list holds several copies of the fullest
  // surface, which then never exist all at once. It is a std::function because the builders
  // capture the axis and the value.
  std::function<SuperficieProva()> superficie;
  std::string motivo;
};

const char *const ASSI[3] = {"x", "y", "z"};

// The next double away from zero, for a limit above zero; for zero it would give zero back. Just
// past 1000 is 1000 + 2^-43. Callers multiply by the sign afterwards, which serves both ends of a
// symmetric range.
double appena_oltre(double limite) {
  return std::nextafter(limite, 2 * limite);
}

// The next double towards zero, for bounds from below.
double appena_sotto(double limite) {
  return std::nextafter(limite, 0.0);
}

// Ten points on a circle, and one more off it that no face names, under
// one face of n corners on the first ones.
SuperficieProva con_una_faccia(std::uint32_t n) {
  SuperficieProva s = prova::decagono();
  // Gets index 10, which the ten-cornered face does not use: an index that is in range and free
  // for any corner.
  s.punti.push_back(prova::punto(0, 0, 1));
  // May also be a count that is not allowed, from 0 up to one more than there are slots. For 11
  // the loop below does nothing, and the ten slots stay as they were.
  s.facce[0].nvertici = n;
  // The slots past the new count still hold the decagon's corners and must be zeroed, as the
  // decoder refuses anything else there. For n = 3 the slots end up as 0, 1, 2 and seven zeros.
  for (std::uint32_t k = n; k < flusso::MAX_VERTICI_FLUSSO; ++k)
    s.facce[0].vertici[k] = 0;
  return s;
}

// Coordinates and normals, on every axis and both signs.
void limiti_dei_punti(std::vector<Limite> &casi) {
  for (int k = 0; k < 3; ++k)
    for (double segno : {1.0, -1.0}) {
      const std::string asse = std::string(ASSI[k]) + (segno > 0 ? "+" : "-");
      // Returns a builder instead of a surface. The captures are by value because the builder runs
      // long after this loop has ended.
      auto coordinata = [k](double v) {
        return [k, v] {
          SuperficieProva s = prova::tetraedro();
          s.punti[0].coord[k] = v;
          return s;
        };
      };
      auto normale = [k](double v) {
        return [k, v] {
          SuperficieProva s = prova::tetraedro();
          // With the other two components at zero the normal's length is the size of v alone, so a
          // bound on the length can be met through a single component.
          for (double &c : s.punti[2].normale) c = 0;
          s.punti[2].normale[k] = v;
          return s;
        };
      };
      // At each bound the value is taken, and the very next double beyond it refused. A length
      // computed with more loss than that, or a comparison that leaves the bound out, fails here.
      const double max_c = flusso::MAX_COORDINATA, max_n = flusso::MAX_NORMALE,
                   min_n = flusso::MIN_NORMALE;
      casi.push_back({"coordinate " + asse + " at the bound",
                      coordinata(segno * max_c), ""});
      casi.push_back({"coordinate " + asse + " past the bound",
                      coordinata(segno * appena_oltre(max_c)),
                      "coordinate of point 0 is beyond 1000"});
      casi.push_back({"coordinate " + asse + " infinite",
                      coordinata(segno * INF),
                      "coordinate of point 0 is not finite"});
      casi.push_back(
          {"normal " + asse + " at the longest", normale(segno * max_n), ""});
      casi.push_back({"normal " + asse + " past the longest",
                      normale(segno * appena_oltre(max_n)),
                      "normal of point 2 is longer than 1000"});
      // Its square would overflow: bounded before the length is taken.
      casi.push_back({"normal " + asse + " beyond the squares",
                      normale(segno * 1e200),
                      "normal of point 2 is longer than 1000"});
      casi.push_back(
          {"normal " + asse + " at the shortest", normale(segno * min_n), ""});
      casi.push_back({"normal " + asse + " under the shortest",
                      normale(segno * appena_sotto(min_n)),
                      "normal of point 2 has next to no length"});
      casi.push_back({"normal " + asse + " infinite", normale(segno * INF),
                      "normal of point 2 is not finite"});
    }
  // Apart from the loop over the signs, since a NaN has no sign that matters to the check.
  for (int k = 0; k < 3; ++k) {
    const std::string asse = ASSI[k];
    auto nan_in = [k](bool in_normale) {
      return [k, in_normale] {
        SuperficieProva s = prova::tetraedro();
        (in_normale ? s.punti[1].normale : s.punti[1].coord)[k] = NAN_;
        return s;
      };
    };
    casi.push_back({"coordinate " + asse + " NaN", nan_in(false),
                    "coordinate of point 1 is not finite"});
    casi.push_back({"normal " + asse + " NaN", nan_in(true),
                    "normal of point 1 is not finite"});
    // Four points on one place but for one, moved along one axis: the
    // farthest from their mean by 3/4 of the move, 10 % either side of
    // the smallest radius taken.
    auto raggio = [k](double distanza) {
      // Moving one point of four by m shifts their mean by m/4. With m = 4/3 of distanza the moved
      // point ends up distanza from the mean and the other three a third of that, so the moved one
      // sets the radius. Sums near 0.5 round, hence a margin of 10 % instead of the next double.
      return [k, distanza] {
        SuperficieProva s = prova::tetraedro();
        for (prova::PuntoProva &p : s.punti) p = prova::punto(0.5, 0.5, 0.5);
        s.punti[3].coord[k] += distanza * 4 / 3;
        return s;
      };
    };
    casi.push_back({"radius along " + asse + " over the least",
                    raggio(1.1 * flusso::MIN_RAGGIO), ""});
    casi.push_back({"radius along " + asse + " under the least",
                    raggio(0.9 * flusso::MIN_RAGGIO),
                    flusso::TUTTI_COINCIDENTI});
  }
}

// The counts of the head, and the flags, each at its largest and past it.
void limiti_della_testata(std::vector<Limite> &casi) {
  casi.push_back({"one face of three points",
                  [] {
                    SuperficieProva s = prova::tetraedro();
                    // The smallest surface there is. The other faces must go along with the fourth
                    // point, since a face naming point 3 would now be out of range.
                    s.punti.pop_back();
                    s.facce.resize(1);
                    return s;
                  },
                  ""});
  // Also the largest surface that can be compared in full, taken as the counterpart of the two
  // cases after it.
  casi.push_back({"the most points and faces", prova::piena, ""});
  casi.push_back({"one point too many",
                  [] {
                    SuperficieProva s = prova::piena();
                    // A real point, so the count in the head and the record's size agree and only
                    // the maximum is passed.
                    s.punti.push_back(prova::punto(0, 0, 0.5));
                    return s;
                  },
                  "surface has 3001 points, more than 3000"});
  casi.push_back({"one face too many",
                  [] {
                    SuperficieProva s = prova::piena();
                    // The face itself is valid, with three distinct points in range, so its number
                    // is the only ground for refusal.
                    s.facce.push_back(prova::faccia({0, 2, 4}));
                    return s;
                  },
                  "surface has 4001 faces, more than 4000"});
  using Campo = std::uint32_t SuperficieProva::*;
  // Pointers to members let one builder serve all five counts. The largest value taken is
  // 2147483647, as the decoded fields are compared as int; 2147483648 is the first refused.
  const std::pair<const char *, Campo> conteggi[] = {
      {"raw points", &SuperficieProva::punti_grezzi},
      {"file points", &SuperficieProva::punti_file},
      {"file faces", &SuperficieProva::facce_file},
      {"colour-map faces", &SuperficieProva::facce_mappa},
      {"skipped faces", &SuperficieProva::facce_scartate}};
  for (const auto &[nome, campo] : conteggi)
    for (std::uint32_t v :
         {std::uint32_t(INT32_MAX), std::uint32_t(INT32_MAX) + 1})
      casi.push_back({std::string(nome) + " " + std::to_string(v),
                      [campo = campo, v] {
                        // The capture above copies campo under its own name because C++17 does not
                        // let a lambda capture a structured binding directly.
                        SuperficieProva s = prova::tetraedro();
                        s.*campo = v;
                        return s;
                      },
                      v > std::uint32_t(INT32_MAX)
                          ? "the file's point or face count is out of range"
                          : ""});
  // Each flag set: 1 taken, 2 refused. A coloured surface needs a
  // coloured face, as the decagon has.
  const std::tuple<const char *, Campo, const char *> bandiere[] = {
      {"smooth", &SuperficieProva::smussato, "smooth flag is 2, not 0 or 1"},
      {"colour", &SuperficieProva::colorata, "colour flag is 2, not 0 or 1"},
      {"simplified", &SuperficieProva::semplificata,
       "simplified flag is 2, not 0 or 1"}};
  // Starts from the decagon for all three flags, so that a colour flag of 1 is taken. The value 2
  // is the first that is neither off nor on.
  for (const auto &[nome, campo, motivo] : bandiere)
    for (std::uint32_t v : {0u, 1u, 2u})
      casi.push_back({std::string(nome) + " flag " + std::to_string(v),
                      [campo = campo, v] {
                        SuperficieProva s = prova::decagono();
                        s.*campo = v;
                        // The colour flag cannot change alone. At 0 the face's flag and channels
                        // must be cleared too, or the surface is refused for a colour it may not
                        // have. At 2 the face stays coloured, so the surface's own flag is what
                        // gets named.
                        if (campo == &SuperficieProva::colorata)
                          s.facce[0].colorata = v == 0 ? 0 : 1;
                        if (v == 0 && campo == &SuperficieProva::colorata)
                          for (float &c : s.facce[0].rgb) c = 0;
                        return s;
                      },
                      v < 2 ? "" : motivo});
  for (std::uint32_t v : {0u, 1u, 2u})
    casi.push_back({"face colour flag " + std::to_string(v),
                    [v] {
                      SuperficieProva s = prova::decagono();
                      s.facce[0].colorata = v;
                      // A coloured surface must have a coloured face, and this one has a single
                      // face: switching that off means switching off the surface as well, and
                      // clearing the channels.
                      if (v == 0) s.colorata = 0;
                      if (v == 0)
                        for (float &c : s.facce[0].rgb) c = 0;
                      return s;
                    },
                    v < 2 ? "" : "face colour flag is 2, not 0 or 1"});
  // The simplification's error, simplified or not.
  const double denorm = std::numeric_limits<double>::denorm_min();
  // Both ends of 0 to 1 are taken, and -0.0 as well, since it compares equal to zero.
  const struct {
    std::uint32_t semplificata;
    double errore;
    const char *motivo;
  } errori[] = {
      {1, 0, ""},
      {1, -0.0, ""},
      {1, 1, ""},
      {1, appena_oltre(1), "simplification error is outside 0 to 1"},
      {1, -denorm, "simplification error is outside 0 to 1"},
      {1, INF, "simplification error is not finite"},
      {0, 0, ""},
      {0, denorm, "simplification error given for a surface not simplified"},
  };
  // std::to_string prints six decimals, so the cases at zero and next to zero show 0.000000 or
  // -0.000000 in the trace. The expected reason tells them apart.
  for (const auto &e : errori)
    casi.push_back({"error " + std::to_string(e.errore) + " simplified " +
                        std::to_string(e.semplificata),
                    [e] {
                      SuperficieProva s = prova::tetraedro();
                      s.semplificata = e.semplificata;
                      s.errore = e.errore;
                      return s;
                    },
                    e.motivo});
}

// Corner counts, the index in every corner's slot, the slots past the
// corners, and the colour of a face, channel by channel.
void limiti_delle_facce(std::vector<Limite> &casi) {
  // Runs from 0 to 11, one more than a face has slots. The verdict is taken from vertici_ammessi,
  // so this loop follows the allowed counts if they change, as long as decoder and function agree.
  for (std::uint32_t n = 0; n <= flusso::MAX_VERTICI_FLUSSO + 1; ++n)
    casi.push_back({"face of " + std::to_string(n) + " corners",
                    [n] { return con_una_faccia(n); },
                    flusso::vertici_ammessi(n)
                        ? ""
                        : "face 0 has " + std::to_string(n) + " corners"});
  for (int k = 0; k < flusso::MAX_VERTICI_FLUSSO; ++k) {
    const std::string angolo = "corner " + std::to_string(k);
    auto indice = [k](std::uint32_t v) {
      return [k, v] {
        // A face using all ten slots, so k can be any of them.
        SuperficieProva s = con_una_faccia(flusso::MAX_VERTICI_FLUSSO);
        s.facce[0].vertici[k] = v;
        return s;
      };
    };
    // Index 10 is the point no other corner names, so it is valid in every slot without repeating
    // one. Index 11 equals the number of points and is the first out of range.
    casi.push_back({angolo + " on the last point", indice(10), ""});
    casi.push_back({angolo + " past the last point", indice(11),
                    "face 0 names point 11 of 11"});
    // Corner k - 1 holds index k - 1, so writing that into slot k repeats it. The first corner has
    // none before it.
    if (k > 0)
      casi.push_back(
          {angolo + " repeating the one before", indice(k - 1),
           "face 0 names point " + std::to_string(k - 1) + " twice"});
    // Slots 3 to 9 lie past a triangle's corners. Point 3 exists in the tetrahedron, so it is the
    // slot and not the index that is refused.
    if (k >= 3)
      casi.push_back(
          {"slot " + std::to_string(k) + " past a triangle's corners",
           [k] {
             SuperficieProva s = prova::tetraedro();
             s.facce[1].vertici[k] = 3;
             return s;
           },
           "face 1 has a corner beyond its 3"});
  }
  // 1 + 2^-23 and the smallest float above zero, whose negative is the closest value below the
  // range. They are floats, as the channels are.
  const float sopra_uno = std::nextafter(1.0f, 2.0f),
              denorm = std::numeric_limits<float>::denorm_min();
  for (int k = 0; k < 3; ++k) {
    const std::string canale = std::string(1, "rgb"[k]);
    auto colore = [k](float v, bool colorata) {
      return [k, v, colorata] {
        SuperficieProva s = prova::decagono();
        // Clears the colour everywhere it shows, so that the channel set afterwards is the only
        // trace left. The order matters: set before this block, it would be wiped.
        if (!colorata) {
          s.colorata = 0;
          s.facce[0].colorata = 0;
          for (float &c : s.facce[0].rgb) c = 0;
        }
        s.facce[0].rgb[k] = v;
        return s;
      };
    };
    casi.push_back({canale + " 0", colore(0, true), ""});
    casi.push_back({canale + " 1", colore(1, true), ""});
    casi.push_back({canale + " just over 1", colore(sopra_uno, true),
                    "colour of face 0 is outside 0 to 1"});
    casi.push_back({canale + " just under 0", colore(-denorm, true),
                    "colour of face 0 is outside 0 to 1"});
    casi.push_back({canale + " NaN",
                    colore(std::numeric_limits<float>::quiet_NaN(), true),
                    "colour of face 0 is not finite"});
    casi.push_back({canale + " on a face without colour", colore(denorm, false),
                    "colour given to face 0 flagged without one"});
  }
}

// Each function appends to the same list, and the order affects only the order of the reports.
std::vector<Limite> limiti() {
  std::vector<Limite> casi;
  limiti_dei_punti(casi);
  limiti_della_testata(casi);
  limiti_delle_facce(casi);
  return casi;
}

TEST(Flusso, OgniLimiteTieneDaEntrambiILati) {
  for (const Limite &caso : limiti()) {
    SCOPED_TRACE(caso.nome);
    // Built once and used twice, for the bytes sent and for the comparison after them.
    const SuperficieProva s = caso.superficie();
    const Decodifica d = decodifica(flusso_di(s));
    if (caso.motivo.empty()) {
      // Asserted because after a refusal letta still holds an earlier case's surface, and
      // comparing with that would only mislead.
      ASSERT_EQ(d.esito, ESITO_SUPERFICIE) << d.motivo;
      atteso_uguale(s);
    } else {
      EXPECT_EQ(d.esito, ESITO_RIFIUTATO);
      EXPECT_EQ(d.motivo, caso.motivo);
    }
  }
}

// The records around the surface: a progress record's length, stage and
// percent, an error's text, and the stream's whole length, which the most
// progress records before the fullest surface reach exactly.
TEST(Flusso, ILimitiDeiRecordTengonoDaEntrambiILati) {
  struct Caso {
    const char *nome;
    Byte dati;
    flusso::Esito esito;
    std::string motivo;
  };
  // Puts a progress record with any payload, right or wrong, before a valid surface, so that the
  // verdict depends on that record alone.
  auto avanzamento = [](Byte payload) {
    Byte b;
    prova::metti_record(b, flusso::RECORD_AVANZAMENTO, payload);
    prova::metti_superficie(b, prova::tetraedro());
    return b;
  };
  auto errore = [](std::size_t n) {
    Byte b;
    prova::metti_errore(b, std::string(n, 'e'));
    return b;
  };
  // The fullest stream: 4096 progress records of 7 bytes make 28672, the surface's record 5 + 48 +
  // 3000 * 48 + 4000 * 60 = 384053, together 412725.
  Byte pieno;
  for (std::size_t i = 0; i < flusso::MAX_AVANZAMENTI; ++i)
    prova::metti_avanzamento(pieno, flusso::FASE_INVIO, 100);
  prova::metti_superficie(pieno, prova::piena());
  // If a record's size or a maximum changes without MAX_FLUSSO, this stops the test before the
  // cases that depend on the exact length.
  ASSERT_EQ(pieno.size(), flusso::MAX_FLUSSO);
  Byte oltre = pieno;
  // The added byte would also follow the final record, but the whole length is checked first, and
  // that is the reason expected.
  oltre.push_back(0);
  const Caso casi[] = {
      {"progress of 1 byte", avanzamento({0}), ESITO_RIFIUTATO,
       "progress record of 1 bytes, not 2"},
      {"progress of 3 bytes", avanzamento({0, 0, 0}), ESITO_RIFIUTATO,
       "progress record of 3 bytes, not 2"},
      {"last stage", avanzamento({flusso::NUMERO_FASI - 1, 0}),
       ESITO_SUPERFICIE, ""},
      {"past the last stage", avanzamento({flusso::NUMERO_FASI, 0}),
       ESITO_RIFIUTATO, "progress record names stage 4 of 4"},
      {"100 percent", avanzamento({0, 100}), ESITO_SUPERFICIE, ""},
      {"101 percent", avanzamento({0, 101}), ESITO_RIFIUTATO,
       "progress record of 101 percent"},
      {"error of 1 byte", errore(1), ESITO_ERRORE, "e"},
      {"error of no byte", errore(0), ESITO_RIFIUTATO,
       "error record holds no text"},
      {"error at the longest", errore(flusso::MAX_TESTO_ERRORE), ESITO_ERRORE,
       std::string(flusso::MAX_TESTO_ERRORE, 'e')},
      {"error past the longest", errore(flusso::MAX_TESTO_ERRORE + 1),
       ESITO_RIFIUTATO, "error text of 401 bytes, more than 400"},
      {"the longest stream", pieno, ESITO_SUPERFICIE, ""},
      {"one byte past the longest stream", oltre, ESITO_RIFIUTATO,
       "stream of 412726 bytes, more than a reader may send"},
  };
  for (const Caso &caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Decodifica d = decodifica(caso.dati);
    EXPECT_EQ(d.esito, caso.esito);
    EXPECT_EQ(d.motivo, caso.motivo);
  }
}

// Cut after every byte, the stream is refused, and its progress so far is
// the last progress record wholly inside the cut.
TEST(Flusso, RifiutaOgniTroncamentoEVedeIlSuoAvanzamento) {
  const Byte intero = flusso_di(prova::tetraedro());
  // Stops one byte short of the whole stream of 499 bytes, so no cut leaves it complete.
  for (std::size_t n = 0; n < intero.size(); ++n) {
    SCOPED_TRACE(n);
    const Byte troncato(intero.begin(), intero.begin() + n);
    // A cut falls between records only at 0, 7 and 14. The second condition is needed because
    // multiples of 7 from 21 on lie inside the surface's record.
    const bool tra_record = n % 7 == 0 && n <= INIZIO_SUPERFICIE;
    const char *atteso = n == 0 ? "stream is empty"
                         : tra_record
                             ? "stream ends before its surface or error"
                             : "stream ends inside a record";
    EXPECT_EQ(decodifica(troncato).motivo, atteso);
    int fase = -1, percento = -1;
    // The viewer can ask for the progress while the stream is still arriving, so a record cut
    // short at the end must not hide the whole ones before it. At 10 bytes that is the first
    // record, from 14 on the second.
    const bool visto =
        flusso::ultimo_avanzamento(troncato.data(), n, fase, percento);
    EXPECT_EQ(visto, n >= 7);
    if (n >= INIZIO_SUPERFICIE) {
      EXPECT_EQ(fase, flusso::FASE_INVIO);
      EXPECT_EQ(percento, 100);
    } else if (n >= 7) {
      EXPECT_EQ(fase, flusso::FASE_LETTURA);
      EXPECT_EQ(percento, 0);
    }
  }
}

// A refused surface leaves the caller's record as it was, even when only
// its last face is wrong.
TEST(Flusso, UnRifiutoNonToccaLaSuperficie) {
  SuperficieProva s = prova::piena();
  // The first index out of range, 3000, in the last of 4000 faces. Everything before it is valid,
  // so a decoder that copied while it checked would already have written nearly all of the
  // surface.
  s.facce.back().vertici[0] = flusso::MAX_PUNTI_FLUSSO;
  // A known pattern in every byte, padding included, so that any write at all shows, even of a
  // value that happens to equal the old one.
  std::memset(&letta, 0xab, sizeof letta);
  EXPECT_EQ(decodifica(flusso_di(s)).motivo,
            "face 3999 names point 3000 of 3000");
  const unsigned char *byte = reinterpret_cast<const unsigned char *>(&letta);
  for (std::size_t i = 0; i < sizeof letta; ++i) ASSERT_EQ(byte[i], 0xab) << i;
}

// ---- The reader's own error, and where it is written.

TEST(Flusso, LErroreDelLettoreArrivaComeRigaStampabile) {
  struct Caso {
    std::string testo, motivo;
  } casi[] = {
      {"no faces in the file", "no faces in the file"},
      {"bad\nfile\x01\x7f\xc3\xa8.", "bad?file????."},
      {std::string(400, 'z'), std::string(400, 'z')},
  };
  for (const Caso &caso : casi) {
    Byte b;
    prova::metti_avanzamento(b, flusso::FASE_LETTURA, 50);
    // Writes the bytes as they are, with no cleaning, so the replacement seen below is the
    // decoder's. Each byte that cannot be printed becomes one question mark: the line break one,
    // then the four bytes from 0x01 to 0xa8 four.
    prova::metti_errore(b, caso.testo);
    const Decodifica d = decodifica(b);
    EXPECT_EQ(d.esito, ESITO_ERRORE);
    EXPECT_EQ(d.motivo, caso.motivo);
  }
}

// What the reader writes of its error: every byte shown, NULs and escape
// sequences as escapes that no later byte can cut, and a text longer than
// the record holds cut to it, with a mark, between two bytes' escapes, so
// that the viewer takes it.
TEST(Flusso, LoScrittoreMostraOgniByteETagliaColSuoSegno) {
  // The longest text, 400 bytes. A longer one is cut to at most 397 with three dots after it. The
  // 300 characters named twice make 624 bytes, the second name starting at 324, so 73 of its
  // characters remain.
  const std::size_t MAX = flusso::MAX_TESTO_ERRORE;
  // Escapes count at their written length of 4. After 395 letters one would end at 399, past the
  // 397 that leave room for the dots, so it is dropped whole and the result is 398 long. After 396
  // letters a single final escape ends at exactly 400 and needs no mark.
  struct Caso {
    const char *nome;
    // A text with NULs is built with its length, 16, since a literal alone would end at the first
    // of them. Line breaks and tabs are not escaped: each becomes a space, and those at the very
    // end are dropped.
    std::string testo, motivo;
  } casi[] = {
      {"NULs", std::string("begins with \"\0\0\"", 16),
       "begins with \"\\0\\0\""},
      {"an escape sequence and a bell", "a\x1b[2J\ab", "a\\x1b[2J\\x07b"},
      {"UTF-8, byte by byte", "citt\xc3\xa0 \xe2\x80\xae",
       "citt\\xc3\\xa0 \\xe2\\x80\\xae"},
      {"line ends within and at the end", "one\r\ntwo\t.\n\n", "one  two ."},
      {"the longest", std::string(MAX, 'z'), std::string(MAX, 'z')},
      {"one byte more", std::string(MAX + 1, 'z'),
       std::string(MAX - 3, 'z') + "..."},
      {"300 characters named twice",
       "missing \"" + std::string(300, 'b') +
           "\"; not opened: " + std::string(300, 'b'),
       "missing \"" + std::string(300, 'b') +
           "\"; not opened: " + std::string(MAX - 3 - 324, 'b') + "..."},
      // The cut falls before an escape that would not fit whole.
      {"escapes at the cut", std::string(MAX - 5, 'z') + "\x01\x02",
       std::string(MAX - 5, 'z') + "..."},
      {"an escape that ends at the longest", std::string(MAX - 4, 'z') + "\x01",
       std::string(MAX - 4, 'z') + "\\x01"},
  };
  for (const Caso &caso : casi) {
    SCOPED_TRACE(caso.nome);
    // Checked on its own and then through the record. The two must agree: once cleaned, the text
    // holds only printable characters within the length allowed, so the decoder has nothing to
    // replace or refuse.
    EXPECT_EQ(flusso::testo_pulito(caso.testo), caso.motivo);
    const Decodifica d = decodifica(flusso::record_errore(caso.testo));
    EXPECT_EQ(d.esito, ESITO_ERRORE);
    EXPECT_EQ(d.motivo, caso.motivo);
  }
}

// However small the room, what is written fits it and is terminated; with
// no room nothing is written.
TEST(Flusso, IlMotivoStaNelloSpazioDato) {
  Byte errore;
  prova::metti_errore(errore, "unreadable");
  const Byte vuoto;
  struct Caso {
    const Byte *dati_flusso;
    // The room told to the decoder, terminator included: 5 leaves four characters, "unre", and 11
    // is just enough for the ten of "unreadable". It must stay below the 16 of the buffer, as the
    // byte after the room is read too.
    std::size_t dimensione;
    const char *motivo;
  } casi[] = {
      {&errore, 1, ""},      {&errore, 5, "unre"},        {&vuoto, 1, ""},
      {&vuoto, 7, "stream"}, {&errore, 11, "unreadable"},
  };
  for (const Caso &caso : casi) {
    char motivo[16];
    std::memset(motivo, '#', sizeof motivo);
    flusso::decodifica_lettore(caso.dati_flusso->data(),
                               caso.dati_flusso->size(), letta, motivo,
                               caso.dimensione);
    EXPECT_STREQ(motivo, caso.motivo);
    // The first byte past the room given, which must still be the filler.
    EXPECT_EQ(motivo[caso.dimensione], '#');
  }
  // With room 0 not even a terminator may be written, yet the outcome is still returned. The
  // second call also passes a null pointer with size 0, which is refused as an empty stream is.
  char intatto = '#';
  EXPECT_EQ(flusso::decodifica_lettore(errore.data(), errore.size(), letta,
                                       &intatto, 0),
            ESITO_ERRORE);
  EXPECT_EQ(flusso::decodifica_lettore(nullptr, 0, letta, &intatto, 0),
            ESITO_RIFIUTATO);
  EXPECT_EQ(intatto, '#');
}

// ---- The surface as drawn.

// A stream with the surface, its coarser level and its whole surface,
// taken apart as the viewer takes it, and each payload checked.
struct Intere {
  // True when the stream could be taken apart. Otherwise motivo says why, and the two payloads may
  // be empty.
  bool smistato;
  std::string motivo;
  prova::Byte grossolana, intera;  // copies, 4-byte aligned as in the viewer
};

// Takes a stream apart with smista_tutto, which tells the records from each other but does not
// judge what the surface as drawn holds; that is left to decodifica_intera.
Intere smista(const Byte &dati_flusso) {
  flusso::FlussoSmistato f;
  char motivo[512] = "";
  Intere r;
  r.smistato = flusso::smista_tutto(dati_flusso.data(), dati_flusso.size(), f,
                                    motivo, sizeof motivo);
  r.motivo = motivo;
  // A null pointer means the stream had no such record. The payloads are copied because f, with
  // its pointers, ends at the return.
  if (f.grossolana)
    r.grossolana.assign(f.grossolana, f.grossolana + f.n_grossolana);
  if (f.intera) r.intera.assign(f.intera, f.intera + f.n_intera);
  if (r.smistato) {
    // The buffer has to be a stream that decodifica_lettore accepts by itself. As that decoder
    // refuses any byte after the surface, the records of the surface as drawn must have been left
    // out of it.
    EXPECT_EQ(decodifica(f.buffer).esito, ESITO_SUPERFICIE);
  }
  return r;
}

// Checks one payload of the surface as drawn, without its record's head. The kind is passed beside
// it because the two kinds have different limits and different words in their reasons. The outcome
// is put in the form the other tests use, with "taken" shown as ESITO_SUPERFICIE.
Decodifica decodifica_intera(Byte payload,
                             unsigned char tipo = flusso::RECORD_INTERA) {
  flusso::InteraLetta l;
  char motivo[512];
  // Words of 32 bits give the alignment the decoder's arrays need. The count is rounded up so that
  // a payload of any length fits, while the decoder is told the true length in bytes.
  std::vector<std::uint32_t> allineati((payload.size() + 3) / 4);
  std::memcpy(allineati.data(), payload.data(), payload.size());
  const bool preso = flusso::decodifica_intera(
      tipo, reinterpret_cast<unsigned char *>(allineati.data()), payload.size(),
      l, motivo, sizeof motivo);
  return {preso ? ESITO_SUPERFICIE : ESITO_RIFIUTATO, motivo};
}

TEST(Flusso, LaSuperficieDisegnataArrivaComeScritta) {
  // Through the writer the reader uses, colours and both levels.
  const prova::InteraProva d = prova::intera_di(prova::decagono());
  flusso::InteraDaInviare w;
  // The counts follow from the flat arrays: three floats a point, three indices a triangle, two an
  // edge. The 1 marks the surface as coloured, and the zeros after it say that no triangle or edge
  // goes without colour and no special kind is set.
  w.testata = {std::uint32_t(d.posizioni.size() / 3),
               std::uint32_t(d.triangoli.size() / 3),
               std::uint32_t(d.spigoli.size() / 2),
               1,
               0,
               0,
               0};
  w.posizioni = d.posizioni.data();
  w.normali = d.normali.data();
  w.colori = d.colori.data();
  w.triangoli = d.triangoli.data();
  w.spigoli = d.spigoli.data();
  Byte b = flusso_di(prova::decagono());
  const flusso::Uscita uscita = [&](const unsigned char *p, std::size_t n) {
    b.insert(b.end(), p, p + n);
  };
  // The whole surface first and then the coarser level, the one order accepted. The same arrays
  // serve both, so the two payloads must come out identical.
  ASSERT_TRUE(flusso::scrivi_intera(uscita, flusso::RECORD_INTERA, w));
  ASSERT_TRUE(flusso::scrivi_intera(uscita, flusso::RECORD_GROSSOLANA, w));
  const Intere r = smista(b);
  ASSERT_TRUE(r.smistato) << r.motivo;
  // Compared byte for byte with the payload the test helper builds by itself, so writer and helper
  // check each other's layout.
  EXPECT_EQ(r.intera, prova::payload_intera(d));
  EXPECT_EQ(r.grossolana, prova::payload_intera(d));

  flusso::InteraLetta l;
  char motivo[256];
  std::vector<std::uint32_t> allineati(r.intera.size() / 4);
  std::memcpy(allineati.data(), r.intera.data(), r.intera.size());
  ASSERT_TRUE(flusso::decodifica_intera(
      flusso::RECORD_INTERA,
      reinterpret_cast<unsigned char *>(allineati.data()), r.intera.size(), l,
      motivo, sizeof motivo))
      << motivo;
  // A ten-cornered face splits into 10 - 2 = 8 triangles, and its outline has 10 edges.
  EXPECT_EQ(l.testata.ntriangoli, 8u);
  EXPECT_EQ(l.testata.nspigoli, 10u);
  // Ten points of three floats make 30; below, ten edges of two indices make 20.
  EXPECT_EQ(std::vector<float>(l.posizioni, l.posizioni + 30), d.posizioni);
  EXPECT_EQ(std::vector<float>(l.colori, l.colori + 30), d.colori);
  EXPECT_EQ(std::vector<std::uint32_t>(l.spigoli, l.spigoli + 20), d.spigoli);
}

// Where records of the surface as drawn may stand, and where not.
TEST(Flusso, LaSuperficieDisegnataStaSoloDopoLaSuperficie) {
  const prova::InteraProva d = prova::intera_di(prova::tetraedro());
  // Builds a valid stream and appends records of the given kinds in the given order, all with the
  // same valid payload, so only the order can be wrong.
  const auto con = [&](std::initializer_list<unsigned char> tipi) {
    Byte b = flusso_di(prova::tetraedro());
    for (unsigned char t : tipi) prova::metti_intera(b, d, t);
    return b;
  };
  const unsigned char C = flusso::RECORD_GROSSOLANA, W = flusso::RECORD_INTERA;
  EXPECT_TRUE(smista(con({})).smistato);
  EXPECT_TRUE(smista(con({W})).smistato);
  EXPECT_TRUE(smista(con({W, C})).smistato);
  // After the surface comes at most one whole surface, and after that at most one coarser level.
  // The first record out of place is the one named, so C before W is reported for C.
  const struct {
    Byte dati_flusso;
    const char *motivo;
  } casi[] = {
      {con({C, W}), "a coarser level where the stream allows none"},
      {con({C}), "a coarser level where the stream allows none"},
      {con({W, C, C}), "a coarser level where the stream allows none"},
      {con({W, C, W}), "a whole surface where the stream allows none"},
      {con({W, W}), "a whole surface where the stream allows none"},
      {con({C, C}), "a coarser level where the stream allows none"},
      {[&] {
         Byte b;
         // Here the record is valid but stands before the surface it belongs to.
         prova::metti_intera(b, d);
         prova::metti_superficie(b, prova::tetraedro());
         return b;
       }(),
       "a whole surface where the stream allows none"},
      {[&] {
         Byte b;
         prova::metti_errore(b, "no");
         prova::metti_intera(b, d);
         return b;
       }(),
       "a whole surface where the stream allows none"},
      {[&] {
         Byte b = con({W});
         // One byte short: a cut inside these records has a reason of its own, unlike a cut inside
         // the records before them.
         b.pop_back();
         return b;
       }(),
       "stream ends inside the surface as drawn"},
  };
  for (const auto &c : casi) {
    const Intere r = smista(c.dati_flusso);
    EXPECT_FALSE(r.smistato) << c.motivo;
    EXPECT_EQ(r.motivo, c.motivo);
  }
}

// A file's points or lines alone, on the tetrahedron's points: no
// triangles, and its edges for lines.
void solo_punti(prova::InteraProva &d) {
  d.triangoli.clear();
  d.spigoli.clear();
  // Unset together with the arrays they count. A count left over from the tetrahedron would no
  // longer match and would be refused as out of range, hiding what a case is after.
  d.triangoli_senza_colore = d.spigoli_senza_colore = std::nullopt;
  d.segni = flusso::SEGNO_PUNTI;
}
void solo_linee(prova::InteraProva &d) {
  // The edges stay and become the lines, 12 of them on four points.
  d.triangoli.clear();
  d.triangoli_senza_colore = d.spigoli_senza_colore = std::nullopt;
  d.segni = flusso::SEGNO_LINEE;
}

TEST(Flusso, RifiutaOgniSuperficieDisegnataMalformataColSuoMotivo) {
  const float NANF = std::numeric_limits<float>::quiet_NaN();
  // The tetrahedron's payload is 268 bytes: 28 of head, 4 points of 24, 4 triangles of 12 and 12
  // edges of 8. An index in a flat array gives the element named: triangoli[7] belongs to triangle
  // 7 / 3 = 2, spigoli[23] to edge 23 / 2 = 11. An empty motivo means the payload must be taken.
  const struct {
    const char *motivo;
    std::function<void(prova::InteraProva &)> guasto;
    unsigned char tipo;
  } casi[] = {
      {"", [](prova::InteraProva &) {}, flusso::RECORD_INTERA},
      {"whole surface of 268 bytes, not the 276 its counts need",
       [](prova::InteraProva &d) { d.nspigoli = d.spigoli_senza_colore = 13; },
       flusso::RECORD_INTERA},
      {"whole surface of 268 bytes, not the 51539607760 its counts need",
       [](prova::InteraProva &d) {
         // The triangles alone need 4294967295 * 12 bytes, and with the other 220 that makes
         // 51539607760. The figure expected holds only if the size is computed in 64 bits.
         d.ntriangoli = d.triangoli_senza_colore = 0xffffffffu;
       },
       flusso::RECORD_INTERA},
      {"whole surface: unknown kind 0x11",
       [](prova::InteraProva &d) { d.segni = 17; }, flusso::RECORD_INTERA},
      {"whole surface has no triangles",
       [](prova::InteraProva &d) {
         d.triangoli.clear();
         // The uncoloured count goes to zero with the triangles, so that it still agrees with them
         // and their absence is the only thing wrong.
         d.triangoli_senza_colore = 0;
       },
       flusso::RECORD_INTERA},
      {"triangle 2 names point 4 of 4",
       [](prova::InteraProva &d) { d.triangoli[7] = 4; },
       flusso::RECORD_INTERA},
      {"edge 11 names point 9 of 4",
       [](prova::InteraProva &d) { d.spigoli[23] = 9; }, flusso::RECORD_INTERA},
      {"coordinate of point 1 is not finite",
       [=](prova::InteraProva &d) { d.posizioni[4] = NANF; },
       flusso::RECORD_INTERA},
      {"coordinate of point 0 is beyond 1000",
       [](prova::InteraProva &d) { d.posizioni[0] = 1001; },
       flusso::RECORD_INTERA},
      {"normal of point 3 has next to no length",
       [](prova::InteraProva &d) {
         // Floats 9 to 11 are the three components of point 3.
         for (int k = 9; k < 12; ++k) d.normali[k] = 0;
       },
       flusso::RECORD_INTERA},
      {"colour flag is 2, not 0 or 1",
       [](prova::InteraProva &d) { d.colorata = 2; }, flusso::RECORD_INTERA},
      {"colour of point 2 is outside 0 to 1",
       [](prova::InteraProva &d) {
         d.colorata = 1;
         // Four points of three channels. Element 7, changed next, is the second channel of point
         // 2.
         d.colori.assign(12, 0.5f);
         d.colori[7] = 1.5f;
       },
       flusso::RECORD_INTERA},
      {"colour of point 0 is not finite",
       [=](prova::InteraProva &d) {
         d.colorata = 1;
         d.colori.assign(12, 0.5f);
         d.colori[0] = NANF;
       },
       flusso::RECORD_INTERA},
      {"whole surface: its uncoloured triangles or edges are out of range",
       [](prova::InteraProva &d) { d.triangoli_senza_colore = 3; },
       flusso::RECORD_INTERA},
      {"coarser level of 100001 triangles, more than 100000",
       [](prova::InteraProva &d) {
         // The indices are all zero and valid, and the payload really has the size its count
         // needs, so only the coarser level's own maximum is passed.
         d.triangoli.assign(3 * 100001, 0);
         d.spigoli.clear();
       },
       flusso::RECORD_GROSSOLANA},
      // Without triangles only as points or lines, and then checked as
      // any surface is.
      {"", solo_punti, flusso::RECORD_INTERA},
      {"", solo_linee, flusso::RECORD_INTERA},
      {"",
       [](prova::InteraProva &d) {
         solo_linee(d);
         d.colorata = 1;
         d.colori.assign(12, 0.5f);
         // On a coloured surface some edges may go without colour, here 5 of 12. The last case of
         // the table sets such a partial count without the colour flag and is refused.
         d.spigoli_senza_colore = 5;
       },
       flusso::RECORD_INTERA},
      {"whole surface is points, and has edges",
       [](prova::InteraProva &d) {
         solo_linee(d);
         // Changes only the kind, so the edges of the lines stay where points may have none.
         d.segni = flusso::SEGNO_PUNTI;
       },
       flusso::RECORD_INTERA},
      {"whole surface is lines, and has no edges",
       [](prova::InteraProva &d) {
         solo_punti(d);
         d.segni = flusso::SEGNO_LINEE;
       },
       flusso::RECORD_INTERA},
      {"whole surface is both points and lines",
       [](prova::InteraProva &d) {
         solo_linee(d);
         d.segni = flusso::SEGNO_PUNTI | flusso::SEGNO_LINEE;
       },
       flusso::RECORD_INTERA},
      {"whole surface is points or lines, and has triangles",
       [](prova::InteraProva &d) { d.segni = flusso::SEGNO_LINEE; },
       flusso::RECORD_INTERA},
      {"whole surface is open and has no triangles",
       [](prova::InteraProva &d) {
         solo_punti(d);
         // Added to the mark for points instead of replacing it, so the lack of triangles is
         // allowed and only the open mark contradicts it.
         d.segni |= flusso::SEGNO_APERTA;
       },
       flusso::RECORD_INTERA},
      {"", solo_punti, flusso::RECORD_GROSSOLANA},
      {"coarser level is lines", solo_linee, flusso::RECORD_GROSSOLANA},
      {"coarser level of 100001 points, more than 100000",
       [](prova::InteraProva &d) {
         solo_punti(d);
         // Positions and normals grow together, since both are sized by the one count of points.
         d.posizioni.assign(3 * 100001, 0.5f);
         d.normali.assign(3 * 100001, 1.0f);
       },
       flusso::RECORD_GROSSOLANA},
      {"whole surface has no points",
       [](prova::InteraProva &d) {
         solo_punti(d);
         d.posizioni.clear();
         d.normali.clear();
       },
       flusso::RECORD_INTERA},
      {"whole surface of 128 bytes, not the 124 its counts need",
       [](prova::InteraProva &d) {
         solo_punti(d);
         // Declares no edges while the array still writes one index of 4 bytes: points alone need
         // 28 + 4 * 24 = 124, and 128 arrive.
         d.nspigoli = 0;
         d.spigoli.assign(1, 0);
       },
       flusso::RECORD_INTERA},
      {"edge 11 names point 4 of 4",
       [](prova::InteraProva &d) {
         solo_linee(d);
         d.spigoli[23] = 4;
       },
       flusso::RECORD_INTERA},
      {"normal of point 0 has next to no length",
       [](prova::InteraProva &d) {
         solo_punti(d);
         for (int k = 0; k < 3; ++k) d.normali[k] = 0;
       },
       flusso::RECORD_INTERA},
      {"colour of point 3 is outside 0 to 1",
       [](prova::InteraProva &d) {
         solo_punti(d);
         d.colorata = 1;
         d.colori.assign(12, 0.5f);
         // The last channel of the last point, so a check that stops one element early would miss
         // it.
         d.colori[11] = -0.5f;
       },
       flusso::RECORD_INTERA},
      {"whole surface: its uncoloured triangles or edges are out of range",
       [](prova::InteraProva &d) {
         solo_linee(d);
         d.spigoli_senza_colore = 3;
       },
       flusso::RECORD_INTERA},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.motivo);
    // A fresh surface each time, as guasto changes it in place.
    prova::InteraProva d = prova::intera_di(prova::tetraedro());
    c.guasto(d);
    const Decodifica r = decodifica_intera(prova::payload_intera(d), c.tipo);
    // The first character of an empty reason is the terminator, so only a case with a text expects
    // a refusal.
    EXPECT_EQ(r.esito, *c.motivo ? ESITO_RIFIUTATO : ESITO_SUPERFICIE);
    EXPECT_EQ(r.motivo, c.motivo);
  }
}

// A whole surface big enough that its arrays are checked in pieces, on
// threads: the fault named is the first in the arrays' order, whichever
// piece finds its own first.
TEST(Flusso, DiUnaGrandeSuperficieNominaLaPrimaColpa) {
  // Large enough to be split, and with unlike counts, so that the number in a reason also tells
  // which array it came from.
  constexpr std::uint32_t NPUNTI = 300000, NTRIANGOLI = 400000,
                          NSPIGOLI = 400000;
  prova::InteraProva grande;
  // All the points stand in one place. This decoder takes that, as the first case shows, whereas
  // decodifica_lettore refuses points that coincide.
  grande.posizioni.assign(3 * NPUNTI, 0.5f);
  grande.normali.assign(3 * NPUNTI, 0.0f);
  for (std::uint32_t i = 0; i < NPUNTI; ++i) grande.normali[3 * i] = 1.0f;
  // Wraps round before it reaches the number of points, so every index is valid.
  for (std::uint32_t i = 0; i < 3 * NTRIANGOLI; ++i)
    grande.triangoli.push_back(i % NPUNTI);
  for (std::uint32_t i = 0; i < 2 * NSPIGOLI; ++i)
    grande.spigoli.push_back((7 * i) % NPUNTI);
  const auto fuori = [](std::vector<std::uint32_t> &v, std::size_t i) {
    // Equal to the number of points, so the first index out of range.
    v[i] = NPUNTI;
  };
  const struct {
    const char *motivo;
    std::function<void(prova::InteraProva &)> guasto;
  } casi[] = {
      {"", [](prova::InteraProva &) {}},
      {"normal of point 299999 has next to no length",
       [](prova::InteraProva &d) { d.normali[3 * (NPUNTI - 1)] = 0; }},
      {"normal of point 299999 has next to no length",
       [&](prova::InteraProva &d) {
         // Two faults in two arrays. The normals come before the triangles, so the last normal is
         // named although triangle 5 is much nearer the start of its own array.
         d.normali[3 * (NPUNTI - 1)] = 0;
         fuori(d.triangoli, 15);
       }},
      {"triangle 399999 names point 300000 of 300000",
       [&](prova::InteraProva &d) {
         // The last triangle against the very first edge: again the array's place decides, not the
         // position inside it.
         fuori(d.triangoli, 3 * NTRIANGOLI - 1);
         fuori(d.spigoli, 0);
       }},
      {"triangle 200000 names point 300000 of 300000",
       [&](prova::InteraProva &d) {
         // Two faults in one array, far enough apart to fall to different pieces. Element 3 *
         // 200000 + 1 belongs to triangle 200000, the earlier one, and must win even if the other
         // is found first.
         fuori(d.triangoli, 3 * NTRIANGOLI - 1);
         fuori(d.triangoli, 3 * 200000 + 1);
       }},
      {"edge 399999 names point 300000 of 300000",
       [&](prova::InteraProva &d) { fuori(d.spigoli, 2 * NSPIGOLI - 1); }},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.motivo);
    prova::InteraProva d = grande;
    c.guasto(d);
    const Decodifica r = decodifica_intera(prova::payload_intera(d));
    EXPECT_EQ(r.esito, *c.motivo ? ESITO_RIFIUTATO : ESITO_SUPERFICIE);
    EXPECT_EQ(r.motivo, c.motivo);
  }
}

// The image a whole surface carries and the coordinates that lay it on
// its triangles, as far as the viewer takes them.
TEST(Flusso, RifiutaOgniImmagineMalformataColSuoMotivo) {
  const float NANF = std::numeric_limits<float>::quiet_NaN();
  // The longest side an image may have, 4096 texels.
  const std::uint32_t N = flusso::MAX_LATO_TESSITURA;
  // The valid start is the tetrahedron with one image of 2 x 2 texels over all four triangles, 380
  // bytes: 44 of heads, 4 points of 44 with colour and texture coordinates, 144 of triangles and
  // edges, 16 of texels. Texture coordinates come in pairs, so uv[3] belongs to point 1 and uv[6]
  // to point 3.
  const struct {
    const char *motivo;
    std::function<void(prova::InteraProva &)> guasto;
    unsigned char tipo;
  } casi[] = {
      {"", [](prova::InteraProva &) {}, flusso::RECORD_INTERA},
      {"",
       [](prova::InteraProva &d) {
         // How a coarser level refers to an image: the head stays, with sides of zero, and no
         // texels follow. The same level with texels of its own is refused below.
         d.tessiture[0].larghezza = d.tessiture[0].altezza = 0;
         d.immagini.clear();
       },
       flusso::RECORD_GROSSOLANA},
      // Two images, one of them shown by no triangle.
      {"",
       [](prova::InteraProva &d) {
         // Each entry gives triangles, width and height. The triangles add up to the four there
         // are, 3 + 0 + 1, and at 4 bytes a texel the images take 16, 4 and 8 bytes. An image of
         // no triangles is allowed as long as another has some.
         d.tessiture = {{3, 2, 2}, {0, 1, 1}, {1, 1, 2}};
         d.immagini.push_back({1, 2, 3, 4});
         d.immagini.push_back({5, 6, 7, 8, 9, 9, 9, 9});
       },
       flusso::RECORD_INTERA},
      {"surface as drawn of 0 images, not 1 to 8",
       [](prova::InteraProva &d) { d.ntessiture = 0; }, flusso::RECORD_INTERA},
      {"surface as drawn of 9 images, not 1 to 8",
       [](prova::InteraProva &d) { d.ntessiture = 9; }, flusso::RECORD_INTERA},
      {"coarser level carries an image of its own", [](prova::InteraProva &) {},
       flusso::RECORD_GROSSOLANA},
      {"whole surface: its textured triangles are out of range",
       [](prova::InteraProva &d) { d.tessiture[0].triangoli = 5; },
       flusso::RECORD_INTERA},
      {"whole surface: its textured triangles are out of range",
       [](prova::InteraProva &d) {
         // 3 + 2 makes five triangles out of four. Each count alone would fit, so it is the sum
         // that has to be checked.
         d.tessiture = {{3, 2, 2}, {2, 1, 1}};
         d.immagini.push_back({1, 2, 3, 4});
       },
       flusso::RECORD_INTERA},
      {"whole surface: its textured triangles are out of range",
       [](prova::InteraProva &d) { d.triangoli_senza_colore = 1; },
       flusso::RECORD_INTERA},
      {"whole surface: its textured triangles are out of range",
       [](prova::InteraProva &d) { d.tessiture[0].triangoli = 0; },
       flusso::RECORD_INTERA},
      {"whole surface: image 0 of 0 x 2 texels, not 1 to 4096 a side",
       [](prova::InteraProva &d) { d.tessiture[0].larghezza = 0; },
       flusso::RECORD_INTERA},
      {"whole surface: image 0 of 4097 x 1 texels, not 1 to 4096 a side",
       [=](prova::InteraProva &d) {
         d.tessiture[0].larghezza = N + 1;
         d.tessiture[0].altezza = 1;
         // The texels match the oversized side, so the size of the payload is right and only the
         // side is wrong.
         d.immagini[0].assign(4 * (N + 1), 0);
       },
       flusso::RECORD_INTERA},
      // Sides whose product would pass 64 bits are refused by their size.
      {"whole surface: image 1 of 4294967295 x 4294967295 texels, not 1 to "
       "4096 a side",
       [](prova::InteraProva &d) {
         d.tessiture.push_back({0, 0xffffffffu, 0xffffffffu});
       },
       flusso::RECORD_INTERA},
      {"",
       [=](prova::InteraProva &d) {
         d.tessiture[0].larghezza = N;
         d.tessiture[0].altezza = 1;
         // The counterpart of the refusal above: exactly 4096 on one side, with 4 * 4096 bytes of
         // texels, is taken.
         d.immagini[0].assign(4 * N, 7);
       },
       flusso::RECORD_INTERA},
      {"whole surface of 376 bytes, not the 380 its counts need",
       [](prova::InteraProva &d) { d.immagini[0].resize(12); },
       flusso::RECORD_INTERA},
      {"texture coordinate of point 1 is not finite",
       [=](prova::InteraProva &d) { d.uv[3] = NANF; }, flusso::RECORD_INTERA},
      {"texture coordinate of point 3 is out of range",
       [](prova::InteraProva &d) { d.uv[6] = -2e4f; }, flusso::RECORD_INTERA},
      {"surface as drawn of 36 bytes, shorter than its heads",
       [](prova::InteraProva &d) {
         // Empties every array, so that nothing but the heads is left. The loop below takes the
         // empty positions as the sign to cut the payload to 28 + 8 = 36 of its 44 bytes.
         d.posizioni.clear();
         d.normali.clear();
         d.colori.clear();
         d.uv.clear();
         d.triangoli.clear();
         d.spigoli.clear();
         d.immagini.clear();
       },
       flusso::RECORD_INTERA},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.motivo);
    prova::InteraProva d = prova::tessuta(prova::intera_di(prova::tetraedro()));
    c.guasto(d);
    Byte b = prova::payload_intera(d);
    // The heads alone, cut inside the image's.
    if (d.posizioni.empty()) b.resize(flusso::TESTATA_INTERA + 8);
    const Decodifica r = decodifica_intera(b, c.tipo);
    EXPECT_EQ(r.esito, *c.motivo ? ESITO_RIFIUTATO : ESITO_SUPERFICIE);
    EXPECT_EQ(r.motivo, c.motivo);
  }
}

// Through the writer the reader uses: the image's head, coordinates and
// texels come where the decoder finds them.
TEST(Flusso, LImmagineArrivaComeScritta) {
  const prova::InteraProva d =
      prova::tessuta(prova::intera_di(prova::tetraedro()));
  flusso::InteraDaInviare w;
  // In order: 4 points, 4 triangles, 12 edges, coloured, nothing without colour, the mark for an
  // image, one image of 2 x 2 texels over 4 triangles, and the 4 textured triangles in all.
  w.testata = {4, 4, 12, 1, 0, 0, flusso::SEGNO_TESSITURA, 1, {{4, 2, 2}}, 4};
  w.posizioni = d.posizioni.data();
  w.normali = d.normali.data();
  w.colori = d.colori.data();
  w.triangoli = d.triangoli.data();
  w.spigoli = d.spigoli.data();
  w.uv = d.uv.data();
  // One pointer for each image the head declares. The array has to live until scrivi_intera
  // returns, since w only points to it.
  const unsigned char *texel[] = {d.immagini[0].data()};
  w.immagini = texel;
  Byte b;
  const flusso::Uscita uscita = [&](const unsigned char *p, std::size_t n) {
    b.insert(b.end(), p, p + n);
  };
  ASSERT_TRUE(flusso::scrivi_intera(uscita, flusso::RECORD_INTERA, w));
  // The record's own head of 5 bytes is skipped, as payload_intera gives the payload alone.
  const Byte payload(b.begin() + flusso::TESTATA_RECORD, b.end());
  EXPECT_EQ(payload, prova::payload_intera(d));
  std::vector<std::uint32_t> allineati(payload.size() / 4);
  std::memcpy(allineati.data(), payload.data(), payload.size());
  flusso::InteraLetta l;
  char motivo[256];
  ASSERT_TRUE(flusso::decodifica_intera(
      flusso::RECORD_INTERA,
      reinterpret_cast<unsigned char *>(allineati.data()), payload.size(), l,
      motivo, sizeof motivo))
      << motivo;
  // Two coordinates for each of the four points, and below 2 * 2 texels of 4 bytes.
  EXPECT_EQ(std::vector<float>(l.uv, l.uv + 8), d.uv);
  EXPECT_EQ(std::vector<unsigned char>(l.immagini[0], l.immagini[0] + 16),
            d.immagini[0]);
  // Only one image was sent, so the next place has to be null and not some address past the
  // texels.
  EXPECT_EQ(l.immagini[1], nullptr);
  EXPECT_EQ(l.testata.triangoli_tessuti, 4u);
}

}  // namespace
