#pragma once

#include "nodegraph/analyse/ui/analyser_display.h"

namespace vantra::analyse::ui
{

/** The stereo-field display of the "goniometer" node (256 x 256): every sample pair as a
    dot, the side signal across and the mid signal up, so that a mono signal stands upright
    and a signal of opposite phases lies flat.
*/
class simple_gon_display : public analyser_display
{
public:
    simple_gon_display();
    ~simple_gon_display() override;

    void paint (juce::Graphics& g) override;

    /** Draws the stereo field of the two channels' newest 2048 sample pairs (nothing but the
        background and the diagonals for fewer than two channels) into the area.
    */
    static void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                      const Colours& colours, juce::Component& display);

    /** Where a sample pair lands in the area (within it for samples within -1 ... 1). */
    static juce::Point<float> getPosition (float left, float right, juce::Rectangle<float> area) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (simple_gon_display)
};

} // namespace vantra::analyse::ui
