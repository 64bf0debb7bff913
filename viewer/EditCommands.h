#pragma once
// Operations shared by the edit-mode tables and the dispatcher: the rotation key rule,
// the shell switches, the index ranges of a shell and the probe-sphere drift.

#include "view/ViewState.h"

namespace viewer {

// ---- rotation key rule --------------------------------------------------------------
// Decreasing wraps only when the angle becomes negative (0 stays 0), increasing only
// when it exceeds 360 (360 stays 360), so angles stay in [0, 360].
inline void turnDown(float& angle, float step)
{
    angle -= step;
    if (angle < 0) angle += 360;
}

inline void turnUp(float& angle, float step)
{
    angle += step;
    if (angle > 360) angle -= 360;
}

// ---- index ranges of a shell ----------------------------------------------------------
// The particles of a Mackay-like cluster are stored shell by shell: particle 0 at the
// centre, then per shell c a block of 10c^2 + 2 particles (the IC range) followed by a
// further block (the FC range). Both ranges are half-open [in, fi) and follow from c
// alone, in integers with divisions truncating toward zero (shells <= 0 included).
struct ShellRange {
    int in;
    int fi;
};

// Computed in 64 bits and saturated to int, so a shell number pushed far out by the
// keys gives out-of-range bounds (never applied) instead of an overflow. Beyond a
// million shells every bound is far outside int anyway, so the shell is clamped there.
inline long long shellSumS(long long k) { return (k * (k * (2 * k + 3) + 1)) / 6; }   // k(k+1)(2k+1)/6
inline long long shellSumQ(long long k) { return shellSumS(k) + (k * (k + 1)) / 2; }  // k(k+1)(k+2)/3

inline int saturateToInt(long long x)
{
    return x > 2147483647LL ? 2147483647 : (x < -2147483647LL - 1 ? -2147483647 - 1 : static_cast<int>(x));
}

inline long long clampShell(int shell)
{
    return shell > 1000000 ? 1000000 : (shell < -1000000 ? -1000000 : shell);
}

inline ShellRange icRange(int shell)
{
    const long long c = clampShell(shell);
    const long long in = (c > 2 ? 10 * shellSumQ(c - 2) : 0) + 2 * (c - 1) + 10 * shellSumS(c - 1) + 1;
    const long long fi = c > 0 ? in + (10 * c * c + 2) : in + 1;
    return {saturateToInt(in), saturateToInt(fi)};
}

inline ShellRange fcRange(int shell)
{
    const long long c = clampShell(shell);
    const long long fi = (c > 1 ? 10 * shellSumQ(c - 1) : 0) + 2 * c + 10 * shellSumS(c) + 1;
    return {icRange(shell).fi, saturateToInt(fi)};
}

// A range is applied only when it lies inside the cluster's N particles.
inline bool rangeFits(const ShellRange& r, int n) { return 0 <= r.in && r.in <= n && r.fi <= n; }

// ---- shell and range switches (current cluster; nothing without one) ---------------------
void switchShellOff(view::ViewState& v);   // every particle with capa == shellMax off
void switchShellOn(view::ViewState& v);    // ... on
void switchFCRange(view::ViewState& v, int c, int on);
void switchICRange(view::ViewState& v, int c, int on);
void switchFCRangesBelow(view::ViewState& v);   // FC ranges of shells 2 .. shellMax-1 off

// ---- probe sphere ------------------------------------------------------------------------
// Moves the sphere centre by k (+1 or -1) times the drift step, then applies the sphere.
void driftProbeSphere(view::ViewState& v, int k);

}  // namespace viewer
