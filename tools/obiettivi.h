// The figures the built-in surface is made to, and how its volume and area
// are measured. The cage fit aims the cage at them; the generator's bend
// then meets them exactly.
#ifndef OBIETTIVI_H
#define OBIETTIVI_H

#include "superficie_cc.h"

struct Obiettivi {
  double estremo_xy;        // outermost points on the x and y axes
  double estremo_z;         // outermost points on the z axis
  double apertura;          // the opening's reach along the x axis
  double altezza_apertura;  // the opening's reach along the z axis
  double tubo;              // the +x ring's half-width where z = 0
  double volume;
  double area;
};

constexpr Obiettivi OBIETTIVI = {4.43106,  2.99,   2.50391, 1.01,
                                 0.956597, 106.44, 201.88};

struct VolumeArea {
  double volume, area;
};

// Enclosed volume and area of n triangles of the points p, wound inwards,
// and, where the arrays are given, their gradients by point (which must
// start at zero).
inline VolumeArea volume_e_area(const Vettore *p, const int (*t)[3], int n,
                                Vettore *g_volume = nullptr,
                                Vettore *g_area = nullptr) {
  VolumeArea m = {0, 0};
  for (int k = 0; k < n; k++) {
    const int *v = t[k];
    const Vettore a = p[v[0]], b = p[v[1]], c = p[v[2]];
    // Wound inwards: the enclosed volume is minus the signed one.
    m.volume -= a.dot(b.cross(c)) / 6;
    const Vettore normale = (b - a).cross(c - a);
    m.area += normale.norm() / 2;
    if (g_volume) {
      g_volume[v[0]] -= b.cross(c) / 6;
      g_volume[v[1]] -= c.cross(a) / 6;
      g_volume[v[2]] -= a.cross(b) / 6;
    }
    if (g_area) {
      const Vettore u = normale.normalized();
      g_area[v[0]] += (b - c).cross(u) / 2;
      g_area[v[1]] += (c - a).cross(u) / 2;
      g_area[v[2]] += (a - b).cross(u) / 2;
    }
  }
  return m;
}

#endif
