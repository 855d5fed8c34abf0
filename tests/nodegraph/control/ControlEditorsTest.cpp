// The editors of the converter, the clone cable, the MIDI CC node, the MIDI node, the input
// toggle, the file analyser, the transport and ppq nodes and the nodes whose editor is their drag handle alone, each shown by its node's
// component through the creators the control family installs, and painted into an image:
// the converter's mode box and value line with the range a picked mode gives, the clone
// cable's plot of its distribution, and the MIDI CC editor's bar and context check. Also the
// mode combo box they share: it follows the node's property without telling its listeners and
// writes a picked item into the property.

#include "NodeEditorFixture.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/control/ui/converter_editor.h"
#include "nodegraph/control/ui/duplilogic_editor.h"
#include "nodegraph/control/ui/TransportDisplay.h"
#include "ui/midi/MidiPlayerBaseType.h"
#include "ui/laf/PathFactory.h"
#include "nodegraph/control/ui/file_analyser_editor.h"
#include "nodegraph/control/ui/input_toggle_editor.h"
#include "nodegraph/control/ui/midi_cc_editor.h"
#include "nodegraph/control/ui/midi_logic_editor.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/extra_drag_wrapper.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vantra::control_tests
{

/** A network whose nodes are shown in node components with the installed editors. */
struct ControlEditors : public NodeEditorFixture
{
    // Reads the stored property from the node's tree, not from the editor or the node's object. If
    // the node has no "Mode" property, the lookup ends in an invalid tree and the result is a void
    // var.
    static juce::var modeOf (NodeBase* node)
    {
        return node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").getProperty ("Value");
    }

    /** Picks an item as the user does: the box's listeners are told. */
    static void pick (juce::ComboBox& box, const juce::String& text)
    {
        // The synchronous notification runs the listeners before this returns, so callers can
        // check the property on the next line. A text the box does not have selects nothing, and
        // picking the item already shown tells nobody.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    }
};

//==============================================================================
using ConverterWrapper = extra_drag_wrapper<control::converter_editor, juce::Justification::bottom>;

TEST_F (ControlEditors, TheConverterShowsItsModeBoxAndLineAboveTheDragHandle)
{
    auto* node = net.add (nodeTree ("converter", "control.converter"));
    auto& wrapper = show<ConverterWrapper> (node);
    auto& editor = wrapper.getEditor();
    auto& box = editor.getModeBox();

    // The heights add up: 24 for the box and 30 for the text line make the editor's 54, and the 28
    // of the handle below make 82.
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (0, 0, 128, 82));
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 128, 54));
    EXPECT_EQ (wrapper.getDragHandle().getBounds(), juce::Rectangle<int> (0, 54, 128, 28));
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 128, 24));
    EXPECT_EQ (editor.getTextArea(), juce::Rectangle<float> (0.0f, 24.0f, 128.0f, 30.0f));

    ASSERT_EQ (box.getNumItems(), 14);
    EXPECT_EQ (box.getItemText (0), "Ms2Freq");
    EXPECT_EQ (box.getItemText (13), "db2Gain");
    EXPECT_EQ (box.getText(), "Ms2Freq") << "the node's default mode";
    EXPECT_EQ (wrapper.getDragHandle().getSourceNodeFromParent(), node);

    // The box follows the node's property; picking writes it.
    ControlNetwork::setProperty (node, "Mode", "Gain2dB");
    // No message loop runs in between: a change made on the message thread reaches the box before
    // setProperty returns.
    EXPECT_EQ (box.getText(), "Gain2dB");

    pick (box, "Freq2Norm");
    EXPECT_EQ (modeOf (node).toString(), "Freq2Norm");

    // Before the first poll the line shows 0; after a tick the value of "Value".
    ControlNetwork::setProperty (node, "Mode", "Gain2dB");
    // A gain of 0 has no finite decibel value; the conversion stops at -100 dB.
    EXPECT_EQ (editor.getCurrentText(), "0. -> -100.dB");

    // Writing the tree alone does not change the line. The editor polls the value on its timer,
    // which is called by hand here: 20 × log10 (0.5) is -6.0206.
    parameterTree (node, 0).setProperty ("Value", 0.5, nullptr);
    editor.timerCallback();
    EXPECT_EQ (editor.getCurrentText(), "0.5 -> -6.0206dB");

    const auto image = kobu::test::paintIntoImage (*component);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 128, 82));
    // These rows lie inside the text area (24 to 54), so neither the mode box above nor the handle
    // below can satisfy the check.
    EXPECT_GT (kobu::test::maxBrightness (image, { 0, 26, 128, 26 }), 0.3f) << "the line is drawn";
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 0, 128, 24 })) << "the mode box";
}

