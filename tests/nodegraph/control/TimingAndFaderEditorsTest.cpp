// The editors of the tempo-sync node (its tempo display), the smoothed parameters, the
// cross-fader and the branch cable, each shown by its node's component through the creators
// the control family installs and painted into images: their layouts, what they follow of
// their node and what they write into it.

#include "NodeEditorFixture.h"

#include "nodegraph/control/smoothed_parameter.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/ui/TempoDisplay.h"
#include "nodegraph/control/ui/branch_editor.h"
#include "nodegraph/control/ui/smoother_editor.h"
#include "nodegraph/control/ui/xfader_editor.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/dynamic_list_editor.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace vantra::control_tests
{

// Adds access to a node's stored parameters and to single painted pixels. Most tests drive an
// editor by hand: they write into the node's tree, call the editor's tick or timer callback, and
// then check its state or a painted image.
struct TimingAndFaderEditors : public NodeEditorFixture
{
    // The result is a handle to the node's own data, so setting "Value" on it changes the
    // parameter of the node itself.
    static juce::ValueTree parameter (NodeBase* node, const juce::String& id)
    {
        return node->getValueTree().getChildWithName ("Parameters").getChildWithProperty ("ID", id);
    }

    // Paints the whole component again for each call. To check several pixels of one state, paint
    // once and use colourAt.
    static juce::uint8 alphaAt (juce::Component& c, int x, int y)
    {
        const auto image = kobu::test::paintIntoImage (c);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        return pixels.getPixelColour (x, y).getAlpha();
    }

    // x and y must lie inside the image. An ARGB image stores its colours multiplied by their
    // alpha, so a translucent pixel can come back slightly rounded.
    static juce::Colour colourAt (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        return pixels.getPixelColour (x, y);
    }
};

/** The smoother of a smoothed parameter node, found through the node's own type. */
template <int NV, bool IsScaled>
smoothers::dynamic_base* smootherOf (NodeBase* node)
{
    // NV and IsScaled must be those of the node: the static_cast from the object pointer is not
    // checked. In these tests that means 1 voice in the fixture's network and 256 in a polyphonic
    // one, with IsScaled false for the unscaled path. A node that is no InterpretedModNode gives
    // null.
    auto* modNode = dynamic_cast<InterpretedModNode*> (node);

    if (modNode == nullptr)
        return nullptr;

    auto* object = static_cast<control::smoothed_parameter_pimpl<NV, smoothers::dynamic<NV>, IsScaled>*> (modNode->getObjectPtr());
    return object != nullptr ? dynamic_cast<smoothers::dynamic_base*> (object->getSmootherObject()) : nullptr;
}

/** A node that is only a tree, for editors shown outside a network. */
struct TreeNode : public ObjectWithValueTree
{
    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return nullptr; }

    // Public, so that a test can add the children it needs before it passes the node to an
    // editor's initialise.
    juce::ValueTree tree { "Node" };
};

