// Layouts place every panel bound to a module by its type id once the interface sides have
// installed their creators: each type builds its own panel (no placeholder), connects to the
// module its layout names and writes itself back under the same type.

#include "ProcessorPanelTestHelpers.h"

#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "resources/handlers/FrontendHandler.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/tiles/PlaceholderPanel.h"

namespace kobu::test
{

TEST_F (ProcessorPanelTest, LayoutsPlaceEveryPanelBoundToAModule)
{
    // The creators have to be installed before a tile is built from its description, as a type
    // without one ends up as the placeholder that the loop rules out.
    ProcessorPanels::installInterfaceCreators();
    SamplerSetup::installInterfaceCreators();

    // The chain takes the sampler over, so the fixture's tear-down removes it together with the
    // root.
    auto* sampler = new ModulatorSampler (&mc, "Sampler", 4);
    root->getHandler()->add (sampler, nullptr);

    struct Case { const char* type; const char* moduleId; };

    // Rows with an empty id check only the type and its way back into the layout. The two rows
    // that name a module also check the connection.
    const Case cases[] = {
        { "Waveform", "Sine" },
        { "FilterDisplay", "" },
        { "DraggableFilterPanel", "" },
        { "WavetableWaterfall", "" },
        { "MatrixPeakMeter", "" },
        { "Plotter", "" },
        { "TableEditor", "" },
        { "SliderPackEditor", "" },
        { "MidiOverlayPanel", "" },
        { "GlobalConnectorStreamingSampler", "Sampler" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The shared helper writes the module id and the index; the type is added here because the
        // tile picks the panel by it.
        auto description = connection (c.moduleId, -1);
        description.getDynamicObject()->setProperty ("Type", c.type);

        FloatingTile tile (&mc, nullptr, description);
        tile.setSize (400, 200);

        auto* content = tile.getCurrentContent();
        // A failed ASSERT leaves the whole test, not just this row, because the pointer is used
        // right after it.
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (dynamic_cast<PlaceholderPanel*> (content), nullptr) << "its creator is installed";
        auto* panel = dynamic_cast<PanelWithProcessorConnection*> (content);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getTypeId().toString(), c.type);

        const auto written = content->toDynamicObject();
        EXPECT_EQ (written["Type"].toString(), c.type);

        // The id is wrapped in a juce::String because a plain const char* would be compared by
        // address.
        if (juce::String (c.moduleId).isNotEmpty())
        {
            ASSERT_NE (panel->getConnectedProcessor(), nullptr) << "the layout's module is connected";
            EXPECT_EQ (panel->getConnectedProcessor()->getId(), c.moduleId);
            EXPECT_EQ (written["ProcessorId"].toString(), c.moduleId);
            EXPECT_NE (panel->getContentComponent(), nullptr) << "it shows the module";
        }
    }
}

} // namespace kobu::test
