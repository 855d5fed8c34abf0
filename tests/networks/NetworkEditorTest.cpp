// quillmere-network edit: a network file opened in the editor's window as the command opens it
// (NetworkEditSession), edited through the graph editor's commands, gestures and sliders, saved
// through the toolbar and read back from the file; a save that fails says so and keeps the file.
// The window needs a display (run under Xvfb).

#include "NetworkEditSession.h"
#include "NetworkEditorWindow.h"
#include "NetworkFileHolder.h"
#include "NetworkRender.h"

#include "support/MessageLoop.h"
#include "support/PrivateXServer.h"
#include "support/ReferenceImage.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkGraphCommands.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "update/PresetHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace quillmere::network::editor_test
{

namespace
{
    using Command = vantra::DspNetworkGraph::Commands::Command;

    // The tests count on this order: the root chain "three" holds a, b and c, so childIds gives {
    // a, b, c } before an edit. The root node carries the same ID as the network, which findNode
    // tells apart by the tree's type.
    const char* threeNodes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Network ID="three" CompileChannelAmount="2">
  <Node ID="three" FactoryPath="container.chain">
    <Nodes>
      <Node ID="a" FactoryPath="math.mul"/>
      <Node ID="b" FactoryPath="math.add"/>
      <Node ID="c" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>
)";

    /** Records the message boxes while it lives. */
    struct RecordedMessages : public kobu::PresetHandler::DialogHandler
    {
        // The handler is registered by its address for exactly its own lifetime, so a test
        // declares it before the save whose message it wants and keeps it in scope until the
        // recorded text has been checked.
        RecordedMessages()              { kobu::PresetHandler::addDialogHandler (this); }
        ~RecordedMessages() override    { kobu::PresetHandler::removeDialogHandler (this); }

        // Title and text are joined into one string, so a test can count the messages by the size
        // of the list and check the title with startsWith.
        void showMessage (const juce::String& title, const juce::String& text, int) override   { messages.add (title + ": " + text); }
        void askYesNo (const juce::String&, const juce::String&, int, kobu::PresetHandler::Answer onAnswer) override
        {
            // The answer is given inside the call and is a no, so a question put to this handler
            // does not hold up the test. An empty callback must not be called, hence the check.
            if (onAnswer)
                onAnswer (false);
        }
        void chooseDirectory (const juce::String&, const juce::File&, kobu::PresetHandler::ChosenFolder onChosen) override
        {
            // Answers at once with a default-constructed value in place of a picked folder.
            if (onChosen)
                onChosen ({});
        }

        // One entry for each showMessage call, in call order.
        juce::StringArray messages;
    };

    /** The ids of a container's children in a tree read from a file. */
    juce::StringArray childIds (const juce::ValueTree& node)
    {
        // Only the direct children are listed, in tree order. A node without a "Nodes" child gives
        // an empty list, because getChildWithName then returns an invalid tree with nothing to
        // iterate.
        juce::StringArray ids;

        for (const auto& child : node.getChildWithName ("Nodes"))
            ids.add (child["ID"].toString());

        return ids;
    }

    // Depth-first search for a node at any level. The result is an invalid tree when no node has
    // the id; its properties read as empty, so an expectation on it fails instead of crashing.
    juce::ValueTree findNode (const juce::ValueTree& networkTree, const juce::String& id)
    {
        juce::ValueTree found;
        // A std::function, since the lambda calls itself by name; it writes its hit to the
        // captured local.
        std::function<void (const juce::ValueTree&)> search = [&] (const juce::ValueTree& t)
        {
            // The type is checked as well as the ID because other elements have IDs too: in
            // threeNodes both the Network and its root Node are called "three", and only the
            // second may match.
            if (t.hasType ("Node") && t["ID"].toString() == id)
                found = t;

            // The check stands inside the loop, so a hit in one child stops the search of the
            // siblings after it, and a hit on the node itself skips its children. The first match
            // in document order is returned.
            for (const auto& c : t)
                if (! found.isValid())
                    search (c);
        };

        search (networkTree);
        return found;
    }

    // Reads the file from disk rather than the network in memory, so the tests see what was really
    // written.
    juce::ValueTree readBack (const juce::File& file)
    {
        juce::ValueTree tree;
        const auto r = vantra::NetworkFile::readFile (file, tree);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a tree can't do. After a failure the caller goes on with whatever tree it was
        // given.
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return tree;
    }

    // Lets an expected list mix literals with ids known only at run time, as in ids ({ added, "b",
    // "c" }). The parentheses also keep the commas of the braces from splitting the arguments of
    // the EXPECT macros.
    juce::StringArray ids (std::initializer_list<juce::String> list)
    {
        return juce::StringArray (juce::Array<juce::String> (list));
    }
} // namespace

/** A network file opened and shown as quillmere-network edit opens and shows it. */
class NetworkEditorWindowEdits : public ::testing::Test
{
protected:
    // A skip or a fatal failure here keeps the test body from running, but TearDown still runs. It
    // therefore has to cope with a window and a network that were never made.
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

