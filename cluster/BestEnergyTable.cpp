#include "cluster/BestEnergyTable.h"

// Placeholder bodies, replaced as this file is written.
void LeerTabla(const std::string&, double*, int) {}
void EscribirTabla(const std::string&, const double*, int) {}
