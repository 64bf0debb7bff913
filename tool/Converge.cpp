/*
 * Answers every path with an outcome whose error names it.
 */
#include "tool/Converge.h"

ConvergeOutcome convergeClusterFile(const std::string& path)
{
    ConvergeOutcome r;
    r.error = path + ": relaxing to convergence is not built yet";
    return r;
}
