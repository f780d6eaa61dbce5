#include "lettura.h"

#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "accesso_libreria.h"
#include "geometria.h"
#include "immagine.h"
#include "lettura_propria.h"
#include "parametri.h"

namespace lettore {

namespace {

// More nodes than any file of a surface has: past it the tree loops.
constexpr std::size_t MAX_NODI = 1 << 24;

// From this many points on, a mesh's points are converted beside its faces.
constexpr unsigned MIN_PUNTI_A_PARTE = 1 << 16;

// The grey Assimp gives a mesh whose file names no material.
constexpr float GRIGIO_PREDEFINITO = 0.6f;

class Progresso : public Assimp::ProgressHandler {
 public:
  explicit Progresso(flusso::Avanzamento &a) : avanzamento_(a) {}
  bool Update(float frazione) override {
    if (frazione >= 0 && frazione <= 1)
      avanzamento_.segna(flusso::FASE_LETTURA,
                         static_cast<int>(frazione * 100));
    return true;
  }

 private:
  flusso::Avanzamento &avanzamento_;
};

// Faults of a file that some of the library's loaders only log, going on
// with a face changed or left out: the slot would not show the file, so
// each is the file's error here.
struct GuastoRegistrato {
  const char *nel_registro;  // in the library's words, any case
  const char *motivo;
};
constexpr GuastoRegistrato GUASTI_REGISTRATI[] = {
    // OFF's takes a corner past the last point for the last point.
    {"vertex index is out of range",
     "a face names a point that does not exist"},
    // OFF's drops a face of no corners or of more than 9.
    {"faces with zero indices aren't allowed",
     "a face has no corners or more than 9, which the library's OFF reader "
     "drops"},
};

// What the library logs as an error, with the severity and thread that
// its logger puts before the text ("Error, T0: ") left out.
std::string senza_prefisso(const char *testo) {
  std::string_view t = testo;
  const std::size_t due_punti = t.find(": ");
  if (t.rfind("Error, T", 0) == 0 && due_punti != t.npos)
    t.remove_prefix(due_punti + 2);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
    t.remove_suffix(1);
  return std::string(t);
}

class AscoltoGuasti : public Assimp::LogStream {
 public:
  AscoltoGuasti(const char *&motivo, std::string &ultimo)
      : motivo_(motivo), ultimo_(ultimo) {}
  void write(const char *testo) override {
    for (const GuastoRegistrato &g : GUASTI_REGISTRATI)
      if (!motivo_ && strcasestr(testo, g.nel_registro)) motivo_ = g.motivo;
    ultimo_ = senza_prefisso(testo);
  }

 private:
  const char *&motivo_;
  std::string &ultimo_;
};

// The library's log, listened to for the length of one read.
class Registro {
 public:
  Registro() {
    Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
    // The logger owns its streams and deletes them when it is killed.
    Assimp::DefaultLogger::get()->attachStream(
        new AscoltoGuasti(motivo_, ultimo_), Assimp::Logger::Err);
  }
  ~Registro() { Assimp::DefaultLogger::kill(); }
  Registro(const Registro &) = delete;
  Registro &operator=(const Registro &) = delete;
  // The first fault logged, or null.
  const char *guasto() const { return motivo_; }
  // The last error logged, or "": some loaders log why they dropped what
  // they could not read, and go on with nothing.
  const std::string &ultimo_errore() const { return ultimo_; }

