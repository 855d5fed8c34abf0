// The displays of the multi-parameter logic nodes, each shown by its node's component through
// the creators the control family installs and painted into an image: the comparison and
// logic-operator circles, the blend knob and output, the intensity and bipolar curves, the
// plus-multiply-add dial and the min-max curve with its range presets.

#include "NodeEditorFixture.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/control/ui/bipolar_editor.h"
#include "nodegraph/control/ui/blend_editor.h"
#include "nodegraph/control/ui/compare_editor.h"
#include "nodegraph/control/ui/intensity_editor.h"
#include "nodegraph/control/ui/logic_op_editor.h"
#include "nodegraph/control/ui/minmax_editor.h"
#include "nodegraph/control/ui/pma_editor.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/extra_drag_wrapper.h"
#include "support/ComponentImage.h"
#include "complexdata/ValueToTextConverter.h"
#include "core/presets/ConverterTextForm.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantra::control_tests
{

using J = juce::Justification;

struct LogicEditors : public NodeEditorFixture
{
    // One string serves twice, as the node's id and as the name in the control family: "pma" gives
    // a node "pma" with the path "control.pma".
    NodeBase* add (const char* id)
    {
        return net.add (nodeTree (id, juce::String ("control.") + id));
    }

    // Shows the node and returns the display inside its drag wrapper. Placement is part of the
    // wrapper's type, so pass the side on which that node has its handle, such as J::top for
    // compare and J::left for blend.
    template <typename Editor, int Placement>
    Editor& showWrapped (NodeBase* node)
    {
        return show<extra_drag_wrapper<Editor, Placement>> (node).getEditor();
    }

    /** Sets parameter values in the node's tree (as a slider does) and lets the editor poll. */
    static void set (NodeBase* node, std::initializer_list<std::pair<int, double>> values)
    {
        // The index is the parameter's position in the "Parameters" tree. Parameters that are not
        // listed keep their value, and several tests build on that by changing one value at a
        // time. The writes are not undoable, as no undo manager is passed.
        for (auto [index, v] : values)
            node->getValueTree().getChildWithName ("Parameters").getChild (index).setProperty ("Value", v, nullptr);
    }
};

TEST_F (LogicEditors, EachLogicNodeShowsItsDisplayWithTheDragHandleOnItsSide)
{
    using R = juce::Rectangle<int>;

    // Wrapper, handle and editor have to add up. With the handle on top, 28 + 60 = 88; at the
    // left, 32 + 224 = 256 wide, with the 32 pixel handle centred in the height, (50 - 32) / 2 =
    // 9; at the bottom, 256 + 28 = 284 or 120 + 28 = 148.
    const struct { const char* id; R wrapper, handle, editor; } cases[] = {
        { "compare",      { 0, 0, 256, 88 },  { 0, 0, 256, 28 },   { 0, 28, 256, 60 } },
        { "logic_op",     { 0, 0, 256, 88 },  { 0, 0, 256, 28 },   { 0, 28, 256, 60 } },
        { "blend",        { 0, 0, 256, 50 },  { 0, 9, 32, 32 },    { 32, 0, 224, 50 } },
        { "intensity",    { 0, 0, 256, 284 }, { 0, 256, 256, 28 }, { 0, 0, 256, 256 } },
        { "bipolar",      { 0, 0, 256, 284 }, { 0, 256, 256, 28 }, { 0, 0, 256, 256 } },
        { "pma",          { 0, 0, 120, 148 }, { 0, 120, 120, 28 }, { 0, 0, 120, 120 } },
        { "pma_unscaled", { 0, 0, 120, 148 }, { 0, 120, 120, 28 }, { 0, 0, 120, 120 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* node = add (c.id);
        auto* wrapper = showEditor (node);
        ASSERT_NE (wrapper, nullptr);
        EXPECT_EQ (wrapper->getBounds(), c.wrapper);
        // The order of the children matters below: the display is child 0 and the handle child 1.
        ASSERT_EQ (wrapper->getNumChildComponents(), 2);
        EXPECT_EQ (wrapper->getChildComponent (1)->getBounds(), c.handle) << "the drag handle";
        EXPECT_EQ (wrapper->getChildComponent (0)->getBounds(), c.editor) << "the display";
        EXPECT_TRUE (dynamic_cast<ParameterWatcherBase*> (wrapper->getChildComponent (0)) != nullptr);
        EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (*component), c.editor));
    }

    // The min-max display has no handle.
    auto* minmax = dynamic_cast<control::minmax_editor*> (showEditor (add ("minmax")));
    // The cast goes straight to the editor, because for this node the display itself is the extra
    // component and no wrapper lies around it.
    ASSERT_NE (minmax, nullptr);
    EXPECT_EQ (minmax->getBounds(), R (0, 0, 256, 100));
}

TEST_F (LogicEditors, TheComparisonShowsTheSymbolAndComputesTheResultFromItsInputs)
{
    // The comparator is a continuous value that must end up as an index. 7.9 still shows "max", so
    // the fraction is dropped; -1.0 shows "==" as 0.0 does, and 12.0 shows "max", so values
    // outside the list are held at its ends. The min and max operators give one of the inputs, the
    // others 0 or 1.
    const struct { double left, right, comparator; const char* symbol; double result; } cases[] = {
        { 0.5, 0.5, 0.0, "==", 1.0 },
        { 0.7, 0.3, 2.0, ">", 1.0 },
        { 0.7, 0.3, 3.0, "<", 0.0 },
        { 0.25, 0.75, 6.0, "min", 0.25 },
        { 0.25, 0.75, 7.9, "max", 0.75 },
        { 0.25, 0.75, -1.0, "==", 0.0 },
        { 0.25, 0.75, 12.0, "max", 0.75 },
    };

    auto* node = add ("compare");
    auto& editor = showWrapped<control::compare_editor, J::top> (node);
    EXPECT_EQ (editor.getCurrentSymbol(), "==") << "before the first poll";
    EXPECT_EQ (editor.getCurrentResult(), 1.0) << "0 == 0";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.comparator);
        set (node, { { 0, c.left }, { 1, c.right }, { 2, c.comparator } });
        // The poll is called by hand, so the test needs no running timer. The editor takes over
        // the node's values here, not at the moment they are set.
        editor.timerCallback();
        EXPECT_EQ (editor.getCurrentSymbol(), c.symbol);
        EXPECT_DOUBLE_EQ (editor.getCurrentResult(), c.result);
    }

    // The inset falls from 8 to 3 as the value goes from 0 to 1, which is 8 - 5v: 0.5 gives 5.5
    // and 0.25 gives 6.75. Values outside 0 to 1 are held at the ends, so 1.5 gives 3 and -1 gives
    // 8. In a 16 pixel cell an inset of 8 on both sides leaves no dot.
    EXPECT_FLOAT_EQ (control::compare_editor::getDotInset (0.5), 5.5f);
    EXPECT_FLOAT_EQ (control::compare_editor::getDotInset (0.25), 6.75f);
    EXPECT_FLOAT_EQ (control::compare_editor::getDotInset (1.5), 3.0f);
    EXPECT_FLOAT_EQ (control::compare_editor::getDotInset (-1.0), 8.0f);

    // "max" of 0.25 and 0.75: the result circle holds a dot, the cells lie where the layout
    // puts them.
    const auto cells = VantraExtraComponentBase::createCellLayout (editor, 3, 16.0f);
    ASSERT_EQ (cells.size(), 3);
    // The third cell is the result. Its 16 pixels are centred in the height of 60, (60 - 16) / 2 =
    // 22.
    EXPECT_EQ (cells[2], juce::Rectangle<float> (204.5f, 22.0f, 16.0f, 16.0f));

    const auto image = kobu::test::paintIntoImage (editor);
    // A small square around the middle of the third cell, 204.5 + 8 = 212.5 across and 22 + 8 = 30
    // down, where a dot of any visible size shows.
    EXPECT_GT (kobu::test::maxBrightness (image, { 210, 28, 4, 4 }), 0.8f) << "the result dot";
    EXPECT_GT (kobu::test::maxBrightness (image, { 60, 22, 50, 16 }), 0.5f) << "the symbol";
}

