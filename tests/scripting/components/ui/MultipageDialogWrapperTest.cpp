// The widget of a script multi-page dialog: the backdrop that hosts the dialog while it is
// shown, its style-sheet choice, a click on the darkened area, a damaged data file shown as
// an error, and the element types that the script sees against the dialog's factory.

#include "WrapperTestHelpers.h"

#include "markdown/MarkdownLayout.h"
#include "multipage/Asset.h"
#include "multipage/ui/DialogModalHelp.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/Factory.h"
#include "multipage/factory/ui/BackgroundTask.h"
#include "multipage/factory/ui/TextInput.h"
#include "scripting/components/MultipageDialogDataFile.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ui/MultipageDialogWrapper.h"
#include "scripting/components/ui/ScriptDialogStyleSheets.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/objects/ScriptFile.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/Parser.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::MultipageDialogWrapper;
using ScriptMultipageDialog = ScriptingApi::Content::ScriptMultipageDialog;
using Backdrop = ScriptMultipageDialog::Backdrop;

/** The first component of the class below the parent, depth first. */
template <typename ComponentClass>
ComponentClass* findDescendant (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentClass*> (c))
            return found;

        if (auto* found = findDescendant<ComponentClass> (*c))
            return found;
    }

    return nullptr;
}

/** Every component of the class below the parent, depth first. */
template <typename ComponentClass>
std::vector<ComponentClass*> findDescendants (juce::Component& parent)
{
    std::vector<ComponentClass*> found;

    for (auto* c : parent.getChildren())
    {
        if (auto* match = dynamic_cast<ComponentClass*> (c))
            found.push_back (match);

        const auto below = findDescendants<ComponentClass> (*c);
        found.insert (found.end(), below.begin(), below.end());
    }

    return found;
}

class MultipageDialogWrapperTest : public WrapperTest
{
protected:
    Backdrop* backdrop()            { return widgetOf<MultipageDialogWrapper> ("D", &MultipageDialogWrapper::getBackdrop); }
    ScriptMultipageDialog* dialog() { return dynamic_cast<ScriptMultipageDialog*> (component ("D")); }

    void buildDialog (const juce::String& statements = {})
    {
        build ("const var D = Content.addMultipageDialog(\"D\", 0, 0);\n"
               "D.set(\"text\", \"Setup\");\n"
               "var page = D.addPage();\n"
               "D.add(page, D.types.SimpleText, { \"Text\": \"Choose a name for the sound.\" });\n"
               "D.add(page, D.types.TextInput, { \"ID\": \"name\", \"Text\": \"Name\" });\n" + statements);
    }
};

TEST (ScriptDialogStyleSheets, EachChoiceStartsWithTheBaseSheetAndEndsWithTheStyle)
{
    const juce::String base (ScriptDialogStyleSheets::getBaseSheet());
    const juce::String style ("#title { color: red; }");

    EXPECT_EQ (ScriptDialogStyleSheets::getCode ("None", style), base + "\n" + style) << "the base sheet and the style only";

    for (const auto& name : ScriptDialogStyleSheets::getNames())
    {
        const auto code = ScriptDialogStyleSheets::getCode (name, style);
        EXPECT_TRUE (code.startsWith (base)) << name;
        EXPECT_TRUE (code.endsWith (style)) << name;

        simple_css::Parser parser (code);
        const auto r = parser.parse();
        EXPECT_TRUE (r.wasOk()) << name << ": " << r.getErrorMessage();
    }

    const auto dark = ScriptDialogStyleSheets::getCode ("Dark", {});
    const auto bright = ScriptDialogStyleSheets::getCode ("Bright", {});
    EXPECT_TRUE (bright.startsWith (dark.trimEnd())) << "the bright sheet recolours the dark one after it";
    EXPECT_TRUE (bright.contains ("#cccccf"));
    EXPECT_FALSE (dark.contains ("#cccccf"));

    for (auto* unknown : { "dark", "", "Light" })
        EXPECT_TRUE (ScriptDialogStyleSheets::getCode (unknown, style).isEmpty()) << unknown;
}

