// The built-in surface as a Catmull-Clark subdivision surface: the cage of
// two crossed rings, two rounds of subdivision, and the limit positions and
// normals of the finest net. Shared by the generator and the cage fit.
//
// The cage has 64 points and 68 quads: two junction blocks on the z axis,
// each kept as its upper and lower quad only, joined by four arms (the
// half-rings towards +x, +y, -x, -y), each a square tube of four segments.
// Two rounds give 1088 quads on 1084 points; every quad becomes two
// triangles, so the surface has 2176 triangles.
#ifndef SUPERFICIE_CC_H
#define SUPERFICIE_CC_H

#include <Eigen/Dense>
#include <cmath>

using Vettore = Eigen::Vector3d;

constexpr int PUNTI_MAX = 1084;  // points of the finest net
constexpr int QUAD_MAX = 1088;   // quads of the finest net
constexpr int LATI_MAX = 2176;   // edges of the finest net
constexpr int VALENZA_MAX = 8;   // no point of any net has more edges

// A quad net whose quads run the same way round, seen from inside.
struct Rete {
  int npunti;
  int nquad;
  Vettore p[PUNTI_MAX];
  int q[QUAD_MAX][4];
};

// The free values of the cage once its symmetry is used: the junction's
// upper quad (+-ao, +-ao, zo) and lower quad (+-ai, +-ai, zi); the +x arm's
// cross-section above z = 0, inner pair (xi1, +-wi1, zi1) and outer pair
// (xo1, +-wo1, zo1); its cross-section at z = 0, inner (xi2, +-wi2, 0) and
// outer (xo2, +-wo2, 0). The section below z = 0 mirrors the upper one and
// the other arms are quarter turns of this one.
struct Gabbia {
  double ao, ai, zo, zi;
  double xi1, zi1, wi1, xo1, zo1, wo1;
  double xi2, wi2, xo2, wo2;
};

inline int aggiungi_punto(Rete &r, const Vettore &v) {
  r.p[r.npunti] = v;
  return r.npunti++;
}

inline void aggiungi_quad(Rete &r, int a, int b, int c, int d) {
  int *q = r.q[r.nquad++];
  q[0] = a;
  q[1] = b;
  q[2] = c;
  q[3] = d;
}

// Builds the cage already wound towards the inside of the solid, so that
// subdivision, triangles and normals all agree without a later reversal.
inline Rete costruisci_gabbia(const Gabbia &g) {
  Rete r;
  r.npunti = 0;
  r.nquad = 0;
  // Junction corner k lies at the angle 45 + 90 k degrees.
  const double sx[4] = {1, -1, -1, 1};
  const double sy[4] = {1, 1, -1, -1};
  int alto_su[4], alto_giu[4], basso_su[4], basso_giu[4];
  for (int k = 0; k < 4; k++)
    alto_su[k] = aggiungi_punto(r, Vettore(sx[k] * g.ao, sy[k] * g.ao, g.zo));
  for (int k = 0; k < 4; k++)
    alto_giu[k] = aggiungi_punto(r, Vettore(sx[k] * g.ai, sy[k] * g.ai, g.zi));
  for (int k = 0; k < 4; k++)
    basso_su[k] = aggiungi_punto(r, Vettore(sx[k] * g.ai, sy[k] * g.ai, -g.zi));
  for (int k = 0; k < 4; k++)
    basso_giu[k] =
        aggiungi_punto(r, Vettore(sx[k] * g.ao, sy[k] * g.ao, -g.zo));
  aggiungi_quad(r, alto_su[3], alto_su[2], alto_su[1], alto_su[0]);
  aggiungi_quad(r, alto_giu[0], alto_giu[1], alto_giu[2], alto_giu[3]);
  aggiungi_quad(r, basso_su[3], basso_su[2], basso_su[1], basso_su[0]);
  aggiungi_quad(r, basso_giu[0], basso_giu[1], basso_giu[2], basso_giu[3]);

  // The four lines of a tube: outer -, outer +, inner +, inner - (the sign
  // is the side of the ring's plane), each from the upper junction through
  // three cross-sections to the lower one.
  const double x[4][3] = {{g.xo1, g.xo2, g.xo1},
                          {g.xo1, g.xo2, g.xo1},
                          {g.xi1, g.xi2, g.xi1},
                          {g.xi1, g.xi2, g.xi1}};
  const double w[4][3] = {{-g.wo1, -g.wo2, -g.wo1},
                          {g.wo1, g.wo2, g.wo1},
                          {g.wi1, g.wi2, g.wi1},
                          {-g.wi1, -g.wi2, -g.wi1}};
  const double z[4][3] = {{g.zo1, 0, -g.zo1},
                          {g.zo1, 0, -g.zo1},
                          {g.zi1, 0, -g.zi1},
                          {g.zi1, 0, -g.zi1}};
  for (int braccio = 0; braccio < 4; braccio++) {
    // Exact quarter turns: the other arms must be exact images of this one.
    const double c[4] = {1, 0, -1, 0};
    const double s[4] = {0, 1, 0, -1};
    const int meno = (braccio + 3) % 4, piu = braccio;
    int linea[4][5];
    linea[0][0] = alto_su[meno];
    linea[1][0] = alto_su[piu];
    linea[2][0] = alto_giu[piu];
    linea[3][0] = alto_giu[meno];
    linea[0][4] = basso_giu[meno];
    linea[1][4] = basso_giu[piu];
    linea[2][4] = basso_su[piu];
    linea[3][4] = basso_su[meno];
    for (int sez = 0; sez < 3; sez++)
      for (int l = 0; l < 4; l++) {
        const double px = x[l][sez], py = w[l][sez];
        linea[l][sez + 1] = aggiungi_punto(
            r, Vettore(c[braccio] * px - s[braccio] * py,
                       s[braccio] * px + c[braccio] * py, z[l][sez]));
      }
    for (int seg = 0; seg < 4; seg++)
      for (int l = 0; l < 4; l++) {
        const int l2 = (l + 1) % 4;
        aggiungi_quad(r, linea[l][seg], linea[l2][seg], linea[l2][seg + 1],
                      linea[l][seg + 1]);
      }
  }
  return r;
}

