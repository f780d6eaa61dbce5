// The memcheck judge on small reports made by hand in memcheck's format:
// an error is the program's when one of its frames lies in the program.
#include <gtest/gtest.h>

#include <string>

#include "rapporto_memcheck.h"

namespace {

const char PROGRAMMA[] = "/opt/curvalia/bin/curvalia";
const char DRIVER[] = "/usr/lib/dri/swrast_dri.so";

std::string frame(const std::string &obj, const std::string &fn) {
  return "<frame><ip>0x4012A0</ip><obj>" + obj + "</obj><fn>" + fn +
         "</fn></frame>\n";
}

// An error as memcheck writes one, with the suppression it proposes,
// whose frames must not count as the error's.
std::string errore(const std::string &tipo, const std::string &frame) {
  return "<error>\n<unique>0x1</unique>\n<tid>1</tid>\n<kind>" + tipo +
         "</kind>\n<what>Invalid read of size 4</what>\n<stack>\n" + frame +
         "</stack>\n<suppression><sname>x</sname><skind>Memcheck:Addr4</skind>"
         "<sframe><obj>" +
         PROGRAMMA +
         "</obj></sframe><rawtext><![CDATA[{ <obj>x</obj> }]]></rawtext>"
         "</suppression>\n</error>\n";
}

std::string rapporto(const std::string &errori) {
  return "<?xml version=\"1.0\"?>\n<valgrindoutput>\n"
         "<protocolversion>4</protocolversion>\n<tool>memcheck</tool>\n" +
         errori +
         "<errorcounts>\n<pair><count>3</count><unique>0x1</unique></pair>\n"
         "</errorcounts>\n<suppcounts>\n"
         "<pair><count>6</count><name>driver-gl-alloca-e-tiene</name></pair>\n"
         "<pair><count>1</count><name>caricatore</name></pair>\n"
         "</suppcounts>\n</valgrindoutput>\n";
}

TEST(GiudiceMemcheck, UnErroreCheRaggiungeIlProgrammaFallisce) {
  const RapportoMemcheck r = leggi_rapporto(
      rapporto(errore("InvalidRead", frame(DRIVER, "_mesa_draw") +
                                         frame(PROGRAMMA, "display") +
                                         frame(PROGRAMMA, "main"))),
      PROGRAMMA);
  EXPECT_TRUE(r.completo);
  ASSERT_EQ(r.errori.size(), 1u);
  EXPECT_EQ(r.errori[0].tipo, "InvalidRead");
  EXPECT_EQ(r.errori[0].cima, " _mesa_draw display main");
  EXPECT_EQ(r.nostri(), 1);
  EXPECT_EQ(r.soppressi, 7);
}

TEST(GiudiceMemcheck, UnErroreSoloDelDriverPassa) {
  const RapportoMemcheck r =
      leggi_rapporto(rapporto(errore("Leak_DefinitelyLost",
                                     frame("/usr/lib/libc.so.6", "malloc") +
                                         frame(DRIVER, ""))),
                     PROGRAMMA);
  EXPECT_TRUE(r.completo);
  ASSERT_EQ(r.errori.size(), 1u);
  EXPECT_EQ(r.errori[0].cima, " malloc " + std::string(DRIVER));
  EXPECT_EQ(r.nostri(), 0);
}

// Memcheck killed before it finished: not a whole report, whatever it
// held so far.
TEST(GiudiceMemcheck, UnRapportoTroncatoNonEIntero) {
  const std::string intero = rapporto("");
  const RapportoMemcheck r =
      leggi_rapporto(intero.substr(0, intero.find("<errorcounts>")), PROGRAMMA);
  EXPECT_FALSE(r.completo);
  EXPECT_TRUE(r.errori.empty());
  EXPECT_FALSE(leggi_rapporto("", PROGRAMMA).completo);
}

}  // namespace
