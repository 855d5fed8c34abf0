// The documentation updater against a loopback server of the test's own: the hash comparison,
// the downloads and their integrity check (a damaged file never replaces a good one and is
// fetched again next time), the connection check, the final messages, the interactive
// dialog's controls and the HTML export's image files, which stay inside the target folder.

#include "update/PresetHandler.h"
#include "markdown/ui/DocUpdater.h"
#include "markdown/ui/MarkdownDataBase.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "markdown/MarkdownDataFile.h"
#include "resources/handlers/FrontendHandler.h"

#include "DocumentationFolder.h"
#include "support/Display.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace kobu::test
{

namespace docUpdaterTestHelpers
{
    /** Chooses the export's target folder and clicks "OK", as a user does in the dialog. */
    void exportInto (DocUpdater& updater, const juce::File& target)
    {
        for (int i = 0; i < updater.getNumChildComponents(); ++i)
            if (auto* f = dynamic_cast<juce::FilenameComponent*> (updater.getChildComponent (i)); f != nullptr && f->getName() == "Target directory")
                f->setCurrentFile (target, false, juce::dontSendNotification);

        for (int i = 0; i < updater.getNumChildComponents(); ++i)
            if (auto* b = dynamic_cast<juce::TextButton*> (updater.getChildComponent (i)); b != nullptr && b->getName() == "OK")
                b->triggerClick();
    }

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return mb;
    }

    juce::MemoryBlock textBlock (const juce::String& s)
    {
        return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    juce::String hashText (juce::int64 content, juce::int64 image)
    {
        return "{\"content-hash\": " + juce::String (content) + ", \"image-hash\": " + juce::String (image) + "}";
    }

    /** Counts rebuilds of the holder, on the message thread. */
    struct RebuildCounter : public MarkdownDatabaseHolder::DatabaseListener
    {
        void databaseWasRebuild() override { ++numRebuilds; }
        int numRebuilds = 0;
    };

    /** Captures the message boxes. */
    struct CapturingDialogHandler : public PresetHandler::DialogHandler
    {
        CapturingDialogHandler()    { PresetHandler::addDialogHandler (this); }
        ~CapturingDialogHandler() override { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int) override { messages.add (title + ": " + text); }
        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        juce::StringArray messages;
    };
}

/** Real cache files built from a generated documentation folder, served with a hash object;
    the project holder reads the same files from the application data folder.
*/
class DocUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every case makes the updater, an alert window.
        KOBU_SKIP_WITHOUT_DISPLAY();

        docs = FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
        docs.deleteRecursively();

        makeDocFolder (sources.getFolder());
        TestDocHolder builder (sources.getFolder(), built.getFolder());
        builder.rebuildDatabase();
        DatabaseCrawler crawler (builder);
        crawler.createContentTree();
        crawler.createImageTree();
        ASSERT_TRUE (crawler.writeDataFiles (built.getFolder()).wasOk());

        contentBytes = docUpdaterTestHelpers::bytesOf (built.getChildFile ("content.dat"));
        imageBytes = docUpdaterTestHelpers::bytesOf (built.getChildFile ("images.dat"));

        ASSERT_TRUE (server.isListening());
        server.serve ("/cache/content.dat", contentBytes);
        server.serve ("/cache/images.dat", imageBytes);
        holder.serverURL = juce::URL (server.getAddress ("/"));
        holder.addDatabaseListener (&rebuilds);
    }

    void serveHashes (juce::int64 content, juce::int64 image)
    {
        server.serve ("/cache/hash.json", docUpdaterTestHelpers::textBlock (docUpdaterTestHelpers::hashText (content, image)));
    }

    void installLocal (juce::int64 content, juce::int64 image, bool withContent = true, bool withImages = true)
    {
        docs.createDirectory();
        docs.getChildFile ("hash.json").replaceWithText (docUpdaterTestHelpers::hashText (content, image));

        if (withContent)
            built.getChildFile ("content.dat").copyFileTo (docs.getChildFile ("content.dat"));

        if (withImages)
            built.getChildFile ("images.dat").copyFileTo (docs.getChildFile ("images.dat"));
    }

    /** Runs a silent update to its end and gives its final message. */
    juce::String runSilentUpdate (juce::Array<juce::URL> checks = {})
    {
        auto finished = std::make_shared<bool> (false);
        auto updater = std::make_unique<DocUpdater> (holder, true, false, checks);
        updater->setDestroyWhenFinished (false);
        updater->setFinishCallback ([finished] { *finished = true; });
        EXPECT_TRUE (runMessageLoopUntil ("the update to finish", [&] { return *finished; }));
        lastResult = updater->getResult();
        lastProgress = updater->getProgress();
        return updater->getFinalMessage();
    }

    juce::int64 localHash (const char* key) const
    {
        return (juce::int64) juce::JSON::parse (docs.getChildFile ("hash.json"))[key];
    }

    TemporaryFolder sources, built;
    juce::File docs;
    juce::MemoryBlock contentBytes, imageBytes;
    LoopbackHttpServer server;
    ProjectDocDatabaseHolder holder { nullptr };
    docUpdaterTestHelpers::RebuildCounter rebuilds;
    int lastResult = -1;
    double lastProgress = -1.0;
};