// Edges of a net, numbered in the order the quads first meet them.
struct Lati {
  int nlati;
  int estremi[LATI_MAX][2];
  int quad[LATI_MAX][2];  // the two quads that share the edge
  int nvicini[PUNTI_MAX];
  int vicino[PUNTI_MAX][VALENZA_MAX];
  int lato[PUNTI_MAX][VALENZA_MAX];
};

inline int trova_lato(const Lati &l, int a, int b) {
  for (int k = 0; k < l.nvicini[a]; k++)
    if (l.vicino[a][k] == b) return l.lato[a][k];
  return -1;
}

inline void elenca_lati(const Rete &r, Lati &l) {
  l.nlati = 0;
  for (int v = 0; v < r.npunti; v++) l.nvicini[v] = 0;
  for (int f = 0; f < r.nquad; f++)
    for (int k = 0; k < 4; k++) {
      const int a = r.q[f][k], b = r.q[f][(k + 1) % 4];
      int e = trova_lato(l, a, b);
      if (e < 0) {
        e = l.nlati++;
        l.estremi[e][0] = a;
        l.estremi[e][1] = b;
        l.quad[e][0] = f;
        l.quad[e][1] = -1;
        l.vicino[a][l.nvicini[a]] = b;
        l.lato[a][l.nvicini[a]++] = e;
        l.vicino[b][l.nvicini[b]] = a;
        l.lato[b][l.nvicini[b]++] = e;
      } else {
        l.quad[e][1] = f;
      }
    }
}

// One round of Catmull-Clark. The new points are numbered old points first,
// then one per edge, then one per quad; each quad's four children keep its
// corner order, child k holding the old corner k at its own corner k.
inline Rete suddividi(const Rete &a) {
  Lati l;
  elenca_lati(a, l);
  const int n = a.npunti, ne = l.nlati;
  Vettore centro[QUAD_MAX];
  for (int f = 0; f < a.nquad; f++)
    centro[f] =
        (a.p[a.q[f][0]] + a.p[a.q[f][1]] + a.p[a.q[f][2]] + a.p[a.q[f][3]]) / 4;
  Rete b;
  b.npunti = n + ne + a.nquad;
  b.nquad = 0;
  for (int v = 0; v < n; v++) {
    const int k = l.nvicini[v];
    Vettore medi_lati = Vettore::Zero(), medi_quad = Vettore::Zero();
    for (int j = 0; j < k; j++) {
      const int e = l.lato[v][j];
      medi_lati += (a.p[l.estremi[e][0]] + a.p[l.estremi[e][1]]) / 2;
    }
    int nq = 0;
    for (int f = 0; f < a.nquad; f++)
      for (int c = 0; c < 4; c++)
        if (a.q[f][c] == v) {
          medi_quad += centro[f];
          nq++;
        }
    medi_lati /= k;
    medi_quad /= nq;
    b.p[v] = (medi_quad + 2 * medi_lati + (k - 3) * a.p[v]) / k;
  }
  for (int e = 0; e < ne; e++)
    b.p[n + e] = (a.p[l.estremi[e][0]] + a.p[l.estremi[e][1]] +
                  centro[l.quad[e][0]] + centro[l.quad[e][1]]) /
                 4;
  for (int f = 0; f < a.nquad; f++) b.p[n + ne + f] = centro[f];
  for (int f = 0; f < a.nquad; f++) {
    const int *q = a.q[f];
    int m[4];
    for (int k = 0; k < 4; k++) m[k] = n + trova_lato(l, q[k], q[(k + 1) % 4]);
    const int c = n + ne + f;
    aggiungi_quad(b, q[0], m[0], c, m[3]);
    aggiungi_quad(b, m[0], q[1], m[1], c);
    aggiungi_quad(b, c, m[1], q[2], m[2]);
    aggiungi_quad(b, m[3], c, m[2], q[3]);
  }
  return b;
}

