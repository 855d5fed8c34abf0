/*
 * Draws one sine table twice, as it is into dashedPath and rotated by the frequency's offset into
 * the path passed in.
 */
#include "nodegraph/fx/ui/phase_delay_editor.h"

#include "nodegraph/fx/ui/CurveTable.h"

#include <cmath>

namespace vantra::fx
{

phase_delay_editor::~phase_delay_editor() = default;

int phase_delay_editor::getOffset (double frequency) noexcept
{
    // For 1000 Hz n is 0.049, d is 0.571 and the result 28; frequencies outside the range clamp to
    // 0 or 49.
    const auto n = juce::jlimit (0.0, 1.0, (frequency - 20.0) / 19980.0);
    const auto d = std::pow (n, 0.185895085224213);
    return (int) std::nearbyint (d * 49.0);
}

void phase_delay_editor::rebuildPath (juce::Path& p)
{
    const auto t = CurveTable::sine();
    CurveTable::addCurve (dashedPath, t);

    const int shift = getOffset (getParameter (0)) + 50;
    CurveTable::Values shifted;

    // shift + x reaches 99 + 99 = 198, so the modulo wraps it back into the table.
    for (int x = 0; x < CurveTable::size; ++x)
        shifted[(size_t) x] = t[(size_t) ((shift + x) % CurveTable::size)];

    CurveTable::addCurve (p, shifted);
}

} // namespace vantra::fx
