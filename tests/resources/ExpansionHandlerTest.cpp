// The expansion handler: scanning, the current expansion and its notifications, references
// to expansions, allowed types and the names that come from downloaded files.

#include "PoolTestHelpers.h"

namespace kobu::test
{

// Runs the expansion handler on real folders and checks what it lists, resolves and reports. The
// fixture makes a controller, registers this listener with the controller's handler, and writes
// the folders and info files that a scan looks for. Most tests add folders, set the expansion
// type, scan, and then compare the recorded texts with the expected ones. Changes of the list or
// of the current expansion are recorded apart from messages, so that each can be checked alone.
// Some notifications come before a call returns and others only after dispatchPendingMessages, so
// a test must dispatch before it checks the latter.
struct RecordingExpansionListener : public ExpansionHandler::Listener
{
    // A null pointer means that no expansion is current, so "list none" records a changed list
    // while nothing was current.
    static juce::String nameOf (Expansion* e)   { return e != nullptr ? e->getName() : juce::String ("none"); }

    void expansionListChanged (Expansion* current) override     { events.add ("list " + nameOf (current)); }
    void expansionPackLoaded (Expansion* current) override      { events.add ("current " + nameOf (current)); }
    void expansionMessage (const juce::String& m, bool critical) override
    {
        // The prefix makes the severity part of the compared text: a message expected without it
        // must not have been critical.
        messages.add ((critical ? "critical " : "") + m);
    }

    juce::StringArray events, messages;
};

class ExpansionHandlerTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
        handler().addListener (&listener);
    }

    void TearDown() override
    {
        // The controller has to go here. As a member declared before the listener it would
        // otherwise be destroyed after it, leaving the handler with a listener that no longer
        // exists.
        mc.reset();
        ProductFolderTest::TearDown();
    }

    // Usable only between SetUp and TearDown, while mc is set.
    ExpansionHandler& handler()     { return mc->getExpansions(); }

    /** An expansion folder with an info file naming it (and more attributes when given). */
    juce::File addExpansionFolder (const juce::String& folderName, const juce::String& name,
                                   const juce::String& extraAttributes = {})
    {
        auto folder = handler().getExpansionFolder().getChildFile (folderName);
        folder.createDirectory();
        // The name and the attributes go into the XML unescaped, so they must not contain
        // characters such as & or <, and a name must not contain a double quote.
        folder.getChildFile ("expansion_info.xml")
              .replaceWithText ("<ExpansionInfo Name=\"" + name + "\" " + extraAttributes + "/>");
        return folder;
    }

    // Keeps the order of the list, so that comparing the names also checks the sorting.
    juce::StringArray namesOf (const juce::OwnedArray<Expansion>& list)
    {
        juce::StringArray names;

        for (auto* e : list)
            names.add (e->getName());

        return names;
    }

    std::unique_ptr<PoolTestController> mc;
    RecordingExpansionListener listener;
};

TEST_F (ExpansionHandlerTest, AScanAddsFoldersWithAnInfoFileInNameOrder)
{
    // Folder names and expansion names sort differently on purpose: by folder the order would be
    // alpha, Beta, Alpha, while the expected list is Alpha, Beta, alpha.
    addExpansionFolder ("B", "Beta");
    addExpansionFolder ("A", "alpha");
    addExpansionFolder ("C", "Alpha");
    handler().getExpansionFolder().getChildFile ("NoInfo").createDirectory();

    // Nothing is made before the type is set.
    EXPECT_FALSE (handler().scanForNewExpansions());
    EXPECT_EQ (handler().getNumExpansions(), 0);

    handler().setExpansionType<Expansion>();
    EXPECT_TRUE (handler().scanForNewExpansions());

    // Code point order: upper case first.
    EXPECT_EQ (namesOf (handler().getExpansionList()), juce::StringArray ({ "Alpha", "Beta", "alpha" }));

    // On the message thread the listeners hear of it before the scan returns.
    EXPECT_EQ (listener.events, juce::StringArray ({ "list none" }));

    // Nothing new: no change, no message.
    EXPECT_FALSE (handler().scanForNewExpansions());
    // Gives an asynchronous notification the chance to arrive, so that the unchanged size proves
    // that none was sent.
    dispatchPendingMessages();
    EXPECT_EQ (listener.events.size(), 1);

    addExpansionFolder ("D", "Delta");
    EXPECT_TRUE (handler().scanForNewExpansions());
    EXPECT_EQ (handler().getNumExpansions(), 4);
}

