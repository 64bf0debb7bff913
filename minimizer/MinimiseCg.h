#pragma once
// Restarted conjugate-gradient minimisation: Shanno's memoryless quasi-Newton method
// with Beale restarts and Powell's restart test, with these changes of our own: the
// line search gives up when the step length alpha itself falls to acc; five trial
// values in a row that move by no more than eps end the run (code 4); a trial past a
// maximum halves alpha; a zero search direction counts as converged; the line-search
// constants are single-precision values, and the trial value kept for the stagnation
// test and the vector v of the second update are rounded to single precision.

// Objective: f and g (n values) at x.

namespace minimizer {

using CgObjective = void (*)(int n, const double* x, double& f, double* g);

// Exit codes of MinimiseCg.
enum CgExit {
    kCgConverged = 0,        // |g|^2 <= eps^2 max(1, |x|^2), or a zero search direction
    kCgBudgetExceeded = 1,   // more than maxEval objective calls
    kCgLineSearchFailed = 2, // alpha fell to acc or below
    kCgNotDescent = 3,       // the new direction has a positive slope
    kCgStagnation = 4,       // five trials in a row within eps of the previous one
};

// Minimises from x. On return x, f and g are the last point evaluated (the best point
// only for code 0), evalCount the objective calls counted so far, iterCount the search
// directions started and info the exit code. work holds 5n + 2 doubles. The objective
// is called once at the start and once per line-search trial, so with maxEval = 100 at
// most 101 times.
void MinimiseCg(CgObjective objective, int n, double* x, double& f, double* g,
                int& evalCount, int& iterCount, double eps, int& info, int maxEval,
                double* work, double acc);

}  // namespace minimizer
