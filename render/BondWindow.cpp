/*
 * Tests a bond length in float; NaN fails both comparisons.
 */
#include "render/BondWindow.h"

namespace render {

bool bondInWindow(double d, float dMin, float dMax)
{
    const float length = static_cast<float>(d);
    return dMin < length && length < dMax;
}

}  // namespace render
