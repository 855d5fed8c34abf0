#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A level meter: one level (type 0 and the other single types) or two levels in decibels
    (types 2 and 3) drawn as bars in the LED colour over the background, inside an outline.

    setPeak() takes linear levels. A single meter shows max(first, 0) and repaints only when
    that changed. A two-level meter converts to decibels (or, with the linear-scale flag, to
    100 * v - 100), floors at -100 and lets each level fall by at most 3 per call, so that it
    decays smoothly when called from a display timer; it repaints on every call.

    Message thread only.
*/
class VuMeter : public juce::Component
{
public:
    enum Type
    {
        SingleLevel = 0,
        StereoHorizontal = 2,
        StereoVertical = 3
    };

    explicit VuMeter (int meterType = SingleLevel);
    ~VuMeter() override;

    void setPeak (float first, float second = 0.0f);

    /** The level(s) shown: linear for single meters, decibels (-100 ... ) for two-level ones. */
    float getFirstLevel() const noexcept                    { return levels[0]; }
    float getSecondLevel() const noexcept                   { return levels[1]; }

    void paint (juce::Graphics& g) override;

    int type = SingleLevel;
    bool linearScale = false;
    juce::Colour outlineColour { 0x44ffffff };
    juce::Colour ledColour { 0xffaaaaaa };
    juce::Colour backgroundColour { 0xff262626 };

private:
    bool isTwoLevel() const noexcept                        { return type == StereoHorizontal || type == StereoVertical; }
    float toDecibels (float v) const noexcept;

    float levels[2];

    JUCE_DECLARE_NON_COPYABLE (VuMeter)
};

} // namespace kobu
