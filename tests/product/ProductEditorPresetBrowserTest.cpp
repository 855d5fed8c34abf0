// The product's preset browser as a musician meets it in the editor: hidden at first, it opens
// over the slots when the preset name is clicked and lists the shipped presets, its rows and its
// column drawn by the interface script's own paint functions; a click on a row loads that preset
// (the host's parameters and the name follow), its "Add" button saves the sound as a new preset
// that then loads, and its close button or the name close it again. The open browser matches
// its reference image (KOBU_KEEP_SCREENSHOT=1 keeps it as
// build/screenshots/product-editor-preset-browser.png).

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "ui/presetbrowser/PresetBrowserColumn.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "ui/presetbrowser/PresetBrowserPanel.h"
#include "ui/tiles/FloatingTile.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kobu::test
{

class ProductEditorPresetBrowser : public ProductHomeTest
{
protected:
    // The interface's colours (product/Scripts/Interface.js).
    static constexpr juce::uint32 accent = 0xff3fb6c3, field = 0xff1c1c1c, text = 0xffe2e2e2, dimText = 0xff8e8e8e;

    void SetUp() override
    {
        ProductHomeTest::SetUp();

        if (! hasDisplay())
            GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

        prepareHome();
        fp = createProduct();
        ASSERT_NE (fp, nullptr);
        fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
        presetFolder = FrontendHandler::getUserPresetDirectory();

        created.reset (fp->createEditor());
        editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        content = panel->getContent();
        ASSERT_NE (content, nullptr);

        tile = dynamic_cast<FloatingTile*> (content->getWidgetFor ("PresetBrowser"));
        ASSERT_NE (tile, nullptr);
        browserPanel = dynamic_cast<PresetBrowserPanel*> (tile->getCurrentContent());
        ASSERT_NE (browserPanel, nullptr);
        nameLabel = dynamic_cast<juce::Label*> (content->getWidgetFor ("PresetName"));
        ASSERT_NE (nameLabel, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        created.reset();
        fp.reset();
        ProductHomeTest::TearDown();
    }

    /** What the home holds before the product starts, besides the demo sample set. */
    virtual void prepareHome() {}

    juce::Component* widget (const juce::String& id) const   { return content->getWidgetFor (id); }

    PresetBrowserColumn& presetColumn() const                  { return *browserPanel->getPresetBrowser().getColumn (2); }

    /** A press and a release of the left mouse button on the component, as the mouse sends them. */
    static void click (juce::Component& c, juce::Point<float> pos)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1, false);
        c.mouseDown (e);
        c.mouseUp (e);
    }

    void clickWidget (const juce::String& id) const
    {
        auto* w = widget (id);
        ASSERT_NE (w, nullptr) << id;
        click (*w, w->getLocalBounds().getCentre().toFloat());
    }

    /** A click on a row of the preset column through the list box's own row component. */
    void clickRow (int row) const
    {
        auto& list = presetColumn().getListBox();
        list.updateContent();
        juce::Component* rowComponent = nullptr;

        if (auto* viewed = list.getViewport()->getViewedComponent())
            for (auto* child : viewed->getChildren())
                if (child->isVisible() && list.getRowNumberOfComponent (child) == row)
                    rowComponent = child;

        ASSERT_NE (rowComponent, nullptr) << "no row " << row;
        click (*rowComponent, { 30.0f, 5.0f });
    }

    [[nodiscard]] ::testing::AssertionResult openBrowser() const
    {
        clickWidget ("PresetBrowse");
        return runMessageLoopUntil ("the preset browser to open", [&] { return tile->isShowing(); });
    }

    /** The names that the preset column lists, once it lists the three shipped presets. */
    [[nodiscard]] ::testing::AssertionResult waitForRows (int numRows) const
    {
        return runMessageLoopUntil ("the preset column to list " + std::to_string (numRows) + " presets", [&]
        {
            presetColumn().getListBox().updateContent();
            return presetColumn().getModel().getEntries().size() == numRows;
        });
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;

        for (const auto& f : presetColumn().getModel().getEntries())
            names.add (f.getFileNameWithoutExtension());

        return names;
    }

    [[nodiscard]] ::testing::AssertionResult waitForLoad (const juce::File& f) const
    {
        return runMessageLoopUntil ("the preset " + f.getFileName().toStdString() + " to load", [&]
        {
            return fp->getUserPresetHandler().getCurrentlyLoadedFile() == f && fp->getKillStateHandler().getNumPendingTasks() == 0;
        });
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;

        for (auto* p : fp->getParameters())
            values.push_back (p->getValue());

        return values;
    }

    juce::AudioProcessorParameter* findParameter (const juce::String& name) const
    {
        for (auto* p : fp->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    std::unique_ptr<FrontendProcessor> fp;
    std::unique_ptr<juce::AudioProcessorEditor> created;
    FrontendProcessorEditor* editor = nullptr;
    ScriptContentComponent* content = nullptr;
    FloatingTile* tile = nullptr;
    PresetBrowserPanel* browserPanel = nullptr;
    juce::Label* nameLabel = nullptr;
    juce::File presetFolder;
};

TEST_F (ProductEditorPresetBrowser, ClickingTheNameOpensItOverTheSlotsWithTheShippedPresetsDrawnByTheScript)
{
    // The browser opens on the loaded preset's row.
    const auto warmEcho = presetFolder.getChildFile ("Warm Echo.preset");
    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (warmEcho));
    ASSERT_TRUE (waitForLoad (warmEcho));
    ASSERT_TRUE (runMessageLoopUntil ("the name to show Warm Echo", [&] { return nameLabel->getText() == "Warm Echo"; }));

    // Closed, nothing of it shows (nor the expansion chooser: the product installs none).
    for (auto* id : { "PresetBrowser", "PresetBrowserClose", "PresetExpansion" })
    {
        ASSERT_NE (widget (id), nullptr) << id;
        EXPECT_FALSE (widget (id)->isVisible()) << id;
    }

    ASSERT_TRUE (openBrowser());
    EXPECT_TRUE (widget ("PresetBrowserClose")->isShowing());
    EXPECT_FALSE (widget ("PresetExpansion")->isVisible());

    // Over the nine slots, below the header.
    EXPECT_EQ (editor->getLocalArea (tile, tile->getLocalBounds()), juce::Rectangle<int> (8, 52, 884, 464));
    for (auto* below : { "Slot9Panel", "Effect9Param5", "Gain", "OutputBalance", "PresetName" })
        EXPECT_GT (content->getIndexOfChildComponent (tile), content->getIndexOfChildComponent (widget (below))) << below;

    ASSERT_TRUE (waitForRows (3));
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bright Hall", "Warm Echo", "Wide Chorus" }));
    EXPECT_EQ (presetColumn().getModel().getEntries()[0].getParentDirectory(), presetFolder);

    // The browser draws with the interface's local look-and-feel, whose colours for the parts
    // that the framework draws (the search field, the buttons' captions) are the interface's.
    auto* laf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LocalLaf*> (&browserPanel->getPresetBrowser().getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    EXPECT_EQ (laf->highlightColour, juce::Colour (accent));
    EXPECT_EQ (laf->textColour, juce::Colour (text));
    EXPECT_EQ (presetColumn().getListBox().getSelectedRow(), 1) << "Warm Echo";

    // A row as the list paints it, selected and not: the script marks the selected one with
    // its accent bar and writes its name in the text colour (the framework's own rows have a
    // translucent band and white text).
    auto& list = presetColumn().getListBox();
    const int rowWidth = list.getVisibleRowWidth(), rowHeight = list.getRowHeight();
    EXPECT_EQ (rowHeight, 28) << "two lines of the interface's 14-pixel font";

    struct RowCase { bool selected; bool accentBar; juce::uint32 textColour; };

    for (const auto& c : { RowCase { true, true, text }, RowCase { false, false, dimText } })
    {
        SCOPED_TRACE (c.selected ? "selected" : "not selected");
        RecordingGraphics rg (rowWidth, rowHeight);
        presetColumn().getModel().paintListBoxItem (1, rg.get(), rowWidth, rowHeight, c.selected);

        bool bar = false, glyphs = false;

        for (const auto& f : rg.getFills())
        {
            if (f.getFirstColour() == juce::Colour (accent) && f.bounds.getWidth() <= 4.0f && f.bounds.getX() < 20.0f)
                bar = true;

            if (f.kind == RecordedFill::Kind::glyph)
            {
                EXPECT_EQ (f.getFirstColour(), juce::Colour (c.textColour));
                glyphs = true;
            }
        }

        EXPECT_EQ (bar, c.accentBar);
        EXPECT_TRUE (glyphs) << "the row's name";
    }

    // The column's list lies on the interface's dark field.
    {
        auto& column = presetColumn();
        RecordingGraphics rg (column.getWidth(), column.getHeight());
        column.paint (rg.get());
        EXPECT_TRUE (rg.usedColour (juce::Colour (field)));
    }

    // The open browser as the window shows it.
    dispatchPendingMessages();
    juce::Component::unfocusAllComponents();
    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    keepScreenshotIfAsked (screenshot, "product-editor-preset-browser.png");
    EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor-preset-browser.png"));
}

TEST_F (ProductEditorPresetBrowser, ChoosingARowLoadsItsPresetAndAddSavesTheSoundAsANewPresetThatLoads)
{
    const auto wideChorus = presetFolder.getChildFile ("Wide Chorus.preset");

    // The values that the preset gives when it is loaded from its file, after another one.
    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (wideChorus));
    ASSERT_TRUE (waitForLoad (wideChorus));
    dispatchPendingMessages();
    const auto wideChorusValues = parameterValues();

    const auto brightHall = presetFolder.getChildFile ("Bright Hall.preset");
    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (brightHall));
    ASSERT_TRUE (waitForLoad (brightHall));
    ASSERT_TRUE (runMessageLoopUntil ("the name to show Bright Hall", [&] { return nameLabel->getText() == "Bright Hall"; }));
    ASSERT_NE (parameterValues(), wideChorusValues);

    ASSERT_TRUE (openBrowser());
    ASSERT_TRUE (waitForRows (3));
    ASSERT_EQ (listedNames()[2], "Wide Chorus");

    clickRow (2);
    ASSERT_TRUE (waitForLoad (wideChorus));
    EXPECT_TRUE (runMessageLoopUntil ("the host parameters of Wide Chorus", [&] { return parameterValues() == wideChorusValues; }));
    EXPECT_TRUE (runMessageLoopUntil ("the name to show Wide Chorus", [&] { return nameLabel->getText() == "Wide Chorus"; }))
        << nameLabel->getText();
    EXPECT_TRUE (tile->isShowing()) << "it stays open for the next preset";

    // A sound of its own: the gain at -6 dB, saved as "Quiet Chorus" with the column's Add.
    auto* gain = findParameter ("Gain");
    ASSERT_NE (gain, nullptr);
    const auto quietGain = gain->getValueForText ("-6.0 dB");
    gain->setValueNotifyingHost (quietGain);
    ASSERT_TRUE (runMessageLoopUntil ("the gain to take -6 dB", [&] { return gain->getText (gain->getValue(), 100) == "-6.0 dB"; }));

    presetColumn().getAddButton().triggerClick();
    auto& modal = browserPanel->getPresetBrowser().getModalWindow();
    ASSERT_TRUE (runMessageLoopUntil ("the name to be asked for", [&] { return modal.isShowing(); }));
    EXPECT_EQ (modal.getMessageText(), "Enter the name");

    const auto quietChorus = presetFolder.getChildFile ("Quiet Chorus.preset");
    ASSERT_FALSE (quietChorus.exists());
    modal.getInputLabel().setText ("Quiet Chorus", juce::dontSendNotification);
    modal.getOkButton().triggerClick();

    ASSERT_TRUE (runMessageLoopUntil ("the new preset's file", [&] { return quietChorus.existsAsFile(); }));
    EXPECT_TRUE (runMessageLoopUntil ("the name to show the new preset", [&] { return nameLabel->getText() == "Quiet Chorus"; }))
        << nameLabel->getText();
    ASSERT_TRUE (waitForRows (4));
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bright Hall", "Quiet Chorus", "Warm Echo", "Wide Chorus" }));

    // Another preset, then the new one again: the gain comes back with it.
    clickRow (0);
    ASSERT_TRUE (waitForLoad (brightHall));
    ASSERT_TRUE (runMessageLoopUntil ("the gain of Bright Hall", [&] { return gain->getText (gain->getValue(), 100) != "-6.0 dB"; }));

    clickRow (1);
    ASSERT_TRUE (waitForLoad (quietChorus));
    EXPECT_TRUE (runMessageLoopUntil ("the gain of the new preset", [&] { return gain->getText (gain->getValue(), 100) == "-6.0 dB"; }))
        << gain->getText (gain->getValue(), 100);
    EXPECT_TRUE (runMessageLoopUntil ("the name to show the new preset", [&] { return nameLabel->getText() == "Quiet Chorus"; }));

    // The arrows step on from the preset that the browser loaded.
    clickWidget ("PresetNext");
    EXPECT_TRUE (waitForLoad (presetFolder.getChildFile ("Warm Echo.preset")));
}

