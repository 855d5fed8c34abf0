// The MIDI learn panel: the any-channel mappings in controller order, their texts, the
// range sliders writing whole ranges into the mapping, the inverted flag and the delete key
// removing every mapping of a parameter.

#include "core/presets/MidiControllerAutomationHandler.h"
#include "scripting/components/ComponentTestHelpers.h"
#include "scripting/components/ui/MidiLearnPanel.h"
#include "ui/tiles/FloatingTile.h"

#include "../tiles/TileTestHelpers.h"
#include "ProcessorPanelTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

// Checks the MIDI learn panel against the automation handler it displays. Tests put mappings into
// the handler, build a panel on a Spacer tile, then read rows, texts and ranges through the panel
// and compare what it writes with what the handler holds. The mappings live in the handler, not in
// a panel, so a panel built after learning shows them, and they have to be cleared at the end of a
// test.
class MidiLearnPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        tile = std::make_unique<FloatingTile> (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    }

    void TearDown() override
    {
        // The mappings go first, and pending messages are dispatched while the tile and the base
        // fixture's objects still exist.
        handler().clear();
        dispatchPendingMessages();
        tile.reset();
        ProcessorPanelTest::TearDown();
    }

    MidiControllerAutomationHandler& handler() { return mc.getMidiControllerAutomationHandler(); }

    void learn (int attribute, int controller, juce::NormalisableRange<double> range)
    {
        // Learning takes two steps: the pending target holds the processor, attribute and range,
        // and completing it adds the controller, with channel -1 for any channel. A failed ASSERT
        // here leaves only this helper, so the calling test runs on.
        handler().setPendingLearnTarget (sine, attribute, range);
        ASSERT_TRUE (handler().completeMidiLearn ({ -1, (int16_t) controller }));
    }

    std::unique_ptr<FloatingTile> tile;
};

TEST_F (MidiLearnPanelTest, MappingsAreListedByControllerNumber)
{
    MidiLearnPanel empty (tile.get());
    EXPECT_EQ (empty.getNumRows(), 0) << "no mappings, no rows";
    EXPECT_FALSE (empty.rowExists (0));
    EXPECT_EQ (empty.getCellText (0, TableFloatingTileBase::IndexColumn), "");

    // Controller 7 is learned before controller 1, so finding controller 1 in row 0 shows that
    // rows follow the controller number and not the order of learning.
    learn (ModulatorSynth::Balance, 7, { -100.0, 100.0 });
    learn (ModulatorSynth::Gain, 1, { 0.0, 1.0 });

    MidiLearnPanel panel (tile.get());
    EXPECT_EQ (panel.getName(), "MIDI Control List");
    EXPECT_EQ (panel.getTable().getHeader().getColumnName (TableFloatingTileBase::IndexColumn), "CC #");

    ASSERT_EQ (panel.getNumRows(), 2);

    struct Case { int row; const char* cc; const char* parameter; double fullEnd; };
    const Case cases[] = { { 0, "1", "Gain", 1.0 }, { 1, "7", "Balance", 100.0 } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (panel.rowExists (c.row));
        EXPECT_EQ (panel.getCellText (c.row, TableFloatingTileBase::IndexColumn), c.cc);
        EXPECT_EQ (panel.getCellText (c.row, TableFloatingTileBase::ParameterColumn), c.parameter);
        EXPECT_EQ (panel.getCellText (c.row, TableFloatingTileBase::InvertedColumn), "");
        EXPECT_EQ (panel.getFullRange (c.row).end, c.fullEnd);
    }

    // Row 2 is one past the last. Asking for its range must still give a usable one, ending at
    // 1.0, instead of reading beyond the mappings.
    EXPECT_FALSE (panel.rowExists (2));
    EXPECT_EQ (panel.getRange (2).end, 1.0);
}