        // An ASSERT that fails inside open only returns from open. When that happens during SetUp
        // the body is skipped; a test that calls open itself goes on after the call.
        open (threeNodes);
    }

    /** Writes the file (as XML, or in the binary form), opens it and shows the window. */
    void open (const juce::String& text, bool binary = false)
    {
        // The old window goes before its file is rewritten and another network takes the place of
        // the one it shows. Tests call this again, after SetUp already did, to start from other
        // content under the same name.
        window = nullptr;
        file = folder.getChildFile ("three.xml");

        if (binary)
        {
            // The same text goes through a ValueTree and its binary stream, so both forms hold the
            // same network. The name stays three.xml, which means the form can't be told from the
            // extension.
            juce::MemoryOutputStream data;
            juce::ValueTree::fromXml (text).writeToStream (data);
            ASSERT_TRUE (file.replaceWithData (data.getData(), data.getDataSize()));
        }
        else
        {
            ASSERT_TRUE (file.replaceWithText (text));
        }

        // Only the first member of the request is given, so the network comes from this file and,
        // with no output named, is saved back to it.
        show ({ file });
    }

    /** Opens what quillmere-network edit is asked to open and shows the window. */
    void show (const NetworkEditSession::Request& request)
    {
        // The callers fill a request in the order file, network id, output file, and leave out or
        // empty what they don't use: { file }, { {}, id, output } or { file, {}, output }.
        window = nullptr;
        auto r = juce::Result::ok();
        // Besides the network, open fills the target that the window saves to, and the result
        // whose message explains a null return. The session must have begun before a window is
        // made for the network.
        network = NetworkEditSession::open (holder, request, target, r);
        ASSERT_NE (network, nullptr) << r.getErrorMessage();
        ASSERT_TRUE (NetworkEditSession::begin (*network).wasOk());

        window = std::make_unique<NetworkEditorWindow> (*network, target);
        window->setVisible (true);
        // The boxes appear only while the message loop runs. Tests look them up by id straight
        // away, so the fixture waits until the root's box exists and the graph is on screen.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the graph to show the network's boxes", [this]
        {
            return getEditor().getGraph().getRootComponent() != nullptr && getEditor().getGraph().isShowing();
        }));
        // Lets messages that are already queued run before the test makes its first edit.
        kobu::test::dispatchPendingMessages();
    }

    // The reverse of show: first the window, then the session of the network it displayed. The
    // network is null when SetUp skipped or the file did not open, and then there is no session to
    // end.
    void TearDown() override
    {
        window = nullptr;

        if (network != nullptr)
            NetworkEditSession::end (*network);
    }

    // Goes through the window, so it may be called only between show and the next reset of the
    // window. A new window also means a new editor, so references to the old one must not be kept.
    NetworkEditor& getEditor()                  { return window->getEditor(); }
    vantra::DspNetworkGraph& getGraph()         { return getEditor().getGraph(); }

    // Gives the box currently showing for a node, or null when there is none. An edit makes the
    // graph build boxes anew, so look a box up again after boxesFollowTheTree instead of keeping
    // the pointer across an edit.
    vantra::NodeComponent* findBox (const juce::String& id)
    {
        juce::Array<vantra::NodeComponent*> boxes;
        vantra::DspNetworkGraph::collectShowingNodeComponents (boxes, &getGraph());

        for (auto* b : boxes)
            if (b->getNode() != nullptr && b->getNode()->getId() == id)
                return b;

        return nullptr;
    }

    // Walks all components below the node's box, since a knob may sit at any depth in it. Null
    // comes back when the node has no box or no slider is tied to a parameter with that id.
    vantra::ParameterSlider* findSlider (const juce::String& nodeId, const juce::String& parameterId)
    {
        auto* box = findBox (nodeId);
        vantra::ParameterSlider* found = nullptr;

        std::function<void (juce::Component&)> search = [&] (juce::Component& c)
        {
            // A slider may have no parameter, so that is checked before its id is read. The walk
            // goes on after a hit, and the last match visited is the one returned.
            if (auto* s = dynamic_cast<vantra::ParameterSlider*> (&c); s != nullptr && s->getParameter() != nullptr
                                                                        && s->getParameter()->getId() == parameterId)
                found = s;

            for (auto* child : c.getChildren())
                search (*child);
        };

        if (box != nullptr)
            search (*box);

        return found;
    }

    // Reads the live tree, whose first child is the root node. It shows an edit as soon as the
    // edit is made, while the boxes follow later through the message loop.
    juce::StringArray rootChildIds()        { return childIds (network->getValueTree().getChild (0)); }

    void select (const juce::String& id)
    {
        // The commands act on the selection, so the old one is cleared first; otherwise a delete
        // meant for one node would also take those selected before.
        network->deselectAll();
        network->addToSelection (network->getNodeWithId (id), {});
    }

    /** Waits until the graph has rebuilt the boxes of the root's children. */
    ::testing::AssertionResult boxesFollowTheTree()
    {
        return kobu::test::runMessageLoopUntil ("a box for every node of the root", [this]
        {
            // The ids are read afresh at each poll. The check asks that every child has a box; it
            // does not ask that the box of a removed node is gone.
            for (const auto& id : rootChildIds())
                if (findBox (id) == nullptr)
                    return false;

            return true;
        });
    }

    /** Saves as the toolbar's Save button does. */
    ::testing::AssertionResult clickSave()
    {
        auto* save = getEditor().getToolbar().getButton ("save");

        if (save == nullptr)
            return ::testing::AssertionFailure() << "the toolbar has no save button";

        // triggerClick only posts the click, so nothing is saved yet when it returns. The count is
        // taken beforehand and the loop runs until it rises. A failed save leaves the count alone,
        // which is why the tests of failures call save directly.
        const auto before = getEditor().getNumSaves();
        save->triggerClick();
        return kobu::test::runMessageLoopUntil ("the click on Save to save", [this, before]
        {
            return getEditor().getNumSaves() > before;
        });
    }

    // Members are destroyed in reverse order: the window goes before the target and holder it was
    // set up with, and the folder with the files goes last.
    kobu::test::TemporaryFolder folder;
    juce::File file;
    vantra::NodePropertyRegistry::ScopedReference registry;
    NetworkFileHolder holder;
    // Set by show and null until then. The fixture ends its session but does not delete it.
    vantra::DspNetwork* network = nullptr;
    // Filled when the network is opened: the file a save writes and whether it uses the binary
    // form. The window is given this same object.
    NetworkEditor::SaveTarget target;
    std::unique_ptr<NetworkEditorWindow> window;
};

