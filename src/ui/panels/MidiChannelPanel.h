#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/ToggleButtonList.h"

#include <memory>

namespace kobu
{

/** The panel "MidiChannelList": the MIDI input channel filter of the main synth chain as a
    scrolling column of 17 toggles, "All Channels" and "Channel 1" to "Channel 16".

    The toggles show the filter as it is when the panel is built and write back on every
    click: the first sets the all-channels flag, the others the flag of their channel, and
    nothing else changes (switching "All Channels" off leaves the channel flags as they are,
    so the filter then passes only the channels whose flags are on). Message thread only.
*/
class MidiChannelPanel : public FloatingTileContent,
                         public juce::Component,
                         public ToggleButtonList::Listener
{
public:
    explicit MidiChannelPanel (FloatingTile* parentTile);
    ~MidiChannelPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    void resized() override;
    void toggleClicked (ToggleButtonList* list, int index, bool value) override;

    ToggleButtonList& getList() noexcept                            { return *channelList; }
    juce::Viewport& getViewport() noexcept                          { return *viewport; }

private:
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<ToggleButtonList> channelList;
    std::unique_ptr<juce::LookAndFeel> scriptLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (MidiChannelPanel)
};

} // namespace kobu