TEST_F (LogicEditors, TheLogicOperatorLightsItsInputsAndResult)
{
    // The states are left input, right input and result. An input counts as on above 0.5: 0.51 is
    // on, while exactly 0.5 is off. The operator drops its fraction, so 1.9 is OR, and -3.0 is
    // held at the first one, AND.
    const struct { double left, right, op; const char* name; std::array<bool, 3> states; } cases[] = {
        { 0.0, 0.0, 0.0, "AND", { false, false, false } },
        { 1.0, 1.0, 0.0, "AND", { true, true, true } },
        { 0.51, 0.0, 1.9, "OR", { true, false, true } },
        { 0.5, 1.0, 1.0, "OR", { false, true, true } },
        { 1.0, 1.0, 2.0, "XOR", { true, true, false } },
        { 1.0, 0.0, -3.0, "AND", { true, false, false } },
    };

    auto* node = add ("logic_op");
    auto& editor = showWrapped<control::logic_op_editor, J::top> (node);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set (node, { { 0, c.left }, { 1, c.right }, { 2, c.op } });
        editor.timerCallback();
        // The name is checked apart from the states, because the states cannot always tell the
        // operators apart: two inputs that are off give false for all three.
        EXPECT_EQ (control::logic_op_editor::getOperatorName (control::logic_op_editor::getOperator (c.op)), c.name);
        EXPECT_EQ (editor.getCurrentStates(), c.states);
    }

    // XOR of two ons: the inputs filled, the result empty.
    const auto image = kobu::test::paintIntoImage (editor);
    // The editor still holds the last case of the loop, { true, false, false }, so the square in
    // the left circle is bright and the one in the result circle is dark.
    EXPECT_GT (kobu::test::maxBrightness (image, { 40, 28, 4, 4 }), 0.8f);
    EXPECT_LT (kobu::test::maxBrightness (image, { 210, 28, 4, 4 }), 0.2f);
}

