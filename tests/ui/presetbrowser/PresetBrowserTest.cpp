// The preset browser on real preset folders: listing, search and tags, favourites, loading,
// saving over a preset, renaming and deleting, checked on the folder tree after each step, and
// the column buttons answering a mouse click on their labels.

#include "PresetBrowserTestHelpers.h"

#include <sys/stat.h>

namespace kobu::test
{

TEST_F (PresetBrowserTest, ColumnsListVisiblePresetsAndEveryFolderOfTheRoot)
{
    writePreset ("Bank/Cat/Keep.preset");
    writePreset ("Bank/Cat/.hidden.preset");
    presetRoot.getChildFile ("Bank/Cat/notes.txt").replaceWithText ("not a preset");
    writePreset (".Secret/Cat/Inside.preset");

    auto& b = makeBrowser();

    // A hidden folder of the root is still a bank.
    EXPECT_EQ (namesIn (*b.getColumn (0)), (std::vector<std::string> { ".Secret", "Bank" }));

    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    EXPECT_EQ (namesIn (*b.getColumn (2)), (std::vector<std::string> { "Keep" }));
    EXPECT_EQ (b.getAllPresets().size(), 2) << "the hidden preset is not among the presets";
}

TEST_F (PresetBrowserTest, SearchMatchesTheFullPathIgnoringCaseSortedByPath)
{
    writePreset ("Drums/Kick/Big.preset");
    writePreset ("Bank/Category/big DRUM.preset");
    writePreset ("Bank/Category/Pad.preset");
    writePreset ("a/x/drumline.preset");

    auto& b = makeBrowser();
    auto& search = b.getSearchBar().getLabel();
    search.setText ("drum", juce::sendNotificationSync);

    EXPECT_TRUE (b.isShowingOnlyPresets());
    EXPECT_EQ (b.getCurrentWildcard(), "*drum*");
    EXPECT_FALSE (b.getColumn (0)->isVisible());
    EXPECT_EQ (namesIn (*b.getColumn (2)), (std::vector<std::string> { "drumline", "big DRUM", "Big" }));

    search.setText ({}, juce::sendNotificationSync);
    EXPECT_FALSE (b.isShowingOnlyPresets());
    EXPECT_EQ (b.getCurrentWildcard(), "*");
    EXPECT_TRUE (b.getColumn (0)->isVisible());
}

TEST_F (PresetBrowserTest, TwoActiveTagsListOnlyPresetsCarryingBoth)
{
    const auto both = writePreset ("Bank/Cat/Both.preset");
    const auto one = writePreset ("Bank/Cat/One.preset");
    writePreset ("Bank/Cat/None.preset");
    ASSERT_TRUE (PresetFileHelpers::writeTagsToPresetFile (both, { "Bass", "Dark" }));
    ASSERT_TRUE (PresetFileHelpers::writeTagsToPresetFile (one, { "Bass" }));

    presets().getTagCache().tagList = { "Bass", "Dark", "Lead" };
    presets().sendRebuildMessage();
    dispatchPendingMessages();

    auto& b = makeBrowser();
    auto& tags = b.getTagList();
    ASSERT_EQ (tags.getNumTags(), 3);

    tags.getTag ("Bass")->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       tags.getTag ("Bass"), tags.getTag ("Bass"), {}, {}, {}, 1, false });
    EXPECT_EQ (namesIn (*b.getColumn (2)), (std::vector<std::string> { "Both", "One" }));

    tags.getTag ("Dark")->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       tags.getTag ("Dark"), tags.getTag ("Dark"), {}, {}, {}, 1, false });
    EXPECT_EQ (tags.getActiveTags(), juce::StringArray ("Bass", "Dark"));
    EXPECT_EQ (namesIn (*b.getColumn (2)), (std::vector<std::string> { "Both" }));
    EXPECT_TRUE (b.isShowingOnlyPresets());
}

