// The node browser: what it lists (the clipboard's node, unused nodes, factory paths), the
// filter, the keys and tags, the preview, the help page, and insertions and pastes chosen in
// it, a damaged clipboard text among them.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "ProductLookAndFeel.h"
#include "support/FakeOpener.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    // A clipboard in memory, so the tests neither read nor change the system's. Tests write text
    // directly to choose what the popup finds.
    struct PopupClipboard : public kobu::TextClipboard
    {
        void copyText (const juce::String& t) override  { text = t; }
        juce::String getText() const override           { return text; }

        juce::String text;
    };

    // Makes a node's tree with nothing but an id and a factory path. It belongs to no network
    // until it is appended to one, which also suits it as the source of a clipboard text.
    juce::ValueTree popupNode (const juce::String& id, const juce::String& path)
    {
        return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
    }

    /** Root n holds a gain "g"; "MyGain" is a node of the network outside the tree. */
    struct PopupFixture
    {
        // The two gains differ in one respect: "g" is appended to the root's tree, whereas
        // "MyGain" is only created and never placed, which makes it an unused node.
        PopupFixture()
        {
            network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (popupNode ("g", "core.gain"), nullptr);
            network.create ("core.gain", "MyGain");
        }

        // The index is the place among the root's children where a choice is inserted; 0 puts it
        // before "g" and 1 after it. The popup refers to the fixture's network, updater and
        // clipboard, so it must go before the fixture.
        std::unique_ptr<KeyboardPopup> makePopup (int index = 0)
        {
            return std::make_unique<KeyboardPopup> (network.getRootNode(), index, &updater, clipboard);
        }

        // Names of the rows that passed the filter, in their order; the list's getEntries holds
        // the unfiltered ones.
        juce::StringArray shownNames (KeyboardPopup& p)
        {
            juce::StringArray names;

            for (int i = 0; i < p.getList().getNumItems(); ++i)
                names.add (p.getList().getItem (i)->entry.displayName);

            return names;
        }

        // Read from the tree and not from the network's nodes, so "MyGain" is missing and a new
        // fixture gives just "g".
        juce::StringArray rootChildIds()
        {
            juce::StringArray ids;

            for (const auto& c : network.getRootTree().getChildWithName ("Nodes"))
                ids.add (c["ID"].toString());

            return ids;
        }

        // Declared first, so that the registry is held before the network makes its nodes and is
        // released after they are gone.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } }, { popupNode ("n", "container.chain") }), nullptr };
        kobu::PooledUIUpdater updater;
        PopupClipboard clipboard;
    };

    const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey), escape (juce::KeyPress::escapeKey),
                         enter (juce::KeyPress::returnKey);
} // namespace