TEST (ScriptDialogStyleSheets, AnAssetReferenceUsesTheAssetsText)
{
    multipage::State::Ptr state (new multipage::State (juce::var()));
    multipage::Asset::Ptr css (new multipage::Asset (multipage::Asset::Type::Stylesheet));
    css->id = "theme";
    css->data = juce::MemoryBlock ("body { color: blue; }", 21);
    state->assets.add (css);

    EXPECT_EQ (Backdrop::createStyleSheetCode ("${theme}", "p {}", state.get()), "body { color: blue; }\np {}");
    EXPECT_TRUE (Backdrop::createStyleSheetCode ("${other}", "p {}", state.get()).isEmpty()) << "no such asset: no sheet";
    EXPECT_EQ (Backdrop::createStyleSheetCode ("None", "p {}", state.get()), ScriptDialogStyleSheets::getCode ("None", "p {}"));
    state->shutDown();
}

TEST (ScriptDialogStyleSheets, TheScriptSeesTheFactorysElementTypesInItsOrder)
{
    multipage::Factory factory;
    juce::StringArray names;

    for (const auto& item : factory.getItems())
        names.addIfNotAlreadyThere (item.id.toString());

    EXPECT_EQ (ScriptMultipageDialog::getElementTypeNames().joinIntoString (" "), names.joinIntoString (" "));
}

TEST_F (MultipageDialogWrapperTest, TheBackdropHostsTheDialogWhileItIsShown)
{
    buildDialog();
    auto* b = backdrop();
    ASSERT_NE (b, nullptr) << "the registry makes a dialog wrapper";
    EXPECT_EQ (b->getDialog(), nullptr) << "hidden: nothing";

    ASSERT_TRUE (run ("D.show(false);").wasOk());
    dispatchPendingMessages();
    deliverPropertyChanges();

    ASSERT_NE (b->getDialog(), nullptr);
    EXPECT_TRUE (b->isVisible());
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (0, 0, 600, 500));
    EXPECT_EQ (b->getDialog()->getBounds(), juce::Rectangle<int> (50, 50, 500, 400)) << "centred at DialogWidth x DialogHeight";
    EXPECT_TRUE (b->getStyleSheetCode().startsWith (ScriptDialogStyleSheets::getBaseSheet()));
    EXPECT_TRUE (b->closesOnBackgroundClick());

    // The markdown style starts from the default one; the component's colours come in as the
    // numbers that the dialog reads.
    const MarkdownLayout::StyleData defaults;
    EXPECT_EQ (b->getDialog()->getStyleData().textColour, juce::Colour (0xffffffff));
    EXPECT_EQ (b->getDialog()->getStyleData().headlineColour, juce::Colour (0xff90ffb1));
    EXPECT_EQ (b->getDialog()->getStyleData().linkColour, defaults.linkColour);
    EXPECT_EQ (b->getDialog()->getStyleData().fontSize, 16.0f);

    EXPECT_MATCHES_REFERENCE_IMAGES (*b, "multipage-dialog-backdrop");

    // A changed size rebuilds the shown dialog; a property the dialog does not read does not.
    auto* first = b->getDialog();
    ASSERT_TRUE (run ("D.set(\"EnableConsoleOutput\", true);").wasOk());
    dispatchPendingMessages();
    EXPECT_EQ (b->getDialog(), first);

    ASSERT_TRUE (run ("D.set(\"DialogWidth\", 300);").wasOk());
    dispatchPendingMessages();
    ASSERT_NE (b->getDialog(), nullptr);
    EXPECT_EQ (b->getDialog()->getWidth(), 300);

    // The monolith is written while the dialog is shown (its description) and after it closed.
    juce::Result r = juce::Result::ok();
    const auto shownMonolith = script->getScriptEngine()->evaluate ("D.exportAsMonolith(0)", &r).toString();
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_GT (shownMonolith.upToFirstOccurrenceOf (".", false, false).getIntValue(), 0) << shownMonolith;

    auto* d = dialog();
    ASSERT_NE (d, nullptr);
    ASSERT_TRUE (run ("D.cancel();").wasOk());
    dispatchPendingMessages();
    EXPECT_EQ (b->getDialog(), nullptr);
    EXPECT_FALSE ((bool) d->getPropertyValue ("visible"));

    const auto hiddenMonolith = script->getScriptEngine()->evaluate ("D.exportAsMonolith(0)", &r).toString();
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_GT (hiddenMonolith.upToFirstOccurrenceOf (".", false, false).getIntValue(), 0) << hiddenMonolith;
}

