// Hostile files through the viewer's whole path of opening files, with the
// real reader: each one stands between two good files, gives one clear
// line naming it and its reason, leaves slot 0 and the good files' slots
// exactly as a run without it declares them, and leaves no process behind.
// The files are made at test time in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_intere.h"
#include "funzioni_lettori.h"
#include "supporto_lettori.h"

namespace {

using Orologio = std::chrono::steady_clock;

// Well past what any case here takes, so that a hang shows as the
// reader's time running out rather than as a stuck test.
constexpr double LIMITE_LETTORI = 20.0;
// What one case may take, from the start of its readers to the last reaped.
constexpr double MAX_SECONDI_CASO = 10.0;
constexpr std::uint32_t MILIARDO = 1000000000u;
constexpr int UN_MILIONE = 1000000;
// The one line of a file of 200 MB.
constexpr std::size_t BYTE_RIGA = 200u << 20;
constexpr std::uint32_t SEME = 20261222u;
constexpr uid_t NESSUNO = 65534;

const char CUBO_OFF[] =
    "OFF\n8 6 0\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";
const char TETRAEDRO_OBJ[] =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
const char TESTATA_PLY_ASCII[] =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
    "property float y\nproperty float z\nelement face 1\n"
    "property list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n";

void scrivi(const std::string &percorso, const std::string &contenuto) {
  std::ofstream(percorso, std::ios::binary) << contenuto;
}

template <typename T>
void aggiungi(std::string &b, T valore) {
  b.append(reinterpret_cast<const char *>(&valore), sizeof valore);
}

// A binary PLY of a closed cube of twelve triangles.
std::string ply_binario(std::uint32_t punti_dichiarati,
                        std::uint32_t facce_dichiarate) {
  std::string b = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                  std::to_string(punti_dichiarati) +
                  "\nproperty float x\nproperty float y\nproperty float z\n"
                  "element face " +
                  std::to_string(facce_dichiarate) +
                  "\nproperty list uchar int vertex_indices\nend_header\n";
  for (int i = 0; i < 8; i++)
    for (int c = 0; c < 3; c++) aggiungi(b, float((i >> c) & 1));
  const int triangoli[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto &t : triangoli) {
    b += char(3);
    for (int v : t) aggiungi(b, std::int32_t(v));
  }
  return b;
}

// A binary STL: 80 bytes of header, the count, 50 bytes per triangle.
std::string stl_binario(std::uint32_t dichiarati, int scritti) {
  std::string b(80, '\0');
  aggiungi(b, dichiarati);
  for (int t = 0; t < scritti; t++) {
    const float dati[12] = {0, 0, 1, 0, 0, 0, 1, 0, float(t), 0, 1, 0};
    for (float x : dati) aggiungi(b, x);
    aggiungi(b, std::uint16_t(0));
  }
  return b;
}

// How each hostile file is made, from the path it is to have.
using Creatore = void (*)(const std::string &percorso);

void off_miliardo_punti(const std::string &p) {
  scrivi(p, "OFF\n1000000000 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
}
void off_miliardo_facce(const std::string &p) {
  scrivi(p, "OFF\n3 1000000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
}
void ply_ascii_miliardo_punti(const std::string &p) {
  std::string t = TESTATA_PLY_ASCII;
  t.replace(t.find("vertex 3"), 8, "vertex 1000000000");
  scrivi(p, t + "3 0 1 2\n");
}
void ply_binario_miliardo_punti(const std::string &p) {
  scrivi(p, ply_binario(MILIARDO, 12));
}
void ply_binario_miliardo_facce(const std::string &p) {
  scrivi(p, ply_binario(8, MILIARDO));
}
void stl_miliardo_triangoli(const std::string &p) {
  scrivi(p, stl_binario(MILIARDO, 1));
}
// Cut in the middle of the faces, and in the middle of the points.
void ply_troncato_facce(const std::string &p) {
  const std::string b = ply_binario(8, 12);
  scrivi(p, b.substr(0, b.size() - 6 * 13 - 5));
}
void ply_troncato_punti(const std::string &p) {
  const std::string b = ply_binario(8, 12);
  scrivi(p, b.substr(0, b.size() - 12 * 13 - 50));
}
void stl_troncato(const std::string &p) {
  const std::string b = stl_binario(12, 12);
  scrivi(p, b.substr(0, b.size() - 6 * 50 - 20));
}
void vuoto(const std::string &p) {
  scrivi(p, "");
}
void cartella(const std::string &p) {
  mkdir(p.c_str(), 0755);
}
void fifo(const std::string &p) {
  mkfifo(p.c_str(), 0644);
}
// A name that looks like a mesh file, for a FIFO beside it.
void collegamento_a_fifo(const std::string &p) {
  mkfifo((p + ".tubo").c_str(), 0644);
  if (symlink((p + ".tubo").c_str(), p.c_str()) != 0) std::remove(p.c_str());
}
void illeggibile(const std::string &p) {
  scrivi(p, CUBO_OFF);
  chmod(p.c_str(), 0);
}
void nessuno(const std::string &) {}
void cubo(const std::string &p) {
  scrivi(p, CUBO_OFF);
}
// The same bytes under every extension.
void casuale(const std::string &p) {
  std::mt19937 generatore(SEME);
  std::string b(4096, '\0');
  for (char &c : b) c = char(generatore() & 0xff);
  scrivi(p, b);
}
void off_nan(const std::string &p) {
  scrivi(p, "OFF\n3 1 0\nnan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
}
void off_infinito(const std::string &p) {
  scrivi(p, "OFF\n3 1 0\n0 -inf 0\n1 0 0\n0 1 0\n3 0 1 2\n");
}
// From -1e308 to 1e308 it spans more than the largest double.
void off_1e308(const std::string &p) {
  scrivi(p,
         "OFF\n4 4 0\n1e308 0 0\n-1e308 0 0\n0 1e308 0\n0 0 1e308\n"
         "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n");
}
void off_indice_fuori(const std::string &p) {
  scrivi(p, "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 9\n");
}
void off_indice_negativo(const std::string &p) {
  scrivi(p, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n");
}
void ply_indice_fuori(const std::string &p) {
  scrivi(p, std::string(TESTATA_PLY_ASCII) + "3 0 1 3\n");
}
void ply_indice_negativo(const std::string &p) {
  scrivi(p, std::string(TESTATA_PLY_ASCII) + "3 0 1 -1\n");
}
void obj_indice_fuori(const std::string &p) {
  scrivi(p, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
}
void obj_indice_negativo(const std::string &p) {
  scrivi(p, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n");
}
void off_facce_di(const std::string &p, const char *faccia) {
  scrivi(p, std::string("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n") + faccia + "\n");
}
void off_0_angoli(const std::string &p) {
  off_facce_di(p, "0");
}
void off_1_angolo(const std::string &p) {
  off_facce_di(p, "1 0");
}
void off_2_angoli(const std::string &p) {
  off_facce_di(p, "2 0 1");
}
// A disc of a million points round one face.
void milione_di_angoli(const std::string &p, bool off) {
  std::ofstream f(p, std::ios::binary);
  if (off) f << "OFF\n" << UN_MILIONE << " 1 0\n";
  char riga[64];
  for (int i = 0; i < UN_MILIONE; i++) {
    const double a = 2 * M_PI * i / UN_MILIONE;
    std::snprintf(riga, sizeof riga, "%s%.9f %.9f 0\n", off ? "" : "v ",
                  std::cos(a), std::sin(a));
    f << riga;
  }
  if (off) {
    f << UN_MILIONE;
    for (int i = 0; i < UN_MILIONE; i++) f << ' ' << i;
  } else {
    f << 'f';
    for (int i = 1; i <= UN_MILIONE; i++) f << ' ' << i;
  }
  f << '\n';
}
void off_milione_di_angoli(const std::string &p) {
  milione_di_angoli(p, true);
}
void x_miliardo_punti(const std::string &p) {
  scrivi(p,
         "xof 0302txt 0032\nMesh m {\n 1000000000;\n0.0;0.0;0.0;,\n"
         "1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n}\n");
}
void obj_milione_di_angoli(const std::string &p) {
  milione_di_angoli(p, false);
}
// A closed cone whose base is one face of 12 corners.
void cono_di_base_12(const std::string &p) {
  std::ofstream f(p, std::ios::binary);
  f << "OFF\n13 13 0\n";
  for (int i = 0; i < 12; i++)
    f << std::cos(M_PI * i / 6) << ' ' << std::sin(M_PI * i / 6) << " 0\n";
  f << "0 0 1\n12";
  for (int i = 11; i >= 0; i--) f << ' ' << i;
  f << '\n';
  for (int i = 0; i < 12; i++) f << "3 " << i << ' ' << (i + 1) % 12 << " 12\n";
}

// One point's line, 200 MB long, and no line end.
void riga_enorme(const std::string &p) {
  std::ofstream f(p, std::ios::binary);
  std::string blocco(1 << 20, '1');
  for (std::size_t i = 1; i < blocco.size(); i += 2) blocco[i] = ' ';
  f << "v ";
  for (std::size_t scritti = 2; scritti < BYTE_RIGA; scritti += blocco.size())
    f << blocco;
}

// Words a message quotes from the file: NULs, which once ended the
// message where they stood, and a terminal's escape sequence.
void off_di_nul(const std::string &p) {
  scrivi(p, std::string(4, '\0'));
}
void off_di_escape(const std::string &p) {
  scrivi(p, "\x1b[2J\nOFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
}

// A glTF triangle whose buffer is a file beside it that is not there.
void gltf_senza_buffer(const std::string &p, const std::string &buffer) {
  scrivi(p,
         "{\"asset\": {\"version\": \"2.0\"}, \"buffers\": [{\"uri\": \"" +
             buffer +
             "\", \"byteLength\": 36}], \"bufferViews\": [{\"buffer\": 0, "
             "\"byteOffset\": 0, \"byteLength\": 36}], \"accessors\": "
             "[{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, "
             "\"type\": \"VEC3\", \"min\": [0, 0, 0], \"max\": [1, 1, 0]}], "
             "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": "
             "0}}]}], \"nodes\": [{\"mesh\": 0}], \"scenes\": [{\"nodes\": "
             "[0]}], \"scene\": 0}");
}
// Its name turns the line's direction (U+202E); a name of 300
// characters makes the library's words longer than an error record.
void gltf_buffer_rovesciato(const std::string &p) {
  gltf_senza_buffer(p,
                    "\xe2\x80\xae"
                    "evil.bin");
}
void gltf_buffer_lungo(const std::string &p) {
  gltf_senza_buffer(p, std::string(300, 'b') + ".bin");
}

// A binary FBX 7.4 file, as its reader in the library takes it: a head,
// then records, each the offset of its end, the count and the bytes of
// its properties, its name, its properties, and its children ended by an
// empty record.
struct NodoFbx {
  std::string nome;
  std::vector<std::string> proprieta;  // each encoded with its type
  std::vector<NodoFbx> figli;
  bool blocco = false;  // children follow, even none
};

std::string fbx_stringa(const std::string &s) {
  std::string b = "S";
  aggiungi(b, std::uint32_t(s.size()));
  return b + s;
}
std::string fbx_id(std::int64_t id) {
  std::string b = "L";
  aggiungi(b, id);
  return b;
}
std::string fbx_intero(std::int32_t v) {
  std::string b = "I";
  aggiungi(b, v);
  return b;
}
// An array of n items as the file claims it, whatever its bytes hold;
// compressed, the bytes are one stored block of zlib, no compression at
// all.
std::string fbx_vettore(char tipo, const std::string &dati, std::uint32_t n,
                        bool compresso) {
  std::string corpo = dati;
  if (compresso) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : dati) {
      a = (a + c) % 65521;
      b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    corpo = "\x78\x01\x01";
    aggiungi(corpo, std::uint16_t(dati.size()));
    aggiungi(corpo, std::uint16_t(~dati.size()));
    corpo += dati;
    for (int s = 24; s >= 0; s -= 8) corpo += char(adler >> s);
  }
  std::string v(1, tipo);
  aggiungi(v, n);
  aggiungi(v, std::uint32_t(compresso));
  aggiungi(v, std::uint32_t(corpo.size()));
  return v + corpo;
}

std::string fbx_nodo(const NodoFbx &n, std::size_t inizio) {
  std::string proprieta;
  for (const std::string &q : n.proprieta) proprieta += q;
  const std::size_t testa = 13 + n.nome.size() + proprieta.size();
  std::string figli;
  if (n.blocco) {
    for (const NodoFbx &f : n.figli)
      figli += fbx_nodo(f, inizio + testa + figli.size());
    figli += std::string(13, '\0');
  }
  std::string b;
  aggiungi(b, std::uint32_t(inizio + testa + figli.size()));
  aggiungi(b, std::uint32_t(n.proprieta.size()));
  aggiungi(b, std::uint32_t(proprieta.size()));
  b += char(n.nome.size());
  return b + n.nome + proprieta + figli;
}

// A tetrahedron's mesh, its points (12 doubles) and corners (12 ints) as
// the two arrays say them.
std::string fbx_tetraedro(const std::string &punti, const std::string &angoli) {
  const NodoFbx testata = {"FBXHeaderExtension",
                           {},
                           {{"FBXHeaderVersion", {fbx_intero(1003)}, {}},
                            {"FBXVersion", {fbx_intero(7400)}, {}}},
                           true};
  const NodoFbx geometria = {
      "Geometry",
      {fbx_id(100), fbx_stringa(std::string("Geometry::t\0\1Geometry", 21)),
       fbx_stringa("Mesh")},
      {{"Vertices", {punti}, {}}, {"PolygonVertexIndex", {angoli}, {}}},
      true};
  const NodoFbx modello = {
      "Model",
      {fbx_id(200), fbx_stringa(std::string("Model::t\0\1Model", 15)),
       fbx_stringa("Mesh")},
      {},
      true};
  const NodoFbx oggetti = {"Objects", {}, {geometria, modello}, true};
  const NodoFbx legami = {
      "Connections",
      {},
      {{"C", {fbx_stringa("OO"), fbx_id(100), fbx_id(200)}, {}},
       {"C", {fbx_stringa("OO"), fbx_id(200), fbx_id(0)}, {}}},
      true};
  std::string b("Kaydara FBX Binary  \0\x1a\0", 23);
  aggiungi(b, std::uint32_t(7400));
  for (const NodoFbx &n : {testata, oggetti, legami})
    b += fbx_nodo(n, b.size());
  return b + std::string(13, '\0');
}

std::string fbx_doppi(std::uint32_t n, bool compresso) {
  std::string d;
  for (double x : {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}) aggiungi(d, x);
  return fbx_vettore('d', d, n, compresso);
}
std::string fbx_angoli(std::uint32_t n) {
  std::string d;
  for (std::int32_t i : {0, 2, -2, 0, 1, -4, 0, 3, -3, 1, 2, -4})
    aggiungi(d, i);
  return fbx_vettore('i', d, n, false);
}
// The corners' array claims 2^30 more items than it holds: times their 4
// bytes, its length wraps round to the bytes it has.
void fbx_vettore_traboccante(const std::string &p) {
  scrivi(p, fbx_tetraedro(fbx_doppi(12, false), fbx_angoli(12 + (1u << 30))));
}
// The points' compressed array claims 3 * 2^29 + 3 doubles, 12 GB once
// inflated: 24 bytes, in the 32 bits the library counts them in.
void fbx_compresso_12_gb(const std::string &p) {
  scrivi(p, fbx_tetraedro(fbx_doppi(3 * (1u << 29) + 3, true), fbx_angoli(12)));
}

// What the file's slot holds afterwards.
enum Slot {
  VUOTO,  // nothing
  CUBO,   // exactly what the good cube declares in that slot
  PIENO   // a surface within the store's capacities
};

struct Caso {
  const char *nome;  // also the file's name, with its extension
  Creatore crea;
  // What the file's one line says after "curvalia: slot 2: FILE: ".
  const char *motivo;
  Slot slot;
  // Only under an address-space limit: without one (a sanitizer build)
  // the reader would take as much of the machine's memory as it is given.
  bool serve_limite = false;
  // Files beyond the third, named on one line and not read.
  int in_piu = 0;
  // Run as nobody: root reads a file of mode 000.
  bool da_nessuno = false;
};

const char FILE_VUOTO[] = "unreadable: the file is empty";
// Three readers share the budget: the limit is each one's share of it.
const char MEMORIA[] = "ran out of memory \\(limit [0-9.]+ GiB\\)";
// The reader's own STL reader says what the file is not.
const char STL_ILLEGGIBILE[] =
    "STL: neither ASCII \\(it does not begin with solid, in text\\) nor "
    "binary \\(its count of [0-9]+ facets takes [0-9]+ bytes, where the "
    "file has [0-9]+\\)";
// The reader's own readers of OFF and PLY say the line, or the byte.
const char TROPPI_OFF[] =
    "OFF, line 2: [0-9]+ points and [0-9]+ faces, more than the rest of the "
    "file holds";
const char TROPPI_PLY[] =
    "PLY, line 3: the element (vertex|face) has [0-9]+ items, more than the "
    "rest of the file holds";
const char OBJ_INDICE_FUORI[] =
    "OBJ, line 4: face 1 names point -?4, and (the file has 3 points|3 come "
    "before it)";
const char NON_FINITE[] =
    "OFF, line 3: point 0: coordinates are not finite \\(NaN, infinite, or "
    "beyond 1\\.8e308\\)";
const char SENZA_FACCE[] = "no faces: the file holds only points or lines";
const char SENZA_MESH[] = "no faces: the file has none";

const Caso CASI[] = {
    // The reader's own OFF and PLY readers weigh every count against the
    // file's size before they allocate; the library's DirectX reader does
    // not, and runs out of memory.
    {"miliardo di punti.off", off_miliardo_punti, TROPPI_OFF, VUOTO},
    {"miliardo di facce.off", off_miliardo_facce, TROPPI_OFF, VUOTO},
    {"miliardo di punti ascii.ply", ply_ascii_miliardo_punti, TROPPI_PLY,
     VUOTO},
    {"miliardo di punti binario.ply", ply_binario_miliardo_punti, TROPPI_PLY,
     VUOTO},
    {"miliardo di facce binario.ply", ply_binario_miliardo_facce,
     "PLY, line 7: the element face has [0-9]+ items, more than the rest of "
     "the file holds",
     VUOTO},
    {"miliardo di punti.x", x_miliardo_punti, MEMORIA, VUOTO, true},
    // The count does not match the file's size, so it is no binary STL,
    // and it does not start as an ASCII one does; nor is anything
    // allocated for the count.
    {"miliardo di triangoli.stl", stl_miliardo_triangoli, STL_ILLEGGIBILE,
     VUOTO},
    {"troncato nelle facce.ply", ply_troncato_facce,
     "PLY, byte [0-9]+: face [0-9]+ is cut short: the file ends in it", VUOTO},
    {"troncato nei punti.ply", ply_troncato_punti,
     "PLY, line 3: the element vertex has 8 items, more than the rest of the "
     "file holds",
     VUOTO},
    {"troncato.stl", stl_troncato, STL_ILLEGGIBILE, VUOTO},
    {"vuoto.off", vuoto, FILE_VUOTO, VUOTO},
    {"vuoto.obj", vuoto, FILE_VUOTO, VUOTO},
    {"vuoto.ply", vuoto, FILE_VUOTO, VUOTO},
    {"vuoto.stl", vuoto, FILE_VUOTO, VUOTO},
    {"una cartella.off", cartella, "not a regular file: it is a directory",
     VUOTO},
    {"tubo.off", fifo, "not a regular file: it is a FIFO", VUOTO},
    {"chiuso.off", illeggibile, "cannot be opened: Permission denied", VUOTO,
     false, 0, true},
    {"manca.off", nessuno, "cannot be opened: No such file or directory",
     VUOTO},
    {"un cubo è già qui, ü ø ж.off", cubo, "8 points, 6 faces", CUBO},
    {"casuale.off", casuale,
     "OFF, line [0-9]+: the file begins with .*, which is neither an OFF "
     "keyword nor a count",
     VUOTO},
    // Random bytes hold a line that begins with v or f, sooner or later.
    {"casuale.obj", casuale,
     "OBJ, line [0-9]+: (point|face|normal) [0-9]+.*|no faces: the file has "
     "none",
     VUOTO},
    {"casuale.ply", casuale,
     "PLY, line 1: the file begins with .*, where a line \"ply\" is expected",
     VUOTO},
    {"casuale.stl", casuale, STL_ILLEGGIBILE, VUOTO},
    {"nan.off", off_nan, NON_FINITE, VUOTO},
    {"infinito.off", off_infinito, NON_FINITE, VUOTO},
    // Read as doubles, 1e308 is finite, and the weld's scaling by a power
    // of two brings it within range.
    {"1e308.off", off_1e308, "4 points, 4 faces", PIENO},
    {"indice fuori.off", off_indice_fuori,
     "OFF, line 7: face 0 names point 9, and the file has 4 points", VUOTO},
    // Where the library read "-1" as 0, the reader's own says so.
    {"indice negativo.off", off_indice_negativo,
     "OFF, line 6: face 0 names point -1, and points are numbered from 0",
     VUOTO},
    {"indice fuori.ply", ply_indice_fuori,
     "PLY, line 13: face 0 names point 3, and the file has 3 points", VUOTO},
    {"indice negativo.ply", ply_indice_negativo,
     "PLY, line 13: face 0 names point -1, and points are numbered from 0",
     VUOTO},
    {"indice fuori.obj", obj_indice_fuori, OBJ_INDICE_FUORI, VUOTO},
    {"indice negativo.obj", obj_indice_negativo, OBJ_INDICE_FUORI, VUOTO},
    {"faccia di 0 angoli.off", off_0_angoli,
     "OFF, line 6: face 0 has 0 corners", VUOTO},
    {"faccia di 1 angolo.off", off_1_angolo, SENZA_FACCE, VUOTO},
    {"faccia di 2 angoli.off", off_2_angoli, SENZA_FACCE, VUOTO},
    // Where the library's OFF loader dropped a face of more than 9
    // corners, the reader's own keeps it, and cuts it and draws it whole,
    // the store holding it simplified, as it does OBJ's.
    {"milione di angoli.off", off_milione_di_angoli,
     "[0-9]+ points \\([0-9]+ once merged\\), 1 face; drawn whole, the "
     "store holds [0-9]+ points, [0-9]+ faces, error [0-9.]+ %",
     PIENO},
    {"cono di base 12.off", cono_di_base_12,
     "13 points, 13 faces \\(cut into 22 triangles\\)", PIENO},
    {"milione di angoli.obj", obj_milione_di_angoli,
     "[0-9]+ points \\([0-9]+ once merged\\), 1 face; drawn whole, the "
     "store holds [0-9]+ points, [0-9]+ faces, error [0-9.]+ %",
     PIENO},
    // A point's line of a hundred million numbers is refused at its
    // eighth.
    {"riga di 200 MB.obj", riga_enorme,
     "OBJ, line 1: point 1 has more than 7 numbers, where 3 \\(x y z\\), 4 "
     "\\(and w\\), 6 \\(and r g b\\) or 7 \\(and r g b a\\) are expected",
     VUOTO},
    {"primo di cinque.off", cubo, "8 points, 6 faces", CUBO, false, 2},
    {"un tubo dietro un collegamento.off", collegamento_a_fifo,
     "not a regular file: it is a FIFO", VUOTO},
    // What the message quotes of the file names every byte that is no
    // text.
    {"nul.off", off_di_nul,
     "OFF, line 1: the file begins with bytes 0x00 0x00 0x00 0x00, which is "
     "neither an OFF keyword nor a count",
     VUOTO},
    {"escape.off", off_di_escape,
     "OFF, line 1: the file begins with byte 0x1b then \"\\[2J\", which is "
     "neither an OFF keyword nor a count",
     VUOTO},
    // The library's words, which name a file, the same.
    {"buffer rovesciato.gltf", gltf_buffer_rovesciato,
     "unreadable: GLTF: could not open referenced file "
     "\"\\\\xe2\\\\x80\\\\xaeevil\\.bin\"; not opened: "
     "\\\\xe2\\\\x80\\\\xaeevil\\.bin \\(No such file or directory\\)",
     VUOTO},
    // Longer than an error record: cut to its 400 bytes, with the mark.
    {"buffer lungo.gltf", gltf_buffer_lungo,
     "unreadable: GLTF: could not open referenced file \"b{300}\\.bin\"; not "
     "opened: \\.\\.\\.b{25}\\.\\.\\.",
     VUOTO},
    // Files the library rejects with nothing read: its own log says why.
    {"vettore traboccante.fbx", fbx_vettore_traboccante,
     "unreadable: FBX-Parser \\(TOK_KEY, offset 0x17b\\) Invalid read size "
     "\\(binary\\)",
     VUOTO},
    {"compresso da 12 GB.fbx", fbx_compresso_12_gb,
     "unreadable: CompressionFailure decompressing this file using gzip\\.",
     VUOTO},
};

// Whether the whole of testo matches the extended regular expression.
bool corrisponde(const std::string &testo, const std::string &espressione) {
  regex_t re;
  const std::string intera = "^(" + espressione + ")$";
  if (regcomp(&re, intera.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
    ADD_FAILURE() << "bad expression " << espressione;
    return false;
  }
  const bool si = regexec(&re, testo.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  return si;
}

// The lines that say how a file ended, without the progress of a load.
std::vector<std::string> righe_di_esito(const std::string &testo) {
  std::vector<std::string> r;
  for (const std::string &riga : righe(testo))
    if (!corrisponde(riga,
                     "curvalia: slot [1-3]: .*: (reading|welding|simplifying|"
                     "sending), [0-9]+ % \\([0-9.]+ s\\)"))
      r.push_back(riga);
  return r;
}

// What differs between two declared slots, or "" when nothing does.
std::string differenza(const Poliedro &a, const Poliedro &b) {
  if (a.npunti != b.npunti || a.nfacce != b.nfacce)
    return std::to_string(a.npunti) + " points, " + std::to_string(a.nfacce) +
           " faces against " + std::to_string(b.npunti) + ", " +
           std::to_string(b.nfacce);
  if (a.smussato != b.smussato || a.raggio != b.raggio || a.scala != b.scala ||
      std::memcmp(a.centro, b.centro, sizeof a.centro) != 0 ||
      std::memcmp(a.matrice, b.matrice, sizeof a.matrice) != 0)
    return "shading, radius, scale, centre or matrix";
  for (int i = 0; i < a.npunti; i++)
    if (std::memcmp(a.punti[i].coord, b.punti[i].coord,
                    sizeof a.punti[i].coord) != 0 ||
        std::memcmp(a.punti[i].normale, b.punti[i].normale,
                    sizeof a.punti[i].normale) != 0)
      return "point " + std::to_string(i);
  for (int f = 0; f < a.nfacce; f++) {
    const Faccia &x = a.facce[f], &y = b.facce[f];
    if (x.nvertici != y.nvertici || x.codice_colore != y.codice_colore ||
        std::memcmp(x.vertici, y.vertici, sizeof x.vertici) != 0 ||
        std::memcmp(x.colore, y.colore, sizeof x.colore) != 0 ||
        std::memcmp(x.normale, y.normale, sizeof x.normale) != 0)
      return "face " + std::to_string(f);
  }
  return "";
}

// While it lives, the process reads and starts its readers as nobody, real
// and effective user alike, so that the readers run as nobody's own
// programs do; the saved user, root, takes it back.
struct ComeNessuno {
  explicit ComeNessuno(bool serve) : attivo(serve && geteuid() == 0) {
    if (attivo) {
      EXPECT_EQ(setresgid(NESSUNO, NESSUNO, 0), 0);
      EXPECT_EQ(setresuid(NESSUNO, NESSUNO, 0), 0);
    }
  }
  ~ComeNessuno() {
    if (attivo) {
      EXPECT_EQ(setresuid(0, 0, 0), 0);
      EXPECT_EQ(setresgid(0, 0, 0), 0);
      // A change of user leaves the process undumpable, and the leak
      // checker of a sanitizer build needs it dumpable.
      prctl(PR_SET_DUMPABLE, 1);
    }
  }
  bool attivo;
};

class Ostili : public ConLettori {
 protected:
  void SetUp() override {
    ConLettori::SetUp();
    if (HasFatalFailure()) return;
    // Open to nobody, who reads the good files in the case of mode 000.
    ASSERT_EQ(chmod(cartella.c_str(), 0755), 0);
    primo = cartella + "/cubo.off";
    terzo = cartella + "/tetraedro.obj";
    scrivi(primo, CUBO_OFF);
    scrivi(terzo, TETRAEDRO_OBJ);
  }

  // The viewer's path of opening files, as main takes it, on the given
  // command line; returns what it wrote on stderr (fd 2, where its readers
  // write too).
  std::string apri(const std::vector<std::string> &file, bool da_nessuno) {
    // The file slots as at start, their surfaces as drawn too: a viewer
    // fills them once.
    std::memset(ElencoPoliedri + 1, 0, sizeof ElencoPoliedri[1] * MAX_FILE);
    azzera_livelli();
    prendi_riga_di_comando(file);
    const char *programma = lettore(da_nessuno && geteuid() == 0);
    {
      ComeNessuno nessuno(da_nessuno);
      avvia_lettori(programma);
      carica_superfici(LIMITE_LETTORI);
    }
    return ::testing::internal::GetCapturedStderr();
  }

  // The reader to start. Nobody may not reach the build's own: the
  // checkout may sit in a folder that only its owner enters (root's home,
  // or one that mktemp -d made). Nobody gets a copy of the same program
  // in the test's folder, which is open to it.
  const char *lettore(bool da_nessuno) {
    if (!da_nessuno) return LETTORE_VERO;
    if (copia_lettore.empty()) {
      copia_lettore = cartella + "/curvalia-lettore";
      std::filesystem::copy_file(LETTORE_VERO, copia_lettore);
      EXPECT_EQ(chmod(copia_lettore.c_str(), 0755), 0);
    }
    return copia_lettore.c_str();
  }

  std::string primo, terzo, copia_lettore;
};

TEST_F(Ostili, OgniFileOstileDiceUnaRigaENonToccaGliAltriSlot) {
  const auto inizio_prova = Orologio::now();
  // What the good files declare, the hostile one's slot holding a cube.
  const std::string secondo = cartella + "/cubo di riferimento.off";
  scrivi(secondo, CUBO_OFF);
  const std::vector<std::string> attese =
      righe_di_esito(apri({primo, secondo, terzo}, false));
  ASSERT_EQ(attese.size(), 3u);
  ASSERT_EQ(attese[0], "curvalia: slot 1: " + primo + ": 8 points, 6 faces");
  ASSERT_EQ(attese[2], "curvalia: slot 3: " + terzo + ": 4 points, 4 faces");
  static Poliedro riferimento[MAX_POLIEDRI];
  std::memcpy(riferimento, ElencoPoliedri, sizeof riferimento);
  ASSERT_TRUE(nessun_figlio());

  for (const Caso &c : CASI) {
    SCOPED_TRACE(c.nome);
    if (c.serve_limite && !LIMITA_MEMORIA) {
      std::printf("%-32s skipped: no address-space limit in this build\n",
                  c.nome);
      continue;
    }
    const std::string ostile = cartella + "/" + c.nome;
    c.crea(ostile);
    std::vector<std::string> riga_di_comando = {primo, ostile, terzo};
    std::string esclusi;
    for (int k = 0; k < c.in_piu; k++) {
      riga_di_comando.push_back(cartella + "/in più " + std::to_string(k));
      esclusi += " " + riga_di_comando.back();
    }
    const auto inizio = Orologio::now();
    const std::string err = apri(riga_di_comando, c.da_nessuno);
    const double secondi =
        std::chrono::duration<double>(Orologio::now() - inizio).count();
    std::printf("%-32s %5.2f s  %s", c.nome, secondi, err.c_str());
    EXPECT_LT(secondi, MAX_SECONDI_CASO);

    const std::vector<std::string> esiti = righe_di_esito(err);
    EXPECT_EQ(esiti.size(), c.in_piu > 0 ? 4u : 3u) << err;
    int del_primo = 0, dell_ostile = 0, del_terzo = 0, degli_esclusi = 0;
    const std::string prefisso = "curvalia: slot 2: " + ostile + ": ";
    for (const std::string &riga : esiti) {
      if (riga == attese[0]) del_primo++;
      if (riga == attese[2]) del_terzo++;
      if (riga.rfind(prefisso, 0) == 0) {
        dell_ostile++;
        EXPECT_TRUE(corrisponde(riga.substr(prefisso.size()), c.motivo))
            << riga;
      }
      if (riga == "curvalia: only 3 files can be opened; not read:" + esclusi)
        degli_esclusi++;
    }
    EXPECT_EQ(del_primo, 1) << err;
    EXPECT_EQ(dell_ostile, 1) << err;
    EXPECT_EQ(del_terzo, 1) << err;
    EXPECT_EQ(degli_esclusi, c.in_piu > 0 ? 1 : 0) << err;

    for (int s : {0, 1, 3})
      EXPECT_EQ(differenza(ElencoPoliedri[s], riferimento[s]), "")
          << "slot " << s;
    const Poliedro &p = ElencoPoliedri[2];
    if (c.slot == VUOTO) {
      EXPECT_EQ(p.nfacce, 0);
      EXPECT_EQ(p.npunti, 0);
    } else if (c.slot == CUBO) {
      EXPECT_EQ(differenza(p, riferimento[2]), "");
    } else {
      EXPECT_GT(p.nfacce, 0);
      EXPECT_LE(p.nfacce, MAX_FACCE);
      EXPECT_LE(p.npunti, MAX_PUNTI);
      EXPECT_NEAR(p.raggio, riferimento[0].raggio, 1e-9 * p.raggio);
    }
    EXPECT_TRUE(nessun_figlio());
    // The big ones go at once: together they would be hundreds of MB.
    std::remove(ostile.c_str());
  }
  const double totale =
      std::chrono::duration<double>(Orologio::now() - inizio_prova).count();
  std::printf("all cases: %.2f s\n", totale);
}

// The attacks on the path and on the process that need more than a file:
// a writer waiting on a FIFO, a file swapped for a FIFO while it is
// opened, a terminal that stops background writers, and three files that
// each take all the memory they can.
class Attacchi : public Ostili {
 protected:
  // The case's own lines, and how long the opening took.
  std::vector<std::string> apri_e_misura(const std::vector<std::string> &f,
                                         double &secondi) {
    const auto inizio = Orologio::now();
    const std::string err = apri(f, false);
    secondi = std::chrono::duration<double>(Orologio::now() - inizio).count();
    return righe_di_esito(err);
  }
};

// A FIFO behind a symlink named like a mesh file, with a writer waiting
// for a reader: it is refused without being opened, so the writer is not
// released (released, it would write into nothing and die of SIGPIPE).
TEST_F(Attacchi, UnTuboConUnoScrittoreDietroUnCollegamentoNonLoLibera) {
  const std::string tubo = cartella + "/tubo";
  const std::string nome = cartella + "/modello.off";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(tubo.c_str(), nome.c_str()), 0);
  const pid_t scrittore = fork();
  if (scrittore == 0) {
    const int fd = open(tubo.c_str(), O_WRONLY);
    _exit(fd >= 0 && write(fd, CUBO_OFF, sizeof CUBO_OFF - 1) > 0 ? 0 : 1);
  }
  double secondi;
  const std::vector<std::string> r =
      apri_e_misura({primo, nome, terzo}, secondi);
  EXPECT_LT(secondi, 1.0);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1],
            "curvalia: slot 2: " + nome + ": not a regular file: it is a FIFO");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waitpid(scrittore, nullptr, WNOHANG), 0)
      << "the writer was released";
  // Released here, by a reader that takes its data.
  const int fd = open(tubo.c_str(), O_RDONLY);
  char b[256];
  while (read(fd, b, sizeof b) > 0) {
  }
  close(fd);
  int stato;
  ASSERT_EQ(waitpid(scrittore, &stato, 0), scrittore);
  EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
}

// A name swapped, over and over, between a file and a FIFO while it is
// opened: every run either reads the file or refuses the FIFO, and none
// waits.
TEST_F(Attacchi, UnFileScambiatoConUnTuboNonBloccaMai) {
  const std::string nome = cartella + "/scambio.off";
  const std::string altro = cartella + "/scambio.altro";
  scrivi(nome, CUBO_OFF);
  ASSERT_EQ(mkfifo(altro.c_str(), 0600), 0);
  std::atomic<bool> fine{false};
  std::thread scambi([&] {
    while (!fine)
      renameat2(AT_FDCWD, nome.c_str(), AT_FDCWD, altro.c_str(),
                RENAME_EXCHANGE);
  });
  int letti = 0, rifiutati = 0;
  double peggiore = 0.0;
  const std::vector<std::string> riga_di_comando = {nome};
  for (int k = 0; k < 40; k++) {
    azzera_livelli();
    prendi_riga_di_comando(riga_di_comando);
    const auto inizio = Orologio::now();
    avvia_lettori(LETTORE_VERO);
    carica_superfici(LIMITE_LETTORI);
    peggiore = std::max(
        peggiore,
        std::chrono::duration<double>(Orologio::now() - inizio).count());
    const std::vector<std::string> r =
        righe_di_esito(::testing::internal::GetCapturedStderr());
    const std::string riga = r.empty() ? "" : r[0];
    const std::string prefisso = "curvalia: slot 1: " + nome + ": ";
    if (riga == prefisso + "8 points, 6 faces")
      letti++;
    else if (riga.rfind(prefisso + "not a regular file: ", 0) == 0)
      rifiutati++;
    else
      ADD_FAILURE() << "[" << riga << "]";
  }
  fine = true;
  scambi.join();
  std::printf("swapped: %d read, %d refused, slowest %.3f s\n", letti,
              rifiutati, peggiore);
  EXPECT_EQ(letti + rifiutati, 40);
  EXPECT_LT(peggiore, 2.0);
  EXPECT_TRUE(nessun_figlio());
}

// A viewer whose terminal stops background writers (stty tostop), and a
// reader that writes to its terminal: it has none, so it is not stopped,
// nothing of it reaches the terminal, and the other file is read.
TEST_F(Attacchi, ConTostopUnLettoreCheScriveAlTerminaleNonSiFerma) {
  const int principale = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(principale, 0);
  ASSERT_EQ(grantpt(principale), 0);
  ASSERT_EQ(unlockpt(principale), 0);
  const std::string secondario = ptsname(principale);
  const std::string terminale = cartella + "/terminale.off";
  const std::string cubo = cartella + "/cubo finto.off";
  scrivi(terminale, "terminale\n");
  scrivi(cubo, "superficie\n");
  const std::vector<std::string> file = {terminale, cubo};
  const pid_t viewer = fork();
  if (viewer == 0) {
    // A session whose terminal is the pseudo-terminal's.
    setsid();
    const int tty = open(secondario.c_str(), O_RDWR);
    termios modo;
    if (tty < 0 || tcgetattr(tty, &modo) != 0) _exit(3);
    modo.c_lflag |= TOSTOP;
    tcsetattr(tty, TCSANOW, &modo);
    prendi_riga_di_comando(file);
    avvia_lettori(LETTORE_FINTO);
    carica_superfici(3.0);
    const std::vector<std::string> r =
        righe_di_esito(::testing::internal::GetCapturedStderr());
    const bool bene =
        r.size() == 2 &&
        r[0] == "curvalia: slot 1: " + terminale +
                    ": terminal: No such device or address" &&
        r[1] == "curvalia: slot 2: " + cubo + ": 8 points, 6 faces";
    for (const std::string &riga : r) std::printf("%s\n", riga.c_str());
    _exit(bene ? 0 : 1);
  }
  int stato;
  ASSERT_EQ(waitpid(viewer, &stato, 0), viewer);
  EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
  fcntl(principale, F_SETFL, O_NONBLOCK);
  char b[4096];
  const ssize_t n = read(principale, b, sizeof b);
  const std::string sul_terminale(b, n > 0 ? std::size_t(n) : 0);
  EXPECT_EQ(sul_terminale.find("a reader's words"), std::string::npos)
      << sul_terminale;
  close(principale);
  EXPECT_TRUE(nessun_figlio());
}

// Three files that would each take all the memory a reader may have:
// together they get what one alone may, and each says so.
TEST_F(Attacchi, TreFileAvidiDiMemoriaDividonoUnSoloLimite) {
  if (!LIMITA_MEMORIA)
    GTEST_SKIP() << "no address-space limit in a sanitizer build";
  std::vector<std::string> avidi;
  for (const char *n : {"a.x", "b.x", "c.x"}) {
    avidi.push_back(cartella + "/" + n);
    x_miliardo_punti(avidi.back());
  }
  double secondi;
  const std::vector<std::string> r = apri_e_misura(avidi, secondi);
  char limite[32];
  std::snprintf(limite, sizeof limite, "%.3g",
                double(limite_memoria_lettore(3)) / double(1ull << 30));
  ASSERT_EQ(r.size(), 3u);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(r[std::size_t(i)], "curvalia: slot " + std::to_string(i + 1) +
                                     ": " + avidi[std::size_t(i)] +
                                     ": ran out of memory (limit " + limite +
                                     " GiB)");
  EXPECT_LE(3 * limite_memoria_lettore(3), LIMITE_MEMORIA);
  EXPECT_LT(secondi, MAX_SECONDI_CASO);
  EXPECT_TRUE(nessun_figlio());
}

// A reader that dies of a signal whose default is a core dump, halfway
// through a big file, for a user whose limit allows cores: no core file
// is written, in the reader's working folder or anywhere it could write.
TEST_F(Attacchi, UnLettoreCheCadeNonScriveUnNucleo) {
  rlimit prima;
  getrlimit(RLIMIT_CORE, &prima);
  const rlimit aperto = {prima.rlim_max, prima.rlim_max};
  setrlimit(RLIMIT_CORE, &aperto);
  char qui[4096];
  ASSERT_NE(getcwd(qui, sizeof qui), nullptr);
  ASSERT_EQ(chdir(cartella.c_str()), 0);
  // A grid of some 10^6 triangles: a read of a good fraction of a second.
  const std::string grande = cartella + "/griglia.ply";
  {
    constexpr int LATO = 700;
    std::FILE *f = std::fopen(grande.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %d\n"
                 "property float x\nproperty float y\nproperty float z\n"
                 "element face %d\nproperty list uchar int vertex_indices\n"
                 "end_header\n",
                 LATO * LATO, 2 * (LATO - 1) * (LATO - 1));
    for (int i = 0; i < LATO; i++)
      for (int j = 0; j < LATO; j++) {
        const float p[3] = {float(i), float(j),
                            float(std::sin(0.05 * i) * std::cos(0.05 * j))};
        std::fwrite(p, sizeof p, 1, f);
      }
    for (int i = 0; i + 1 < LATO; i++)
      for (int j = 0; j + 1 < LATO; j++) {
        const int a = i * LATO + j, b = a + 1, c = a + LATO, d = c + 1;
        const unsigned char tre = 3;
        const std::int32_t t1[3] = {a, b, d}, t2[3] = {a, d, c};
        std::fwrite(&tre, 1, 1, f);
        std::fwrite(t1, sizeof t1, 1, f);
        std::fwrite(&tre, 1, 1, f);
        std::fwrite(t2, sizeof t2, 1, f);
      }
    std::fclose(f);
  }
  // The reader is found among this process's children by its program.
  std::atomic<bool> colpito{false};
  std::thread colpisci([&] {
    const auto limite = Orologio::now() + std::chrono::seconds(5);
    while (!colpito && Orologio::now() < limite) {
      for (const auto &voce : std::filesystem::directory_iterator("/proc")) {
        std::error_code e;
        const auto exe = std::filesystem::read_symlink(voce.path() / "exe", e);
        if (e || exe != std::filesystem::path(LETTORE_VERO)) continue;
        std::ifstream stato(voce.path() / "status");
        std::string riga;
        while (std::getline(stato, riga))
          if (riga.rfind("PPid:", 0) == 0 &&
              std::atoi(riga.c_str() + 5) == getpid()) {
            kill(std::atoi(voce.path().filename().c_str()), SIGQUIT);
            colpito = true;
          }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  double secondi;
  // Alone, so that the reader found is its own.
  const std::vector<std::string> r = apri_e_misura({grande}, secondi);
  colpisci.join();
  ASSERT_EQ(chdir(qui), 0);
  setrlimit(RLIMIT_CORE, &prima);
  ASSERT_TRUE(colpito);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "curvalia: slot 1: " + grande +
                      ": the reader crashed (signal 3, SIGQUIT)");
  for (const auto &voce : std::filesystem::directory_iterator(cartella))
    EXPECT_NE(voce.path().filename().string().rfind("core", 0), 0u)
        << voce.path();
  EXPECT_TRUE(nessun_figlio());
}

}  // namespace