TEST_F (LogicEditors, TheBlendKnobSitsAtAlphaAndTheTextShowsTheBlend)
{
    auto* node = add ("blend");
    auto& editor = showWrapped<control::blend_editor, J::left> (node);

    // The knob moves inside the slot with 4 pixels to spare at each end. The slot runs from 115 to
    // 184, so the knob's left edge starts at 119 and its right edge stops at 180.
    EXPECT_EQ (editor.getSlotArea(), juce::Rectangle<float> (115.0f, 15.0f, 69.0f, 20.0f));
    EXPECT_EQ (editor.getOutputText(), "0.00");
    EXPECT_FLOAT_EQ (editor.getKnobArea().getX(), 119.0f) << "at the left end before the first poll";

    // Parameter 0 is the blend position, 1 and 2 are the two inputs. Halfway between 0.2 and 0.8
    // is 0.2 + 0.5 x 0.6 = 0.50.
    set (node, { { 0, 0.5 }, { 1, 0.2 }, { 2, 0.8 } });
    editor.timerCallback();
    EXPECT_EQ (editor.getOutputText(), "0.50");
    EXPECT_FLOAT_EQ (editor.getKnobArea().getCentreX(), editor.getSlotArea().getCentreX());

    // The inputs stay at 0.2 and 0.8, so a position of 1 shows the second input, 0.80.
    set (node, { { 0, 1.0 } });
    editor.timerCallback();
    EXPECT_EQ (editor.getOutputText(), "0.80");
    EXPECT_FLOAT_EQ (editor.getKnobArea().getRight(), 180.0f) << "at the right end";

    const auto image = kobu::test::paintIntoImage (editor);
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 119, 37, 61, 12 })) << "the text below the slot";
}