 private:
  const char *motivo_ = nullptr;
  std::string ultimo_;
};

// A node's accumulated transform, row-major on column vectors as Assimp
// keeps it, in double so that deep hierarchies do not lose precision.
struct Matrice {
  double a[4][4];
};

Matrice identita() {
  Matrice m{};
  for (int i = 0; i < 4; ++i) m.a[i][i] = 1;
  return m;
}

Matrice prodotto(const Matrice &p, const aiMatrix4x4 &q) {
  const ai_real *b = q[0];
  Matrice r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.a[i][j] += p.a[i][k] * b[4 * k + j];
  return r;
}

// The cofactors of the linear part: the inverse transpose times the
// determinant, defined for a singular matrix too. Normals need only their
// direction, so the determinant's sign is put back.
void matrice_normali(const Matrice &m, double c[3][3], double &det) {
  auto a = [&](int i, int j) { return m.a[i % 3][j % 3]; };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c[i][j] =
          a(i + 1, j + 1) * a(i + 2, j + 2) - a(i + 1, j + 2) * a(i + 2, j + 1);
  det = m.a[0][0] * c[0][0] + m.a[0][1] * c[0][1] + m.a[0][2] * c[0][2];
  if (det < 0)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c[i][j] = -c[i][j];
}

struct Colore {
  float r, g, b;
};

// Some loaders (OFF's) hand vertex colours on the file's 0-255 scale.
float scala_colori(const aiMesh &mesh) {
  float massimo = 0;
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    const aiColor4D &c = mesh.mColors[0][i];
    massimo = std::fmax(massimo, std::fmax(c.r, std::fmax(c.g, c.b)));
  }
  return massimo > 1 ? 1.0f / 255 : 1.0f;
}

const aiMaterial *materiale_di(const aiScene &scena, const aiMesh &mesh) {
  if (mesh.mMaterialIndex >= scena.mNumMaterials || !scena.mMaterials)
    return nullptr;
  return scena.mMaterials[mesh.mMaterialIndex];
}

// The image a material lays on its faces as their colour (glTF's base
// colour texture, the diffuse one of the other formats), as the file names
// it, and the set of texture coordinates it takes; false: none.
bool immagine_del_materiale(const aiMaterial *mat, std::string &nome,
                            unsigned &canale) {
  if (!mat) return false;
  for (aiTextureType tipo : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
    aiString percorso;
    if (mat->GetTextureCount(tipo) == 0 ||
        mat->GetTexture(tipo, 0, &percorso) != AI_SUCCESS ||
        percorso.length == 0)
      continue;
    nome = percorso.C_Str();
    canale = 0;
    mat->Get(AI_MATKEY_UVWSRC(tipo, 0), canale);
    return true;
  }
  return false;
}

// The material the library makes up for a mesh whose file names none: it
// bears the library's default name, or none at all in the formats that
// have no materials (OFF, PLY), and is no colour of the file's. A
// material that names an image is the file's.
bool predefinito(const aiMaterial *mat) {
  aiString nome;
  std::string immagine;
  unsigned canale;
  if (immagine_del_materiale(mat, immagine, canale)) return false;
  if (!mat || mat->Get(AI_MATKEY_NAME, nome) != AI_SUCCESS) return true;
  return nome.length == 0 ||
         std::strcmp(nome.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0;
}

Colore diffuso(const aiMaterial *mat) {
  Colore c{GRIGIO_PREDEFINITO, GRIGIO_PREDEFINITO, GRIGIO_PREDEFINITO};
  aiColor4D d;
  if (mat && mat->Get(AI_MATKEY_COLOR_DIFFUSE, d) == AI_SUCCESS &&
      std::isfinite(d.r) && std::isfinite(d.g) && std::isfinite(d.b))
    c = {in_unita(d.r), in_unita(d.g), in_unita(d.b)};
  return c;
}

// Room for in_piu more elements, grown by doubling so that a file of many
// meshes does not reallocate for each.
template <typename T>
void riserva(std::vector<T> &v, std::size_t in_piu) {
  std::size_t n = v.size() + in_piu;
  if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
}

// The faces that one mesh added, and where their colour comes from.
struct Tratto {
  std::size_t fine;  // faces of the whole mesh once this one is in
  bool dai_vertici;  // its points', the mesh's vertex colours
  bool predefinito;  // otherwise none, where the file names no material
  Colore materiale;  // otherwise
};

class Raccolta {
 public:
  Raccolta(const aiScene &scena, int cartella)
      : scena_(scena), cartella_(cartella) {}

  void visita(const aiNode *radice);
  // perche: the library's own reason, should the scene hold no mesh.
  Maglia chiudi(const std::string &perche);

 private:
  void aggiungi(const aiMesh &mesh, const Matrice &m);
  void aggiungi_punti(const aiMesh &mesh, const Matrice &m,
                      const double (&c)[3][3]);
  void aggiungi_colori(const aiMesh &mesh);
  void aggiungi_facce(const aiMesh &mesh, std::uint32_t base, bool specchio);
  void aggiungi_sciolti(const aiMesh &mesh, const Matrice &m);
  const aiVector3D *coordinate_tessitura(const aiMesh &mesh,
                                         const aiMaterial *mat, float &indice);
  bool leggi_immagine(const std::string &nome, Immagine &immagine,
                      std::string &perche);
  void colora();

  const aiScene &scena_;
  int cartella_;
  ImmaginiDelFile immagini_;
  Maglia maglia_;
  bool normali_ovunque_ = true;
  bool colori_vertici_ = false;
  bool mesh_vista_ = false;        // any mesh, with faces or not
  bool materiali_propri_ = false;  // some mesh has a material of the file's
  // The points and segments of the meshes without faces: what a scene
  // with no faces at all shows.
  Maglia sciolti_;
  std::set<Colore> diffusi_;
  // Whether the faces keep a colour of their own is known only once every
  // mesh is in: until then the material's is kept once for the whole
  // mesh.
  std::vector<Tratto> tratti_;
};

void Raccolta::visita(const aiNode *radice) {
  // An explicit stack: a file may nest nodes deeper than the call stack.
  std::vector<std::pair<const aiNode *, Matrice>> pila;
  if (radice)
    pila.push_back({radice, prodotto(identita(), radice->mTransformation)});
  std::size_t visitati = 0;
  while (!pila.empty()) {
    auto [nodo, m] = pila.back();
    pila.pop_back();
    // A broken scene could link a node back to its own ancestors.
    if (++visitati > MAX_NODI)
      throw ErroreFile("unreadable: the tree of nodes does not end");
    for (unsigned k = 0; k < nodo->mNumMeshes && nodo->mMeshes; ++k) {
      unsigned i = nodo->mMeshes[k];
      if (i >= scena_.mNumMeshes || !scena_.mMeshes || !scena_.mMeshes[i])
        throw ErroreFile("unreadable: a node names a mesh that does not exist");
      aggiungi(*scena_.mMeshes[i], m);
    }
    for (unsigned k = 0; k < nodo->mNumChildren && nodo->mChildren; ++k)
      if (const aiNode *figlio = nodo->mChildren[k])
        pila.push_back({figlio, prodotto(m, figlio->mTransformation)});
  }
}

bool ha_facce(const aiMesh &mesh) {
  if (!mesh.mFaces) return false;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    if (mesh.mFaces[f].mNumIndices >= 3) return true;
  return false;
}

void controlla_punti(const aiMesh &mesh, std::size_t gia) {
  if (mesh.mNumVertices > 0 && !mesh.mVertices)
    throw ErroreFile("unreadable: a mesh has no point data");
  if (gia + mesh.mNumVertices > std::numeric_limits<std::uint32_t>::max() / 2)
    throw ErroreFile("too big: more points than can be indexed");
}

// A mesh of points and lines alone: its points, their colours and its
// segments, kept aside from the faces' points in case no mesh has faces.
// A segment's ends are named on the mesh, so nothing mirrors them.
void Raccolta::aggiungi_sciolti(const aiMesh &mesh, const Matrice &m) {
  if (maglia_.nfacce() > 0) return;
  controlla_punti(mesh, sciolti_.npunti());
  const auto base = static_cast<std::uint32_t>(sciolti_.npunti());
  double c[3][3], det;
  matrice_normali(m, c, det);
  // The same steps as a mesh with faces, on the loose points' mesh; the
  // points' normals say nothing without faces.
  const bool normali = normali_ovunque_;
  std::swap(maglia_, sciolti_);
  normali_ovunque_ = false;
  aggiungi_punti(mesh, m, c);
  aggiungi_colori(mesh);
  std::swap(maglia_, sciolti_);
  normali_ovunque_ = normali;
  for (unsigned f = 0; f < mesh.mNumFaces && mesh.mFaces; ++f) {
    const aiFace &faccia = mesh.mFaces[f];
    if (faccia.mNumIndices != 2) continue;
    if (!faccia.mIndices)
      throw ErroreFile("unreadable: a line has no point data");
    for (unsigned k = 0; k < 2; ++k) {
      if (faccia.mIndices[k] >= mesh.mNumVertices)
        throw ErroreFile("a line names a point that does not exist");
      sciolti_.segmenti.push_back(base + faccia.mIndices[k]);
    }
  }
}

void Raccolta::aggiungi(const aiMesh &mesh, const Matrice &m) {
  mesh_vista_ = true;
  if (!ha_facce(mesh)) {
    aggiungi_sciolti(mesh, m);
    return;
  }
  controlla_punti(mesh, maglia_.npunti());
  auto base = static_cast<std::uint32_t>(maglia_.npunti());
  double c[3][3], det;
  matrice_normali(m, c, det);
  if (mesh.mNumVertices < MIN_PUNTI_A_PARTE) {
    aggiungi_punti(mesh, m, c);
    aggiungi_colori(mesh);
    aggiungi_facce(mesh, base, det < 0);
    return;
  }
  // A big mesh's points and faces go into arrays of their own, each on a
  // thread; a fault of the points is still the one reported first.
  std::future<void> punti;
  try {
    punti = std::async(std::launch::async, [&] {
      aggiungi_punti(mesh, m, c);
      aggiungi_colori(mesh);
    });
  } catch (const std::system_error &) {
    aggiungi_punti(mesh, m, c);
    aggiungi_colori(mesh);
  }
  std::exception_ptr guasto_facce;
  try {
    aggiungi_facce(mesh, base, det < 0);
  } catch (...) {
    guasto_facce = std::current_exception();
  }
  if (punti.valid()) punti.get();
  if (guasto_facce) std::rethrow_exception(guasto_facce);
}

void Raccolta::aggiungi_punti(const aiMesh &mesh, const Matrice &m,
                              const double (&c)[3][3]) {
  bool normali = mesh.mNormals != nullptr;
  normali_ovunque_ = normali_ovunque_ && normali;
  riserva(maglia_.posizioni, 3 * std::size_t(mesh.mNumVertices));
  if (normali_ovunque_)
    riserva(maglia_.normali, 3 * std::size_t(mesh.mNumVertices));
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    const aiVector3D &v = mesh.mVertices[i];
    for (int r = 0; r < 3; ++r) {
      double x =
          m.a[r][0] * v.x + m.a[r][1] * v.y + m.a[r][2] * v.z + m.a[r][3];
      // The library keeps floats: a finite 1e308 in the file is already
      // infinite here.
      if (!std::isfinite(x))
        throw ErroreFile(
            "coordinates are not finite (NaN, infinite, or beyond 3.4e38)");
      maglia_.posizioni.push_back(x);
    }
    if (!normali_ovunque_) continue;
    const aiVector3D &n = mesh.mNormals[i];
    for (int r = 0; r < 3; ++r) {
      double x = c[r][0] * n.x + c[r][1] * n.y + c[r][2] * n.z;
      // A broken normal is no normal: the surface's own replaces it.
      maglia_.normali.push_back(std::isfinite(x) ? x : 0.0);
    }
  }
}

// The mesh's vertex colours, each on its mesh's scale, for its points
// just added; the points of a mesh without them have none once any mesh
// has them.
void Raccolta::aggiungi_colori(const aiMesh &mesh) {
  std::vector<float> &colori = maglia_.colori_punti;
  const std::size_t fine = maglia_.posizioni.size(),
                    inizio = fine - 3 * std::size_t(mesh.mNumVertices);
  if (!mesh.mColors[0]) {
    if (colori.empty()) return;
    colori.resize(fine, 0.0f);
    for (std::size_t i = inizio; i < fine; i += 3) colori[i] = SENZA_COLORE;
    return;
  }
  if (colori.empty()) {
    colori.assign(inizio, 0.0f);
    for (std::size_t i = 0; i < inizio; i += 3) colori[i] = SENZA_COLORE;
  }
  const float scala = scala_colori(mesh);
  colori.resize(fine);
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    const aiColor4D &c = mesh.mColors[0][i];
    float *d = &colori[inizio + 3 * std::size_t(i)];
    d[0] = in_unita(c.r * scala);
    d[1] = in_unita(c.g * scala);
    d[2] = in_unita(c.b * scala);
  }
}