TEST_F (MultipageDialogWrapperTest, AClickOnTheDarkenedAreaClosesUnlessClosingIsConfirmed)
{
    struct Case { bool confirmClose; bool closes; };

    const Case cases[] = { { false, true }, { true, false } };

    for (const auto& c : cases)
    {
        buildDialog (juce::String ("D.set(\"ConfirmClose\", ") + (c.confirmClose ? "true" : "false") + ");\nD.show(false);");
        dispatchPendingMessages();

        auto* b = backdrop();
        ASSERT_NE (b, nullptr);
        ASSERT_NE (b->getDialog(), nullptr);

        auto* d = dialog();
        ASSERT_NE (d, nullptr);

        b->mouseDown (mouseEventOn (*b, { 5.0f, 5.0f }));
        dispatchPendingMessages();

        EXPECT_EQ (b->getDialog() == nullptr, c.closes) << c.confirmClose;
        EXPECT_EQ (d->getLastMessage() == ScriptMultipageDialog::BackdropMessage::close, c.closes) << c.confirmClose;
        shown.reset();
    }
}

TEST_F (MultipageDialogWrapperTest, ADataFileReplacesThePagesAndADamagedOneShowsItsError)
{
    TemporaryFolder folder;
    const auto good = folder.getChildFile ("good.dat");
    const auto bad = folder.getChildFile ("bad.dat");

    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [{"Type": "SimpleText", "Text": "From the file"}]}]})");
    const auto bytes = MultipageDialogDataFile::createFileData (description);
    ASSERT_TRUE (good.replaceWithData (bytes.getData(), bytes.getSize()));

    // The stated length is far beyond what the file holds.
    juce::MemoryBlock damaged (bytes);
    const juce::int64 huge = (juce::int64) 1 << 40;
    damaged.copyFrom (&huge, 4, 8);
    ASSERT_TRUE (bad.replaceWithData (damaged.getData(), damaged.getSize()));

    buildDialog();
    auto* b = backdrop();
    ASSERT_NE (b, nullptr);
    auto* d = dialog();
    ASSERT_NE (d, nullptr);

    d->loadFromDataFile (ScriptingObjects::ScriptFile::create (script, good));
    d->show (false);
    dispatchPendingMessages();

    ASSERT_NE (b->getDialog(), nullptr);
    EXPECT_EQ (b->getDialog()->getPageInfos().size(), 1);
    EXPECT_EQ (b->getDialog()->getProperties()["Header"].toString(), "Setup") << "the component's text is the header";

    d->loadFromDataFile (ScriptingObjects::ScriptFile::create (script, bad));
    d->show (false);
    dispatchPendingMessages();

    EXPECT_EQ (b->getDialog(), nullptr);
    EXPECT_TRUE (b->getErrorMessage().contains ("Failed to read")) << b->getErrorMessage();
}

