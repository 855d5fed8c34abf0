// The pool table panels: which pool they show, their summary line, the row menu and its
// actions, and the drag images of rows.

#include "resources/PoolTestHelpers.h"

#include "complexdata/ui/EditorMouse.h"
#include "markdown/ui/codeeditor/FullEditor.h"
#include "support/ComponentImage.h"
#include "support/Display.h"
#include "support/FakeOpener.h"
#include "support/ReferenceImage.h"
#include "ui/panels/ExternalFileTableBase.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Gives each test a controller and a tile to serve as the parent of the tables. The tile holds a
// raw pointer to the controller, so it is made after it and reset before it. Tables made inside a
// test are locals and are gone before either.
class PoolTableTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        // Has to come before a panel is asked for by its type name, or the factory would not have
        // the real pool tables to make.
        ProcessorPanels::installInterfaceCreators();
        mc = std::make_unique<PoolTestController>();
        tile = std::make_unique<FloatingTile> (mc.get(), nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    }

    void TearDown() override
    {
        // Menus are windows of their own on the desktop and can outlast the test body, also when
        // an ASSERT ends it early, so they are closed before the objects they refer to go.
        juce::PopupMenu::dismissAllActiveMenus();
        tile.reset();
        mc.reset();
        ProductFolderTest::TearDown();
    }

    /** A file in the test's home (outside every product folder). */
    static juce::File homeFile (const juce::String& name)
    {
        // Builds the path and creates nothing on disk.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pool-table").getChildFile (name);
    }

    // The files lie outside the project, so the reference is made from the full path and not from
    // one relative to a project folder.
    PoolHelpers::Reference absoluteRef (const juce::File& f, FileHandlerBase::DirectoryType type)
    {
        return PoolHelpers::Reference (mc.get(), f.getFullPathName(), type);
    }

    // Turns each item into one string of id, text and state, e.g. "2 Show in Finder", so a whole
    // menu can be compared in one step and a disabled or ticked item shows up as a difference. The
    // iterator stays on the top level and does not enter sub-menus.
    static juce::StringArray menuLines (juce::PopupMenu menu)
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
        }

        return lines;
    }

    std::unique_ptr<PoolTestController> mc;
    std::unique_ptr<FloatingTile> tile;
};

TEST_F (PoolTableTest, EachKindIsAPanelTypeOverItsEmptyProjectPool)
{
    struct Case
    {
        const char* typeId;
        // A plain function pointer, because the pools belong to a controller that each test makes
        // anew. The lambdas state PoolBase* as their return type since each would otherwise return
        // a pointer to its own pool class and not convert.
        PoolBase* (*expectedPool) (PoolTestController&);
    };

    const Case cases[] = {
        { "SampleMapPool", [] (PoolTestController& c) -> PoolBase* { return &c.getProjectPools().getSampleMapPool(); } },
        { "AudioFilePool", [] (PoolTestController& c) -> PoolBase* { return &c.getProjectPools().getAudioSampleBufferPool(); } },
        { "MidiFilePool", [] (PoolTestController& c) -> PoolBase* { return &c.getProjectPools().getMidiFilePool(); } },
        { "ImagePool", [] (PoolTestController& c) -> PoolBase* { return &c.getProjectPools().getImagePool(); } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.typeId);
        auto panel = tile->getPanelFactory().createContent (tc.typeId, tile.get());
        auto* content = dynamic_cast<FloatingTileContent*> (panel.get());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getTypeId().toString(), tc.typeId);

        auto* model = dynamic_cast<juce::TableListBoxModel*> (panel.get());
        ASSERT_NE (model, nullptr) << "a pool table, not a placeholder";
        EXPECT_EQ (model->getNumRows(), 0);

        // The number is the item's id and not its place: "Reload File" with 4 stands before "Load
        // all" with 3. The last text carries the panel's type name, so it differs for each kind.
        const juce::StringArray expectedMenu { "1 Properties", "2 Show in Finder", "4 Reload File",
                                               juce::String ("3 Load all ") + tc.typeId + " into pool" };

        // A generic lambda, since the four tables are of different classes and each needs its own
        // instance. If none of the casts below fits, the last branch passes a null pointer, which
        // the first check reports.
        auto checkTable = [&] (auto* table)
        {
            ASSERT_NE (table, nullptr);
            // Both sides are brought to the common base class, so that the comparison is between
            // addresses of one type.
            EXPECT_EQ ((PoolBase*) table->getPool(), tc.expectedPool (*mc));
            EXPECT_EQ (table->getSummaryText(), "Size: 0 (0.00 MB)");
            EXPECT_EQ (menuLines (table->createRowMenu()), expectedMenu);
        };

        if (auto* t = dynamic_cast<SampleMapPoolTable*> (panel.get()))      checkTable (t);
        else if (auto* a = dynamic_cast<AudioFilePoolTable*> (panel.get())) checkTable (a);
        else if (auto* m = dynamic_cast<MidiFilePoolTable*> (panel.get()))  checkTable (m);
        else                                                                checkTable (dynamic_cast<ImagePoolTable*> (panel.get()));
    }
}

