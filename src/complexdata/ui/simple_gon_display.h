#pragma once

#include "complexdata/ui/analyser_display.h"

namespace vantra::analyse::ui
{

/** The stereo-field display of the "goniometer" node (256 x 256): 128 sample pairs spread
    over the ring as dots in the largest centred square, the side signal across and the mid
    signal up (on a square-root scale), so that a mono signal stands upright and a signal of
    opposite phases lies flat. The dots of the last six paints stay, fading with age.
*/
class simple_gon_display : public analyser_display
{
public:
    /** The number of sample pairs drawn per paint, whatever the ring's length. */
    static constexpr int numPairs = 128;

    /** The dots of the last six paints: a ring of lists, the newest at the counter. */
    struct Generations
    {
        static constexpr int numGenerations = 6;

        /** Makes the next slot the newest and gives it the dots. */
        void push (juce::RectangleList<float>&& dots);

        /** The dots of the generation of an age: 0 the newest, then from the oldest (1) to
            the one before the newest (5), as the drawing hands them out.
        */
        const juce::RectangleList<float>& get (int index) const noexcept
        {
            return lists[(counter + index) % numGenerations];
        }

        juce::RectangleList<float> lists[numGenerations];
        juce::uint32 counter = 0;
    };

    simple_gon_display();
    ~simple_gon_display() override;

    void paint (juce::Graphics& g) override;

    const Generations& getGenerations() const noexcept     { return generations; }

    /** Draws the stereo field of the two channels into the bounds' largest centred square:
        the diagonals, then a new generation of dots and the five before it (only the
        diagonals for a ring of one channel). Without values (no ring, or a ring that could not
        be read) it draws nothing at all; the background is the caller's.
    */
    static void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                      const Colours& colours, juce::Component& display, Generations& generations);

    /** Where a sample pair lands in a square of side 1 (within it for samples within
        -1 ... 1): l = r = 1 at the top centre, l = 1, r = -1 at the left centre.
    */
    static juce::Point<float> getPosition (float left, float right) noexcept;

private:
    Generations generations;

    JUCE_DECLARE_NON_COPYABLE (simple_gon_display)
};

} // namespace vantra::analyse::ui