//==============================================================================
TEST_F (TimingAndFaderEditors, TheTempoDisplayShowsTheDurationAndBlinksAtIt)
{
    auto* node = net.add (nodeTree ("tempo", "control.tempo_sync"));
    auto& display = show<control::TempoDisplay> (node);

    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    ASSERT_NE (display.getNode(), nullptr) << "the creator found the tempo-sync node";
    EXPECT_EQ (display.getSourceNodeFromParent(), node) << "the display is the node's drag handle";

    // The pill is the 200 x 40 display less 6 on each side. The icon is a square 3 inside the
    // pill's height, 28 - 6 = 22. Ring and dot share the centre (180, 20), which the pixel checks
    // below rely on.
    const auto a = display.getAreas();
    EXPECT_EQ (a.pill, juce::Rectangle<float> (6.0f, 6.0f, 188.0f, 28.0f));
    EXPECT_EQ (a.icon, juce::Rectangle<float> (9.0f, 9.0f, 22.0f, 22.0f));
    EXPECT_EQ (a.text, juce::Rectangle<float> (34.0f, 6.0f, 132.0f, 28.0f));
    EXPECT_EQ (a.ring, juce::Rectangle<float> (172.0f, 12.0f, 16.0f, 16.0f));
    EXPECT_EQ (a.dot, juce::Rectangle<float> (176.0f, 16.0f, 8.0f, 8.0f));

    // A free time of 166.67 ms (tempo sync off).
    parameter (node, "Enabled").setProperty ("Value", 0.0, nullptr);
    parameter (node, "UnsyncedTime").setProperty ("Value", 166.67, nullptr);

    // tick takes the time in milliseconds and flips the dot once more than one duration has passed
    // since the last flip. From a start of 0, 1000 flips it on; 1167 is 167 ms later and flips it
    // off; 1200 is only 33 ms on; 1334 is another 167 ms and flips it on again.
    display.tick (1000);
    EXPECT_NEAR (display.getShownDuration(), 166.67, 1.0e-9);
    EXPECT_TRUE (display.isDotShown()) << "more than one duration since the counter's start";

    display.tick (1166);
    EXPECT_TRUE (display.isDotShown()) << "166 ms are not more than 166.67";
    display.tick (1167);
    EXPECT_FALSE (display.isDotShown());
    display.tick (1200);
    EXPECT_FALSE (display.isDotShown());
    display.tick (1334);
    EXPECT_TRUE (display.isDotShown());

    // The ring and the dot are painted in the fallback colour of a node without one.
    auto image = kobu::test::paintIntoImage (display);
    EXPECT_EQ (colourAt (image, 180, 20), juce::Colour (0xffaaaaaau)) << "the dot";
    EXPECT_EQ (colourAt (image, 180, 12).getAlpha(), 0xff) << "the ring's top";
    // The dot begins at y = 16, so row 15 lies just above it and inside the line of the ring.
    EXPECT_EQ (colourAt (image, 180, 15).getAlpha(), 0x1a) << "between ring and dot: the pill alone";

    // 266 ms after the flip at 1334, so the dot goes off and only the pill is left at its centre.
    display.tick (1600);
    EXPECT_FALSE (display.isDotShown());
    EXPECT_EQ (alphaAt (display, 180, 20), 0x1a) << "the dot is hidden";

    // Synced to the tempo: a tempo change (on the audio thread, through the node's tempo
    // source) reaches the display at its next tick.
    parameter (node, "Enabled").setProperty ("Value", 1.0, nullptr);
    parameter (node, "Tempo").setProperty ("Value", 5.0, nullptr);    // "1/4"
    auto* synced = display.getNode();
    ASSERT_NE (synced, nullptr);
    // A quarter note at 60 beats per minute lasts 60000 / 60 = 1000 ms. The display reads the
    // duration in its tick, so one more tick is needed, even if only a millisecond later.
    synced->tempoChanged (60.0);
    display.tick (1601);
    EXPECT_DOUBLE_EQ (display.getShownDuration(), 1000.0);
}

TEST_F (TimingAndFaderEditors, TheTempoDisplayTextAndOtherObjects)
{
    // The fraction is cut off toward zero, not rounded: 166.67 gives 166 and -5.5 gives -5.
    EXPECT_EQ (control::TempoDisplay::getDurationText (166.67), "166 ms");
    EXPECT_EQ (control::TempoDisplay::getDurationText (2000.0), "2000 ms");
    EXPECT_EQ (control::TempoDisplay::getDurationText (-5.5), "-5 ms");
    // NaN needs a case of its own, since converting it to an integer is undefined in C++.
    EXPECT_EQ (control::TempoDisplay::getDurationText (std::nan ("")), "0 ms");

    // Made for an object that is no tempo-sync node: 0 ms, and the dot never shows.
    auto* other = net.add (nodeTree ("tempo2", "control.tempo_sync"));
    auto* modNode = dynamic_cast<InterpretedModNode*> (other);
    ASSERT_NE (modNode, nullptr);
    control::TempoDisplay forTempo (static_cast<mothernode*> (modNode->getObjectPtr()), nullptr);
    auto* tempoNode = forTempo.getNode();
    ASSERT_NE (tempoNode, nullptr);

    mothernode plain;
    control::TempoDisplay display (&plain, nullptr);
    EXPECT_EQ (display.getNode(), nullptr);

    // With a duration of 0 every step would count as longer than the duration, and three flips
    // would leave the dot on. Without a node the dot therefore must not flip at all.
    for (juce::uint32 t : { 1000u, 5000u, 100000u })
        display.tick (t);

    EXPECT_EQ (display.getShownDuration(), 0.0);
    EXPECT_FALSE (display.isDotShown());

    forTempo.tick (1000);
    EXPECT_EQ (forTempo.getShownDuration(), tempoNode->copyCurrentState().durationMs);
    EXPECT_EQ (forTempo.getShownDuration(), tempoNode->getDisplayedDuration());
    // Without this check the two comparisons above would also hold if all the durations were 0.
    EXPECT_GT (forTempo.getShownDuration(), 0.0);
}