TEST_F (ControlEditors, TheConverterLineJoinsTheValueAndItsConversionWithTheirUnits)
{
    // getText works from its three arguments, so no node and no updater are needed for the
    // conversions.
    control::converter_editor editor (nullptr, nullptr);

    // A rate of 0 means that no sample rate is known. The texts are exact: whole numbers keep
    // their point ("200."), and "Ms2Samples" has a space before "smp" where the other sample modes
    // have none. Worked rows: 5 ms is 1000 / 5 = 200 Hz, 480 Hz at 48000 is 100 samples, and 0 ms
    // gives 0 Hz instead of a division by zero.
    const struct { const char* mode; double rate, input; const char* text; } cases[] = {
        { "Ms2Freq", 0.0, 5.0, "5.ms -> 200.Hz" },
        { "Ms2Freq", 0.0, 0.0, "0.ms -> 0.Hz" },
        { "Ms2Freq", 0.0, 99.995, "99.995ms -> 10.0005Hz" },
        { "Freq2Ms", 0.0, 1000.0, "1000.Hz -> 1.ms" },
        { "Gain2dB", 0.0, 0.5, "0.5 -> -6.0206dB" },
        { "db2Gain", 0.0, -100.0, "-100.dB -> 0." },
        { "Ms2Samples", 48000.0, 10.0, "10.ms -> 480. smp" },
        { "Freq2Samples", 48000.0, 480.0, "480.Hz -> 100.smp" },
        { "Samples2Ms", 48000.0, 480.0, "480.smp -> 10.ms" },
        { "Ms2Samples", 0.0, 10.0, "10.ms -> 0. smp" },            // never prepared
        { "Ms2BPM", 0.0, 500.0, "500.ms -> 120.BPM" },
        { "Pitch2St", 0.0, 2.0, "2. -> 12.st" },
        { "Cent2Pitch", 0.0, 1200.0, "1200.ct -> 2." },
        { "Midi2Freq", 0.0, 0.0, "0. -> 8.1758Hz" },
        { "Midi2Freq", 0.0, 1.0, "1. -> 12543.9Hz" },
        { "Freq2Norm", 0.0, 10000.0, "10000.Hz -> 0.5" },
        { "ms2freq", 0.0, 3.0, "3. -> 3." },                       // no such mode: unchanged
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.mode) + " " + juce::String (tc.input));
        EXPECT_EQ (editor.getText (tc.input, tc.mode, tc.rate), tc.text);
    }
}

TEST_F (ControlEditors, PickingAConversionGivesValueItsRangeInTheSameUndoStep)
{
    // Enabled before the picks, so that the mode and the range they write can be taken back below.
    net.network.setUndoEnabled (true);
    auto* node = net.add (nodeTree ("converter", "control.converter"));
    auto& box = show<ConverterWrapper> (node).getEditor().getModeBox();
    auto& um = *net.network.getUndoManager();
    // A ValueTree refers to shared data, so this one shows each later change of the parameter. The
    // snapshot in the loop needs createCopy for that reason.
    const auto value = parameterTree (node, 0);

    // The skews follow from a centre value by log (0.5) / log ((centre - start) / (end - start)).
    // For "db2Gain" a centre of -12 gives log (0.5) / log (0.88) = 5.4223; "Freq2Ms" has its
    // centre at 1000 and "Pitch2St" at 1. A skew of 1 is linear.
    const struct { const char* mode; double start, end, interval, skew; } cases[] = {
        { "db2Gain", -100.0, 0.0, 0.1, 5.422270979580217 },
        { "Freq2Ms", 20.0, 20000.0, 0.1, 0.22990455846863825 },
        { "Pitch2St", 0.5, 2.0, 0.0, 0.6309297535714574 },
        { "Samples2Ms", 0.0, 44100.0, 1.0, 1.0 },
        { "St2Pitch", -12.0, 12.0, 1.0, 1.0 },
        // The conversion reads a note number scaled to 0 ... 1: the range is that, not 0 ... 127.
        { "Midi2Freq", 0.0, 1.0, 0.0, 1.0 },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.mode);
        const auto before = value.createCopy();
        // In the first round this is the node's default mode, afterwards the mode of the case
        // before, which the last line of the loop picked again.
        const auto modeBefore = modeOf (node);

        // Closes the step before, so that the undo below takes back this pick and nothing earlier.
        // Both the mode and the range must land in this one transaction.
        um.beginNewTransaction();
        pick (box, tc.mode);

        EXPECT_EQ (modeOf (node).toString(), tc.mode);
        EXPECT_DOUBLE_EQ ((double) value["MinValue"], tc.start);
        EXPECT_DOUBLE_EQ ((double) value["MaxValue"], tc.end);
        EXPECT_DOUBLE_EQ ((double) value["StepSize"], tc.interval);
        EXPECT_NEAR ((double) value["SkewFactor"], tc.skew, 1e-12);

        um.undo();
        EXPECT_EQ (modeOf (node), modeBefore) << "one undo takes back the mode";
        // Compares the whole parameter tree, so a step size or skew factor left over from the
        // preset fails too.
        EXPECT_TRUE (value.isEquivalentTo (before)) << "and the range";
        EXPECT_EQ (box.getText(), modeBefore.toString()) << "the box follows the undo";
        // The undo changes the mode property, and the box follows it without telling its
        // listeners. If following counted as a pick, the old mode's preset would be written over
        // the restored range.
        EXPECT_DOUBLE_EQ ((double) value["MaxValue"], (double) before["MaxValue"]) << "the undo applied no preset";
        // Picks the mode again after the undo, so the next case starts from a converter that
        // already has a preset range and not from the default.
        pick (box, tc.mode);
    }
}

