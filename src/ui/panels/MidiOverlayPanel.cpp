/*
 * Shows one overlay from MidiOverlayFactory for the connected MIDI player. The index list and the
 * index used to create content both refer to the factory's list of overlay ids, so the two must
 * stay in the same order. A created overlay gets the panel's font and colours before it is handed
 * over, and while it is shown it decides the panel's fixed height.
 */
#include "ui/panels/MidiOverlayPanel.h"

#include "ui/midi/MidiOverlayFactory.h"

namespace kobu
{

MidiOverlayPanel::MidiOverlayPanel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    const std::pair<int, juce::uint32> defaults[] = { { Ids::bgColour, 0x25000000 }, { Ids::textColour, 0xffffffff },
                                                      { Ids::itemColour1, 0xff888888 }, { Ids::itemColour2, 0xff444444 },
                                                      { Ids::itemColour3, 0xffffffff } };

    for (const auto& [id, colour] : defaults)
    {
        getColourHolder().setDefaultColour (id, juce::Colour (colour));
        getColourHolder().setColour (id, juce::Colour (colour));
    }
}

MidiOverlayPanel::~MidiOverlayPanel() = default;

juce::Identifier MidiOverlayPanel::getPanelId()
{
    static const juce::Identifier id ("MidiOverlayPanel");
    return id;
}

juce::Component* MidiOverlayPanel::createContentComponent (int index)
{
    auto* player = dynamic_cast<MidiPlayer*> (getConnectedProcessor());

    if (player == nullptr)
        return nullptr;

    auto& factory = MidiOverlayFactory::getInstance();
    // An index outside the list gives an empty string from juce::StringArray, so it ends in the
    // null return below.
    const auto id = factory.getOverlayIds()[index];

    if (id.isEmpty())
        return nullptr;

    // The smart pointer owns the overlay until the release at the end, so an overlay that is no
    // component is deleted on the early return.
    std::unique_ptr<MidiPlayerBaseType> overlay (factory.createOverlay (id, player));
    auto* component = dynamic_cast<juce::Component*> (overlay.get());

    if (component == nullptr)
        return nullptr;

    overlay->setFont (getFont());

    using Ids = FloatingTileContent::ColourHolder;
    const std::pair<int, int> colours[] = { { MidiPlayerBaseType::bgColourId, Ids::bgColour },
                                            { MidiPlayerBaseType::itemColour1Id, Ids::itemColour1 },
                                            { MidiPlayerBaseType::itemColour2Id, Ids::itemColour2 },
                                            { MidiPlayerBaseType::itemColour3Id, Ids::itemColour3 },
                                            { MidiPlayerBaseType::textColourId, Ids::textColour } };

    for (const auto& [overlayId, panelId] : colours)
        component->setColour (overlayId, getColour (panelId));

    // Ownership passes to the caller with the returned pointer, which refers to the same object.
    overlay.release();
    return component;
}

void MidiOverlayPanel::fillModuleList (juce::StringArray& moduleList)
{
    fillModuleListWithType<MidiPlayer> (moduleList);
}

void MidiOverlayPanel::fillIndexList (juce::StringArray& indexList)
{
    indexList.addArray (MidiOverlayFactory::getInstance().getOverlayIds());
}

int MidiOverlayPanel::getFixedHeight() const
{
    // Without content the cast gives null and the height is 0.
    if (auto* overlay = dynamic_cast<MidiPlayerBaseType*> (getContentComponent()))
        return overlay->getOverlayHeight();

    return 0;
}

} // namespace kobu
