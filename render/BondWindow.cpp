/*
 * Tests a length narrowed to float; NaN or either bound itself fails.
 */
#include "render/BondWindow.h"

bool bondInWindow(double d, float dMin, float dMax)
{
    const float length = static_cast<float>(d);
    return dMin < length && length < dMax;
}