TEST_F (PresetBrowserTest, TagsAreReadAsXmlAttributes)
{
    // A longer attribute name ending in "Tags" that comes first, and a tag holding "&".
    const auto f = presetRoot.getChildFile ("Bank/Cat/Odd.preset");
    ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<Preset XTags=\"Wrong\" Tags=\"R&amp;B;Dark\"/>\n"));

    EXPECT_EQ (PresetFileHelpers::readTagsFromPresetFile (f), juce::StringArray ("R&B", "Dark"));

    presets().getTagCache().tagList = { "R&B", "Dark", "Wrong" };
    presets().setCurrentlyLoadedFile (f);
    auto& b = makeBrowser();
    auto& tags = b.getTagList();
    tags.userPresetLoaded (f);

    EXPECT_TRUE (tags.getTag ("R&B")->selected);
    EXPECT_FALSE (tags.getTag ("Wrong")->selected);

    // Edit mode: a click takes "Dark" off the file; "R&B" stays as it was written.
    tags.getEditButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (tags.isInEditMode());
    tags.getTag ("Dark")->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       tags.getTag ("Dark"), tags.getTag ("Dark"), {}, {}, {}, 1, false });

    EXPECT_EQ (PresetFileHelpers::readTagsFromPresetFile (f), juce::StringArray ("R&B"));
    const auto* entry = presets().getTagCache().getEntryForFile (f);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->tags, (juce::Array<juce::Identifier> { juce::Identifier ("R&B") }));
}

TEST_F (PresetBrowserTest, AnEmptyTagBetweenTwoSeparatorsIsATagOfItsOwn)
{
    const auto f = presetRoot.getChildFile ("Bank/Cat/Gaps.preset");
    ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());

    struct Case { const char* attribute; juce::StringArray tags; };
    const Case cases[] = {
        { "Tags=\"Bass;;Dark\"", { "Bass", "", "Dark" } },
        { "Tags=\"Bass;\"", { "Bass", "" } },
        { "Tags=\"\"", {} },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset " + juce::String (c.attribute) + "/>\n"));
        EXPECT_EQ (PresetFileHelpers::readTagsFromPresetFile (f), c.tags) << c.attribute;
    }

    // The cache keeps the named tags: the file still carries "Bass" and "Dark".
    ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Tags=\"Bass;;Dark\"/>\n"));
    presets().getTagCache().setRootFolder (presetRoot);
    presets().getTagCache().rebuild (true);
    const auto* entry = presets().getTagCache().getEntryForFile (f);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->tags, (juce::Array<juce::Identifier> { juce::Identifier ("Bass"), juce::Identifier ("Dark") }));
}

TEST_F (PresetBrowserTest, TheColumnButtonsAnswerAMouseClickOnTheirLabels)
{
    writePreset ("Bank/Cat/Lead.preset");
    auto& b = makeBrowser();
    clickEntry (0, "Bank");
    auto& column = *b.getColumn (0);

    // In a window of its own, with the mouse events sent as the system sends them.
    b.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    b.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return b.isShowing() && b.getPeer() != nullptr; }));

    struct Clicks : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override      { clicked.add (button->getButtonText()); }
        juce::StringArray clicked;
    } clicks;

    auto time = juce::Time::currentTimeMillis();

    for (auto* button : { &column.getAddButton(), &column.getRenameButton(), &column.getDeleteButton() })
    {
        ASSERT_TRUE (button->isShowing()) << button->getButtonText();
        EXPECT_EQ (button->getHeight(), 24) << "the layout's sizes stay";
        button->addListener (&clicks);

        // The label is centred in the button.
        const auto centre = b.getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
        EXPECT_EQ (b.getComponentAt (centre.toInt()), button) << button->getButtonText() << " lies below the list";

        for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            b.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, mods,
                                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                           time += 10);

        button->removeListener (&clicks);

        // Each button opens the modal window: it is closed again for the next one.
        dispatchPendingMessages();

        if (b.getModalWindow().isVisible())
            answer (false);
    }

    EXPECT_EQ (clicks.clicked, juce::StringArray ("Add", "Rename", "Delete"));
    b.removeFromDesktop();
}

