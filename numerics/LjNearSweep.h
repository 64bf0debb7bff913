#pragma once
// The near pairs of a large cluster: the Lennard-Jones pair energy cut off smoothly at a
// distance rc (the same shifted form as LjCutoffObjective: V(r) - V(rc) - (r^2 - rc^2)
// dV/d(r^2) at rc below rc, zero beyond, so energy and gradient are continuous), summed
// over the pairs of a list, for the search's quench of large clusters (LjQuench.h).
//
// Why a list of blocks and not of pairs: a list of single partners needs a gather of
// three coordinates per pair, which costs several times the pair's arithmetic on the
// processors we run on; the all-pairs lane sweep (LjFastSweep.h) is fast because it
// only ever loads neighbouring slots. So the particles are sorted into a copy in which
// near particles sit in near slots (columns of a grid in x and y, each in z order, the
// columns one after the other in a snake), cut into blocks of eight slots, and each
// particle keeps the list of the blocks (at or after its own) with a slot within rc plus
// a skin of it, found among the blocks whose box comes that near (a quarter of those
// hold no such slot in the search's clusters of 1000). A block is one load per axis and
// eight pairs side by side, as in the lane sweep: at 1000 particles and rc 2 the listed
// blocks hold an eighth of all pairs, a third of them within rc. Blocks of four would
// waste less, but on the processors we run on the sweep's time goes by the blocks, not
// by their width: listing half blocks where only one half came near cut the lanes by a
// fifth and saved nothing. The tests of the build (slots against boxes, boxes against
// boxes, blocks' slots against a slot) run eight at a time as the sweep does; with them
// a build costs about two sweeps, where it cost four or more.
//
// The list is built anew (with a grid of cells, not all pairs) once a particle has moved
// by more than half the skin since the last build: until then every pair within rc is
// still in a listed block.
//
// The sums: pair (slot i, slot j > i) is computed once, in row i, as lane j mod 8. A
// row's eight lane sums of g_i are added in the lane sweep's fixed order into a sum of
// the row's own; g_j takes the pair's share at once; g_i is at the end what the rows
// before took from it plus its row sum, times 12; the energy is eight lane sums over
// all rows added in the same order. The sweep computes a block one lane at a time
// (width 1, the reference), two, four or eight at a time (the base instruction set,
// AVX2, AVX-512), each lane with the same operations in the same order, so every width
// gives the same bits (the width is LjLaneSweepWidthInUse, the seam of the lane sweep).

#include <cstddef>
#include <vector>

namespace numerics {

class LjNearSweep {
public:
    LjNearSweep(double cutoff, double skin) : cutoff_(cutoff), skin_(skin) {}

    // Energy of count particles held per axis (x in p[0 .. count-1], y from p[stride],
    // z from p[2 stride]); the gradient into g in the same layout (slots count ..
    // stride-1 of each axis are left alone).
    double evaluate(const double* p, double* g, int count, std::size_t stride);

    // The next evaluation builds the list afresh: what a sweep gives then depends only on
    // the positions, not on where an earlier list was built.
    void forgetList() { count_ = -1; }

    double cutoff() const { return cutoff_; }
    long listBuilds() const { return builds_; }
    // Blocks of eight in the list now (for benchmarks).
    std::size_t listedBlocks() const { return listed_; }

private:
    void build(const double* p, int count, std::size_t stride);

    double cutoff_, skin_;
    int count_ = -1;                 // particles at the last build
    std::vector<double> built_;      // their positions then, per axis (count_ apart)
    std::vector<int> order_;         // slot -> particle
    std::vector<int> rowStart_;      // slot i's blocks: blocks_[rowStart_[i] .. rowStart_[i+1])
    std::vector<int> blocks_;        // first slot of each listed block (a multiple of 8)
    std::size_t listed_ = 0;         // blocks_ in use
    std::vector<double> box_;        // the blocks' boxes (scratch of the build)
    std::vector<double> sorted_;     // the built positions in slot order, per axis (scratch of the build)
    std::vector<double> slots_;      // x, y, z, gx, gy, gz, row sums: 9 arrays of the padded slots
    std::size_t padded_ = 0;
    long builds_ = 0;
};

}  // namespace numerics