TEST_F (ExpansionHandlerTest, ADisabledHandlerCreatesNothingAndResolvesNothing)
{
    addExpansionFolder ("Drums", "Drums");
    handler().setExpansionType<Expansion>();
    ASSERT_TRUE (handler().scanForNewExpansions());
    ASSERT_NE (handler().getExpansionForWildcardReference ("{EXP::Drums}a.png"), nullptr);

    // The reference that was resolved just above must now give null, although its folder is still
    // there.
    handler().setExpansionType<ExpansionHandler::Disabled>();
    EXPECT_EQ (handler().getExpansionForWildcardReference ("{EXP::Drums}a.png"), nullptr);

    // A folder that an enabled handler would add, so the false result comes from the disabled type
    // and not from a lack of new folders.
    addExpansionFolder ("Keys", "Keys");
    EXPECT_FALSE (handler().scanForNewExpansions());
}

TEST_F (ExpansionHandlerTest, WildcardReferencesNameLoadedExpansionsExactly)
{
    addExpansionFolder ("Drums", "Drums");
    // A name may itself contain a closing brace, so the first brace in a reference does not always
    // end the name.
    addExpansionFolder ("Odd", "Drums}a");
    addExpansionFolder ("Drum", "Drum");
    handler().setExpansionType<Expansion>();
    handler().scanForNewExpansions();

    struct Case { const char* text; const char* expected; };

    // "{EXP::Drums}a}b.png" fits both "Drums" and "Drums}a", and the longer name must win. "Drum"
    // must not be taken for "Drums", nor "drums" for "Drums", since names match whole and by case.
    // A reference without its closing brace, with a line break in the name, or with an unknown
    // name finds nothing.
    const Case cases[] =
    {
        { "{EXP::Drums}SampleMaps/kit.xml", "Drums" },
        { "{EXP::Drums}a.png",              "Drums" },
        { "{EXP::Drums}a}b.png",            "Drums}a" },
        { "{EXP::Drum}a.png",               "Drum" },
        { "{EXP::drums}a.png",              nullptr },
        { "{EXP::Drums",                    nullptr },
        { "{PROJECT_FOLDER}a.png",          nullptr },
        { "{EXP::Other}a.png",              nullptr },
        { "{EXP::Drums\n}a.png",            nullptr },
        { "",                               nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto* e = handler().getExpansionForWildcardReference (c.text);

        if (c.expected == nullptr)
        {
            EXPECT_EQ (e, nullptr);
        }
        else
        {
            ASSERT_NE (e, nullptr);
            EXPECT_EQ (e->getName(), c.expected);
        }
    }
}

TEST_F (ExpansionHandlerTest, ImageReferencesLoadFromTheirExpansionsPool)
{
    auto drums = addExpansionFolder ("Drums", "Drums");
    handler().setExpansionType<Expansion>();
    handler().scanForNewExpansions();

    // The closing brace is enough: a reference with no file after it still finds its expansion.
    auto* e = handler().getExpansionForWildcardReference ("{EXP::Drums}");
    ASSERT_NE (e, nullptr);

    writeImageFile (drums.getChildFile ("Images/a.png"), createNoiseImage (6, 4));

    PoolHelpers::Reference ref (mc.get(), "{EXP::Drums}a.png", FileHandlerBase::Images);
    EXPECT_EQ (ref.getMode(), PoolHelpers::Reference::ExpansionFile);
    // The reference does not mention the Images folder; the Images type adds it, so a.png becomes
    // Drums/Images/a.png.
    EXPECT_EQ (ref.getFile(), drums.getChildFile ("Images/a.png"));

    auto handle = handler().loadImageReference (ref, CacheStrong);
    ASSERT_TRUE (handle);
    // The image must come from the pool of the expansion itself, which is what keeps equal file
    // names in different expansions apart.
    EXPECT_EQ (handle.getPool(), &e->getPoolCollection()->getImagePool());

    // The same name one folder up is outside the expansion.
    auto outside = handler().getExpansionFolder().getChildFile ("a.png");
    writeImageFile (outside, createNoiseImage (6, 4));
    EXPECT_FALSE (handler().loadImageReference ({ mc.get(), "{EXP::Drums}../a.png", FileHandlerBase::Images }, CacheStrong));
}

TEST_F (ExpansionHandlerTest, MakingAnExpansionCurrent)
{
    addExpansionFolder ("A", "Alpha");
    addExpansionFolder ("B", "Beta");
    handler().setExpansionType<Expansion>();
    handler().scanForNewExpansions();
    // Drops the "list none" that the scan recorded, so that only changes of the current expansion
    // are compared below.
    listener.events.clear();

    // The list is sorted by name, so index 0 is Alpha.
    auto* alpha = handler().getExpansion (0);

    handler().setCurrentExpansion (alpha, juce::sendNotificationSync);
    EXPECT_EQ (listener.events, juce::StringArray ({ "current Alpha" }));

    // The same one again: nothing.
    handler().setCurrentExpansion (alpha, juce::sendNotificationSync);
    EXPECT_EQ (listener.events.size(), 1);

    // By its name: announced again, asynchronously.
    EXPECT_TRUE (handler().setCurrentExpansionByName ("Alpha"));
    // A change by name is announced asynchronously, so without this the second "current Alpha"
    // would not have been recorded yet.
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "current Alpha", "current Alpha" }));

    // An empty name clears it.
    EXPECT_TRUE (handler().setCurrentExpansionByName (""));
    dispatchPendingMessages();
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (listener.events[listener.events.size() - 1], "current none");

    // An unknown name clears it as well, and the listeners are told so.
    handler().setCurrentExpansion (alpha, juce::sendNotificationSync);
    listener.events.clear();

    EXPECT_FALSE (handler().setCurrentExpansionByName ("Gamma"));
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "current none" }));

    // With nothing current, an unknown name changes nothing and tells nobody.
    EXPECT_FALSE (handler().setCurrentExpansionByName ("Gamma"));
    dispatchPendingMessages();
    // The one event left is the "current none" from before.
    EXPECT_EQ (listener.events.size(), 1);
}

