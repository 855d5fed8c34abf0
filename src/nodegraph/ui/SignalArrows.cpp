/*
 * Places evenly spaced triangles along a line and shifts them all by the phase, wrapping those
 * that pass the end back to the start.
 */
#include "nodegraph/ui/SignalArrows.h"

#include <cmath>

namespace vantra
{

int SignalArrows::getNumArrows (float length) noexcept
{
    return juce::jmax (1, juce::roundToInt (length / spacing));
}

void SignalArrows::addToPath (juce::Path& path, juce::Point<float> start, juce::Point<float> end,
                              float phase, float thickness)
{
    if (thickness == 0.0f)
        return;

    const auto length = start.getDistanceFrom (end);
    const auto count = getNumArrows (length);

    // A length of 0 would break the division and the modulo below.
    if (length <= 0.0f)
    {
        for (int k = 0; k < count; ++k)
        {
            path.startNewSubPath (start);
            path.closeSubPath();
        }

        return;
    }

    const auto d = 0.75f * thickness;
    const auto direction = (end - start) / length;
    const juce::Point<float> side (-direction.y * d, direction.x * d);

    auto pointAt = [&] (float distance) { return start + direction * distance; };

    for (int k = 0; k < count; ++k)
    {
        // With length 48, 4 arrows and phase 1, arrow 0 sits at 20 and arrow 3 at 68 - 48 = 20
        // less 12, so 8. std::fmod keeps the sign, hence the added length for negative phases.
        const auto s = std::fmod ((float) k * length / (float) count + phase * 20.0f, length);
        const auto position = s < 0.0f ? s + length : s;
        const auto base = pointAt (position - d);

        path.startNewSubPath (base + side);
        path.lineTo (base - side);
        path.lineTo (pointAt (juce::jmin (position + d, length)));
        path.closeSubPath();
    }
}

} // namespace vantra
