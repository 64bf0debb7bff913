#pragma once
// The viewer's commands: the toolkit callbacks (thin, over the global `view`), the
// status report, the edit-mode tables and playback. None of them needs a window.

#include <memory>
#include <string>

#include "view/ViewState.h"

namespace viewer {

// ---- toolkit callbacks ------------------------------------------------------------------
void onKey(int key, int x, int y);
// shift: the key came with Shift held (the arrows then turn by kShiftArrowDegrees).
void onSpecialKey(int key, bool shift = false);
void onMenu(int value);
void onIdle();

// ---- menu entries after the colour submenus ----------------------------------------------
constexpr int kSavePictureEntry = 110;   // "Save picture (PNG)"
// The current frame to clusterlab-NNN.png, the first number with no such file; prints
// the name (or one line on standard error when no picture can be written).
void savePicture();

// ---- status report ------------------------------------------------------------------------
std::string statusReport(view::ViewState& v);   // refreshes pt, |g|, T, V.On; returns the text
void printStatus(view::ViewState& v);           // prints statusReport and flushes

// ---- records other programs write ----------------------------------------------------------
// While a search (or another viewer, or clustertool relax) records into TabPot.dat, a
// record for the shown size is said at once, in one line, without waiting for a key:
// a timer looks at the table's stamp every kTableWatchMilliseconds (one stat), reads the
// table again only when it changed, and prints the line when the shown size's entry
// went down. A record the viewer makes itself is announced by its workflow instead.
constexpr int kTableWatchMilliseconds = 1000;
// Takes the shown size's entry as known and starts the timer (through the startTimer
// hook); every tick runs noticeNewRecord and starts the timer again.
void startTableWatch(view::ViewState& v);
// One look: true when it printed the line of a new record.
bool noticeNewRecord(view::ViewState& v);

// ---- file opening -----------------------------------------------------------------------------
// Every load while the viewer runs goes through formats::loadClusterFile (formats/Formats.h).

// What a chosen file that cannot be loaded does: while the viewer runs it is reported
// and the dialog gives nothing, as for a cancel; the first cluster at start-up ends the
// program with the cluster file's diagnostics.
enum class BadFile { report, endProgram };
// The file-open dialog; a confirmed file becomes a new Cluster and sets the view's
// opening settings. A cancel (or a file reported as bad) gives nothing and changes nothing.
// An XYZ file of several frames opens on its last frame (minima listed lowest first, as a
// search's minima file, on the first) and says so in one line. The
// caller that makes the opened cluster the current one passes frames (the view's
// currentFrames): an opened file then leaves all its frames there when it holds more
// than one, and nothing otherwise, so the frames of an earlier file are forgotten.
std::unique_ptr<cluster::Cluster> openClusterDialog(view::ViewState& v, BadFile onBad = BadFile::report,
                                                    view::XyzFrames* frames = nullptr);

// Playback's load: a file that does not exist prints "*** File NOT Found *** =>name"
// (missing, when given, is then set); one that cannot be loaded prints its reason.
std::unique_ptr<cluster::Cluster> loadClusterFile(const std::string& name, bool* missing = nullptr);

// ---- export ---------------------------------------------------------------------------------------
// Menu entry "Export XYZ": the switched-on particles of the current cluster to
// "da%03d.xyz" (their count) in sigma units; prints the name and returns it (empty when
// there is nothing to write or the write failed, which prints one line saying why).
std::string exportXyz(view::ViewState& v);
constexpr int kMenuExportXyz = 111;       // its value in the right-button menu

// ---- frames -----------------------------------------------------------------------------------------
// Keys [ and ] (free in every edit mode) and the menu entries "Previous frame" and "Next
// frame": the frame before or after the one shown of the XYZ file the current cluster
// came from (ViewState::currentFrames) becomes the current cluster, as a playback step
// shows it, with one line naming it; at the first or the last frame one line says so and
// nothing changes. False, with nothing printed, when the current cluster has no frames.
bool stepFrame(view::ViewState& v, int direction);
constexpr char kPreviousFrameKey = '[', kNextFrameKey = ']';
constexpr int kMenuPreviousFrame = 112, kMenuNextFrame = 113;

// ---- help ---------------------------------------------------------------------------------------
// What clusterlab --help prints after its usage line: the keys by edit mode, the pointer
// and the menu.
const char* keysHelpText();

// ---- edit-mode tables ---------------------------------------------------------------------------
void table0(view::ViewState& v, int key, int x, int y);
void table1(view::ViewState& v, int key, int x, int y);
void table2(view::ViewState& v, int key, int x, int y);
void table3(view::ViewState& v, int key, int x, int y);

}  // namespace viewer
