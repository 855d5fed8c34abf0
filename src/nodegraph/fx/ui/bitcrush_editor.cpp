/*
 * Draws the staircase that quantising a short ramp gives: rebuildPath reads depth and mode, runs
 * each ramp value through crush and passes the table to CurveTable.
 */
#include "nodegraph/fx/ui/bitcrush_editor.h"

#include "nodegraph/fx/ui/CurveTable.h"

#include <cmath>

namespace vantra::fx
{

bitcrush_editor::~bitcrush_editor() = default;

float bitcrush_editor::crush (float x, double bitDepth, bool bipolar) noexcept
{
    // Depth 5 gives d = 4 steps per unit and q = 0.25. For x = -49.9, x * d is -199.6: bipolar
    // mode gives -199 * 0.25 = -49.75, the other mode -49.875.
    const auto d = (float) std::pow (2.0, bitDepth / 2.5);
    const auto q = 1.0f / d;

    float y;

    if (bipolar)
    {
        const float scaled = x * d;
        y = (scaled > 0.0f ? std::floor (scaled) : std::ceil (scaled)) * q;
    }
    else
    {
        y = (float) ((double) (std::ceil (x * d) * q) - (double) q / 2.0);
    }

    return std::isnormal (y) ? y : 0.0f;
}

void bitcrush_editor::rebuildPath (juce::Path& p)
{
    const auto depth = getParameter (0);
    const bool bipolar = getParameter (1) != 0.0;

    CurveTable::Values r;

    // The ramp lies at -50 ... -49.01: scaled onto the component, only its steps show.
    for (int i = 0; i < CurveTable::size; ++i)
        r[(size_t) i] = crush (-50.0f + (float) i / 100.0f, depth, bipolar);

    CurveTable::addCurve (p, r);
}

} // namespace vantra::fx