TEST (KeyboardPopup, ListsTheClipboardNodeUnusedNodesAndEveryPath)
{
    PopupFixture f;
    const auto valid = NodeClipboard::createText (popupNode ("copied", "core.gain"));

    // A text counts as a node when it begins with the marker, even if the rest cannot be read:
    // "Vantra-1.abc" gets a row with an empty name, while "core.gain Vantra", with the marker at
    // its end, gets none.
    const struct
    {
        const char* name;
        juce::String clipboard;
        bool entry;
        const char* displayName;
    } cases[] = {
        { "a node text", valid, true, "copied" },
        { "a damaged node text", "Vantra-1.abc", true, "" },
        { "the marker further on", "core.gain Vantra", false, "" },
        { "no text", "", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.clipboard.text = c.clipboard;
        // Made anew for each case, after the text is set, because the entries reflect the
        // clipboard as the popup found it.
        auto popup = f.makePopup();
        const auto& entries = popup->getList().getEntries();
        ASSERT_FALSE (entries.isEmpty());

        // Index of the first entry after the clipboard's. With a node text it becomes 1, so
        // "MyGain" is expected at 1 and the first path at 2; without one they are at 0 and 1. This
        // counts on the fixture having exactly one unused node.
        int i = 0;

        if (c.entry)
        {
            EXPECT_EQ (entries[0].type, KeyboardPopup::PopupList::Clipboard);
            EXPECT_EQ (entries[0].displayName, c.displayName);
            // The entry carries the complete text, damaged or not; whether it can be pasted shows
            // only on insertion.
            EXPECT_EQ (entries[0].insertText, c.clipboard);
            ++i;
        }

        EXPECT_EQ (entries[i].type, KeyboardPopup::PopupList::UnusedNode);
        EXPECT_EQ (entries[i].displayName, "MyGain") << "g is in the tree";
        EXPECT_EQ (entries[i + 1].type, KeyboardPopup::PopupList::NewNode);
        EXPECT_EQ (entries[i + 1].displayName, "container.chain") << "the container family comes first";

        juce::StringArray paths;

        for (const auto& e : entries)
            if (e.type == KeyboardPopup::PopupList::NewNode)
                paths.add (e.displayName);

        EXPECT_TRUE (paths.contains ("core.gain"));
        EXPECT_EQ (popup->getTagList().getNumTags(), popup->getTagList().getNumChildComponents());
        EXPECT_NE (popup->getTagList().getTag ("core"), nullptr);
        EXPECT_EQ (popup->getWidth(), popup->getTagList().getWidth());
        EXPECT_EQ (popup->getHeight(), 324);
        EXPECT_EQ (f.shownNames (*popup).size(), entries.size()) << "an empty search shows everything";
    }
}

TEST (KeyboardPopup, PathsComeInTheOrderOfTheFamiliesAndTheMathFamilySorted)
{
    PopupFixture f;
    auto popup = f.makePopup();

    juce::StringArray families, math;

    for (const auto& e : popup->getList().getEntries())
    {
        // Unused nodes are skipped because their names are ids. "MyGain" has no dot, so the split
        // below would return it whole, as a family of its own.
        if (e.type != KeyboardPopup::PopupList::NewNode)
            continue;

        const auto family = e.displayName.upToFirstOccurrenceOf (".", false, false);
        // Keeps the order of first appearance, so the result shows the families as the list has
        // them, each once.
        families.addIfNotAlreadyThere (family);

        if (family == "math")
            math.add (e.displayName.fromFirstOccurrenceOf (".", false, false));
    }

    // Both lists are compared whole, so a new family or a new math node has to be entered here at
    // its place.
    EXPECT_EQ (families, juce::StringArray ({ "container", "core", "math", "envelope", "routing", "analyse", "fx", "control",
                                              "dynamics", "filters", "jdsp" }));
    // The math family sorts its ids (naturally, "mod_inv" before "mod2sig").
    EXPECT_EQ (math, juce::StringArray ({ "abs", "add", "clear", "clip", "div", "fill1", "fmod", "intensity", "inv", "map",
                                          "mod_inv", "mod2sig", "mul", "neural", "pack", "pi", "pow", "rect", "sig2mod", "sin",
                                          "sqrt", "square", "sub", "table", "tanh" }));
}

TEST (KeyboardPopup, TheFilterIsALowerCasePartOfTheName)
{
    PopupFixture f;
    auto popup = f.makePopup();

    // Only the term is lower-cased, the names are searched as they stand. "ain" is found in
    // "MyGain" and "core.gain", but also in "container.chain", so the container paths stay in the
    // list too.
    const struct
    {
        const char* search;
        bool findsMyGain;
        bool findsAny;
    } cases[] = {
        { "MyGain", false, false },  // lower-cased to "mygain", which "MyGain" does not hold
        { "ain", true, true },
        { "core.gain", false, true },
        { "zzz-nothing", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);
        popup->setSearchText (c.search);
        const auto names = f.shownNames (*popup);
        EXPECT_EQ (names.contains ("MyGain"), c.findsMyGain);
        EXPECT_EQ (! names.isEmpty(), c.findsAny);

        if (names.isEmpty())
        {
            // The case before this one left a selected row, so both the selection and the picture
            // have to be cleared, not merely left unchanged.
            EXPECT_EQ (popup->getList().getSelectedItem(), nullptr);
            EXPECT_FALSE (popup->getPreviewImage().isValid()) << "nothing to preview";
        }
    }

    // A row whose name is the term takes the selection.
    popup->setSearchText ("core.gain");
    ASSERT_NE (popup->getList().getSelectedItem(), nullptr);
    EXPECT_EQ (popup->getList().getSelectedItem()->entry.displayName, "core.gain");
}

TEST (KeyboardPopup, TheSearchFieldTypesInTheEmbeddedCodeFace)
{
    // In the plug-in's window the platform's monospaced name is found among the system's
    // fonts, whatever is installed there; the field names the embedded face.
    test::ScopedProductLookAndFeel productLook;
    // Built after the look and feel is in place, so that the search field picks its font under it;
    // being declared later, the popup is also destroyed first.
    PopupFixture f;
    auto popup = f.makePopup();

    EXPECT_TRUE (test::usesEmbeddedMonospacedFace (popup->getSearchField().getFont()))
        << popup->getSearchField().getFont().getTypefacePtr()->getName();
    EXPECT_EQ (popup->getSearchField().getFont().getHeight(), 14.0f);
}

TEST (KeyboardPopup, KeysMoveTheSelectionAndEscapeIsPassedOn)
{
    PopupFixture f;
    auto popup = f.makePopup();
    popup->setSearchText ("core.gai");   // core.gain only
    // With a single row, one key press is enough to run off the end of the list.
    ASSERT_EQ (popup->getList().getNumItems(), 1);
    EXPECT_EQ (popup->getList().getSelectedIndex(), 0);

    EXPECT_TRUE (popup->keyPressed (down, &popup->getSearchField()));
    EXPECT_EQ (popup->getList().getSelectedItem(), nullptr) << "Down past the last row clears the selection";
    EXPECT_EQ (popup->getSearchField().getText(), "");
    // Down empties the field without filtering again. If the empty text were applied, the whole
    // list would return, and Up would select "MyGain" in its first row instead of "core.gain".
    EXPECT_EQ (popup->getList().getNumItems(), 1) << "the filter stays";

    EXPECT_TRUE (popup->keyPressed (up, &popup->getSearchField()));
    EXPECT_EQ (popup->getList().getSelectedIndex(), 0) << "Up from no selection selects the first row";
    EXPECT_EQ (popup->getSearchField().getText(), "core.gain");

    // False leaves the key to the components further up. The same goes for Down with Shift on the
    // next line: the list moves only with the plain key.
    EXPECT_FALSE (popup->keyPressed (escape, &popup->getSearchField())) << "Escape travels on";
    EXPECT_FALSE (popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), &popup->getSearchField()));

    // Return inserts the selected path at the popup's index, after the key's event.
    EXPECT_TRUE (popup->keyPressed (enter, &popup->getSearchField()));
    EXPECT_EQ (f.rootChildIds().size(), 1) << "nothing is inserted at once";
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the insertion", [&] { return f.rootChildIds().size() == 2; }));
    // The new id comes from the path's last part, "core.gain" giving "gain". Index 0 puts it in
    // front of "g".
    EXPECT_EQ (f.rootChildIds()[0], "gain");
    EXPECT_EQ (f.network.getSelection().getFirst().get(), f.network.getNodeWithId ("gain"));
}

