// The containers' editor toolbars: the clone options ("duplicate" asks first and rebuilds the
// row from the first clone, "delete" keeps the first clone, "hide" switches "ShowClones"),
// the chunk-size box of the variable fixed-block container, and their registration.

#include "../container/ContainerNetwork.h"

#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/FixedBlockXNode.h"
#include "nodegraph/ui/CloneOptionComponent.h"
#include "nodegraph/ui/ContainerToolbars.h"
#include "nodegraph/ui/FixBlockXComponent.h"
#include "nodegraph/ui/MacroToolbar.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"

#include <thread>

namespace vantra::containertest
{

namespace
{
    /** Three clones of a chain whose first node drives the second (an inner connection). */
    const char* threeClones = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="clone" FactoryPath="container.clone" DisplayedClones="1-3">
        <Parameters>
          <Parameter ID="NumClones" MinValue="1.0" MaxValue="3.0" StepSize="1.0" Value="3.0"/>
          <Parameter ID="SplitSignal" MinValue="0.0" MaxValue="2.0" StepSize="1.0" Value="2.0"/>
        </Parameters>
        <Nodes>
          <Node ID="c0" FactoryPath="container.chain"><Nodes>
            <Node ID="p0" FactoryPath="test.probe"><ModulationTargets><Connection NodeId="q0" ParameterId="Value"/></ModulationTargets></Node>
            <Node ID="q0" FactoryPath="test.probe"/>
          </Nodes></Node>
          <Node ID="c1" FactoryPath="container.chain"><Nodes>
            <Node ID="p1" FactoryPath="test.probe"><ModulationTargets><Connection NodeId="q1" ParameterId="Value"/></ModulationTargets></Node>
            <Node ID="q1" FactoryPath="test.probe"/>
          </Nodes></Node>
          <Node ID="c2" FactoryPath="container.chain"><Nodes>
            <Node ID="p2" FactoryPath="test.probe"><ModulationTargets><Connection NodeId="q2" ParameterId="Value"/></ModulationTargets></Node>
            <Node ID="q2" FactoryPath="test.probe"/>
          </Nodes></Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** Answers the toolbar's question with a text, or cancels it, and counts the questions. */
    struct ScopedAnswer
    {
        // The question is a static hook of the component and the lambda captures this, so the
        // object must stay where it is until its destructor clears the hook. The answer is given
        // inside the question call itself, so the toolbar has finished with it when the click has
        // been dispatched.
        ScopedAnswer (bool answer, juce::String answerText)
        {
            CloneOptionComponent::setQuestion ([this, answer, answerText] (const juce::String& kind, const juce::String& message, auto onAnswer)
            {
                lastKind = kind;
                lastMessage = message;
                ++numQuestions;
                onAnswer (answer, answerText);
            });
        }

        // Sets an empty question, not the one that was there before, so two of these objects must
        // not overlap in time.
        ~ScopedAnswer()                                 { CloneOptionComponent::setQuestion ({}); }

        juce::String lastKind, lastMessage;
        int numQuestions = 0;
    };

    /** A prepared variable fixed-block container "c" holding a probe "p". */
    const char* fixBlockX = R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="c" FactoryPath="container.fix_blockx"><Nodes><Node ID="p" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Network>)";

    // A ValueTree is a handle to shared data, so the returned row shows later edits as well. The
    // node "clone" must exist, as the pointer is not checked.
    juce::ValueTree clonesOf (ContainerNetwork& n)
    {
        return n.node ("clone")->getValueTree().getChildWithName ("Nodes");
    }
} // namespace

TEST (CloneOptionComponent, TheButtonsAreStackedDuplicateHideDelete)
{
    ContainerNetwork n (threeClones);
    CloneOptionComponent toolbar (n.node ("clone"));
    EXPECT_EQ (toolbar.getWidth(), 24);
    EXPECT_EQ (toolbar.getHeight(), 90);
    // The cells are 24 pixels high with a margin of 2 around each 20-pixel button, so the tops lie
    // at 2, 2 + 24 = 26 and 2 + 48 = 50.
    EXPECT_EQ (toolbar.getButton ("duplicate").getBounds(), juce::Rectangle<int> (2, 2, 20, 20));
    EXPECT_EQ (toolbar.getButton ("hide").getBounds(), juce::Rectangle<int> (2, 26, 20, 20));
    EXPECT_EQ (toolbar.getButton ("delete").getBounds(), juce::Rectangle<int> (2, 50, 20, 20));
    // The XML does not give "ShowClones", so the button being on also shows that the clones are
    // visible by default.
    EXPECT_TRUE (toolbar.getButton ("hide").getToggleState()) << "it shows ShowClones";

    for (const auto* name : { "duplicate", "hide", "delete" })
        EXPECT_FALSE (toolbar.createPath (name).isEmpty()) << name;
}

