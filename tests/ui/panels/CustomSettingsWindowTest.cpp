// The end user's settings window and its panel "CustomSettings": which rows show and where,
// what the lists offer and select, what a choice or a button changes in the settings, and
// the window as it is drawn.

#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/SampleDataImporter.h"
#include "ui/panels/CustomSettingsWindow.h"
#include "ui/panels/CustomSettingsWindowPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "update/PresetHandler.h"

#include "../tiles/TileTestHelpers.h"
#include "ProcessorPanelTestHelpers.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace customSettingsWindowTest
{
    /** A main controller with the global settings that a plug-in instance has. */
    struct SettingsController : public MainController,
                                public AudioProcessorDriver
    {
    };

    /** Records the message boxes and answers the folder chooser with a folder the test names. */
    struct SettingsDialogs : public PresetHandler::DialogHandler,
                             public SampleDataImporter::Choosers
    {
        // Both places keep a plain pointer to this object. A test declares it before its window,
        // so it answers for as long as the window exists.
        SettingsDialogs()
        {
            PresetHandler::addDialogHandler (this);
            SampleDataImporter::setChoosers (this);
        }

        ~SettingsDialogs() override
        {
            SampleDataImporter::setChoosers (nullptr);
            PresetHandler::removeDialogHandler (this);
        }

        // Only the title is kept, so tests compare which boxes appeared and not their wording.
        void showMessage (const juce::String& title, const juce::String&, int) override   { titles.add (title); }
        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer a) override { a (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder f) override { f ({}); }

        // Answers before it returns, with whatever the test put into folder. An empty file stands
        // for a cancelled choice.
        void chooseFolder (const juce::String& title, const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            titles.add (title);
            onChosen (folder);
        }

        juce::File folder;
        juce::StringArray titles;
    };

    // Gives the texts in list order, so one comparison covers the number of items, their order and
    // their wording.
    juce::StringArray itemTextsOf (const juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));

        return texts;
    }

    /** Chooses the item with the text as a user does (the box tells its listeners at once). */
    void choose (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            if (box.getItemText (i) == text)
            {
                // With the synchronous notification the window has handled the choice when this
                // returns, and a test can check the setting on its next line.
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                return;
            }
        }

        // Reports the missing text without ending the test, as this runs in a helper: the checks
        // after the call still run.
        ADD_FAILURE() << "no item " << text;
    }
} // namespace customSettingsWindowTest

class CustomSettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture owns the chain, and the controller is only given a pointer to it. TearDown
        // therefore has to take that pointer back before the chain goes.
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
        sine = new SineSynth (&mc, "Sine", 64);
        // The chain takes over the generator, which is why nothing here deletes it. The plain
        // pointer in the fixture is good only until root is reset.
        root->getHandler()->add (sine, nullptr);
        // A known limit to start from: the test of the voice list expects it to be divided by the
        // chosen multiplier.
        sine->setAttribute (ModulatorSynth::VoiceLimit, 64.0f, dispatch::dontDispatch);
        tile = std::make_unique<FloatingTile> (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    }

    void TearDown() override
    {
        // The order matters. The tile goes while the controller and the chain still exist, waiting
        // messages are delivered while their targets are alive, and the controller lets go of the
        // chain before it is deleted.
        tile.reset();
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    // Declared first and so destroyed last, because the chain, the generator and the tile are all
    // built with a pointer to it.
    customSettingsWindowTest::SettingsController mc;
    // The same object seen through its settings base: what a test writes here is what a window
    // built with &mc reads.
    AudioProcessorDriver& settings = mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    std::unique_ptr<FloatingTile> tile;
};