TEST_F (DocUpdaterTest, DownloadsExactlyTheFilesWhoseHashChangedOrThatAreMissing)
{
    struct Case
    {
        const char* name;
        juce::int64 localContent, localImage;
        bool contentPresent, imagesPresent;
        int contentDownloads, imageDownloads;
        const char* message;
    };

    const Case cases[] = {
        { "equal hashes",          11, 22, true,  true,  0, 0, "Everything is up to date" },
        { "image hash differs",    11, 21, true,  true,  0, 1, "Updated Image blob" },
        { "content hash differs",  10, 22, true,  true,  1, 0, "Updated Content blob" },
        { "content file missing",  11, 22, false, true,  1, 0, "Updated Content blob" },
        { "both differ",           1,  2,  true,  true,  1, 1, "Updated Content and Image blob" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        docs.deleteRecursively();
        serveHashes (11, 22);
        installLocal (c.localContent, c.localImage, c.contentPresent, c.imagesPresent);

        const auto contentBefore = server.getRequestCount ("/cache/content.dat");
        const auto imagesBefore = server.getRequestCount ("/cache/images.dat");
        const auto rebuildsBefore = rebuilds.numRebuilds;

        EXPECT_EQ (runSilentUpdate(), c.message);
        EXPECT_EQ (server.getRequestCount ("/cache/content.dat") - contentBefore, c.contentDownloads);
        EXPECT_EQ (server.getRequestCount ("/cache/images.dat") - imagesBefore, c.imageDownloads);

        EXPECT_EQ (localHash ("content-hash"), 11);
        EXPECT_EQ (localHash ("image-hash"), 22);
        EXPECT_EQ (docUpdaterTestHelpers::bytesOf (docs.getChildFile ("content.dat")), contentBytes);
        EXPECT_EQ (docUpdaterTestHelpers::bytesOf (docs.getChildFile ("images.dat")), imageBytes);
        EXPECT_FALSE (docs.getChildFile ("temp.dat").exists());
        EXPECT_GT (rebuilds.numRebuilds, rebuildsBefore);
    }

    // The refreshed cache is what the holder now shows.
    EXPECT_FALSE (holder.getDatabase().rootItem.children.empty());
}

TEST_F (DocUpdaterTest, DamagedDownloadKeepsTheOldFileAndIsFetchedAgain)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock body;
        int status;
    };

    juce::MemoryBlock notZstd ("this is not a zstd frame", 24);
    auto truncated = contentBytes;
    truncated.setSize (contentBytes.getSize() / 2);

    const Case cases[] = {
        { "not a zstd frame",     notZstd,   200 },
        { "truncated frame",      truncated, 200 },
        { "error page",           notZstd,   500 },
    };

    const juce::String oldContent ("the old content file");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        docs.deleteRecursively();
        installLocal (5, 22);
        docs.getChildFile ("content.dat").replaceWithText (oldContent);
        serveHashes (11, 22);
        server.serve ("/cache/content.dat", c.body, c.status);

        EXPECT_EQ (runSilentUpdate(), "The Content.dat file is corrupt");
        EXPECT_EQ (lastResult, 14);
        EXPECT_EQ (docs.getChildFile ("content.dat").loadFileAsString(), oldContent);
        EXPECT_FALSE (docs.getChildFile ("temp.dat").exists());

        // The local hash still names the file that is in place...
        EXPECT_EQ (localHash ("content-hash"), 5);
        EXPECT_EQ (localHash ("image-hash"), 22);

        // ...so the next check, with the server mended, downloads it.
        server.serve ("/cache/content.dat", contentBytes);
        EXPECT_EQ (runSilentUpdate(), "Updated Content blob");
        EXPECT_EQ (docUpdaterTestHelpers::bytesOf (docs.getChildFile ("content.dat")), contentBytes);
        EXPECT_EQ (localHash ("content-hash"), 11);
    }
}