// The children go from a, b, c to a, new, b, c by the insertion, to new, b, c by the deletion and
// to new, c, b by the drag. The saved file has to show that last order.
TEST_F (NetworkEditorWindowEdits, EditsMadeInTheGraphAreSavedToTheFileAndReadBack)
{
    EXPECT_FALSE (getEditor().hasUnsavedChanges()) << "nothing edited yet";
    EXPECT_FALSE (window->getName().endsWith (" *")) << window->getName();

    // Add: the node browser after "a", a search text and Return, as the user types it.
    select ("a");
    // The new node goes after the selected one, so selecting "a" decides that it lands at index 1.
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::newNode));
    auto* browser = dynamic_cast<vantra::KeyboardPopup*> (getEditor().getNodeBrowser());
    ASSERT_NE (browser, nullptr);
    browser->setSearchText ("core.oscillator");
    // The key is handed straight to the popup with its search field as the origin, so the test
    // does not depend on the window having the keyboard focus.
    browser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &browser->getSearchField());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the oscillator to be inserted after a", [this]
    {
        return rootChildIds().size() == 4;
    })) << rootChildIds().joinIntoString (",");
    // The editor picks the id of the new node. The test fixes only its beginning and uses the real
    // id from here on.
    const auto added = rootChildIds()[1];
    EXPECT_TRUE (added.startsWith ("oscillator")) << added;
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the browser to close", [this] { return getEditor().getNodeBrowser() == nullptr; }));
    ASSERT_TRUE (boxesFollowTheTree());

    // Remove "a" with the delete command.
    select ("a");
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));
    EXPECT_EQ (rootChildIds(), ids ({ added, "b", "c" }));
    ASSERT_TRUE (boxesFollowTheTree());

    // Move "c" above "b" by dragging its box.
    {
        auto* c = findBox ("c");
        auto* b = findBox ("b");
        ASSERT_TRUE (c != nullptr && b != nullptr);
        // A point in the graph's coordinates just inside the top edge of b's box. With a height of
        // 100 the centre is 50 below the top, and moving it by -50 + 2 leaves it 2 pixels below
        // the edge, which drops c before b.
        const auto aboveB = getGraph().getLocalArea (b->getParentComponent(), b->getBounds()).getCentre().translated (0, -b->getHeight() / 2 + 2);
        ASSERT_TRUE (getGraph().startNodeDrag (*c, { 5, 5 }, false));
        getGraph().dragNodeTo (aboveB, false);
        getGraph().endNodeDrag();
        // The tree has its new order as soon as the drag ends; only the boxes need the message
        // loop.
        EXPECT_EQ (rootChildIds(), ids ({ added, "c", "b" }));
        ASSERT_TRUE (boxesFollowTheTree());
    }

    // A parameter, through its knob; then a second change that undo takes back.
    auto* gain = findSlider ("c", "Gain");
    ASSERT_NE (gain, nullptr);
    // The synchronous notification makes the slider's listeners run inside setValue, so the change
    // has gone through before the next line.
    gain->setValue (-12.0, juce::sendNotificationSync);
    // Splits the two changes into separate undo steps. Without it one undo could take back both,
    // and the saved gain would not be the -12 expected below.
    network->getUndoManager()->beginNewTransaction();
    gain->setValue (-24.0, juce::sendNotificationSync);
    // Makes sure that -24 really reached the tree; otherwise the -12 found later would prove
    // nothing about undo. The tolerance allows for rounding between float and double.
    EXPECT_NEAR ((double) findNode (network->getValueTree(), "c").getChildWithName ("Parameters").getChildWithProperty ("ID", "Gain")["Value"], -24.0, 1.0e-4);
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::undo));

    EXPECT_TRUE (getEditor().hasUnsavedChanges());
    // The title follows the edits through the message loop, so unlike hasUnsavedChanges it has to
    // be waited for.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the title to mark the changes", [this] { return window->getName().endsWith (" *"); }));

    ASSERT_TRUE (clickSave());
    EXPECT_EQ (getEditor().getNumSaves(), 1);
    EXPECT_FALSE (getEditor().hasUnsavedChanges());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the title to drop the mark", [this] { return ! window->getName().endsWith (" *"); }));

    // The file, as another run of the tool reads it.
    const auto saved = readBack (file);
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (childIds (saved.getChild (0)), ids ({ added, "c", "b" }));
    const auto savedGain = findNode (saved, "c").getChildWithName ("Parameters").getChildWithProperty ("ID", "Gain");
    EXPECT_NEAR ((double) savedGain["Value"], -12.0, 1.0e-4) << "the value before the undone change";
    EXPECT_EQ (findNode (saved, added)["FactoryPath"].toString(), "core.oscillator");
    // Compares the whole listing, so a leftover file of any name fails the test.
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "three.xml" })) << "no temporary file is left";

    // A second holder and target load the file from disk independently of the network still open
    // in the window.
    NetworkFileHolder another;
    NetworkEditor::SaveTarget reopened;
    auto r = juce::Result::ok();
    auto* again = NetworkEditSession::openFile (another, file, reopened, r);
    ASSERT_NE (again, nullptr) << r.getErrorMessage();
    EXPECT_FALSE (reopened.binary);
    EXPECT_NE (again->getNodeWithId (added), nullptr);
    EXPECT_EQ (again->getNodeWithId ("a"), nullptr);
}