TEST (KeyboardPopup, ASecondClickOnATagClearsItAndTheSearch)
{
    PopupFixture f;
    auto popup = f.makePopup();
    auto& tags = popup->getTagList();

    // Toggling a tag changes three things that must agree: the current tag, the search text and
    // the active mark of each tag. Toggling the same tag again takes all three back.
    tags.toggle ("core");
    EXPECT_EQ (tags.getCurrentTag(), "core");
    EXPECT_EQ (popup->getSearchField().getText(), "core");
    EXPECT_TRUE (tags.getTag ("core")->active);
    EXPECT_FALSE (tags.getTag ("math")->active);

    tags.toggle ("core");
    EXPECT_EQ (tags.getCurrentTag(), "");
    EXPECT_EQ (popup->getSearchField().getText(), "");
    EXPECT_FALSE (tags.getTag ("core")->active);
    // The filter went with the tag, so every entry has its row again.
    EXPECT_EQ (popup->getList().getNumItems(), popup->getList().getEntries().size());
}

TEST (KeyboardPopup, APathPreviewsANodeOutsideTheNetworkAndHelpNamesItsPage)
{
    PopupFixture f;
    f.clipboard.text = NodeClipboard::createText (popupNode ("copied", "core.gain"));
    auto popup = f.makePopup();
    // Counted after the popup was made and before a path is selected, so a preview node that ended
    // up in the network's list would raise it.
    const auto numNodes = f.network.getNumNodes();

    popup->setSearchText ("core.gain");
    auto* creator = popup->getPreviewCreator();
    ASSERT_NE (creator, nullptr);
    ASSERT_NE (creator->getPreviewNode(), nullptr);
    EXPECT_EQ (f.network.getNumNodes(), numNodes) << "the preview node is not in the node list";
    // The network may have no undo manager, and then there is nothing a preview could have
    // recorded in.
    EXPECT_FALSE (f.network.getUndoManager() != nullptr && f.network.getUndoManager()->canUndo());

    // The picture is drawn later through the message loop, unlike the preview node, which exists
    // as soon as the search is set.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the preview picture", [&] { return popup->getPreviewImage().isValid(); }));
    auto* coreTag = popup->getTagList().getTag ("core");
    ASSERT_NE (coreTag, nullptr);
    const auto tagColour = coreTag->getColour().withMultipliedSaturation (0.6f);
    // Asked for again, because the message loop has run since the first check.
    auto* previewNode = creator->getPreviewNode();
    ASSERT_NE (previewNode, nullptr);
    // The property holds a 64-bit integer; it is cut to 32 unsigned bits to compare with the ARGB
    // value of the tag's colour at 60 percent of its saturation.
    EXPECT_EQ ((juce::uint32) (juce::int64) previewNode->getValueTree()["NodeColour"], tagColour.getARGB())
        << "drawn in its family's colour";

    // The dot of the path becomes a slash in the address, so "core.gain" leads to core/gain.html.
    EXPECT_EQ (popup->getHelpURL().toString (false), KeyboardPopup::documentationBaseAddress + "/vantra/list/core/gain.html");

    // A row with no node behind it (the copied node is in no network) shows no picture, not
    // the one of the row before.
    popup->setSearchText ("copied");
    // The copied node's row is selected, so there is a creator, but one without a preview node.
    // With no row at all, as in the search after this one, the creator itself is null.
    ASSERT_NE (popup->getPreviewCreator(), nullptr);
    EXPECT_EQ (popup->getPreviewCreator()->getPreviewNode(), nullptr);
    EXPECT_FALSE (popup->getPreviewImage().isValid()) << "\"Nothing selected\" is drawn";

    // An unused node's own id previews that node.
    popup->setSearchText ("MyGain");   // no row: cleared
    EXPECT_EQ (popup->getPreviewCreator(), nullptr);
    EXPECT_FALSE (popup->getPreviewImage().isValid());
    EXPECT_EQ (popup->getHelpURL().toString (false), KeyboardPopup::documentationBaseAddress + "/vantra/list/") << "no family, no page";
}