TEST (CloneOptionComponent, PaintsItsThreeIconsInTheirCellsAndHideShowsItsState)
{
    ContainerNetwork n (threeClones);
    CloneOptionComponent toolbar (n.node ("clone"));
    auto image = kobu::test::paintIntoImage (toolbar);

    for (const auto* name : { "duplicate", "hide", "delete" })
        EXPECT_TRUE (kobu::test::isPaintedIn (image, toolbar.getButton (name).getBounds())) << name;

    // Three cells of 24 pixels end at 72, which leaves 18 of the 90 pixels of height empty.
    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 72, 24, 18 })) << "nothing below the last cell";
    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 0, 2, 90 })) << "nothing in the margin";

    // "hide" is drawn brighter while the clones are shown.
    const auto hideArea = toolbar.getButton ("hide").getBounds();
    const auto shown = kobu::test::maxBrightness (image, hideArea);
    // Written without an undo manager and before the second toolbar is made, which then takes the
    // off state from the tree at construction.
    n.node ("clone")->getValueTree().setProperty ("ShowClones", false, nullptr);
    CloneOptionComponent hidingToolbar (n.node ("clone"));
    const auto hidden = kobu::test::maxBrightness (kobu::test::paintIntoImage (hidingToolbar), hideArea);
    EXPECT_GT (shown, hidden + 0.2f);
}

TEST (CloneOptionComponent, HideIsTintedInTheGraphsOnColourWhileTheClonesAreShown)
{
    // How far the green of the area's pixels runs above their red (0 for white and grey).
    const auto greenTint = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        auto tint = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = pixels.getPixelColour (x, y);
                // Weighted by alpha so that nearly transparent edge pixels do not count. For the
                // opaque on colour the result is (255 - 144) / 255, about 0.44, well above the 0.2
                // asked for below.
                tint = juce::jmax (tint, (p.getFloatGreen() - p.getFloatRed()) * p.getFloatAlpha());
            }

        return tint;
    };

    ContainerNetwork n (threeClones);
    CloneOptionComponent toolbar (n.node ("clone"));
    const auto hideArea = toolbar.getButton ("hide").getBounds();
    EXPECT_GT (greenTint (kobu::test::paintIntoImage (toolbar), hideArea), 0.2f) << "shown: the on colour 0xff90ffb1";
    EXPECT_NEAR (greenTint (kobu::test::paintIntoImage (toolbar), toolbar.getButton ("delete").getBounds()), 0.0f, 0.01f)
        << "the other buttons stay white";

    // Its own click turns it off and draws it in the plain white of the off state.
    toolbar.getButton ("hide").triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE (toolbar.getButton ("hide").getToggleState());
    EXPECT_NEAR (greenTint (kobu::test::paintIntoImage (toolbar), hideArea), 0.0f, 0.01f);
}

TEST (CloneOptionComponent, HideWritesShowClonesWithAnUndoStep)
{
    ContainerNetwork n (threeClones);
    // Has to be on before the click, so that the button's write to the tree is recorded.
    n.network->setUndoEnabled (true);
    CloneOptionComponent toolbar (n.node ("clone"));

    toolbar.getButton ("hide").triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE ((bool) n.node ("clone")->getValueTree()["ShowClones"]);

    // Starting a transaction performs no action itself; the undo that follows still takes back the
    // last recorded one, the click's write.
    n.network->getUndoManager()->beginNewTransaction();
    EXPECT_TRUE (n.network->undo());
    EXPECT_TRUE ((bool) n.node ("clone")->getValueTree()["ShowClones"]);
}

