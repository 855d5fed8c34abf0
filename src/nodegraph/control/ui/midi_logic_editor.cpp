/*
 * Combines a level meter, a title, a mode box and a drag handle for a MIDI logic object. The meter
 * is pointed at the object's last value and runs by itself, so the editor's own timer just keeps
 * the meter's colour in step with the node.
 */
#include "nodegraph/control/ui/midi_logic_editor.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/ui/NodeComponent.h"
#include "identifiers/StaticTypefaces.h"

namespace vantra::midi_logic
{

dynamic::editor::editor (dynamic* logic, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<dynamic> (logic, updater),
      dragHandle (updater),
      meter (kobu::VuMeter::SingleLevel, updater)
{
    if (logic != nullptr && logic->getNode() != nullptr)
        modeSelector.initialiseFromNode (getModeNames(), logic->getNode());

    addAndMakeVisible (modeSelector);

    // The meter gets the address of a member of the logic object, not a copy, which is why the
    // destructor takes it away again.
    meter.setWatchedValue (logic != nullptr ? &logic->lastValue : nullptr);
    meter.backgroundColour = juce::Colour (0xff333333u);
    meter.ledColour = juce::Colour (0xff808080u);
    meter.outlineColour = juce::Colour (0x45ffffffu);
    meter.start();
    addAndMakeVisible (meter);

    addAndMakeVisible (dragHandle);
    setSize (256, 58);
}

dynamic::editor::~editor()
{
    meter.setWatchedValue (nullptr);
    meter.stop();
}

juce::Component* dynamic::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    auto* node = static_cast<NodeType*> (object);
    return new editor (node != nullptr ? &node->getLogic() : nullptr, updater);
}

void dynamic::editor::resized()
{
    // At 256 x 58 the meter covers y 0 to 8, the title 8 to 26 and the row 26 to 50; the row holds
    // the box (100), a gap (10) and the handle (146).
    auto r = getLocalBounds();
    meter.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), 8)));
    r.removeFromTop (juce::jmin (r.getHeight(), 18));

    auto row = r.removeFromTop (juce::jmin (r.getHeight(), 24));
    modeSelector.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 100)));
    row.removeFromLeft (juce::jmin (row.getWidth(), 10));
    dragHandle.setBounds (row);
}

juce::Rectangle<int> dynamic::editor::getTitleArea() const noexcept
{
    // Repeats the first two strips of resized(), so a change of their heights has to be made in
    // both places.
    auto r = getLocalBounds();
    r.removeFromTop (juce::jmin (r.getHeight(), 8));
    return r.removeFromTop (juce::jmin (r.getHeight(), 18));
}

void dynamic::editor::timerCallback()
{
    // Outside a node component the meter keeps the grey from the constructor; a node colour of 0
    // means none and gives white.
    if (auto* nc = NodeComponent::findEnclosing (getParentComponent()))
        meter.ledColour = nc->getColour() == 0 ? juce::Colours::white : juce::Colour (nc->getColour());
}

void dynamic::editor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x33ffffffu));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText ("Normalised MIDI Value", getTitleArea(), juce::Justification::left, true);
}

} // namespace vantra::midi_logic
