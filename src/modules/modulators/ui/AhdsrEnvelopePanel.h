#pragma once

#include "modules/modulators/AhdsrEnvelope.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The floating-tile panel "AHDSRGraph": the envelope shape and the moving stage position of
    an AHDSR envelope ("AHDSR" modules), drawn by an AhdsrGraph on the envelope's display
    buffer in the panel style. The graph's colours 0 to 3 are the panel's: background
    "bgColour", the fill under the outline "itemColour1", the outline and the position ball
    "itemColour2", the frame "itemColour3"; it is opaque when the background is.
*/
class AhdsrEnvelope::Panel : public PanelWithProcessorConnection
{
public:
    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "AHDSR"; }

    /** An AhdsrGraph on the connected envelope's display buffer; none for another module. */
    juce::Component* createContentComponent (int index) override;

    /** The AHDSR envelopes of the tree, the outer ones first. */
    void fillModuleList (juce::StringArray& moduleList) override;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