TEST_F (LogicEditors, TheIntensityAndBipolarSquaresAndCurves)
{
    auto* node = add ("intensity");
    auto& intensity = showWrapped<control::intensity_editor, J::bottom> (node);

    set (node, { { 0, 0.5 }, { 1, 1.0 } });
    intensity.timerCallback();

    // Intensity 1: the diagonal from bottom-left (236 - 10 inset) to top-right; the value
    // line ends in its middle.
    EXPECT_EQ (intensity.getArea(), juce::Rectangle<float> (10.0f, 10.0f, 236.0f, 236.0f));
    // The path keeps another 5 pixels inside the area: 10 + 5 = 15 and 236 - 2 x 5 = 226. The
    // middle is therefore 15 + 113 = 128 in both directions, which is where a value of 0.5 ends.
    EXPECT_EQ (intensity.getFullPath().getBounds(), juce::Rectangle<float> (15.0f, 15.0f, 226.0f, 226.0f));
    EXPECT_EQ (intensity.getValuePath().getCurrentPosition(), juce::Point<float> (128.0f, 128.0f));

    set (node, { { 1, 0.0 } });
    intensity.timerCallback();
    // The y axis points down, so 15 is the top of the path and stands for an output of 1.
    EXPECT_EQ (intensity.getFullPath().getCurrentPosition(), juce::Point<float> (241.0f, 15.0f)) << "output 1 everywhere";

    intensity.setSize (300, 200);
    // The side of the square follows the height alone, less 10 at the top and bottom: 200 - 20 =
    // 180, centred at (300 - 180) / 2 = 60. In the narrow component below, the side is 300 - 20 =
    // 280, so the area starts at (200 - 280) / 2 = -40 and is wider than the component.
    EXPECT_EQ (intensity.getArea(), juce::Rectangle<float> (60.0f, 10.0f, 180.0f, 180.0f));
    intensity.setSize (200, 300);
    EXPECT_EQ (intensity.getArea(), juce::Rectangle<float> (-40.0f, 10.0f, 280.0f, 280.0f));

    auto* bipolarNode = add ("bipolar");
    auto& bipolar = showWrapped<control::bipolar_editor, J::bottom> (bipolarNode);

    // Value 0.5: no solid stretch; Scale 1 and Gamma 1: the falling diagonal.
    set (bipolarNode, { { 0, 0.5 }, { 1, 1.0 }, { 2, 1.0 } });
    bipolar.timerCallback();
    // With no stretch to draw, the path still spans the square from 10 to 246, because the two
    // corner points keep its bounds the same as those of the full curve.
    EXPECT_EQ (bipolar.getValuePath().getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 236.0f, 236.0f)) << "the two corner points only";
    EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (bipolar), { 20, 20, 40, 40 })) << "the dashed curve";

    set (bipolarNode, { { 0, 0.9 } });
    bipolar.timerCallback();
    EXPECT_GT (bipolar.getValuePath().getBounds().getWidth(), 0.0f);

    bipolar.setSize (300, 200);
    // Unlike the intensity display, this square takes the shorter side and has no margin: 200 in
    // both cases, centred at (300 - 200) / 2 = 50 across here and 50 down in the next one.
    EXPECT_EQ (bipolar.getArea(), juce::Rectangle<float> (50.0f, 0.0f, 200.0f, 200.0f));
    bipolar.setSize (200, 300);
    EXPECT_EQ (bipolar.getArea(), juce::Rectangle<float> (0.0f, 50.0f, 200.0f, 200.0f));
}

