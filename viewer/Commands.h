#pragma once
// The viewer's commands: the toolkit callbacks (thin, over the global `view`), the
// status report, the edit-mode tables and playback. None of them needs a window.

#include <memory>
#include <string>

#include "viewer/ViewState.h"

// ---- toolkit callbacks ------------------------------------------------------------------
void onKey(int key, int x, int y);
void onSpecialKey(int key);
void onMenu(int value);
void onIdle();

// ---- status report ------------------------------------------------------------------------
std::string statusReport(ViewState& v);   // refreshes pt, |g|, T, V.On; returns the text
void printStatus(ViewState& v);           // prints statusReport and flushes

// ---- file opening -----------------------------------------------------------------------------
std::unique_ptr<Cluster> openClusterDialog(ViewState& v);
std::unique_ptr<Cluster> loadClusterFile(const std::string& name);

// ---- export ---------------------------------------------------------------------------------------
// Menu entry "Export XYZ": the switched-on particles of the current cluster to
// "da%03d.xyz" (their count) in sigma units; prints the name and returns it (empty when
// there is nothing to write or the write failed, which prints one line saying why).
std::string exportXyz(ViewState& v);
constexpr int kMenuExportXyz = 111;       // its value in the right-button menu

// ---- edit-mode tables ---------------------------------------------------------------------------
void table0(ViewState& v, int key, int x, int y);
void table1(ViewState& v, int key, int x, int y);
void table2(ViewState& v, int key, int x, int y);
void table3(ViewState& v, int key, int x, int y);