TEST_F (NetworkEditorWindowEdits, AFileThatIsSavedUnchangedKeepsWhatItHeld)
{
    // A node this build does not know is kept, as are properties the editor never shows.
    open (R"(<Network ID="three" CompileChannelAmount="2">
  <Node ID="three" FactoryPath="container.chain" Comment="keep me">
    <Parameters>
      <Parameter ID="Level" MinValue="0.0" MaxValue="1.0" Value="0.5">
        <Connections><Connection NodeId="a" ParameterId="Value"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="a" FactoryPath="math.mul"/>
      <Node ID="ghost" FactoryPath="core.nothing_like_this" Folded="1"/>
      <Node ID="c" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>)");

    // There is no event to wait for when nothing should happen, so the loop simply runs for half a
    // second. That gives delayed work of the boxes time to show up as an unwanted edit.
    kobu::test::runMessageLoopFor (500);
    EXPECT_FALSE (network->getUndoManager()->canUndo()) << "showing the network is no edit: " << network->getUndoManager()->getUndoDescription();
    EXPECT_FALSE (getEditor().getToolbar().getButton ("undo")->isEnabled());
    EXPECT_FALSE (getEditor().hasUnsavedChanges());

    // Save writes even when nothing has changed, and the write is counted.
    ASSERT_TRUE (clickSave());
    EXPECT_EQ (getEditor().getNumSaves(), 1);
    const auto saved = readBack (file);
    // The unknown node must keep its place between its neighbours as well as its properties.
    EXPECT_EQ (childIds (saved.getChild (0)), ids ({ "a", "ghost", "c" }));
    EXPECT_EQ (findNode (saved, "ghost")["FactoryPath"].toString(), "core.nothing_like_this");
    EXPECT_EQ (saved.getChild (0)["Comment"].toString(), "keep me");
    // Covers what the single checks leave out, such as the parameter, its range and its
    // connection.
    EXPECT_TRUE (saved.isEquivalentTo (network->getValueTree()));
}

TEST_F (NetworkEditorWindowEdits, ABinaryFileIsSavedInTheBinaryForm)
{
    // Replaces the XML file from SetUp with a binary one of the same name. That target.binary is
    // then set shows that the form is taken from the content and not from the .xml extension.
    open (threeNodes, true);
    ASSERT_TRUE (target.binary);
    select ("b");
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));
    ASSERT_TRUE (clickSave());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The next check reads the first byte, so an empty file has to stop the test here.
    ASSERT_GT (bytes.getSize(), 0u);
    EXPECT_NE (static_cast<const char*> (bytes.getData())[0], '<') << "no XML";
    juce::ValueTree saved;
    // Parsed with the binary reader itself; readBack would accept either form and so could not
    // tell them apart.
    ASSERT_TRUE (vantra::NetworkFile::readBinary (bytes.getData(), bytes.getSize(), saved).wasOk());
    EXPECT_EQ (childIds (saved.getChild (0)), ids ({ "a", "c" }));
}

TEST_F (NetworkEditorWindowEdits, AnXmlFileWithAByteOrderMarkIsSavedAsXml)
{
    // The file from SetUp is overwritten here without open, so its window has to be closed by hand
    // first.
    window = nullptr;
    juce::MemoryOutputStream text;
    // The UTF-8 byte order mark, written as three raw bytes. The file then no longer starts with
    // '<', so looking at the first byte alone would take it for the binary form.
    text.write ("\xef\xbb\xbf", 3);
    text << threeNodes;
    ASSERT_TRUE (file.replaceWithData (text.getData(), text.getDataSize()));
    show ({ file });

    EXPECT_FALSE (target.binary) << "the save writes the text form the file has";
}

TEST_F (NetworkEditorWindowEdits, ClosingWithUnsavedChangesAsksAndDoesWhatTheAnswerSays)
{
    // The answers are also the labels by which the buttons are clicked, so they must match the
    // dialog's text exactly. "Don't Save" closes and loses the edit, while "Cancel" does neither.
    const struct { const char* answer; bool closes, saves; } cases[] = {
        { "Cancel", false, false },
        { "Don't Save", true, false },
        { "Save", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Each round needs a fresh file and window, since the previous one may have saved the file
        // or closed.
        open (threeNodes);
        const auto original = file.loadFileAsString();
        bool closed = false;
        // The callback belongs to the window, so it is set again after each open.
        window->onClosed = [&closed] { closed = true; };

        select ("a");
        ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));
        window->closeButtonPressed();

        juce::AlertWindow* question = nullptr;
        // The question appears without blocking closeButtonPressed, so the test finds it as the
        // current modal component. The cast gives null for a modal component of another kind, and
        // the wait goes on.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the question before closing", [&question]
        {
            question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return question != nullptr;
        }));
        EXPECT_FALSE (closed) << "the window waits for the answer";
        EXPECT_EQ (question->getName(), NetworkEditor::closeQuestionTitle);

        // The question may be deleted once it is answered, so the pointer is not used after this
        // line.
        question->triggerButtonClick (c.answer);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the question to go", []
        {
            return juce::Component::getCurrentlyModalComponent() == nullptr;
        }));
        // What the answer sets off may still be queued when the dialog has gone; it has to run
        // before the flag and the save count are read.
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (closed, c.closes);
        EXPECT_EQ (getEditor().getNumSaves(), c.saves ? 1 : 0);
        // The node "a" is missing from the file only after "Save"; the other two answers leave all
        // three nodes there.
        EXPECT_EQ (childIds (readBack (file).getChild (0)), c.saves ? ids ({ "b", "c" }) : ids ({ "a", "b", "c" }));

        if (! c.saves)
        {
            // Stricter than comparing ids: the text must be the same, so writing an equal network
            // again would fail too.
            EXPECT_EQ (file.loadFileAsString(), original);
        }
    }

    // Without changes it closes at once.
    open (threeNodes);
    bool closed = false;
    window->onClosed = [&closed] { closed = true; };
    window->closeButtonPressed();
    // Read without running the message loop, so the window has to report the close inside the call
    // itself.
    EXPECT_TRUE (closed);
}

