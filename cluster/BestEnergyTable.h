#pragma once
// The best-energy table "TabPot.dat": one line per particle count 0..1612 holding the
// lowest energy found so far (negative) or 0 for no record.

#include <string>

constexpr int kBestEnergyCount = 1613;

// Fills table[0..count-1] from the file in line order; fatal when it cannot be opened.
void LeerTabla(const std::string& name, double* table, int count);

// Writes table[0..count-1]; the file is replaced only when the whole table was written.
void EscribirTabla(const std::string& name, const double* table, int count);