TEST_F (CustomSettingsWindowTest, AWindowWithoutPanelHidesOpenGLAndItsListsShowTheSettings)
{
    // Set before the window is built, because the lists are filled and their selection made in its
    // constructor. The values differ from the first entry of each list, so a list that merely
    // picked its first item would be noticed.
    settings.diskMode = 1;
    settings.voiceAmountMultiplier = 4;
    settings.useOpenGL = true;
    settings.setGlobalScaleFactor (1.25, juce::dontSendNotification);

    CustomSettingsWindow window (&mc, true);
    using W = CustomSettingsWindow;

    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 320, 400));
    // The row is hidden although the setting is on. Its list is still filled and reads "Yes"
    // below: visibility and content are independent.
    EXPECT_FALSE (window.isRowVisible (W::UseOpenGL));
    EXPECT_FALSE (window.getComboBox (W::UseOpenGL)->isVisible());

    EXPECT_EQ (customSettingsWindowTest::itemTextsOf (*window.getComboBox (W::ScaleFactor)), juce::StringArray ({ "50%", "75%", "100%", "125%", "150%", "200%" }));
    EXPECT_EQ (window.getComboBox (W::ScaleFactor)->getText(), "125%");
    EXPECT_EQ (customSettingsWindowTest::itemTextsOf (*window.getComboBox (W::StreamingMode)), juce::StringArray ({ "Fast - SSD", "Slow - HDD" }));
    // diskMode is the position in this list, so 1 is the second entry.
    EXPECT_EQ (window.getComboBox (W::StreamingMode)->getText(), "Slow - HDD");
    EXPECT_EQ (customSettingsWindowTest::itemTextsOf (*window.getComboBox (W::VoiceAmountMultiplier)),
               juce::StringArray ({ "256 voices", "128 voices", "64 voices", "32 voices" }));
    // The entries are 256 divided by 1, 2, 4 and 8, so the multiplier 4 reads as 64 voices.
    EXPECT_EQ (window.getComboBox (W::VoiceAmountMultiplier)->getText(), "64 voices");
    EXPECT_EQ (window.getComboBox (W::UseOpenGL)->getText(), "Yes");

    // The rows of a stand-alone host's driver are empty in a plug-in.
    for (const auto row : { W::Driver, W::Device, W::Output, W::BufferSize, W::SampleRate, W::GlobalBPM })
        EXPECT_EQ (window.getComboBox (row)->getNumItems(), 0) << row;

    // Without building the lists the selectors are empty.
    CustomSettingsWindow unfilled (&mc, false);
    EXPECT_EQ (unfilled.getComboBox (W::ScaleFactor)->getNumItems(), 0);
}

TEST_F (CustomSettingsWindowTest, TheZoomListSelectsTheFactorInUseAsSinglePrecisionHoldsIt)
{
    // An empty selected text means that the list is filled but no entry is chosen.
    struct Case { juce::Array<juce::var> list; double factor; const char* selected; };

    // 0.8 and 0.8f differ by about 1.2e-8 as doubles but are the same float, so both have to
    // select 80%. Adding 1.0e-6 moves the factor many float steps away, since floats near 0.8 lie
    // about 6e-8 apart, and nothing may match.
    const Case cases[] = {
        { { 1.0, 1.5 }, 1.25, "" },
        { { 1.0, 1.5 }, 1.5, "150%" },
        { { 0.75, 0.8, 1.0 }, 0.8, "80%" },                    // as chosen in the list
        { { 0.75, 0.8, 1.0 }, (double) 0.8f, "80%" },          // as read back from the stored float
        { { 0.75, 1.1, 1.0 }, (double) 1.1f, "110%" },
        { { 0.75, 0.8, 1.0 }, 0.75, "75%" },
        { { 0.75, 0.8, 1.0 }, 0.8 + 1.0e-6, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::JSON::toString (juce::var (c.list), true).toStdString() + " at " + std::to_string (c.factor));
        settings.setGlobalScaleFactor (c.factor, juce::dontSendNotification);

        CustomSettingsWindow window (&mc, true);
        // The constructor has already filled the box from the standard list. The new list is set
        // first, and the rebuild then fills the box from it and selects again.
        window.setScaleFactorList (c.list);
        window.rebuildScaleFactorList();
        // The count stays that of the list even where nothing matches: a factor in use that is not
        // listed is not added.
        EXPECT_EQ (window.getComboBox (CustomSettingsWindow::ScaleFactor)->getNumItems(), c.list.size());
        EXPECT_EQ (window.getComboBox (CustomSettingsWindow::ScaleFactor)->getText(), juce::String (c.selected));
    }
}

