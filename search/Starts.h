#pragma once
// Where the walkers of one search start, and restart after a stint without
// improvement. A provider is shared by the walkers of a search (safe to call from any
// thread); the random draws are the calling walker's own.
//
// A new kind of start (a population's offspring, a structure library on disk, ...) is
// one more StartProvider; StartChain puts it in the order the starts are tried.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "search/Coordinates.h"

namespace search {

class BestStore;

class StartProvider {
public:
    virtual ~StartProvider() = default;
    // The next start into x; false (no draw, x untouched) when this provider has no
    // more to give.
    virtual bool next(SearchRandom& random, Positions& x) = 0;
    // What the search's log calls this kind of start ("start:lattice", ...).
    virtual const char* name() const { return "start"; }
    // next, with *origin the name of the kind of start given (a provider that gives
    // several kinds, or a chain of providers, says which one).
    virtual bool nextNamed(SearchRandom& random, Positions& x, const char** origin)
    {
        if (!next(random, x)) return false;
        if (origin) *origin = name();
        return true;
    }
};

// Clusters handed out once each, in order, to whichever walker asks first: the
// table's record of N and its neighbours' records grown or cut to N, a cluster file
// the user gave. The best clusters of neighbouring sizes share their structure, so
// these starts are usually in the right funnel.
class RecordStarts : public StartProvider {
public:
    explicit RecordStarts(std::vector<Positions> starts) : starts_(std::move(starts)) {}
    bool next(SearchRandom& random, Positions& x) override;
    const char* name() const override { return "start:record"; }

private:
    std::vector<Positions> starts_;
    std::atomic<std::size_t> next_{0};
};

// N sites cut from the fcc, icosahedral and decahedral lattices around their
// symmetric centres, once each: each is the bottom of one of the three funnels an LJ
// cluster can have, and basin hopping crosses between funnels very slowly (LJ38's fcc
// funnel against the icosahedral one is the textbook case). Draws nothing.
class LatticeStarts : public StartProvider {
public:
    static constexpr int kCount = 7;
    explicit LatticeStarts(int n) : n_(n) {}
    bool next(SearchRandom& random, Positions& x) override;
    const char* name() const override { return "start:lattice"; }

private:
    const int n_;
    std::atomic<std::size_t> next_{0};
};

// Shapes handed out once each, the lowest energy first: each relaxed briefly (to a
// largest gradient component of kQuickTolerance) and ranked by that energy, shapes that
// relax to the same energy once. Draws nothing; the relaxations run once, in the first
// call (the other walkers wait for them). A family of shapes says only which they are.
class RankedShapeStarts : public StartProvider {
public:
    static constexpr double kQuickTolerance = 1e-2;
    explicit RankedShapeStarts(int n) : n_(n) {}
    bool next(SearchRandom& random, Positions& x) override;
    // The starts in the order they are handed out, with their brief relaxations' energies.
    const std::vector<Positions>& ranked();
    const std::vector<double>& rankedEnergies();

protected:
    const int n_;

private:
    // The family's shapes of n_ particles, before the relaxation.
    virtual std::vector<Positions> shapes() const = 0;
    std::once_flag once_;
    std::vector<Positions> ranked_;
    std::vector<double> energies_;
    std::atomic<std::size_t> next_{0};
};

// The shapes of large clusters (motifCluster, LatticeCuts.h: Mackay icosahedra with a
// Mackay and with an anti-Mackay overlayer, Ino and Marks decahedra and fcc truncated
// octahedra, two truncations of each of the last three), ranked. Past a few hundred
// particles the cuts of LatticeStarts are far from any of these shapes' energies (their
// surfaces are ragged), and a walk from a cut seldom reaches the shape in its funnel: LJ1000's
// Mackay icosahedron with an overlayer filled by energy relaxes 40 below the search's
// best after thirty steps from the cuts.
class MotifStarts : public RankedShapeStarts {
public:
    using RankedShapeStarts::RankedShapeStarts;
    const char* name() const override { return "start:motif"; }

private:
    std::vector<Positions> shapes() const override;
};

// The tetrahedral packings of the Leary tetrahedron (tetrahedralCluster, LatticeCuts.h:
// the smallest that holds N and the next), ranked. LJ98's structure is one of them, in
// a funnel of its own: walks from the icosahedral, decahedral and fcc cuts stay in
// theirs, 0.0224 above it.
class TetrahedralStarts : public RankedShapeStarts {
public:
    static constexpr int kCount = 2;
    using RankedShapeStarts::RankedShapeStarts;
    const char* name() const override { return "start:tetrahedral"; }

private:
    std::vector<Positions> shapes() const override;
};

// Restarts without end: one draw picks the best so far, a lattice cut around a
// shifted centre (one draw for the lattice, three for the centre) or a random cluster
// (when the pick is the best and there is none yet, a random cluster too).
class RestartStarts : public StartProvider {
public:
    RestartStarts(int n, const BestStore& best) : n_(n), best_(best) {}
    bool next(SearchRandom& random, Positions& x) override;
    const char* name() const override { return "start:restart"; }
    // "start:best", "start:lattice" or "start:random", as the draw picked.
    bool nextNamed(SearchRandom& random, Positions& x, const char** origin) override;

private:
    const int n_;
    const BestStore& best_;
};

// A random cluster every time, without end: the starts of plain basin hopping.
class RandomStarts : public StartProvider {
public:
    explicit RandomStarts(int n) : n_(n) {}
    bool next(SearchRandom& random, Positions& x) override;
    const char* name() const override { return "start:random"; }

private:
    const int n_;
};

// Providers tried in order: each start comes from the first that still has one. The
// last should never run out (RestartStarts, RandomStarts); if all do, next is false.
class StartChain : public StartProvider {
public:
    StartChain& then(std::unique_ptr<StartProvider> provider);
    bool next(SearchRandom& random, Positions& x) override;
    bool nextNamed(SearchRandom& random, Positions& x, const char** origin) override;

private:
    std::vector<std::unique_ptr<StartProvider>> providers_;
};

}  // namespace search