TEST (CloneOptionComponent, DeleteKeepsTheFirstCloneAndDropsTheOthersLater)
{
    ContainerNetwork n (threeClones);
    n.prepare (44100.0, 64, 1);
    CloneOptionComponent toolbar (n.node ("clone"));

    toolbar.getButton ("delete").triggerClick();
    kobu::test::dispatchPendingMessages();
    // The tree shrinks at once with the click, while the node objects of the removed clones may
    // live on until the message loop has run. That is why the nodes are waited for further down
    // and the tree is not.
    EXPECT_EQ (clonesOf (n).getNumChildren(), 1);
    EXPECT_EQ (clonesOf (n).getChild (0)["ID"].toString(), "c0");
    EXPECT_FALSE (n.node ("clone")->getValueTree().hasProperty ("DisplayedClones"));
    // Parameter 0 is "NumClones"; its upper limit has to follow the row, from 3 down to 1.
    EXPECT_EQ ((int) n.node ("clone")->getParameterTree (0)["MaxValue"], 1);

    // Checks a removed clone and a node nested in another one, so that dropping only the outer
    // chains would not be enough.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the removed nodes to be dropped", [&]
    {
        return n.node ("c1") == nullptr && n.node ("q2") == nullptr;
    }));
    EXPECT_NE (n.node ("q0"), nullptr);

    // With one clone only "DisplayedClones" goes.
    n.node ("clone")->getValueTree().setProperty ("DisplayedClones", "1", nullptr);
    // Called directly, without a button, on a row that already has a single clone: the clone must
    // survive and only the property is removed.
    CloneOptionComponent::deleteCopies (*n.node ("clone"));
    EXPECT_EQ (clonesOf (n).getNumChildren(), 1);
    EXPECT_FALSE (n.node ("clone")->getValueTree().hasProperty ("DisplayedClones"));
}

TEST (CloneOptionComponent, DuplicateAsksFirstAndRebuildsTheRowFromTheFirstClone)
{
    ContainerNetwork n (threeClones);
    n.prepare (44100.0, 64, 1);
    CloneOptionComponent toolbar (n.node ("clone"));

    {
        // Must be alive until the posted click has been dispatched, since the question is asked
        // then and not in triggerClick.
        ScopedAnswer answer (true, "4");
        toolbar.getButton ("duplicate").triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (answer.numQuestions, 1);
        EXPECT_EQ (answer.lastKind, "NumClones");
        EXPECT_EQ (answer.lastMessage, "Enter the number of clones you want to create");
    }

    auto clones = clonesOf (n);
    // The loop below reads children 1 to 3, so it must not run on a shorter row.
    ASSERT_EQ (clones.getNumChildren(), 4);
    EXPECT_EQ (clones.getChild (0)["ID"].toString(), "c0");
    // The container reports an error when its clones differ from each other; 0 means that the
    // rebuilt row was accepted.
    EXPECT_EQ (n.errorCode ("clone"), 0) << "the copies match";
    EXPECT_EQ (n.as<CloneNode> ("clone").getTotalNumClones(), 4);

    juce::StringArray ids;

    // Starts at 1 because child 0 is the original that the copies were made from.
    for (int i = 1; i < 4; ++i)
    {
        auto copy = clones.getChild (i);
        const auto source = copy.getChildWithName ("Nodes").getChild (0);
        const auto target = copy.getChildWithName ("Nodes").getChild (1);
        ids.add (copy["ID"].toString());
        EXPECT_NE (n.network->getNodeForValueTree (copy), nullptr) << "made in the network";
        // The first clone's connection names "q0". A copy that kept this id would drive the first
        // clone's node instead of its own, so the id has to be rewritten along with the node's.
        EXPECT_EQ (source.getChildWithName ("ModulationTargets").getChild (0)["NodeId"].toString(), target["ID"].toString())
            << "the inner connection points to the copy's own node";
    }

    // The argument false makes the comparison case-sensitive. If two copies shared an id, fewer
    // than three would be left.
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), 3) << "every copy has ids of its own";
}

TEST (CloneOptionComponent, ACancelledQuestionChangesNothingAndTheAnswerIsLimited)
{
    ContainerNetwork n (threeClones);
    CloneOptionComponent toolbar (n.node ("clone"));

    {
        ScopedAnswer cancel (false, {});
        toolbar.getButton ("duplicate").triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (cancel.numQuestions, 1);
    }

    // The old clones may be removed only after the answer has come, otherwise a cancelled question
    // would leave a shortened row.
    EXPECT_EQ (clonesOf (n).getNumChildren(), 3) << "cancelling loses no clone";
    EXPECT_TRUE (n.node ("clone")->getValueTree().hasProperty ("DisplayedClones"));

    // The number is limited to 1 ... 128. An empty text and one without a number end at 1 just
    // like "0", and "500" is cut to 128.
    const struct { const char* text; int clones; } answers[] = { { "1", 1 }, { "0", 1 }, { "", 1 }, { "abc", 1 }, { "500", 128 } };

    for (const auto& a : answers)
    {
        // Each answer gets a network of its own, because a rebuild changes the row the next one
        // would start from. It is declared before the toolbar and so outlives it.
        ContainerNetwork fresh (threeClones);
        CloneOptionComponent t (fresh.node ("clone"));
        ScopedAnswer answer (true, a.text);
        t.getButton ("duplicate").triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (clonesOf (fresh).getNumChildren(), a.clones) << a.text;
    }
}

