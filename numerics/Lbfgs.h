#pragma once
// Limited-memory quasi-Newton minimisation (L-BFGS) for the cluster energies: the
// direction comes from the last few steps and gradient changes (two-loop recursion), each
// step is capped so that no coordinate moves more than maxStep, and a step that raises
// the energy by more than maxRise is halved until it does not. Minimisation stops when
// the largest gradient component is at most gradientTolerance.
//
// The energy landscapes of Lennard-Jones clusters are smooth and stiff at short range; a
// capped step with a tolerance for a tiny energy rise needs about one evaluation per
// iteration, where an exact line search would spend several.

#include <functional>
#include <vector>

namespace numerics {

// Energy at x, gradient into g (both n values).
using LbfgsObjective = std::function<double(const double* x, double* g)>;

struct LbfgsSettings {
    int memory = 8;                    // step pairs kept
    double gradientTolerance = 1e-5;   // stop: largest |g_k| at most this
    int maxIterations = 20000;
    double maxStep = 0.3;              // largest change of one coordinate in one step
    double maxRise = 1e-4;             // energy rise a step may bring
};

struct LbfgsResult {
    double energy = 0.0;
    double largestGradient = 0.0;      // largest |g_k| at the final point
    int iterations = 0;
    long evaluations = 0;
    bool converged = false;            // largestGradient <= gradientTolerance
};

// Working storage, reused from one minimisation to the next (one per thread).
class Lbfgs {
public:
    // Minimises from x (n values), leaving the final point in x and its gradient in g
    // (resized to n).
    LbfgsResult minimise(int n, double* x, std::vector<double>& g, const LbfgsObjective& objective,
                         const LbfgsSettings& settings);

private:
    std::vector<double> s_, y_, rho_, alpha_, sy_, yy_, d_, xNew_, gNew_;
};

// Largest absolute value of v[0..n-1].
double largestComponent(int n, const double* v);

}  // namespace numerics