TEST_F (NetworkEditorWindowEdits, ASaveThatCannotBeWrittenSaysSoAndKeepsTheFile)
{
    // Taken before the edit, to compare with the text found after the failed save.
    const auto original = file.loadFileAsString();
    select ("a");
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));

    // The disk fills up: no file of this process may grow past a few bytes.
    RecordedMessages messages;
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is ignored
    // the write fails with an error instead, which the save can report as it would a full disk.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // A copy, so that only the soft limit changes. The hard limit stays as it was, and an ordinary
    // user can therefore raise the soft one again.
    rlimit small = previous;
    // Far smaller than the network's text, so the write is sure to fail.
    small.rlim_cur = 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // Called directly because the returned result is needed, and because clickSave waits for a
    // count that a failed save does not raise.
    const auto result = getEditor().save();

    // Restored before any assertion: the limit holds for the whole process, including test output
    // sent to a file, and a fatal assertion would return with the limit still in place.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    ASSERT_EQ (messages.messages.size(), 1);
    EXPECT_TRUE (messages.messages[0].startsWith (NetworkEditor::saveFailedTitle)) << messages.messages[0];
    EXPECT_EQ (file.loadFileAsString(), original) << "the file keeps what it held";
    EXPECT_EQ (folder.listContents(), juce::StringArray ({ "three.xml" })) << "no temporary file is left";
    EXPECT_TRUE (getEditor().hasUnsavedChanges()) << "the edit is still to be saved";
    EXPECT_EQ (getEditor().getNumSaves(), 0);
}

TEST_F (NetworkEditorWindowEdits, ANewNetworkAroundAProductNetworkIsSavedToTheOutputFile)
{
    // As edit --network <id> --output <file> opens it.
    const auto id = NetworkRender::getNetworkIds()[0];
    ASSERT_TRUE (id.isNotEmpty());
    const auto output = folder.getChildFile ("around.xml");
    // No input file: the network is built around the given id, and the output is the only file a
    // save can write.
    show ({ {}, id, output });
    EXPECT_EQ (target.file, output);
    EXPECT_FALSE (target.binary);
    // The new root holds nothing but the node for the chosen network, whose factory path is the id
    // after "project.": an id of "x" would give "project.x".
    ASSERT_EQ (rootChildIds().size(), 1);
    const auto node = rootChildIds()[0];
    EXPECT_EQ (network->getNodeWithId (node)->getValueTree()["FactoryPath"].toString(), "project." + id);

    select (node);
    // Gives the save a change that can be recognised again, first in the file and then in the
    // reopened node.
    ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::toggleBypass));
    ASSERT_TRUE (clickSave());

    const auto saved = readBack (output);
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved["ID"].toString(), id);
    EXPECT_EQ (childIds (saved.getChild (0)), ids ({ node }));
    EXPECT_EQ (findNode (saved, node)["FactoryPath"].toString(), "project." + id);
    EXPECT_TRUE ((bool) findNode (saved, node)["Bypassed"]);

    // The saved file opens again, with the product's network as its node.
    NetworkFileHolder another;
    NetworkEditor::SaveTarget reopened;
    auto r = juce::Result::ok();
    auto* again = NetworkEditSession::openFile (another, output, reopened, r);
    ASSERT_NE (again, nullptr) << r.getErrorMessage();
    ASSERT_NE (again->getNodeWithId (node), nullptr);
    EXPECT_TRUE (again->getNodeWithId (node)->isBypassed());
}

TEST_F (NetworkEditorWindowEdits, AnOutputFileIsWrittenAsXmlAndTheNetworkFileStaysAsItWas)
{
    // The copy must be XML for either input. The binary round shows that the form of the input
    // does not carry over to the output.
    for (const bool binary : { false, true })
    {
        SCOPED_TRACE (binary ? "a binary network file" : "an XML network file");
        open (threeNodes, binary);
        juce::MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original));

        // As edit --file <file> --output <copy> opens it.
        const auto output = folder.getChildFile ("copy.xml");
        // Removes the copy left by the first round, so that the second can't pass on the strength
        // of an old file.
        output.deleteFile();
        // Replaces the window that open has just shown; from here the network is read from one
        // file and saved to another.
        show ({ file, {}, output });
        EXPECT_EQ (target.file, output);

        select ("a");
        ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));
        ASSERT_TRUE (clickSave());

        EXPECT_TRUE (output.loadFileAsString().trimStart().startsWith ("<")) << "the copy is XML";
        EXPECT_EQ (childIds (readBack (output).getChild (0)), ids ({ "b", "c" }));
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        // Compared as bytes, which works for both forms and also notices a rewrite with equal
        // content.
        EXPECT_EQ (after, original) << "the network file is not written";
        EXPECT_EQ (folder.listContents(), juce::StringArray ({ "copy.xml", "three.xml" })) << "no temporary file is left";
    }
}

