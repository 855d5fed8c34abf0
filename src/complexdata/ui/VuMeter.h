#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A level meter: one level (type 0 horizontal, type 1 vertical) or two levels in decibels
    (types 2 and 3, drawn in segments) as bars in the LED colour over the background, inside
    an outline. A type outside 0 ... 3 paints nothing.

    setPeak() takes linear levels. A single meter shows max(first, 0) and repaints only when
    that changed. A two-level meter converts to decibels (or, with linearStereoInput, to
    100 * v - 100), floors at -100 and lets each level fall by at most 3 per call, so that it
    decays smoothly when called from a display timer; it repaints on every call.

    Drawing goes through VuMeter::LookAndFeelMethods: the component look-and-feel's when it
    implements them, else the defaults. Message thread only.
*/
class VuMeter : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    enum Type
    {
        SingleLevel = 0,
        SingleLevelVertical = 1,
        StereoHorizontal = 2,
        StereoVertical = 3
    };

    /** The drawing of the meter; the defaults are the meter's own look. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** A single level (0 ... 1) of type 0 or 1. */
        virtual void drawVuMeter (float value, juce::Graphics& g, VuMeter& meter, int type);

        /** Two levels (1 at 0 dB, 0 at -100 dB) of type 2 or 3. */
        virtual void drawStereoMeter (float left, float right, juce::Graphics& g, VuMeter& meter, int type);
    };

    /** The bar of a single level (0 ... 1) of type 0 or 1 in a meter of the size: from x 2
        (from the right edge when reversed) or resting on the bottom; empty for other types.
    */
    static juce::Rectangle<float> getSingleBar (int type, float value, int width, int height, bool reversed);

    explicit VuMeter (int meterType = SingleLevel);
    ~VuMeter() override;

    void setPeak (float first, float second = 0.0f);

    /** Shows the levels as given (linear for single meters, decibels for two-level ones),
        without the fall that setPeak() lets a two-level meter take; repaints.
    */
    void setLevels (float first, float second = 0.0f);

    /** The level(s) shown: linear for single meters, decibels (-100 ... 0) for two-level ones;
        both start at 0.
    */
    float getFirstLevel() const noexcept                    { return left; }
    float getSecondLevel() const noexcept                   { return right; }

    void paint (juce::Graphics& g) override;

    int type = SingleLevel;
    bool linearStereoInput = false; ///< two-level input 0 ... 1 maps linearly onto -100 ... 0 dB
    bool reversed = false;          ///< the horizontal single bar grows from the right edge
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour ledColour { 0x0090bbb8 };   ///< transparent until the owner sets a colour
    juce::Colour backgroundColour { 0xff000000 };

private:
    bool isTwoLevel() const noexcept                        { return type == StereoHorizontal || type == StereoVertical; }
    float toDecibels (float v) const noexcept;

    LookAndFeelMethods defaultMethods;
    float left = 0.0f;
    float right = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (VuMeter)
};

} // namespace kobu
