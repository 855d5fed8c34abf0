/*
 * Shows the wave of the connected module in a component that wears the panel's colours. The
 * constructor sets the default colours, createContentComponent() copies the current ones into each
 * component it makes, and fillModuleList() offers the modules that can act as a source.
 */
#include "ui/panels/WaveformComponentPanel.h"

#include <utility>

namespace kobu
{

WaveformComponent::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    // Transparent by default, so a panel without a colour of its own yields a non-opaque
    // component.
    setDefaultColour (Ids::bgColour, juce::Colour (0x00000000));
    setDefaultColour (Ids::itemColour1, juce::Colour (0xffffffff));
    setDefaultColour (Ids::itemColour2, juce::Colour (0x80ffffff));
}

WaveformComponent::Panel::~Panel() = default;

juce::Identifier WaveformComponent::Panel::getPanelId()
{
    static const juce::Identifier id ("Waveform");
    return id;
}

juce::Component* WaveformComponent::Panel::createContentComponent (int index)
{
    auto c = std::make_unique<WaveformComponent> (getConnectedProcessor(), index);

    using Ids = FloatingTileContent::ColourHolder;
    const std::pair<int, int> colours[] = { { WaveformComponent::backgroundColourId, Ids::bgColour },
                                            { WaveformComponent::pathColourId, Ids::itemColour1 },
                                            { WaveformComponent::secondPathColourId, Ids::itemColour2 } };

    for (const auto& [componentId, panelId] : colours)
        c->setColour (componentId, getColour (panelId));

    // JUCE expects an opaque component to fill its whole area, so the flag follows the
    // background's alpha: 0xff sets it, anything lower does not.
    c->setOpaque (getColour (Ids::bgColour).isOpaque());
    return c.release();
}

void WaveformComponent::Panel::fillModuleList (juce::StringArray& moduleList)
{
    // The entries are weak references: a deleted module gives null, the cast of null is null
    // again, and getId() is never reached.
    for (auto& weak : collectModuleTree())
        if (dynamic_cast<WaveformBroadcaster*> (weak.get()) != nullptr)
            moduleList.add (weak->getId());
}

} // namespace kobu
