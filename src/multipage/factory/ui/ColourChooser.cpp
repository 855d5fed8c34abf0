#include "multipage/factory/ui/ColourChooser.h"

#include "ui/css/ComponentSelectors.h"

#include <cmath>

namespace kobu::multipage::factory
{

ColourChooser::ColourChooser (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info,
                         new juce::ColourSelector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                                                       | juce::ColourSelector::editableColour | juce::ColourSelector::showColourspace,
                                                   2, 0))
{
    auto& selector = getSelector();
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector.setLookAndFeel (&laf);
    selector.addChangeListener (this);
    simple_css::addInlineStyle (&selector, "height: 130px;");
}

ColourChooser::~ColourChooser()
{
    auto& selector = getSelector();
    selector.removeChangeListener (this);
    selector.setLookAndFeel (nullptr);
}

juce::var ColourChooser::toStateValue (juce::Colour c)
{
    return (juce::int64) c.getARGB();
}

juce::uint32 ColourChooser::toARGB (const juce::var& v)
{
    // A stored number may be anything: a double outside the range has no defined conversion.
    if (v.isDouble())
    {
        const auto d = (double) v;
        return std::isnan (d) ? 0u : (juce::uint32) juce::jlimit (0.0, 4294967295.0, d);
    }

    if (v.isInt() || v.isInt64() || v.isBool())
        return (juce::uint32) (juce::int64) v;

    if (v.isString())
        return toARGB (juce::var (v.toString().getLargeIntValue()));

    return 0;
}

void ColourChooser::postInit()
{
    LabelledComponent::postInit();

    getSelector().setCurrentColour (juce::Colour (toARGB (getValueFromGlobalState())), juce::sendNotificationAsync);
}

void ColourChooser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    writeState (toStateValue (getSelector().getCurrentColour()));
}

void ColourChooser::resized()
{
    LabelledComponent::resized();

    // The flex layout may keep the selector's size, which would leave its parts unplaced.
    if (component != nullptr)
        component->resized();
}

} // namespace kobu::multipage::factory
