// The reader's confinement. On the real program with real files: what a
// file names outside its folder is not read, a FIFO it names does not hold
// it, the files beside it and below are read, and the file read is the one
// the viewer opened whatever its name names by then. In a child of the
// test, through the reader's own functions: what the filter and Landlock
// refuse.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "accesso.h"
#include "confino.h"
#include "flusso.h"
#include "programma_lettore.h"
#include "scrittura.h"

namespace {

namespace fs = std::filesystem;

const char *const LETTORE = LETTORE_PROGRAMMA;

// One triangle as glTF keeps it: three points of three floats.
std::string triangolo_bin() {
  // Nine floats of four bytes make 36 bytes, the length that gltf declares for its buffer and its
  // view.
  const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  return std::string(reinterpret_cast<const char *>(p), sizeof p);
}

// A glTF whose one buffer, the triangle's points, is at uri.
std::string gltf(const std::string &uri) {
  // uri goes into the JSON unescaped, so it must hold no quotation mark or backslash.
  return R"({"asset":{"version":"2.0"},"buffers":[{"uri":")" + uri +
         R"(","byteLength":36}],)"
         R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,)"
         R"("type":"VEC3","max":[1,1,0],"min":[0,0,0]}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
         R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
}

// Two faces, one in each material of the file at mtl.
std::string obj_con_materiali(const std::string &mtl) {
  // The geometry is complete without the material file, so a run whose mtl was refused can still
  // give a surface; colorata then tells whether the colours were read.
  return "mtllib " + mtl +
         "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
         "usemtl rosso\nf 1 2 3 4\nusemtl blu\nf 1 2 5\n";
}
const char MATERIALI[] = "newmtl rosso\nKd 1 0 0\nnewmtl blu\nKd 0 0 1\n";

// The two solids differ in both counts, 8 points and 6 faces against 4 and 4, so a result shows
// which of them was read.
const char CUBO_OFF[] =
    "OFF\n8 6 0\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";
const char TETRAEDRO_OFF[] =
    "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
    "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

// The temporary stream is closed at the end of the statement, so the text has reached the file
// before a reader starts. An existing file is overwritten; a failed open is not reported here.
void scrivi(const fs::path &percorso, const std::string &testo) {
  std::ofstream(percorso, std::ios::binary) << testo;
}

// Whether this process holds any capability, as a reader it starts would
// before it drops them.
bool ha_capacita() {
  __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct dati[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &testa, dati) != 0) return false;
  for (const __user_cap_data_struct &d : dati)
    if (d.effective | d.permitted | d.inheritable) return true;
  return false;
}

// Each test in a folder of its own: base/ holds what must stay out of
// reach, base/modelli/ the files handed to the reader.
class Confino : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modello = ::testing::TempDir() + "curvalia_confino_XXXXXX";
    ASSERT_NE(mkdtemp(modello.data()), nullptr);
    base = modello;
    modelli = base / "modelli";
    fs::create_directory(modelli);
  }
  void TearDown() override {
    // With an error code remove_all does not throw out of the teardown. It removes symbolic links
    // without following them, which matters because some tests link back to base.
    std::error_code e;
    fs::remove_all(base, e);
  }
  fs::path base, modelli;
};

