// The registry of the panel types (FloatingTileContent::Factory): the 43 types every tile
// knows, their menu ids and icons, and the creators that other folders install.

#include "ui/tiles/FloatingTileContent.h"

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/PlaceholderPanel.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"
#include "ui/tiles/VisibilityToggleBar.h"
#include "ui/tiles/panels/Note.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace kobu
{

namespace panelFactoryHelpers
{
    using Factory = FloatingTileContent::Factory;
    using Colours5 = std::array<std::optional<juce::uint32>, 5>;

    /** The creators installed by other folders, in the order of installation. */
    std::vector<std::pair<juce::Identifier, Factory::CreateFunction>>& getInstalledCreators()
    {
        // A function-local static is built on the first call, so a creator can be installed at any
        // point of the start-up, whatever the order in which other statics are set up. The list is
        // shared by all tiles and has no lock.
        static std::vector<std::pair<juce::Identifier, Factory::CreateFunction>> creators;
        return creators;
    }

    // The pointer leads into the vector of installed creators, so it holds only until the next
    // installation, which may move the entries. Use it at once and don't store it.
    const Factory::CreateFunction* findInstalledCreator (const juce::Identifier& typeId)
    {
        for (const auto& entry : getInstalledCreators())
            if (entry.first == typeId)
                return &entry.second;

        return nullptr;
    }

    // PanelType must be a juce::Component with a constructor that takes the tile. The instances
    // have the signature of CreateFunction and go straight into the rows.
    template <class PanelType>
    std::unique_ptr<juce::Component> create (FloatingTile* parent)
    {
        return std::make_unique<PanelType> (parent);
    }

    /** A type whose panel is built in another folder: its installed creator, else a
        placeholder; either way with the type's default colours.
    */
    Factory::CreateFunction createElsewhere (const juce::Identifier& typeId, Colours5 colours = {})
    {
        // The id and colours are captured by value because the arguments are gone when the
        // function runs. The creator is looked up at each call and not captured, so one installed
        // after the rows were built, or after a tile copied them into its registry, still takes
        // effect for the next panel.
        return [typeId, colours] (FloatingTile* parent) -> std::unique_ptr<juce::Component>
        {
            std::unique_ptr<juce::Component> panel;

            if (auto* creator = findInstalledCreator (typeId))
                panel = (*creator) (parent);

            // Covers a type without a creator, a creator that returned null and a component that
            // is not a panel. In the last case the assignment deletes the component, so the caller
            // gets a FloatingTileContent in each case.
            if (panel == nullptr || dynamic_cast<FloatingTileContent*> (panel.get()) == nullptr)
                panel = std::make_unique<PlaceholderPanel> (parent, typeId);

            // The colours are set after the panel's constructor has run, so they win over defaults
            // chosen there. A slot without a value keeps the panel's own. The loop's 5 has to
            // match both Colours5 and ColourHolder::numColours.
            if (auto* content = dynamic_cast<FloatingTileContent*> (panel.get()))
                for (int i = 0; i < 5; ++i)
                    if (colours[(size_t) i].has_value())
                        content->setDefaultColour (i, juce::Colour (*colours[(size_t) i]));

            return panel;
        };
    }

    // One entry of the registry tables. The first three fields are copied into each tile's
    // Factory; the flag stays here and is asked for by isBuiltElsewhere().
    struct Row
    {
        juce::Identifier typeId;
        int menuId;
        Factory::CreateFunction create;
        // True when registerContentType() may install a creator for the type. It has to agree with
        // the create field: a creator installed for a row that doesn't use createElsewhere() would
        // never be called.
        bool builtElsewhere;
    };

    // Takes the id once and uses it for both the row and the creator lookup, so the two cannot
    // differ.
    Row elsewhere (const char* id, int menuId, Colours5 colours = {})
    {
        return { juce::Identifier (id), menuId, createElsewhere (juce::Identifier (id), colours), true };
    }

    /** Rows 1 to 12. */
    const std::vector<Row>& getFirstRows()
    {
        // The order is the order of the registry, and the first row matters most: createContent()
        // falls back to index 0, so the spacer has to stay at the top. In each row the name behind
        // "Factory::" is the menu id, while the same name in create<...> is the panel class.
        static const std::vector<Row> rows {
            { SpacerPanel::getPanelTypeId(), Factory::Spacer, create<SpacerPanel>, false },
            { VisibilityToggleBar::getPanelTypeId(), Factory::VisibilityToggleBar, create<VisibilityToggleBar>, false },
            { HorizontalTile::getPanelTypeId(), Factory::HorizontalTile, create<HorizontalTile>, false },
            { VerticalTile::getPanelTypeId(), Factory::VerticalTile, create<VerticalTile>, false },
            { FloatingTabComponent::getPanelTypeId(), Factory::Tabs, create<FloatingTabComponent>, false },
            { Note::getPanelTypeId(), Factory::Note, create<Note>, false },
            elsewhere ("RLottieDevPanel", Factory::RLottieDevPanel),
            elsewhere ("ExpansionEditBar", Factory::ExpansionEditBar),
            elsewhere ("ImagePool", Factory::ImagePool),
            elsewhere ("MidiFilePool", Factory::MidiFilePool),
            elsewhere ("AudioFilePool", Factory::AudioFilePool),
            elsewhere ("SampleMapPool", Factory::SampleMapPool),
        };

        return rows;
    }

    /** Rows 13 to 38: the front-end block. */
    const std::vector<Row>& getFrontendRows()
    {
        // Colours are ARGB values in the order of ColourId: background, text, then the three item
        // colours. std::nullopt leaves a slot alone, whereas 0x00000000 sets it to transparent.
        // The "AudioAnalyser" row, for example, sets slots 0, 2 and 3 and leaves 1 and 4 as the
        // panel made them.
        static const std::vector<Row> rows {
            { EmptyComponent::getPanelTypeId(), Factory::Empty, create<EmptyComponent>, false },
            elsewhere ("PresetBrowser", Factory::PresetBrowser),
            elsewhere ("AboutPagePanel", Factory::AboutPagePanel),
            elsewhere ("Keyboard", Factory::Keyboard),
            elsewhere ("PerformanceLabel", Factory::PerformanceLabel),
            elsewhere ("MidiOverlayPanel", Factory::MidiOverlayPanel),
            elsewhere ("ActivityLed", Factory::ActivityLed),
            elsewhere ("CustomSettings", Factory::CustomSettings),
            elsewhere ("MidiSources", Factory::MidiSources),
            elsewhere ("MidiChannelList", Factory::MidiChannelList),
            elsewhere ("TooltipPanel", Factory::TooltipPanel),
            elsewhere ("MidiLearnPanel", Factory::MidiLearnPanel),
            elsewhere ("FrontendMacroPanel", Factory::FrontendMacroPanel),
            elsewhere ("Plotter", Factory::Plotter),
            elsewhere ("AudioAnalyser", Factory::AudioAnalyser, { 0xff333333, std::nullopt, 0xff888888, 0xff444444, std::nullopt }),
            elsewhere ("Waveform", Factory::Waveform),
            elsewhere ("FilterDisplay", Factory::FilterDisplay),
            elsewhere ("DraggableFilterPanel", Factory::DraggableFilterPanel, { 0x00000000, 0xffffffff, 0x80ffffff, 0x33000000, std::nullopt }),
            elsewhere ("WavetableWaterfall", Factory::WavetableWaterfall, { 0xff222222, 0x80ffffff, 0xffffffff, 0x0dffffff, 0x00ffffff }),
            elsewhere ("MPEPanel", Factory::MPEPanel, { 0x00000000, 0xffffffff, 0x80ffffff, 0x1affffff, std::nullopt }),
            elsewhere ("ModulationMatrix", Factory::ModulationMatrix),
            elsewhere ("ModulationMatrixController", Factory::ModulationMatrixController),
            elsewhere ("AHDSRGraph", Factory::AHDSRGraph, { 0x00000000, std::nullopt, 0x1affffff, 0x80ffffff, 0x0dffffff }),
            elsewhere ("FlexAHDSRGraph", Factory::FlexAHDSRGraph, { 0xff000000, std::nullopt, 0x1affffff, 0x80ffffff, 0x0dffffff }),
            elsewhere ("MarkdownPanel", Factory::MarkdownPanel, { 0x00000000, 0xffffffff, 0xff90ffb1, 0xff708090, 0xff222222 }),
            elsewhere ("MatrixPeakMeter", Factory::MatrixPeakMeter, { 0xff000000, 0xffffffff, 0xff555555, 0xff222222, std::nullopt }),
        };

        return rows;
    }

    /** Rows 39 to 43. */
    const std::vector<Row>& getLastRows()
    {
        // The sampler connector's row is spelled out because its id comes as an Identifier, while
        // elsewhere() takes a text. It behaves like the rows around it.
        static const std::vector<Row> rows {
            elsewhere ("InterfacePanel", Factory::InterfacePanel),
            elsewhere ("SampleMapBrowser", Factory::SampleMapBrowser, { 0xf7000000, std::nullopt, 0xff90ffb1, std::nullopt, std::nullopt }),
            { Factory::getSamplerConnectorId(), Factory::SamplerConnector, createElsewhere (Factory::getSamplerConnectorId()), true },
            elsewhere ("TableEditor", Factory::TableEditor),
            elsewhere ("SliderPackEditor", Factory::SliderPackEditor),
        };

        return rows;
    }

    bool isBuiltElsewhere (const juce::Identifier& typeId)
    {
        // The three accessors return references to static tables, so their addresses stay valid.
        // The first row with the id decides.
        for (const auto* rows : { &getFirstRows(), &getFrontendRows(), &getLastRows() })
            for (const auto& row : *rows)
                if (row.typeId == typeId)
                    return row.builtElsewhere;

        // An id that is in none of the tables can't be given a creator either.
        return false;
    }

    //==============================================================================
    // The icons, drawn in a unit square.

    juce::Path frame()
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        p.addRectangle (0.1f, 0.1f, 0.8f, 0.8f);
        // With even-odd filling a point is filled when an odd number of shapes covers it. The
        // inner rectangle is covered twice and becomes a hole, which leaves a border 0.1 wide. A
        // shape that a caller adds inside the hole is the third layer and shows up filled.
        p.setUsingNonZeroWinding (false);
        return p;
    }

    // Menu ids without a case give an empty path, so a new type works without an icon. The shapes
    // are laid out for a square from 0 to 1 with y pointing down, and the caller has to scale
    // them.
    juce::Path createIcon (int menuId)
    {
        juce::Path p;

        switch (menuId)
        {
            case Factory::Spacer:               // two brackets facing each other
                p.addRectangle (0.0f, 0.1f, 0.1f, 0.8f);
                p.addRectangle (0.9f, 0.1f, 0.1f, 0.8f);
                p.addRectangle (0.25f, 0.45f, 0.5f, 0.1f);
                return p;

            case Factory::VisibilityToggleBar:  // an eye
                // Even-odd filling turns the three nested ellipses into a filled rim, an empty
                // ring and a filled pupil. With non-zero winding they would merge into one blob.
                p.addEllipse (0.0f, 0.25f, 1.0f, 0.5f);
                p.addEllipse (0.1f, 0.32f, 0.8f, 0.36f);
                p.addEllipse (0.38f, 0.38f, 0.24f, 0.24f);
                p.setUsingNonZeroWinding (false);
                return p;

            case Factory::HorizontalTile:       // rows
                p = frame();
                // Lies wholly inside the hole of the frame and spans its width from 0.1 to 0.9.
                // Reaching into the border would cut a gap there, since that area would then be
                // covered twice.
                p.addRectangle (0.1f, 0.45f, 0.8f, 0.1f);
                return p;

            case Factory::VerticalTile:         // columns
                p = frame();
                p.addRectangle (0.45f, 0.1f, 0.1f, 0.8f);
                return p;

            case Factory::Tabs:                 // a folder with a tab
                p.addRectangle (0.0f, 0.25f, 1.0f, 0.75f);
                p.addRectangle (0.0f, 0.05f, 0.45f, 0.2f);
                // Covers part of the body a second time and so cuts a window into it. The tab ends
                // at 0.25, just where the body begins, so those two don't overlap and stay filled.
                p.addRectangle (0.1f, 0.35f, 0.8f, 0.55f);
                p.setUsingNonZeroWinding (false);
                return p;

            case Factory::Note:                 // lines of text
                // The lines start at 0.1, 0.35, 0.6 and 0.85; the last is shorter, like the end of
                // a paragraph.
                for (int i = 0; i < 4; ++i)
                    p.addRectangle (0.0f, 0.1f + (float) i * 0.25f, i == 3 ? 0.6f : 1.0f, 0.1f);
                return p;

            case Factory::PresetBrowser:        // three columns of a list
                // The columns start at 0, 0.36 and 0.72 and are 0.28 wide, so the last one ends at
                // exactly 1.
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        p.addRectangle ((float) i * 0.36f, 0.1f + (float) j * 0.3f, 0.28f, 0.18f);
                return p;

            case Factory::SamplerConnector:     // a plug
                p.addRectangle (0.3f, 0.35f, 0.4f, 0.45f);
                p.addRectangle (0.36f, 0.05f, 0.08f, 0.3f);
                p.addRectangle (0.56f, 0.05f, 0.08f, 0.3f);
                p.addRectangle (0.45f, 0.8f, 0.1f, 0.2f);
                return p;

            case Factory::TableEditor:          // a curve through points
            {
                juce::Path curve;
                curve.startNewSubPath (0.0f, 1.0f);
                curve.quadraticTo (0.2f, 0.0f, 1.0f, 0.1f);
                // createStrokedPath() replaces what its target holds, so the stroke has to come
                // before the two points are added.
                juce::PathStrokeType (0.08f).createStrokedPath (p, curve);
                // The points have a radius of 0.08 and lie around the ends of the curve, so this
                // icon reaches a little beyond the unit square, from -0.08 to 1.08 in x.
                p.addEllipse (-0.08f, 0.88f, 0.16f, 0.16f);
                p.addEllipse (0.92f, 0.02f, 0.16f, 0.16f);
                return p;
            }

            case Factory::SliderPackEditor:     // bars of a slider pack
            {
                const float heights[] = { 0.5f, 0.8f, 0.3f, 0.95f, 0.6f };

                for (int i = 0; i < 5; ++i)
                    p.addRectangle ((float) i * 0.2f + 0.02f, 1.0f - heights[i], 0.16f, heights[i]);

                return p;
            }

            case Factory::Plotter:              // a trace over an axis
            {
                juce::Path trace;
                trace.startNewSubPath (0.0f, 0.7f);
                trace.lineTo (0.25f, 0.3f);
                trace.lineTo (0.5f, 0.6f);
                trace.lineTo (0.75f, 0.15f);
                trace.lineTo (1.0f, 0.4f);
                // The axis is added after the stroke, which would otherwise wipe it from the path.
                juce::PathStrokeType (0.08f).createStrokedPath (p, trace);
                p.addRectangle (0.0f, 0.92f, 1.0f, 0.08f);
                return p;
            }

            case Factory::MarkdownPanel:        // a page with a heading
                p = frame();
                // The three bars sit in the hole of the frame and must not overlap one another: a
                // fourth layer would be empty again under the even-odd rule.
                p.addRectangle (0.2f, 0.2f, 0.6f, 0.15f);
                p.addRectangle (0.2f, 0.5f, 0.6f, 0.06f);
                p.addRectangle (0.2f, 0.65f, 0.45f, 0.06f);
                return p;

            default:
                return {};
        }
    }
}

