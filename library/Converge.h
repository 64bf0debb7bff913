#pragma once
// Relaxing a cluster file in place until its energy stops falling, in one command
// (`clustertool relax --converge`): the file read and written here, the relaxation by
// minimizer/KelvixConverge.h.

#include <string>

#include "minimizer/KelvixConverge.h"
#include "platform/StopToken.h"

// Relaxes the cluster file at path until the largest gradient component is at most
// 1e-5 or a further pass changes the energy by no more than 1e-9, and writes the result
// where kelvix would write it for that file, in kelvix's layout and summary. Safe to
// call from several threads at once on different files. Once the stop token asks to
// stop (by default the program's, which the stop signals set) the relaxation ends at its
// next evaluation and the file is left as it was.
minimizer::ConvergeOutcome convergeClusterFile(const std::string& path,
                                    const platform::StopToken& stop = platform::programStopToken());