TEST_F (PresetBrowserTest, ClickingAPresetLoadsItAndShowsItsNotes)
{
    writePreset ("Bank/Cat/Soft.preset", 0.25);
    const auto loud = writePreset ("Bank/Cat/Loud.preset", 0.75);
    PresetFileHelpers::writeNotesToPresetFile (loud, "play it loud");
    setKnob (0.5);

    auto& b = makeBrowser();
    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    clickEntry (2, "Loud");
    dispatchPendingMessages();

    EXPECT_NEAR ((double) knob(), 0.75, 1.0e-6);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), loud);
    EXPECT_EQ (b.getNoteLabel().getText(), "play it loud");
    EXPECT_EQ (b.getColumn (2)->getSelectedFile(), loud);
    EXPECT_TRUE (b.getSaveButton().isEnabled());
}

TEST_F (PresetBrowserTest, TheEditButtonAppearsBesideTheTagsOnceAPresetIsLoaded)
{
    const auto lead = writePreset ("Bank/Cat/Lead.preset");
    presets().getTagCache().tagList = { "Bass", "Dark" };

    // Opened with no preset loaded: no edit button, the tags take the whole row.
    auto& b = makeBrowser();
    auto& tags = b.getTagList();
    ASSERT_FALSE (tags.getEditButton().isVisible());
    ASSERT_GT (tags.getWidth(), 80);

    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    clickEntry (2, "Lead");
    dispatchPendingMessages();
    ASSERT_EQ (presets().getCurrentlyLoadedFile(), lead);

    // Loading the preset shows the button at the right end of the row, and the tags make room.
    const auto& edit = tags.getEditButton();
    EXPECT_TRUE (edit.isVisible());
    EXPECT_EQ (edit.getBounds(), juce::Rectangle<int> (tags.getWidth() - 77, 3, 74, tags.getHeight() - 6));

    for (const auto* name : { "Bass", "Dark" })
    {
        auto* t = tags.getTag (name);
        ASSERT_NE (t, nullptr) << name;
        EXPECT_LE (t->getRight(), tags.getWidth() - 80) << name;
    }

    // Back to no loaded preset: the button goes again.
    tags.userPresetLoaded (juce::File());
    EXPECT_FALSE (edit.isVisible());
}

TEST_F (PresetBrowserTest, FavouritesAreStoredAtOnceAndSurviveANewBrowser)
{
    const auto warm = writePreset ("Bank A/Pads/Warm.preset");
    const auto cold = writePreset ("Bank A/Pads/Cold.preset");

    auto& b = makeBrowser();
    clickEntry (0, "Bank A");
    clickEntry (1, "Pads");

    auto starOf = [&] (const juce::String& name) -> juce::ShapeButton*
    {
        auto& list = b.getColumn (2)->getListBox();
        const int row = rowOf (*b.getColumn (2), name);
        auto* overlay = dynamic_cast<PresetBrowserColumn::ColumnListModel::FavoriteOverlay*> (list.getComponentForRowNumber (row));
        return overlay != nullptr ? &overlay->getStar() : nullptr;
    };

    ASSERT_NE (starOf ("Warm"), nullptr);
    starOf ("Warm")->triggerClick();
    dispatchPendingMessages();

    // Written at once, not only when the browser goes away.
    const auto db = juce::JSON::parse (presetRoot.getChildFile ("db.json").loadFileAsString());
    EXPECT_TRUE ((bool) db.getProperty ("BankA_Pads_Warm", {}).getProperty ("Favorite", false));

    // A second browser on the same root stars another preset; neither loses the other's star.
    PresetBrowser second (&mc);
    EXPECT_TRUE (PresetFileHelpers::isFavorite (second.getPresetDatabase(), warm));
    auto secondDb = second.getPresetDatabase();
    ASSERT_TRUE (PresetFileHelpers::storeFavorite (presetRoot, secondDb, cold, true));

    browser.reset();
    PresetBrowser third (&mc);
    EXPECT_TRUE (PresetFileHelpers::isFavorite (third.getPresetDatabase(), warm));
    EXPECT_TRUE (PresetFileHelpers::isFavorite (third.getPresetDatabase(), cold));
}