TEST_F (ControlEditors, AStoredModeKeepsItsStoredRange)
{
    // The tree is filled before the node exists, as when a saved network is loaded: both the
    // creation of the node and the binding of the box meet a mode that is already there.
    auto tree = nodeTree ("converter", "control.converter");
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", "Freq2Ms" } }), nullptr);
    tree.appendChild (properties, nullptr);
    juce::ValueTree parameters ("Parameters");
    // Each value differs from the "Freq2Ms" preset (20 to 20000, step 0.1), so a preset applied by
    // mistake would show in the expectations below.
    parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "Value" }, { "Value", 3.0 }, { "MinValue", 1.0 },
                                                            { "MaxValue", 7.0 }, { "StepSize", 0.5 }, { "SkewFactor", 1.0 } }), nullptr);
    tree.appendChild (parameters, nullptr);

    auto* node = net.add (tree);
    auto& box = show<ConverterWrapper> (node).getEditor().getModeBox();

    // The box shows the stored mode and not its default, and showing it is no pick, so no preset
    // is applied.
    EXPECT_EQ (box.getText(), "Freq2Ms");
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 0)["MinValue"], 1.0);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 0)["MaxValue"], 7.0);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 0)["StepSize"], 0.5);
}

//==============================================================================
TEST_F (ControlEditors, TheModeBoxFollowsItsPropertyWithoutTellingItsListenersAndOnlyBindsOnce)
{
    // The node only lends its tree here: the box keeps its text under "Letter", a property
    // separate from the converter's own "Mode".
    auto* node = net.add (nodeTree ("converter", "control.converter"));

    // Counts the notifications, which is what tells a user's pick from a box that merely follows
    // its property.
    struct Counter : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        int count = 0;
    } counter;

    // The first argument is the default text, the second the ID of the property the box is bound
    // to.
    ComboBoxWithModeProperty box ("B", "Letter");
    box.addListener (&counter);

    pick (box, "A");
    EXPECT_FALSE (box.isInitialised());
    EXPECT_EQ (box.getNumItems(), 0) << "nothing to pick before it is bound";

    // Binding fills the items and stores the default in the node if nothing is stored yet. The
    // second call has other items and a null node, and neither may have an effect on a bound box.
    box.initialiseFromNode ({ "A", "B", "C" }, node);
    box.initialiseFromNode ({ "X", "Y" }, nullptr);
    EXPECT_EQ (box.getNumItems(), 3) << "a second call changes nothing";
    EXPECT_EQ (box.getText(), "B") << "the default, stored in the node";
    EXPECT_EQ (node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Letter")["Value"].toString(), "B");

    ControlNetwork::setProperty (node, "Letter", "C");
    EXPECT_EQ (box.getText(), "C");
    EXPECT_EQ (counter.count, 0) << "following the property is no user change";

    pick (box, "A");
    EXPECT_EQ (counter.count, 1);
    // The write happens within the notification, so the property and the tree have the new text as
    // soon as pick returns.
    EXPECT_EQ (box.getModeProperty().getValue(), "A");
    EXPECT_EQ (node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Letter")["Value"].toString(), "A");

    // A change made on another thread reaches the box on the message thread.
    std::thread writer ([node] { ControlNetwork::setProperty (node, "Letter", "B"); });
    // After the join the write itself is done and only the update of the box is outstanding. It
    // needs the message loop, unlike a change made on this thread.
    writer.join();
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the box to show the new text", [&] { return box.getText() == "B"; }));
    // Still the one pick from before: a change that arrives from another thread is followed as
    // silently as a direct one.
    EXPECT_EQ (counter.count, 1);

    // ... and does nothing once the box is gone.
    auto gone = std::make_unique<ComboBoxWithModeProperty> ("B", "Letter");
    // Bound to the same node and property as the first box, which still lives and also hears the
    // change below.
    gone->initialiseFromNode ({ "A", "B" }, node);
    // The text goes from "B" to "A", a real change, so the tree does notify its listeners.
    std::thread late ([node] { ControlNetwork::setProperty (node, "Letter", "A"); });
    // The join comes before the reset, so the change is made while the box lives and its update is
    // still waiting when the box is deleted. In the other order there would be no late call to
    // survive.
    late.join();
    gone.reset();
    bool flushed = false;
    // Posted calls run in order, so once this marker has run, the updates posted before it have
    // run as well.
    juce::MessageManager::callAsync ([&] { flushed = true; });
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the posted calls to run", [&] { return flushed; }));
}

//==============================================================================
TEST_F (ControlEditors, TheCloneCableEditorPlotsTheValueOfEveryClone)
{
    // The colour is set before the node is shown, so that the plot's dots and curve can be told
    // from the grey lines and background by colour.
    auto tree = nodeTree ("cable", "control.clone_cable");
    tree.setProperty ("NodeColour", "0xff20c040", nullptr);
    auto* node = net.add (tree);
    auto& editor = show<duplilogic::dynamic::editor> (node);

    // From top to bottom: box 28, gap 10, plot 150, gap 10, handle 28, gap 10, together 236.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 150, 236));
    EXPECT_EQ (editor.getModeSelector().getBounds(), juce::Rectangle<int> (0, 0, 150, 28));
    EXPECT_EQ (editor.getPlotArea(), juce::Rectangle<float> (0.0f, 38.0f, 150.0f, 150.0f));
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 198, 150, 28));
    EXPECT_EQ (editor.getDragHandle().getSourceNodeFromParent(), node);

    // The box is bound by the first tick and not by the constructor; before it there is nothing to
    // pick.
    EXPECT_FALSE (editor.isInitialised());
    editor.timerCallback();
    ASSERT_TRUE (editor.isInitialised());
    ASSERT_EQ (editor.getModeSelector().getNumItems(), 9);
    EXPECT_EQ (editor.getModeSelector().getText(), "Spread");

    pick (editor.getModeSelector(), "Harmonics");
    EXPECT_EQ (modeOf (node).toString(), "Harmonics");
    EXPECT_EQ (editor.getCable()->getLogic().getModeIndex(), 2) << "the cable follows the pick";
    pick (editor.getModeSelector(), "Spread");

    // "Spread" of 1 over 5 clones: 0, 0.25, 0.5, 0.75, 1 over the inner plot (5, 43, 140, 140).
    parameterTree (node, 0).setProperty ("Value", 5.0, nullptr);
    // Parameter 0 is the number of clones, parameter 1 the value that the mode distributes over
    // them.
    parameterTree (node, 1).setProperty ("Value", 1.0, nullptr);

    const auto image = kobu::test::paintIntoImage (editor);

    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE (k);
        // Five clones leave four gaps of 140 / 4 = 35 pixels. Clone 2 with the value 0.5 is at x
        // 75, y 113; y falls as the value rises, from 183 at 0 to 43 at 1.
        const int x = 5 + 35 * k, y = 183 - 35 * k;
        auto best = 0.0f;

        // Looks at the 3 × 3 pixels around the centre, so rounding and smoothed edges do not
        // decide the result.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
            {
                const auto p = image.getPixelAt (x + dx, y + dy);
                // High green with low red fits the node colour (red 0x20, green 0xc0) and cannot
                // fit a grey, whose channels are equal.
                if (p.getGreen() > 0x90 && p.getRed() < 0x60)
                    best = 1.0f;
            }

        EXPECT_EQ (best, 1.0f) << "a dot in the node colour at clone " << k;
    }

    // At x 60 the curve is near y 128, far from both pixels. The faint line at y 78 is 183 - 35 ×
    // 3, the height of clone 3; y 80 is just beside it.
    EXPECT_NEAR (image.getPixelAt (60, 80).getRed(), 0x2a, 1) << "inside the band, away from lines and curve";
    EXPECT_NEAR (image.getPixelAt (60, 78).getRed(), 0x30, 1) << "a clone's faint line";
    EXPECT_EQ (image.getPixelAt (1, 40).getARGB(), 0xff262626u) << "the plot's background";
    EXPECT_EQ (image.getPixelAt (0, 100).getARGB(), 0xff060609u) << "the outline";
    EXPECT_EQ (image.getPixelAt (75, 33).getAlpha(), 0) << "the gap below the box";

    // One clone: its line, no dots or curve.
    parameterTree (node, 0).setProperty ("Value", 1.0, nullptr);
    const auto one = kobu::test::paintIntoImage (editor);
    bool anyCurve = false;

    // Scans the whole inner plot for a pixel clearly greener than it is red. The background and
    // the lines are grey and do not count, so only dots or a curve in the node colour would.
    for (int y = 43; y < 183; ++y)
        for (int x = 5; x < 145; ++x)
            anyCurve = anyCurve || one.getPixelAt (x, y).getGreen() > one.getPixelAt (x, y).getRed() + 0x20;

    EXPECT_FALSE (anyCurve);
    // The middle of the inner plot: 5 + 70 and 43 + 70.
    EXPECT_NE (one.getPixelAt (75, 113).getARGB(), 0xff262626u) << "the line of the single clone at 0.5";
}