TEST_F (PoolTableTest, TheSummaryCountsTheLoadedEntriesAndTheirSize)
{
    ImagePoolTable table (tile.get());
    table.setSize (400, 300);
    auto& pool = mc->getProjectPools().getImagePool();

    std::vector<PooledImage> handles;

    for (auto name : { "a.png", "b.png" })
    {
        const auto f = homeFile (name);
        // 512 x 512 pixels at four bytes each are 1,048,576 bytes, hence the 1024.0 kB of one row
        // and the 2.00 MB of both. It is the image in memory that is measured and not the PNG
        // file.
        writeImageFile (f, createNoiseImage (512, 512));
        handles.push_back (pool.loadFromReference (absoluteRef (f, FileHandlerBase::Images), PoolLoadMode::CacheStrong));
        ASSERT_TRUE (handles.back());
    }

    // The table hears of the pool's changes through messages, so its rows appear only after the
    // loop has run.
    ASSERT_TRUE (runMessageLoopUntil ("the table to follow the pool", [&] { return table.getTable().getNumRows() == 2; }));
    EXPECT_EQ (table.getSummaryText(), "Size: 2 (2.00 MB)");

    const auto texts = pool.getTextDataForId (0);
    // An entry gives three column texts, and the second is its size. The count is asserted first
    // because the next line reads by index.
    ASSERT_EQ (texts.size(), 3);
    EXPECT_EQ (texts[1], "1024.0 kB");

    // The row and the summary are painted.
    const auto img = paintAtScale (table, 1.0f);
    // The summary takes the top 32 pixels. The area for the rows starts another 22 lower and
    // covers y 54 to 98, so what is painted directly under the summary cannot pass for a row.
    EXPECT_TRUE (isPaintedIn (img, { 0, 0, 400, 32 })) << "the summary line";
    EXPECT_TRUE (isPaintedIn (img, { 0, 32 + 22, 300, 44 })) << "the rows";

    // The summary (bold) and the cells (regular) are set in the embedded faces, whatever fonts
    // the system has: a table made afresh under each look-up.
    EXPECT_TRUE (drawsTextOnlyInEmbeddedFaces ([&]
    {
        // Made inside the lambda so that fonts are looked up anew each time it runs; the table
        // above may already hold faces it found earlier.
        ImagePoolTable fresh (tile.get());
        fresh.setSize (400, 300);
        return paintIntoImage (fresh);
    }));
}

