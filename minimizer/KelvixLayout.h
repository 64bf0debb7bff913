#pragma once
// Text layouts of the minimizer: the console trace lines, the width of the file's tail
// slots and the name of the file a pass writes (the file itself: KelvixFile.h).

#include <string>

namespace minimizer {

// Each tail slot is written as exactly this many characters.
constexpr int kTailSlotWidth = 70;

// Trace line of a pass:
// " V->" pass " PTS->" N " F*->" F " INFO->" info " DF=" DF, line end.
std::string traceLine(int pass, int particleCount, double energy, int info, double energyChange);

// The two counter lines ("tot.eval.f" and "tot.eval.grad.f"), each with its line end.
std::string counterLines(int evalF, int evalGradF);

// File a pass writes to: the input file itself below kKelvixPassFilesFrom (5000)
// particles, otherwise "da" + four-digit count + "." + three-digit tag (pass + 11), e.g.
// da5000.012.
std::string passOutputFileName(const std::string& inputName, int particleCount, int pass);

}  // namespace minimizer