//==============================================================================
juce::Identifier FloatingTileContent::Factory::getSamplerConnectorId()
{
    static const juce::Identifier id (juce::String ("GlobalConnector") + juce::String ("StreamingSampler"));
    return id;
}

// The three arrays run in parallel, and an index found in typeIds is used in the other two, so an
// entry has to be appended to all of them together. With a duplicate id the earlier entry wins,
// because the lookups stop at the first match.
void FloatingTileContent::Factory::registerType (const juce::Identifier& typeId, int menuId, CreateFunction createFunction)
{
    typeIds.add (typeId);
    menuIds.add (menuId);
    createFunctions.push_back (std::move (createFunction));
}

void FloatingTileContent::Factory::registerFrontendTypes()
{
    for (const auto& row : panelFactoryHelpers::getFrontendRows ())
        registerType (row.typeId, row.menuId, row.create);
}

// Appends 12, 26 and 5 rows, 43 in total. Nothing is cleared first: a second call would append the
// rows again, and a type registered beforehand would take index 0 and with it the role of the
// fallback.
void FloatingTileContent::Factory::registerAllTypes()
{
    const auto numRows = panelFactoryHelpers::getFirstRows ().size() + panelFactoryHelpers::getFrontendRows ().size() + panelFactoryHelpers::getLastRows ().size();
    typeIds.ensureStorageAllocated (typeIds.size() + (int) numRows);
    menuIds.ensureStorageAllocated (menuIds.size() + (int) numRows);
    createFunctions.reserve (createFunctions.size() + numRows);

    for (const auto& row : panelFactoryHelpers::getFirstRows ())
        registerType (row.typeId, row.menuId, row.create);

    registerFrontendTypes();

    for (const auto& row : panelFactoryHelpers::getLastRows ())
        registerType (row.typeId, row.menuId, row.create);
}