//==============================================================================
TEST_F (TimingAndFaderEditors, TheSmootherEditorLightsItsDotWhileTheValueMoves)
{
    for (const bool scaled : { true, false })
    {
        const auto* path = scaled ? "control.smoothed_parameter" : "control.smoothed_parameter_unscaled";
        SCOPED_TRACE (path);
        auto* node = net.add (nodeTree ("smoothed", path));
        auto& editor = show<smoothers::dynamic_base::editor> (node);

        // The height is the 24 of the mode selector, a gap of 10 and the 24 of the drag handle.
        // The 14-pixel dot keeps 5 from the handle's right, top and bottom edges.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 200, 58));
        EXPECT_EQ (editor.getModeSelector().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));
        EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 34, 200, 24));
        EXPECT_EQ (editor.getDotArea(), juce::Rectangle<float> (181.0f, 39.0f, 14.0f, 14.0f));

        // The creator hands over the node's own smoother.
        auto* smoother = scaled ? smootherOf<1, true> (node) : smootherOf<1, false> (node);
        ASSERT_NE (smoother, nullptr);
        EXPECT_EQ (editor.getObject(), smoother);

        EXPECT_FALSE (editor.getModeSelector().isInitialised());
        // The callback is called directly, so the test does not depend on a running timer. The
        // selector is bound here and not in the constructor because it needs the node component
        // around the editor.
        editor.timerCallback();
        EXPECT_TRUE (editor.getModeSelector().isInitialised()) << "bound at the first tick in the node";
        EXPECT_EQ (editor.getModeSelector().getNumItems(), 3);
        EXPECT_EQ (editor.getModeSelector().getText(), "Linear Ramp");
        EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff808080u)) << "nothing moved";

        // Sets the flag by hand, as a moving value would. The callback takes it and clears it, so
        // the dot stays lit only while the flag is set anew between ticks: the next callback,
        // further down, finds 0 and turns the dot grey.
        smoother->valueChanged = 1;
        editor.timerCallback();
        EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff90ffb1u));
        EXPECT_EQ (smoother->valueChanged.load(), 0) << "reading the flag clears it";

        // The editor's own painting, without the drag handle under the dot.
        juce::Image image (juce::Image::ARGB, 200, 58, true);
        {
            // The Graphics ends with this block, so the painting is finished before the pixels are
            // read. Calling paint directly leaves out the child components.
            juce::Graphics g (image);
            editor.paint (g);
        }
        // (188, 46) is the centre of the dot area: 181 + 7 and 39 + 7. The area begins at x = 181,
        // so x = 178 below is outside it.
        const auto dot = colourAt (image, 188, 46);
        EXPECT_EQ (dot.getAlpha(), 0x66) << "the dot";
        // The hue is compared with a tolerance because the translucent colour was rounded when it
        // was stored.
        EXPECT_NEAR (dot.getHue(), juce::Colour (0xff90ffb1u).getHue(), 0.01f) << "in green";
        EXPECT_EQ (colourAt (image, 178, 46).getAlpha(), 0) << "left of it";

        editor.timerCallback();
        EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff808080u)) << "settled";
    }
}

TEST_F (TimingAndFaderEditors, TheSmootherEditorWithoutASmootherOrRoom)
{
    smoothers::dynamic_base::editor editor (nullptr, nullptr);
    editor.timerCallback();
    EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff808080u));
    EXPECT_FALSE (editor.getModeSelector().isInitialised()) << "no node component to bind to";

    // Less than the 24 the selector wants: it takes all 20, and handle and dot end up with a
    // height of 0, not a negative one.
    editor.setSize (200, 20);
    EXPECT_EQ (editor.getModeSelector().getBounds(), juce::Rectangle<int> (0, 0, 200, 20));
    EXPECT_EQ (editor.getDragHandle().getHeight(), 0);
    EXPECT_EQ (editor.getDotArea().getHeight(), 0.0f);
}