TEST_F (NetworkEditorWindowEdits, ANetworkThatTheLoaderWouldRefuseIsNotSaved)
{
    // A network at the loader's limits, which one more edit takes past them.
    juce::String manyNodes;

    // Three nodes are left for the root, "many" and "a". With a limit of 4096 that is 4093 + 3 =
    // 4096, exactly the limit, and duplicating "a" makes 4097.
    for (int i = 0; i < vantra::NetworkFile::maxNodes - 3; ++i)
        manyNodes << "<Node ID=\"m" << i << "\" FactoryPath=\"math.mul\"/>";

    const auto atTheNodeLimit = "<Network ID=\"three\"><Node ID=\"three\" FactoryPath=\"container.chain\"><Nodes>"
                                "<Node ID=\"many\" FactoryPath=\"container.chain\" Folded=\"1\"><Nodes>" + manyNodes + "</Nodes></Node>"
                                "<Node ID=\"a\" FactoryPath=\"math.add\"/></Nodes></Node></Network>";

    juce::String deep = "<Node ID=\"deep\" FactoryPath=\"math.add\"/>";

    // Wraps from the inside out. With a limit of 32 the containers are c31 down to c2: the root is
    // level 1, c2 level 2, c31 level 31 and "deep" level 32, the last one allowed.
    for (int i = vantra::NetworkFile::maxNodeDepth - 1; i > 1; --i)
        deep = "<Node ID=\"c" + juce::String (i) + "\" FactoryPath=\"container.chain\"><Nodes>" + deep + "</Nodes></Node>";

    const auto atTheDepthLimit = "<Network ID=\"three\"><Node ID=\"three\" FactoryPath=\"container.chain\"><Nodes>" + deep
                                 + "</Nodes></Node></Network>";

    // The expected texts spell the limits out as numbers, so they have to change together with
    // maxNodes and maxNodeDepth.
    const struct
    {
        const char* name;
        juce::String content;
        std::function<void()> edit;
        const char* text;
    } cases[] = {
        { "one node more", atTheNodeLimit, [this]
          {
              select ("a");
              ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::duplicate));
          }, "more than 4096 nodes" },
        { "a container pasted into the deepest one", atTheDepthLimit, [this]
          {
              // Copies the innermost container and pastes it beside "deep", at level 32. The node
              // inside the copy then lies at level 33, one too deep.
              select ("c" + juce::String (vantra::NetworkFile::maxNodeDepth - 1));
              ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::copy));
              select ("deep");
              ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::paste));
          }, "nodes nest deeper than 32 levels" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.content);
        const auto original = file.loadFileAsString();

        c.edit();

        // An ASSERT inside the edit returns only from that lambda, so the test has to notice the
        // failure and stop here itself.
        if (HasFatalFailure())
            return;

        ASSERT_TRUE (getEditor().hasUnsavedChanges());

        // Made anew in each round, so exactly one message is expected for each case.
        RecordedMessages messages;
        const auto result = getEditor().save();

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.text)) << result.getErrorMessage();
        ASSERT_EQ (messages.messages.size(), 1);
        EXPECT_TRUE (messages.messages[0].startsWith (NetworkEditor::saveFailedTitle)) << messages.messages[0];
        EXPECT_EQ (file.loadFileAsString(), original) << "the file keeps what it held";
        EXPECT_EQ (folder.listContents(), juce::StringArray ({ "three.xml" })) << "no temporary file is left";
        EXPECT_TRUE (getEditor().hasUnsavedChanges());
        EXPECT_EQ (getEditor().getNumSaves(), 0);

        // Taken back, the network saves again, and loads.
        ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::undo));
        // Shows that the refusal left the editor usable: one undo brings the network back to its
        // limit, and a network exactly at the limit is accepted.
        ASSERT_TRUE (getEditor().save().wasOk());
        EXPECT_TRUE (readBack (file).isValid());
    }
}