TEST_F (DocUpdaterTest, DamagedImageFileAndBothFilesDamaged)
{
    juce::MemoryBlock junk ("junk", 4);

    installLocal (11, 2);
    serveHashes (11, 22);
    server.serve ("/cache/images.dat", junk);
    EXPECT_EQ (runSilentUpdate(), "The Image.dat file is corrupt");
    EXPECT_EQ (lastResult, 13);
    EXPECT_EQ (localHash ("content-hash"), 11);
    EXPECT_EQ (localHash ("image-hash"), 2);

    docs.deleteRecursively();
    installLocal (1, 2);
    server.serve ("/cache/content.dat", junk);
    EXPECT_EQ (runSilentUpdate(), "");
    EXPECT_EQ (lastResult, 15);
    EXPECT_EQ (localHash ("content-hash"), 1);
    EXPECT_EQ (docUpdaterTestHelpers::bytesOf (docs.getChildFile ("images.dat")), imageBytes);
}

TEST_F (DocUpdaterTest, ConnectionCheckProbesTheDocumentationServerUnlessConfigured)
{
    installLocal (11, 22);
    serveHashes (11, 22);

    // By default only the documentation server is asked (the check, then the hash itself).
    EXPECT_EQ (runSilentUpdate(), "Everything is up to date");
    EXPECT_EQ (server.getRequestCount ("/cache/hash.json"), 2);
    EXPECT_EQ (server.getRequestCount(), 2);

    // Configured addresses are probed instead.
    server.serve ("/probe", docUpdaterTestHelpers::textBlock ("ok"));
    EXPECT_EQ (runSilentUpdate ({ server.getURL ("/probe") }), "Everything is up to date");
    EXPECT_EQ (server.getRequestCount ("/probe"), 1);
    EXPECT_EQ (server.getRequestCount ("/cache/hash.json"), 3);
}

TEST_F (DocUpdaterTest, UnreachableServerOrMissingHashChangesNothing)
{
    installLocal (11, 22);
    const auto hashBefore = docs.getChildFile ("hash.json").loadFileAsString();

    // The server answers, but serves no hash object.
    EXPECT_EQ (runSilentUpdate(), "Can't connect to server");
    EXPECT_EQ (lastResult, 8);

    // Nothing answers at all: offline, no message, nothing tried.
    holder.serverURL = juce::URL ("http://127.0.0.1:1/");
    EXPECT_EQ (runSilentUpdate(), "");
    EXPECT_EQ (lastResult, 0);

    EXPECT_EQ (docs.getChildFile ("hash.json").loadFileAsString(), hashBefore);
    EXPECT_EQ (docUpdaterTestHelpers::bytesOf (docs.getChildFile ("content.dat")), contentBytes);
    EXPECT_EQ (server.getRequestCount ("/cache/content.dat"), 0);
}

TEST_F (DocUpdaterTest, AServerThatStopsAnsweringEndsTheUpdateWithoutChangingAnything)
{
    // The connection check is answered; then the server takes the request for the hash and
    // sends nothing back. The update may not wait for it without end: nothing could stop it,
    // and closing the dialog or the instance would wait for it too.
    installLocal (11, 22);
    serveHashes (33, 44);
    const auto hashBefore = docs.getChildFile ("hash.json").loadFileAsString();
    server.holdAnswersFrom (2);

    auto finished = std::make_shared<bool> (false);
    auto updater = std::make_unique<DocUpdater> (holder, true, false);
    updater->setDestroyWhenFinished (false);
    updater->setFinishCallback ([finished] { *finished = true; });
    const auto ended = runMessageLoopUntil ("the update to give up on the silent server", [&] { return *finished; });

    server.releaseAnswers();
    ASSERT_TRUE (ended);
    EXPECT_EQ (server.getRequestCount ("/cache/hash.json"), 2);
    EXPECT_EQ (updater->getFinalMessage(), "Can't connect to server");
    EXPECT_EQ (updater->getResult(), (int) DocUpdater::failed);
    EXPECT_EQ (server.getRequestCount ("/cache/content.dat"), 0);
    EXPECT_EQ (docs.getChildFile ("hash.json").loadFileAsString(), hashBefore);
}

