#pragma once

#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/widgets/NiceLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The look of a node parameter's knob: the framework's vector knob, 48 by 48, centred at the
    top of the slider, and a value label under it that shows the parameter's id until the
    mouse is over the knob or a drag runs, and then the value text.

    Only ParameterSlider uses it (other sliders get no knob from it). Message thread only.
*/
class ParameterKnobLookAndFeel : public kobu::GlobalKobuLookAndFeel
{
public:
    /** The value label of a ParameterSlider, made as the slider's text box: one of the
        framework's labels (its editor has the indents 4 and 7), which leaves a committed edit
        to the slider instead of passing it on as a text change of its own.
    */
    class SliderLabel : public kobu::NiceLabel
    {
    public:
        explicit SliderLabel (juce::Slider& s);
        ~SliderLabel() override;

        /** The value text while the mouse is over or dragging the slider (moving a slider
            whose parameter changed elsewhere to that value first), else the parameter's id.
            Nothing changes while the label's editor is open.
        */
        void updateText();

        /** The slider's text of its current value (while a drag runs). */
        void showValueText();

        void mouseEnter (const juce::MouseEvent&) override   { updateText(); }
        void mouseExit (const juce::MouseEvent&) override    { updateText(); }
        void resized() override;
        void editorShown (juce::TextEditor* editor) override;
        void editorAboutToBeHidden (juce::TextEditor* editor) override;
        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

        bool updatesEnabled = true;

    private:
        juce::Component::SafePointer<juce::Slider> parentSlider;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SliderLabel)
    };

    ParameterKnobLookAndFeel() = default;

    juce::Font getLabelFont (juce::Label&) override;

    /** The knob of a ParameterSlider; the position, angle and bounds arguments are unused. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The area of the knob in a slider of that size: 48 by 48, centred horizontally, 3 pixels
        below the top (lower sliders move it up by half the height they lack).
    */
    static juce::Rectangle<float> getKnobArea (int width, int height) noexcept;

    /** The knob's position 0 ... 1 of a value in the slider's range (with its skew); 0 for
        anything that is not a normal number.
    */
    static float getNormalisedPosition (const juce::Slider& slider, double value) noexcept;

    static constexpr int knobSize = 48;
};

} // namespace vantra
