#pragma once
// The pair-energy rule on the table's entries: the average pair energy E(n) / (n(n-1)/2)
// of a list of true minima never decreases from n to n+1 (the n+1 clusters of n
// particles left by taking each particle of the (n+1)-cluster away in turn hold,
// together, every pair n-1 times, so their mean energy is (n-1)/(n+1) E(n+1) and the best
// of them is at least that low). A size whose average lies above that of the next size
// is therefore not at its minimum. The records overview and the search's campaign judge
// it alike.

namespace records {

// The average pair energy E(n) / (n(n-1)/2).
double averagePairEnergy(int n, double energy);

// Whether the entry of n breaks the rule against the entry of n+1 (both energies of
// clusters, below 0). A relative margin keeps the rounding of the table's 14 decimals
// from flagging a true minimum.
bool breaksPairRule(int n, double energy, double nextEnergy);

}  // namespace records