TEST_F (PresetBrowserTest, AddingOverAnExistingPresetAsksAndKeepsNotesAndTags)
{
    struct Case { bool ok; double expectedKnob; };

    for (auto c : { Case { true, 0.9 }, Case { false, 0.1 } })
    {
        SCOPED_TRACE (c.ok ? "OK" : "Cancel");
        presetRoot.deleteRecursively();
        const auto lead = writePreset ("Bank/Cat/Lead.preset", 0.1);
        PresetFileHelpers::writeNotesToPresetFile (lead, "old notes");
        PresetFileHelpers::writeTagsToPresetFile (lead, { "Lead" });

        auto& b = makeBrowser();
        clickEntry (0, "Bank");
        clickEntry (1, "Cat");
        setKnob (0.9);

        b.getColumn (2)->getAddButton().triggerClick();
        dispatchPendingMessages();
        auto& modal = b.getModalWindow();
        ASSERT_EQ (modal.getCurrentAction().type, PresetBrowser::ModalWindow::Action::Add);
        EXPECT_EQ (modal.getInputLabel().getText(), "New Preset");
        modal.getInputLabel().setText ("Lead", juce::dontSendNotification);
        answer (true);

        EXPECT_EQ (modal.getCurrentAction().type, PresetBrowser::ModalWindow::Action::Replace);
        EXPECT_EQ (modal.getMessageText(), "Are you sure you want to replace the file Lead?");
        EXPECT_EQ (modal.getTitleText(), "Replace ");

        // Nothing is written while the question waits: the folder holds no other preset.
        EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset" }));
        EXPECT_EQ (namesIn (*b.getColumn (2)), (std::vector<std::string> { "Lead" }));
        setKnob (0.3);

        answer (c.ok);

        EXPECT_FALSE (modal.isVisible());
        EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset" }));
        EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (lead), "old notes");
        EXPECT_EQ (PresetFileHelpers::readTagsFromPresetFile (lead), juce::StringArray ("Lead"));

        setKnob (0.5);
        ASSERT_TRUE (presets().loadUserPresetFromFile (lead));
        EXPECT_NEAR ((double) knob(), c.expectedKnob, 1.0e-6);
        browser.reset();
    }
}

TEST_F (PresetBrowserTest, AReplacementThatCannotBeWrittenKeepsTheOldPreset)
{
    const auto lead = writePreset ("Bank/Cat/Lead.preset", 0.1);
    const auto leadBytes = lead.loadFileAsString();

    auto& b = makeBrowser();
    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    clickEntry (2, "Lead");
    setKnob (0.9);

    b.getSaveButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_EQ (b.getModalWindow().getCurrentAction().type, PresetBrowser::ModalWindow::Action::Replace);
    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset" }));

    // A folder that nobody may change, the superuser included: every write in it fails.
    const auto folder = lead.getParentDirectory();
    chmod (folder.getFullPathName().toRawUTF8(), 0555);
    runCommand ({ "chattr", "+i", folder.getFullPathName() });
    const juce::ScopeGuard unlock { [&]
    {
        runCommand ({ "chattr", "-i", folder.getFullPathName() });
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
    } };

    if (folder.getChildFile ("probe").replaceWithText ("x"))
        GTEST_SKIP() << "the folder cannot be made unwritable here";

    answer (true);

    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset" }));
    EXPECT_EQ (lead.loadFileAsString(), leadBytes);
}

TEST_F (PresetBrowserTest, AReplacementWhoseNewFileIsGoneKeepsTheOldPreset)
{
    const auto lead = writePreset ("Bank/Cat/Lead.preset", 0.1);
    const auto leadBytes = lead.loadFileAsString();
    const auto missing = lead.getSiblingFile ("tempFileBeforeMove.preset");

    EXPECT_FALSE (PresetFileHelpers::replaceFileKeepingTarget (missing, lead));
    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset" }));
    EXPECT_EQ (lead.loadFileAsString(), leadBytes);
}