TEST (CloneOptionComponent, ClicksAfterTheContainerIsGoneDoNothing)
{
    // Held by pointer so that the network can be destroyed while the toolbar still exists.
    auto n = std::make_unique<ContainerNetwork> (threeClones);
    CloneOptionComponent toolbar (n->node ("clone"));
    // Would answer and count a question asked by mistake, so that the check at the end can see it.
    ScopedAnswer answer (true, "4");
    n.reset();

    // All three clicks are only posted here and arrive together in the dispatch below, when the
    // container has long been destroyed.
    for (const auto* name : { "hide", "delete", "duplicate" })
        toolbar.getButton (name).triggerClick();

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (answer.numQuestions, 0);
}

TEST (FixBlockXComponent, TheBoxShowsAndWritesTheBlockSize)
{
    ContainerNetwork n (fixBlockX);
    n.prepare (44100.0, 512, 1);
    FixBlockXComponent box (n.node ("c"));
    // Called by hand so that the box is laid out before its bounds are read.
    box.resized();
    EXPECT_EQ (box.getWidth(), 148);
    // Centred: (148 - 128) / 2 = 10 pixels remain on each side.
    EXPECT_EQ (box.getComboBox().getBounds(), juce::Rectangle<int> (10, 0, 128, 32));
    EXPECT_EQ (box.getComboBox().getNumItems(), 6);
    EXPECT_EQ (box.getComboBox().getText(), "64");

    // Item ids count from 1, and the third item is "32". The synchronous notification carries the
    // choice through to the property and the child's preparation before the call returns.
    box.getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (n.node ("c")->getNodeProperty ("BlockSize").toString(), "32");
    // Setting the property alone is not enough: the container has to prepare its children again,
    // with 32 in place of the former 64.
    EXPECT_EQ (n.probe ("p").lastPrepared().blockSize, 32);

    const auto image = kobu::test::paintIntoImage (box);
    EXPECT_TRUE (kobu::test::isPaintedIn (image, box.getComboBox().getBounds())) << "the box is drawn";
    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 0, 10, 32 })) << "centred: the margin stays empty";

    // 512 is not among the six items but is still a size the container accepts, so the box must
    // not fall back to an item or go blank.
    n.node ("c")->setNodeProperty ("BlockSize", "512");
    EXPECT_EQ (box.getComboBox().getText(), "512") << "a text without a matching item is shown as it is";
    EXPECT_EQ (n.as<FixedBlockXNode> ("c").getBlockProperty().getBlockSize(), 512);
}

TEST (FixBlockXComponent, TheBoxFollowsAnUndoneAndRedoneChoice)
{
    ContainerNetwork n (fixBlockX);
    n.network->setUndoEnabled (true);
    n.prepare (44100.0, 512, 1);
    FixBlockXComponent box (n.node ("c"));
    auto* um = n.network->getUndoManager();
    ASSERT_NE (um, nullptr);

    // Gives the choice a transaction of its own, so that the undo takes back this and nothing
    // recorded earlier.
    um->beginNewTransaction();
    box.getComboBox().setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (n.probe ("p").lastPrepared().blockSize, 32);

    um->beginNewTransaction();
    ASSERT_TRUE (um->undo());
    // Read straight after the undo without dispatching messages: a change made on the message
    // thread has to reach the box at once.
    EXPECT_EQ (box.getComboBox().getText(), "64");
    EXPECT_EQ (n.probe ("p").lastPrepared().blockSize, 64);

    // Nothing may be recorded between undo and redo, since a new action would discard the steps
    // that can be redone.
    ASSERT_TRUE (um->redo());
    EXPECT_EQ (n.node ("c")->getNodeProperty ("BlockSize").toString(), "32");
    EXPECT_EQ (n.probe ("p").lastPrepared().blockSize, 32);
    EXPECT_EQ (box.getComboBox().getText(), "32") << "the box shows what the container uses";
}

