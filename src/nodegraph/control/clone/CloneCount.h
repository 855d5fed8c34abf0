#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace vantra::control
{

/** The number of clones the clone control nodes send to: at most as many as their output
    serves, at least one.
*/
struct CloneCount
{
    static constexpr int maxClones = 128;

    /** A "NumClones" parameter value as the nodes take it: truncated, 1 ... 128 (whatever
        the parameter's own range; 1 for a NaN).
    */
    static int fromParameter (double x) noexcept
    {
        return std::isnan (x) ? 1 : (int) juce::jlimit (1.0, (double) maxClones, std::trunc (x));
    }

    /** A container's count of active clones: 1 ... 128. */
    static int fromContainer (int n) noexcept        { return juce::jlimit (1, maxClones, n); }
};

} // namespace vantra::control
