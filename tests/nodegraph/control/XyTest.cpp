// The XY pad: a node with exactly two outputs ("X" through output 0, "Y" through output 1)
// whatever its stored tree says, its compiled form, and its editor: the pad's geometry, what a
// drag writes into the node's parameters (nothing for a direction whose pad has no room), and
// the dot and trail that follow the outputs. The editor is painted into an image.

#include "ControlNetworkHelpers.h"
#include "ControlTestHelpers.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/control/ui/xy_editor.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantra::control_tests
{

using XyNode = control::xy<parameter::dynamic_list>;

/** A network with an XY node shown in a node component (its editor from the installed
    creator), and a recorder on each output.
*/
struct XyPad : public ::testing::Test
{
    // The editor creators are installed before any node component is built, because showEditor()
    // relies on NodeComponent finding the XY editor through them.
    void SetUp() override
    {
        control::Factory::installEditors();
    }

    // The node is also kept in the fixture, and the other helpers read it from there, so a test
    // calls this first. A ValueTree is a handle to shared data: a caller that passes its own tree
    // sees in it what the creation changed. Without an argument each call builds a new tree.
    NodeBase* addXy (juce::ValueTree tree = nodeTree ("xy", "control.xy"))
    {
        node = net.add (tree);
        return node;
    }

    // The first cast throws std::bad_cast for a node of another kind. The second is unchecked, so
    // XyNode has to stay the very type the factory creates for "control.xy".
    XyNode& object() const
    {
        return *static_cast<XyNode*> (dynamic_cast<InterpretedCableNode&> (*node).getObjectPtr());
    }

    // Each call builds a new component and destroys the previous one, so an editor reference from
    // an earlier call dangles afterwards. It throws instead of using ASSERT because gtest's fatal
    // assertions need a function that returns void.
    control::xy_editor& showEditor (int width = 200, int height = 210)
    {
        component = std::make_unique<NodeComponent> (node, &updater);
        auto* editor = dynamic_cast<control::xy_editor*> (component->getExtraComponent());

        if (editor == nullptr)
            throw std::runtime_error ("the node shows no XY editor");

        component->setSize (width, height);
        return *editor;
    }

    // Calls the handler directly with a made-up left-button event, without a mouse-down before it.
    // The position is in the editor's own coordinates and may lie outside its bounds.
    static void drag (control::xy_editor& editor, float x, float y)
    {
        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent e (source, { x, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &editor, &editor, juce::Time::getCurrentTime(), { x, y },
                                  juce::Time::getCurrentTime(), 1, true);
        editor.mouseDrag (e);
    }

    // Writes the stored tree, the way an edit of the network would, and the node hears of it as a
    // property change. JUCE reports no change when the value is equal to the old one, so writing
    // the same number twice sends it once.
    void setParameter (int index, double value) const
    {
        node->getParameterTree (index).setProperty ("Value", value, nullptr);
    }

    double parameterValue (int index) const
    {
        return (double) node->getParameterTree (index).getProperty ("Value");
    }

    // Members are destroyed in reverse order: the component goes first, while the updater and the
    // node it was given still exist. The node pointer is not owned here.
    ControlNetwork net;
    kobu::PooledUIUpdater updater;
    NodeBase* node = nullptr;
    std::unique_ptr<NodeComponent> component;
};

TEST_F (XyPad, AStoredNodeAlwaysGetsExactlyTwoOutputs)
{
    // The stored tree asks for three outputs twice over, in the property and in the list of switch
    // targets, so both have to be corrected when the node is created.
    auto tree = nodeTree ("xy", "control.xy");
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 3 } }), nullptr);
    tree.appendChild (properties, nullptr);
    tree.appendChild (switchTargets ({ "", "", "" }), nullptr);

    addXy (tree);

    EXPECT_EQ (object().getParameter().getNumOutputs(), 2);
    EXPECT_EQ (tree.getChildWithName ("SwitchTargets").getNumChildren(), 2) << "the third output is gone";
    EXPECT_EQ ((int) tree.getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters").getProperty ("Value"), 2);

    EXPECT_EQ (node->getNodeDescription(), "A XY-Controller for two parameters");
    ASSERT_EQ (node->getNumParameters(), 2);
    EXPECT_EQ (node->getParameterRange (0).range.start, 0.0);
    EXPECT_EQ (node->getParameterRange (1).range.start, -1.0);
    EXPECT_EQ (node->getParameterRange (1).range.end, 1.0);
    EXPECT_TRUE (dynamic_cast<ModulationSourceNode&> (*node).isNormalisedModulation());

    for (auto* property : { "IsControlNode", "OutsideSignalPath" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("xy", property)) << property;

    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("xy", "IsPolyphonic"));

    // The editors name the outputs by the registry.
    EXPECT_EQ (NodePropertyRegistry::getOutputName ("xy", 0), juce::String ("X"));
    EXPECT_EQ (NodePropertyRegistry::getOutputName ("xy", 1), juce::String ("Y"));
}

