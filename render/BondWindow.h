#pragma once
// The length window of a drawn bond, with no graphics.

// True when the bond length d lies strictly between dMin and dMax. The length is taken
// in the single precision of the window bounds: compared in double, neighbours exactly
// 0.9 or 1.1 apart would fall inside the window 0.9..1.1, since the bounds 0.9f and 1.1f
// lie just below 0.9 and just above 1.1.

namespace render {

bool bondInWindow(double d, float dMin, float dMax);

}  // namespace render
