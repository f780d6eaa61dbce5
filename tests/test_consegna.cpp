// The file and its folder, handed to the real reader together: the folder
// is the one the file opened is in, whatever symbolic links the path goes
// through, and however they are flipped while the viewer opens the file.
// Two folders hold a model.obj each, of shapes of their own, coloured by
// the model.mtl beside it: a file read with the other folder's materials
// shows as a shape in the other's colour, or in none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "curvalia.h"
#include "funzioni_lettori.h"
#include "supporto_lettori.h"

namespace {

// Well past what a run takes, so that a hang shows as the reader's time
// running out.
constexpr double LIMITE_LETTORI = 20.0;
constexpr int GIRI = 40;
const char CAMBIATO[] = "it changed while it was opened";

// A face in each of two materials, since one colour alone colours no
// face of its own.
const char TETRAEDRO_OBJ[] =
    "mtllib model.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "usemtl primo\nf 1 3 2\nusemtl secondo\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
const char PIRAMIDE_OBJ[] =
    "mtllib model.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n"
    "usemtl primo\nf 1 4 3 2\nusemtl secondo\nf 1 2 5\nf 2 3 5\nf 3 4 5\n"
    "f 4 1 5\n";
const char ROSSO_MTL[] = "newmtl primo\nKd 1 0 0\nnewmtl secondo\nKd 0 1 0\n";
const char BLU_MTL[] = "newmtl primo\nKd 0 0 1\nnewmtl secondo\nKd 1 1 0\n";

void scrivi(const std::string &percorso, const std::string &testo) {
  std::ofstream(percorso, std::ios::binary) << testo;
}

// What one run left: the end of its line, after the file's name, and
// what slot 1 holds.
struct Letto {
  std::string riga;
  int nfacce = 0;
  float colore[3] = {0, 0, 0};  // of its first face

  bool operator==(const Letto &o) const {
    return riga == o.riga && nfacce == o.nfacce &&
           std::memcmp(colore, o.colore, sizeof colore) == 0;
  }
};

std::ostream &operator<<(std::ostream &o, const Letto &l) {
  return o << "[" << l.riga << "] " << l.nfacce << " faces, colour "
           << l.colore[0] << " " << l.colore[1] << " " << l.colore[2];
}

class Consegna : public ConLettori {
 protected:
  void SetUp() override {
    ConLettori::SetUp();
    a = cartella + "/a";
    b = cartella + "/b";
    ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b.c_str(), 0755), 0);
    scrivi(a + "/model.obj", TETRAEDRO_OBJ);
    scrivi(a + "/model.mtl", ROSSO_MTL);
    scrivi(b + "/model.obj", PIRAMIDE_OBJ);
    scrivi(b + "/model.mtl", BLU_MTL);
  }

  // Reads percorso as `curvalia percorso` does, into slot 1.
  Letto leggi(const std::string &percorso) {
    std::memset(&ElencoPoliedri[1], 0, sizeof ElencoPoliedri[1]);
    riga_di_comando = {percorso};
    prendi_riga_di_comando(riga_di_comando);
    avvia_lettori(LETTORE_VERO);
    carica_superfici(LIMITE_LETTORI);
    const std::vector<std::string> r =
        righe(::testing::internal::GetCapturedStderr());
    Letto l;
    const std::string prefisso = "curvalia: slot 1: " + percorso + ": ";
    l.riga = r.size() == 1 && r[0].rfind(prefisso, 0) == 0
                 ? r[0].substr(prefisso.size())
                 : "unexpected: " + ::testing::PrintToString(r);
    l.nfacce = ElencoPoliedri[1].nfacce;
    if (l.nfacce > 0)
      std::memcpy(l.colore, ElencoPoliedri[1].facce[0].colore, sizeof l.colore);
    return l;
  }

  // GIRI runs on percorso while primo and secondo, two symbolic links, swap
  // their targets without end: each run must read one folder's file with
  // that folder's materials, or be refused as changed.
  void scambiando(const std::string &percorso, const std::string &primo,
                  const std::string &secondo) {
    const Letto da_a = leggi(a + "/model.obj");
    const Letto da_b = leggi(b + "/model.obj");
    ASSERT_NE(da_a.nfacce, da_b.nfacce);
    ASSERT_NE(da_a.colore[0], da_b.colore[0]);
    std::atomic<bool> fine{false};
    std::thread scambi([&] {
      while (!fine)
        renameat2(AT_FDCWD, primo.c_str(), AT_FDCWD, secondo.c_str(),
                  RENAME_EXCHANGE);
    });
    int letti_a = 0, letti_b = 0, rifiutati = 0;
    for (int k = 0; k < GIRI; k++) {
      const Letto l = leggi(percorso);
      if (l == da_a)
        letti_a++;
      else if (l == da_b)
        letti_b++;
      else if (l.riga == CAMBIATO && l.nfacce == 0)
        rifiutati++;
      else
        ADD_FAILURE() << "run " << k << ": " << l << "; a: " << da_a
                      << "; b: " << da_b;
    }
    fine = true;
    scambi.join();
    std::printf("flipped: %d read from a, %d from b, %d refused\n", letti_a,
                letti_b, rifiutati);
    EXPECT_EQ(letti_a + letti_b + rifiutati, GIRI);
    EXPECT_TRUE(nessun_figlio());
  }

  std::string a, b;
  std::vector<std::string> riga_di_comando;
};

