#pragma once

#include "core/modulation/ui/WaveformComponent.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The panel "Waveform": the wave table of the connected module (an LFO, an oscillator) as a
    WaveformComponent. The index selects the table; -1 shows the first.

    The component takes the panel's colours: 12 (background) "bgColour", 13 "itemColour1" and
    14 "itemColour2", and is opaque when the background is. A module that publishes no wave
    gives an empty component.
*/
class WaveformComponent::Panel : public PanelWithProcessorConnection
{
public:
    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "WavetableSynth"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