TEST_F (XyPad, XAndYGoOutAsTheyArrive)
{
    addXy();

    // The recorders are connected after the creation, so they hold just what the writes below
    // send.
    controltest::ValueRecorder x, y;
    x.connect (*object().getParameter().getOutputHolder (0));
    y.connect (*object().getParameter().getOutputHolder (1));

    setParameter (0, 0.25);
    setParameter (1, -0.5);
    // This goes round the tree to the node object itself, since a second write of -0.5 into the
    // tree would be no change. Y therefore records the value twice and X keeps its single entry.
    dynamic_cast<InterpretedCableNode&> (*node).getOpaqueNode().setParameter (1, -0.5);

    EXPECT_EQ (x.get(), std::vector<double> ({ 0.25 }));
    EXPECT_EQ (y.get(), std::vector<double> ({ -0.5, -0.5 })) << "unchanged values are sent again";
    EXPECT_EQ (object().getParameter().getLastValue (1), -0.5);
}

/** The target of a compiled output: remembers the values of its parameters. */
struct XyTarget
{
    // P is fixed at compile time and has to be 0 or 1, the size of the array. The start value of
    // -9 is one that the test never sends, so an output that stays silent shows.
    template <int P> void setParameter (double v) { values[P] = v; }
    double values[2] { -9.0, -9.0 };
};

// No network takes part: the connections are template arguments, and the index in each plain<>
// picks the parameter of the target. Both outputs go to the same object, so swapped outputs would
// show as swapped values.
TEST_F (XyPad, TheCompiledFormSendsThroughItsTwoFixedConnections)
{
    XyTarget target;
    control::xy<parameter::list<parameter::plain<XyTarget, 0>, parameter::plain<XyTarget, 1>>> pad;
    pad.getParameter().getParameter<0>().connect (target);
    pad.getParameter().getParameter<1>().connect (target);

    pad.setParameter<0> (0.75);
    pad.setParameter<1> (-0.25);

    EXPECT_EQ (target.values[0], 0.75);
    EXPECT_EQ (target.values[1], -0.25);
    EXPECT_EQ (pad.getNumOutputs(), 2);
}

TEST_F (XyPad, ThePadOfTheDefaultEditorIs170Pixels)
{
    addXy();
    auto& editor = showEditor();

    // With 30 pixels taken from the width and 40 from the height, 200 x 210 leaves a square pad of
    // 170 x 170.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 200, 210));
    EXPECT_EQ (editor.getPadSize(), juce::Point<int> (170, 170));
    EXPECT_EQ (editor.getDotSize(), juce::Point<float> (24.0f, 24.0f));

    // The handles: "Y" in the strip on the right, "X" in the strip below the pad.
    EXPECT_EQ (editor.getHandle (1).getBounds(), juce::Rectangle<int> (174, 2, 24, 168));
    EXPECT_EQ (editor.getHandle (0).getBounds(), juce::Rectangle<int> (2, 174, 168, 24));
    EXPECT_EQ (editor.getHandle (0).getText(), "X");
    EXPECT_EQ (editor.getHandle (1).getText(), "Y");
    EXPECT_EQ (editor.getHandle (1).getSourceNodeFromParent(), node);
}

TEST_F (XyPad, DraggingWritesThePositionIntoXAndY)
{
    addXy();
    auto& editor = showEditor();

    // The dot is 24 wide, so its centre travels 170 - 24 = 146 pixels, starting at 13. For 86 this
    // gives (86 - 13) / 146 = 0.5, for 305 it gives 292 / 146 = 2. Y runs upwards: -133 gives 1 +
    // 146 / 146 = 2.
    const struct { float mx, my; double x, y; } cases[] = {
        { 13.0f, 13.0f, 0.0, 1.0 },             // the pad's top-left inner corner
        { 159.0f, 159.0f, 1.0, 0.0 },           // its bottom-right inner corner
        { 86.0f, 86.0f, 0.5, 0.5 },
        { 305.0f, -133.0f, 2.0, 2.0 },          // beyond the pad: not limited
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.mx) + ", " + juce::String (tc.my));
        drag (editor, tc.mx, tc.my);
        EXPECT_NEAR (parameterValue (0), tc.x, 1.0e-6);
        EXPECT_NEAR (parameterValue (1), tc.y, 1.0e-6);
    }

    // The last case wrote 2 although the range of Y ends at 1, so the value is not limited on its
    // way to the output either.
    EXPECT_NEAR (object().getParameter().getLastValue (1), 2.0, 1.0e-6) << "the parameters send what was written";
}