TEST_F (MultipageDialogWrapperTest, AChangedElementPropertyBuildsAgainOnlyWhatItNeeds)
{
    buildDialog ("D.show(false);");
    dispatchPendingMessages();

    auto* b = backdrop();
    ASSERT_NE (b, nullptr);
    ASSERT_NE (b->getDialog(), nullptr);
    auto* d = dialog();
    ASSERT_NE (d, nullptr);

    struct Case { const char* property; juce::var value; bool elementKept; bool pageKept; };

    // The input is element 2 (after the page and the text).
    const Case cases[] = {
        { "Text", "Your name", true, true },
        { "Style", "color: red;", true, true },
        { "Visibility", "Default", false, true },
        { "Required", true, false, false },
    };

    for (const auto& c : cases)
    {
        auto* dialogComponent = b->getDialog();
        const auto element = d->getElements()[2];
        auto* before = dialogComponent->findPageBaseForInfoObject (element);
        auto* pageBefore = dialogComponent->currentPage.get();
        ASSERT_NE (before, nullptr) << c.property;

        const juce::WeakReference<multipage::Dialog::PageBase> weakBefore (before);
        d->setElementProperty (2, c.property, c.value);
        dispatchPendingMessages();

        EXPECT_EQ (d->getElements()[2][juce::Identifier (c.property)].toString(), c.value.toString()) << c.property;
        EXPECT_EQ (weakBefore.get() != nullptr && dialogComponent->findPageBaseForInfoObject (element) == before, c.elementKept) << c.property;
        EXPECT_EQ (dialogComponent->currentPage.get() == pageBefore, c.pageKept) << c.property;
    }
}

// A value that the script sets shows in its own input at once; the rest of the page stays as the
// user has it (the input being typed into keeps its editor, and with it the caret and focus).
TEST_F (MultipageDialogWrapperTest, ASetValueShowsInItsInputAndLeavesTheRestOfThePage)
{
    buildDialog ("D.add(page, D.types.TextInput, { \"ID\": \"city\", \"Text\": \"City\" });\n"
                 "D.show(false);");
    dispatchPendingMessages();

    auto* b = backdrop();
    auto* d = dialog();
    ASSERT_NE (b, nullptr);
    ASSERT_NE (d, nullptr);
    auto* dialogComponent = b->getDialog();
    ASSERT_NE (dialogComponent, nullptr);

    // The name input is element 2, the city input element 3.
    auto* name = dynamic_cast<multipage::factory::TextInput*> (dialogComponent->findPageBaseForInfoObject (d->getElements()[2]));
    auto* city = dynamic_cast<multipage::factory::TextInput*> (dialogComponent->findPageBaseForInfoObject (d->getElements()[3]));
    ASSERT_NE (name, nullptr);
    ASSERT_NE (city, nullptr);

    const juce::WeakReference<multipage::Dialog::PageBase> weakName (name), weakCity (city);
    const juce::Component::SafePointer<juce::TextEditor> nameEditor (&name->getEditor());
    auto* pageBefore = dialogComponent->currentPage.get();

    nameEditor->setText ("Ann", true);

    ASSERT_TRUE (run ("D.setElementValue(3, \"Oslo\");").wasOk());
    dispatchPendingMessages();

    EXPECT_EQ (d->getState()["city"].toString(), "Oslo");
    EXPECT_EQ (d->getState()["name"].toString(), "Ann");
    EXPECT_EQ (dialogComponent->currentPage.get(), pageBefore) << "the page is not built again";
    ASSERT_NE (weakCity.get(), nullptr) << "the city input is the one shown before";
    EXPECT_EQ (city->getEditor().getText(), "Oslo");
    ASSERT_NE (weakName.get(), nullptr);
    ASSERT_NE (nameEditor.getComponent(), nullptr);
    EXPECT_EQ (nameEditor->getText(), "Ann");
}