TEST_F (CustomSettingsWindowTest, ChoicesChangeTheSettingsAtOnce)
{
    // Starts at 0, which is no factor in the list, so the value found later proves that the
    // listener was called.
    struct ScaleListener : public GlobalSettingManager::ScaleFactorListener
    {
        void scaleFactorChanged (float f) override      { told = f; }
        float told = 0.0f;
    } listener;

    settings.addScaleFactorListener (&listener);
    // Declared before the window, so that the message box that the OpenGL choice brings up is
    // recorded.
    customSettingsWindowTest::SettingsDialogs dialogs;
    CustomSettingsWindow window (&mc, true);
    using W = CustomSettingsWindow;

    // 64 voices: the multiplier 4, and the generator's limit of 64 scaled to 16 at once.
    ASSERT_EQ (sine->getEffectiveVoiceLimit(), 64);
    customSettingsWindowTest::choose (*window.getComboBox (W::VoiceAmountMultiplier), "64 voices");
    EXPECT_EQ (settings.voiceAmountMultiplier, 4);
    // The setting and the controller's own multiplier are separate values, and the choice has to
    // reach both. The generator then allows 64 / 4 = 16 voices.
    EXPECT_EQ (mc.getVoiceAmountMultiplier(), 4);
    EXPECT_EQ (sine->getEffectiveVoiceLimit(), 16);

    customSettingsWindowTest::choose (*window.getComboBox (W::StreamingMode), "Slow - HDD");
    EXPECT_EQ (settings.diskMode, 1);
    EXPECT_TRUE (mc.getSampleManager().isUsingDiskMode());

    customSettingsWindowTest::choose (*window.getComboBox (W::ScaleFactor), "150%");
    EXPECT_DOUBLE_EQ (settings.getGlobalScaleFactor(), 1.5);
    EXPECT_FLOAT_EQ (listener.told, 1.5f) << "told before the choice returns";

    customSettingsWindowTest::choose (*window.getComboBox (W::UseOpenGL), "Yes");
    EXPECT_TRUE (settings.useOpenGL);
    // The box comes through the message queue, so the title is there only after the waiting
    // messages have run.
    dispatchPendingMessages();
    // The whole list is compared: the three choices before this one may not bring up a box.
    EXPECT_EQ (dialogs.titles, juce::StringArray ("Open GL Setting changed"));

    // The listener is local and the settings outlive it in the fixture.
    settings.removeScaleFactorListener (&listener);
}

TEST_F (CustomSettingsWindowTest, TheButtonsClearTheControllersSwitchTheLogAndMoveTheSampleFolder)
{
    customSettingsWindowTest::SettingsDialogs dialogs;
    CustomSettingsWindow window (&mc, true);
    using W = CustomSettingsWindow;

    auto& automation = mc.getMidiControllerAutomationHandler();
    // A mapping is made in two steps: the target is put forward first, and the controller that
    // arrives next, here number 7, completes it.
    automation.setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0 });
    ASSERT_TRUE (automation.completeMidiLearn ({ -1, 7 }));
    // Gives the button something to clear. Without a mapping the checks after the click would pass
    // on their own.
    ASSERT_TRUE (automation.hasActiveMappings());

    // triggerClick only posts the click. The button acts when the messages are dispatched, so each
    // click here is followed by a dispatch.
    window.getButton (W::ClearMidiCC)->triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (automation.hasActiveMappings());
    EXPECT_EQ (automation.getIndexOfFirstMapping (1, 7), -1);

    // The debug log starts and stops.
    auto& logger = mc.getDebugLogger();
    ASSERT_FALSE (logger.isLogging());
    // One button does both: the first click starts the log and the second stops it.
    window.getButton (W::DebugMode)->triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (logger.isLogging());
    window.getButton (W::DebugMode)->triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (logger.isLogging());

    // A chosen folder becomes the sample folder; a file or a cancelled choice changes nothing.
    const auto before = FrontendHandler::getSampleFolder();
    TemporaryFolder chosen;
    // The file is really written to disk, so that it is refused for being a file and not for being
    // absent.
    const auto notAFolder = chosen.getFolder().getChildFile ("samples.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("no folder"));

    // Both refusals come before the accepted folder, so the sample folder must still be the one
    // from the start.
    for (const auto& refused : { notAFolder, juce::File() })
    {
        dialogs.folder = refused;
        window.getButton (W::SampleLocation)->triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (FrontendHandler::getSampleFolder(), before) << refused.getFullPathName();
    }

    dialogs.folder = chosen.getFolder();
    window.getButton (W::SampleLocation)->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (FrontendHandler::getSampleFolder(), chosen.getFolder());
    // Only the first title is compared, although the chooser opens three times.
    EXPECT_EQ (dialogs.titles[0], "Select new Sample folder");

    // The sample folder is reached through static functions and belongs to no controller. Left as
    // it is, it would point later tests in this process to a temporary folder.
    FrontendHandler::setSampleFolder (before);
}