std::unique_ptr<juce::Component> FloatingTileContent::Factory::createContent (const juce::Identifier& typeId, FloatingTile* parent) const
{
    // Without this check the fallback to index 0 below would read from an empty vector.
    if (createFunctions.empty())
        return {};

    const auto index = typeIds.indexOf (typeId);
    const auto& f = createFunctions[(size_t) (index >= 0 ? index : 0)];
    // Calling an empty std::function throws, so an entry that was registered with one gives null
    // instead.
    return f != nullptr ? f (parent) : std::unique_ptr<juce::Component>();
}

int FloatingTileContent::Factory::getMenuIdForType (const juce::Identifier& typeId) const
{
    const auto index = typeIds.indexOf (typeId);
    // 0 can stand for "not registered" because the values of MenuId start at 1.
    return index >= 0 ? menuIds[index] : 0;
}

juce::Path FloatingTileContent::Factory::getPath (int menuId)
{
    return panelFactoryHelpers::createIcon (menuId);
}

bool FloatingTileContent::Factory::registerContentType (const juce::Identifier& typeId, CreateFunction createFunction)
{
    // A type whose panel is made here, such as Note, is refused, as is a second creator for the
    // same type. A refusal changes nothing and is reported only by the return value.
    if (! typeId.isValid() || createFunction == nullptr || ! panelFactoryHelpers::isBuiltElsewhere (typeId) || isRegistered (typeId))
        return false;

    // Existing registries need no update, since their create functions search this list when they
    // run. Placeholders that were already made are not replaced.
    panelFactoryHelpers::getInstalledCreators ().push_back ({ typeId, std::move (createFunction) });
    return true;
}

bool FloatingTileContent::Factory::isRegistered (const juce::Identifier& typeId)
{
    // Looks at the installed creators only, so the answer is false for a type that is built here,
    // although each tile's registry knows it.
    return panelFactoryHelpers::findInstalledCreator (typeId) != nullptr;
}

} // namespace kobu
