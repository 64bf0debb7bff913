#include <cstdarg>
#include <cstdio>

#include "analysis/Neighbours.h"
#include "viewer/Commands.h"
#include "workflows/FolderRecords.h"

using cluster::Cluster;

namespace viewer {

using analysis::structureType;

using view::ViewState;

namespace {

// Appends the whole formatted text: %f of a far-out value can be hundreds of digits
// long, and the report must show what printf would.
void appendf(std::string& out, const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

}  // namespace

std::string statusReport(ViewState& v)
{
    if (Cluster* c = v.currentCluster.get()) {
        v.vOn = c->onCount;
        v.pt = c->PotLj();
        v.gradientNorm = c->GradLj();
        v.currentCount = c->particleCount;
        v.clusterType = structureType(*c);
    } else {
        v.pt = 0;   // the other values keep what the last cluster left
    }

    std::string out;
    appendf(out, "\nMenu = %d\nV.On=%6d r_sph=%f x_sph=%f y_sph=%f z_sph=%f", v.Menu, v.vOn,
            v.r_sph, v.x_sph, v.y_sph, v.z_sph);
    appendf(out, "\nselected=%d, fac_exp_comp =%f, dsp_wire_flag = %d\n", v.selected + 1,
            v.fac_exp_comp, v.dsp_wire_flag);
    // The best-energy table covers particle counts 0..1612 only.
    if (v.currentCount >= 0 && v.currentCount < static_cast<int>(v.bestEnergy.size())) {
        const double best = v.bestEnergy[v.currentCount];
        appendf(out, "V=%6d    *pot*=%14.7f\n", v.currentCount, best);
        appendf(out, "V=%6d T=%d pot =%14.7f |g|=%20.14g dpot=%f\n", v.currentCount,
                v.clusterType, v.pt, v.gradientNorm, best - v.pt);
    } else {
        appendf(out, "V=%6.6d T=%1d pot =%14.7f |g|=%20.14g\n", v.currentCount, v.clusterType,
                v.pt, v.gradientNorm);
    }
    return out;
}

void printStatus(ViewState& v)
{
    workflows::refreshBestEnergy(v);
    const std::string text = statusReport(v);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace viewer