TEST_F (ControlEditors, TheCloneCableCurveColourFallsBackOutsideAndWithoutANodeColour)
{
    auto* node = net.add (nodeTree ("cable", "control.clone_cable"));
    auto& editor = show<duplilogic::dynamic::editor> (node);
    EXPECT_EQ (editor.getCurveColour().getARGB(), 0xffdadadau) << "a node without a colour";

    auto* cable = editor.getCable();
    ASSERT_NE (cable, nullptr);
    // A second editor over the same cable, but not inside a node component: it finds no node to
    // take a colour from and uses translucent white.
    duplilogic::dynamic::editor alone (cable, &updater);
    EXPECT_EQ (alone.getCurveColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x99));

    // A tick that finds no node component leaves the editor unbound and does no harm.
    alone.timerCallback();
    EXPECT_FALSE (alone.isInitialised()) << "no node component to bind to yet";

    // Without a cable there are no values to plot, yet painting must still work. It gets its size
    // here because an empty component would paint nothing.
    duplilogic::dynamic::editor none (nullptr, nullptr);
    none.setSize (150, 236);
    EXPECT_TRUE (kobu::test::paintsSomething (none)) << "background only";
}

//==============================================================================
TEST_F (ControlEditors, TheMidiCcEditorChecksItsNodesContextOnceInsideANodeComponent)
{
    auto* node = net.add (nodeTree ("cc", "control.midi_cc"));
    auto& errors = net.network.getErrorHandler();

    {
        // It has the node's object but no parent component, and no updater, so it is ticked by
        // hand.
        control::midi_cc_editor outside (static_cast<control::midi_cc_editor::NodeType*> (dynamic_cast<InterpretedCableNode&> (*node).getObjectPtr()), nullptr);
        outside.timerCallback();
        outside.timerCallback();
        EXPECT_FALSE (outside.isContextChecked()) << "checked again on every tick until it is in a node component";
    }

    auto& editor = show<control::midi_cc_editor> (node);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 256, 32));
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 8, 256, 24));

    // The check waits for a tick because the editor must first be inside its node component to
    // reach the node and the network's error handler.
    editor.timerCallback();
    ASSERT_TRUE (editor.isContextChecked());
    EXPECT_EQ (errors.getErrorText (node), "cc - Can't find suitable parent node") << "a monophonic network without a midichain";

    // With the error removed, a check that ran again on the next tick would put it back.
    errors.removeError (node);
    editor.timerCallback();
    EXPECT_EQ (errors.getErrorText (node), "") << "the check runs once";
}

