#pragma once

#include "modules/modulators/FlexAhdsrEnvelope.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace vantra::envelope::ui { class flex_ahdsr_graph; }

namespace kobu
{

/** The floating-tile panel "FlexAHDSRGraph": the editable graph of a flexible AHDSR display
    buffer. The module selector offers every module with complex data; content is made only
    for a display buffer of the flexible AHDSR kind (2003), "Index" choosing the buffer (-1:
    the first). Drags on the graph come back to the module as attribute changes.

    Two properties beyond the panel base's: "UseOneDimensionDrag" (10, true: a drag changes a
    segment's time or its level) and "CurvePointTolerance" (11, 20 pixels: the catch radius
    of a curve point). The graph's colours are the panel's "bgColour", "itemColour1" (fill),
    "itemColour2" (line) and "textColour" (the value text shown while the pointer is over a
    segment).
*/
class FlexAhdsrEnvelope::Panel : public PanelWithProcessorConnection
{
public:
    enum FlexPanelPropertyId
    {
        UseOneDimensionDrag = PanelWithProcessorConnection::numPanelPropertyIds,
        CurvePointTolerance,
        numFlexPanelPropertyIds
    };

    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "FlexAHDSR"; }

    juce::Component* createContentComponent (int index) override;

    /** Every module of the tree that holds complex data, in tree order. */
    void fillModuleList (juce::StringArray& moduleList) override;

    /** "DisplayBuffer #1", "DisplayBuffer #2", ... for the connected module's buffers. */
    void fillIndexList (juce::StringArray& indexList) override;

    int getNumDefaultableProperties() const override        { return numFlexPanelPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    /** The base's properties, then the graph's settings (the panel's own while no graph
        shows).
    */
    juce::var toDynamicObject() const override;

    /** The graph's settings (their defaults when missing), which the panel keeps for every
        graph it makes, then the base's properties (which connect the module and make the graph).
    */
    void fromDynamicObject (const juce::var& object) override;

    /** The graph shown, or null. */
    vantra::envelope::ui::flex_ahdsr_graph* getGraph() const;

private:
    // Kept by the panel: a graph made for another module, or once the module appears, takes
    // them, and a layout saved meanwhile keeps them.
    bool useOneDimensionDrag = true;
    float curvePointTolerance = 20.0f;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
