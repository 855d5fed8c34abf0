#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The base of the looks that draw sliders whose range runs from below zero to above it as
    bars from the middle (the slider pack's own look). It adds nothing to JUCE's look; the
    looks that derive from it draw the bars.
*/
class BiPolarSliderLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~BiPolarSliderLookAndFeel() override = default;
};

} // namespace kobu