// Room is the pad minus the 24 pixels of the dot, worked out for each direction on its own: a
// width of 54 leaves 54 - 30 - 24 = 0, a width of 55 leaves 1.
TEST_F (XyPad, APadWithoutRoomToDragWritesNothingForThatDirection)
{
    addXy();

    // Widths and heights of the editor: W - 30 and H - 40 is the pad.
    const struct { int w, h; bool writesX, writesY; } cases[] = {
        { 54, 210, false, true },               // pad 24 wide
        { 200, 64, true, false },               // pad 24 high
        { 40, 40, false, false },
        { 0, 0, false, false },
        { 55, 65, true, true },                 // 25 x 25: one pixel of room each way
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.w) + " x " + juce::String (tc.h));
        auto& editor = showEditor (tc.w, tc.h);

        // Both values are put back for each case, as the one before may have written them. No drag
        // here produces 0.3: with one pixel of room X becomes 1 and Y becomes 0.
        node->getParameterTree (0).setProperty ("Value", 0.3, nullptr);
        node->getParameterTree (1).setProperty ("Value", 0.3, nullptr);

        drag (editor, 14.0f, 14.0f);

        EXPECT_EQ (parameterValue (0) != 0.3, tc.writesX);
        EXPECT_EQ (parameterValue (1) != 0.3, tc.writesY);
        // A division by a room of zero would give infinity or NaN, and both would pass as "not
        // 0.3" above.
        EXPECT_TRUE (std::isfinite (parameterValue (0)) && std::isfinite (parameterValue (1)));
    }
}

TEST_F (XyPad, TheDotFollowsTheOutputsWithATrailOfNineteen)
{
    addXy();
    auto& editor = showEditor();

    setParameter (0, 0.25);
    setParameter (1, -0.5);
    // The timer is called by hand, so each call is exactly one step of the trail and the test
    // needs no message loop.
    editor.timerCallback();

    EXPECT_EQ (editor.getPosition(), juce::Point<float> (0.25f, 1.0f)) << "Y below 0 shows at the bottom edge";
    ASSERT_EQ (editor.getTrail().size(), 1);
    EXPECT_EQ (editor.getTrail()[0], juce::Point<float> (0.0f, 0.0f)) << "the first trail point is the top-left corner";

    // The trail grows by one point per call, reaches 19 at i = 18 and stays there while the oldest
    // points drop out.
    for (int i = 1; i < 25; ++i)
    {
        setParameter (1, i / 25.0);
        editor.timerCallback();
        EXPECT_EQ (editor.getTrail().size(), juce::jmin (i + 1, 19));
    }

    // The newest trail point is the position before the current one: the dot stands at 24/25, the
    // trail starts with 23/25, turned over because the screen's y runs downwards.
    EXPECT_FLOAT_EQ (editor.getTrail()[0].y, 1.0f - 23.0f / 25.0f) << "newest first";
}

TEST_F (XyPad, TheDotIsPaintedInTheNodeColour)
{
    auto tree = nodeTree ("xy", "control.xy");
    tree.setProperty ("NodeColour", "0xff20c040", nullptr);
    addXy (tree);
    auto& editor = showEditor();

    // X at 1 and Y at 0 put the dot in the bottom-right corner of the pad, at the far end of its
    // 146 pixels of travel.
    setParameter (0, 1.0);
    setParameter (1, 0.0);

    for (int i = 0; i < 3; ++i)
        editor.timerCallback();

    // The dot's corner is (147, 147); its filled middle is around (159, 159).
    juce::Image image (juce::Image::ARGB, 200, 210, true);

    {
        // The graphics context ends with this block, before the pixels are read, so all drawing
        // has reached the image.
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    const auto dot = image.getPixelAt (159, 159);
    EXPECT_EQ (dot.getAlpha(), 255);
    EXPECT_NEAR (dot.getRed(), 0x20, 2);
    EXPECT_NEAR (dot.getGreen(), 0xc0, 2);
    EXPECT_NEAR (dot.getBlue(), 0x40, 2);
    EXPECT_NE (image.getPixelAt (100, 40).getAlpha(), 0) << "the pad";
    // The image starts out cleared, and the handles end at 198 in both directions, so an alpha of
    // 0 shows that nothing painted here.
    EXPECT_EQ (image.getPixelAt (199, 209).getAlpha(), 0) << "outside the pad and the handles";
}

} // namespace vantra::control_tests
