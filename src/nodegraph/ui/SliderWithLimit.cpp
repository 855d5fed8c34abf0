/*
 * Shows one property of a tree as a bar slider whose range comes from the tree's MinValue,
 * MaxValue and StepSize. The constructor sets a range that holds the current value and only then
 * binds the slider to the property. After that the range moves in two ways: a typed number outside
 * it widens it, and a changed limit in the tree sets it anew. A text converter named in the tree,
 * when active, takes over both directions between text and value.
 */
#include "nodegraph/ui/SliderWithLimit.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/core/NumberFormatting.h"

#include <cmath>

namespace vantra
{

namespace sliderWithLimitHelpers
{
    /** A range of the slider's skew, with the ends in order; the slider keeps its range when
        the ends are not finite or equal (JUCE's ranges need some width).
    */
    void setRange (juce::Slider& s, double start, double end, double interval)
    {
        if (! std::isfinite (start) || ! std::isfinite (end))
            return;

        const auto lo = juce::jmin (start, end);
        const auto hi = juce::jmax (start, end);

        if (! (hi > lo))
            return;

        // A negative or non-finite interval becomes 0, which JUCE takes as no snapping.
        const auto step = std::isfinite (interval) ? juce::jmax (0.0, interval) : 0.0;
        s.setNormalisableRange ({ lo, hi, step, s.getSkewFactor(), s.isSymmetricSkew() });
    }

    /** The larger of two stored values compared as values; the first when either is no number. */
    double larger (const juce::var& a, const juce::var& b)
    {
        const auto isNumber = [] (const juce::var& v)
        {
            // Text that is no number would convert to 0 and could win against a negative value, so
            // its characters are checked first. Numbers stored as text still compare as numbers:
            // "10" is larger than "9".
            if (v.isString())
            {
                const auto text = v.toString().trim();
                return text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");
            }

            return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
        };

        if (! isNumber (a) || ! isNumber (b))
            return (double) a;

        return juce::jmax ((double) a, (double) b);
    }
} // namespace sliderWithLimitHelpers

//==============================================================================
void SliderWithLimit::SliderWithLimitSetter::Laf::drawLinearSlider (juce::Graphics& g, int, int, int, int,
                                                                    float, float, float,
                                                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();

    g.setColour (juce::Colour (0xff393939));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (juce::Colour (0xff333333));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    const auto range = slider.getRange();
    // The value is clipped to the range first, so the bar stays inside the frame. In a slider 104
    // wide with range 0 to 1, the value 0.25 fills 25 of the 100 inner pixels.
    const auto proportion = (float) juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (range.clipValue (slider.getValue())));

    const auto innerW = juce::jmax (0.0f, w - 4.0f);
    const auto innerH = juce::jmax (0.0f, h - 4.0f);
    const auto pos = proportion * innerW;

    g.setColour (juce::Colour (0xff646464));

    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
    {
        const auto mid = innerW / 2.0f + 2.0f;

        if (slider.getValue() > 0.0)
            g.fillRect (mid, 2.0f, pos - mid, innerH);
        else
            g.fillRect (pos, 2.0f, mid - pos, innerH);
    }
    else
    {
        g.fillRect (2.0f, 2.0f, pos, innerH);
    }
}

juce::Label* SliderWithLimit::SliderWithLimitSetter::Laf::createSliderTextBox (juce::Slider& slider)
{
    auto* l = juce::LookAndFeel_V2::createSliderTextBox (slider);
    l->setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    return l;
}

//==============================================================================
SliderWithLimit::SliderWithLimitSetter::SliderWithLimitSetter()
{
    setSliderStyle (juce::Slider::LinearBar);
    setLookAndFeel (&laf);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff666666));
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff90ffb1));
}

SliderWithLimit::SliderWithLimitSetter::~SliderWithLimitSetter()
{
    // The look and feel is a member and is destroyed before the slider's base class, so the slider
    // must let go of it here.
    setLookAndFeel (nullptr);
}

// Picks a step one decimal finer than the typed number: 3 gives 0.1, 0.5 gives 0.01 and 0.25 gives
// 0.001 (2.5 is not whole, 25 is). With more than three decimals the step is 0.00001.
double SliderWithLimit::SliderWithLimitSetter::getIntervalForTypedValue (double v)
{
    const auto isWhole = [] (double x) { return std::isfinite (x) && x == std::trunc (x); };

    if (isWhole (v))
        return 0.1;

    double scaled = v;

    for (double interval : { 0.01, 0.001, 0.0001 })
    {
        scaled *= 10.0;

        if (isWhole (scaled))
            return interval;
    }

    return 0.00001;
}

