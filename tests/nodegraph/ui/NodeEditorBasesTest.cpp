// What every node editor builds on: the weak reference to its object, the parameter values
// it reads through the enclosing parameter source (the node's component), the watched
// parameters of the multi-parameter editors, the node colour, the plot frame of the simple
// displays and the meter of a value written by a node. Painting goes into images.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/ui/VuMeterWithModValue.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/simple_visualiser.h"
#include "TestParameterSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra
{

namespace editorbasestest
{
    using Source = editor_tests::TestParameterSource;

    // Has neither object nor updater, and its timer callback is empty, so values are polled only
    // when a test calls checkWatchedParameters itself.
    struct Watcher : public VantraExtraComponent<mothernode>,
                     public ParameterWatcherBase
    {
        Watcher() : VantraExtraComponent<mothernode> (nullptr, nullptr) {}
        void timerCallback() override {}
    };

    /** A display that draws what the test gives it. */
    struct Display : public simple_visualiser
    {
        Display() : simple_visualiser (nullptr) {}

        // Hands over copies, so the test's own paths stay unscaled and every tick starts again
        // from the same input. Without this, a second tick would stretch a path that was already
        // stretched.
        void rebuildPath (juce::Path& p) override
        {
            p = value;
            dashedPath = dashed;
            shadowPath = shadow;
        }

        juce::Path value, dashed, shadow;
    };

    // Each dash starts its own sub-path, so a solid line counts as 1 and a dashed one as its
    // number of dashes.
    int countSubPaths (const juce::Path& p)
    {
        int n = 0;

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++n;

        return n;
    }

    // Starts from a transparent image of the component's size, so the component needs a size
    // before this is called.
    juce::Image paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }
} // namespace editorbasestest

using namespace editorbasestest;

TEST (NodeEditorBases, TheObjectIsReferencedWeakly)
{
    struct Editor : public VantraExtraComponent<mothernode>
    {
        using VantraExtraComponent::VantraExtraComponent;
        void timerCallback() override {}
    };

    Editor none (nullptr, nullptr);
    EXPECT_EQ (none.getObject(), nullptr);

    auto object = std::make_unique<mothernode>();
    kobu::PooledUIUpdater updater;
    // Two editors on one object, to show that the reference is shared and that neither editor
    // keeps the object alive once its owner lets go.
    Editor first (object.get(), &updater), second (object.get(), &updater);

    EXPECT_EQ (first.getObject(), object.get());
    EXPECT_EQ (second.getObject(), object.get());
    EXPECT_TRUE (first.isTimerRunning()) << "ticked from construction on";

    object = nullptr;
    EXPECT_EQ (first.getObject(), nullptr);
    EXPECT_EQ (second.getObject(), nullptr);
}

