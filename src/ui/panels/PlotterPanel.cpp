/*
 * Makes a plotter as the panel's content and, when the connected module is a modulation, links the
 * two and styles the plotter from the panel's colours and font. The module is looked up anew at
 * each creation, so the link belongs to the plotter made in that call.
 */
#include "ui/panels/PlotterPanel.h"

#include "ui/widgets/Plotter.h"
#include "core/modulation/Modulation.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

PlotterPanel::PlotterPanel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    const std::pair<int, juce::uint32> defaults[] = { { Ids::bgColour, 0x00000000 }, { Ids::textColour, 0xffffffff },
                                                      { Ids::itemColour1, 0x88ffffff }, { Ids::itemColour2, 0x44ffffff },
                                                      { Ids::itemColour3, 0x00ffffff } };

    for (const auto& [id, colour] : defaults)
        setDefaultColour (id, juce::Colour (colour));
}

PlotterPanel::~PlotterPanel() = default;

juce::Identifier PlotterPanel::getPanelId()
{
    static const juce::Identifier id ("Plotter");
    return id;
}

juce::Component* PlotterPanel::createContentComponent (int)
{
    auto* mc = getMainController();
    // Without a main controller the plotter gets a null updater.
    auto plotter = std::make_unique<Plotter> (Plotter::defaultNumValues, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr);

    // The cast also gives null when no module is connected; the plotter then keeps its own colours
    // and font.
    if (auto* modulation = dynamic_cast<Modulation*> (getConnectedProcessor()))
    {
        modulation->setPlotter (plotter.get());

        using Ids = FloatingTileContent::ColourHolder;
        const std::pair<int, int> colours[] = { { 256, Ids::bgColour }, { 1, Ids::itemColour1 }, { 2, Ids::itemColour2 },
                                                { 16, Ids::itemColour3 }, { 3, Ids::textColour } };

        for (const auto& [plotterId, panelId] : colours)
            plotter->setColour (plotterId, getColour (panelId));

        // The value labels in the tile's "Font" and "FontSize".
        plotter->setLabelFont (getFont());
    }

    // Ownership passes to the caller; the modulation was given the same pointer, which release()
    // leaves valid.
    return plotter.release();
}

void PlotterPanel::fillModuleList (juce::StringArray& moduleList)
{
    // The list offers time modulations only, while createContentComponent() links any Modulation.
    fillModuleListWithType<TimeModulation> (moduleList);
}

} // namespace kobu
