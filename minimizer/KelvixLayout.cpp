// Text layouts of the minimizer (see KelvixLayout.h).
#include "minimizer/KelvixLayout.h"

#include "minimizer/FortranFormat.h"

std::string traceLine(int pass, int particleCount, double energy, int info, double energyChange)
{
    return " V->" + formatInteger(pass, 2) + " PTS->" + formatInteger(particleCount, 4) +
           " F*->" + formatGeneral(energy, 18, 11) + " INFO->" + formatInteger(info, 2) +
           " DF=" + formatGeneral(energyChange, 18, 11) + "\n";
}

std::string counterLines(int evalF, int evalGradF)
{
    return formatInteger(evalF, 6) + "  tot.eval.f\n" + formatInteger(evalGradF, 6) +
           "  tot.eval.grad.f\n";
}

std::string outputFileText(const PassResult& r)
{
    const int particleCount = r.coordinateCount / 3;
    std::string text;
    text.reserve(static_cast<std::size_t>(particleCount) * 40 + 600);
    text += " " + formatInteger(r.coordinateCount, 5) + "\n";
    // A range parameter outside -9.9..99.9 would not fit its 4 columns; it is written in
    // the width it needs, because asterisks could not be read back.
    text += " " + formatFixedWidened(r.rangeParameter, 4, 1) + "\n";
    text += " " + formatInteger(1, 5) + "\n";
    // Coordinates too wide for 12 columns are widened for the same reason.
    for (int i = 0; i < particleCount; ++i) {
        for (int k = 0; k < 3; ++k) text += formatFixedWidened(r.x[3 * i + k], 12, 8) + " ";
        text += "\n";
    }
    text += " PARTS " + formatInteger(particleCount, 5) + " OPT*=" + formatGeneral(r.energy, 18, 10) +
            " INFO=" + formatInteger(r.info, 1) + "\n";
    text += counterLines(r.evalF, r.evalGradF);
    for (int k = 0; k < 5; ++k) {
        std::string slot = r.tailSlots[k].substr(0, kTailSlotWidth);
        slot.resize(kTailSlotWidth, ' ');
        text += slot + "\n";
    }
    return text;
}

std::string passOutputFileName(const std::string& inputName, int particleCount, int pass)
{
    if (particleCount < 5000) return inputName;
    return "da" + formatIntegerZeroPadded(particleCount, 4) + "." + formatIntegerZeroPadded(pass + 11, 3);
}
