#pragma once

#include "complexdata/ValueToTextConverter.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The property row that edits one number of a parameter's tree ("MinValue", "MaxValue",
    "Value" or "DefaultValue") with a horizontal bar.

    The bar is bound to the property, so dragging or typing writes it through the undo
    manager. Its range comes from the parameter's "MinValue", "MaxValue" and "StepSize"
    (reaching down to 0 when the row is built); a typed number outside the range widens
    the range to include it, with a step taken from the decimals typed. The text follows
    the parameter's "TextToValueConverter", and a converter's texts never widen the range.

    The "Value" and "DefaultValue" rows follow changes of "MinValue" and "MaxValue"; the
    limit rows do not follow each other.

    @code
    SliderWithLimit row (parameterTree, "Value", node->getUndoManager());
    panel.addProperties ({ &row });
    @endcode
*/
class SliderWithLimit : public juce::PropertyComponent
{
public:
    /** The bar slider of the row. */
    class SliderWithLimitSetter : public juce::Slider
    {
    public:
        /** Draws the bar: a dark box filled up to the value, from the middle when the range
            spans 0.
        */
        struct Laf : public juce::LookAndFeel_V3
        {
            void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                   juce::Slider::SliderStyle style, juce::Slider& slider) override;

            juce::Label* createSliderTextBox (juce::Slider& slider) override;
        };

        SliderWithLimitSetter();
        ~SliderWithLimitSetter() override;

        /** Through the converter when one is active; else the number, widening the range to
            include it.
        */
        double getValueFromText (const juce::String& text) override;
        juce::String getTextFromValue (double value) override;

        /** The step that the decimals of a typed number ask for: 0.1 for a whole number,
            else 0.01 ... 0.00001 for one to four and more decimals.
        */
        static double getIntervalForTypedValue (double v);

        kobu::ValueToTextConverter converter;

    private:
        Laf laf;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithLimitSetter)
    };

    SliderWithLimit (juce::ValueTree& tree, const juce::Identifier& id, juce::UndoManager* um);
    ~SliderWithLimit() override;

    /** Nothing: the row follows the tree through its listeners and the bound value. */
    void refresh() override {}

    SliderWithLimitSetter& getSetter() noexcept             { return setter; }
    juce::Range<double> getLimits() const noexcept          { return limits; }

private:
    void onConverterChange (const juce::Identifier& id, const juce::var& newValue);
    void onLimitChange (const juce::Identifier& id, const juce::var& newValue);

    juce::ValueTree tree;
    kobu::valuetree::PropertyListener converterListener;
    kobu::valuetree::PropertyListener rangeListener;
    juce::Range<double> limits;
    SliderWithLimitSetter setter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithLimit)
};

} // namespace vantra