TEST_F (NetworkEditorWindowEdits, ASaveThroughASymbolicLinkWritesTheFileItLeadsTo)
{
    // The columns are the link's name, the text stored in it and the file it finally reaches. A
    // leading '*' marks a target to be made absolute, as the temporary folder is known only at run
    // time.
    const struct { const char* name; const char* link; const char* leadsTo; const char* file; } cases[] = {
        { "a link beside its file", "link.xml", "real.xml", "real.xml" },
        { "a link into another folder", "link.xml", "files/real.xml", "files/real.xml" },
        { "a link to a link", "link.xml", "other.xml", "real.xml" },
        { "an absolute link", "link.xml", "*files/real.xml", "files/real.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window = nullptr;
        // A folder for each case, because the same link and file names come up again.
        const auto work = kobu::test::createUniqueFolder (folder.getFolder(), "links");
        ASSERT_TRUE (work.isDirectory());
        const auto real = work.getChildFile (c.file);
        ASSERT_TRUE (real.getParentDirectory().createDirectory());
        ASSERT_TRUE (real.replaceWithText (threeNodes));

        // Skips the '*' and puts the case's folder in front: "*files/real.xml" becomes the full
        // path of files/real.xml there. Other targets are stored as they stand, and the system
        // resolves them from the link's own folder.
        const juce::String leadsTo = c.leadsTo[0] == '*' ? work.getChildFile (c.leadsTo + 1).getFullPathName() : juce::String (c.leadsTo);
        const auto link = work.getChildFile (c.link);
        ASSERT_EQ (::symlink (leadsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        if (juce::String (c.leadsTo) == "other.xml")
        {
            // The second step of the chain, so link.xml leads to other.xml and that to real.xml.
            // The first link could be made earlier because symlink does not need its target to
            // exist.
            ASSERT_EQ (::symlink ("real.xml", work.getChildFile ("other.xml").getFullPathName().toRawUTF8()), 0);
        }

        show ({ link });
        select ("a");
        ASSERT_TRUE (vantra::DspNetworkGraph::Commands::perform (getGraph(), Command::deleteSelection));
        ASSERT_TRUE (clickSave());

        // Moving a new file onto the link's path would turn the link into a plain file and leave
        // the real one unchanged. These checks rule that out: the link keeps its stored target,
        // and reading by either path gives the edited network.
        EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
        EXPECT_EQ (link.getNativeLinkedTarget(), leadsTo);
        EXPECT_EQ (childIds (readBack (real).getChild (0)), ids ({ "b", "c" }));
        EXPECT_EQ (childIds (readBack (link).getChild (0)), ids ({ "b", "c" }));
        EXPECT_TRUE (real.existsAsFile() && ! real.isSymbolicLink());

        // Only the suffix is checked here, since the folder also holds the file from SetUp and the
        // folders of the cases.
        for (const auto& f : folder.listContents())
            EXPECT_FALSE (f.endsWith (".part")) << "a temporary file is left: " << f;
    }
}

} // namespace quillmere::network::editor_test

//==============================================================================
namespace quillmere::network::editor_test
{

namespace
{
    // Serves as the valid input of the command-line tests and as the picture in
    // network-editor.png, so a change to its nodes also calls for a new reference image.
    const char* bandNetwork = R"(<?xml version="1.0" encoding="UTF-8"?>
<Network ID="Band" CompileChannelAmount="2">
  <Node ID="Band" FactoryPath="container.chain">
    <Nodes>
      <Node ID="input" FactoryPath="core.gain"/>
      <Node ID="bands" FactoryPath="container.split">
        <Nodes>
          <Node ID="low" FactoryPath="filters.svf"/>
          <Node ID="high" FactoryPath="filters.one_pole"/>
        </Nodes>
      </Node>
      <Node ID="space" FactoryPath="fx.reverb"/>
    </Nodes>
  </Node>
</Network>
)";

    /** Nodes whose boxes show an editor of their own above their knobs: the curves of the
        intensity and bipolar nodes, the cross-fader's and branch's editors, the spectrum of
        the analyser, the envelopes' graphs, the timing display, the MIDI CC, smoother and
        clone editors.
    */
    const char* nodeEditorsNetwork = R"(<?xml version="1.0" encoding="UTF-8"?>
<Network ID="Editors" CompileChannelAmount="2">
  <Node ID="Editors" FactoryPath="container.split">
    <Nodes>
      <Node ID="curves" FactoryPath="container.chain">
        <Nodes>
          <Node ID="intensity" FactoryPath="control.intensity"/>
          <Node ID="bipolar" FactoryPath="control.bipolar"/>
          <Node ID="xfader" FactoryPath="control.xfader"/>
          <Node ID="branch" FactoryPath="control.branch_cable"/>
        </Nodes>
      </Node>
      <Node ID="displays" FactoryPath="container.chain">
        <Nodes>
          <Node ID="spectrum" FactoryPath="analyse.fft"/>
          <Node ID="ahdsr" FactoryPath="envelope.flex_ahdsr"/>
          <Node ID="ar" FactoryPath="envelope.simple_ar"/>
        </Nodes>
      </Node>
      <Node ID="controls" FactoryPath="container.chain">
        <Nodes>
          <Node ID="tempo" FactoryPath="control.tempo_sync"/>
          <Node ID="cc" FactoryPath="control.midi_cc"/>
          <Node ID="smoother" FactoryPath="control.smoothed_parameter"/>
          <Node ID="clones" FactoryPath="control.clone_cable"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>
)";

    /** Runs the tool with settings of the environment first ("DISPLAY=:5"; a name alone unsets it).
        (No display is a display that does not exist: JUCE opens ":0.0" when DISPLAY is unset.)
    */
    kobu::test::CommandResult runEdit (const juce::StringArray& environment, const juce::StringArray& args)
    {
        // The program env sets or unsets variables for the tool alone and leaves the test's own
        // environment untouched.
        juce::StringArray command { "/usr/bin/env" };

        // { "DISPLAY=:5" } becomes "env DISPLAY=:5 tool edit ...", and { "DISPLAY" } becomes "env
        // -u DISPLAY tool edit ...". Since env reads its options before the assignments, names to
        // unset must come first in the list.
        for (const auto& setting : environment)
            command.addArray (setting.contains ("=") ? juce::StringArray { setting } : juce::StringArray { "-u", setting });

        command.add (QUILLMERE_NETWORK_TOOL);
        command.add ("edit");
        command.addArray (args);
        return kobu::test::runCommand (command);
    }
} // namespace

TEST (NetworkEditProgram, AFileThatCannotBeEditedIsOneLineExitOneAndStaysAsItWas)
{
    kobu::test::TemporaryFolder folder;
    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText (bandNetwork));
    const auto goodContent = good.loadFileAsString();

    // The files differ in how far reading gets: no content, neither form recognised, XML that
    // breaks off, a wrong root element, and a proper network whose root node is not a container.
    const struct { const char* name; const char* content; const char* text; } files[] = {
        { "cut off", "<Network ID=\"Band\"><Node ID=\"Band\" FactoryPath=\"container.chain\"><Nodes>", "is damaged: it is not XML" },
        { "not a network", "<Foo/>", "is damaged: the root is `Foo`, not `Network`" },
        { "empty", "", "is damaged: it is empty" },
        { "binary garbage", "\x01\x02garbage", "is damaged: it is neither XML nor a valid binary network" },
        { "no root container", "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"core.nothing_like_this\"/></Network>", "has no root container" },
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        // The case's name also names its file, with spaces replaced: "cut off" is written to
        // cut-off.xml.
        const auto file = folder.getChildFile (juce::String (f.name).replaceCharacter (' ', '-') + ".xml");
        ASSERT_TRUE (file.replaceWithText (f.content));
        const auto content = file.loadFileAsString();
        // Listed after the damaged file is written, so any difference later comes from the tool.
        const auto before = folder.listContents();

        // With a display, so that only the file stops it.
        const auto r = runEdit ({}, { "--file", file.getFullPathName() });
        EXPECT_EQ (r.exitCode, 1) << r.output;
        // The output is trimmed first so that its final line break does not count as another line.
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("quillmere-network: ")) << r.output;
        EXPECT_TRUE (r.output.contains (file.getFullPathName())) << r.output;
        EXPECT_TRUE (r.output.contains (f.text)) << r.output;
        EXPECT_EQ (file.loadFileAsString(), content);
        EXPECT_EQ (folder.listContents(), before);
    }

    // A link that leads to itself and so never reaches a file. It is made after the first loop and
    // is used only as an output path below.
    ASSERT_EQ (::symlink ("round.xml", folder.getChildFile ("round.xml").getFullPathName().toRawUTF8()), 0);

    // Here the command line or the environment is at fault rather than the content. An empty
    // environment list passes on the test's own display, so only the "no display" case points to a
    // server that isn't there.
    const struct { const char* name; juce::StringArray environment, args; const char* text; } lines[] = {
        { "missing file", {}, { "--file", folder.getChildFile ("none.xml").getFullPathName() }, "(no such file)" },
        { "a folder", {}, { "--file", folder.getFolder().getFullPathName() }, "(it is a folder)" },
        { "a save through links that go round", {}, { "--file", good.getFullPathName(), "--output", folder.getChildFile ("round.xml").getFullPathName() },
          "symbolic links go round" },
        { "no display", { "DISPLAY=:65000" }, { "--file", good.getFullPathName() }, "edit needs a display" },
        { "a save into a missing folder", {}, { "--file", good.getFullPathName(), "--output", folder.getChildFile ("no/copy.xml").getFullPathName() },
          "does not exist" },
        { "no file", {}, {}, "edit needs --file" },
    };

    for (const auto& c : lines)
    {
        SCOPED_TRACE (c.name);
        const auto before = folder.listContents();
        const auto r = runEdit (c.environment, c.args);
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.contains (c.text)) << r.output;
        // Several cases pass the valid file as input, so it must come through each refused run
        // unchanged.
        EXPECT_EQ (good.loadFileAsString(), goodContent);
        EXPECT_EQ (folder.listContents(), before);
    }
}