TEST_F (ExpansionHandlerTest, ExpansionsMadeWithANewerFrameworkAreAnnounced)
{
    struct Case { const char* version; bool warns; };

    // 4.1.1 is the smallest step above the player's 4.1.0 and already warns, and a leading v is
    // ignored. 4.1 counts as no newer than 4.1.0, and an empty or unreadable version never warns.
    // 3.9.9 shows that the major number decides: 3 is below 4, although 9 is above 1.
    const Case cases[] =
    {
        { "5.0.0",  true },
        { "v4.2.0", true },
        { "4.1.1",  true },
        { "4.1.0",  false },
        { "4.1",    false },
        { "",       false },
        { "abc",    false },
        { "3.9.9",  false },
    };

    handler().setExpansionType<Expansion>();

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.version);

        const auto name = "Pack" + juce::String (i);
        // An empty version still writes the attribute, as KobuVersion="", so that case tests an
        // empty value and not a missing attribute.
        addExpansionFolder (name, name, juce::String ("KobuVersion=\"") + c.version + "\"");
        handler().scanForNewExpansions();

        // The listener lives through the whole loop, so texts from the scan or from an earlier
        // case must go before the count is taken.
        listener.messages.clear();
        handler().setCurrentExpansion (handler().getExpansionForWildcardReference ("{EXP::" + name + "}"));

        if (c.warns)
        {
            ASSERT_EQ (listener.messages.size(), 1);
            EXPECT_EQ (listener.messages[0], "The expansion " + name + " was made with KOBU version " + c.version
                                               + " but the player was compiled with the KOBU version 4.1.0."
                                                 " Please upgrade the player to ensure full compatibility.");
        }
        else
        {
            EXPECT_TRUE (listener.messages.isEmpty());
        }

        // It becomes current either way.
        EXPECT_EQ (handler().getCurrentExpansion()->getName(), name);

        // Made current again by its name, it is checked again.
        listener.messages.clear();
        EXPECT_TRUE (handler().setCurrentExpansionByName (name));
        // Checked without a dispatch: the warning has to reach the listener before the call
        // returns.
        EXPECT_EQ (listener.messages.size(), c.warns ? 1 : 0);
    }
}

