#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/ToggleButtonList.h"

#include <memory>

namespace kobu
{

/** The panel "MidiSources": one toggle per MIDI input device of the standalone's audio device
    manager, on while the device is enabled. A click enables or disables the device of that
    row. The list is filled from the system's devices when the panel is built and again every
    four seconds when the devices changed (a device plugged in or out). Inside a plug-in, whose
    host owns the MIDI devices, the list stays empty. Message thread only.
*/
class MidiSourcePanel : public FloatingTileContent,
                        public juce::Component,
                        public ToggleButtonList::Listener
{
public:
    explicit MidiSourcePanel (FloatingTile* parentTile);
    ~MidiSourcePanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }

    void resized() override;
    void toggleClicked (ToggleButtonList* list, int index, bool value) override;

    /** Rebuilds the list when the device names changed, and shows each device's state. */
    void periodicCheck (ToggleButtonList* list) override;

    ToggleButtonList& getList() noexcept                            { return *deviceList; }

    static constexpr int checkIntervalMs = 4000;

private:
    std::unique_ptr<juce::LookAndFeel> scriptLookAndFeel;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<ToggleButtonList> deviceList;
    juce::StringArray shownNames;

    JUCE_DECLARE_NON_COPYABLE (MidiSourcePanel)
};

} // namespace kobu
