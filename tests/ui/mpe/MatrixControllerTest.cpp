// The bar of matrix controls: "Add" offers one free connection per target, "Remove" takes the
// target's last connection, "Clear" all of them; one drag handle per global modulator starts
// a modulation drag and is highlighted; without a container the bar says so.

#include "MatrixTestHelpers.h"

#include "../widgets/WidgetTestHelpers.h"
#include "modules/modulators/ui/mpe/MatrixController.h"

namespace kobu::test
{

// The tests bind a bar to the matrix data shared with the fixture, call its button and mouse
// handlers directly, and read the effect from the tree or from the container's broadcasters.
// Button actions are checked right after the call, while a drag action is waited for in the
// message loop. The host component is a member, so it outlives the controllers the tests hold as
// locals.
class MatrixControllerTest : public MatrixEditorTest
{
protected:
    // The data, target and undo manager are set after construction, and the buttons work on them,
    // so they have to be in place before the first click.
    std::unique_ptr<MatrixContent::Controller> makeController (const juce::String& target)
    {
        auto c = std::make_unique<MatrixContent::Controller> (&mc, host);
        c->matrixData = data();
        c->targetId = target;
        c->undoManager = &undo();
        return c;
    }

    // Lists the connections in tree order as "target:source", so one comparison checks which are
    // left and in what order. A source of -1 marks a free connection, and an empty target gives a
    // text like ":3".
    juce::StringArray targetsInTree() const
    {
        juce::StringArray t;

        for (const auto& c : data())
            t.add (c[MatrixIds::TargetId].toString() + ":" + c[MatrixIds::SourceIndex].toString());

        return t;
    }

    juce::Component host;
};

TEST_F (MatrixControllerTest, AddTwiceForATargetResetsItsFreeConnection)
{
    auto controller = makeController ("Cutoff");

    controller->addButton.setEnabled (true);
    controller->buttonClicked (&controller->addButton);
    ASSERT_EQ (targetsInTree(), juce::StringArray ({ "Cutoff:-1" }));

    // A ValueTree refers to shared data, so c shows what the second click does to this connection.
    // The changes below pass no undo manager and therefore leave no undo step of their own.
    auto c = data().getChild (0);
    c.setProperty (MatrixIds::Intensity, 0.3, nullptr);
    c.setProperty (MatrixIds::Inverted, true, nullptr);

    controller->buttonClicked (&controller->addButton);
    EXPECT_EQ (targetsInTree(), juce::StringArray ({ "Cutoff:-1" })) << "no second free connection";
    EXPECT_EQ ((double) c[MatrixIds::Intensity], 1.0) << "a gain target starts at full intensity";
    EXPECT_FALSE ((bool) c[MatrixIds::Inverted]);

    // A single undo() has to take back the added connection, although the button was clicked
    // twice.
    undo().undo();
    EXPECT_EQ (targetsInTree().size(), 0) << "adding is undoable";
}

TEST_F (MatrixControllerTest, RemoveAndClearAffectOnlyTheirTarget)
{
    // The connections G, P, G, and an untargeted one where asked for.
    struct Case { const char* name; const char* target; bool clear; bool withUntargeted; juce::StringArray left; };

    // Removal searches from the end: of "G:0", "P:1", "G:2" the target G loses source 2. An empty
    // target means different things to the two buttons: remove takes only a connection without a
    // target, whereas clear empties the whole list.
    const Case cases[] = {
        { "remove G takes the third", "G", false, false, { "G:0", "P:1" } },
        { "remove with no target takes the last untargeted", "", false, true, { "G:0", "P:1", "G:2" } },
        { "clear G", "G", true, true, { "P:1", ":3" } },
        { "clear everything", "", true, true, {} },
    };

    for (const auto& k : cases)
    {
        // The tree is shared by all cases, so each one starts by emptying it.
        data().removeAllChildren (nullptr);
        connect ("G", 0);
        connect ("P", 1);
        connect ("G", 2);

        if (k.withUntargeted)
            connect ("", 3);

        auto controller = makeController (k.target);
        controller->buttonClicked (k.clear ? &controller->clearButton : &controller->removeButton);
        EXPECT_EQ (targetsInTree(), k.left) << k.name;
    }
}

TEST_F (MatrixControllerTest, OneHandlePerModulatorInChainOrderAndTheDraggedOneIsHighlighted)
{
    // Added before the controller is made, because its handles are counted straight after
    // construction. The fixture's three modulators come first, so this one gets index 3.
    container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, "Slow LFO", Modulation::Raw), nullptr);

    auto controller = makeController ({});
    ASSERT_EQ (controller->draggers.size(), 4);

    juce::StringArray names;

    for (auto* d : controller->draggers)
        names.add (d->getName());

    EXPECT_EQ (names, juce::StringArray ({ "LFO", "Env", "Vel", "Slow LFO" }));

    auto* spaced = controller->draggers.getUnchecked (3);
    // A CSS ID selector cannot contain a plain space, so the name gets an underscore there while
    // the tooltip keeps it as written.
    EXPECT_EQ (simple_css::getIdSelectorFromComponent (spaced).name, "Slow_LFO");
    EXPECT_EQ (spaced->getTooltip(), "Drag on a knob / slider to modulate it with Slow LFO");

    // No drag-and-drop container around: no drag, but the container hears of it.
    int lastDragged = -2;
    // The start value of -2 is neither a source index nor -1, so any reported source ends the wait
    // below.
    juce::Component listenerOwner;
    container->dragBroadcaster.addListener (listenerOwner, [&lastDragged] (juce::Component&, int source, juce::String, GlobalModulatorContainer::DragAction a)
    {
        if (a == GlobalModulatorContainer::DragAction::DragStart)
            lastDragged = source;
    }, false);

    auto* second = controller->draggers.getUnchecked (1);
    second->mouseDown (mouseEventAt (*second, { 2.0f, 2.0f }));
    ASSERT_TRUE (runMessageLoopUntil ("the drag action", [&] { return lastDragged != -2; }));

    EXPECT_EQ (lastDragged, 1);

    // Exactly one handle may be active, so the other three are checked as well as the dragged one.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (controller->draggers.getUnchecked (i)->active, i == 1) << i;

    // The callback refers to a local variable, so it is removed before the test returns.
    container->dragBroadcaster.removeListener (listenerOwner);
}