// The net of the built-in surface: the cage after two rounds.
inline Rete rete_fine(const Gabbia &g) {
  return suddividi(suddividi(costruisci_gabbia(g)));
}

// Positions and unit normals of the points of a net.
struct Superficie {
  Vettore posizione[PUNTI_MAX];
  Vettore normale[PUNTI_MAX];
};

// Limit position and unit limit normal of every point of the net. The ring
// around a point is walked the way its quads run, so the normal points to
// the side the quads face: into the solid.
//
// The masks are the published ones for Catmull-Clark limit points: with k
// edges at the point, edge neighbours e_i and diagonal neighbours f_i
// (f_i between e_i and e_i+1), the limit position is
// (k^2 p + 4 sum e_i + sum f_i) / (k (k + 5)) (Halstead, Kass and DeRose,
// 1993), and the two tangents are sum A cos(2 pi i / k) e_i +
// (cos(2 pi i / k) + cos(2 pi (i + 1) / k)) f_i and the same with sin, with
// A = 1 + cos(2 pi / k) + cos(pi / k) sqrt(2 (9 + cos(2 pi / k))), as Loop
// and Schaefer (2008) write them. At k = 4 they are the bicubic B-spline's
// own; on this cage they give the same limits from the cage, from the
// first and from the second net, to 2e-15.
inline Superficie limite(const Rete &r) {
  int quanti[PUNTI_MAX];
  int angolo[PUNTI_MAX][VALENZA_MAX];  // quad * 4 + corner
  for (int v = 0; v < r.npunti; v++) quanti[v] = 0;
  for (int f = 0; f < r.nquad; f++)
    for (int c = 0; c < 4; c++) {
      const int v = r.q[f][c];
      angolo[v][quanti[v]++] = f * 4 + c;
    }
  Superficie s;
  for (int v = 0; v < r.npunti; v++) {
    const int k = quanti[v];
    int lato[VALENZA_MAX], diagonale[VALENZA_MAX];
    int attuale = angolo[v][0];
    for (int i = 0; i < k; i++) {
      const int *q = r.q[attuale / 4], c = attuale % 4;
      lato[i] = q[(c + 1) % 4];
      diagonale[i] = q[(c + 2) % 4];
      const int dopo = q[(c + 3) % 4];
      for (int j = 0; j < k; j++) {
        const int *g = r.q[angolo[v][j] / 4];
        if (g[(angolo[v][j] % 4 + 1) % 4] == dopo) attuale = angolo[v][j];
      }
    }
    Vettore somma = double(k) * k * r.p[v];
    for (int i = 0; i < k; i++) somma += 4 * r.p[lato[i]] + r.p[diagonale[i]];
    s.posizione[v] = somma / (k * (k + 5.0));
    const double t = 2 * M_PI / k;
    const double a =
        1 + std::cos(t) + std::cos(t / 2) * std::sqrt(2 * (9 + std::cos(t)));
    Vettore t1 = Vettore::Zero(), t2 = Vettore::Zero();
    for (int i = 0; i < k; i++) {
      t1 += a * std::cos(i * t) * r.p[lato[i]] +
            (std::cos(i * t) + std::cos((i + 1) * t)) * r.p[diagonale[i]];
      t2 += a * std::sin(i * t) * r.p[lato[i]] +
            (std::sin(i * t) + std::sin((i + 1) * t)) * r.p[diagonale[i]];
    }
    s.normale[v] = t1.cross(t2).normalized();
  }
  return s;
}

// Each quad (a, b, c, d) is cut into (a, b, d) and (b, c, d); a quad cut
// the other way is first turned to (b, c, d, a).
inline void taglia(const int *q, bool gira, int t[2][3]) {
  const int s = gira ? 1 : 0;
  const int a = q[s], b = q[(s + 1) % 4], c = q[(s + 2) % 4],
            d = q[(s + 3) % 4];
  t[0][0] = a;
  t[0][1] = b;
  t[0][2] = d;
  t[1][0] = b;
  t[1][1] = c;
  t[1][2] = d;
}

// The triangles of the net, quad f giving triangles 2 f and 2 f + 1, cut
// the other way where girato[f] (nowhere when girato is null).
inline void triangoli(const Rete &r, const bool *girato, int (*t)[3]) {
  for (int f = 0; f < r.nquad; f++)
    taglia(r.q[f], girato && girato[f], t + 2 * f);
}

#endif
