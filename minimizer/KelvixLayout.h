#pragma once
// Text layouts of the minimizer: the console trace lines and the output file it writes
// after every pass.

#include <string>

// Each tail slot is written as exactly this many characters.
constexpr int kTailSlotWidth = 70;

// Trace line of a pass:
// " V->" pass " PTS->" N " F*->" F " INFO->" info " DF=" DF, line end.
std::string traceLine(int pass, int particleCount, double energy, int info, double energyChange);

// The two counter lines ("tot.eval.f" and "tot.eval.grad.f"), each with its line end.
std::string counterLines(int evalF, int evalGradF);

// What the output file holds after a pass: the header (coordinate count, range
// parameter, flag 1), one line of x y z per particle, the summary line, the counter
// lines and the five tail slots A to E (each padded or cut to 70 characters).
struct PassResult {
    int coordinateCount = 0;       // n
    double rangeParameter = 0.0;   // R as read
    const double* x = nullptr;     // n coordinates
    double energy = 0.0;
    int info = 0;
    int evalF = 0;
    int evalGradF = 0;
    const std::string* tailSlots = nullptr;  // 5 slots
};
std::string outputFileText(const PassResult& result);

// File a pass writes to: the input file itself below 5000 particles, otherwise
// "da" + four-digit count + "." + three-digit tag (pass + 11), e.g. da5000.012.
std::string passOutputFileName(const std::string& inputName, int particleCount, int pass);
