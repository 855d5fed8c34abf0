#include "multipage/factory/ui/DummyContent.h"

#include "identifiers/StaticTypefaces.h"
#include "multipage/State.h"

namespace kobu::multipage::factory
{

DummyContent::DummyContent (Dialog& d, const juce::var& info)
    : PlaceholderContentBase (d, info),
      contentType (info["ContentType"].toString())
{
}

void DummyContent::postInit()
{
    if (auto* c = rootDialog.getState().createPlaceholderComponent (contentType))
    {
        contentComponent.reset (c);
        addAndMakeVisible (c);
        resized();
    }
}

void DummyContent::paint (juce::Graphics& g)
{
    if (contentComponent != nullptr)
        return;

    g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.setFont (StaticTypefaces::getMonospaceFont (14.0f));
    g.drawRect (getLocalBounds(), 1);
    g.drawText ("Placeholder for " + contentType, getLocalBounds(), juce::Justification::centred, true);
}

void DummyContent::resized()
{
    if (contentComponent != nullptr)
        contentComponent->setBounds (getLocalBounds());
}

} // namespace kobu::multipage::factory
