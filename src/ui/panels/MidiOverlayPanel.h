#pragma once

#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The panel "MidiOverlayPanel": one overlay of a MIDI player (the file drop zone, the note
    viewer, the looper or the controller viewer), chosen by "Index" in the order of the
    overlay list. The overlay takes the panel's font and colours when it is made. Shows
    nothing for a module that is no MIDI player or an index without overlay.
*/
class MidiOverlayPanel : public PanelWithProcessorConnection
{
public:
    MidiOverlayPanel (MainController* mc, FloatingTile* parentTile);
    ~MidiOverlayPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "MidiPlayer"; }

    bool hasSubIndex() const override                       { return true; }
    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
    void fillIndexList (juce::StringArray& indexList) override;

    /** The height the shown overlay wants; 0 without one. */
    int getFixedHeight() const override;

    JUCE_DECLARE_NON_COPYABLE (MidiOverlayPanel)
};

} // namespace kobu