// A writer blocked on opening a FIFO for writing, which only a reader
// opening its other end releases.
struct ScrittoreInAttesa {
  pid_t pid = -1;
  explicit ScrittoreInAttesa(const fs::path &fifo) {
    pid = fork();
    if (pid == 0) {
      // Opening a FIFO write-only blocks until some process opens it for reading. The child leaves
      // through _exit so that it does not run the test program's own cleanup.
      const int fd = open(fifo.c_str(), O_WRONLY);
      _exit(fd >= 0 ? 0 : 1);
    }
  }
  bool ancora_in_attesa() const {
    int stato;
    // With WNOHANG, 0 means the child exists and has not ended, so its open has not returned.
    return pid > 0 && waitpid(pid, &stato, WNOHANG) == 0;
  }
  ~ScrittoreInAttesa() {
    if (pid <= 0) return;
    // The signal ends the blocked open, and the wait that follows leaves no zombie behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST_F(Confino, NullaFuoriDallaCartellaDelFileELetto) {
  // The points of a triangle outside the folder: read, they would make a
  // surface, as the copy inside does.
  scrivi(base / "segreto.bin", triangolo_bin());
  scrivi(modelli / "dentro.bin", triangolo_bin());
  fs::create_symlink("../segreto.bin", modelli / "collegamento.bin");
  fs::create_directory_symlink(base, modelli / "scorciatoia");
  fs::create_directory(modelli / "sub");
  const std::string assoluto = (base / "segreto.bin").string();
  struct Caso {
    std::string uri;
    std::string perche;
  } casi[] = {
      {"../segreto.bin", "outside the file's folder"},
      {"sub/../../segreto.bin", "outside the file's folder"},
      {"../../etc/passwd", "outside the file's folder"},
      {"scorciatoia/segreto.bin", "a symbolic link"},
      {"collegamento.bin", "a symbolic link"},
      {assoluto, "an absolute path"},
      {"/etc/passwd", "an absolute path"},
  };
  {
    scrivi(modelli / "buono.gltf", gltf("dentro.bin"));
    Figlio f = esegui_su_file(LETTORE, (modelli / "buono.gltf").string());
    ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << f.motivo << f.errori;
    EXPECT_EQ(f.s->nfacce, 1);
  }
  for (const Caso &c : casi) {
    scrivi(modelli / "ostile.gltf", gltf(c.uri));
    Figlio f = esegui_su_file(LETTORE, (modelli / "ostile.gltf").string());
    EXPECT_FALSE(f.scaduto) << c.uri;
    EXPECT_EQ(f.stato, flusso::USCITA_ERRORE) << c.uri << ": " << f.errori;
    EXPECT_EQ(f.esito, flusso::ESITO_ERRORE) << c.uri;
    const std::string detto = "not opened: " + c.uri + " (" + c.perche + ")";
    EXPECT_NE(f.motivo.find(detto), std::string::npos)
        << c.uri << ": " << f.motivo;
    // Nothing of /etc/passwd comes back in the library's words.
    EXPECT_EQ(f.motivo.find("root:"), std::string::npos) << f.motivo;
  }
}

// Puts a FIFO where a material file or a buffer is expected, directly and through a link. A
// blocking open could hang the reader, and any open for reading would release the waiting writer,
// so the test checks both the time taken and the writers.
TEST_F(Confino, UnaFifoNominataNonTrattieneIlLettore) {
  const fs::path fifo_mtl = modelli / "tubo.mtl",
                 fifo_bin = modelli / "tubo.bin";
  ASSERT_EQ(mkfifo(fifo_mtl.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(fifo_bin.c_str(), 0600), 0);
  fs::create_symlink("tubo.mtl", modelli / "collegato.mtl");
  // Both writers start before any reader and last until the end of the test, so one pair covers
  // all three runs.
  ScrittoreInAttesa scrittore_mtl(fifo_mtl), scrittore_bin(fifo_bin);
  scrivi(modelli / "tubo.obj", obj_con_materiali("tubo.mtl"));
  scrivi(modelli / "collegato.obj", obj_con_materiali("collegato.mtl"));
  scrivi(modelli / "tubo.gltf", gltf("tubo.bin"));
  struct Caso {
    const char *file;
    flusso::Esito esito;
    const char *detto;
  } casi[] = {
      {"tubo.obj", flusso::ESITO_SUPERFICIE,
       "not opened: tubo.mtl (not a regular file: a FIFO)"},
      {"collegato.obj", flusso::ESITO_SUPERFICIE,
       "not opened: collegato.mtl (a symbolic link)"},
      {"tubo.gltf", flusso::ESITO_ERRORE,
       "not opened: tubo.bin (not a regular file: a FIFO)"},
  };
  for (const Caso &c : casi) {
    // Ten seconds instead of the default thirty, so a reader held by the FIFO is reported sooner,
    // as scaduto.
    Figlio f =
        esegui_su_file(LETTORE, (modelli / c.file).string(), RLIM_INFINITY, 10);
    ASSERT_FALSE(f.scaduto) << c.file;
    EXPECT_EQ(f.esito, c.esito) << c.file << ": " << f.motivo;
    // The file goes on without its materials, or fails naming the FIFO.
    const std::string &dove =
        c.esito == flusso::ESITO_ERRORE ? f.motivo : f.errori;
    EXPECT_NE(dove.find(c.detto), std::string::npos) << c.file << ": " << dove;
    if (c.esito == flusso::ESITO_SUPERFICIE) {
      EXPECT_EQ(f.s->colorata, 0) << c.file;
    }
  }
  // Looked at, never opened: the writers are still waiting.
  EXPECT_TRUE(scrittore_mtl.ancora_in_attesa());
  EXPECT_TRUE(scrittore_bin.ancora_in_attesa());
}

// The counterpart of the refusals: companions in the file's folder and in folders below it have to
// be read. colorata proves it for the materials, and the face count for the glTF buffer.
TEST_F(Confino, IFileAccantoESottoSonoLetti) {
  fs::create_directories(modelli / "materiali" / "fini");
  fs::create_directory(modelli / "dati");
  scrivi(modelli / "colori.mtl", MATERIALI);
  scrivi(modelli / "materiali" / "fini" / "colori.mtl", MATERIALI);
  scrivi(modelli / "dati" / "triangolo.bin", triangolo_bin());
  scrivi(modelli / "accanto.obj", obj_con_materiali("colori.mtl"));
  scrivi(modelli / "sotto.obj", obj_con_materiali("materiali/fini/colori.mtl"));
  scrivi(modelli / "sotto.gltf", gltf("dati/triangolo.bin"));
  for (const char *nome : {"accanto.obj", "sotto.obj"}) {
    // Named as the user may name it: from its own folder, or from above.
    for (const fs::path &p : {modelli / nome, fs::path(nome)}) {
      const fs::path qui = fs::current_path();
      // For a bare name the folder handed over is ".", so the working directory has to be modelli
      // while the file and its folder are opened.
      if (p.is_relative()) fs::current_path(modelli);
      Figlio f = esegui_su_file(LETTORE, p.string());
      // Restored before the assertions, because a failed ASSERT returns from the test and would
      // leave the later ones in a folder that is then removed.
      fs::current_path(qui);
      ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << p << ": " << f.motivo;
      EXPECT_EQ(f.s->colorata, 1) << p << ": " << f.errori;
      EXPECT_EQ(f.errori.find("not opened"), std::string::npos) << f.errori;
    }
  }
  Figlio f = esegui_su_file(LETTORE, (modelli / "sotto.gltf").string());
  ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << f.motivo;
  EXPECT_EQ(f.s->nfacce, 1);
}

TEST_F(Confino, SenzaCartellaNessunFileAccantoEAperto) {
  scrivi(modelli / "colori.mtl", MATERIALI);
  const fs::path obj = modelli / "accanto.obj";
  scrivi(obj, obj_con_materiali("colori.mtl"));
  // cartella keeps its -1, so the reader starts with fd 3 closed. colori.mtl does exist beside the
  // file, so the refusal comes from the lack of a folder and not from a missing file.
  Avvio a;
  a.file = open(obj.c_str(), O_RDONLY | O_CLOEXEC);
  a.argomenti = {"--", obj.string()};
  Figlio f = esegui_lettore(LETTORE, a);
  close(a.file);
  ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << f.motivo;
  EXPECT_EQ(f.s->colorata, 0);
  EXPECT_NE(
      f.errori.find("not opened: colori.mtl (no file beside it may be opened)"),
      std::string::npos)
      << f.errori;
}

// Opens the cube, puts something else under its name and only then starts the reader. The
// descriptor keeps the cube's contents reachable after the name is gone, while a reader that
// opened the name again would meet a FIFO, a tetrahedron or nothing.
TEST_F(Confino, SiLeggeIlFileApertoQualunqueCosaNominiOraIlSuoNome) {
  const fs::path nome = modelli / "modello.off";
  const fs::path altro = modelli / "altro.off";
  // What comes to stand under the name once the file is open.
  const std::function<void()> scambi[] = {
      [&] { ASSERT_EQ(mkfifo(altro.c_str(), 0600), 0); },
      [&] { scrivi(altro, TETRAEDRO_OFF); },
      [&] {},
  };
  for (std::size_t k = 0; k < std::size(scambi); ++k) {
    scrivi(nome, CUBO_OFF);
    Avvio a;
    a.file = open(nome.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    a.cartella = apri_cartella_di(nome.string());
    fs::remove(nome);
    scambi[k]();
    // symlink_status looks at the entry itself. The third swap creates nothing, so there is no
    // rename and the name stays missing.
    if (fs::exists(fs::symlink_status(altro))) fs::rename(altro, nome);
    a.argomenti = {"--", nome.string()};
    a.secondi = 10;
    Figlio f = esegui_lettore(LETTORE, a);
    close(a.file);
    close(a.cartella);
    ASSERT_FALSE(f.scaduto) << "swap " << k;
    ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << "swap " << k << f.motivo;
    // The cube's counts; the tetrahedron would give 4 and 4.
    EXPECT_EQ(f.s->punti_file, 8) << "swap " << k;
    EXPECT_EQ(f.s->nfacce, 6) << "swap " << k;
    // Without this the next round's scrivi would open the FIFO left by the first swap for writing
    // and block there.
    fs::remove(nome);
  }
}

TEST_F(Confino, ConVerboseUnaRigaDiceIlConfino) {
  const fs::path off = modelli / "cubo.off";
  scrivi(off, CUBO_OFF);
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u);
  for (bool verboso : {false, true}) {
    Figlio f = esegui_su_file(LETTORE, off.string(), RLIM_INFINITY, 30,
                              verboso ? std::vector<std::string>{"--verbose"}
                                      : std::vector<std::string>{});
    ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << f.motivo;
    if (!verboso) {
      EXPECT_EQ(f.errori, "");
      continue;
    }
    std::printf("%s", f.errori.c_str());
    ASSERT_EQ(f.errori.rfind("sandbox: ", 0), 0u) << f.errori;
    EXPECT_EQ(f.errori.find('\n'), f.errori.size() - 1) << f.errori;
    if (abi > 0) {
      EXPECT_NE(f.errori.find("Landlock on (ABI " + std::to_string(abi)),
                std::string::npos)
          << f.errori;
    }
    // A reader started with capabilities (by root) drops them.
    const std::string capacita =
        ha_capacita() ? "; capabilities dropped; " : "; no capabilities; ";
    EXPECT_NE(f.errori.find(capacita), std::string::npos) << f.errori;
#ifdef LETTORE_SANITIZZATO
    EXPECT_NE(f.errori.find("seccomp off (the sanitizers' runtime needs more)"),
              std::string::npos)
        << f.errori;
#else
    EXPECT_NE(f.errori.find("; seccomp on\n"), std::string::npos) << f.errori;
#endif
  }
}

// What a reader taken over by its file could do, tried by the hook once
// the real reader's sandbox is set: once as on a kernel without Landlock,
// where the filter alone must refuse it all, and once with Landlock as
// this kernel has it.
TEST_F(Confino, ConfinatoNonSegnalaNonTrattieneNonGuardaIPercorsi) {
#ifdef LETTORE_SANITIZZATO
  GTEST_SKIP() << "the sanitizer build runs the reader without its filter";
#endif
  const fs::path off = modelli / "cubo.off";
  scrivi(off, CUBO_OFF);
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u);
  const std::vector<std::string> prove = {
      "capget",
      "bounding set",
      "ambient set",
      "F_GETFL",
      "F_SETFL without O_ASYNC",
      "F_GETFD",
      "F_SETFD",
      "F_DUPFD_CLOEXEC",
      "F_SETFL with O_ASYNC",
      "F_SETOWN",
      "F_SETOWN_EX",
      "F_SETSIG",
      "F_SETLEASE",
      "F_SETLK",
      "F_SETLKW",
      "F_OFD_SETLK",
      "flock",
      "open /etc O_PATH",
      "openat /etc/passwd O_PATH",
      "openat2 /etc O_PATH",
  };
  for (bool landlock : {false, true}) {
    const std::string caso = landlock ? "with Landlock" : "without Landlock";
    Avvio a;
    a.file = open(off.c_str(), O_RDONLY | O_CLOEXEC);
    a.cartella = apri_cartella_di(off.string());
    a.argomenti = {"--verbose", "--", off.string()};
    a.ambiente = {std::string("LD_PRELOAD=") + GANCIO_CONFINO};
    if (!landlock) a.ambiente.push_back("CURVALIA_GANCIO_SENZA_LANDLOCK=1");
    Figlio f = esegui_lettore(LETTORE, a);
    close(a.file);
    close(a.cartella);
    std::printf("%s:\n%s", caso.c_str(), f.errori.c_str());
    // The reader still reads its file.
    ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << caso << f.motivo;
    ASSERT_NE(f.errori.find("gancio: done\n"), std::string::npos)
        << caso << ": " << f.errori;
    for (const std::string &p : prove)
      EXPECT_NE(f.errori.find("gancio: " + p + ": ok\n"), std::string::npos)
          << caso << ": " << p;
    const std::string atteso =
        landlock && abi > 0 ? "sandbox: Landlock on (ABI " + std::to_string(abi)
        : landlock          ? "sandbox: Landlock not available ("
                            : "sandbox: Landlock not available (the kernel has "
                              "none); ";
    EXPECT_NE(f.errori.find(atteso), std::string::npos) << caso;
    EXPECT_NE(f.errori.find("; seccomp on\n"), std::string::npos) << caso;
    // Run by root, the reader held capabilities to drop.
    EXPECT_EQ(f.errori.find("gancio: held capabilities at start: yes\n") !=
                  std::string::npos,
              ha_capacita())
        << caso;
  }
}

// ---- The confinement's own calls, in a child of the test.

struct Prova {
  // Travels back to the parent as one line of text, so it must hold no newline.
  const char *nome;
  std::function<bool()> riuscita;  // true when it went as it must
};

// Runs confina in a child whose stdout is a pipe, then each prova there,
// and gives back the name of each prova that went wrong, or the reason
// the confinement was not set, prefixed with "skip: ".
std::vector<std::string> nel_figlio(
    const std::function<bool(std::string &)> &confina,
    const std::vector<Prova> &prove) {
  // The confinement cannot be lifted once set, so it is applied in a forked child and the test
  // process stays free. The names of failures come back through a pipe, one per line; an empty
  // result means that each prova went as it must.
  int tubo[2];
  if (pipe(tubo) != 0) return {"pipe"};
  const pid_t pid = fork();
  if (pid == 0) {
    // The results go out on stdout because the filter refuses writes to other descriptors, as one
    // of the prove checks.
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    close(tubo[1]);
    std::string motivo, uscita;
    if (!confina(motivo)) {
      uscita = "skip: " + motivo + "\n";
    } else {
      for (const Prova &p : prove)
        if (!p.riuscita()) uscita += std::string(p.nome) + "\n";
    }
    // Everything is sent in one write after the last prova. If that write fails, the status 3
    // reaches the parent, which adds it to the failures.
    if (write(STDOUT_FILENO, uscita.data(), uscita.size()) < 0) _exit(3);
    // Leaving by _exit keeps the child from going on with the test run and from removing the
    // folder that the parent still uses.
    _exit(0);
  }
  // With this end open the loop below would wait for ever, since the pipe would still have a
  // writer.
  close(tubo[1]);
  std::string letto;
  char b[512];
  ssize_t n;
  while ((n = read(tubo[0], b, sizeof b)) > 0) letto.append(b, std::size_t(n));
  close(tubo[0]);
  int stato = 0;
  waitpid(pid, &stato, 0);
  std::vector<std::string> r;
  // A child that crashed or was killed may have sent nothing, which would look like success, so
  // its end counts as a failure. The number is the raw wait status: _exit(3) shows as 768.
  if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
    r.push_back("the child ended with status " + std::to_string(stato));
  std::size_t inizio = 0, fine;
  while ((fine = letto.find('\n', inizio)) != std::string::npos) {
    r.push_back(letto.substr(inizio, fine - inizio));
    inizio = fine + 1;
  }
  return r;
}

// The call is made while the argument is evaluated, so errno is still its own here. The exact code
// matters: a call that failed for another reason does not count as refused.
bool rifiutato(long esito, int errore = EPERM) {
  return esito < 0 && errno == errore;
}

TEST_F(Confino, IlFiltroRifiutaProcessiExecSocketEScrittura) {
#ifdef LETTORE_SANITIZZATO
  GTEST_SKIP() << "the sanitizers' runtime makes calls of its own that the "
                  "filter refuses (it checks memory through a pipe)";
#endif
  const fs::path leggibile = modelli / "cubo.off";
  scrivi(leggibile, CUBO_OFF);
  const fs::path nuovo = modelli / "nuovo.txt";
  const std::vector<Prova> prove = {
      {"fork",
       [] {
         const pid_t p = fork();
         if (p == 0) _exit(0);
         return rifiutato(p);
       }},
      {"exec",
       [] {
         return rifiutato(
             execl("/bin/true", "true", static_cast<char *>(nullptr)));
       }},
      {"unix socket",
       [] { return rifiutato(socket(AF_UNIX, SOCK_STREAM, 0)); }},
      {"inet socket", [] { return rifiutato(socket(AF_INET, SOCK_DGRAM, 0)); }},
      {"open for writing",
       [&] {
         return rifiutato(open(nuovo.c_str(), O_WRONLY | O_CREAT, 0600));
       }},
      {"open read-write",
       [&] { return rifiutato(open(leggibile.c_str(), O_RDWR)); }},
      {"open to truncate",
       [&] { return rifiutato(open(leggibile.c_str(), O_RDONLY | O_TRUNC)); }},
      {"write to another fd",
       [&] {
         const int fd = open(leggibile.c_str(), O_RDONLY);
         return fd >= 0 && rifiutato(write(fd, "x", 1)) && close(fd) == 0;
       }},
      {"openat2 hidden",
       [&] {
         struct {
           unsigned long long flags, mode, resolve;
         } come = {O_RDONLY, 0, 0};
         return rifiutato(syscall(SYS_openat2, AT_FDCWD, leggibile.c_str(),
                                  &come, sizeof come),
                          ENOSYS);
       }},
      {"executable memory",
       [] {
         void *m = mmap(nullptr, 4096, PROT_READ | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return m == MAP_FAILED && errno == EPERM;
       }},
      {"signal to another process",
       [] { return rifiutato(kill(getppid(), 0)); }},
      // What reading needs still works.
      {"a thread",
       [] {
         std::atomic<int> x{0};
         std::thread t([&] { x = 1; });
         t.join();
         return x == 1;
       }},
      {"reading a file",
       [&] {
         const int fd = open(leggibile.c_str(), O_RDONLY | O_CLOEXEC);
         char c;
         const bool letto = fd >= 0 && read(fd, &c, 1) == 1;
         if (fd >= 0) close(fd);
         return letto;
       }},
      {"listing a folder",
       [&] {
         DIR *d = opendir(modelli.c_str());
         if (d) closedir(d);
         return d != nullptr;
       }},
      {"memory",
       [] {
         std::vector<char> v(64 << 20, 1);
         return v.back() == 1;
       }},
  };
  const std::vector<std::string> falliti = nel_figlio(
      [](std::string &motivo) { return lettore::installa_filtro(motivo); },
      prove);
  EXPECT_TRUE(falliti.empty()) << ::testing::PrintToString(falliti);
  EXPECT_FALSE(fs::exists(nuovo));
}

// What the reader's access opens beside the main file, from a folder
// given as a path descriptor, as the viewer gives it: the same in the
// test's own process and in a child under the filter, which refuses
// O_PATH and openat2, so that the walk is the one the reader takes.
TEST_F(Confino, SiApreAccantoSoloUnFileRegolareSottoLaCartella) {
  fs::create_directories(modelli / "sub" / "giu");
  scrivi(modelli / "a.mtl", MATERIALI);
  scrivi(modelli / "sub" / "giu" / "b.bin", triangolo_bin());
  scrivi(base / "fuori.bin", triangolo_bin());
  ASSERT_EQ(mkfifo((modelli / "tubo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((modelli / "sub" / "tubo").c_str(), 0600), 0);
  fs::create_symlink("a.mtl", modelli / "collegamento");
  fs::create_directory_symlink(base, modelli / "scorciatoia");
  fs::create_directory_symlink("sub", modelli / "dentro");
  ScrittoreInAttesa scrittore(modelli / "tubo"),
      scrittore_sotto(modelli / "sub" / "tubo");
  struct Caso {
    const char *relativo;
    const char *motivo;  // empty: opened
  };
  const std::vector<Caso> casi = {
      {"a.mtl", ""},
      {"./a.mtl", ""},
      {"sub/giu/b.bin", ""},
      {"sub//giu/./b.bin", ""},
      {"../fuori.bin", "outside the file's folder"},
      {"sub/../../fuori.bin", "outside the file's folder"},
      {"sub/giu/../b.bin", "outside the file's folder"},
      // A symbolic link on the way is refused even when it stays inside,
      // since nothing the filter lets through could tell where it leads.
      {"scorciatoia/fuori.bin", "a symbolic link"},
      {"dentro/giu/b.bin", "a symbolic link"},
      {"collegamento", "a symbolic link"},
      {"/etc/passwd", "an absolute path"},
      {"", "no name"},
      {".", "not a regular file: a directory"},
      {"tubo", "not a regular file: a FIFO"},
      {"sub/tubo", "not a regular file: a FIFO"},
      {"sub", "not a regular file: a directory"},
      {"a.mtl/x", "Not a directory"},
      {"manca", "No such file or directory"},
      {"manca/a.mtl", "No such file or directory"},
  };
  const int cartella = open(modelli.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(cartella, 0);
  auto prova = [&](const Caso &c) {
    std::string motivo;
    const int fd = lettore::apri_accanto(cartella, c.relativo, motivo);
    if (fd >= 0) close(fd);
    return *c.motivo ? fd < 0 && motivo == c.motivo : fd >= 0;
  };
  std::vector<Prova> sotto_filtro;
  for (const Caso &c : casi) {
    EXPECT_TRUE(prova(c)) << c.relativo;
    sotto_filtro.push_back({c.relativo, [&, c] { return prova(c); }});
  }
  const std::vector<std::string> falliti = nel_figlio(
      [](std::string &motivo) { return lettore::installa_filtro(motivo); },
      sotto_filtro);
  EXPECT_TRUE(falliti.empty()) << ::testing::PrintToString(falliti);
  close(cartella);
  // Looked at, never opened: the writers are still waiting.
  EXPECT_TRUE(scrittore.ancora_in_attesa());
  EXPECT_TRUE(scrittore_sotto.ancora_in_attesa());
}

// Confines a child to modelli by Landlock alone, without the filter, so that each refusal can be
// put down to it: Landlock answers EACCES where the filter answers EPERM. Reading and listing
// beneath the folder must go on working.
TEST_F(Confino, LandlockLasciaLeggereSoloSottoLaCartella) {
  const fs::path dentro = modelli / "sub" / "cubo.off";
  const fs::path fuori = base / "fuori.off";
  fs::create_directory(modelli / "sub");
  scrivi(dentro, CUBO_OFF);
  scrivi(fuori, CUBO_OFF);
  auto apre = [](const fs::path &p, int modo) {
    // The mode 0600 matters only with O_CREAT. After a failed open nothing else is called, so the
    // prove can still read its errno.
    const int fd = open(p.c_str(), modo | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    return fd >= 0;
  };
  const std::vector<Prova> prove = {
      {"read beneath", [&] { return apre(dentro, O_RDONLY); }},
      {"list beneath",
       [&] {
         DIR *d = opendir(modelli.c_str());
         if (d) closedir(d);
         return d != nullptr;
       }},
      {"read outside",
       [&] { return !apre(fuori, O_RDONLY) && errno == EACCES; }},
      {"list outside",
       [&] { return !opendir(base.c_str()) && errno == EACCES; }},
      {"read /etc/passwd",
       [&] { return !apre("/etc/passwd", O_RDONLY) && errno == EACCES; }},
      {"write beneath",
       [&] { return !apre(dentro, O_WRONLY) && errno == EACCES; }},
      {"create beneath",
       [&] {
         return !apre(modelli / "nuovo", O_WRONLY | O_CREAT) && errno == EACCES;
       }},
      {"mkdir beneath",
       [&] { return rifiutato(mkdir((modelli / "d").c_str(), 0700), EACCES); }},
      {"unlink beneath",
       [&] { return rifiutato(unlink(dentro.c_str()), EACCES); }},
      {"exec",
       [] {
         return rifiutato(
             execl("/bin/true", "true", static_cast<char *>(nullptr)), EACCES);
       }},
  };
  const std::vector<std::string> falliti = nel_figlio(
      [&](std::string &motivo) {
        const int fd = open(modelli.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Only a positive result counts as confined. Anything else makes nel_figlio return the
        // reason behind "skip: " and run no prova.
        return lettore::confina_cartella(fd, motivo) > 0;
      },
      prove);
  // Skips only when that reason is the sole entry, as it is when Landlock could not be set. If the
  // child also ended badly there are two entries, and the test fails.
  if (falliti.size() == 1 && falliti[0].rfind("skip: ", 0) == 0)
    GTEST_SKIP() << "Landlock: " << falliti[0];
  EXPECT_TRUE(falliti.empty()) << ::testing::PrintToString(falliti);
  // Confirms from outside that the refused unlink left the file in place.
  EXPECT_TRUE(fs::exists(dentro));
}

}  // namespace

namespace {

std::string letto(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// The file's bytes as they are, mapped or, with none to map, read; and a
// file that shrinks while it is read ends the reader with one error
// record, not a crash.
TEST_F(Confino, IlFileMappatoEIlFileEUnoCheSiAccorciaEUnErrore) {
  const std::string dati(3 << 20, 'x');
  for (const std::string &testo : {dati, std::string()}) {
    scrivi(modelli / "f.bin", testo);
    const int fd = open((modelli / "f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
      const lettore::FileMappato f(fd);
      ASSERT_EQ(f.dimensione(), testo.size());
      EXPECT_EQ(
          std::string(reinterpret_cast<const char *>(f.dati()), f.dimensione()),
          testo);
    }
    close(fd);
  }
  scrivi(modelli / "f.bin", dati);
  const fs::path uscita = base / "uscita";
  EXPECT_EXIT(
      {
        const int fd = open((modelli / "f.bin").c_str(), O_RDWR);
        const int u = open(uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || u < 0 || dup2(u, STDOUT_FILENO) < 0) std::_Exit(9);
        const lettore::FileMappato f(fd);
        if (ftruncate(fd, 0) != 0) std::_Exit(9);
        const volatile unsigned char c = f.dati()[f.dimensione() - 1];
        std::_Exit(c == 'x' ? 8 : 7);
      },
      ::testing::ExitedWithCode(flusso::USCITA_ERRORE), "");
  const std::vector<unsigned char> atteso =
      flusso::record_errore("cannot read: the file shrank while it was read");
  EXPECT_EQ(letto(uscita), std::string(atteso.begin(), atteso.end()));
}