TEST_F (LogicEditors, ThePmaDialShowsTheRangeLabelsAndItsValues)
{
    // The interval sets the number of decimals: 0.01 gives two, while 0, 5 and 0.1 give one. The
    // middle label is the value at half of the normalised range, so the skew moves it: 0.5 ^ (1 /
    // 0.2299) is about 0.049, and 20 + 0.049 x 19980 is about 1000.
    const struct { double start, end, interval, skew; const char* labels; } cases[] = {
        { 0.0, 1.0, 0.0, 1.0, "0.0|0.5|1.0" },
        { 0.0, 1.0, 0.01, 1.0, "0.00|0.50|1.00" },
        { 0.0, 100.0, 5.0, 1.0, "0.0|50.0|100.0" },
        { 20.0, 20000.0, 0.1, 0.2299045584686383, "20.0|1000.0|20000.0" },
    };

    for (const auto& c : cases)
    {
        ParameterRange r ({ c.start, c.end, c.interval, c.skew });
        EXPECT_EQ (control::pma_editor::getRangeLabels (r).joinIntoString ("|"), c.labels);
    }

    auto* node = add ("pma");
    auto& editor = showWrapped<control::pma_editor, J::bottom> (node);

    set (node, { { 0, 1.0 }, { 1, 0.5 }, { 2, 0.25 } });
    // No poll is needed here: the dial values come from the node's parameters at the call. The
    // product is 1.0 x 0.5 = 0.5, and adding 0.25 gives the output 0.75.
    const auto d = editor.getDialValues();
    EXPECT_FLOAT_EQ (d.normalised, 1.0f);
    EXPECT_FLOAT_EQ (d.product, 0.5f);
    EXPECT_FLOAT_EQ (d.output, 0.75f);
    // The angle grows by 5 over the range 0 to 1, starting from -2.5: -2.5 + 0.75 x 5 = 1.25. An
    // output below 0 is held at the start, so -0.5 gives -2.5 as well.
    EXPECT_FLOAT_EQ (control::pma_editor::getAngle (d.output), 1.25f);
    EXPECT_FLOAT_EQ (control::pma_editor::getAngle (-0.5f), -2.5f);

    // The factor and offset dots are lit.
    const auto image = kobu::test::paintIntoImage (editor);
    EXPECT_GT (kobu::test::maxBrightness (image, { 58, 116, 3, 3 }), 0.6f);
    EXPECT_GT (kobu::test::maxBrightness (image, { 98, 116, 3, 3 }), 0.6f);

    // An editor outside a node shows a resting dial.
    control::pma_editor alone (nullptr, nullptr);
    // Without a node and an updater the values have to fall back to zero, and painting must still
    // work.
    EXPECT_EQ (alone.getDialValues().output, 0.0f);
    EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (alone)));
}

TEST_F (LogicEditors, InAContainerTheEditorsThatNeedTheirNodeAreBoundToIt)
{
    // The graph shows a node inside its container in the parameter box: the editor there must
    // be handed its node as in a node's own component, or its boxes stay empty and unbound.
    const struct { const char* id; int numModeBoxes; } cases[] = {
        { "xfader", 2 }, { "branch_cable", 1 }, { "converter", 1 }, { "minmax", 0 }, { "pma", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* node = add (c.id);
        ASSERT_NE (node, nullptr);

        auto component = ContainerComponent::createChildComponent (node, &updater);
        auto* box = dynamic_cast<DefaultParameterNodeComponent*> (component.get());
        ASSERT_NE (box, nullptr);
        auto* editor = box->getExtraComponentOfBox();
        ASSERT_NE (editor, nullptr);

        juce::Array<ComboBoxWithModeProperty*> modeBoxes;
        // Goes through the children at all depths, since a box may lie inside a nested component.
        // The type has to be spelled out as std::function because the lambda calls itself by name.
        // The editor passed in at the start is not tested itself, just what lies below it.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* m = dynamic_cast<ComboBoxWithModeProperty*> (child))
                    modeBoxes.add (m);

                collect (*child);
            }
        };
        collect (*editor);

        // The preset box of the min-max display is not a mode box, so that node counts 0 here and
        // gets its own check further down.
        EXPECT_EQ (modeBoxes.size(), c.numModeBoxes);

        for (auto* m : modeBoxes)
        {
            EXPECT_TRUE (m->isInitialised()) << "the box follows the node's property";
            EXPECT_GT (m->getNumItems(), 0);
        }

        if (auto* minmax = dynamic_cast<control::minmax_editor*> (editor))
        {
            // The synchronous notification makes the box apply the preset before the call returns,
            // so the tree can be read on the next line.
            minmax->getPresetBox().setSelectedItemIndex (5, juce::sendNotificationSync);
            EXPECT_DOUBLE_EQ ((double) parameterTree (node, 2)["Value"], 20000.0) << "a preset reaches the node";
        }

        // The editor and the collected boxes point into this component, so nothing may use them
        // from here on.
        component = nullptr;
    }
}

