// The two matrix tiles: the matrix style and target filter of the "ModulationMatrix" tile's
// JSON choose the editor, the slider style survives a store and restore, both tiles offer only
// global modulator containers, and the control tile brings its own CSS root outside a tile
// marked as a script interface's.

#include "MatrixTestHelpers.h"

#include "modules/modulators/ui/mpe/MatrixController.h"
#include "modules/modulators/ui/mpe/ModulationMatrixControlPanel.h"
#include "modules/modulators/ui/mpe/ModulationMatrixPanel.h"
#include "modules/modulators/ui/mpe/SliderMatrix.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::test
{

// Feeds JSON objects to ModulationMatrixPanel with fromDynamicObject(), then looks at the editor
// it made and at what toDynamicObject() writes back. The control tile is connected directly with
// setContentWithUndo() instead. Editors arrive as plain components and are cast to the class
// expected, so a null cast means that another editor was chosen. The expected row counts and ids
// rest on the tree of the base fixture: the container "Globals" and the targets "Cutoff" and
// "Pitch".
class ModulationMatrixPanelTest : public MatrixEditorTest
{
protected:
    static juce::var json (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        // DynamicObject is reference-counted: the var returned at the end takes the raw pointer
        // over, so nothing deletes it here.
        auto* d = new juce::DynamicObject();
        // A tile that is not connected to a container has no content at all, so every object names
        // one. The id is set first; a "ProcessorId" among the given properties would replace it.
        d->setProperty ("ProcessorId", "Globals");

        for (const auto& [key, value] : properties)
            d->setProperty (key, value);

        return juce::var (d);
    }
};

TEST_F (ModulationMatrixPanelTest, TheMatrixStyleKeyChoosesTheEditor)
{
    struct Case { const char* name; juce::var object; bool sliderMatrix; int numRows; };

    // Without a filter the slider matrix has a row for "Cutoff" and one for "Pitch", hence 2; the
    // filter leaves 1. The 0 of the table cases is a filler that the loop does not read, since a
    // table gets its rows only with a queued delivery.
    const Case cases[] = {
        { "slider matrix for one target", json ({ { "MatrixStyle", "SliderMatrix" }, { "TargetFilter", "Pitch" } }), true, 1 },
        { "slider matrix for all", json ({ { "MatrixStyle", "SliderMatrix" } }), true, 2 },
        { "the listed property id is not read", json ({ { "MatrixType", "SliderMatrix" } }), false, 0 },
        { "anything else is the table", json ({ { "MatrixStyle", "Grid" } }), false, 0 },
    };

    for (const auto& c : cases)
    {
        ModulationMatrixPanel panel (&mc, nullptr);
        panel.fromDynamicObject (c.object);

        auto* content = panel.getContentComponent();
        ASSERT_NE (content, nullptr) << c.name;

        if (c.sliderMatrix)
        {
            auto* matrix = dynamic_cast<SliderMatrix*> (content);
            ASSERT_NE (matrix, nullptr) << c.name;
            EXPECT_EQ (matrix->getNumRows(), c.numRows) << c.name;
        }
        else
        {
            EXPECT_NE (dynamic_cast<MatrixContent*> (content), nullptr) << c.name;
        }

        // The style is stored from the editor that exists, not from the text that was read: "Grid"
        // went in, the table was made, and "TableMatrix" comes out.
        EXPECT_EQ (panel.toDynamicObject()["MatrixStyle"].toString(), dynamic_cast<MatrixBase*> (content)->getMatrixTypeId());
    }
}

TEST_F (ModulationMatrixPanelTest, TheSliderStyleSurvivesAStoreAndRestoreByItsExactName)
{
    // The names stand for JUCE's styles 7 (a knob dragged either way), 2 and 3 (bars).
    struct Case { const char* stored; int style; const char* written; };

    // The last case differs from the first only in its capital letter. It matches no name, falls
    // back to the knob and is then stored as "Knob", so the unknown text does not survive.
    for (const auto& c : { Case { "Horizontal", 2, "Horizontal" },
                           Case { "Vertical", 3, "Vertical" },
                           Case { "Knob", 7, "Knob" },
                           Case { "horizontal", MatrixBase::knobStyle, "Knob" } })
    {
        ModulationMatrixPanel panel (&mc, nullptr);
        panel.fromDynamicObject (json ({ { "MatrixStyle", "SliderMatrix" }, { "SliderStyle", c.stored } }));

        auto* matrix = dynamic_cast<SliderMatrix*> (panel.getContentComponent());
        ASSERT_NE (matrix, nullptr);
        EXPECT_EQ (matrix->sliderStyle, c.style) << c.stored;
        ASSERT_GT (matrix->getNumRows(), 0);
        // The style has to arrive at the sliders as well as in the editor's field; one slider of
        // the first row stands for them here.
        EXPECT_EQ ((int) matrix->getRow (0)->getSlider (0)->getSliderStyle(), c.style) << c.stored << ": the sliders take it";

        const auto stored = panel.toDynamicObject();
        EXPECT_EQ (stored["SliderStyle"].toString(), c.written) << c.stored;

        // A second panel reads what the first one wrote, which closes the circle. For "horizontal"
        // it reads "Knob" and must land on the same style.
        ModulationMatrixPanel restored (&mc, nullptr);
        restored.fromDynamicObject (stored);
        EXPECT_EQ (dynamic_cast<MatrixBase*> (restored.getContentComponent())->sliderStyle, c.style) << c.stored;
    }
}

TEST_F (ModulationMatrixPanelTest, AnUnconnectedTileStoresTheKnobAndNoMatrixStyle)
{
    // No fromDynamicObject() and no setContentWithUndo(): the panel has no container, so there is
    // no editor whose type id could be stored.
    ModulationMatrixPanel panel (&mc, nullptr);
    const auto stored = panel.toDynamicObject();

    EXPECT_EQ (panel.getContentComponent(), nullptr);
    EXPECT_EQ (stored["SliderStyle"].toString(), "Knob");
    EXPECT_FALSE (stored.hasProperty ("MatrixStyle"));
    // Slots 10 and 11 are addressed by number, and 13 is the full count, so a property inserted
    // before them or added at the end shows up here.
    EXPECT_EQ (panel.getDefaultablePropertyId (10).toString(), "SliderType");
    EXPECT_EQ (panel.getDefaultablePropertyId (11).toString(), "MatrixType");
    EXPECT_EQ (panel.getDefaultProperty (11).toString(), "TableMatrix");
    EXPECT_EQ (panel.getNumDefaultableProperties(), 13);
}

TEST_F (ModulationMatrixPanelTest, BothTilesOfferOnlyGlobalModulatorContainers)
{
    // Joins "Globals" and the sine generator in the same tree. The generator must stay out of the
    // list below, which also fixes the order of the two containers.
    auto* second = new GlobalModulatorContainer (&mc, "More Globals", 8);
    root->getHandler()->add (second, nullptr);

    ModulationMatrixPanel matrixPanel (&mc, nullptr);
    ModulationMatrixControlPanel controlPanel (&mc, nullptr);

    // The two panels are of different classes; the casts to their common base give the braced list
    // a single element type.
    for (ModulationMatrixBasePanel* p : { (ModulationMatrixBasePanel*) &matrixPanel, (ModulationMatrixBasePanel*) &controlPanel })
    {
        juce::StringArray ids;
        p->fillModuleList (ids);
        EXPECT_EQ (ids, juce::StringArray ({ "Globals", "More Globals" })) << p->getTypeId().toString();
    }
}

TEST_F (ModulationMatrixPanelTest, BothTilesAreInTheTileRegistry)
{
    // The creators are installed before the registry is asked for either id.
    ModulationMatrixBasePanel::installCreators();

    for (const auto* id : { "ModulationMatrix", "ModulationMatrixController" })
    {
        EXPECT_TRUE (FloatingTileContent::Factory::isRegistered (id)) << id;

        FloatingTileContent::Factory factory;
        factory.registerAllTypes();
        auto content = factory.createContent (id, nullptr);
        // The id travels in a circle: the content created for an id must report that same id as
        // its own type.
        auto* tileContent = dynamic_cast<FloatingTileContent*> (content.get());
        ASSERT_NE (tileContent, nullptr) << id;
        EXPECT_EQ (tileContent->getTypeId().toString(), juce::String (id));
    }
}

TEST_F (ModulationMatrixPanelTest, TheControlTileBringsItsOwnStyleOutsideAScriptInterface)
{
    ModulationMatrixControlPanel panel (&mc, nullptr);
    panel.setContentWithUndo (container, -1);

    auto* content = panel.getContentComponent();
    ASSERT_NE (content, nullptr);

    // The content is a wrapper that is itself a CSS root, with the controller as its first child.
    // The local name hides the fixture's member root for the rest of the test.
    auto* root = dynamic_cast<simple_css::CSSRootComponent*> (content);
    ASSERT_NE (root, nullptr) << "its own CSS root";
    EXPECT_FALSE (root->css.isEmpty());

    auto* controller = dynamic_cast<MatrixContent::Controller*> (content->getChildComponent (0));
    ASSERT_NE (controller, nullptr);
    EXPECT_TRUE (controller->addButton.isEnabled());
    EXPECT_EQ (controller->targetId, "") << "a container gives the whole matrix";
    // Edits made by the controller land on the same control undo manager that the editors use.
    EXPECT_EQ (controller->undoManager, &undo());
    EXPECT_NE (controller->laf, nullptr);

    // In a tile marked as a script interface's the bare controller uses the interface's
    // sheets; an unmarked tile brings its own style wherever it lies.
    struct Case { bool marked; bool bare; };
    const Case cases[] = { { true, true }, { false, false } };

    for (const auto& c : cases)
    {
        // Both cases sit under a root with a sheet, so the presence of a CSS root above the tile
        // cannot explain a difference: the mark alone varies.
        MatrixRoot interfaceRoot ("button { color: red; }");
        FloatingTile tile (&mc, nullptr, juce::var());
        tile.setInterfaceMark (c.marked);
        // The panel gets the tile by pointer but is a child of interfaceRoot in the component
        // tree. Declared last, it is destroyed before both.
        ModulationMatrixControlPanel embedded (&mc, &tile);
        interfaceRoot.addAndMakeVisible (embedded);
        embedded.setContentWithUndo (container, -1);

        // Exactly one of the two casts succeeds in each case: the bare controller is no CSS root,
        // and the wrapper is no controller.
        EXPECT_EQ (dynamic_cast<MatrixContent::Controller*> (embedded.getContentComponent()) != nullptr, c.bare) << c.marked;
        EXPECT_EQ (dynamic_cast<simple_css::CSSRootComponent*> (embedded.getContentComponent()) != nullptr, ! c.bare) << c.marked;
    }
}

} // namespace kobu::test