TEST (KeyboardPopup, TheHelpButtonOpensItsPageWithoutAShell)
{
    PopupFixture f;
    kobu::test::FakeOpener opener;
    // The base address is a static shared by all popups; this copy restores it after the cases
    // below have replaced it.
    const auto base = KeyboardPopup::documentationBaseAddress;
    auto popup = f.makePopup();

    // triggerClick only posts the click, so the messages have to be dispatched before the opener
    // can have been called.
    const auto clickHelp = [&popup]
    {
        popup->getHelpButton().triggerClick();
        kobu::test::dispatchPendingMessages();
    };

    // Whatever base the product gives the documentation: the page's address as one argument,
    // or nothing at all.
    kobu::test::expectEveryCaseOpensAsOneArgument (opener, [&] (const juce::String& address)
    {
        KeyboardPopup::documentationBaseAddress = address;
        clickHelp();
    },
    [&popup] (const kobu::test::InjectionCase& c)
    {
        // The expected argument is worked out by the popup itself from the case's address, with
        // the URL's parameters included. An empty string means that the case must open nothing.
        KeyboardPopup::documentationBaseAddress = c.address;
        return c.opens ? popup->getHelpURL().toString (true) : juce::String();
    });

    // The page of a node from the clipboard, whose id is outside text.
    KeyboardPopup::documentationBaseAddress = base;
    // The id holds quotes, semicolons and a command substitution around the marker's path. Were
    // the address run as shell text, touch would create the marker file, whose absence is checked
    // at the end.
    const juce::String id ("x.y/\"; touch " + opener.getMarker().getFullPathName() + "; exit 0; \"$(touch "
                           + opener.getMarker().getFullPathName() + ")");
    f.clipboard.text = NodeClipboard::createText (popupNode (id, "core.gain"));
    // A new popup is needed, since the old one listed its entries before this text was on the
    // clipboard.
    popup = f.makePopup();
    popup->setSearchText ("x.y/");
    ASSERT_NE (popup->getList().getSelectedItem(), nullptr);
    ASSERT_EQ (popup->getList().getSelectedItem()->entry.displayName, id);

    // Forgets the runs of the cases above, so that the first run read below belongs to this click.
    opener.clear();
    clickHelp();
    ASSERT_TRUE (opener.waitForRuns (1));
    EXPECT_EQ (opener.getRuns()[0], juce::StringArray (popup->getHelpURL().toString (true)));
    // The dot in "x.y/" has turned into a slash, while the quote, the semicolon and the spaces
    // arrive unchanged within the one argument.
    EXPECT_TRUE (opener.getRuns()[0][0].startsWith (base + "/vantra/list/x/y/\"; touch ")) << opener.getRuns()[0][0];
    EXPECT_FALSE (opener.getMarker().exists());
}