// The image's texels from where the file keeps them: inside it (the
// library has them, whole or as an image file's bytes) or in a file
// beneath its folder.
bool Raccolta::leggi_immagine(const std::string &nome, Immagine &immagine,
                              std::string &perche) {
  if (const aiTexture *t = scena_.GetEmbeddedTexture(nome.c_str())) {
    if (!t->pcData) {
      perche = "the file holds no texels for it";
      return false;
    }
    if (t->mHeight == 0)
      return decodifica_immagine(
          reinterpret_cast<const unsigned char *>(t->pcData), t->mWidth,
          immagine, perche);
    if (t->mWidth > MAX_LATO_DECODIFICA || t->mHeight > MAX_LATO_DECODIFICA) {
      perche = "too big";
      return false;
    }
    immagine = da_bgra(reinterpret_cast<const unsigned char *>(t->pcData),
                       t->mWidth, t->mHeight);
    return true;
  }
  if (!nome.empty() && nome[0] == '*') {
    perche = "the file holds no such image";
    return false;
  }
  return leggi_immagine_accanto(cartella_, nome, immagine, perche);
}

// The texture coordinates of a mesh whose material lays an image on it
// that is shown, and the image's number; or null.
const aiVector3D *Raccolta::coordinate_tessitura(const aiMesh &mesh,
                                                 const aiMaterial *mat,
                                                 float &indice) {
  std::string nome;
  unsigned canale = 0;
  if (!immagine_del_materiale(mat, nome, canale)) return nullptr;
  if (canale >= AI_MAX_NUMBER_OF_TEXTURECOORDS ||
      !mesh.mTextureCoords[canale]) {
    immagini_.non_mostrata(nome, "its faces give no texture coordinates");
    return nullptr;
  }
  const auto leggi = [&](const std::string &n, Immagine &i, std::string &p) {
    return leggi_immagine(n, i, p);
  };
  const int k = immagini_.indice(nome, leggi);
  indice = static_cast<float>(k);
  return k >= 0 ? mesh.mTextureCoords[canale] : nullptr;
}

