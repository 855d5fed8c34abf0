#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"
#include "modules/modulators/ui/mpe/MPEPanelFactory.h"

#include <cmath>

namespace kobu
{

namespace mpeLookAndFeelHelpers
{
    /** The colour with its alpha multiplied by k (rounded, at most 255). */
    juce::Colour withAlphaTimes (juce::Colour c, float k)
    {
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * k));
        return c.withAlpha ((juce::uint8) alpha);
    }

    /** Fits the path into the area (proportions kept, centred) when both have a size. */
    void fitInto (juce::Path& p, juce::Rectangle<float> area)
    {
        const auto bounds = p.getBounds();

        if (area.isEmpty() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            return;

        p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
    }
} // namespace mpeLookAndFeelHelpers

MPEPanelLookAndFeel::MPEPanelLookAndFeel()
    : font (StaticTypefaces::getDefaultFont (14.0f))
{
}

const juce::String& MPEPanelLookAndFeel::getSwitchName()
{
    static const juce::String name ("Enable MPE Mode");
    return name;
}

void MPEPanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool isDown)
{
    using namespace mpeLookAndFeelHelpers;

    const auto clip = g.getClipBounds();

    if (b.getToggleState())
    {
        g.setColour (withAlphaTimes (fillColour, 0.5f));
        g.fillRect (clip);
    }

    if (isDown)
    {
        g.setColour (withAlphaTimes (lineColour, 0.2f));
        g.fillRect (clip);
    }

    if (b.getName() == getSwitchName())
    {
        auto icon = MPEPanelFactory().createPath ("Bypass");
        g.setColour (withAlphaTimes (textColour, b.getToggleState() ? 1.0f : 0.4f));

        const auto s = b.getHeight() - 8;

        if (s > 0)
            fitInto (icon, { 4.0f, 4.0f, (float) s, (float) s });

        g.fillPath (icon);
    }
}

void MPEPanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (b.getButtonText(), 0, 0, b.getWidth(), b.getHeight(), juce::Justification::centred, true);
}

void MPEPanelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    auto icon = MPEPanelFactory().createPath (box.getText());
    mpeLookAndFeelHelpers::fitInto (icon, { (float) (width - 20), (float) (height - 12) / 2.0f, 12.0f, 12.0f });

    g.setColour (textColour);
    g.fillPath (icon);
}

void MPEPanelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (box.getHeight() >= 20)
        label.setBounds (5, 5, box.getWidth() - 25, box.getHeight() - 10);
    else
        label.setBounds (5, 2, box.getWidth() - 25, box.getHeight() - 4);

    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, textColour);
}

juce::Rectangle<float> MPEPanelLookAndFeel::getBarArea (double value, juce::Range<double> range, double skew, int width, int height)
{
    const auto length = range.getLength();
    const auto n = length > 0.0 ? juce::jlimit (0.0, 1.0, (value - range.getStart()) / length) : 0.0;
    const auto w = (double) width;

    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
    {
        const auto x = 2.0 + juce::jmin (n, 0.5) * (w - 2.0);
        return { (float) x, 2.0f, (float) (std::abs (0.5 - n) * (w - 2.0)), (float) (height - 4) };
    }

    return { 2.0f, 2.0f, (float) ((w - 4.0) * std::pow (n, skew)), (float) (height - 4) };
}

void MPEPanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                            float, float, float, juce::Slider::SliderStyle, juce::Slider& s)
{
    using namespace mpeLookAndFeelHelpers;

    g.setColour (lineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);

    const auto value = s.getValue();
    const auto bar = getBarArea (value, s.getRange(), s.getSkewFactor(), width, height);

    if (bar.getWidth() > 0.0f && bar.getHeight() > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaTimes (fillColour, 1.1f), 0.0f, 0.0f,
                                                 withAlphaTimes (fillColour, 0.9f), 0.0f, (float) height, false));
        g.fillRect (bar);
    }

    if (s.isEnabled())
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (s.getTextFromValue (value), 0, 0, width, height, juce::Justification::centred, true);
    }
}

} // namespace kobu