TEST (KeyboardPopup, EveryPathPreviewsWithoutLeavingANodeOrAnErrorInTheNetwork)
{
    // A played network: a new node is prepared as it is made, and some report errors then.
    PopupFixture f;
    f.network.setNumChannels (2);
    // Prepared before the popup is made, so that preview nodes are created in a network that
    // already has a sample rate.
    f.network.prepareToPlay (44100.0, 512.0);
    auto popup = f.makePopup();
    const auto numNodes = f.network.getNumNodes();
    // The whole tree as text, to be compared at the end; a property left on any node would show as
    // well.
    const auto tree = f.network.getValueTree().toXmlString();
    int numPreviews = 0;
    juce::StringArray unprepared;

    for (const auto& e : popup->getList().getEntries())
    {
        if (e.type != KeyboardPopup::PopupList::NewNode)
            continue;

        SCOPED_TRACE (e.displayName);
        popup->setSearchText (e.displayName);
        auto* item = popup->getList().getSelectedItem();

        // The term is lower-cased but the names are not, so a path with a capital letter cannot
        // find itself. Such a path is passed over, and the check makes sure that a missing row has
        // no other cause.
        if (item == nullptr)
        {
            EXPECT_NE (e.displayName, e.displayName.toLowerCase()) << "only a name with capitals escapes its own lower-case term";
            continue;
        }

        EXPECT_EQ (item->entry.displayName, e.displayName);

        if (auto* creator = popup->getPreviewCreator(); creator != nullptr && creator->getPreviewNode() != nullptr)
        {
            ++numPreviews;

            // A sample rate other than the 44100 given to the network tells that the preview node
            // was not prepared with it.
            if (creator->getPreviewNode()->getCurrentSpecs().sampleRate != 44100.0)
                unprepared.add (e.displayName);
        }

        // Checked after each path and not just at the end, so that a failure names the path whose
        // preview caused it.
        EXPECT_EQ (f.network.getNumNodes(), numNodes) << "after the preview of " << e.displayName;
        EXPECT_EQ (f.network.getErrorHandler().getAllErrorTexts().joinIntoString ("\n"), juce::String())
            << "a preview's errors would stop the network it is shown for";
    }

    popup->setSearchText ({});
    // Keeps the loop from passing without having previewed anything, as every check on a preview
    // node is skipped when there is none.
    EXPECT_GT (numPreviews, 100);
    EXPECT_EQ (unprepared, juce::StringArray ("control.voice_bang"))
        << "shown as the network plays them, but for the one that a network of one voice refuses (with an error)";
    EXPECT_EQ (f.network.getNumNodes(), numNodes);
    EXPECT_EQ (f.network.getValueTree().toXmlString(), tree) << "previews leave the network's tree alone";
}