TEST_F (MidiLearnPanelTest, SlidersAndToggleWriteIntoTheMapping)
{
    learn (ModulatorSynth::Balance, 7, { -100.0, 100.0 });

    MidiLearnPanel panel (tile.get());
    // The learned range has no step, so the 5.0 set here can be told apart later, when a slider
    // move has to write it back unchanged.
    ASSERT_TRUE (panel.setRange (0, { -100.0, 100.0, 5.0 }));
    EXPECT_EQ (panel.getNumRows(), 1);

    // With no existing component passed in, the call returns a new one that the caller owns, hence
    // the unique_ptr.
    std::unique_ptr<juce::Component> cell (panel.refreshComponentForCell (0, TableFloatingTileBase::MinColumn, false, nullptr));
    auto& slider = dynamic_cast<TableFloatingTileBase::ValueSliderColumn&> (*cell).getSlider();

    // The synchronous notification runs the slider's listeners before setValue() returns, so the
    // handler can be read on the next line. -40 lies on the step grid: -100 + 12 * 5.
    slider.setValue (-40.0, juce::sendNotificationSync);
    auto stored = handler().getMappingAtIndex (0).range;
    EXPECT_EQ (stored.start, -40.0);
    EXPECT_EQ (stored.end, 100.0);
    EXPECT_EQ (stored.interval, 5.0) << "the whole range is stored, its step included";

    // Min at 100 would meet Max at 100 and leave an empty range. The slider keeps showing 100
    // while the stored start stays at -40.
    slider.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (slider.getValue(), 100.0);
    EXPECT_EQ (handler().getMappingAtIndex (0).range.start, -40.0) << "the Min slider at the Max stores nothing";

    panel.setInverted (0, true);
    EXPECT_TRUE (handler().getMappingAtIndex (0).inverted);
    EXPECT_TRUE (panel.isInverted (0));

    panel.setInverted (3, true);   // no such row: the handler is left alone
    EXPECT_FALSE (panel.setRange (3, { 0.0, 1.0 }));
}

TEST_F (MidiLearnPanelTest, DeleteRemovesEveryMappingOfTheParameter)
{
    // Sorted by controller the rows are 1 Gain, 7 Balance and 9 Balance. Deleting row 1 has to
    // take row 2 with it, as both drive the balance, and leave Gain as the new row 0.
    learn (ModulatorSynth::Balance, 7, { -100.0, 100.0 });
    learn (ModulatorSynth::Gain, 1, { 0.0, 1.0 });
    learn (ModulatorSynth::Balance, 9, { -100.0, 100.0 });

    MidiLearnPanel panel (tile.get());
    panel.setSize (400, 200);
    panel.getTable().updateContent();
    ASSERT_EQ (panel.getNumRows(), 3);

    panel.deleteKeyPressed (1);   // controller 7, the balance
    dispatchPendingMessages();

    ASSERT_EQ (panel.getNumRows(), 1) << "controller 9's balance went too";
    EXPECT_EQ (panel.getCellText (0, TableFloatingTileBase::ParameterColumn), "Gain");

    panel.deleteKeyPressed (4);   // no row: nothing removed
    EXPECT_EQ (panel.getNumRows(), 1);
}

// A mapping to a control of an interface script is named as the host names the control: by its
// plug-in parameter name when it has one, else by the script processor's name of the attribute.
class MidiLearnPanelScriptTest : public ContentTest
{
};

TEST_F (MidiLearnPanelScriptTest, AScriptControlIsNamedByItsPluginParameterName)
{
    runInit ("const var a = Content.addKnob(\"Knob1\", 0, 0);\n"
             "a.set(\"pluginParameterName\", \"Cutoff\");\n"
             "const var b = Content.addKnob(\"Knob2\", 0, 50);\n");

    auto& h = mc.getMidiControllerAutomationHandler();

    // The knobs' attributes 0 and 1 are learned to controllers 3 and 2, which reverses them in the
    // list: Knob2 comes first in row 0, the knob named Cutoff second in row 1.
    for (const auto& [attribute, controller] : { std::pair { 0, 3 }, std::pair { 1, 2 } })
    {
        h.setPendingLearnTarget (script, attribute, { 0.0, 1.0 });
        ASSERT_TRUE (h.completeMidiLearn ({ -1, (int16_t) controller }));
    }

    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    MidiLearnPanel panel (&tile);
    ASSERT_EQ (panel.getNumRows(), 2);

    EXPECT_EQ (panel.getCellText (0, TableFloatingTileBase::IndexColumn), "2");
    EXPECT_EQ (panel.getCellText (0, TableFloatingTileBase::ParameterColumn), "Knob2") << "no plug-in parameter name";
    EXPECT_EQ (panel.getCellText (1, TableFloatingTileBase::IndexColumn), "3");
    EXPECT_EQ (panel.getCellText (1, TableFloatingTileBase::ParameterColumn), "Cutoff");

    // The fixture of this test adds no tear-down of its own, so the mappings are removed here.
    h.clear();
}

} // namespace kobu::test