TEST_F (ControlEditors, TheMidiCcEditorClearsTheErrorsOfANodeThatMidiReaches)
{
    // Declared before the network, so that it is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;
    // The last argument makes the network polyphonic. That is what lets MIDI reach the node
    // without a midichain around it.
    DspNetwork poly (juce::ValueTree ("Network"), nullptr, true);
    auto* node = poly.createFromValueTree (true, nodeTree ("cc", "control.midi_cc"));
    ASSERT_NE (node, nullptr) << poly.getLastCreationError();

    // The error is planted by hand, and the next line confirms it, so that the empty text at the
    // end can only come from the editor's check.
    poly.getErrorHandler().addError (node, Error (Error::NoParentFound, 0, 0));
    ASSERT_NE (poly.getErrorHandler().getErrorText (node), "");

    auto& editor = show<control::midi_cc_editor> (node);
    editor.timerCallback();
    EXPECT_EQ (poly.getErrorHandler().getErrorText (node), "");
}

TEST_F (ControlEditors, TheMidiCcBarLightsUpAtAChangeAndFadesToHalf)
{
    auto* node = net.add (nodeTree ("cc", "control.midi_cc"));
    auto& editor = show<control::midi_cc_editor> (node);

    EXPECT_EQ (editor.getAlpha(), 0.5f);
    parameterTree (node, 2).setProperty ("Value", 0.75, nullptr);       // "DefaultValue" is sent at once

    // The tick that finds a new value sets the bar to full brightness; a tick without a change
    // starts the fade.
    editor.timerCallback();
    EXPECT_EQ (editor.getLastValue(), 0.75f);
    EXPECT_EQ (editor.getAlpha(), 1.0f);

    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getAlpha(), 0.9f);

    // Painted one tick into the fade, at 0.9, so the bar is still above the 0.8 asked for below.
    const auto image = kobu::test::paintIntoImage (editor);
    // The bar runs from x 2 to 2 + 252 × 0.75 = 191 in the 8 pixels above the handle.
    EXPECT_GT (kobu::test::maxBrightness (image, { 100, 3, 80, 2 }), 0.8f) << "the bar";
    EXPECT_EQ (kobu::test::maxBrightness (image, { 200, 3, 40, 2 }), 0.0f) << "beyond the bar";

    for (int i = 0; i < 20; ++i)
        editor.timerCallback();

    // Twenty ticks are more than the fade needs. The exact comparison shows that it ends at 0.5
    // and does not sink below.
    EXPECT_EQ (editor.getAlpha(), 0.5f);
}

