#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantra
{

/** The small arrows that the serial and parallel container components draw along the cables
    between their nodes, moving with a phase that the caller advances.

    One arrow per 12 pixels of line (rounded, at least one), each a closed triangle of half
    width 0.75 * thickness pointing from the start to the end point. Arrow k sits at
    (k * length / count + phase * 20) modulo the length; a tip never passes the end point.
*/
struct SignalArrows
{
    /** Adds the arrows between the two points to the path; nothing for a thickness of 0.
        When the points coincide every arrow is an empty sub-path at the start point.
    */
    static void addToPath (juce::Path& path, juce::Point<float> start, juce::Point<float> end,
                           float phase, float thickness);

    /** The number of arrows on a line of that length. */
    static int getNumArrows (float length) noexcept;

    static constexpr float spacing = 12.0f;
};

} // namespace vantra