TEST_F (ExpansionHandlerTest, DisallowedTypesMoveExpansionsApartUntilTheyAreAllowedAgain)
{
    addExpansionFolder ("B", "Beta");
    addExpansionFolder ("A", "Alpha");
    handler().setExpansionType<Expansion>();
    handler().scanForNewExpansions();
    // Alpha is made current so that losing it can be seen once its type is no longer allowed.
    handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);
    listener.events.clear();

    // An empty list allows no type. It takes effect at once, without a scan: both expansions leave
    // the list, each with an error, and none stays current.
    handler().setAllowedExpansionTypes ({});

    EXPECT_EQ (handler().getNumExpansions(), 0);
    EXPECT_EQ (handler().getUninitialisedExpansions().size(), 2);
    EXPECT_EQ (handler().getInitialisationErrors().size(), 2);
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);

    const juce::String typeMessage ("Trying to load a FileBased expansion");
    const juce::StringArray twoTypeMessages { typeMessage, typeMessage };
    // One message for each of the two expansions, received before any dispatch and, having no
    // prefix, not critical.
    EXPECT_EQ (listener.messages, twoTypeMessages);

    for (const auto& r : handler().getInitialisationErrors())
        EXPECT_EQ (r.text, typeMessage);

    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "current none" }));
    listener.events.clear();

    // A scan tries the failed folders again: they fail again.
    listener.messages.clear();
    // False although both folders were tried again, because the scan added no expansion.
    EXPECT_FALSE (handler().scanForNewExpansions());
    EXPECT_EQ (listener.messages, twoTypeMessages);
    EXPECT_EQ (handler().getUninitialisedExpansions().size(), 2);

    // Allowing the type again brings both expansions back without a scan, in name order, and
    // removes their errors.
    handler().setAllowedExpansionTypes ({ Expansion::FileBased });

    EXPECT_EQ (namesOf (handler().getExpansionList()), juce::StringArray ({ "Alpha", "Beta" }));
    EXPECT_TRUE (handler().getInitialisationErrors().isEmpty());

    dispatchPendingMessages();
    // "list none" and not "list Alpha": the expansion that was current before is not made current
    // again.
    EXPECT_EQ (listener.events, juce::StringArray ({ "list none" }));
}

TEST_F (ExpansionHandlerTest, NamesFromDownloadedFilesNameOnlyDirectChildrenOfTheExpansionFolder)
{
    const auto folder = handler().getExpansionFolder();

    EXPECT_EQ (handler().getFolderForExpansionName ("MyPack"), folder.getChildFile ("MyPack"));

    // Refused names give an empty juce::File. The list covers the expansion folder itself (an
    // empty name), its parent, nested paths with either separator, absolute paths, the home folder
    // and a Windows drive.
    for (auto name : { "", "..", "../MyPack", "My/Pack", "My\\Pack", "/tmp/MyPack", "~", "C:\\MyPack" })
        EXPECT_EQ (handler().getFolderForExpansionName (name), juce::File()) << name;
}

TEST_F (ExpansionHandlerTest, TheExpansionFolderFollowsItsRedirect)
{
    TemporaryFolder elsewhere;
    auto defaultFolder = FrontendHandler::getAppDataDirectory().getChildFile ("Expansions");

    // This first call creates the default folder and makes the handler remember it, so the
    // redirect written below comes too late for this handler.
    EXPECT_EQ (handler().getExpansionFolder(), defaultFolder);
    EXPECT_TRUE (defaultFolder.isDirectory());

    // The redirect is a text file in the default folder that holds the full path of the folder to
    // use instead.
    defaultFolder.getChildFile ("LinkOSX").replaceWithText (elsewhere.getFolder().getFullPathName());

    // The folder is remembered while it exists.
    EXPECT_EQ (handler().getExpansionFolder(), defaultFolder);

    // A second controller has a handler that remembers no folder yet, so it reads the redirect.
    PoolTestController other;
    EXPECT_EQ (other.getExpansions().getExpansionFolder(), elsewhere.getFolder());
}

TEST_F (ExpansionHandlerTest, ArchiveStatusTextsReachThePreloadMessageAndTheListeners)
{
    handler().reportStatus ("Extracting part 1");
    // Verbose text must appear neither in the preload message nor among the listener's messages.
    handler().reportVerbose ("details");
    handler().reportCriticalError ("Can't create target directory");

    // Still the status text, although an error was reported after it: critical errors go to the
    // listeners and leave the preload message alone.
    EXPECT_EQ (mc->getSampleManager().getPreloadMessage(), "Extracting part 1");
    EXPECT_EQ (listener.messages, juce::StringArray ({ "Extracting part 1", "critical Can't create target directory" }));
}

} // namespace kobu::test