TEST_F (LogicEditors, TheOscFreqPresetWritesTheRangeAndValuesInOneUndoStep)
{
    // Switched on before the preset is applied, since the test is about what the undo manager
    // collects.
    net.network.setUndoEnabled (true);
    auto* node = add ("minmax");
    auto* editor = dynamic_cast<control::minmax_editor*> (showEditor (node));
    ASSERT_NE (editor, nullptr);
    auto& um = *net.network.getUndoManager();

    auto& box = editor->getPresetBox();
    ASSERT_EQ (box.getNumItems(), 10);
    // Item ids and indices differ: the first item has id 2 at index 0. The tests select by index,
    // where 5 is "Osc Freq".
    EXPECT_EQ (box.getItemId (0), 2);
    EXPECT_EQ (box.getItemText (5), "Osc Freq");

    // A deep copy. A plain ValueTree would refer to the same data and change along with the node.
    const auto before = node->getValueTree().getChildWithName ("Parameters").createCopy();
    // Closes whatever was collected so far, so the undo at the end takes back the preset and
    // nothing from before it.
    um.beginNewTransaction();
    box.setSelectedItemIndex (5, juce::sendNotificationSync);

    // In the tree, 0 is the value, 1 the minimum, 2 the maximum, 3 the skew, 4 the step and 5 the
    // polarity.
    const auto minimum = parameterTree (node, 1), maximum = parameterTree (node, 2);
    EXPECT_DOUBLE_EQ ((double) minimum["Value"], 20.0);
    EXPECT_DOUBLE_EQ ((double) maximum["Value"], 20000.0);
    // This skew puts 1000 in the middle of the range: ln 0.5 / ln (980 / 19980) is about 0.2299.
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 3)["Value"], 0.22990455846863825);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 4)["Value"], 0.0);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 5)["Value"], 0.0);
    EXPECT_EQ (minimum["TextToValueConverter"].toString(), "Frequency");
    EXPECT_EQ (maximum["TextToValueConverter"].toString(), "Frequency");
    // The value stays a position between 0 and 1, so it gets a percentage while the two limits get
    // a frequency.
    EXPECT_EQ (parameterTree (node, 0)["TextToValueConverter"].toString(), "NormalizedPercentage");

    // The preset changes more than the value of the minimum: the range of that parameter itself
    // becomes 20 to 20000, so the slider can reach the new limits.
    const auto stored = RangeHelpers::getDoubleRange (minimum);
    EXPECT_DOUBLE_EQ (stored.range.start, 20.0);
    EXPECT_DOUBLE_EQ (stored.range.end, 20000.0);
    EXPECT_NEAR (stored.range.skew, 0.22990455846863825, 1e-12);

    // The next poll brings the values back: a curve and the range in the converter's text.
    editor->timerCallback();
    // The range comes from the editor's own copy, which the poll has just refreshed from the node.
    EXPECT_DOUBLE_EQ (editor->getRange().range.start, 20.0);
    EXPECT_FALSE (editor->getFullPath().isEmpty());
    EXPECT_EQ (editor->getRangeText(), "[" + kobu::ValueToTextConverter::createForMode ("Frequency") (20.0) + " - "
                                           + kobu::ValueToTextConverter::createForMode ("Frequency") (20000.0) + "]");

    um.undo();
    EXPECT_TRUE (node->getValueTree().getChildWithName ("Parameters").isEquivalentTo (before)) << "one undo takes it all back";
}

