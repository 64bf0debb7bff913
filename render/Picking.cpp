#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::shellsFromCentre(int i) {}
void Cluster::toggleCentre(int i) {}
void Cluster::alignDirection(int a, int b) {}
#include "render/Picking.h"
std::function<PickMatrices()>& pickMatricesSource() { static std::function<PickMatrices()> f = [] { return PickMatrices(); }; return f; }
int hitTest(const Cluster&, int, int, const PickMatrices&) { return -1; }
void pickToggle(ViewState&, int, int) {}
void pickCentre(ViewState&, int, int) {}
void pickCentreByNumber(ViewState&) {}
void pickOverlayCentre(ViewState&, int, int) {}
void pickOverlayAlign(ViewState&, int, int) {}
void applySelectionWindow(ViewState&) {}
void moveOverlayToCentroid(ViewState&) {}
void alignOverlayOnSelection(ViewState&) {}
void addParticleAtSelection(ViewState&) {}
