#include "multipage/factory/ui/Constants.h"

#include "identifiers/StaticTypefaces.h"
#include "multipage/State.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

Constants::Constants (Dialog& d, int width, const juce::var& info)
    : PageBase (d, width, info)
{
    setSize (width, 0);
}

void Constants::paint (juce::Graphics& g)
{
    if (getHeight() <= 0)
        return;

    const auto area = getLocalBounds().reduced (juce::jmin (3, getWidth() / 2), juce::jmin (3, getHeight() / 2)).toFloat();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (Dialog::getDefaultFont (*this).second.withAlpha ((juce::uint8) 0x80));
    g.setFont (StaticTypefaces::getMonospaceFont (14.0f));
    g.drawText ("Constants: " + getDescription(), getLocalBounds(), juce::Justification::centred, true);
}

void Constants::setConstant (const juce::Identifier& name, const juce::var& value)
{
    auto& state = rootDialog.getState();
    state.log (MessageType::ValueChange, "Load constant " + name.toString() + " = " + juce::JSON::toString (value, true, 15));
    state.setGlobalProperty (name, value);
}

} // namespace kobu::multipage::factory
