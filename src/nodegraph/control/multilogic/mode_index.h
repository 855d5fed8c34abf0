#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace vantra::control::multilogic
{

/** How the compare and logic operator nodes read their mode parameter: the value truncated
    toward zero and limited to 0 ... maxIndex. A NaN, or a value beyond the 32-bit integer
    range, gives 0.
*/
inline int toModeIndex (double v, int maxIndex) noexcept
{
    if (! (v > (double) std::numeric_limits<int>::min() - 1.0 && v < (double) std::numeric_limits<int>::max() + 1.0))
        return 0;

    return juce::jlimit (0, maxIndex, (int) v);
}

} // namespace vantra::control::multilogic