TEST (FixBlockXComponent, TheBoxIsTheNodeGraphsModeBoxAndShowsChangesFromOtherThreadsOnTheMessageThread)
{
    ContainerNetwork n (fixBlockX);
    n.prepare (44100.0, 512, 1);
    FixBlockXComponent box (n.node ("c"));
    box.resized();

    // The arrow at the right end of the box is drawn in the mode box's light grey, as in every
    // other mode box of the graph, not in the black that a plain combo box would give it.
    const auto bounds = box.getComboBox().getBounds();
    // The arrow area is relative to the box, but the image shows the whole component, so it is
    // moved by the box's position (10 pixels to the right) and rounded outwards to whole pixels.
    const auto arrow = kobu::VantraComboBoxLookAndFeel::getArrowArea ((float) bounds.getWidth(), (float) bounds.getHeight())
                           .translated ((float) bounds.getX(), (float) bounds.getY()).getSmallestIntegerContainer();
    EXPECT_GT (kobu::test::maxBrightness (kobu::test::paintIntoImage (box), arrow), 0.5f) << "the arrow is light grey";

    // A script sets the property on its own thread: the box follows on the message thread.
    std::thread script ([&n] { n.node ("c")->setNodeProperty ("BlockSize", "16"); });
    // Joined first, so that the write is complete and the next two checks do not race with it. No
    // messages have been dispatched yet, so the box can only have changed if the other thread
    // touched it.
    script.join();
    // The container itself takes the new size at once on the calling thread; only the display lags
    // behind.
    EXPECT_EQ (n.as<FixedBlockXNode> ("c").getBlockProperty().getBlockSize(), 16);
    EXPECT_EQ (box.getComboBox().getText(), "64") << "not touched on the script's thread";

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the box to show the new size", [&] { return box.getComboBox().getText() == "16"; }));
}

TEST (ContainerToolbars, EachContainerTypeGetsItsToolbar)
{
    ContainerNetwork n (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="clone" FactoryPath="container.clone"/>
        <Node ID="fx" FactoryPath="container.fix_blockx"/>
        <Node ID="os" FactoryPath="container.oversample4x"/>
        </Nodes></Node></Network>)");

    // The creators another test of the process registered are put back at the end.
    const auto registered = NodeContainer::getToolbarCreators();
    NodeContainer::setToolbarCreators ({});

    // createMacroToolbar hands over ownership, so the result goes into a unique_ptr even where
    // null is expected; a toolbar returned by mistake would still be deleted.
    EXPECT_EQ (std::unique_ptr<juce::Component> (dynamic_cast<NodeContainer*> (n.node ("clone"))->createMacroToolbar()), nullptr)
        << "none before the interface registers its creators";

    ContainerToolbars::registerCreators();

    // The toolbars are declared after the network and so are destroyed before the nodes they were
    // made for.
    std::unique_ptr<juce::Component> clone (dynamic_cast<NodeContainer*> (n.node ("clone"))->createMacroToolbar());
    std::unique_ptr<juce::Component> fx (dynamic_cast<NodeContainer*> (n.node ("fx"))->createMacroToolbar());
    std::unique_ptr<juce::Component> os (dynamic_cast<NodeContainer*> (n.node ("os"))->createMacroToolbar());
    std::unique_ptr<juce::Component> chain (dynamic_cast<NodeContainer*> (n.network->getRootNode())->createMacroToolbar());

    // A dynamic_cast of null gives null, so this fails both for a missing toolbar and for one of
    // the wrong type.
    EXPECT_NE (dynamic_cast<CloneOptionComponent*> (clone.get()), nullptr);
    EXPECT_NE (dynamic_cast<FixBlockXComponent*> (fx.get()), nullptr);
    // Checked on its own first because the next line dereferences it: the oversampling container
    // gets a component without children, not null.
    ASSERT_NE (os, nullptr);
    EXPECT_EQ (os->getNumChildComponents(), 0) << "an empty area";
    EXPECT_NE (dynamic_cast<MacroToolbar*> (chain.get()), nullptr) << "every other container: its parameter toolbar";

    NodeContainer::setToolbarCreators (registered);
}

} // namespace vantra::containertest