TEST_F (PresetBrowserTest, RenamingAndDeletingChangeExactlyTheirEntry)
{
    writePreset ("Bank/Cat/Lead.preset");
    writePreset ("Bank/Other/Pad.preset");
    writePreset ("Second/Cat/Bass.preset");

    auto& b = makeBrowser();
    auto& modal = b.getModalWindow();

    // The loaded preset renamed to a free name moves its file and stays selected.
    clickEntry (0, "Bank");
    clickEntry (1, "Cat");
    clickEntry (2, "Lead");
    b.getColumn (2)->getRenameButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_EQ (modal.getCurrentAction().type, PresetBrowser::ModalWindow::Action::Rename);
    EXPECT_EQ (modal.getInputLabel().getText(), "Lead");
    modal.getInputLabel().setText ("Solo", juce::dontSendNotification);
    answer (true);

    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Solo.preset", "Bank/Other/", "Bank/Other/Pad.preset",
                                     "Second/", "Second/Cat/", "Second/Cat/Bass.preset" }));
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), presetRoot.getChildFile ("Bank/Cat/Solo.preset"));
    EXPECT_EQ (b.getColumn (2)->getSelectedFile(), presetRoot.getChildFile ("Bank/Cat/Solo.preset"));

    // A bank renamed onto an existing folder changes nothing.
    const auto before = folderTree();
    clickEntry (0, "Bank");
    b.renameEntry (0, 0, "Second");
    EXPECT_EQ (folderTree(), before);

    // Deleting a category removes exactly its folder.
    clickEntry (0, "Bank");
    clickEntry (1, "Other");
    b.getColumn (1)->getDeleteButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (modal.getMessageText(), "Are you sure you want to delete the file Other?");
    answer (true);

    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Solo.preset", "Second/", "Second/Cat/",
                                     "Second/Cat/Bass.preset" }));
}

TEST_F (PresetBrowserTest, TypedNamesNeverLeaveTheirFolder)
{
    writePreset ("Bank/Cat/Lead.preset");
    auto& b = makeBrowser();
    clickEntry (0, "Bank");

    b.getColumn (1)->getAddButton().triggerClick();
    dispatchPendingMessages();
    b.getModalWindow().getInputLabel().setText ("../../Escaped", juce::dontSendNotification);
    answer (true);

    EXPECT_FALSE (presetRoot.getParentDirectory().getChildFile ("Escaped").exists());
    EXPECT_EQ (folderTree(), (Tree { "Bank/", "Bank/Cat/", "Bank/Cat/Lead.preset", "Bank/__Escaped/" }));
}

TEST_F (PresetBrowserTest, AMouseEventOnARowNamesTheRowItsColumnAndItsFile)
{
    writePreset ("Bank/Cat/First.preset");
    writePreset ("Bank/Cat/Second.preset");

    auto& b = makeBrowser();
    clickEntry (0, "Bank");
    clickEntry (1, "Cat");

    auto& list = b.getColumn (2)->getListBox();
    list.updateContent();
    ASSERT_EQ (list.getModel()->getNumRows(), 2);

    struct Case { int row; const char* file; };

    for (const auto& c : { Case { 1, "Second.preset" }, Case { 0, "First.preset" } })
    {
        auto* rowComponent = list.getComponentForRowNumber (c.row);
        ASSERT_NE (rowComponent, nullptr) << c.row;

        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 3.0f, 3.0f }, juce::ModifierKeys(),
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, now, { 3.0f, 3.0f }, now, 1, false);

        juce::var object (new juce::DynamicObject());
        b.attachAdditionalMouseProperties (e, object);

        EXPECT_EQ (object["target"].toString(), "listItem");
        EXPECT_EQ ((int) object["rowIndex"], c.row);
        EXPECT_EQ ((int) object["columnIndex"], 2);
        EXPECT_EQ (object["file"].toString(), presetRoot.getChildFile ("Bank/Cat").getChildFile (c.file).getFullPathName());
    }
}

