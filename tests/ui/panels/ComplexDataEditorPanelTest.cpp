// The data-editor panels: their registration, the modules and objects they offer, and which
// object's editor they show for an index.

#include "ProcessorPanelTestHelpers.h"
#include "../../complexdata/ComplexDataTestHelpers.h"
#include "complexdata/ui/EditorMouse.h"
#include "support/ComponentImage.h"

#include "ui/widgets/SliderPack.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "update/ui/DummyProfiledComponent.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/midi/MidiProcessorChain.h"
#include "modules/modulators/LfoModulator.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

namespace
{
    /** A MIDI processor that holds as many data objects as are asked for. */
    struct DataHolderForPanelTest : public HardcodedScriptProcessor
    {
        using HardcodedScriptProcessor::HardcodedScriptProcessor;
        juce::Identifier getType() const override       { return "DataHolder"; }
        juce::String getDescription() const override    { return "holds data"; }
    };
} // namespace

class ComplexDataEditorPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        // Registers the panel types, without which the tile's factory could not make them by name.
        ProcessorPanels::installInterfaceCreators();

        // A MIDI processor with three tables and two slider packs, and an LFO with one of each.
        tables = new DataHolderForPanelTest (&mc, "Tables", sine);
        sine->getMidiProcessorChain()->getHandler()->add (tables, nullptr);
        // The data objects are made on demand: asking for the table at index 2 brings 0 to 2 into
        // being, and asking for slider pack 1 brings 0 and 1.
        tables->getTable (2);
        tables->getSliderPack (1);

        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);
    }

    // Plain pointers to modules that were handed to the chains; the fixture doesn't delete them. A
    // test that removes a module must reset its pointer, as the slider pack test does.
    HardcodedScriptProcessor* tables = nullptr;
    LfoModulator* lfo = nullptr;
};

TEST_F (ComplexDataEditorPanelTest, AreRegisteredUnderTheirNames)
{
    FloatingTile tile (&mc);

    for (const auto* id : { "TableEditor", "SliderPackEditor" })
    {
        // The content is made through the factory without being placed in the tile, so the
        // returned pointer owns the panel and frees it at the end of each round.
        const auto made = tile.getPanelFactory().createContent (id, &tile);
        auto* panel = dynamic_cast<ComplexDataEditorPanel*> (made.get());
        ASSERT_NE (panel, nullptr) << id;
        EXPECT_EQ (panel->getTypeId().toString(), id);
        EXPECT_EQ (panel->getProcessorTypeId().toString(), "unsupported");
    }
}

TEST_F (ComplexDataEditorPanelTest, TablePanelOffersTheModulesTablesByNumberFromOne)
{
    TableEditorPanel panel (&mc, nullptr);
    // The index in the connection counts from 0, while the names offered to the user count from 1.
    panel.fromDynamicObject (connection ("Tables", 1));

    juce::StringArray names;
    panel.fillIndexList (names);
    EXPECT_EQ (names, juce::StringArray ({ "Table1", "Table2", "Table3" }));

    // "Table2" is the module's table 1.
    auto* editor = dynamic_cast<TableEditor*> (panel.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getEditedTable(), tables->getTable (1));

    juce::StringArray modules;
    panel.fillModuleList (modules);
    // The sine generator holds no table itself, so it is missing from the list although both
    // modules sit in its chains.
    EXPECT_EQ (modules, juce::StringArray ({ "Tables", "LFO" }));
}

TEST_F (ComplexDataEditorPanelTest, SliderPackPanelListsOnlyModulesHoldingSliderPacks)
{
    SliderPackPanel panel (&mc, nullptr);

    juce::StringArray modules;
    panel.fillModuleList (modules);
    EXPECT_EQ (modules, juce::StringArray ({ "Tables", "LFO" }));

    panel.fromDynamicObject (connection ("LFO", 0));
    auto* editor = dynamic_cast<SliderPack*> (panel.getContentComponent());
    ASSERT_NE (editor, nullptr);
    // The LFO brings its slider pack with it; unlike for the data holder, SetUp doesn't have to
    // ask for one.
    EXPECT_EQ (editor->getComplexData(), lfo->getSliderPack (0));

    // A module without slider packs is left out.
    sine->getGainChain()->getHandler()->remove (lfo);
    lfo = nullptr;
    modules.clear();
    panel.fillModuleList (modules);
    EXPECT_EQ (modules, juce::StringArray ({ "Tables" }));
}

