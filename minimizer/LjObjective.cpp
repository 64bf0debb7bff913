// kelvix's counted objective (see LjObjective.h) on the sweeps of numerics/.
#include "minimizer/LjObjective.h"

namespace minimizer {

using numerics::LjEnergyGradientScratch;
using numerics::LjSweepEnergy;
using numerics::LjSweepGradient;
using numerics::LjSweepScratch;

int totEvalF = 0;
int totEvalGradF = 0;

void LjEnergy(int n, const double* x, double& f)
{
    ++totEvalF;
    f = LjSweepEnergy(n, x);
}

void LjGradient(int n, const double* x, double* g)
{
    ++totEvalGradF;
    LjSweepGradient(n, x, g);
}

void LjEnergyGradientTwoSweep(int n, const double* x, double& f, double* g)
{
    LjEnergy(n, x, f);
    LjGradient(n, x, g);
}

void LjEnergyGradient(int n, const double* x, double& f, double* g)
{
    // Sized by the first call and kept for the whole run, as the program evaluates one
    // cluster many times.
    static LjSweepScratch scratch;
    ++totEvalF;
    ++totEvalGradF;
    LjEnergyGradientScratch(n, x, f, g, scratch);
}

}  // namespace minimizer