// A script on a background task rebuilds the shown dialog (a new size) and then moves it on to
// the next page: the page change reaches the rebuilt dialog, which shows the second page. Had
// it reached the dialog being replaced, the check of the first page (an empty required name)
// would have kept the rebuilt one on the first page.
TEST_F (MultipageDialogWrapperTest, AWorkerThatRebuildsTheDialogAndThenNavigatesShowsTheTargetPage)
{
    build ("const var D = Content.addMultipageDialog(\"D\", 0, 0);\n"
           "var first = D.addPage();\n"
           "D.add(first, D.types.TextInput, { \"ID\": \"name\", \"Text\": \"Name\", \"Required\": true });\n"
           "var second = D.addPage();\n"
           "D.add(second, D.types.SimpleText, { \"Text\": \"Ready.\" });\n"
           "D.show(false);\n"
           "var task = Engine.createBackgroundTask(\"worker\");\n"
           "function work(t) {\n"
           "  D.set(\"DialogWidth\", 300);\n"
           "  D.navigate(1, true);\n"
           "  t.setStatusMessage(\"moved\");\n"
           "}\n");
    dispatchPendingMessages();

    auto* b = backdrop();
    auto* d = dialog();
    ASSERT_NE (b, nullptr);
    ASSERT_NE (d, nullptr);
    ASSERT_NE (b->getDialog(), nullptr);
    const auto readyText = d->getElements()[3];

    using ScriptingObjects::ScriptBackgroundTask;
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    // The worker is done before the message thread handles what it sent and posted.
    run ("task.callOnBackgroundThread(work);");
    ASSERT_TRUE (waitUntil ("the worker to navigate", [&] { return task->getStatusMessage() == "moved"; }));

    const auto showsSecondPage = [&]
    {
        auto* shown = b->getDialog();
        return shown != nullptr && shown->getWidth() == 300 && shown->findPageBaseForInfoObject (readyText) != nullptr;
    };

    ASSERT_TRUE (runPostedMessagesUntil ("the rebuilt dialog to show the second page", showsSecondPage));

    // Nothing that was still waiting takes it back.
    dispatchPendingMessages();
    EXPECT_TRUE (showsSecondPage());
}

/** Whether a progress bar is painted filled to its end: the pixels at a tenth and at nine
    tenths of its width agree in the row.
*/
::testing::AssertionResult isPaintedFull (juce::ProgressBar& bar, int row)
{
    const auto image = paintAtScale (bar, 1.0f);

    if (image.getPixelAt (image.getWidth() / 10, row) == image.getPixelAt (image.getWidth() * 9 / 10, row))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "not filled to its end";
}

/** Whether a progress bar is painted filled half way, and no further, and has stopped moving:
    the pixels at a tenth and at nineteen fortieths of its width agree in the row, the one at
    twenty-one fortieths differs, and the bar looks as it did at least 100 ms before. A bar that
    climbs towards its value step by step is half way only once it has arrived (at 42 and at
    47 % a coarser probe already read it as half way).
*/
struct HalfWayProbe
{
    bool operator() (juce::ProgressBar& bar, int row)
    {
        const auto image = paintAtScale (bar, 1.0f);
        const auto filled = image.getPixelAt (image.getWidth() / 10, row);
        const auto halfWay = image.getPixelAt (image.getWidth() * 19 / 40, row) == filled
                          && image.getPixelAt (image.getWidth() * 21 / 40, row) != filled;

        const auto now = juce::Time::getMillisecondCounter();

        if (! halfWay || ! last.isValid() || ! haveSamePixels (image, last))
        {
            last = image.createCopy();
            lastChange = now;
            return false;
        }

        return now - lastChange >= 100;
    }

    juce::Image last;
    juce::uint32 lastChange = 0;
};