TEST_F (ComplexDataEditorPanelTest, TheDataMakesTheEditorOfAnObjectByItsKind)
{
    // What the panels show, and what any other caller that asks the data for an editor gets.
    SliderPackData::Ptr pack (new SliderPackData());
    Table::Ptr table (new SampleLookupTable());
    // Made without a multi-sample provider, so the buffer deals in single files and its editor is
    // the plain display.
    complexdata_tests::AudioFileWithModes audio (false);

    struct Case { const char* what; ComplexDataUIBase* object; std::function<bool (juce::Component*)> isExpected; };

    const Case cases[] = {
        { "table",      table.get(),        [] (juce::Component* c) { return dynamic_cast<TableEditor*> (c) != nullptr; } },
        { "slider pack", pack.get(),        [] (juce::Component* c) { return dynamic_cast<SliderPack*> (c) != nullptr; } },
        { "audio file", audio.buffer.get(), [] (juce::Component* c) { return dynamic_cast<MultiChannelAudioBufferDisplay*> (c) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // createEditor hands back a plain pointer that the caller has to delete, so it goes
        // straight into a unique_ptr.
        std::unique_ptr<juce::Component> editor (brel::ExternalData::createEditor (c.object));
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (c.isExpected (editor.get()));

        auto* base = dynamic_cast<ComplexDataEditorComponent*> (editor.get());
        ASSERT_NE (base, nullptr);
        EXPECT_EQ (base->getComplexData(), c.object) << "given the object";
    }

    // Without an object there is no editor, so callers have to check the result before using it.
    EXPECT_EQ (brel::ExternalData::createEditor (nullptr), nullptr);
}

TEST_F (ComplexDataEditorPanelTest, IndexOutsideTheObjectsShowsAnEmptyPanel)
{
    struct Case { const char* module; int index; };

    // Tables has the tables 0 to 2, so 3 is one past the end; the LFO has just table 0, and the
    // sine generator holds none, so even 0 is outside.
    for (const auto& c : { Case { "Tables", 3 }, Case { "Tables", -1 }, Case { "LFO", 1 }, Case { "Sine", 0 } })
    {
        TableEditorPanel panel (&mc, nullptr);
        // The index has to be checked against the tables that exist: getTable makes missing ones
        // on demand, as SetUp relies on, so passing 3 on to it would give the module a fourth
        // table.
        panel.fromDynamicObject (connection (c.module, c.index));
        // The connection to the module stays in every case and only the content is missing, so a
        // null content component does not mean that nothing is connected.
        EXPECT_NE (panel.getConnectedProcessor(), nullptr) << c.module;
        EXPECT_EQ (panel.getContentComponent(), nullptr) << c.module << " " << c.index;
    }
}

} // namespace kobu::test

namespace kobu::test
{

TEST (ComplexDataDefaultEditor, AnAudioFileGetsTheModeEditorOnlyWhenAMultiSampleProviderIsUsable)
{
    struct Case { const char* what; bool withProvider; bool excluded; bool expectModeEditor; };

    const Case cases[] = {
        { "no registry: single files only",       false, false, false },
        { "a provider it may use",                 true,  false, true },
        { "the only provider is excluded",         true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        complexdata_tests::AudioFileWithModes audio (c.withProvider);

        // Has to happen before the editor is made, because the kind of editor is chosen then.
        // SampleMap is the buffer's only provider, so excluding it has the same result as having
        // none.
        if (c.excluded)
            audio.buffer->setExcludedProviderIds ({ juce::Identifier ("SampleMap") });

        auto editor = ComplexDataEditorPanel::createDefaultEditor (ComplexDataEditorPanel::DataType::AudioFile, audio.buffer.get());
        ASSERT_NE (editor, nullptr);
        // The two checks are opposites, so an editor that is both kinds, or neither, fails
        // whatever the case expects.
        EXPECT_EQ (dynamic_cast<XYZMultiChannelAudioBufferEditor*> (editor.get()) != nullptr, c.expectModeEditor);
        EXPECT_EQ (dynamic_cast<MultiChannelAudioBufferDisplay*> (editor.get()) != nullptr, ! c.expectModeEditor);
    }
}

TEST (ComplexDataDefaultEditor, AnAudioFileDisplayPaintsItsOwnGreyBackground)
{
    // The single-file display is opaque and fills itself, so nothing behind it shows through;
    // a colour set on it is the one it fills with.
    const struct { const char* what; bool setColour; juce::uint32 expected; } cases[] = {
        { "its own grey",          false, 0xff555555 },
        { "a colour its owner set", true,  0xff203040 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MultiChannelAudioBuffer::Ptr buffer (new MultiChannelAudioBuffer());
        auto editor = ComplexDataEditorPanel::createDefaultEditor (ComplexDataEditorPanel::DataType::AudioFile, buffer.get());
        auto* display = dynamic_cast<MultiChannelAudioBufferDisplay*> (editor.get());
        ASSERT_NE (display, nullptr);

        // Set after creation, so the colour has to win over the grey the display starts out with,
        // and before painting, so that it shows in the image.
        if (c.setColour)
            display->setColour (AudioDisplayComponent::bgColourId, juce::Colour (c.expected));

        display->setSize (300, 100);
        EXPECT_TRUE (display->isOpaque());

        // Starts out fully transparent, so a pixel the display leaves unpainted can't pass for the
        // expected opaque colour.
        juce::Image image (juce::Image::ARGB, 300, 100, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so that the drawing is
            // finished by then.
            juce::Graphics g (image);
            display->paintEntireComponent (g, false);
        }

        // Two opposite corners, each 2 pixels in from the edges of the 300 x 100 area, to show
        // that the fill reaches across it.
        for (const auto p : { juce::Point<int> (2, 2), juce::Point<int> (297, 97) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), c.expected) << p.toString();
    }
}

TEST (ComplexDataDefaultEditor, ATableEditorThatIsGivenNoTableEditsATableOfItsOwn)
{
    // The panel's editor for the table kind is made first and given its object after; an
    // object that is no table leaves it with the table it was made with, its own.
    SliderPackData::Ptr notATable (new SliderPackData());

    struct Case { const char* what; std::function<std::unique_ptr<juce::Component>()> make; };

    // Both ways leave the editor without a table from outside: the slider pack can't be used as
    // one, and the constructor without arguments is given nothing.
    const Case cases[] = {
        { "the panel's editor, given an object of another kind",
          [&] { return ComplexDataEditorPanel::createDefaultEditor (ComplexDataEditorPanel::DataType::Table, notATable.get()); } },
        { "an editor made without arguments", [] { return std::make_unique<TableEditor>(); } },
    };

    // What an editor of a new table of the owner's shows.
    Table::Ptr newTable (new SampleLookupTable());
    // The reference is given its table explicitly. It must have the same size as the editors under
    // test, since the images are compared pixel by pixel.
    TableEditor reference (nullptr, newTable.get());
    reference.setSize (200, 100);
    const auto expected = test::paintIntoImage (reference);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto made = c.make();
        auto* editor = dynamic_cast<TableEditor*> (made.get());
        ASSERT_NE (editor, nullptr);
        editor->setSize (200, 100);

        // A profiler finds it as one of the framework's interface components.
        EXPECT_NE (dynamic_cast<dummy::DummyProfiledComponent*> (made.get()), nullptr);

        auto* own = editor->getEditedTable();
        ASSERT_NE (own, nullptr);
        // Compared by points and not by address, because each editor has a table of its own that
        // only starts out like any new one.
        EXPECT_EQ (own->getGraphPoints(), newTable->getGraphPoints());

        // The two edge points, 20 pixels wide, and no curve handles; drawn as the reference,
        // pixel by pixel, not as "No table".
        ASSERT_EQ (editor->getNumDragPoints(), 2);
        EXPECT_EQ (editor->getDragPointBounds (0).getWidth(), 20.0f);
        EXPECT_TRUE (editor->getMidPointAreas().empty());
        const auto painted = test::paintIntoImage (*editor);

        // The assertion stops at the first differing pixel instead of reporting up to 200 x 100 =
        // 20000 of them.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ (painted.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;

        // A click adds a point to it.
        test::EditorMouse mouse (*editor);
        mouse.click ({ 100.0f, 20.0f });
        // The click is at x = 100 of 200 and y = 20 of 100. Screen y runs downwards and the
        // table's value upwards, so the new point is (0.5, 1 - 0.2 = 0.8). It sits at index 1,
        // between the two edge points.
        ASSERT_EQ (own->getGraphPoints().size(), 3);
        EXPECT_NEAR (own->getGraphPoints()[1].x, 0.5f, 1.0e-6f);
        EXPECT_NEAR (own->getGraphPoints()[1].y, 0.8f, 1.0e-6f);
    }
}


TEST (ComplexDataDefaultEditor, TheEditorsOfTablesSliderPacksAndAudioFileDisplaysCarryTheProfilerBase)
{
    // A profiler finds each of them as one of the framework's interface components.
    SliderPackData::Ptr pack (new SliderPackData());
    Table::Ptr table (new SampleLookupTable());
    // No provider here, so that the audio file gets the display and not the mode editor, which
    // this test doesn't cover.
    complexdata_tests::AudioFileWithModes singleFiles (false);

    struct Case { const char* what; ComplexDataEditorPanel::DataType type; ComplexDataUIBase* object; };

    const Case cases[] = {
        { "table editor",       ComplexDataEditorPanel::DataType::Table,      table.get() },
        { "slider pack",        ComplexDataEditorPanel::DataType::SliderPack, pack.get() },
        { "audio file display", ComplexDataEditorPanel::DataType::AudioFile,  singleFiles.buffer.get() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The type selects the editor, not the object, so each case has to pair the two correctly:
        // the table type with a slider pack would still give a table editor, as the test above
        // shows.
        const auto editor = ComplexDataEditorPanel::createDefaultEditor (c.type, c.object);
        ASSERT_NE (editor, nullptr);
        EXPECT_NE (dynamic_cast<dummy::DummyProfiledComponent*> (editor.get()), nullptr);
    }
}

} // namespace kobu::test