TEST_F (PresetBrowserTest, AnEmptyColumnAsksForTheSelectionItWaitsFor)
{
    writePreset ("Bank/Cat/Keep.preset");

    struct Case { int numColumns; int column; const char* text; };
    const Case cases[] = {
        { 3, 1, "Select a Bank" },
        { 3, 2, "Select a Category" },
        { 2, 2, "Select a Bank" },
        { 3, 0, "Select an Expansion" },
    };

    for (const auto& c : cases)
    {
        auto& b = makeBrowser();
        PresetBrowser::Options o;
        o.numColumns = c.numColumns;
        b.setOptions (o);

        // Nothing is selected yet; the bank column waits for an expansion once its root is gone.
        if (c.column == 0)
            b.getColumn (0)->setNewRootDirectory ({});

        EXPECT_EQ (b.getColumn (c.column)->getEmptyText(), juce::String (c.text)) << c.numColumns << " columns, column " << c.column;
    }
}

} // namespace kobu::test

namespace kobu::test
{

// Questions asked while another one waits are answered first (last in, first out); Return and
// Escape answer a question without an input field, as clicks that come after the key; the
// window hides once nothing is left, and lays its field and buttons out around its centre.
TEST_F (PresetBrowserTest, StackedQuestionsAreAnsweredLastFirstByTheKeys)
{
    const auto lead = writePreset ("Bank/Cat/Lead.preset");
    const auto pad = writePreset ("Bank/Cat/Pad.preset");

    auto& b = makeBrowser();
    auto& modal = b.getModalWindow();
    using Action = PresetBrowser::ModalWindow::Action;

    ASSERT_FALSE (modal.isVisible());
    EXPECT_EQ (modal.getTitleText(), "");
    EXPECT_EQ (modal.getMessageText(), "");

    modal.confirmDelete (2, lead);
    modal.confirmDelete (2, pad);
    ASSERT_TRUE (modal.isVisible());
    EXPECT_FALSE (modal.getInputLabel().isVisible());
    EXPECT_EQ (modal.getTitleText(), "Delete User Preset");
    EXPECT_EQ (modal.getMessageText(), "Are you sure you want to delete the file Pad?");

    const auto field = modal.getInputLabel().getBounds();
    EXPECT_EQ (field, modal.getLocalBounds().withSizeKeepingCentre (300, 30));
    EXPECT_EQ (modal.getOkButton().getBounds(), juce::Rectangle<int> (field.getX(), field.getBottom() + 20, 100, 30));
    EXPECT_EQ (modal.getCancelButton().getBounds(), juce::Rectangle<int> (field.getRight() - 100, field.getBottom() + 20, 100, 30));

    EXPECT_FALSE (modal.keyPressed (juce::KeyPress ('a')));

    // Escape cancels the question on top, once the click it posts arrives.
    EXPECT_TRUE (modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (modal.getCurrentAction().file, pad) << "the key's click comes after the key";
    dispatchPendingMessages();
    EXPECT_TRUE (pad.existsAsFile());
    ASSERT_EQ (modal.getCurrentAction().type, Action::Delete);
    EXPECT_EQ (modal.getCurrentAction().file, lead);
    EXPECT_EQ (modal.getMessageText(), "Are you sure you want to delete the file Lead?");
    EXPECT_TRUE (modal.isVisible());

    // Return confirms the one below it.
    EXPECT_TRUE (modal.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    dispatchPendingMessages();
    EXPECT_FALSE (lead.existsAsFile());
    EXPECT_TRUE (pad.existsAsFile());
    EXPECT_EQ (modal.getCurrentAction().type, Action::None);
    EXPECT_FALSE (modal.isVisible());
}

} // namespace kobu::test
