#include "multipage/factory/ui/ColourChooser.h"

#include "ui/css/ComponentSelectors.h"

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

void ColourChooser::postInit()
{
    LabelledComponent::postInit();

    const auto v = getValueFromGlobalState();
    getSelector().setCurrentColour (juce::Colour ((juce::uint32) (juce::int64) v), juce::sendNotificationAsync);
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