TEST (NodeEditorBases, WatchedParametersReportChangesOnly)
{
    Watcher watcher;
    const int indexes[] = { 2, 0, 2 };
    watcher.setWatchedParameters (indexes, 3);

    EXPECT_FALSE (watcher.checkWatchedParameters()) << "no parameter source: nothing changes";
    EXPECT_TRUE (watcher.isReady());
    EXPECT_EQ (watcher.getWatchedValue (2), 0.0f);

    Source source;
    // Becoming a child is what connects the two: the watcher finds its source among its parents.
    source.addChildComponent (watcher);
    source.values[0] = 0.5;
    source.values[2] = 0.25;

    // Setting the same indexes again starts over. The watcher was ready after the poll without a
    // source, and now it is not ready until the next poll.
    watcher.setWatchedParameters (indexes, 3);
    EXPECT_FALSE (watcher.isReady());
    EXPECT_EQ (watcher.getWatchedValue (0), 0.0f) << "nothing before the first poll";

    EXPECT_TRUE (watcher.checkWatchedParameters());
    EXPECT_EQ (watcher.getWatchedValue (0), 0.5f);
    EXPECT_EQ (watcher.getWatchedValue (2), 0.25f);
    EXPECT_EQ (watcher.getWatchedValue (1), 0.0f) << "not watched";
    EXPECT_EQ (watcher.getEntries().size(), 3u) << "a repeated index keeps both entries";

    EXPECT_FALSE (watcher.checkWatchedParameters()) << "unchanged";

    // Floats near 0.5 are about 6e-8 apart, so adding 1e-12 still converts to exactly 0.5f and the
    // poll sees no change.
    source.values[0] = 0.5 + 1.0e-12;
    EXPECT_FALSE (watcher.checkWatchedParameters()) << "compared as floats";

    // NaN is unequal to everything, itself included, so comparing it with the stored value reports
    // a change even though the source stays the same.
    source.values[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (watcher.checkWatchedParameters());
    EXPECT_TRUE (watcher.checkWatchedParameters()) << "a NaN changes at every poll";
}

TEST (NodeEditorBases, TheNodeComponentAnswersForItsNodeAndGivesItsColour)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    juce::ValueTree tree ("Node", { { "ID", "xf" }, { "FactoryPath", "control.xfader" } });
    network.getRootTree().appendChild (tree, nullptr);
    auto* node = network.createFromValueTree (false, tree);
    ASSERT_NE (node, nullptr) << network.getLastCreationError();
    // Written to the parameter's tree and read back below through the component, which is the
    // parameter source for editors inside it.
    node->getParameterTree (0).setProperty ("Value", 0.75, nullptr);

    NodeComponent component (node, nullptr);
    Watcher editor;
    component.addAndMakeVisible (editor);

    EXPECT_EQ (VantraExtraComponentBase::findParameterSource (editor), &component);
    EXPECT_EQ (component.getParameterValue (0), 0.75);
    EXPECT_EQ (component.getValueTree(), tree);
    EXPECT_EQ (NodeComponent::findEnclosing (&editor), &component);

    // Followed at once; an editor inside finds the colour by looking up its parents.
    const struct { juce::var stored; juce::uint32 colour; juce::uint32 drawn; } cases[] = {
        { juce::var(), 0u, 0xffaaaaaau },
        { (juce::int64) 0xff3040a0, 0xff3040a0u, 0xff3040a0u },
        { "0xff102030", 0xff102030u, 0xff102030u },
        { "4278190160", 0xff000050u, 0xff000050u },
        { "0x00ffffff", 0x00ffffffu, 0xffaaaaaau },        // fully transparent
    };

    // The cases share one tree, so each overwrites the colour left by the one before. The property
    // may hold a number, a hex string or a decimal string: "4278190160" is 0xff000050.
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.stored.toString());

        if (tc.stored.isVoid())
            tree.removeProperty ("NodeColour", nullptr);
        else
            tree.setProperty ("NodeColour", tc.stored, nullptr);

        // The component reports the stored colour as it is, 0 when there is none. The editor's
        // lookup replaces a fully transparent colour with the default grey, which is why
        // 0x00ffffff is drawn as 0xffaaaaaa.
        EXPECT_EQ (component.getColour(), tc.colour);
        EXPECT_EQ (VantraExtraComponentBase::getNodeColour (editor).getARGB(), tc.drawn);
    }

    Watcher outside;
    EXPECT_EQ (VantraExtraComponentBase::getNodeColour (outside).getARGB(), 0xffaaaaaau);
    EXPECT_EQ (VantraExtraComponentBase::findParameterSource (outside), nullptr);
}

TEST (NodeEditorBases, TheDisplayStretchesItsPathsOntoItsBounds)
{
    Display d;
    // A margin of 4 on every side leaves 100 by 50. The value path is 10 by 20, so it is scaled by
    // 10 across and 2.5 down: proportions are not kept.
    d.setSize (108, 58);

    d.value.startNewSubPath (10.0f, 10.0f);
    d.value.lineTo (20.0f, 30.0f);
    d.dashed.startNewSubPath (0.0f, 0.0f);
    d.dashed.lineTo (1.0f, 1.0f);
    d.shadow.startNewSubPath (-5.0f, 0.0f);
    d.shadow.lineTo (5.0f, 0.0f);      // zero height: left as built
    d.timerCallback();

    EXPECT_EQ (d.valuePath.getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 100.0f, 50.0f));
    EXPECT_EQ (d.shadowPath.getBounds(), juce::Rectangle<float> (-5.0f, 0.0f, 10.0f, 0.0f));
    // The 1 by 1 diagonal is stretched to the full 100 by 50 first. The dashes may end in a gap,
    // so the width is only required to come close to 100.
    EXPECT_GT (d.dashedPath.getBounds().getWidth(), 90.0f) << "scaled, then replaced by its dashes";
    EXPECT_GT (countSubPaths (d.dashedPath), 10) << "dashed, not one solid line";

    // A display of 8 pixels or less collapses every path onto x = 4.
    d.setSize (8, 58);
    // The margins take 4 + 4 of the 8 pixels, leaving a width of 0.
    d.timerCallback();
    EXPECT_EQ (d.valuePath.getBounds().getX(), 4.0f);
    EXPECT_EQ (d.valuePath.getBounds().getWidth(), 0.0f);

    // An empty dashed path stays empty.
    d.dashed.clear();
    d.timerCallback();
    EXPECT_TRUE (d.dashedPath.isEmpty());

    // A flat reference line (zero height) is left where the display built it, but it is still
    // drawn dashed: the solid line would fill nothing and vanish.
    d.setSize (100, 60);
    // The path was cleared above, so it holds just this line, 80 pixels long at y = 30. Having no
    // height to scale, it keeps its own coordinates.
    d.dashed.startNewSubPath (10.0f, 30.0f);
    d.dashed.lineTo (90.0f, 30.0f);
    d.timerCallback();
    EXPECT_GT (countSubPaths (d.dashedPath), 10) << "dashed";
    EXPECT_NEAR (d.dashedPath.getBounds().getX(), 10.0f, 0.01f) << "not stretched";
    EXPECT_NEAR (d.dashedPath.getBounds().getCentreY(), 30.0f, 0.01f);

    const auto image = paint (d);
    EXPECT_NE (image.getPixelAt (11, 30), juce::Colour (0xff262626)) << "the first dash is drawn";
    // The line starts at x = 10, so the pixel at 11 lies in the first dash, and by 13 the panel
    // colour shows through again.
    EXPECT_EQ (image.getPixelAt (13, 30), juce::Colour (0xff262626)) << "then a gap";
}