TEST_F (MatrixControllerTest, ADraggedSourceIsSelectedOnlyWhileSourcesAreSelectable)
{
    auto controller = makeController ({});
    ASSERT_EQ (controller->draggers.size(), 3);
    // A reference, so that the assignments in the loop change the container's own setting.
    auto& selectable = container->getMatrixTargetProperties()->selectableSources;

    for (const bool enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "selectable" : "not selectable");
        selectable = enabled;
        // Sets the last value back to -1 synchronously, so the outcome of a round cannot come from
        // an earlier selection. With selection off it has to stay -1; with it on, the third handle
        // reports index 2.
        container->selectedSourceBroadcaster.sendMessage (juce::sendNotificationSync, -1);

        auto* dragged = controller->draggers.getUnchecked (2);
        dragged->mouseDown (mouseEventAt (*dragged, { 2.0f, 2.0f }));
        dragged->mouseUp (mouseEventAt (*dragged, { 2.0f, 2.0f }));

        EXPECT_EQ (container->selectedSourceBroadcaster.getLastValue(), std::make_tuple (enabled ? 2 : -1));
    }
}

TEST_F (MatrixControllerTest, ADestroyedControllerHearsNothingMore)
{
    // Counted relative to the start, since the container may already have other listeners.
    const int before = container->selectedSourceBroadcaster.getNumListeners();
    auto controller = makeController ({});
    EXPECT_EQ (container->selectedSourceBroadcaster.getNumListeners(), before + 1);

    controller = nullptr;
    EXPECT_EQ (container->selectedSourceBroadcaster.getNumListeners(), before);
    // Sent synchronously after the controller is gone: a callback left behind would run here on a
    // destroyed object.
    container->selectedSourceBroadcaster.sendMessage (juce::sendNotificationSync, 2);
}

TEST_F (MatrixControllerTest, WithoutAContainerThereAreNoHandlesAndTheBarSaysSo)
{
    root->getHandler()->remove (container);
    container = nullptr;
    deliver();

    // Built directly instead of through makeController, so its matrix data stays an invalid tree
    // for the click at the end.
    MatrixContent::Controller controller (&mc, host);
    EXPECT_EQ (controller.draggers.size(), 0);
    EXPECT_FALSE (controller.addButton.isEnabled());
    EXPECT_EQ (controller.getMessageText(), "No global modulator container found!");

    controller.buttonClicked (&controller.addButton);   // invalid data: nothing happens
}

} // namespace kobu::test