// Widens the range while reading the text, because the slider would otherwise clamp the returned
// value. With range 0 to 1, typing 5 gives 0 to 5 and typing -2 gives -2 to 1. The wider range is
// not written to the tree, so the next limit change replaces it. With an active converter the
// range stays as it is.
double SliderWithLimit::SliderWithLimitSetter::getValueFromText (const juce::String& text)
{
    if (converter.active)
        return converter.textToValue (text);

    const auto v = text.getDoubleValue();

    // Keeps the current value, as a range cannot reach a number that is not finite.
    if (! std::isfinite (v))
        return getValue();

    const auto interval = getIntervalForTypedValue (v);

    if (v < getMinimum())
        sliderWithLimitHelpers::setRange (*this, v, getMaximum(), interval);

    sliderWithLimitHelpers::setRange (*this, getMinimum(), juce::jmax (v, getMaximum()), interval);
    return v;
}

juce::String SliderWithLimit::SliderWithLimitSetter::getTextFromValue (double value)
{
    if (converter.active)
        return converter (value);

    return NumberFormatting::toStringWithDecimals (value, NumberFormatting::DoubleType);
}

//==============================================================================
SliderWithLimit::SliderWithLimit (juce::ValueTree& t, const juce::Identifier& id, juce::UndoManager* um)
    : juce::PropertyComponent (id.toString()),
      tree (t)
{
    addAndMakeVisible (setter);

    converterListener.setCallback (tree, { "TextToValueConverter" }, kobu::valuetree::Asynchronously,
                                   [this] (const juce::Identifier& i, const juce::var& v) { onConverterChange (i, v); });

    // A row that edits a limit itself does not follow the limits, so its range does not shift with
    // its own edits.
    if (id != juce::Identifier ("MinValue") && id != juce::Identifier ("MaxValue"))
        rangeListener.setCallback (tree, { "MinValue", "MaxValue" }, kobu::valuetree::Asynchronously,
                                   [this] (const juce::Identifier& i, const juce::var& v) { onLimitChange (i, v); });

    const auto v = (double) tree[id];
    const auto lo = (double) tree.getProperty ("MinValue", 0.0);
    const auto hi = sliderWithLimitHelpers::larger (juce::var (v), tree.getProperty ("MaxValue", 1.0));
    // The first range takes in the value and 0 as well as the limits: value 3 with limits 1 and 2
    // gives 0 to 3.
    const auto lower = juce::jmin (lo, v, 0.0);

    sliderWithLimitHelpers::setRange (setter, juce::jmin (lower, hi), juce::jmax (lower, hi),
                                      (double) tree.getProperty ("StepSize", 0.01));
    limits = setter.getRange();

    setter.setScrollWheelEnabled (false);
    // Must follow the range setup: a JUCE slider constrains its value to its range, and once bound
    // it would write the constrained value to the tree.
    setter.getValueObject().referTo (tree.getPropertyAsValue (id, um, true));
}

SliderWithLimit::~SliderWithLimit()
{
    // The callbacks capture this and arrive asynchronously, so they are cancelled before the
    // members go.
    converterListener.cancel();
    rangeListener.cancel();
}

void SliderWithLimit::onConverterChange (const juce::Identifier&, const juce::var&)
{
    setter.converter = kobu::ValueToTextConverter::createForMode (tree["TextToValueConverter"].toString());
    // The value has not changed, so the text must be refreshed by hand to show the new format.
    setter.updateText();
}

// Serves both limits, so the new value may be either one. If MaxValue drops to -1 while MinValue
// is 0, the range becomes -1 to 0. Unlike in the constructor, 0 is not added: limits 2 and 4 give
// 2 to 4.
void SliderWithLimit::onLimitChange (const juce::Identifier&, const juce::var& newValue)
{
    const auto v = (double) newValue;
    const auto lo = (double) tree.getProperty ("MinValue", 0.0);
    const auto top = sliderWithLimitHelpers::larger (tree.getProperty ("MinValue", 0.0), tree.getProperty ("MaxValue", 1.0));
    const auto lower = juce::jmin (v, lo);

    sliderWithLimitHelpers::setRange (setter, juce::jmin (lower, top), juce::jmax (lower, top),
                                      (double) tree.getProperty ("StepSize", 0.01));
}

} // namespace vantra
