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

    // Background, text, the fill under the outline, the outline, the frame.
    const juce::Colour defaults[] = { juce::Colour (0xff1d1d1d), juce::Colours::white, juce::Colour (0x14ffffff),
                                      juce::Colour (0xccffffff), juce::Colour (0xff90ffb1) };

    for (int i = 0; i < Ids::numColours; ++i)
    {
        getColourHolder().setDefaultColour (i, defaults[i]);
        getColourHolder().setColour (i, defaults[i]);
    }
}

AhdsrEnvelope::Panel::~Panel() = default;

juce::Identifier AhdsrEnvelope::Panel::getPanelId()
{
    static const juce::Identifier id ("AHDSRGraph");
    return id;
}

juce::Component* AhdsrEnvelope::Panel::createContentComponent (int)
{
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
    graph->setOpaque (colours.getColour (Ids::bgColour).getAlpha() == 0xff);

    // A script's global look-and-feel draws the graph (the graph owns it).
    if (auto* mc = getPanelMainController(); mc != nullptr
        && dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (mc->getScriptLookAndFeelObject()) != nullptr)
    {
        auto laf = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);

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