TEST_F (DocUpdaterTest, UpdateListenersHearOfTheStartAndTheEndOnTheMessageThread)
{
    struct UpdateRecorder : public MarkdownDatabaseHolder::ServerUpdateListener
    {
        void serverUpdateStateStarted() override                { record ("started"); }
        void serverUpdateFinished (bool ok) override            { record (ok ? "finished" : "failed"); }

        void record (const juce::String& what)
        {
            events.add (juce::MessageManager::getInstance()->isThisTheMessageThread() ? what : what + " off the message thread");
        }

        juce::StringArray events;
    };

    juce::MemoryBlock junk ("junk", 4);

    struct Case
    {
        const char* name;
        bool reachable;
        bool damagedContent;
        const char* events;
    };

    const Case cases[] = {
        { "up to date",        true,  false, "started,finished" },
        { "damaged download",  true,  true,  "started,failed" },
        { "offline",           false, false, "started,failed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        docs.deleteRecursively();
        installLocal (c.damagedContent ? 5 : 11, 22);
        serveHashes (11, 22);
        server.serve ("/cache/content.dat", c.damagedContent ? junk : contentBytes);
        holder.serverURL = c.reachable ? juce::URL (server.getAddress ("/")) : juce::URL ("http://127.0.0.1:1/");

        UpdateRecorder recorder;
        holder.addServerUpdateListener (&recorder);
        runSilentUpdate();
        EXPECT_TRUE (runMessageLoopUntil ("the end of the update to arrive", [&] { return recorder.events.size() >= 2; }));
        dispatchPendingMessages();
        EXPECT_EQ (recorder.events.joinIntoString (","), c.events);
        holder.removeServerUpdateListener (&recorder);
    }

    // A listener that is gone is skipped and then dropped.
    {
        UpdateRecorder gone;
        holder.addServerUpdateListener (&gone);
    }

    holder.sendServerUpdateMessage (true, false);
    holder.removeServerUpdateListener (nullptr);
}

TEST_F (DocUpdaterTest, MessagesForEveryResult)
{
    const std::pair<int, const char*> cases[] = {
        { 4, "Everything is up to date" },      { 5, "Updated Image blob" },
        { 6, "Updated Content blob" },          { 7, "Updated Content and Image blob" },
        { 8, "Can't connect to server" },       { 13, "The Image.dat file is corrupt" },
        { 14, "The Content.dat file is corrupt" }, { 24, "Operation aborted by user" },
        { 15, "" },                             { 0, "" },
    };

    for (const auto& [result, text] : cases)
        EXPECT_EQ (DocUpdater::getMessageForResult (result), text) << result;
}

TEST (DocUpdaterHashObject, ParsesBoundedObjectsAndKeepsTheLocalHashOfFilesNotInPlace)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool valid;
        juce::int64 contentHash;
    };

    const auto rep = [] (const char* s, int n) { return juce::String::repeatedString (s, n); };

    const Case cases[] = {
        { "plain object",          "{\"content-hash\": 1234567890123, \"image-hash\": 2}", true,  1234567890123 },
        { "hash as text",          "{\"content-hash\": \"77\"}",                          true,  77 },
        { "hash as array",         "{\"content-hash\": [1]}",                              true,  0 },
        { "number out of range",   "{\"content-hash\": 1e400}",                            true,  0 },
        { "missing key",           "{\"image-hash\": 2}",                                  true,  0 },
        { "brackets in a string",  juce::String ("{\"n\": \"") + rep ("[", 100) + "\", \"content-hash\": 5}", true, 5 },
        { "nesting at the limit",  juce::String ("{\"a\": ") + rep ("[", 31) + rep ("]", 31) + ", \"content-hash\": 3}", true, 3 },
        { "nesting too deep",      juce::String ("{\"a\": ") + rep ("[", 32) + rep ("]", 32) + "}", false, 0 },
        { "not an object",         "[1, 2]",                                                false, 0 },
        { "truncated",             "{\"content-hash\": 1",                                  false, 0 },
        { "no UTF-8",              juce::String::fromUTF8 ("{\"content-hash\": 1, \"x\": \"\xf4", 27), false, 0 },
        { "oversized",             juce::String ("{\"content-hash\": 1, \"x\": \"") + rep ("x", 70000) + "\"}", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = DocUpdater::parseHashObject (c.text);
        EXPECT_EQ (parsed.getDynamicObject() != nullptr, c.valid);
        EXPECT_EQ (DocUpdater::readHash (parsed, "content-hash"), c.contentHash);
    }

    const auto remote = DocUpdater::parseHashObject ("{\"content-hash\": 11, \"image-hash\": 22, \"version\": \"2\"}");
    const auto local = DocUpdater::parseHashObject ("{\"content-hash\": 1}");

    const auto bothInPlace = DocUpdater::mergeHashObjects (remote, local, true, true);
    EXPECT_EQ (DocUpdater::readHash (bothInPlace, "content-hash"), 11);
    EXPECT_EQ (DocUpdater::readHash (bothInPlace, "image-hash"), 22);
    EXPECT_EQ (bothInPlace["version"].toString(), "2");

    const auto noneInPlace = DocUpdater::mergeHashObjects (remote, local, false, false);
    EXPECT_EQ (DocUpdater::readHash (noneInPlace, "content-hash"), 1);
    EXPECT_FALSE (noneInPlace.hasProperty ("image-hash"));
}