// A texture coordinate as the stream takes it.
float coordinata_uv(float x) {
  if (!std::isfinite(x)) return 0.0f;
  const float limite = static_cast<float>(flusso::MAX_UV);
  return x > limite ? limite : x < -limite ? -limite : x;
}

void Raccolta::aggiungi_facce(const aiMesh &mesh, std::uint32_t base,
                              bool specchio) {
  bool colori = mesh.mColors[0] != nullptr;
  const aiMaterial *mat = materiale_di(scena_, mesh);
  const bool proprio = !predefinito(mat);
  float immagine_uv = 0;
  const aiVector3D *uv = coordinate_tessitura(mesh, mat, immagine_uv);
  std::vector<float> &uv_angoli = maglia_.uv;
  // The corners before the first that shows an image show none.
  if (uv && uv_angoli.empty())
    for (std::size_t c = 0; c < maglia_.angoli.size(); ++c)
      uv_angoli.insert(uv_angoli.end(), {SENZA_UV, 0.0f, 0.0f});
  if (colori)
    colori_vertici_ = true;
  else
    materiali_propri_ = materiali_propri_ || proprio;
  // Most files are triangles: room for those at once, more as it comes.
  riserva(maglia_.angoli, 3 * std::size_t(mesh.mNumFaces));
  riserva(maglia_.inizi, mesh.mNumFaces);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace &faccia = mesh.mFaces[f];
    if (faccia.mNumIndices < 3) continue;
    if (!faccia.mIndices)
      throw ErroreFile("unreadable: a face has no corner data");
    for (unsigned k = 0; k < faccia.mNumIndices; ++k) {
      // A mirroring transform turns the outline over; undo it so that
      // every mesh keeps the file's sense of inside.
      unsigned j = faccia.mIndices[specchio ? faccia.mNumIndices - 1 - k : k];
      if (j >= mesh.mNumVertices)
        throw ErroreFile("a face names a point that does not exist");
      maglia_.angoli.push_back(base + j);
      if (uv)
        uv_angoli.insert(
            uv_angoli.end(),
            {coordinata_uv(uv[j].x), coordinata_uv(uv[j].y), immagine_uv});
      else if (!uv_angoli.empty())
        uv_angoli.insert(uv_angoli.end(), {SENZA_UV, 0.0f, 0.0f});
    }
    if (maglia_.angoli.size() > std::numeric_limits<std::uint32_t>::max() / 2)
      throw ErroreFile("too big: more corners than can be indexed");
    maglia_.chiudi_faccia();
  }
  Colore colore = diffuso(mat);
  // A colour of black beside an image stands for none (glTF 1 gives
  // either): the image shows as it is, or the faces take the slot's
  // colour when it cannot.
  const bool nero = colore.r == 0 && colore.g == 0 && colore.b == 0;
  std::string immagine;
  unsigned canale;
  if (nero && immagine_del_materiale(mat, immagine, canale)) {
    if (uv) colore = {1, 1, 1};
    tratti_.push_back({maglia_.nfacce(), colori, !uv, colore});
    return;
  }
  tratti_.push_back({maglia_.nfacce(), colori, !proprio, colore});
}