TEST_F (CustomSettingsWindowTest, HiddenRowsMoveTheRowsBelowThemUp)
{
    using W = CustomSettingsWindow;

    // The y positions are those in the window, and -1 marks a row that must not be shown.
    struct Case { const char* name; std::vector<W::Row> hidden; int clearY, relocateY, pathY, debugY; };

    // Rows are 40 pixels apart, so nine selectors end at 10 + 9 * 40 = 370. Hiding three moves
    // everything up by 120, to 250. The sample folder takes two rows, its button and the path
    // below it, so hiding it moves the debug button from 490 to 410.
    const Case cases[] = {
        // Nine selectors (OpenGL hidden) from y 10: the buttons start at 370.
        { "as built", {}, 370, 410, 450, 490 },
        { "no MIDI CC button", { W::ClearMidiCC }, -1, 370, 410, 450 },
        { "no sample folder", { W::SampleLocation }, 370, -1, -1, 410 },
        { "three selectors fewer", { W::Driver, W::Device, W::Output }, 250, 290, 330, 370 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CustomSettingsWindow window (&mc, true);
        // Done before any row is hidden. No resize follows, so setRowVisible has to lay out the
        // window again by itself.
        window.setSize (320, 600);

        for (const auto row : c.hidden)
            window.setRowVisible (row, false);

        // For a hidden button only the visibility is checked, as its old bounds do not matter. A
        // shown one is 300 wide, the window's 320 less 10 on each side.
        const auto check = [] (juce::Component& b, int y)
        {
            EXPECT_EQ (b.isVisible(), y >= 0) << b.getName();

            if (y >= 0)
            {
                EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (10, y, 300, 30)) << b.getName();
            }
        };

        check (*window.getButton (W::ClearMidiCC), c.clearY);
        check (*window.getButton (W::SampleLocation), c.relocateY);
        check (*window.getButton (W::DebugMode), c.debugY);
        // The area for the path has to become empty together with its button, or the window would
        // still reserve room for it.
        EXPECT_EQ (window.getSampleFolderTextArea(), c.pathY >= 0 ? juce::Rectangle<int> (10, c.pathY, 300, 30) : juce::Rectangle<int>());

        // The first shown selector is at the top, half the width, right of its label.
        const auto first = c.hidden.empty() || c.hidden[0] != W::Driver ? W::Driver : W::BufferSize;
        // The selector is 160 wide, half of 320, and ends at 300. When the first three rows are
        // hidden, BufferSize has to take exactly this place.
        EXPECT_EQ (window.getComboBox (first)->getBounds(), juce::Rectangle<int> (140, 10, 160, 30));
    }
}

TEST_F (CustomSettingsWindowTest, ThePanelShowsEveryRowUnlessItsLayoutSaysOtherwise)
{
    // Registers the panels, so that a tile can build its content from the type name in the layout.
    // It has to come before the tile is made.
    ProcessorPanels::installInterfaceCreators();

    struct Case { const char* layout; int height; bool openGl, clear; juce::StringArray zoom; };

    // Ten selectors of 40 from y 10, then three buttons and the path, the last one 30 high, end at
    // 560. Turning off OpenGL and the MIDI CC button removes two rows of 40 and gives 480.
    const Case cases[] = {
        { R"({"Type": "CustomSettings"})", 560, true, true, { "50%", "75%", "100%", "125%", "150%", "200%" } },
        { R"({"Type": "CustomSettings", "UseOpenGL": false, "ClearMidiCC": false, "ScaleFactorList": [1.0, 1.5]})",
          480, false, false, { "100%", "150%" } },
        // Entries that are no factors are left out of the list.
        { R"({"Type": "CustomSettings", "ScaleFactorList": [2.0, "big", -1, null]})", 560, true, true, { "200%" } },
        // Whole percentages of factors that double precision holds only nearly.
        { R"({"Type": "CustomSettings", "ScaleFactorList": [1.15, 0.29, 0.57, 1.1]})", 560, true, true, { "115%", "29%", "57%", "110%" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);
        FloatingTile panelTile (&mc, nullptr, json (c.layout));
        panelTile.setSize (400, 300);
        auto* panel = panelOf<CustomSettingsWindowPanel> (&panelTile);
        // Stops the test if the tile built some other content, because the panel is used through
        // this pointer from here on.
        ASSERT_NE (panel, nullptr);
        EXPECT_FALSE (panelTile.showTitle());

        auto& window = panel->getWindow();
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (window.isRowVisible (CustomSettingsWindow::UseOpenGL), c.openGl);
        // The row's flag and the component are checked separately, since a flag alone does not
        // prove that the selector was hidden.
        EXPECT_EQ (window.getComboBox (CustomSettingsWindow::UseOpenGL)->isVisible(), c.openGl);
        EXPECT_EQ (window.getButton (CustomSettingsWindow::ClearMidiCC)->isVisible(), c.clear);
        // 1.15 * 100 is slightly less than 115 in double precision. Cutting off the fraction would
        // give 114%, so the texts need rounding.
        EXPECT_EQ (customSettingsWindowTest::itemTextsOf (*window.getComboBox (CustomSettingsWindow::ScaleFactor)), c.zoom);

        // The window scrolls in the viewport 5 pixels inside the panel, as wide as the tile's
        // content less 5 and the scroll bar.
        EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (5, 5, 390, 290));
        EXPECT_EQ (panel->getViewport().getViewedComponent(), &window);
        EXPECT_EQ (panelTile.getContentBounds().getWidth(), 400);
        EXPECT_EQ (window.getWidth(), 400 - 5 - panel->getViewport().getScrollBarThickness());

        // Every row and the list are written back, whatever their value.
        const auto written = panel->toDynamicObject();
        // Only the end is compared, because the properties of the base class are written before
        // these.
        EXPECT_TRUE (keysOf (written).endsWith ("Driver,Device,Output,BufferSize,SampleRate,GlobalBPM,StreamingMode,ScaleFactor,"
                                                "VoiceAmountMultiplier,ClearMidiCC,SampleLocation,DebugMode,UseOpenGL,ScaleFactorList"))
            << keysOf (written);
        EXPECT_EQ ((bool) written["UseOpenGL"], c.openGl);
        // The list is written as it was accepted: [2.0, "big", -1, null] comes back with one
        // entry.
        EXPECT_EQ (written["ScaleFactorList"].size(), c.zoom.size());
    }
}

