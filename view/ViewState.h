#pragma once
// ViewState: the one record of view and interaction settings of the viewer. Every
// callback, command and workflow reads and changes it; it holds the only references to
// the current and the overlay cluster and the best-energy table. Declared here once,
// defined in ViewState.cpp; tests reset it with `view = ViewState();`.

#include <memory>
#include <string>
#include <vector>

#include "cluster/Cluster.h"
#include "common/Array.h"
#include "common/Positions.h"
#include "platform/Platform.h"

namespace view {

// Every frame of an XYZ file of several frames (a trajectory, or the lowest minima a
// search keeps), read once, so that playback can show them without reading it again.
struct XyzFrames {
    std::string file;                             // the name the file was read by
    std::vector<Positions> positions;             // frame by frame in file order, in our unit
    int shown = 0;                                // the frame the current cluster shows (0-based)
};

// How a figure colours its particles: by shell (the frame's colours, the default), by
// local-structure class, or every particle in one colour.
struct ParticleColours {
    enum class Scheme { Shell, Class, One } scheme = Scheme::Shell;
    float one[3] = {0.6f, 0.6f, 0.6f};   // the colour of Scheme::One
};

struct ViewState {
    ViewState() { selPoints.SetBounds(3, 0); }

    // ---- clusters ------------------------------------------------------------------
    std::unique_ptr<cluster::Cluster> currentCluster;
    std::unique_ptr<cluster::Cluster> overlayCluster;
    int currentCount = 0;       // N shown by the status report
    int openedCount = 0;        // N of the cluster last opened through the dialog

    // ---- edit mode -------------------------------------------------------------------
    int Menu = 0;               // 0..3, chooses the command table of the non-global keys

    // ---- camera ----------------------------------------------------------------------
    float rotX = 0, rotY = 0, rotZ = 0;     // degrees
    float rotStep = 1.0f;
    float transX = 0, transY = 0, transZ = -300;
    float sceneScale = 5.0f;

    // ---- display switches --------------------------------------------------------------
    int showAxes = 1;
    int displayMode = 1;        // 0..3
    int dsp_wire_flag = 1;      // 0..3
    double fac_exp_comp = 1.0;  // cumulative expansion/compression factor
    int flatMapMode = 0;
    int showGradient = 0;
    int uniformColour = 0;
    int energyMapMode = 0;      // 1 shell spheres, 2 grid
    int chosenColour = 0;

    // ---- picking -------------------------------------------------------------------------
    int selected = -1;          // slot of the last pick in selPoints, -1 none
    common::Array<int> selPoints;       // [0..3]
    int centreCount = 0;
    int centreParticle = 0;
    int overlayCentreParticle = 0;
    int alignPending = 0;
    float windowLow = 0.0f, windowHigh = 3.0f;   // squared-distance selection window

    // ---- probe sphere ----------------------------------------------------------------------
    double x_sph = 0, y_sph = 0, z_sph = 0;
    double r_sph = 7.5;
    float sphereSteps[2] = {0.1f, 0.1f};   // centre step, radius step
    int showProbeSphere = 0;
    int keepOutsideSphere = 0;
    float driftStep[3] = {0, 0, 0};

    // ---- probe-energy maps -------------------------------------------------------------------
    float mapRadiusLow = 0, mapRadiusHigh = 0;
    int mapRadiusSteps = 5, mapLayers = 10, mapRingPoints = 20;
    int gridStepsX = 32, gridStepsY = 32, gridStepsZ = 32;
    float gridHalfWidth = 0;

    // ---- half-space filter settings ------------------------------------------------------------
    int clipXSetting = 0, clipYSetting = 0, clipZSetting = 0;

    // ---- values refreshed by the status report ---------------------------------------------------
    double pt = 0;              // energy of the current cluster
    double gradientNorm = 0;
    int clusterType = 0;
    int vOn = 0;                // "V.On": switched-on count

    // ---- best-energy table -------------------------------------------------------------------------
    std::vector<double> bestEnergy = std::vector<double>(cluster::kBestEnergyCount, 0.0);
    // The version of TabPot.dat that bestEnergy holds, so that a table another program
    // (a search, another viewer) has rewritten is read again before the next report.
    platform::FileStamp bestEnergyStamp;

    // ---- playback ------------------------------------------------------------------------------
    // playbackMode: 0 none, 1 a growth sequence (or the large lattice's off lists), 2 the
    // frames of a simulation run, kFramePlayback the frames of currentFrames.
    int playbackMode = 0, firstCount = 0, lastCount = 0, playbackStep = 0;
    int playbackDirection = 0, trajectoryCount = 0, lastFrame = 0;
    // The frames of the XYZ file the current cluster was opened from, while that file
    // holds more than one (empty otherwise): key P of edit mode 0 then plays them in
    // place of a growth sequence. Opening another file as the current cluster, or a
    // playback step loading one, forgets them.
    XyzFrames currentFrames;
    static constexpr int kFramePlayback = 3;

    int windowId = 0;

    // ---- pointer, fit and shading (additions; all off at start) --------------------------
    // The window size of the last reshape, which the fit and the pointer moves work in.
    int windowWidth = 600, windowHeight = 600;
    int fitPending = 0;         // 1: fit the cluster to the window at the first reshape
    int shadedSpheres = 0;      // 1: solid particle shapes lit by one light at the eye
    // > 0: every particle drawn with this radius in the cluster's length unit (it grows
    // with the zoom, so a fitted cluster shows its packing); 0: the frame's fixed sizes.
    // Set only by clustertool render --radius.
    float particleRadius = 0.0f;
    // Figures only (set by clustertool render; the window keeps the defaults): 1 draws
    // through a parallel projection instead of the perspective, outlineWidth > 0 edges
    // every solid sphere with a dark line of that many pixels, colours picks the scheme.
    int orthographic = 0;
    float outlineWidth = 0.0f;
    ParticleColours colours;
    // A drag of the pointer: 0 none, 1 turning (left button), 2 moving (middle button or
    // Shift + left); the last pointer position; whether it has changed the view yet.
    int dragMode = 0;
    int dragX = 0, dragY = 0;
    int dragMoved = 0;
    // The depth in front of the eye at which a moving drag carries the scene with the
    // pointer: that of the cluster's centroid (the scene's origin without a cluster).
    double dragDepth = 300.0;

    // ---- records that other programs write (an addition) ---------------------------------
    // The size shown when the table was last looked at for a new record, and its entry
    // then: a lower entry at the next look is a record another program wrote, said on
    // the console in one line. -1: nothing watched yet.
    int watchedCount = -1;
    double watchedBest = 0.0;
};

extern ViewState view;

// Puts the view settings back to their reset values and re-centres the current cluster
// (key r of edit modes 0/3 and the end of the optimisation round trip).
void resetView(ViewState& v);

// The settings a cluster just opened gives the view (the file-open dialog, a file named
// at start-up, clustertool render's first frame): its count as the opened one, solid
// particles, its own wire mode, no energy map, no gradient, no picked centres.
void applyOpeningSettings(ViewState& v, const cluster::Cluster& opened);

}  // namespace view