TEST_F (DocUpdaterTest, TheProgressBarFollowsTheHolderAndTheCrawler)
{
    installLocal (11, 22);
    serveHashes (11, 22);

    // Silent, nothing to download: the rebuild after the check is what moves the bar.
    EXPECT_EQ (runSilentUpdate(), "Everything is up to date");
    EXPECT_GE (lastProgress, 0.5) << "the holder's rebuild";

    // Interactive, rebuilding the cache: the holder's rebuild, then the crawler's content pass.
    holder.rebuildDatabase();
    ASSERT_FALSE (holder.getDatabase().getFlatItems().isEmpty());
    holder.forceCachedDatabase = true;

    docUpdaterTestHelpers::CapturingDialogHandler dialogs;
    std::mutex seenLock;
    std::map<juce::String, double> seen;
    auto finished = std::make_shared<bool> (false);

    {
        DocUpdater updater (holder, false, true);
        updater.setDestroyWhenFinished (false);
        updater.setFinishCallback ([finished] { *finished = true; });

        // Called on the worker, as it reports each step.
        updater.setStatusCallback ([&] (const juce::String& text)
        {
            const std::lock_guard<std::mutex> sl (seenLock);
            seen[text] = updater.getProgress();
        });

        updater.getComboBoxComponent ("action")->setSelectedItemIndex (0, juce::sendNotificationSync);

        for (int i = 0; i < updater.getNumChildComponents(); ++i)
            if (auto* b = dynamic_cast<juce::TextButton*> (updater.getChildComponent (i)); b != nullptr && b->getName() == "OK")
                b->triggerClick();

        ASSERT_TRUE (runMessageLoopUntil ("the cache rebuild to finish", [&] { return *finished; }));
        EXPECT_TRUE (dialogs.messages.contains ("Cache was updated: Press OK to rebuild the indexes"));
    }

    const std::lock_guard<std::mutex> sl (seenLock);
    ASSERT_EQ (seen.count ("Create Content cache"), 1u);
    ASSERT_EQ (seen.count ("Create Image cache"), 1u);
    EXPECT_GE (seen["Create Content cache"], 0.5) << "the holder's rebuild";
    EXPECT_GT (seen["Create Image cache"], 0.0) << "the crawler's content pass";

    // The holder no longer reports into the dialog that is gone.
    EXPECT_EQ (holder.progress, nullptr);
    EXPECT_EQ (holder.getDatabase().progress, nullptr);
}

TEST_F (DocUpdaterTest, InteractiveDialogPreselectsAndEnablesTheTargetChooser)
{
    for (const auto editing : { false, true })
    {
        SCOPED_TRACE (editing ? "after editing" : "not editing");
        DocUpdater updater (holder, false, editing);

        auto* box = updater.getComboBoxComponent ("action");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getNumItems(), 4);
        EXPECT_EQ (box->getItemText (2), "Create local HTML offline docs");
        EXPECT_EQ (box->getSelectedItemIndex(), editing ? -1 : 1);
        ASSERT_NE (updater.getTextEditor ("baseURL"), nullptr);

        juce::FilenameComponent* target = nullptr;

        for (int i = 0; i < updater.getNumChildComponents(); ++i)
            if (auto* f = dynamic_cast<juce::FilenameComponent*> (updater.getChildComponent (i)); f != nullptr && f->getName() == "Target directory")
                target = f;

        ASSERT_NE (target, nullptr);
        // The export goes into "html_build" beside the repository, not inside it.
        EXPECT_EQ (target->getCurrentFile(), holder.getSourceFolder().getParentDirectory().getChildFile ("html_build"));
        EXPECT_FALSE (target->isEnabled());

        box->setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_FALSE (target->isEnabled());
        box->setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_TRUE (target->isEnabled());
    }
}

