// The registry of panel types that every tile carries: its 43 types in order, menu ids and
// icons, the spacer for unknown ids, and the creators that other folders install for the
// types whose panels live there (until then a placeholder keeps the type and its JSON).

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/PlaceholderPanel.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"
#include "ui/tiles/VisibilityToggleBar.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ui/tiles/panels/Note.h"
#include "scripting/graphics/ui/RLottieFloatingTile.h"

#include "TileTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

namespace kobu::test
{

using Factory = FloatingTileContent::Factory;

// The 43 rows are 12 types, then the 26 of registerFrontendTypes, then 5 more, so that block
// starts at index 12 with Empty and ends at index 37 with MatrixPeakMeter. A type added inside the
// block shifts the rows after it and changes both counts checked here.
TEST (PanelRegistry, EveryTileKnowsTheSame43TypesInOrder)
{
    FloatingTile tile (nullptr);
    const auto& f = tile.getPanelFactory();

    const char* expected[] = {
        "Spacer", "VisibilityToggleBar", "HorizontalTile", "VerticalTile", "Tabs", "Note", "RLottieDevPanel",
        "ExpansionEditBar", "ImagePool", "MidiFilePool", "AudioFilePool", "SampleMapPool",
        "Empty", "PresetBrowser", "AboutPagePanel", "Keyboard", "PerformanceLabel", "MidiOverlayPanel", "ActivityLed",
        "CustomSettings", "MidiSources", "MidiChannelList", "TooltipPanel", "MidiLearnPanel", "FrontendMacroPanel",
        "Plotter", "AudioAnalyser", "Waveform", "FilterDisplay", "DraggableFilterPanel", "WavetableWaterfall", "MPEPanel",
        "ModulationMatrix", "ModulationMatrixController", "AHDSRGraph", "FlexAHDSRGraph", "MarkdownPanel", "MatrixPeakMeter",
        "InterfacePanel", "SampleMapBrowser", "GlobalConnectorStreamingSampler", "TableEditor", "SliderPackEditor"
    };

    // Checked before the loop: ASSERT leaves the test on a wrong count, so neither getTypeId (i)
    // nor expected[i] is read beyond its end.
    ASSERT_EQ (f.getNumTypes(), 43);

    for (int i = 0; i < 43; ++i)
        EXPECT_EQ (f.getTypeId (i).toString(), expected[i]) << "row " << i + 1;

    // The front-end block alone.
    Factory frontend;
    // A factory made on its own holds no types before a register call, so the block counts from
    // index 0 here.
    frontend.registerFrontendTypes();
    ASSERT_EQ (frontend.getNumTypes(), 26);
    EXPECT_EQ (frontend.getTypeId (0).toString(), "Empty");
    EXPECT_EQ (frontend.getTypeId (25).toString(), "MatrixPeakMeter");
}

// Menu ids are numbers of their own and do not follow the rows: Keyboard is at index 15 but has id
// 12, Empty is at index 12 but has id 1. A name that is not among the 43 types, such as
// SamplerSoundWaveform, gives 0.
TEST (PanelRegistry, MenuIdsAndIcons)
{
    FloatingTile tile (nullptr);
    const auto& f = tile.getPanelFactory();

    struct Case { const char* type; int menuId; };

    for (const auto& c : { Case { "Keyboard", 12 }, Case { "Spacer", 2 }, Case { "Empty", 1 }, Case { "InterfacePanel", 27 },
                           Case { "GlobalConnectorStreamingSampler", 16 }, Case { "SliderPackEditor", 29 }, Case { "SamplerSoundWaveform", 0 },
                           Case { "NoSuchPanel", 0 } })
        EXPECT_EQ (f.getMenuIdForType (c.type), c.menuId) << c.type;

    // Twelve menu ids have icons, each its own; every other registered id gives none.
    const std::set<int> withIcons { 2, 3, 5, 6, 7, 8, 15, 16, 28, 29, 30, 73 };
    // The set keeps equal path texts once, so two ids with the same icon would leave fewer than 12
    // entries.
    std::set<juce::String> shapes;

    for (int i = 0; i < f.getNumTypes(); ++i)
    {
        const auto id = f.getMenuId (i);
        const auto path = Factory::getPath (id);

        if (withIcons.count (id) > 0)
        {
            EXPECT_FALSE (path.isEmpty()) << id;
            shapes.insert (path.toString());
        }
        else
        {
            EXPECT_TRUE (path.isEmpty()) << id;
        }
    }

    // This also needs each of the 12 ids to belong to a row: an id the loop never meets adds no
    // shape, and the count would stop at 11.
    EXPECT_EQ (shapes.size(), withIcons.size()) << "the icons are distinct";
}

TEST (PanelRegistry, BuildsEachTypesPanelAndTheSpacerForUnknownIds)
{
    FloatingTile tile (nullptr);
    const auto& f = tile.getPanelFactory();

    // The second argument only names the class to test for: decltype takes the type from it and
    // the null pointer is never read. The panel is destroyed when the lambda returns, so only the
    // answer gets out.
    const auto isA = [&] (const char* type, auto* sample)
    {
        auto panel = f.createContent (type, &tile);
        using T = std::remove_pointer_t<decltype (sample)>;
        return dynamic_cast<T*> (panel.get()) != nullptr;
    };

    EXPECT_TRUE (isA ("Spacer", (SpacerPanel*) nullptr));
    EXPECT_TRUE (isA ("VisibilityToggleBar", (VisibilityToggleBar*) nullptr));
    EXPECT_TRUE (isA ("HorizontalTile", (HorizontalTile*) nullptr));
    EXPECT_TRUE (isA ("VerticalTile", (VerticalTile*) nullptr));
    EXPECT_TRUE (isA ("Tabs", (FloatingTabComponent*) nullptr));
    EXPECT_TRUE (isA ("Note", (Note*) nullptr));
    EXPECT_TRUE (isA ("RLottieDevPanel", (RLottieFloatingTile*) nullptr));
    EXPECT_TRUE (isA ("Empty", (EmptyComponent*) nullptr));
    EXPECT_TRUE (isA ("InterfacePanel", (InterfaceContentPanel*) nullptr));
    // Spacer is at index 0, so the order of the rows also decides what stands in for an unknown
    // type.
    EXPECT_TRUE (isA ("NoSuchPanel", (SpacerPanel*) nullptr)) << "an unknown id builds the first type";

    // Every panel writes itself under the id of its row.
    for (int i = 0; i < f.getNumTypes(); ++i)
    {
        // Runs over placeholders as well as real panels. A panel answering with another id would
        // be saved under it and come back as a different type. The AHDSRGraph panel that a later
        // test installs answers with its row's id, so the loop holds with or without it.
        auto panel = f.createContent (f.getTypeId (i), &tile);
        // createContent hands out a juce::Component, while getTypeId belongs to
        // FloatingTileContent, the other base of a panel; the dynamic_cast crosses from one to the
        // other.
        auto* content = dynamic_cast<FloatingTileContent*> (panel.get());
        ASSERT_NE (content, nullptr) << f.getTypeId (i).toString();
        EXPECT_EQ (content->getTypeId(), f.getTypeId (i));
    }
}

// The colours are 0xAARRGGBB: 0x00ffffff is fully transparent white, 0x99ffffff is white with an
// alpha of 153. Each must be both the colour in use and the default of its slot, because a colour
// equal to its default stays out of ColourData and an untouched panel then writes no colour keys.
TEST (PanelRegistry, CreatorsSetTheirPanelsDefaultColours)
{
    FloatingTile tile (nullptr);
    using Holder = FloatingTileContent::ColourHolder;

    struct Case { const char* type; int slot; juce::uint32 colour; };

    const Case cases[] = {
        { "WavetableWaterfall", Holder::bgColour, 0xff222222 },
        { "WavetableWaterfall", Holder::itemColour3, 0x00ffffff },
        { "MatrixPeakMeter", Holder::itemColour1, 0xff555555 },
        { "MatrixPeakMeter", Holder::itemColour3, 0x99ffffff },
        { "AudioAnalyser", Holder::itemColour2, 0xff444444 },
        { "FlexAHDSRGraph", Holder::bgColour, 0xff000000 },
        { "Tabs", Holder::bgColour, 0xff515151 },
        { "HorizontalTile", Holder::bgColour, 0xff373737 },
        { "VisibilityToggleBar", Holder::bgColour, 0xff515151 },
    };

    for (const auto& c : cases)
    {
        auto panel = tile.getPanelFactory().createContent (c.type, &tile);
        auto* content = dynamic_cast<FloatingTileContent*> (panel.get());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getColour (c.slot), juce::Colour (c.colour)) << c.type << " " << c.slot;
        EXPECT_EQ (content->getColourHolder().getDefaultColour (c.slot), juce::Colour (c.colour)) << c.type;
        EXPECT_EQ (keysOf (content->toDynamicObject()["ColourData"]), "") << c.type << ": its defaults are not written";
    }
}

