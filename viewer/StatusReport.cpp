#include <cstdarg>
#include <cstdio>

#include "viewer/Commands.h"

namespace {

void appendf(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) out.append(buffer, n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1);
}

}  // namespace

std::string statusReport(ViewState& v)
{
    if (Cluster* c = v.currentCluster.get()) {
        v.vOn = c->onCount;
        v.pt = c->PotLj();
        v.gradientNorm = c->GradLj();
        v.currentCount = c->particleCount;
        v.clusterType = c->structureType();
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
    const std::string text = statusReport(v);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}
