// Placeholders (contents from the dialog's creators, components from the state's creator, the
// labelled box without either) and the code editor element.

#include "identifiers/StaticTypefaces.h"
#include "multipage/factory/ui/CodeEditor.h"
#include "multipage/factory/ui/DummyContent.h"
#include "multipage/factory/ui/Placeholder.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace placeholderTests
{
    using DefaultPlaceholder = factory::Placeholder<factory::DummyContent>;

    // A dialog whose first page holds the given children and whose second page is an empty list,
    // there so that navigate has somewhere to go. Both arguments are JSON text pasted into the
    // description: children is a comma-separated run of objects, globalState one whole object.
    // Pages are not built here. A test sets its creators first and then calls refreshCurrentPage.
    struct PageFixture
    {
        explicit PageFixture (const juce::String& children, const juce::String& globalState = "{}")
            : description (juce::JSON::parse (R"({"GlobalState": )" + globalState + R"(, "Children": [{"Type": "List", "Children": [)"
                                              + children + R"(]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            dialog->loadStyleFromLayoutData();
        }

        ~PageFixture()
        {
            // The dialog refers to the state, so it is destroyed before the state shuts down.
            dialog.reset();
            state->shutDown();
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    /** A content that embedding code might register: it counts its set-up and fails its check
        until it is told the user is done.
    */
    struct LicenceContent : public juce::Component,
                            public PlaceholderContentBase
    {
        using PlaceholderContentBase::PlaceholderContentBase;

        void postInit() override                                    { ++initialised; }
        // The message of a failed check ends up as the help text of the placeholder around this
        // content, and the page is not left.
        juce::Result checkGlobalState (juce::var) override
        {
            return accepted ? juce::Result::ok() : juce::Result::fail ("Please accept the licence");
        }

        int initialised = 0;
        bool accepted = false;
    };
}

using placeholderTests::PageFixture;

TEST (MultipagePlaceholder, ARegisteredContentTakesPartInThePage)
{
    PageFixture f (R"({"Type": "Placeholder", "ID": "p", "ContentType": "Licence"})");
    // This entry has no function to call, so the lookup has to go by the name and pass over it to
    // reach "Licence".
    f.dialog->placeholderCreators.push_back ({ "Other", nullptr });
    f.dialog->placeholderCreators.push_back ({ "Licence", [] (Dialog& d, const juce::var& info) -> PlaceholderContentBase*
                                                          { return new placeholderTests::LicenceContent (d, info); } });
    // Creators are asked while the page is built, so they have to be registered before this call.
    f.dialog->refreshCurrentPage();

    // DummyContent in the placeholder's type is the fallback. The placeholder keeps this type when
    // a registered creator supplies the content.
    auto* p = dynamic_cast<placeholderTests::DefaultPlaceholder*> (f.dialog->findPageBaseForID ("p"));
    ASSERT_NE (p, nullptr);
    auto* licence = dynamic_cast<placeholderTests::LicenceContent*> (p->content.get());
    ASSERT_NE (licence, nullptr);
    EXPECT_EQ (licence->initialised, 1);
    EXPECT_EQ (licence->getParentComponent(), p);

    f.dialog->navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 0) << "the content's check keeps the page";
    EXPECT_EQ (p->getModalHelpText(), "Please accept the licence");

    // The content survived the refused attempt, so the flag set on the same object lets the next
    // one through, from index 0 to 1.
    licence->accepted = true;
    f.dialog->navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 1);
}

TEST (MultipagePlaceholder, WithoutACreatorTheStateMayGiveAComponent)
{
    {
        PageFixture f (R"({"Type": "Placeholder", "ID": "p", "ContentType": "Preview"})");
        f.dialog->refreshCurrentPage();
        auto* p = dynamic_cast<placeholderTests::DefaultPlaceholder*> (f.dialog->findPageBaseForID ("p"));
        ASSERT_NE (p, nullptr);
        auto* dummy = dynamic_cast<factory::DummyContent*> (p->content.get());
        ASSERT_NE (dummy, nullptr);
        EXPECT_EQ (dummy->contentType, "Preview");
        EXPECT_EQ (dummy->contentComponent, nullptr);
        EXPECT_GE (p->getHeight(), 32);

        // The labelled box: a white frame around a translucent fill.
        const auto image = kobu::test::paintIntoImage (*dummy);
        // Looks at the top row of pixels alone, where the upper edge of the frame lies.
        EXPECT_GT (kobu::test::maxBrightness (image, { 0, 0, image.getWidth(), 1 }), 0.6f);
        EXPECT_EQ (p->check (f.state->globalState).getErrorMessage(), "");

        // The fill first, then the label in the embedded monospaced face at 14, in the frame's
        // colour, under JUCE's own look-and-feel as under the product's.
        kobu::test::RecordingGraphics recording (dummy->getWidth(), dummy->getHeight());
        dummy->paint (recording.get());
        const auto& fills = recording.getFills();
        ASSERT_FALSE (fills.empty());
        // 0x1a is 26 of 255, about a tenth opaque. The cast selects the withAlpha overload that
        // takes 0 to 255; a plain int would be ambiguous between that one and the float overload.
        EXPECT_EQ (fills.front().getFirstColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        EXPECT_EQ (fills.front().bounds, dummy->getLocalBounds().toFloat());

        juce::String drawn;

        for (const auto& fill : fills)
        {
            // The box's fill and frame are recorded beside the label, and only glyphs carry a font
            // to check.
            if (fill.kind != kobu::test::RecordedFill::Kind::glyph)
                continue;

            // The record is used to count glyphs, not to read them, so any one character per glyph
            // will do.
            drawn << "x";
            // Compares the typeface itself and not its name, so a font of the same family
            // installed on the machine would not pass.
            EXPECT_EQ (fill.font.getTypefacePtr(), StaticTypefaces::findByFamilyName ("Menlo", false));
            EXPECT_FLOAT_EQ (fill.font.getHeight(), 14.0f);
            EXPECT_FALSE (fill.font.isBold() || fill.font.isItalic());
            EXPECT_EQ (fill.getFirstColour(), juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        }

        // The label's letters without its spaces number 11 + 3 + 7 = 21. A lower bound leaves room
        // for glyphs recorded for the spaces.
        EXPECT_GE (drawn.length(), juce::String ("PlaceholderforPreview").length()) << "the label is drawn";
    }

    PageFixture f (R"({"Type": "Placeholder", "ID": "p", "ContentType": "Preview"})");
    juce::StringArray asked;
    // The test does not delete the label it creates here; the content holds it in
    // contentComponent. Like the dialog's creators, this has to be set before the page is built.
    f.state->placeholderComponentCreator = [&] (const juce::String& type) -> juce::Component*
    {
        asked.add (type);
        return new juce::Label ({}, "preview");
    };
    f.dialog->refreshCurrentPage();

    auto* p = dynamic_cast<placeholderTests::DefaultPlaceholder*> (f.dialog->findPageBaseForID ("p"));
    ASSERT_NE (p, nullptr);
    auto* dummy = dynamic_cast<factory::DummyContent*> (p->content.get());
    ASSERT_NE (dummy, nullptr);
    // One entry means that the creator was asked once, with the "ContentType" of the placeholder.
    EXPECT_EQ (asked, juce::StringArray ({ "Preview" }));
    ASSERT_NE (dynamic_cast<juce::Label*> (dummy->contentComponent.get()), nullptr);
    EXPECT_EQ (dummy->contentComponent->getBounds(), dummy->getLocalBounds()) << "the component fills the content";
}

TEST (MultipageCodeEditor, ShowsAndStoresTheWholeTextButKeepsThePage)
{
    // The state has a value under the editor's ID from the start, which the editor has to show
    // when its page is built.
    PageFixture f (R"({"Type": "CodeEditor", "ID": "code", "Text": "Script", "Syntax": "JavaScript"})",
                   R"({"code": "Console.print(1);"})");
    f.dialog->refreshCurrentPage();

    auto* editor = dynamic_cast<factory::CodeEditor*> (f.dialog->findPageBaseForID ("code"));
    ASSERT_NE (editor, nullptr);
    auto& inner = editor->getEditorType();
    EXPECT_EQ (inner.document.getAllContent(), "Console.print(1);");
    EXPECT_EQ (inner.syntax, "JavaScript");
    EXPECT_EQ (f.state->getGlobalProperty ("code").toString(), "Console.print(1);") << "showing writes nothing new";

    // An edit of the document reaches the state at once, without a check or a page change.
    inner.document.insertText (0, "// hi\n");
    EXPECT_EQ (f.state->getGlobalProperty ("code").toString(), "// hi\nConsole.print(1);");

    // The check stores the text and fails: the page stays and says why.
    f.state->setGlobalProperty ("code", juce::var());
    // The stored value was emptied just before while the document kept its text, so the text found
    // in the state below can only come from the check that navigate runs.
    f.dialog->navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 0) << "a page with a code editor cannot be left yet";
    EXPECT_EQ (editor->getModalHelpText(), "not implemented");
    EXPECT_EQ (f.state->getGlobalProperty ("code").toString(), "// hi\nConsole.print(1);") << "the check wrote the text";
}

} // namespace kobu::multipage::test