TEST (KeyboardPopup, PastesThroughThePopupAndADamagedOneSaysSo)
{
    PopupFixture f;
    // The copied node is still in the network, so its id is taken and each paste has to receive
    // another one.
    f.clipboard.text = NodeClipboard::createText (f.network.getNodeWithId ("g")->getValueTree());
    auto popup = f.makePopup (1);

    // Both pastes are asked for before either runs, since the insertion waits for the message
    // loop. They must not end up with the same id.
    for (int i = 0; i < 2; ++i)
        popup->addNodeAndClose (f.clipboard.text);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("two pastes", [&] { return f.rootChildIds().size() == 3; }));
    const auto ids = f.rootChildIds();
    // Index 1 lies behind "g", which therefore stays first.
    EXPECT_EQ (ids[0], "g");
    EXPECT_NE (ids[1], ids[2]);
    EXPECT_FALSE (ids.contains ("") );

    f.clipboard.text = "Vantra3000000000.abc";
    popup->addNodeAndClose (f.clipboard.text);
    // The description can be null while the message is awaited, so that is tested before its text
    // is read.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the message", [&] { return popup->getDescription() != nullptr
                                                                              && popup->getDescription()->text == NodeInsertion::damagedPasteMessage; }));
    EXPECT_EQ (f.rootChildIds().size(), 3) << "nothing inserted";

    // The popup closed before its paste runs: the paste still runs, nothing is told.
    f.clipboard.text = "Vantra-1.abc";
    popup->addNodeAndClose (f.clipboard.text);
    // The popup goes while its paste is still queued, so the paste must not rely on it when it
    // runs, not even to report the damaged text.
    popup = nullptr;
    // Nothing is expected to happen, so there is no condition to wait for and a fixed time has to
    // do.
    kobu::test::runMessageLoopFor (50);
    EXPECT_EQ (f.rootChildIds().size(), 3);
}

TEST (KeyboardPopup, LooksAsBeforeWithAnUnusedNodeSelected)
{
    PopupFixture f;
    auto popup = f.makePopup();
    popup->setSearchText ("ain");   // MyGain and every gain path; the unused node first
    ASSERT_NE (popup->getList().getSelectedItem(), nullptr);
    ASSERT_EQ (popup->getList().getSelectedItem()->entry.displayName, "MyGain");
    // The image would differ without the preview picture, which arrives only after some turns of
    // the message loop.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the preview picture", [&] { return popup->getPreviewImage().isValid(); }));

    // The popup is shown on the viewport's dark panel.
    struct Panel : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff333333)); }
    } panel;

    // The panel is exactly as large as the popup, so the compared image has no margin.
    panel.setSize (popup->getWidth(), popup->getHeight());
    panel.addAndMakeVisible (*popup);
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "node-browser-unused-node");
    // The panel never owned the popup; it is detached here and stays with its unique_ptr.
    panel.removeChildComponent (popup.get());
}

} // namespace vantra