// A save over an existing preset asks first ("Are you sure you want to replace the file ...?"),
// and the musician may close the window, or the host the instance, before answering. The new
// sound waits in the question and goes with it: the preset folder holds what it held before,
// the old preset as it was. Before, the question came with "tempFileBeforeMove.preset" in the
// folder, which stayed there and showed as a preset of that name from then on.
struct UnansweredReplacement
{
    const char* name;
    bool throughAdd;        // the column's Add with the preset's name, else the Save Preset button
    bool closeInstance;     // the instance goes (its editor first), else only the editor
};

void PrintTo (const UnansweredReplacement& c, std::ostream* os)
{
    *os << c.name;
}

class ProductEditorUnansweredReplacement : public ProductEditorPresetBrowser,
                                           public ::testing::WithParamInterface<UnansweredReplacement>
{
};

TEST_P (ProductEditorUnansweredReplacement, LeavesNothingInThePresetFolder)
{
    const auto warmEcho = presetFolder.getChildFile ("Warm Echo.preset");
    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (warmEcho));
    ASSERT_TRUE (waitForLoad (warmEcho));
    const auto oldBytes = warmEcho.loadFileAsString();

    const auto filesInFolder = [this]
    {
        juce::StringArray names;

        for (const auto& f : presetFolder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
            names.add (f.getRelativePathFrom (presetFolder));

        names.sort (false);
        return names;
    };

    const auto before = filesInFolder();
    ASSERT_EQ (before, juce::StringArray ({ "Bright Hall.preset", "Warm Echo.preset", "Wide Chorus.preset" }));

    // Another sound to save.
    auto* gain = findParameter ("Gain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (gain->getValueForText ("-6.0 dB"));

    ASSERT_TRUE (openBrowser());
    ASSERT_TRUE (waitForRows (3));
    auto& browser = browserPanel->getPresetBrowser();
    auto& modal = browser.getModalWindow();

    if (GetParam().throughAdd)
    {
        presetColumn().getAddButton().triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ("the name to be asked for", [&] { return modal.isShowing(); }));
        modal.getInputLabel().setText ("Warm Echo", juce::dontSendNotification);
        modal.getOkButton().triggerClick();
    }
    else
    {
        browser.getSaveButton().triggerClick();
    }

    ASSERT_TRUE (runMessageLoopUntil ("the replace question", [&]
    {
        return modal.isShowing() && modal.getCurrentAction().type == PresetBrowser::ModalWindow::Action::Replace;
    }));
    EXPECT_EQ (modal.getMessageText(), "Are you sure you want to replace the file Warm Echo?");
    EXPECT_EQ (filesInFolder(), before) << "nothing is written while the question waits";
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bright Hall", "Warm Echo", "Wide Chorus" }));

    // The window closes with the question open, as a host closes it; then maybe the instance.
    editor->removeFromDesktop();
    editor = nullptr;
    created.reset();

    if (GetParam().closeInstance)
        fp.reset();

    dispatchPendingMessages();
    EXPECT_EQ (filesInFolder(), before);
    EXPECT_EQ (warmEcho.loadFileAsString(), oldBytes);
}