//==============================================================================
TEST_F (ControlEditors, TheMidiEditorShowsItsMeterTitleModeBoxAndDragHandle)
{
    auto tree = nodeTree ("m", "control.midi");
    auto* node = net.add (tree);
    // The static_cast is unchecked: the type must be the one behind "control.midi", or the logic
    // read here would be garbage.
    auto& logic = static_cast<control::midi<midi_logic::dynamic>*> (dynamic_cast<InterpretedModNode&> (*node).getObjectPtr())->getLogic();
    auto& editor = show<midi_logic::dynamic::editor> (node);

    // Meter 8, title 18 and a row of 24 leave 8 pixels free at the bottom. In the row a gap of 10
    // follows the box, and the handle takes the remaining 256 - 110 = 146.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 256, 58));
    EXPECT_EQ (editor.getMeter().getBounds(), juce::Rectangle<int> (0, 0, 256, 8));
    EXPECT_EQ (editor.getTitleArea(), juce::Rectangle<int> (0, 8, 256, 18));
    EXPECT_EQ (editor.getModeSelector().getBounds(), juce::Rectangle<int> (0, 26, 100, 24));
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (110, 26, 146, 24));
    EXPECT_EQ (editor.getDragHandle().getSourceNodeFromParent(), node);

    auto& box = editor.getModeSelector();
    // Unlike the clone cable's editor, this one needs no tick before its box has items.
    ASSERT_EQ (box.getNumItems(), 5) << "bound to the node when made";
    EXPECT_EQ (box.getText(), "Gate");

    pick (box, "Velocity");
    EXPECT_EQ (modeOf (node), "Velocity");
    // The pick goes through the node's property to the logic; "Velocity" is the second of the five
    // modes.
    EXPECT_EQ (logic.getModeIndex(), 1);

    ControlNetwork::setProperty (node, "Mode", "Frequency");
    EXPECT_EQ (box.getText(), "Frequency") << "the box follows the property";

    auto& meter = editor.getMeter();
    EXPECT_EQ (meter.backgroundColour, juce::Colour (0xff333333u));
    EXPECT_EQ (meter.outlineColour, juce::Colour (0x45ffffffu));
    EXPECT_EQ (meter.ledColour, juce::Colour (0xff808080u)) << "until the first tick";

    // The meter's colour is read from the node on each tick, so a changed node colour shows at the
    // next one and not at once.
    editor.timerCallback();
    EXPECT_EQ (meter.ledColour, juce::Colours::white) << "a node without a colour";

    tree.setProperty ("NodeColour", "0xff20c040", nullptr);
    editor.timerCallback();
    EXPECT_EQ (meter.ledColour, juce::Colour (0xff20c040u));

    // Setting the value also marks it as changed. The meter's own tick reads it and clears the
    // mark, independently of the editor's tick.
    logic.lastValue.set (0.5);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getFirstLevel(), 0.5f);
    EXPECT_EQ (logic.lastValue.changed, 0) << "the meter takes the value";

    const auto image = kobu::test::paintIntoImage (*component->getExtraComponent());
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 8, 200, 18 })) << "the title";
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 0, 256, 8 })) << "the meter";
    // The row ends at y 50, so the strip from 51 on must stay transparent.
    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 51, 256, 7 })) << "below the row";
}

TEST_F (ControlEditors, TheMidiEditorMadeWithoutALogicHasAnUnboundBoxAndAnIdleMeter)
{
    // A null logic leaves the editor without a node to bind to and the meter without a source;
    // ticking and painting must still work.
    midi_logic::dynamic::editor editor (nullptr, &updater);
    EXPECT_EQ (editor.getModeSelector().getNumItems(), 0);
    editor.getMeter().timerCallback();
    EXPECT_EQ (editor.getMeter().getFirstLevel(), 0.0f);
    EXPECT_TRUE (kobu::test::paintsSomething (editor));
}

