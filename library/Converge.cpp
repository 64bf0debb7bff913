// Relaxing a cluster file in place until its energy stops falling (see Converge.h).
#include "library/Converge.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "formats/TextFiles.h"
#include "minimizer/KelvixLayout.h"
#include "platform/Platform.h"

using minimizer::convergeKelvixText;
using minimizer::ConvergeOutcome;
using minimizer::passOutputFileName;

ConvergeOutcome convergeClusterFile(const std::string& path, const platform::StopToken& stop)
{
    std::string text;
    if (!formats::readFileText(path, &text)) {
        ConvergeOutcome r;
        r.error = path + ": cannot be opened";
        return r;
    }
    ConvergeOutcome r = convergeKelvixText(path, text, stop);
    if (!r.ok) return r;
    // Where kelvix writes its passes for that file: the file itself, or beside it from
    // 5000 particles on.
    const std::filesystem::path input(path);
    const std::string name = passOutputFileName(input.filename().string(), r.particles, std::max(1, r.passes));
    const std::string target = input.has_parent_path() ? (input.parent_path() / name).string() : name;
    if (!platform::writeFileAtomically(target, r.text, nullptr)) {
        r.ok = false;
        r.error = target + ": cannot be written";
    }
    return r;
}