// Every face's colour, now that the faces are known to keep one: the
// material's, or none of its own where its points give theirs or the
// library's default stands for a material. A file none of whose faces
// has a colour of its own keeps no face colours at all.
void Raccolta::colora() {
  std::vector<float> &colori = maglia_.colori;
  bool propri = false;
  for (const Tratto &t : tratti_)
    propri = propri || (!t.dai_vertici && !t.predefinito);
  if (!propri) return;
  colori.reserve(3 * maglia_.nfacce());
  std::size_t f = 0;
  for (const Tratto &t : tratti_)
    for (; f < t.fine; ++f) {
      if (t.dai_vertici || t.predefinito)
        colori.insert(colori.end(), {SENZA_COLORE, 0.0f, 0.0f});
      else
        colori.insert(colori.end(),
                      {t.materiale.r, t.materiale.g, t.materiale.b});
    }
}

Maglia Raccolta::chiudi(const std::string &perche) {
  if (maglia_.nfacce() == 0 && !mesh_vista_ && !perche.empty())
    throw ErroreFile("unreadable: " + perche);
  if (maglia_.nfacce() == 0 && sciolti_.npunti() > 0)
    return std::move(sciolti_);
  if (maglia_.nfacce() == 0)
    throw ErroreFile(mesh_vista_ ? "no faces: the file has none"
                                 : "no faces: the file holds no mesh");
  if (!normali_ovunque_) maglia_.normali.clear();
  maglia_.tessiture = std::move(immagini_.immagini);
  // The file's own materials colour its faces, one of them or many; the
  // library's default leaves them the slot's colour.
  if (colori_vertici_ || materiali_propri_) colora();
  return std::move(maglia_);
}