TEST_F (CustomSettingsWindowTest, ThePanelKeepsTheBaseCountOfDefaultablePropertiesAndAnswersItsOwnByIndex)
{
    ProcessorPanels::installInterfaceCreators();

    FloatingTile panelTile (&mc, nullptr, json (R"({"Type": "CustomSettings"})"));
    // Held as the base class, so the calls below go through the interface that every panel shares.
    FloatingTileContent* content = panelOf<CustomSettingsWindowPanel> (&panelTile);
    ASSERT_NE (content, nullptr);

    // The count stays at the seven base properties, although the panel answers indices up to 20. A
    // loop over this count does not reach the panel's own ones.
    EXPECT_EQ (content->getNumDefaultableProperties(), 7);

    // Seven base properties at 0 to 6, then fourteen of the panel at 7 to 20. This order is not
    // the one used for writing: here ScaleFactor and UseOpenGL come before StreamingMode. A new
    // row has to be placed in both.
    const juce::StringArray ids { "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize",
                                  "Driver", "Device", "Output", "BufferSize", "SampleRate", "GlobalBPM", "ScaleFactor",
                                  "UseOpenGL", "StreamingMode", "VoiceAmountMultiplier", "ClearMidiCC", "SampleLocation",
                                  "DebugMode", "ScaleFactorList" };

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (content->getDefaultablePropertyId (i).toString(), ids[i]) << i;

    // Indices 7 to 19 are the switches of the rows, each of them on by default. 20 is the list and
    // is checked on its own.
    for (int i = 7; i < 20; ++i)
        EXPECT_EQ (content->getDefaultProperty (i), juce::var (true)) << i;

    // Compared as JSON text, which fixes the order and the values of the six factors in one check.
    EXPECT_EQ (juce::JSON::toString (content->getDefaultProperty (20), true), "[0.5, 0.75, 1.0, 1.25, 1.5, 2.0]");
    // One past the last property gives a null identifier and a void value.
    EXPECT_TRUE (content->getDefaultablePropertyId (21).isNull());
    EXPECT_TRUE (content->getDefaultProperty (21).isVoid());
}

TEST_F (CustomSettingsWindowTest, LooksAsBefore)
{
    ProcessorPanels::installInterfaceCreators();
    // Fixes the entry that the zoom list shows in the picture, whatever factor was set before.
    settings.setGlobalScaleFactor (1.0, juce::dontSendNotification);

    // The path of the sample folder differs from machine to machine: the row is left out.
    FloatingTile panelTile (&mc, nullptr, json (R"({"Type": "CustomSettings", "SampleLocation": false})"));
    // The viewport is 500 - 2 * 5 = 490 high and the window 480, so all of its rows are in the
    // picture without scrolling.
    panelTile.setSize (340, 500);
    auto* panel = panelOf<CustomSettingsWindowPanel> (&panelTile);
    ASSERT_NE (panel, nullptr);
    // The full height of 560 less the two rows of the sample folder. A wrong layout is reported
    // here as a number before any picture is compared.
    ASSERT_EQ (panel->getWindow().getHeight(), 480);

    EXPECT_MATCHES_REFERENCE_IMAGES (panelTile, "custom-settings-panel");
}

} // namespace kobu::test