TEST_F (DocUpdaterTest, AFastDialogShowsOnlyItsProgressAndANormalOneItsChoices)
{
    installLocal (11, 22);
    serveHashes (11, 22);

    const auto childrenOf = [] (juce::Component& c)
    {
        juce::StringArray names;

        for (auto* child : c.getChildren())
            if (child->getName().isNotEmpty() && child->getName() != "?")
                names.add (child->getName());

        return names.joinIntoString (",");
    };

    // Fast: no choice of action, no OK; the task runs without a click.
    {
        auto finished = std::make_shared<bool> (false);
        DocUpdater updater (holder, true, false);
        updater.setDestroyWhenFinished (false);
        updater.setFinishCallback ([finished] { *finished = true; });

        EXPECT_EQ (childrenOf (updater), "state,Cancel");
        EXPECT_TRUE (runMessageLoopUntil ("the fast update to finish by itself", [&] { return *finished; }));
    }

    DocUpdater updater (holder, false, false);
    EXPECT_EQ (childrenOf (updater), "action,baseURL,Markdown Repository,Target directory,state,OK,Cancel");
    EXPECT_EQ (updater.getTextEditor ("baseURL")->getText(), holder.serverURL.toString (false));

    struct Case { const char* name; bool editable; const char* whenEmpty; bool enabled; };

    const Case cases[] = {
        { "Markdown Repository", false, "No markdown repository specified", true },
        { "Target directory",    true,  "Select a HTML target directory",   false },
    };

    for (const auto& c : cases)
    {
        juce::FilenameComponent* chooser = nullptr;

        for (auto* child : updater.getChildren())
            if (auto* f = dynamic_cast<juce::FilenameComponent*> (child); f != nullptr && f->getName() == c.name)
                chooser = f;

        ASSERT_NE (chooser, nullptr) << c.name;
        EXPECT_EQ (chooser->getBounds().getWidth(), 400) << c.name;
        EXPECT_EQ (chooser->getBounds().getHeight(), 32) << c.name;
        EXPECT_EQ (chooser->isEnabled(), c.enabled) << c.name;

        juce::ComboBox* nameBox = nullptr;

        for (auto* part : chooser->getChildren())
            if (auto* b = dynamic_cast<juce::ComboBox*> (part))
                nameBox = b;

        ASSERT_NE (nameBox, nullptr) << c.name;
        EXPECT_EQ (nameBox->isTextEditable(), c.editable) << c.name;
        EXPECT_EQ (nameBox->getTextWhenNothingSelected(), c.whenEmpty) << c.name;
    }

    // A listener registered twice hears a rebuild once.
    docUpdaterTestHelpers::RebuildCounter twice;
    holder.addDatabaseListener (&twice);
    holder.addDatabaseListener (&twice);
    holder.rebuildDatabase();
    EXPECT_TRUE (runMessageLoopUntil ("the rebuild message", [&] { return twice.numRebuilds > 0; }));
    dispatchPendingMessages();
    EXPECT_EQ (twice.numRebuilds, 1);
    holder.removeDatabaseListener (&twice);
}

TEST_F (DocUpdaterTest, HtmlExportWritesImagesOnlyInsideTheTargetFolder)
{
    // Cache files whose image names try to leave the target folder.
    const auto png = redPng (8, 4);
    DatabaseCrawler source (holder);
    MarkdownDataBase::Item root, guide;
    guide.tocString = "Guide";
    guide.url = MarkdownLink ({}, "/guide/page");
    root.addChild (guide);
    source.contentTree = root.createValueTree();
    source.imageTree = juce::ValueTree ("Images");

    TemporaryFolder outside;
    const juce::String names[] = { "/images/inside.png", "images/sub/also.png",
                                   "../escaped.png", "/../../escaped2.png",
                                   outside.getChildFile ("absolute.png").getFullPathName() };

    for (const auto& name : names)
    {
        juce::ValueTree child ("Image");
        child.setProperty ("URL", name, nullptr);
        child.setProperty ("Data", juce::var (png), nullptr);
        source.imageTree.appendChild (child, nullptr);
    }

    docs.createDirectory();
    ASSERT_TRUE (source.writeDataFiles (docs).wasOk());
    docs.getChildFile ("template").createDirectory();
    docs.getChildFile ("template/header.html").replaceWithText ("<base href=\"{BASE_URL}\"/>");

    const auto target = built.getChildFile ("out/html");
    target.createDirectory();

    docUpdaterTestHelpers::CapturingDialogHandler dialogs;
    auto finished = std::make_shared<bool> (false);
    DocUpdater updater (holder, false, true);
    updater.setDestroyWhenFinished (false);
    updater.setFinishCallback ([finished] { *finished = true; });
    updater.getComboBoxComponent ("action")->setSelectedItemIndex (2, juce::sendNotificationSync);
    updater.getTextEditor ("baseURL")->setText ("");

    docUpdaterTestHelpers::exportInto (updater, target);

    ASSERT_TRUE (runMessageLoopUntil ("the export to finish", [&] { return *finished; }));

    EXPECT_TRUE (target.getChildFile ("images/inside.png").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("images/sub/also.png").existsAsFile());
    EXPECT_FALSE (built.getChildFile ("out/escaped.png").exists());
    EXPECT_FALSE (built.getChildFile ("escaped2.png").exists());
    EXPECT_FALSE (outside.getChildFile ("absolute.png").exists());
    EXPECT_FALSE (target.getParentDirectory().getParentDirectory().getChildFile ("escaped2.png").exists());

    // An empty base URL becomes the target folder's file address.
    EXPECT_TRUE (target.getChildFile ("template/header.html").loadFileAsString()
                     .contains ("file:///" + target.getFullPathName() + "/"));

    // The pages' scripts find the table of contents and the search index of the database.
    const auto toc = target.getChildFile ("template/scripts/toc.json").loadFileAsString();
    ASSERT_TRUE (toc.startsWith ("var rootDb = ")) << toc;
    EXPECT_TRUE (toc.endsWith (";\n"));
    const auto tocObject = juce::JSON::parse (toc.fromFirstOccurrenceOf ("var rootDb = ", false, false).upToLastOccurrenceOf (";", false, false));
    EXPECT_EQ (tocObject["Children"][0]["Title"].toString(), "Guide");

    const auto search = juce::JSON::parse (target.getChildFile ("template/scripts/search.json"));
    EXPECT_TRUE (search.isArray());
}

