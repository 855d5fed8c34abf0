/*
 * Turns a cycle's position into an effect value: an optional table look-up, then, unless raw,
 * inversion and mapping onto the range.
 */
#include "core/synth/WavetablePostFXProcessor.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace kobu
{

double WavetablePostFXProcessor::getValue (double position) const
{
    double v = position;

    // The table's own look-up, with its index factor.
    if (table != nullptr)
        v = juce::jlimit (0.0, 1.0, (double) table->interpolatedLookup (position));

    if (raw)
        return v;

    const double g = inverted ? 1.0 - v : v;

    // This is g to the power 1 / skew: 0.25 with skew 2 gives 0.5.
    if (skew != 1.0)
        return minimum + (maximum - minimum) * std::exp (std::log (g) / skew);

    v = minimum + (maximum - minimum) * g;

    if (step != 0.0)
        v = kobu::IntervalSteps::truncateToStep (v, step);

    return v;
}

} // namespace kobu