TEST_F (LogicEditors, TheMinMaxCurveFollowsTheRangeButNotThePolarity)
{
    auto* node = add ("minmax");
    auto* editor = dynamic_cast<control::minmax_editor*> (showEditor (node));
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getPresetBox().getBounds(), juce::Rectangle<int> (0, 72, 246, 28));
    // The curve gets what the preset box leaves: 100 - 28 = 72, less a gap of 10, is 62.
    EXPECT_EQ (editor->getArea(), juce::Rectangle<float> (0.0f, 0.0f, 256.0f, 62.0f));

    // Identity: a diagonal over the area less 10; Value 1 covers all of it.
    set (node, { { 0, 1.0 }, { 1, 0.0 }, { 2, 1.0 }, { 3, 1.0 } });
    editor->timerCallback();
    EXPECT_TRUE (editor->getRange().isUnitRange);
    // The path keeps 10 pixels free on all sides: 256 - 20 = 236 and 62 - 20 = 42.
    EXPECT_EQ (editor->getFullPath().getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 236.0f, 42.0f));
    EXPECT_EQ (editor->getValuePath().getCurrentPosition(), editor->getFullPath().getCurrentPosition());

    // A copy, because the next poll may rebuild the editor's own path.
    const auto identity = editor->getFullPath();

    set (node, { { 5, 1.0 } });
    editor->timerCallback();
    // The flag shows that the poll did take over the new polarity; otherwise equal bounds would
    // prove nothing.
    EXPECT_TRUE (editor->getRange().inverted);
    EXPECT_EQ (editor->getFullPath().getBounds(), identity.getBounds()) << "the polarity leaves the curve";

    // Step 0.25: five levels.
    set (node, { { 5, 0.0 }, { 4, 0.25 } });
    editor->timerCallback();
    juce::SortedSet<float> levels;

    // Collects the distinct heights of the curve. The set drops repeats, and rounding to
    // hundredths stops tiny float differences from counting as new levels. A step of 0.25 allows
    // 0, 0.25, 0.5, 0.75 and 1, which is five.
    for (juce::Path::Iterator it (editor->getFullPath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            levels.add (std::round (it.y1 * 100.0f) / 100.0f);

    EXPECT_EQ (levels.size(), 5);

    // "Inverted 0-1": Minimum 1, Maximum 0, Polarity 1, and no curve.
    auto& box = editor->getPresetBox();
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 1)["Value"], 1.0);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 2)["Value"], 0.0);
    EXPECT_DOUBLE_EQ ((double) parameterTree (node, 5)["Value"], 1.0);
    editor->timerCallback();
    // With the minimum above the maximum there is no range to draw, so the path is empty. The text
    // still names both limits, minimum first.
    EXPECT_TRUE (editor->getFullPath().isEmpty());
    const auto percent = kobu::ValueToTextConverter::createForMode ("NormalizedPercentage");
    EXPECT_EQ (editor->getRangeText(), "[" + percent (1.0) + " - " + percent (0.0) + "]");
}

TEST_F (LogicEditors, TheMinMaxRangeTextUsesTheStoredConverterOfTheMinimum)
{
    auto* node = add ("minmax");
    auto* editor = dynamic_cast<control::minmax_editor*> (showEditor (node));
    ASSERT_NE (editor, nullptr);
    // The limits 0 and 1 are set and polled once. They stay the same for all the cases below, so a
    // difference in the text can come from the converter alone.
    set (node, { { 1, 0.0 }, { 2, 1.0 } });
    editor->timerCallback();

    kobu::ValueToTextConverter switches;
    // A converter with a list of items: the limits 0 and 1 pick the first and second, so the text
    // shows the names instead of numbers.
    switches.active = true;
    switches.items = { "Off", "On" };

    // The converter text of a parameter: a mode name, the stored form or the JSON object of
    // earlier versions; anything else shows plain numbers.
    const struct { const char* what; juce::String stored; const char* shown; } cases[] = {
        { "a mode name",        "NormalizedPercentage", "[0% - 100%]" },
        { "the stored form",    kobu::ConverterTextForm::toText (switches), "[Off - On]" },
        { "a JSON description", R"({"active": true, "items": ["Low", "High"]})", "[Low - High]" },
        { "no converter",       "", "[0 - 1]" },
        { "a damaged text",     "12.not a converter", "[0 - 1]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Just the minimum's converter is written, yet it shapes both ends of the text: "100%",
        // "On" and "High" are the maximum passed through it. There is no poll after the change, so
        // the text must look the converter up when it is asked for.
        parameterTree (node, 1).setProperty ("TextToValueConverter", c.stored, nullptr);
        EXPECT_EQ (editor->getRangeText(), c.shown);
    }
}

} // namespace vantra::control_tests
