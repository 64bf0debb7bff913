#include "analysis/Geometry.h"
#include "analysis/Shells.h"
#include "view/ViewState.h"

using analysis::centre;
using analysis::shellsFromStructuralCentre;
using cluster::Cluster;

namespace view {

ViewState view;

void resetView(ViewState& v)
{
    v.x_sph = v.y_sph = v.z_sph = 0;
    v.rotX = v.rotY = v.rotZ = 0;
    v.selected = -1;
    v.keepOutsideSphere = 0;
    v.fac_exp_comp = 1.0;
    v.centreCount = 0;
    v.energyMapMode = 0;
    v.showGradient = 0;
    v.showAxes = 0;   // the reset view shows no reference frame
    // r_sph, the translations, the scale, the edit mode and the display modes stay.
    if (v.currentCluster) {
        centre(*v.currentCluster);
        shellsFromStructuralCentre(*v.currentCluster);
    }
}

void applyOpeningSettings(ViewState& v, const Cluster& opened)
{
    v.openedCount = opened.particleCount;
    v.displayMode = 1;
    v.dsp_wire_flag = opened.initialWireMode;
    v.energyMapMode = 0;
    v.showGradient = 0;
    v.centreCount = 0;
}

}  // namespace view
