#pragma once
// The viewer's commands: the toolkit callbacks (thin, over the global `view`), the
// status report, the edit-mode tables and playback. None of them needs a window.

#include <memory>
#include <string>

#include "view/ViewState.h"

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

// ---- edit-mode tables ---------------------------------------------------------------------------
void table0(ViewState& v, int key, int x, int y);
void table1(ViewState& v, int key, int x, int y);
void table2(ViewState& v, int key, int x, int y);
void table3(ViewState& v, int key, int x, int y);