TEST_F (DocUpdaterTest, HtmlExportRefusesABaseURLWithoutSlashAndAHeaderWithoutTheWildcard)
{
    // Either refusal names the problem in the status line, leaves the header as it is and
    // ends the task without a closing message box.
    struct Case
    {
        const char* baseURL;
        const char* header;
        const char* status;
    };

    const Case cases[] = {
        { "https://docs.example.org/manual", "<base href=\"{BASE_URL}\"/>", "The base URL needs to end with a slash!" },
        { "https://docs.example.org/", "<base href=\"/\"/>", "Your header file doesn't contain the {BASE_URL} wildcard" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        docs.getChildFile ("template").createDirectory();
        docs.getChildFile ("template/header.html").replaceWithText (c.header);

        const auto target = built.getChildFile ("out/html");
        target.deleteRecursively();
        target.createDirectory();

        docUpdaterTestHelpers::CapturingDialogHandler dialogs;
        DocUpdater updater (holder, false, true);
        updater.setDestroyWhenFinished (false);

        updater.getComboBoxComponent ("action")->setSelectedItemIndex (2, juce::sendNotificationSync);
        updater.getTextEditor ("baseURL")->setText (c.baseURL);

        docUpdaterTestHelpers::exportInto (updater, target);

        ASSERT_TRUE (runMessageLoopUntil ("the refusal in the status line", [&] { return updater.getStatusText() == c.status; }))
            << updater.getStatusText();

        updater.stopWorker();
        EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString (" | ");
        EXPECT_FALSE (target.getChildFile ("template/scripts/toc.json").exists()) << "nothing is exported";

        const auto header = target.getChildFile ("template/header.html");

        if (header.existsAsFile())
        {
            EXPECT_EQ (header.loadFileAsString(), juce::String (c.header));
        }
    }
}

TEST (ProjectDocDatabaseHolder, ReadsOnlyTheCacheFilesOfItsDocumentationFolder)
{
    ProjectDocDatabaseHolder holder (nullptr);
    const auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
    folder.deleteRecursively();

    EXPECT_EQ (holder.getCacheFolder(), folder);
    EXPECT_EQ (holder.getSourceFolder(), folder);
    EXPECT_TRUE (holder.getDocumentationBaseUrl().isEmpty());

    // Markdown sources in the folder are ignored: without cache files the database is empty.
    makeDocFolder (folder);
    holder.forceCachedDatabase = false;
    EXPECT_TRUE (holder.useCachedDatabase());
    holder.rebuildDatabase();
    EXPECT_TRUE (holder.getDatabase().rootItem.children.empty());

    MarkdownContentProcessor processor (holder);
    holder.addContentProcessor (&processor);
    EXPECT_EQ (processor.linkResolvers.size(), 2);
    EXPECT_EQ (processor.imageProviders.size(), 1);
    holder.removeContentProcessor (&processor);
}

TEST (ProjectDocDatabaseHolder, AProcessorDeletesItsResolversBeforeItsProvidersEachLastFirst)
{
    // Resolvers and providers that write their name into a shared log when they are deleted.
    struct Resolver : public MarkdownParser::LinkResolver
    {
        Resolver (juce::StringArray& l, juce::String n) : log (l), name (n) {}
        ~Resolver() override                                    { log.add ("resolver " + name); }
        juce::String getContent (const MarkdownLink&) override  { return {}; }
        juce::Identifier getId() const override                 { return "Logged"; }
        juce::StringArray& log;
        juce::String name;
    };

    struct Provider : public MarkdownParser::ImageProvider
    {
        Provider (juce::StringArray& l, juce::String n) : ImageProvider (nullptr), log (l), name (n) {}
        ~Provider() override                                    { log.add ("provider " + name); }
        juce::Identifier getId() const override                 { return "Logged"; }
        juce::StringArray& log;
        juce::String name;
    };

    ProjectDocDatabaseHolder holder (nullptr);
    juce::StringArray destroyed, cleared;

    {
        MarkdownContentProcessor processor (holder);

        for (const auto* name : { "a", "b", "c" })
        {
            processor.addImageProvider (new Provider (destroyed, name));
            processor.addLinkResolver (new Resolver (destroyed, name));
        }
    }

    EXPECT_EQ (destroyed.joinIntoString (", "),
               juce::String ("resolver c, resolver b, resolver a, provider c, provider b, provider a"));

    // Clearing for a rebuild goes the other way round: the providers first.
    MarkdownContentProcessor processor (holder);

    for (const auto* name : { "a", "b" })
    {
        processor.addLinkResolver (new Resolver (cleared, name));
        processor.addImageProvider (new Provider (cleared, name));
    }

    processor.clearResolvers();
    EXPECT_EQ (cleared.joinIntoString (", "), juce::String ("provider b, provider a, resolver b, resolver a"));
}

TEST (ProjectDocDatabaseHolder, AProcessorKeepsResolversAndProvidersOfOnePriorityInTheOrderTheyCame)
{
    /** Named resolvers and providers of a chosen priority. */
    struct Resolver : public MarkdownParser::LinkResolver
    {
        Resolver (juce::String n, int p) : name (n), priority (p) {}
        juce::String getContent (const MarkdownLink&) override  { return {}; }
        juce::Identifier getId() const override                 { return "Named"; }
        int getPriority() const override                        { return priority; }
        juce::String name;
        int priority;
    };

    struct Provider : public MarkdownParser::ImageProvider
    {
        Provider (juce::String n, int p) : ImageProvider (nullptr), name (n), priority (p) {}
        juce::Identifier getId() const override                 { return "Named"; }
        int getPriority() const override                        { return priority; }
        juce::String name;
        int priority;
    };

    // Each letter is added in turn with the priority beside it.
    struct Case { std::vector<std::pair<const char*, int>> added; const char* expected; };

    const Case cases[] = {
        { { { "a", 3 }, { "b", 3 } }, "a b" },
        { { { "a", 3 }, { "b", 3 }, { "c", 3 } }, "a b c" },
        { { { "a", 3 }, { "b", 3 }, { "c", 3 }, { "d", 3 } }, "a b c d" },
        { { { "a", 0 }, { "b", 0 }, { "c", 0 }, { "d", 0 }, { "e", 0 }, { "f", 0 }, { "g", 0 } }, "a b c d e f g" },
        { { { "low", 1 }, { "a", 3 }, { "b", 3 } }, "a b low" },
        { { { "a", 2 }, { "top", 5 }, { "b", 2 }, { "low", 1 }, { "c", 2 }, { "d", 2 }, { "top2", 5 } }, "top top2 a b c d low" },
        { { { "x", 1 }, { "y", 4 }, { "z", 3 } }, "y z x" },
    };

    ProjectDocDatabaseHolder holder (nullptr);

    for (const auto& c : cases)
    {
        MarkdownContentProcessor processor (holder);

        for (const auto& [name, priority] : c.added)
        {
            processor.addLinkResolver (new Resolver (name, priority));
            processor.addImageProvider (new Provider (name, priority));
        }

        juce::StringArray resolvers, providers;

        for (auto* r : processor.linkResolvers)
            resolvers.add (dynamic_cast<Resolver*> (r)->name);

        for (auto* p : processor.imageProviders)
            providers.add (dynamic_cast<Provider*> (p)->name);

        EXPECT_EQ (resolvers.joinIntoString (" "), juce::String (c.expected));
        EXPECT_EQ (providers.joinIntoString (" "), juce::String (c.expected));
    }
}

} // namespace kobu::test
