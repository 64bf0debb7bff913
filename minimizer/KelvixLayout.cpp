// Text layouts of the minimizer (see KelvixLayout.h).
#include "minimizer/KelvixLayout.h"

#include "minimizer/FortranFormat.h"
#include "minimizer/KelvixLimits.h"

namespace minimizer {

// relax also prints this as pass 0, before any minimisation, with the preset info 5 and change
// 100.
std::string traceLine(int pass, int particleCount, double energy, int info, double energyChange)
{
    return " V->" + formatInteger(pass, 2) + " PTS->" + formatInteger(particleCount, 4) +
           " F*->" + formatGeneral(energy, 18, 11) + " INFO->" + formatInteger(info, 2) +
           " DF=" + formatGeneral(energyChange, 18, 11) + "\n";
}

// Shared by the console trace and the written file, so a change here alters both.
std::string counterLines(int evalF, int evalGradF)
{
    return formatInteger(evalF, 6) + "  tot.eval.f\n" + formatInteger(evalGradF, 6) +
           "  tot.eval.grad.f\n";
}

std::string passOutputFileName(const std::string& inputName, int particleCount, int pass)
{
    // takeBack in KelvixProgram.cpp tests the same limit to choose between restoring the input and
    // removing pass files; the two must agree.
    if (particleCount < kKelvixPassFilesFrom) return inputName;
    return "da" + formatIntegerZeroPadded(particleCount, 4) + "." + formatIntegerZeroPadded(pass + 11, 3);
}

}  // namespace minimizer