TEST (NetworkEditProgram, TheWindowShowsTheGraphAsItsReferenceImage)
{
    // On an X server of the test's own, which no other test's window covers.
    kobu::test::PrivateXServer display;
    ASSERT_FALSE (display.name.empty()) << "can't start an X server";

    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("band.xml");
    const auto shot = folder.getChildFile ("editor.png");
    ASSERT_TRUE (file.replaceWithText (bandNetwork));
    const auto content = file.loadFileAsString();

    // With a screenshot asked for, the tool ends by itself, which lets the test wait for its exit
    // code and then read the picture.
    const auto r = runEdit ({ juce::String ("DISPLAY=") + display.name.c_str() },
                            { "--file", file.getFullPathName(), "--screenshot", shot.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The whole output is parsed, so the tool may print nothing besides its JSON summary. If
    // parsing fails, the fields read as empty and the checks below fail.
    const auto summary = juce::JSON::parse (r.output.trim());
    EXPECT_EQ (summary["network"].toString(), "Band") << r.output;
    EXPECT_EQ ((int) summary["saves"], 0) << r.output;
    // The tool's own word that the picture had settled; without it a difference from the reference
    // could come from the moment it was taken.
    EXPECT_TRUE ((bool) summary["screenshotSettled"]) << r.output;
    EXPECT_EQ (file.loadFileAsString(), content) << "showing the file does not write it";

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
    // Kept before the comparison, so the picture is there to look at when the two differ.
    kobu::test::keepScreenshotIfAsked (image, "network-editor.png");
    // A PNG without transparency can load as plain RGB, so it is converted to ARGB before the
    // comparison.
    EXPECT_TRUE (kobu::test::matchesReferenceImage (image.convertedToFormat (juce::Image::ARGB), "network-editor.png"));
}

// The nodes of a file show their editors in the window: the tool lists the editors before it
// builds the network, as a node takes its editor when it is made (it used to list them after
// loading the file, and every node showed its knobs only: the analyser an empty strip, the
// envelopes no graph).
TEST (NetworkEditProgram, TheNodesOfAFileShowTheirEditorsAsTheReferenceImage)
{
    kobu::test::PrivateXServer display;
    ASSERT_FALSE (display.name.empty()) << "can't start an X server";

    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("editors.xml");
    const auto shot = folder.getChildFile ("editors.png");
    // The nodes sit in three chains inside a split, so one picture covers all their editors.
    ASSERT_TRUE (file.replaceWithText (nodeEditorsNetwork));

    const auto r = runEdit ({ juce::String ("DISPLAY=") + display.name.c_str() },
                            { "--file", file.getFullPathName(), "--screenshot", shot.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Checked before the picture is compared, because displays such as a spectrum or an envelope
    // graph need the window to have finished drawing.
    EXPECT_TRUE ((bool) juce::JSON::parse (r.output.trim())["screenshotSettled"]) << r.output;

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
    kobu::test::keepScreenshotIfAsked (image, "network-editor-node-editors.png");
    EXPECT_TRUE (kobu::test::matchesReferenceImage (image.convertedToFormat (juce::Image::ARGB), "network-editor-node-editors.png"));
}

} // namespace quillmere::network::editor_test