TEST_F (TimingAndFaderEditors, TheSmootherEditorOfA256VoiceNodeFindsItsSmoother)
{
    // A network of its own, made polyphonic by the last argument, so that the node is created in
    // its 256-voice form.
    DspNetwork poly { juce::ValueTree ("Network"), nullptr, true };
    auto* node = poly.createFromValueTree (true, nodeTree ("smoothed", "control.smoothed_parameter"));
    ASSERT_NE (node, nullptr);
    ASSERT_TRUE (node->isPolyphonic());

    // The caller owns the component that is created. It is declared after the network, so it is
    // destroyed before the node whose smoother it points to.
    std::unique_ptr<juce::Component> editor (dynamic_cast<WrapperNode*> (node)->createExtraComponent (nullptr));
    auto* smootherEditor = dynamic_cast<smoothers::dynamic_base::editor*> (editor.get());
    ASSERT_NE (smootherEditor, nullptr);

    // Checked first, because two null pointers would pass the comparison below.
    EXPECT_NE (smootherEditor->getObject(), nullptr);
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ (smootherEditor->getObject(), (smootherOf<256, true> (node)));
}

//==============================================================================
TEST_F (TimingAndFaderEditors, TheCrossfaderAndTheBranchShowTheirOutputsHandlesBelowTheirEditors)
{
    // The editors themselves are 120 and 20 high, as the tests below show, so both components keep
    // 90 more below them, even the branch cable that has no output yet.
    const struct { const char* path; int numOutputs; juce::Rectangle<int> bounds; } cases[] = {
        { "control.xfader", 2, { 0, 0, 200, 210 } },        // a new crossfader has two outputs
        { "control.branch_cable", 0, { 0, 0, 512, 110 } },  // a new branch cable has none
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The path is part of the id, so the two nodes in the one network have different ids.
        auto* node = net.add (nodeTree (juce::String ("n") + c.path, c.path));
        ASSERT_NE (node, nullptr);

        auto* shown = showEditor (node);
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->getBounds(), c.bounds);

        // The strip of drag handles, one per output, from which the outputs are connected.
        parameter::ui::dynamic_list_editor* strip = nullptr;

        for (auto* child : shown->getChildren())
            if (auto* s = dynamic_cast<parameter::ui::dynamic_list_editor*> (child))
                strip = s;

        ASSERT_NE (strip, nullptr) << "the node's outputs have drag handles";
        // Ticked by hand, so that the strip has taken up the node's outputs before they are
        // counted.
        strip->timerCallback();
        EXPECT_EQ (strip->getNumDragComponents(), c.numOutputs);
    }
}

//==============================================================================
TEST_F (TimingAndFaderEditors, TheXfaderEditorDrawsOneCurvePerOutputUnderTheFadeLaw)
{
    auto* node = net.add (nodeTree ("xf", "control.xfader"));
    auto& editor = show<control::xfader_node_editor> (node).getEditor();

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 200, 120));
    EXPECT_EQ (editor.getModeBox().getBounds(), juce::Rectangle<int> (2, 2, 116, 24));
    EXPECT_EQ (editor.getOutputsBox().getBounds(), juce::Rectangle<int> (118, 2, 80, 24));
    EXPECT_EQ (editor.getModeBox().getNumItems(), 9);
    EXPECT_EQ (editor.getOutputsBox().getNumItems(), 7);
    EXPECT_EQ (editor.getModeBox().getText(), "Linear");

    // A new crossfader starts with two outputs. The first fades from 1 and fills the body
    // (2, 36, 196, 82); the second reaches 255/256 at the last input and keeps that height.
    ASSERT_EQ (editor.getCurves().size(), 2);
    EXPECT_EQ (editor.getCurves()[0].getBounds(), juce::Rectangle<float> (2.0f, 36.0f, 196.0f, 82.0f));
    // The curve is drawn from 256 inputs, 0 to 255 over 256, so a linear rise ends just below 1:
    // 82 * 255 / 256 is about 81.68. Stretching each curve to the full height would hide that. The
    // bottom of the body is 36 + 82 = 118.
    EXPECT_NEAR (editor.getCurves()[1].getBounds().getHeight(), 82.0f * 255.0f / 256.0f, 1.0e-3f);
    EXPECT_EQ (editor.getCurves()[1].getBounds().getBottom(), 118.0f);

    // More outputs: rebuilt once the queued change arrives.
    ControlNetwork::setProperty (node, "NumParameters", 3);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("three curves", [&] { return editor.getCurves().size() == 3; }));

    // "Harmonics": the last output is the tallest; the others keep their height relative to it.
    ControlNetwork::setProperty (node, "Mode", "Harmonics");
    parameter (node, "Value").setProperty ("Value", 0.25, nullptr);
    // There are three curves already, so their number does not show that the mode has arrived. The
    // height does: the first curve is 82 high under "Linear" and 82 / 3, about 27, under
    // "Harmonics".
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the harmonic curves",
        [&] { return editor.getCurves().size() == 3 && editor.getCurves()[0].getBounds().getHeight() < 40.0f; }));

    const auto& curves = editor.getCurves();
    EXPECT_NEAR (curves[2].getBounds().getHeight(), 82.0f, 1.0e-3f);
    EXPECT_NEAR (curves[1].getBounds().getHeight(), 82.0f * 2.0f / 3.0f, 1.0e-3f);
    EXPECT_NEAR (curves[0].getBounds().getHeight(), 82.0f / 3.0f, 1.0e-3f);

    // The value line follows parameter 0; a dot sits where it meets each curve.
    editor.timerCallback();
    EXPECT_DOUBLE_EQ (editor.getValue(), 0.25);

    const auto image = kobu::test::paintIntoImage (editor);
    EXPECT_EQ (colourAt (image, 1, 36), juce::Colour (0xff262626u)) << "the body's fill";
    EXPECT_EQ (colourAt (image, 0, 60), juce::Colour (0xff060609u)) << "its outline";

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        // Column 50 is a quarter of the editor's width of 200, matching the value 0.25. The
        // heights 39 and 115 are 3 inside the body, which runs from 36 to 118. The origin is the
        // answer when the curve is not met, so it has to be ruled out before the pixel is read.
        const auto dot = control::xfader_editor::getDotPosition (curves[i], 50.0f, 39.0f, 115.0f);
        EXPECT_FALSE (dot.isOrigin());
        // Rounding down gives the row of pixels that contains the point. The cast to uint8 picks
        // the overload of withAlpha that takes 0 to 255, not the one that takes a fraction.
        EXPECT_EQ (colourAt (image, 50, (int) std::floor (dot.y)),
                   control::xfader_editor::getCurveColour (i, 3).withAlpha ((juce::uint8) 0xff));
    }
}

