#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The stereo-field drawing of the ring displays: 128 sample pairs spread over the ring as
    2 x 2 dots in the largest centred square, the side signal across and the mid signal up (on
    a square-root scale), so that a mono signal stands upright and a signal of opposite phases
    lies flat. The dots of the last six paints stay, fading with age.

    The display copies the ring at every refresh and repaints; its paint() calls
    drawGoniometer().
*/
class GoniometerBase : public RingBufferComponentBase
{
public:
    /** The number of sample pairs drawn per paint, whatever the ring's length. */
    static constexpr int numPairs = 128;

    /** The number of dot generations kept. */
    static constexpr int numGenerations = 6;

    GoniometerBase();
    ~GoniometerBase() override;

    /** Copies the ring and repaints the display. */
    void refresh() override;

    /** Without a ring, or while the ring's data lock is taken for a resize, nothing; else the
        diagonals of the square, then a new generation of dots and the five before it (only the
        diagonals for a ring of one channel, or one that no writer has sized yet), through the
        display's LookAndFeelMethods. The background is the display's.
    */
    void drawGoniometer (juce::Graphics& g);

    /** The slot of the newest generation (0 at construction, one step per drawing). */
    juce::uint32 getGenerationCounter() const noexcept     { return counter; }

    /** The dots that the drawing hands out with a generation index: 0 the newest (the slot of
        the counter), then 1 ... 5 the slots after it in the ring of six, from the oldest to
        the one before the newest.
    */
    const juce::RectangleList<float>& getGeneration (int index) const noexcept
    {
        return generations[(counter + (juce::uint32) index) % (juce::uint32) numGenerations];
    }

    /** Where a sample pair lands in a square of side 1 (within it for samples within
        -1 ... 1): l = r = 1 at the top centre, l = 1, r = -1 at the left centre.
    */
    static juce::Point<float> getDotPosition (float left, float right) noexcept;

private:
    juce::RectangleList<float> generations[numGenerations];
    juce::uint32 counter = 0;

    JUCE_DECLARE_NON_COPYABLE (GoniometerBase)
};

} // namespace kobu