// A symbolic link named as the file is followed as the kernel follows it,
// and the folder handed over is its target's: the materials beside the
// target colour it. So through a chain of links, an absolute one, and a
// link in the path's folder part.
TEST_F(Consegna, UnCollegamentoComeFileSiLeggeConLaCartellaDelSuoBersaglio) {
  const Letto atteso = leggi(a + "/model.obj");
  ASSERT_EQ(atteso.nfacce, 4) << atteso;
  ASSERT_GT(atteso.colore[0], atteso.colore[2]) << atteso;
  const std::string sub = cartella + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  struct Caso {
    const char *nome;  // beneath cartella
    std::string bersaglio;
  } casi[] = {
      {"relativo.obj", "a/model.obj"},    {"catena.obj", "relativo.obj"},
      {"assoluto.obj", a + "/model.obj"}, {"sub/su.obj", "../a/model.obj"},
      {"sub/cartella", "../a"},
  };
  for (const Caso &c : casi)
    ASSERT_EQ(symlink(c.bersaglio.c_str(), (cartella + "/" + c.nome).c_str()),
              0)
        << c.nome;
  for (const char *nome : {"relativo.obj", "catena.obj", "assoluto.obj",
                           "sub/su.obj", "sub/cartella/model.obj"}) {
    const std::string percorso = cartella + "/" + nome;
    const Letto l = leggi(percorso);
    EXPECT_EQ(l.nfacce, atteso.nfacce) << nome << ": " << l;
    EXPECT_EQ(l.riga, atteso.riga) << nome;
    EXPECT_EQ(std::memcmp(l.colore, atteso.colore, sizeof l.colore), 0)
        << nome << ": " << l;
  }
  EXPECT_TRUE(nessun_figlio());
}

// A link in a loop, or one that leads nowhere, gets the words it got
// before the lookup was one.
TEST_F(Consegna, UnCollegamentoSenzaFineOSenzaBersaglioLoDice) {
  const std::string giro = cartella + "/giro.obj",
                    nulla = cartella + "/nulla.obj";
  ASSERT_EQ(symlink("giro.obj", giro.c_str()), 0);
  ASSERT_EQ(symlink("manca.obj", nulla.c_str()), 0);
  EXPECT_EQ(leggi(giro).riga,
            "cannot be opened: Too many levels of symbolic links");
  EXPECT_EQ(leggi(nulla).riga, "cannot be opened: No such file or directory");
}

// The folder part of the path is a link flipped between the two folders.
TEST_F(Consegna, UnaCartellaCollegataEScambiataDàSempreFileECartellaInsieme) {
  const std::string qui = cartella + "/qui", altro = cartella + "/qui.altro";
  ASSERT_EQ(symlink("a", qui.c_str()), 0);
  ASSERT_EQ(symlink("b", altro.c_str()), 0);
  scambiando(qui + "/model.obj", qui, altro);
}

// The file itself is a link flipped between the two folders' files.
TEST_F(Consegna, UnFileCollegatoEScambiatoDàSempreFileECartellaInsieme) {
  const std::string qui = cartella + "/model.obj",
                    altro = cartella + "/model.altro";
  ASSERT_EQ(symlink("a/model.obj", qui.c_str()), 0);
  ASSERT_EQ(symlink("b/model.obj", altro.c_str()), 0);
  scambiando(qui, qui, altro);
}

}  // namespace