//==============================================================================
TEST_F (ControlEditors, TheInputToggleEditorLightsTheSelectedInputsBar)
{
    auto tree = nodeTree ("t", "control.input_toggle");
    auto* node = net.add (tree);
    auto& editor = show<control::input_toggle_editor> (node);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 300, 59));
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 10, 300, 24));
    EXPECT_EQ (editor.getDragHandle().getSourceNodeFromParent(), node);

    // The width is split into thirds of 100. The bars take the second and third, 3 pixels in from
    // each side (103 to 197), and start 10 below the handle, which ends at 34.
    const auto bars = editor.getBarAreas();
    EXPECT_EQ (bars[0], juce::Rectangle<float> (103.0f, 44.0f, 94.0f, 5.0f));
    EXPECT_EQ (bars[1], juce::Rectangle<float> (203.0f, 44.0f, 94.0f, 5.0f));

    // Gives the pixel's whole colour, not its alpha alone, and paints the editor anew on each
    // call, so each check sees the current state.
    const auto alphaAt = [&] (int x, int y)
    {
        const auto image = kobu::test::paintIntoImage (editor);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        return pixels.getPixelColour (x, y);
    };

    // The network applies the stored "Input 1" when it makes the node.
    auto* toggle = dynamic_cast<control::input_toggle_base*> (editor.getObject());
    ASSERT_NE (toggle, nullptr);
    ASSERT_TRUE (toggle->getUIData()->useValue1);
    EXPECT_EQ (alphaAt (150, 46), juce::Colour (0xffadadadu)) << "grey for a node without a colour";
    // The input that is not selected keeps a faint bar with alpha 0x33, so both positions stay
    // visible.
    EXPECT_EQ (alphaAt (250, 46).getAlpha(), 0x33);
    EXPECT_EQ (alphaAt (50, 46).getAlpha(), 0) << "the left third stays empty";
    EXPECT_EQ (alphaAt (150, 55).getAlpha(), 0) << "below the bars";

    // A value of 1 selects the second input, and the two bars swap their look.
    parameterTree (node, 0).setProperty ("Value", 1.0, nullptr);
    ASSERT_FALSE (toggle->getUIData()->useValue1);
    EXPECT_EQ (alphaAt (150, 46).getAlpha(), 0x33);
    EXPECT_EQ (alphaAt (250, 46), juce::Colour (0xffadadadu));

    // The colour has an alpha of 0x80, but the bar is painted opaque. No tick is needed: the
    // colour is read when painting.
    tree.setProperty ("NodeColour", "0x8020c040", nullptr);
    EXPECT_EQ (alphaAt (250, 46), juce::Colour (0xff20c040u)) << "the colour's red, green and blue";
    EXPECT_EQ (alphaAt (150, 46).getAlpha(), 0x33);

    // At a height of 20 the handle, which starts at y 10, is cut to the 10 pixels left, and the
    // bars' height ends at 0 instead of going negative.
    editor.setSize (300, 20);
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 10, 300, 10));
    EXPECT_EQ (editor.getBarAreas()[0].getHeight(), 0.0f) << "no room for the bars";
}

TEST_F (ControlEditors, TheRandomAndVoiceBangNodesShowTheirDragHandle)
{
    for (const auto* path : { "control.random", "control.voice_bang" })
    {
        auto* node = net.add (nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path));
        ASSERT_NE (node, nullptr) << path;
        // These nodes have no editor around the handle: the extra component is itself the drag
        // handle.
        auto& handle = show<ModulationSourceBaseComponent> (node);
        EXPECT_EQ (handle.getSourceNodeFromParent(), node) << path;
        // The drag description names the source by its node ID, so it must match the node shown.
        EXPECT_EQ (handle.getDragDescription()["ID"].toString(), node->getId()) << path;
    }
}

//==============================================================================
TEST_F (ControlEditors, TheFileAnalyserShowsItsModeBoxOverTheAudioFileEditor)
{
    auto* node = net.add (nodeTree ("fa", "control.file_analyser"));
    // The cast is unchecked, so it uses the wrapper type that the editor itself declares for this
    // node.
    auto& wrapper = *static_cast<file_analysers::dynamic::editor::WrapperType*> (dynamic_cast<InterpretedCableNode&> (*node).getObjectPtr());
    auto& editor = show<file_analysers::dynamic::editor> (node);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 500, 128));
    EXPECT_EQ (editor.getModeSelector().getBounds(), juce::Rectangle<int> (0, 0, 500, 28));
    EXPECT_EQ (editor.getAudioFileEditor().getBounds(), juce::Rectangle<int> (0, 28, 500, 100));
    // Compares addresses: the editor must work on the analyser inside this node, or a picked mode
    // would not reach it.
    EXPECT_EQ (editor.getObject(), &wrapper.getWrappedObject().analyser);
    ASSERT_NE (editor.getAudioFileEditor().getDragHandle(), nullptr);
    EXPECT_EQ (editor.getAudioFileEditor().getDragHandle()->getSourceNodeFromParent(), node);
    // The editor's timer stops by itself. Timers fire from the message loop, so the loop has to
    // run for that to happen.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the timer to stop", [&] { return ! editor.isTimerRunning(); }));

    auto& box = editor.getModeSelector();
    ASSERT_EQ (box.getNumItems(), 3) << "bound to the node when made";
    EXPECT_EQ (box.getText(), "Peak");

    pick (box, "Length");
    EXPECT_EQ (modeOf (node), "Length");
    // "Length" is the last of the three modes, index 2; the pick reached the analyser through the
    // property.
    EXPECT_EQ (wrapper.getWrappedObject().analyser.getModeIndex(), 2);

    ControlNetwork::setProperty (node, "Mode", "Pitch");
    EXPECT_EQ (box.getText(), "Pitch");

    const auto image = kobu::test::paintIntoImage (*component->getExtraComponent());
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 0, 500, 28 })) << "the box";
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 28, 500, 100 })) << "the audio file's editor";
}