INSTANTIATE_TEST_SUITE_P (Endings, ProductEditorUnansweredReplacement,
                          ::testing::Values (UnansweredReplacement { "SaveThenTheWindowCloses", false, false },
                                             UnansweredReplacement { "AddThenTheWindowCloses", true, false },
                                             UnansweredReplacement { "SaveThenTheInstanceCloses", false, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Earlier versions wrote "tempFileBeforeMove.preset" beside a preset that a save was about to
// replace and left it when the question went unanswered: the plug-in's own temporary file,
// never a preset that the user saved. The browser does not list one, neither in the folder's
// column nor among the results of a search (one that such a version leaves while this one
// runs: the one found at the start is gone).
TEST_F (ProductEditorPresetBrowser, TheTemporaryFileOfAnEarlierSaveIsNoPresetOfTheList)
{
    ASSERT_TRUE (presetFolder.getChildFile ("Warm Echo.preset").copyFileTo (presetFolder.getChildFile ("tempFileBeforeMove.preset")));

    ASSERT_TRUE (openBrowser());
    ASSERT_TRUE (waitForRows (3)) << listedNames().joinIntoString (", ");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bright Hall", "Warm Echo", "Wide Chorus" }));

    // Every name holds an "e"; so does the temporary file's.
    auto& search = browserPanel->getPresetBrowser().getSearchBar().getLabel();
    search.setText ("e", juce::sendNotificationSync);
    ASSERT_TRUE (waitForRows (3)) << listedNames().joinIntoString (", ");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bright Hall", "Warm Echo", "Wide Chorus" }));
}

TEST_F (ProductEditorPresetBrowser, TheCloseButtonAndTheNameCloseItAgain)
{
    for (auto* closer : { "PresetBrowserClose", "PresetBrowse" })
    {
        SCOPED_TRACE (closer);
        ASSERT_TRUE (openBrowser());
        clickWidget (closer);
        EXPECT_TRUE (runMessageLoopUntil ("the preset browser to close", [&] { return ! tile->isVisible(); }));
        EXPECT_FALSE (widget ("PresetBrowserClose")->isVisible());
    }
}

// A musician who installed an expansion of files into the product's expansion folder: the
// chooser at the left of the browser's tool row lists the product's own presets and the
// expansion, and switches the browser between them.
class ProductEditorPresetBrowserWithExpansion : public ProductEditorPresetBrowser
{
protected:
    void prepareHome() override     { installExpansion(); }

public:
    static void installExpansion()
    {
        const auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Expansions").getChildFile ("Alpha");
        ASSERT_TRUE (folder.getChildFile ("UserPresets").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>"));

        // A preset of the expansion: the product's own first preset under another name.
        const auto source = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("UserPresets").getChildFile ("Bright Hall.preset");
        ASSERT_TRUE (source.copyFileTo (folder.getChildFile ("UserPresets").getChildFile ("Alpha Hall.preset")));
    }

};

TEST_F (ProductEditorPresetBrowserWithExpansion, TheExpansionChooserSwitchesTheBrowserToTheExpansionsPresetsAndBack)
{
    EXPECT_FALSE (widget ("PresetExpansion")->isVisible()) << "closed";
    ASSERT_TRUE (openBrowser());

    auto* chooser = dynamic_cast<juce::ComboBox*> (widget ("PresetExpansion"));
    ASSERT_NE (chooser, nullptr);
    EXPECT_TRUE (chooser->isShowing());
    ASSERT_EQ (chooser->getNumItems(), 2);
    EXPECT_EQ (chooser->getItemText (0), "Quillmere");
    EXPECT_EQ (chooser->getItemText (1), "Alpha");
    EXPECT_EQ (chooser->getText(), "Quillmere");

    // The search field makes room for it.
    EXPECT_GE (browserPanel->getPresetBrowser().getSearchBar().getX(), chooser->getRight() - tile->getX());

    ASSERT_TRUE (waitForRows (3));

    struct Step { int id; juce::StringArray rows; };

    for (const auto& step : { Step { 2, { "Alpha Hall" } }, Step { 1, { "Bright Hall", "Warm Echo", "Wide Chorus" } } })
    {
        SCOPED_TRACE (step.rows[0]);
        chooser->setSelectedId (step.id, juce::sendNotificationSync);
        EXPECT_TRUE (runMessageLoopUntil ("the browser to list the chosen presets", [&]
        {
            presetColumn().getListBox().updateContent();
            return listedNames() == step.rows;
        })) << listedNames().joinIntoString (", ");

        dispatchPendingMessages();
        keepScreenshotIfAsked (editor->createComponentSnapshot (editor->getLocalBounds()),
                               "product-editor-preset-browser-expansion-" + juce::String (step.id) + ".png");
    }
}

TEST_F (ProductEditorPresetBrowser, AnExpansionInstalledWhileItRunsShowsWhenTheBrowserOpensNext)
{
    ASSERT_TRUE (openBrowser());
    EXPECT_FALSE (widget ("PresetExpansion")->isVisible()) << "no expansion yet";
    clickWidget ("PresetBrowse");
    ASSERT_TRUE (runMessageLoopUntil ("the name to close it again", [&] { return ! tile->isShowing(); }));

    ProductEditorPresetBrowserWithExpansion::installExpansion();
    ASSERT_TRUE (openBrowser());

    auto* chooser = dynamic_cast<juce::ComboBox*> (widget ("PresetExpansion"));
    ASSERT_NE (chooser, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ("the chooser to offer the new expansion", [&] { return chooser->isShowing() && chooser->getNumItems() == 2; }));
    EXPECT_EQ (chooser->getItemText (1), "Alpha");
}

} // namespace kobu::test
