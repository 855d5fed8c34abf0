/*
 * Makes the content of a floating tile by handing the connected envelope's display buffer to a new
 * graph. The constructor sets only default colours; createContentComponent reads the current ones,
 * so a graph gets the colours that hold when it is made.
 */
#include "modules/modulators/ui/AhdsrEnvelopePanel.h"

#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

namespace kobu
{

AhdsrEnvelope::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    // A faint fill under a half-white outline and a fainter frame, on no background; the text
    // colour keeps the tile's default (the graph draws no text).
    setDefaultColour (Ids::bgColour, juce::Colour (0x00000000));
    setDefaultColour (Ids::itemColour1, juce::Colour (0x1affffff));
    setDefaultColour (Ids::itemColour2, juce::Colour (0x80ffffff));
    setDefaultColour (Ids::itemColour3, juce::Colour (0x0dffffff));
}

AhdsrEnvelope::Panel::~Panel() = default;

juce::Identifier AhdsrEnvelope::Panel::getPanelId()
{
    static const juce::Identifier id ("AHDSRGraph");
    return id;
}

// The graph is released to the caller, which has to own it. The index plays no part, as one buffer
// is taken per envelope.
juce::Component* AhdsrEnvelope::Panel::createContentComponent (int)
{
    // No connection and a module of another type both give null here, so the one check on the ring
    // covers them.
    auto* envelope = dynamic_cast<AhdsrEnvelope*> (getConnectedProcessor());
    auto* ring = envelope != nullptr ? envelope->getDisplayBuffer() : nullptr;

    if (ring == nullptr)
        return nullptr;

    using Ids = FloatingTileContent::ColourHolder;
    const auto& colours = getColourHolder();

    auto graph = std::make_unique<AhdsrGraph>();
    graph->setComplexDataUIBase (ring);
    graph->setUseFlatDesign (true);
    graph->setColour (AhdsrGraph::backgroundColourId, colours.getColour (Ids::bgColour));
    graph->setColour (AhdsrGraph::fillColourId, colours.getColour (Ids::itemColour1));
    graph->setColour (AhdsrGraph::lineColourId, colours.getColour (Ids::itemColour2));
    graph->setColour (AhdsrGraph::frameColourId, colours.getColour (Ids::itemColour3));
    // Only an alpha of 255 counts as opaque, because JUCE does not paint what lies behind an
    // opaque component.
    graph->setOpaque (colours.getColour (Ids::bgColour).getAlpha() == 0xff);

    // A script's global look-and-feel draws the graph (the graph owns it).
    if (auto* mc = getPanelMainController(); mc != nullptr && mc->hasScriptLookAndFeelObject())
    {
        auto laf = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);

        // Released only if it can draw this graph; otherwise the unique_ptr deletes it and the
        // graph keeps its own drawing.
        if (dynamic_cast<AhdsrGraph::LookAndFeelMethods*> (laf.get()) != nullptr)
            graph->setEditorLookAndFeel (laf.release(), true);
    }

    return graph.release();
}

void AhdsrEnvelope::Panel::fillModuleList (juce::StringArray& moduleList)
{
    fillModuleListWithType<AhdsrEnvelope> (moduleList);
}

} // namespace kobu