//==============================================================================
TEST_F (ControlEditors, TheTransportDisplayFollowsTheHostsPlayStateBesideItsDragHandle)
{
    // Both nodes share one display, so the same layout and play state checks hold for each.
    for (const auto* path : { "control.transport", "control.ppq" })
    {
        SCOPED_TRACE (path);
        auto* node = net.add (nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path));
        auto& display = show<control::TransportDisplay> (node);

        EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 128, 32));
        EXPECT_EQ (display.getIconArea(), juce::Rectangle<float> (4.0f, 4.0f, 24.0f, 24.0f));
        EXPECT_EQ (display.getDragHandle().getBounds(), juce::Rectangle<int> (32, 0, 96, 32));
        EXPECT_EQ (display.getDragHandle().getSourceNodeFromParent(), node);

        // Gives the alpha of one pixel of a fresh painting, so it shows the state after the latest
        // tick.
        const auto iconPixel = [&] (int x, int y)
        {
            const auto image = kobu::test::paintIntoImage (display);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            return pixels.getPixelColour (x, y).getAlpha();
        };

        // The syncer belongs to the network and outlives one round of the loop, so each round
        // first sets the stopped state itself.
        auto& syncer = net.network.getTempoSyncer();
        syncer.onTransportChange (false, 0.0);
        // The display polls the play state on its tick; the host's change alone does not alter it.
        display.timerCallback();
        EXPECT_FALSE (display.isShowingPlay());
        // The icon area runs from 4 to 28, so (26, 6) is just inside its top right corner. The
        // square covers that point and the triangle does not, which tells the two icons apart.
        EXPECT_EQ (iconPixel (26, 6), 0xcc) << "the stop square fills the icon area";
        EXPECT_EQ (iconPixel (2, 16), 0) << "outside the icon area";

        syncer.onTransportChange (true, 4.0);
        display.timerCallback();
        EXPECT_TRUE (display.isShowingPlay());
        EXPECT_EQ (iconPixel (26, 6), 0) << "the play triangle leaves the top right corner";
        // Near the left edge at half height, where the triangle is widest; 0xcc is the alpha of
        // the icon's colour.
        EXPECT_EQ (iconPixel (8, 16), 0xcc);

        syncer.onTransportChange (false, 4.0);
        display.timerCallback();
        EXPECT_FALSE (display.isShowingPlay());
    }

    // The icons are the MIDI player's transport icons, scaled into the icon area.
    {
        // The ID differs from "transport", which the loop above has already used in this network.
        auto* node = net.add (nodeTree ("transportIcons", "control.transport"));
        auto& display = show<control::TransportDisplay> (node);
        auto& syncer = net.network.getTempoSyncer();

        for (const auto playing : { false, true })
        {
            SCOPED_TRACE (playing ? "Start" : "Stop");
            syncer.onTransportChange (playing, 0.0);
            display.timerCallback();

            // Clips both images to the icon area, so the drag handle beside it takes no part in
            // the comparison.
            const auto area = display.getIconArea().toNearestInt();
            const auto shown = kobu::test::paintIntoImage (display).getClippedImage (area);

            // As large as the display, so that the icon lies at the same position and its smoothed
            // edges come out equal pixel by pixel.
            juce::Image expected (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);

            {
                juce::Graphics g (expected);
                auto icon = kobu::MidiPlayerBaseType::TransportPaths().createPath (playing ? "Start" : "Stop");
                kobu::PathFactory::scalePath (icon, display.getIconArea());
                g.setColour (juce::Colour (0xccffffffu));
                g.fillPath (icon);
            }

            const auto wanted = expected.getClippedImage (area);

            // An assertion ends the test at the first differing pixel; otherwise a wrong icon
            // could report up to 24 × 24 = 576 failures.
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    ASSERT_EQ (shown.getPixelAt (x, y).getARGB(), wanted.getPixelAt (x, y).getARGB()) << x << ", " << y;
        }
    }

    control::TransportDisplay outside (nullptr);
    // The host is playing, so a display that did find the network would switch to the play icon at
    // the tick.
    net.network.getTempoSyncer().onTransportChange (true, 0.0);
    outside.timerCallback();
    EXPECT_FALSE (outside.isShowingPlay()) << "no network to read outside a node component";

    // At a width of 6 the margins of 4 on both sides leave no icon area, and the handle begins at
    // the right edge with a width of 0 instead of a negative one.
    outside.setSize (6, 32);
    EXPECT_TRUE (outside.getIconArea().isEmpty());
    EXPECT_EQ (outside.getDragHandle().getBounds(), juce::Rectangle<int> (6, 0, 0, 32));
}

} // namespace vantra::control_tests