TEST_F (TimingAndFaderEditors, TheXfaderEditorOnTreesWithoutOrWithManyOutputs)
{
    TreeNode plain;
    control::xfader_editor editor (nullptr, nullptr);
    // Without targets there is nothing to draw, but the mode box is still bound to the tree.
    editor.initialise (&plain);
    EXPECT_TRUE (editor.getCurves().isEmpty()) << "no switch targets";
    EXPECT_TRUE (editor.getModeBox().isInitialised());

    // Twelve outputs: eight curves, computed for twelve (so the first peaks at the left and has
    // fallen to zero by a twelfth).
    TreeNode many;
    many.tree.appendChild (switchTargets ({ "", "", "", "", "", "", "", "", "", "", "", "" }), nullptr);
    control::xfader_editor wide (nullptr, nullptr);
    wide.initialise (&many);
    ASSERT_EQ (wide.getCurves().size(), 8);

    const auto first = wide.getCurves()[0];
    // y = 116 is 2 above the bottom of the body, so a point there is inside the curve wherever it
    // has some height. x = 4 is close to the left edge, and the second point is a fifth of the way
    // across.
    EXPECT_TRUE (first.contains (4.0f, 116.0f));
    EXPECT_FALSE (first.contains (2.0f + 196.0f * 0.2f, 116.0f));

    // A mode that is not listed: every gain is 0, so the curves keep their raw, flat bounds.
    TreeNode unknown;
    unknown.tree.appendChild (switchTargets ({ "", "" }), nullptr);
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", "linear" } }), nullptr);
    unknown.tree.appendChild (properties, nullptr);
    control::xfader_editor flat (nullptr, nullptr);
    flat.initialise (&unknown);
    ASSERT_EQ (flat.getCurves().size(), 2);
    // The raw curve has one point per input, x from 0 to 255, and a height of 0. Scaling by that
    // height would divide by zero, so such a curve is left as it is.
    EXPECT_EQ (flat.getCurves()[0].getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 255.0f, 0.0f));

    // Too low for a body: nothing is laid out.
    wide.setSize (200, 4);
    // The curves from before still have their scaled bounds. Rebuilding at the new size shows that
    // they are now left 255 wide and not fitted to the 196 of a body.
    wide.rebuildCurves();
    EXPECT_EQ (wide.getCurves()[0].getBounds().getWidth(), 255.0f) << "raw coordinates";
}

