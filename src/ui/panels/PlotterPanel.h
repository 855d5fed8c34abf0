#pragma once

#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The panel "Plotter": the output of a time-variant modulation (an LFO, an envelope, a
    modulator chain) as a running curve.

    Every connection makes a new plotter and links it to the modulation, which then feeds it
    from the audio thread; the modulation holds the plotter weakly, so a plotter that goes with
    the old content unlinks itself, and never a newer one. A module that is no modulation gets
    an unlinked plotter. The plotter takes the panel's colours: 256 (background) "bgColour",
    1 "itemColour1", 2 "itemColour2", 16 "itemColour3" and 3 "textColour".
*/
class PlotterPanel : public PanelWithProcessorConnection
{
public:
    PlotterPanel (MainController* mc, FloatingTile* parentTile);
    ~PlotterPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "LFO"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    JUCE_DECLARE_NON_COPYABLE (PlotterPanel)
};

} // namespace kobu
