// Small glTF files written by the tests: a mesh's points, texture
// coordinates and triangles in one buffer inside the file, and a material
// of a colour and an image, or none.
#ifndef GLTF_PROVA_H
#define GLTF_PROVA_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace prova {

// testo_gltf writes the lists unchecked, so they must agree: three floats a point in posizioni,
// two a point in uv, and indices in triangoli that count points from 0.
struct GltfProva {
  std::vector<float> posizioni;  // x, y, z of every point
  std::vector<float> uv;         // u, v of every point, or empty
  std::vector<std::uint32_t> triangoli;
  // The material's base colour; none: the file names no material.
  std::optional<std::vector<float>> colore;
  std::string immagine;  // the base colour image's URI, or empty
};

// Packs three bytes at a time into 24 bits and cuts those into four 6-bit digits; an = stands for
// each byte the last group lacks. The single byte 0x4d gives v = 0x4d0000, digits 19 and 16, hence
// TQ==.
inline std::string base64(const std::vector<unsigned char> &b) {
  static const char A[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    std::uint32_t v = std::uint32_t(b[i]) << 16;
    if (i + 1 < b.size()) v |= std::uint32_t(b[i + 1]) << 8;
    if (i + 2 < b.size()) v |= b[i + 2];
    s += A[v >> 18 & 63];
    s += A[v >> 12 & 63];
    s += i + 1 < b.size() ? A[v >> 6 & 63] : '=';
    s += i + 2 < b.size() ? A[v & 63] : '=';
  }
  return s;
}

template <typename T>
void accoda(std::vector<unsigned char> &b, const std::vector<T> &v) {
  const std::size_t n = b.size();
  b.resize(n + v.size() * sizeof(T));
  // With v empty, b[n] would lie past the end, so nothing is copied; an absent uv list takes this
  // path.
  if (!v.empty()) std::memcpy(&b[n], v.data(), v.size() * sizeof(T));
}

// std::to_string writes six decimals: {1, 0.5} gives [1.000000,0.500000].
inline std::string lista(const std::vector<float> &v) {
  std::string s = "[";
  for (std::size_t i = 0; i < v.size(); ++i)
    s += (i ? "," : "") + std::to_string(v[i]);
  return s + "]";
}

inline std::string testo_gltf(const GltfProva &g) {
  const std::size_t punti = g.posizioni.size() / 3;
  std::vector<float> minimo(3, 1e30f), massimo(3, -1e30f);
  for (std::size_t i = 0; i < g.posizioni.size(); ++i) {
    minimo[i % 3] = std::min(minimo[i % 3], g.posizioni[i]);
    massimo[i % 3] = std::max(massimo[i % 3], g.posizioni[i]);
  }
  std::vector<unsigned char> b;
  // Every element is 4 bytes wide, so each list starts at a multiple of 4 whatever precedes it.
  // The tetrahedron takes bytes 0 to 47 for its points and 48 to 95 for its indices.
  accoda(b, g.posizioni);
  const std::size_t fine_posizioni = b.size();
  accoda(b, g.uv);
  const std::size_t fine_uv = b.size();
  accoda(b, g.triangoli);
  const auto vista = [](std::size_t inizio, std::size_t fine) {
    return "{\"buffer\":0,\"byteOffset\":" + std::to_string(inizio) +
           ",\"byteLength\":" + std::to_string(fine - inizio) + "}";
  };
  // The triangles are view 1 although they lie last in the buffer: the optional uv view is listed
  // last, so views 0 and 1 keep their numbers with or without it.
  std::string viste =
      vista(0, fine_posizioni) + "," + vista(fine_uv, b.size()) +
      (g.uv.empty() ? "" : "," + vista(fine_posizioni, fine_uv));
  std::string accessori =
      "{\"bufferView\":0,\"componentType\":5126,\"count\":" +
      std::to_string(punti) + ",\"type\":\"VEC3\",\"min\":" + lista(minimo) +
      ",\"max\":" + lista(massimo) +
      "},{\"bufferView\":1,\"componentType\":5125,\"count\":" +
      std::to_string(g.triangoli.size()) + ",\"type\":\"SCALAR\"}";
  std::string attributi = "\"POSITION\":0";
  if (!g.uv.empty()) {
    accessori += ",{\"bufferView\":2,\"componentType\":5126,\"count\":" +
                 std::to_string(punti) + ",\"type\":\"VEC2\"}";
    attributi += ",\"TEXCOORD_0\":2";
  }
  std::string primitiva =
      "{\"attributes\":{" + attributi + "},\"indices\":1,\"mode\":4";
  std::string materiali;
  // An image is written only along with a colour: while colore is unset, immagine has no effect.
  if (g.colore) {
    primitiva += ",\"material\":0";
    materiali =
        ",\"materials\":[{\"name\":\"proprio\",\"pbrMetallicRoughness\":{"
        "\"baseColorFactor\":" +
        lista(*g.colore);
    if (!g.immagine.empty()) materiali += ",\"baseColorTexture\":{\"index\":0}";
    materiali += ",\"metallicFactor\":0}}]";
    if (!g.immagine.empty())
      materiali += ",\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" +
                   g.immagine + "\"}]";
  }
  primitiva += "}";
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{"
         "\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{"
         "\"primitives\":[" +
         primitiva + "]}]" + materiali +
         ",\"buffers\":[{\"byteLength\":" + std::to_string(b.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + base64(b) +
         "\"}],\"bufferViews\":[" + viste + "],\"accessors\":[" + accessori +
         "]}\n";
}

// A tetrahedron about the origin.
inline GltfProva tetraedro_gltf() {
  GltfProva g;
  g.posizioni = {1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1};
  // Each edge is run once in either direction, 0 to 2 in the first triangle and 2 to 0 in the
  // third, so the surface is closed and its triangles agree in orientation.
  g.triangoli = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  return g;
}

}  // namespace prova

#endif