TEST (NodeEditorBases, TheDisplayPaintsThePanelAndTheCurveInTheNodeColour)
{
    juce::Component parent;
    // Set on the parent rather than the display, so the curve gets the colour only if it is looked
    // up through the parents.
    parent.setColour (VantraExtraComponentBase::nodeColourId, juce::Colour (0xff40c020));

    Display d;
    parent.addAndMakeVisible (d);
    d.setSize (100, 60);
    // An L shape that stretches to x 4 to 96 and y 4 to 56: down the left edge, then along the
    // bottom. At 3 pixels thick the bottom stroke covers row 56 completely and gives the pure node
    // colour there, while (50, 20) stays clear of the curve.
    d.value.startNewSubPath (0.0f, 0.0f);
    d.value.lineTo (0.0f, 1.0f);
    d.value.lineTo (1.0f, 1.0f);
    d.valueThickness = 3.0f;
    d.timerCallback();

    const auto image = paint (d);
    EXPECT_EQ (image.getPixelAt (50, 20), juce::Colour (0xff262626)) << "the panel";
    EXPECT_EQ (image.getPixelAt (0, 30), juce::Colour (0xff060609)) << "its outline";
    EXPECT_EQ (image.getPixelAt (50, 56), juce::Colour (0xff40c020)) << "the curve's bottom edge";

    EXPECT_FLOAT_EQ (simple_visualiser::getOnePixelThickness (2.0f), 1.0f);
    // At a scale of 1.5 a width of 1 / 1.5 covers one physical pixel. The scales 2 and 0.5 both
    // give a width of 1.
    EXPECT_FLOAT_EQ (simple_visualiser::getOnePixelThickness (1.5f), 1.0f / 1.5f);
    EXPECT_FLOAT_EQ (simple_visualiser::getOnePixelThickness (0.5f), 1.0f);
}

TEST (NodeEditorBases, TheMeterShowsTheValueANodeWrote)
{
    // Declared before the meters that hold its address, so it outlives them.
    control::PendingValue value;
    VuMeterWithModValue meter (0, nullptr);

    meter.timerCallback();
    EXPECT_EQ (meter.getFirstLevel(), 0.0f) << "nothing watched";

    meter.setWatchedValue (&value);
    // Only the latest value is kept, not a queue: 0.3 is overwritten before the meter ticks.
    // Reading it clears the changed flag.
    value.set (0.3);
    value.set (0.6);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getFirstLevel(), 0.6f) << "the later of two writes";
    EXPECT_EQ (value.changed, 0) << "taken";

    // Stores 0.9 without raising the flag, and the meter looks at the value only when the flag is
    // set, so it stays at 0.6.
    value.setSilently (0.9);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getFirstLevel(), 0.6f) << "not marked changed";

    value.set (-0.5);
    meter.timerCallback();
    EXPECT_EQ (meter.getFirstLevel(), 0.0f) << "a negative value shows as 0";

    // A two-level meter in decibels falls by at most 3 per tick.
    VuMeterWithModValue db (2, nullptr);
    db.setWatchedValue (&value);
    // A level of 1 is 0 dB, the same as the starting level, so the first bar does not move.
    value.set (1.0);
    db.timerCallback();
    EXPECT_NEAR (db.getFirstLevel(), 0.0f, 1.0e-5f);
    EXPECT_EQ (db.getSecondLevel(), -3.0f) << "the second level (0 given) falls from its start at 0 dB";

    // Silence lies far below, so the limit decides: 0 - 3 = -3.
    value.set (0.0);
    db.timerCallback();
    EXPECT_NEAR (db.getFirstLevel(), -3.0f, 1.0e-5f);

    // Now the input is mapped linearly, and 0.5 gives -50. That is lower than one step allows, so
    // the level goes from -3 to -6.
    db.linearStereoInput = true;
    value.set (0.5);
    db.timerCallback();
    EXPECT_NEAR (db.getFirstLevel(), -6.0f, 1.0e-5f) << "100 * 0.5 - 100 is below the fall";

    db.setSize (40, 10);
    EXPECT_EQ (paint (db).getPixelAt (20, 5).getAlpha(), 255);
}

} // namespace vantra