//==============================================================================
TEST_F (TimingAndFaderEditors, TheBranchEditorDrawsADotPerOutputAndLimitsTheIndex)
{
    auto* node = net.add (nodeTree ("branch", "control.branch_cable"));
    auto& editor = show<control::branch_node_editor> (node).getEditor();

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 512, 20));
    EXPECT_EQ (editor.getOutputsBox().getBounds(), juce::Rectangle<int> (0, 0, 50, 20));

    ControlNetwork::setProperty (node, "NumParameters", 2);
    // The editor takes up the new number of outputs in the message loop. The limit of "Index" is
    // read right after the wait, so it must have been written by the time the editor reports the
    // new count.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("two outputs", [&] { return editor.getNumOutputs() == 2; }));

    const auto dots = editor.getDotAreas();
    ASSERT_EQ (dots.size(), 2);
    // The box takes 50 of the 512, which leaves 462. Two outputs share that, so their dots are 462
    // / 2 = 231 apart.
    EXPECT_EQ (dots[0], juce::Rectangle<float> (172.0f, 4.0f, 12.0f, 12.0f));
    EXPECT_EQ (dots[1], juce::Rectangle<float> (403.0f, 4.0f, 12.0f, 12.0f));
    // The highest index is one less than the number of outputs: 1 for two, 4 for five and 7 for
    // eight.
    EXPECT_EQ ((int) parameter (node, "Index")["MaxValue"], 1);

    ControlNetwork::setProperty (node, "NumParameters", 5);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("five outputs", [&] { return editor.getNumOutputs() == 5; }));
    EXPECT_EQ ((int) parameter (node, "Index")["MaxValue"], 4);

    // The first parameter selects the opaque dot, truncated toward zero.
    const struct { double index; int lit; } cases[] = { { 2.7, 2 }, { -0.5, 0 }, { 9.0, -1 }, { 0.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        parameter (node, "Index").setProperty ("Value", c.index, nullptr);
        editor.timerCallback();

        const auto image = kobu::test::paintIntoImage (editor);
        const auto areas = editor.getDotAreas();

        for (int i = 0; i < areas.size(); ++i)
        {
            // The pixel at the centre is well inside the 12-pixel dot, away from its smoothed
            // edge.
            const auto centre = areas[i].getCentre().roundToInt();
            EXPECT_EQ (colourAt (image, centre.x, centre.y).getAlpha(), i == c.lit ? 0xff : 0x1a) << i;
        }
    }

    // Picking in the outputs box asks the node for that many outputs.
    auto& box = editor.getOutputsBox();
    // The synchronous notification runs the box's handler within this call, but the node's change
    // still reaches the editor through the message loop, hence the wait.
    box.setSelectedItemIndex (box.getNumItems() - 1, juce::sendNotificationSync);   // "8"
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("eight outputs", [&] { return editor.getNumOutputs() == 8; }));
    EXPECT_EQ ((int) parameter (node, "Index")["MaxValue"], 7);

    // One output: one dot, and the limit stays as it is.
    ControlNetwork::setProperty (node, "NumParameters", 1);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("one output", [&] { return editor.getNumOutputs() == 1; }));
    EXPECT_EQ (editor.getDotAreas().size(), 1);
    EXPECT_EQ ((int) parameter (node, "Index")["MaxValue"], 7);
}

TEST_F (TimingAndFaderEditors, TheBranchEditorOfANodeWithoutTargetsOrIndex)
{
    TreeNode plain;
    control::branch_editor editor (nullptr, nullptr);
    editor.initialise (&plain);

    bool flushed = false;
    // There is no change to wait for, so the test posts a call of its own. Messages arrive in the
    // order they were posted, so once this one has run, any update that initialise posted has run
    // too.
    juce::MessageManager::callAsync ([&] { flushed = true; });
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the posted calls", [&] { return flushed; }));
    EXPECT_EQ (editor.getNumOutputs(), 0);
    EXPECT_TRUE (editor.getDotAreas().isEmpty());
    // Only the area right of the outputs box is checked, 512 - 50 = 462 wide, since the box itself
    // is painted.
    EXPECT_FALSE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (editor), { 50, 0, 462, 20 }));

    TreeNode targetsOnly;
    // Three targets but no "Parameters" child: there is no "Index" to limit or to follow, and the
    // outputs must still be counted and laid out.
    targetsOnly.tree.appendChild (switchTargets ({ "", "", "" }), nullptr);
    control::branch_editor three (nullptr, nullptr);
    three.initialise (&targetsOnly);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("three outputs", [&] { return three.getNumOutputs() == 3; }));
    EXPECT_EQ (three.getDotAreas().size(), 3) << "dots without an Index parameter";
}

} // namespace vantra::control_tests
