// The widget of a script multi-page dialog: the backdrop that hosts the dialog while it is
// shown, its style-sheet choice, a click on the darkened area, a damaged data file shown as
// an error, and the element types that the script sees against the dialog's factory.

#include "WrapperTestHelpers.h"

#include "multipage/Asset.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/Factory.h"
#include "scripting/components/MultipageDialogDataFile.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ui/MultipageDialogWrapper.h"
#include "scripting/components/ui/ScriptDialogStyleSheets.h"
#include "scripting/objects/ScriptFile.h"
#include "support/TemporaryFolder.h"
#include "ui/css/Parser.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::MultipageDialogWrapper;
using ScriptMultipageDialog = ScriptingApi::Content::ScriptMultipageDialog;
using Backdrop = ScriptMultipageDialog::Backdrop;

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

} // namespace kobu::test