Maglia converti(Assimp::Importer &importatore, const aiScene *scena,
                const Registro &registro, int cartella) {
  if (!scena) {
    std::string motivo = importatore.GetErrorString();
    throw ErroreFile("unreadable: " +
                     (motivo.empty() ? std::string("unknown format") : motivo));
  }
  if (registro.guasto()) throw ErroreFile(registro.guasto());
  Raccolta raccolta(*scena, cartella);
  raccolta.visita(scena->mRootNode);
  return raccolta.chiudi(registro.ultimo_errore());
}

// Keeps the handler ours: Assimp would otherwise delete it with itself.
struct ProgressoPrestato {
  Assimp::Importer &importatore;
  ProgressoPrestato(Assimp::Importer &i, Progresso &p) : importatore(i) {
    importatore.SetProgressHandler(&p);
  }
  ~ProgressoPrestato() { importatore.SetProgressHandler(nullptr); }
};

// Freeing the library's scene of a big file takes as long as one of the
// stages after it (a million faces are a million allocations), so it is
// done beside them.
std::thread liberazione;

void libera_a_parte(std::unique_ptr<Assimp::Importer> importatore) {
  fine_liberazione();
  try {
    liberazione = std::thread([i = std::move(importatore)] {});
  } catch (const std::system_error &) {
    // No thread to spare: the scene goes here and now, with importatore.
  }
}