TEST (PanelRegistry, APlaceholderKeepsItsTypeAndKeysUntilACreatorIsInstalled)
{
    // A type of the registry whose creator this test program never installs otherwise (the
    // envelope graphs come with the modulators' interface, which only the editor sets up): the
    // creator installed here stays for the rest of the test program.
    const auto description = R"({"Type": "AHDSRGraph", "Title": "CPU", "StyleData": {}, "Font": "Lato", "FontSize": 12.0,)"
                             R"( "LayoutData": {"Size": 30.0}, "ColourData": {"textColour": "ffff0000"}, "Zeta": 1, "Alpha": [1, "two"]})";

    auto tile = makeTree (description);
    auto* placeholder = panelOf<PlaceholderPanel> (tile.get());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getTypeId().toString(), "AHDSRGraph");
    // The texts are compared, so the order of the keys counts: Zeta has to stay before Alpha. The
    // description is parsed and written once more to bring both sides to the same spacing and
    // number format.
    EXPECT_EQ (writeTree (*tile), juce::JSON::toString (json (description), true)) << "written back unchanged";

    // Installing: only types that are built elsewhere, the first creator wins; later tiles use it.
    // Installed for the rest of the process: the creator counts in a static.
    static int made = 0;

    // Both bases are needed: the factory deals in juce::Component, and panelOf reaches the panel
    // through FloatingTileContent.
    struct Installed : public juce::Component, public FloatingTileContent
    {
        explicit Installed (FloatingTile* t) : FloatingTileContent (t) {}
        juce::Identifier getTypeId() const override { return "AHDSRGraph"; }
    };

    // Captures nothing, since it can be called after this test has returned, when a reference to a
    // local would dangle. The static counter needs no capture.
    const auto creator = [] (FloatingTile* t) -> std::unique_ptr<juce::Component>
    {
        ++made;
        return std::make_unique<Installed> (t);
    };

    EXPECT_FALSE (Factory::registerContentType ("Tabs", creator)) << "a type built here keeps its panel";
    EXPECT_FALSE (Factory::registerContentType ("NoSuchPanel", creator)) << "only the registry's types";
    // AHDSRGraph is a known type all along; isRegistered tells whether a creator is installed for
    // it.
    EXPECT_FALSE (Factory::isRegistered ("AHDSRGraph"));
    EXPECT_TRUE (Factory::registerContentType ("AHDSRGraph", creator));
    EXPECT_FALSE (Factory::registerContentType ("AHDSRGraph", creator)) << "the first creator wins";
    EXPECT_TRUE (Factory::isRegistered ("AHDSRGraph"));

    // The count is compared with the one before, because made is never reset. One tree must build
    // its panel exactly once; a trial panel built first would give 2.
    const auto before = made;
    auto second = makeTree (description);
    EXPECT_NE (panelOf<Installed> (second.get()), nullptr);
    EXPECT_EQ (made, before + 1);
}

} // namespace kobu::test
