#include "multipage/factory/ui/Constants.h"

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

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (juce::Font (13.0f));
    g.drawText ("Constants: " + getDescription(), getLocalBounds(), juce::Justification::centredLeft, true);
}

void Constants::setConstant (const juce::Identifier& name, const juce::var& value)
{
    auto& state = rootDialog.getState();
    state.log (MessageType::ValueChange, "Load constant " + name.toString() + " = " + juce::JSON::toString (value, true, 15));
    state.setGlobalProperty (name, value);
}

} // namespace kobu::multipage::factory
