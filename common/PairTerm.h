#pragma once
// The Lennard-Jones pair term in the programs' length unit (pair minimum -1 at r = 1),
// V(r) = r^-12 - 2 r^-6, written once for every loop of the programs: the viewer's
// energy and probe energy, the energy of plain positions, clustertool's search and its
// relaxations, and kelvix's sweeps. Each is a few inline operations in a fixed order, so
// every caller rounds the same way; where a loop sums or scales the terms in an order of
// its own, that loop says why.
//
// It lives in common/ because that is the one folder below both the cluster (cluster/, the
// viewer's side) and numerics/ (kelvix and clustertool): neither has to link the other
// to share it, and kelvix still links no object code of the viewer's.
//
// The templates take a double or a vector of doubles (the lanes of a sweep); each lane
// then performs exactly the scalar operations. No fused multiply-add: numerics/,
// minimizer/ and the batch probe energy are compiled with -ffp-contract=off, the other
// callers for an instruction set without it, so the same term gives the same bits in
// every library.

#include <type_traits>

namespace common {

// Always inlined where the compiler allows it, so the lanes of a sweep never cross a
// call (a vector argument would go through memory, and a sweep built for AVX would call
// a copy built without it).
#if defined(__GNUC__)
#define PAIR_TERM_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#else
#define PAIR_TERM_INLINE inline
#endif

// h = r^-6 from the squared distance: t = 1 / r2, then (t t) t.
template <class Real>
PAIR_TERM_INLINE Real ljInverseSixth(Real r2)
{
    static_assert(!std::is_integral<Real>::value, "a squared distance is a real number");
    const Real t = 1.0 / r2;
    return t * t * t;
}

// V from h = r^-6: h h - 2 h.
template <class Real>
PAIR_TERM_INLINE Real ljEnergyOfInverseSixth(Real h)
{
    static_assert(!std::is_integral<Real>::value, "h is a real number");
    return h * h - 2.0 * h;
}

// V from the squared distance.
template <class Real>
PAIR_TERM_INLINE Real ljPairEnergy(Real r2)
{
    return ljEnergyOfInverseSixth(ljInverseSixth(r2));
}

// The pair's slope for the gradient sums of the sweeps: c = (h - h h) / r2, one sixth of
// dV/d(r2). The pair adds c (xi - xj) to particle i's sum and takes it from j's; the sums
// are multiplied by 12 at the end.
template <class Real>
PAIR_TERM_INLINE Real ljPairSlope(Real h, Real r2)
{
    return (h - h * h) / r2;
}

// The same slope with one multiplication by t = 1 / r2 for the division: (h - h h) t.
// It differs from ljPairSlope in the last bits; for the sweeps that only move the
// coordinates faster (numerics/LjFastSweep.h), never for a result that is written.
template <class Real>
PAIR_TERM_INLINE Real ljPairSlopeFast(Real h, Real t)
{
    return (h - h * h) * t;
}

// The viewer's own rounding of the same slope, (r^6 - 1) / (r^8 r^6) = r^-8 - r^-14 from
// s = r2^3. It differs from ljPairSlope in the last bits; the gradient norm the viewer
// reports (and every copy that must print the same "|g|") keeps this form.
PAIR_TERM_INLINE double ljViewerPairSlope(double r2)
{
    const double s = r2 * r2 * r2;
    return (s - 1.0) / (r2 * r2 * r2 * r2 * s);
}

}  // namespace common

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef PAIR_TERM_INLINE