// The scene that leggi(importatore) reads, converted, with the library's
// log listened to and its progress reported while it reads.
template <typename Leggi>
Maglia leggi_scena(flusso::Avanzamento &avanzamento, int cartella,
                   Leggi leggi) {
  auto importatore = std::make_unique<Assimp::Importer>();
  Maglia m;
  {
    Registro registro;
    prepara_importatore(*importatore);
    Progresso progresso(avanzamento);
    ProgressoPrestato prestito(*importatore, progresso);
    m = converti(*importatore, leggi(*importatore), registro, cartella);
  }
  libera_a_parte(std::move(importatore));
  return m;
}

// The library reads through accesso alone. What it was refused is said:
// in the file's error when it fails, on stderr when it goes on without.
const aiScene *leggi_con_accesso(Assimp::Importer &importatore,
                                 Accesso &accesso, const char *nome) {
  const aiScene *scena;
  {
    AccessoPrestato prestito(importatore, accesso);
    scena = importatore.ReadFile(nome, FLAG_LETTURA);
  }
  const std::vector<std::string> &rifiuti = accesso.non_aperti();
  if (!scena && !rifiuti.empty()) {
    std::string motivo = importatore.GetErrorString();
    throw ErroreFile(
        "unreadable: " + (motivo.empty() ? std::string() : motivo + "; ") +
        "not opened: " + rifiuti.front());
  }
  for (const std::string &r : rifiuti)
    std::fprintf(stderr, "not opened: %s\n", r.c_str());
  return scena;
}

}  // namespace

bool legge_ogni_formato() {
  return true;
}

Maglia leggi_libreria(const unsigned char *dati, std::size_t n,
                      const char *nome, int cartella,
                      flusso::Avanzamento &avanzamento) {
  if (n == 0 || !dati) throw ErroreFile("unreadable: the file is empty");
  Accesso accesso(dati, n, nome, cartella);
  return leggi_scena(avanzamento, cartella, [&](Assimp::Importer &importatore) {
    return leggi_con_accesso(importatore, accesso, nome);
  });
}

void fine_liberazione() {
  if (liberazione.joinable()) liberazione.join();
}

}  // namespace lettore