// Every part of a dialog that the built-in sheets style, in a dialog that a script builds: the
// step line of the header half way, a fold bar open and one folded, a ticked box, a choice with
// its arrow and a help button, and a task that failed half way (its bar, the error frame with
// its icon and the help popup with its pointer and close button), in four of the themes.
TEST_F (MultipageDialogWrapperTest, TheBuiltInSheetsDrawEveryPartOfTheDialog)
{
    for (auto* sheet : { "Dark", "Bright", "ModalPopup", "Property Editor" })
    {
        SCOPED_TRACE (sheet);

        build (juce::String ("const var D = Content.addMultipageDialog(\"D\", 0, 0);\n"
               "D.set(\"text\", \"Setup\"); D.set(\"StyleSheet\", \"") + sheet + "\");\n"
               "D.set(\"height\", 600); D.set(\"DialogHeight\", 580);\n"
               "D.add(D.addPage(), D.types.SimpleText, { \"Text\": \"Welcome\" });\n"
               "var page = D.addPage();\n"
               "var options = D.add(page, D.types.List, { \"Text\": \"Options\", \"Foldable\": true, \"Folded\": false });\n"
               "var tick = D.add(options, D.types.Button, { \"ID\": \"normalise\", \"Text\": \"Normalise\" });\n"
               "D.add(options, D.types.Choice, { \"ID\": \"rate\", \"Text\": \"Rate\", \"Items\": \"44100\\n48000\", \"Help\": \"The rate of the files.\" });\n"
               "var more = D.add(page, D.types.List, { \"Text\": \"More\", \"Foldable\": true, \"Folded\": true });\n"
               "D.add(more, D.types.SimpleText, { \"Text\": \"Hidden\" });\n"
               "D.add(page, D.types.DummyWait, { \"ID\": \"download\", \"Text\": \"Download\", \"NumTodo\": 3, \"FailIndex\": 1, \"WaitTime\": 4 });\n"
               "D.add(D.addPage(), D.types.SimpleText, { \"Text\": \"Done\" });\n"
               "D.setElementValue(tick, true);\n"
               "D.show(false);");
        shown->setSize (600, 600);
        dispatchPendingMessages();

        auto* b = backdrop();
        ASSERT_NE (b, nullptr);
        ASSERT_NE (b->getDialog(), nullptr);
        ASSERT_TRUE (b->getStyleSheetCode().startsWith (ScriptDialogStyleSheets::getCode (sheet, {}).trimEnd()));

        // A bar moves up to a new value step by step, but jumps to the end and back down at
        // once: after a jump back from the end it shows its value exactly. The step line is
        // full on the last page and half way on the second of three.
        juce::ProgressBar* stepLine = findDescendant<juce::ProgressBar> (*b->getDialog());
        ASSERT_NE (stepLine, nullptr);
        const auto lineRow = 11;    // the fill's row: 10 pixels of margin above the 4 of the track, and 1 more

        ASSERT_TRUE (run ("D.navigate(2, false);").wasOk());
        ASSERT_TRUE (runMessageLoopUntil ("the step line at the end", [&] { return isPaintedFull (*stepLine, lineRow); }));
        ASSERT_TRUE (run ("D.navigate(1, false);").wasOk());
        HalfWayProbe stepLineHalfWay;
        ASSERT_TRUE (runMessageLoopUntil ("the step line half way", [&] { return stepLineHalfWay (*stepLine, lineRow); }));

        auto* task = findDescendant<multipage::factory::BackgroundTask> (*b->getDialog());
        ASSERT_NE (task, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the task's failure", [&] { return task->getJob().failed.load() && task->getModalHelpText().isNotEmpty(); }));

        auto& bar = *task->progressBar;
        const auto barRow = bar.getHeight() / 4;
        ASSERT_EQ (task->getJob().progressSlot().load(), 0.5) << "the task stopped half way";
        task->getJob().progressSlot() = 1.0;
        ASSERT_TRUE (runMessageLoopUntil ("the task's bar at the end", [&] { return isPaintedFull (bar, barRow); }));
        task->getJob().progressSlot() = 0.5;
        HalfWayProbe barHalfWay;
        ASSERT_TRUE (runMessageLoopUntil ("the task's bar back half way", [&] { return barHalfWay (bar, barRow); }));

        // A state that a part shows for the first time may start a transition (the knob of a
        // switch slides): painted once, the parts are compared when these have run.
        paintAtScale (*shown, 1.0f);
        ASSERT_TRUE (runMessageLoopUntil ("the transitions", [&] { return b->getDialog()->animator.items.isEmpty(); }));

        auto* help = findDescendant<multipage::Dialog::PageBase::ModalHelp> (*shown);
        ASSERT_NE (help, nullptr);
        EXPECT_EQ (help->closeButton.getBounds(), juce::Rectangle<int> (help->getWidth() - 26, 14, 18, 18)) << "18 pixels in the top right corner";

        // The small parts must match closely, each in its own area: an arrow or an icon is far
        // less than the share of the whole picture that may differ.
        const auto areaOf = [this] (juce::Component& c) { return shown->getLocalArea (&c, c.getLocalBounds()); };
        std::vector<juce::Rectangle<int>> parts { areaOf (*stepLine), areaOf (*task), areaOf (*help).removeFromTop (40).removeFromRight (40),
                                                  areaOf (*help).removeFromTop (12).withSizeKeepingCentre (40, 12) };

        for (auto* button : findDescendants<juce::Button> (*b->getDialog()))
        {
            if (button->getButtonText() == "Options" || button->getButtonText() == "More")
                parts.push_back (areaOf (*button).removeFromLeft (34));    // the fold bar's arrow
            else if (dynamic_cast<juce::ToggleButton*> (button) != nullptr)
                parts.push_back (areaOf (*button).removeFromLeft (45));    // the box or the switch
        }

        for (auto* box : findDescendants<juce::ComboBox> (*b->getDialog()))
            parts.push_back (areaOf (*box).removeFromRight (32));          // the choice's arrow

        ASSERT_EQ (parts.size(), 8u);
        const auto name = "multipage-dialog-sheet-" + juce::String (sheet).removeCharacters (" ").toLowerCase().toStdString();

        for (const auto scale : { 1, 2 })
        {
            ImageTolerance tolerance;
            tolerance.strictShare = 0.01;

            for (const auto& p : parts)
                tolerance.strictAreas.push_back (p * scale);

            EXPECT_TRUE (matchesReferenceImage (paintAtScale (*shown, (float) scale), name + "@" + std::to_string (scale) + "x.png", tolerance))
                << "at scale " << scale;
        }
        shown.reset();
    }
}

// The popup menus of a dialog's choices: an item, the highlighted one and one that opens a
// submenu, which shows the arrow turned to the right.
TEST_F (MultipageDialogWrapperTest, ADialogsPopupMenuMarksASubmenuWithTheArrow)
{
    buildDialog ("D.show(false);");
    dispatchPendingMessages();

    auto* b = backdrop();
    ASSERT_NE (b, nullptr);
    ASSERT_NE (b->getDialog(), nullptr);

    auto& laf = b->getDialog()->getLookAndFeel();
    ASSERT_NE (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&laf), nullptr);

    const juce::PopupMenu submenu;
    juce::PopupMenu::Item plain ("44100"), highlighted ("48000"), opening ("More rates");
    opening.subMenu = std::make_unique<juce::PopupMenu> (submenu);

    juce::Image items (juce::Image::ARGB, 200, 3 * 24, true);

    {
        juce::Graphics g (items);
        laf.drawPopupMenuBackgroundWithOptions (g, items.getWidth(), items.getHeight(), {});

        int y = 0;

        // Each item is painted in its own component, at its own origin.
        for (auto* item : { &plain, &highlighted, &opening })
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin ({ 0, y });
            laf.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 24 }, item == &highlighted, *item, {});
            y += 24;
        }
    }

    EXPECT_TRUE (matchesReferenceImage (items, "multipage-dialog-popup-items.png"));
}

} // namespace kobu::test
