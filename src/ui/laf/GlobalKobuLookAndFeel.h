#pragma once

#include "core/modulation/ModulationQuery.h"
#include "ui/laf/AlertWindowLookAndFeel.h"

#include <optional>

namespace kobu
{

/** The framework's default look of its own widgets: knobs with their modulation arcs, linear
    bars and the two-value range, toggle buttons, combo boxes, popup menus and dialogs.

    The main controller keeps one as the shared look-and-feel of the plug-in; panels that draw
    modules make their own. The knob paths are rescaled by every knob paint, so one object
    paints on the message thread only.
*/
class GlobalKobuLookAndFeel : public AlertWindowLookAndFeel
{
public:
    GlobalKobuLookAndFeel();
    ~GlobalKobuLookAndFeel() override = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** The framework knob to the left of its text box, its name on top; only the slider
        argument is used.
    */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    int getSliderThumbRadius (juce::Slider&) override                          { return 0; }
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** Paints the vector knob into the area: a shadowed disc, the 270 degree track, the value
        arc, the arcs of modulation (the band, the modulated value and the amount added on
        top) and the ring-shaped pointer (a grey ring when disabled).

        bipolar knobs rest at the centre. The caller sets the opacity of a disabled knob.
    */
    void paintModulationKnob (juce::Graphics& g, bool bipolar, bool hover, bool down, bool enabled,
                              juce::Rectangle<float> area, const ModulationDisplayValue& values);

    /** The angle of a knob position in JUCE's arc convention (0 at the top, clockwise):
        from -135 degrees at 0 to +135 degrees at 1.
    */
    static float getKnobAngle (double position) noexcept;

    //==============================================================================
    /** The global font of the interface (a script's Engine.setGlobalFont): from now on the
        texts it draws (toggle buttons, knob names and value boxes, combo boxes, popup menus,
        text buttons and dialogs) take its typeface, each at its own height. Until one is set
        the framework's fonts are used.
    */
    void setGlobalFont (const juce::Font& newGlobalFont);

    /** The font set with setGlobalFont(), or none. */
    std::optional<juce::Font> getGlobalFont() const                           { return globalFont; }

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

protected:
    /** The global font at the height, or else the framework's font of that height (its
        regular typeface, or its default one).
    */
    juce::Font getTextFont (float height, bool regular = true) const;

private:
    /** Builds the knob paths and reserves the storage of the paths a knob paint reuses, at
        the first knob paint: most of these objects (one per scripted widget, one per number
        tag) never paint a knob.
    */
    void prepareKnobPaths();

    /** The knob pointer: a ring with a notch that points to the maximum position. */
    juce::Path knobPointerPath;

    /** The knob's track in unit coordinates. */
    juce::Path knobRingPath;

    std::optional<juce::Font> globalFont;

    bool knobPathsPrepared = false;
    juce::Path arcs[3], pointer, stroked, ellipse, trackStroke;
    juce::Rectangle<float> trackArea;

    JUCE_DECLARE_NON_COPYABLE (GlobalKobuLookAndFeel)
};

} // namespace kobu