TEST_F (PoolTableTest, ARightClickOnARowOpensItsMenuAndALeftClickDoesNot)
{
    // The row menu is a popup window.
    KOBU_SKIP_WITHOUT_DISPLAY();

    AudioFilePoolTable table (tile.get());
    // The size matters: a list box makes row components only for rows that are on screen, and
    // without one getComponentForRowNumber would return null.
    table.setSize (400, 300);
    auto& pool = mc->getProjectPools().getAudioSampleBufferPool();

    const auto f = homeFile ("one.wav");
    writeWavFile (f, 1, 100, 44100.0);
    auto handle = pool.loadFromReference (absoluteRef (f, FileHandlerBase::AudioFiles), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (handle);
    ASSERT_TRUE (runMessageLoopUntil ("the row", [&] { return table.getTable().getNumRows() == 1; }));

    auto* row = table.getTable().getComponentForRowNumber (0);
    ASSERT_NE (row, nullptr);

    struct Case { juce::ModifierKeys mods; bool opens; const char* what; };

    const Case cases[] = {
        { juce::ModifierKeys::leftButtonModifier, false, "left click" },
        { juce::ModifierKeys::rightButtonModifier, true, "right click" },
    };

    for (const auto& tc : cases)
    {
        // Each case starts from an unselected row, so the second click does not depend on what the
        // first one left.
        table.getTable().deselectAllRows();
        EditorMouse (*row).click ({ 20.0f, 10.0f }, tc.mods);
        // Returns whether a menu was open and closes it too, so this one call is both the check
        // and the cleaning up for the next case.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), tc.opens) << tc.what;
        dispatchPendingMessages();   // a dismissed menu's window goes with the next messages
    }

    EditorMouse (*row).doubleClick ({ 20.0f, 10.0f });
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a double click";

    // "Properties" opens the entry's sheet in a call-out box on the desktop.
    auto findBox = []() -> juce::CallOutBox*
    {
        // The box is a window of its own and not a child of the table, so the desktop's top-level
        // components are searched. Null means that none is open, which lets the wait below use
        // this as its condition.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    };

    // Runs the action directly, as if the item had been chosen for row 0, without going through an
    // open menu.
    table.performRowMenuAction (AudioFilePoolTable::Properties, 0);
    ASSERT_TRUE (runMessageLoopUntil ("the call-out box", [&] { return findBox() != nullptr; }));

    auto* openBox = findBox();
    ASSERT_NE (openBox, nullptr);
    // Becomes null when the box is deleted. The wait at the end needs that, because the raw
    // pointer would dangle and must not be used after dismiss().
    juce::Component::SafePointer<juce::CallOutBox> box (openBox);
    AudioFilePoolTable::PreviewComponent* preview = nullptr;

    for (auto* child : openBox->getChildren())
        if (auto* p = dynamic_cast<AudioFilePoolTable::PreviewComponent*> (child))
            preview = p;

    ASSERT_NE (preview, nullptr);
    // The sheet has to show the very entry that the handle holds, not another one loaded from the
    // same file.
    EXPECT_EQ (preview->getEntry(), handle.getEntry());
    EXPECT_EQ (preview->getWidth(), 256);

    openBox->dismiss();
    EXPECT_TRUE (runMessageLoopUntil ("the box to close", [&] { return box == nullptr; }));
}

TEST_F (PoolTableTest, ADoubleClickPutsTheRowsReferenceIntoTheCodeEditor)
{
    // The window's root holds the script editor and, further down, the pool table.
    juce::Component root, column;
    vesk::FullEditor codeEditor;
    root.setSize (800, 600);
    root.addAndMakeVisible (codeEditor);
    root.addAndMakeVisible (column);

    AudioFilePoolTable table (tile.get());
    table.setBounds (0, 0, 400, 300);
    column.setBounds (0, 0, 400, 300);
    // The table sits one level deeper than the code editor and in another branch, so the editor
    // cannot be found among the table's own parents; the search has to start from root.
    column.addAndMakeVisible (table);

    auto& pool = mc->getProjectPools().getAudioSampleBufferPool();
    const auto f = homeFile ("double.wav");
    writeWavFile (f, 1, 100, 44100.0);
    auto handle = pool.loadFromReference (absoluteRef (f, FileHandlerBase::AudioFiles), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (handle);
    ASSERT_TRUE (runMessageLoopUntil ("the row", [&] { return table.getTable().getNumRows() == 1; }));

    auto* row = table.getTable().getComponentForRowNumber (0);
    ASSERT_NE (row, nullptr);

    // No open editor has set its root: the script editor is not looked for.
    EditorMouse (*row).doubleClick ({ 20.0f, 10.0f });
    // The row is valid and its file exists, so the missing editor root is the one reason why
    // nothing is inserted.
    EXPECT_TRUE (codeEditor.codeDocument.getAllContent().isEmpty()) << codeEditor.codeDocument.getAllContent();

    // The open editor's root is what the script editor is found from, not the window that
    // holds the table.
    struct Editor : public EditorRootLink::Owner
    {
        // Keeps a reference to the component, which therefore has to outlive this object.
        explicit Editor (juce::Component& r) : root (r) {}
        juce::Component* getEditorRootComponent() override   { return &root; }
        juce::Component& root;
    };

    juce::Component window;
    // Wraps root in one more component, so that the top-level parent of the table and the editor's
    // root are now two different components.
    window.setSize (800, 600);
    window.addAndMakeVisible (root);

    Editor editor (root);
    mc->getEditorRootLink().set (&editor);

    EditorMouse (*row).doubleClick ({ 20.0f, 10.0f });
    // What is inserted is the complete reference string as the pool gives it, not just the file's
    // name.
    EXPECT_EQ (codeEditor.codeDocument.getAllContent(), pool.getReference (0).getReferenceString());
    EXPECT_TRUE (codeEditor.codeDocument.getAllContent().endsWith ("double.wav")) << codeEditor.codeDocument.getAllContent();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a double click opens no menu";

    // A reference whose file is gone inserts nothing.
    codeEditor.codeDocument.replaceAllContent ({});
    ASSERT_TRUE (f.deleteFile());
    // The entry is still in the pool and the row is still there, so the double click has to look
    // at the disk to notice that the file is gone.
    EditorMouse (*row).doubleClick ({ 20.0f, 10.0f });
    EXPECT_TRUE (codeEditor.codeDocument.getAllContent().isEmpty());

    // addAndMakeVisible does not pass ownership, and both components are locals, so root is taken
    // out of the window before either is destroyed.
    window.removeChildComponent (&root);
    // The link was given the address of a local, so it is cleared before that object goes out of
    // scope.
    mc->getEditorRootLink().clear (&editor);
}

TEST_F (PoolTableTest, LoadAllRebuildsTheRowsFromThePoolsFolderAndReloadKeepsTheRow)
{
    AudioFilePoolTable table (tile.get());
    auto& pool = mc->getProjectPools().getAudioSampleBufferPool();

    // This file lies outside the pool's folder, so its row tells the two actions apart: a reload
    // keeps it, while loading all drops it.
    const auto outside = homeFile ("outside.wav");
    writeWavFile (outside, 2, 50, 44100.0);
    auto handle = pool.loadFromReference (absoluteRef (outside, FileHandlerBase::AudioFiles), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (handle);
    ASSERT_TRUE (runMessageLoopUntil ("the first row", [&] { return table.getTable().getNumRows() == 1; }));

    // Reloading the row's file keeps one row and its reference.
    table.performRowMenuAction (AudioFilePoolTable::ReloadFile, 0);
    dispatchPendingMessages();
    // Asserted and not just expected, because the next line reads the reference at index 0.
    ASSERT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (pool.getReference (0), handle.getRef());

    const auto folder = mc->getProject().getSubDirectory (FileHandlerBase::AudioFiles);
    writeWavFile (folder.getChildFile ("x.wav"), 1, 100, 44100.0);
    writeWavFile (folder.getChildFile ("y.wav"), 1, 200, 44100.0);

    table.performRowMenuAction (AudioFilePoolTable::LoadAll, 0);

    // Reads the names from the pool by the table's row numbers, which fits as long as both have
    // the same entries in the same order. They are sorted because the order in which a folder is
    // read is not fixed.
    auto listed = [&]
    {
        juce::StringArray names;

        for (int i = 0; i < table.getNumRows(); ++i)
            names.add (pool.getReference (i).getFile().getFileName());

        names.sort (false);
        return names;
    };

    // Waits for an exact match: a remaining "outside.wav" would keep the lists unequal and end in
    // a failure, although its handle still exists.
    ASSERT_TRUE (runMessageLoopUntil ("the rows of the folder", [&] { return listed() == juce::StringArray ({ "x.wav", "y.wav" }); }));
    EXPECT_EQ (table.getSummaryText(), "Size: 2 (0.00 MB)");

    // A dismissed menu does nothing.
    table.performRowMenuAction (0, 0);
    // juce::PopupMenu reports 0 when it is closed without a choice. The ids of the items start at
    // 1, so 0 matches none of them.
    EXPECT_EQ (table.getNumRows(), 2);
}

TEST_F (PoolTableTest, ShowInFinderRevealsTheFilesFolderWithoutAShell)
{
    AudioFilePoolTable table (tile.get());
    auto& pool = mc->getProjectPools().getAudioSampleBufferPool();
    // Has to exist before the action, so that the run is recorded by it.
    FakeOpener opener;

    // A pool file in a folder whose name a shell would read as commands (the opener's process
    // works in the marker's folder, where a relative "touch" would land).
    const auto file = homeFile ("a \"$(touch MARKER)\" `touch MARKER`; touch MARKER").getChildFile ("x.wav");
    writeWavFile (file, 1, 50, 44100.0);
    auto handle = pool.loadFromReference (absoluteRef (file, FileHandlerBase::AudioFiles), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (handle);
    ASSERT_TRUE (runMessageLoopUntil ("the row", [&] { return table.getTable().getNumRows() == 1; }));

    table.performRowMenuAction (AudioFilePoolTable::ShowInFinder, 0);
    // The folder is opened by another process, so its run is waited for before the arguments are
    // read.
    ASSERT_TRUE (opener.waitForRuns (1));
    // There is exactly one argument, the parent folder's path, with its quotes, spaces and
    // semicolon unchanged. Splitting or expanding the name on the way would give a different list.
    EXPECT_EQ (opener.getRuns()[0], juce::StringArray (file.getParentDirectory().getFullPathName()));
    EXPECT_FALSE (opener.getMarker().exists());
}

TEST_F (PoolTableTest, TheTableFollowsTheCurrentExpansion)
{
    auto& expansions = mc->getExpansions();
    auto folder = expansions.getExpansionFolder().getChildFile ("A");
    folder.createDirectory();
    folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>");
    expansions.setExpansionType<Expansion>();
    expansions.scanForNewExpansions();
    auto* alpha = expansions.getExpansion (0);
    ASSERT_NE (alpha, nullptr);

    // Made current before the table exists, so the first check covers the choice of the pool in
    // the constructor; the later switches cover the listening.
    expansions.setCurrentExpansion (alpha, juce::sendNotificationSync);
    ImagePoolTable table (tile.get());
    auto* alphaPool = alpha->getPoolCollection()->getPool<juce::Image>();
    EXPECT_EQ (table.getPool(), alphaPool) << "made while the expansion is current";

    const auto f = homeFile ("alpha.png");
    writeImageFile (f, createNoiseImage (8, 8));
    auto handle = alphaPool->loadFromReference (absoluteRef (f, FileHandlerBase::Images), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (runMessageLoopUntil ("the expansion's entry", [&] { return table.getNumRows() == 1; }));

    // Null stands for no expansion, and the table goes back to the project's pool. That pool is
    // empty, so the row has to vanish.
    expansions.setCurrentExpansion (nullptr, juce::sendNotificationSync);
    dispatchPendingMessages();
    EXPECT_EQ (table.getPool(), &mc->getProjectPools().getImagePool());
    EXPECT_EQ (table.getNumRows(), 0);

    // Only the bound pool is listened to: the expansion's changes leave the table alone.
    handle.clear();
    // Lets a possible change message of the expansion's pool arrive; without this the check below
    // would pass before the table had a chance to react.
    dispatchPendingMessages();
    EXPECT_EQ (table.getNumRows(), 0);

    expansions.setCurrentExpansion (alpha, juce::sendNotificationSync);
    // No messages are dispatched in between: the table changes its pool within the synchronous
    // notification.
    EXPECT_EQ (table.getPool(), alphaPool);
}

TEST_F (PoolTableTest, RowsDragTheirReferenceWithAPreviewOrTheMissingImage)
{
    ImagePoolTable table (tile.get());
    auto& pool = mc->getProjectPools().getImagePool();

    EXPECT_TRUE (table.getDragSourceDescription ({}).isVoid()) << "no selection";

    const auto f = homeFile ("drag.png");
    writeImageFile (f, createNoiseImage (64, 32));
    auto handle = pool.loadFromReference (absoluteRef (f, FileHandlerBase::Images), PoolLoadMode::CacheStrong);
    ASSERT_TRUE (runMessageLoopUntil ("the row", [&] { return table.getNumRows() == 1; }));

    juce::SparseSet<int> first;
    // The range is half-open: 0 to 1 selects row 0 alone.
    first.addRange ({ 0, 1 });

    const auto description = table.getDragSourceDescription (first);
    // The description is turned back into a reference, as a drop target would do, and has to name
    // the same file.
    EXPECT_EQ (PoolHelpers::Reference (description), handle.getRef());

    // At 64 pixels the image is below the 256 limit and keeps its size. The 64 x 32 also differs
    // from the 256 x 128 of the missing image, so the two cannot be confused.
    EXPECT_EQ (table.createDragImage (first).getBounds(), juce::Rectangle<int> (0, 0, 64, 32)) << "the image itself, narrower than 256";

    // The file disappears: the missing image at 256 x 128.
    ASSERT_TRUE (f.deleteFile());
    // The image is still loaded in the pool, so the file on disk and not the entry decides which
    // drag image is made.
    EXPECT_EQ (table.createDragImage (first).getBounds(), juce::Rectangle<int> (0, 0, 256, 128));

    // The "Preview" button does nothing.
    table.getPreviewButton().triggerClick();
    // The click is only posted, so it has to be dispatched before the row count can show that
    // nothing changed.
    dispatchPendingMessages();
    EXPECT_EQ (table.getNumRows(), 1);
}

} // namespace kobu::test
