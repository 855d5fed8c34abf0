// Font assets: looked up by reference, used by the "@font-face" rules of a dialog's style sheet
// and written back as references when the dialog is exported.

#include "identifiers/StaticTypefaces.h"
#include "multipage/factory/ui/SimpleText.h"
#include "multipage/ui/Dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    // The tests need this font installed at this path; the first test asserts that it is there.
    const juce::File serifFile ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");

    /** A description with the serif font as the asset "serif", a text asset "notes" and the
        given keys.
    */
    juce::var describeWithFonts (const juce::String& extraKeys)
    {
        // Assets travel inside the JSON as base64 text, so the font file is read into memory and
        // encoded.
        juce::MemoryBlock font;
        serifFile.loadFileAsData (font);
        // Seven bytes are the characters of the text without its terminating zero.
        juce::MemoryBlock notes ("body {}", 7);

        // Extra keys follow directly after the asset array, so a non-empty argument has to begin
        // with a comma. The brace that closes the object is added here.
        return juce::JSON::parse (R"({"Assets": [{"Type": 2, "ID": "serif", "Data": ")" + font.toBase64Encoding() + R"("},
                                                {"Type": 3, "ID": "notes", "Data": ")" + notes.toBase64Encoding() + R"("}])"
                                  + extraKeys + "}");
    }

    // Loads the description into a state and a dialog, with its style sheet applied and its page
    // built, so that fonts can be queried at once.
    struct FontDialog
    {
        explicit FontDialog (const juce::String& extraKeys)
            : description (describeWithFonts (extraKeys)),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // The style sheet comes before the page, so that its font rules are known when the
            // elements are created.
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();
        }

        ~FontDialog()
        {
            // The dialog refers to the state, so it is destroyed before the shutdown.
            dialog.reset();
            state->shutDown();
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

TEST (MultipageFontAsset, FontsAreLookedUpByReference)
{
    ASSERT_TRUE (serifFile.existsAsFile());
    FontDialog f ({});
    // The regular typeface is the fallback for references that lead to no asset.
    const auto regular = StaticTypefaces::getRegular()->getName();

    // Three outcomes: a font asset gives its typeface at JUCE's default height, an asset that is
    // no font gives JUCE's default typeface at 13, and anything that names no existing asset gives
    // the regular typeface at 13.
    const struct { const char* url; juce::String typeface; float height; } cases[] =
    {
        { "${serif}", "DejaVu Serif", juce::Font().getHeight() },
        { "${notes}", juce::Font (13.0f).getTypefacePtr()->getName(), 13.0f },   // an asset of another type
        { "${missing}", regular, 13.0f },
        { "DejaVu Serif", regular, 13.0f },                            // a plain name is no reference
        { "", regular, 13.0f },
    };

    for (const auto& c : cases)
    {
        const auto font = f.state->loadFont (c.url);
        // Compares the name of the typeface really used, since a Font may carry a placeholder such
        // as the default sans-serif name.
        EXPECT_EQ (font.getTypefacePtr()->getName(), c.typeface) << c.url;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.url;
    }
}

TEST (MultipageFontAsset, AFontFaceRuleUsesTheAsset)
{
    // The same rule appears twice on purpose. "#fancy" selects by element ID, so the second text
    // keeps the default font and serves as the control.
    FontDialog f (R"(, "LayoutData": {"Style": "@font-face { font-family: Fancy; src: url('${serif}'); }
                                                @font-face { font-family: Fancy; src: url('${serif}'); }
                                                #fancy { font-family: Fancy; font-size: 20px; }"},
                      "Children": [{"Type": "List", "Children": [{"Type": "SimpleText", "ID": "fancy", "Text": "Serif"},
                                                                  {"Type": "SimpleText", "ID": "plain", "Text": "Sans"}]}])");

    int fancyEntries = 0;

    // Entries are counted by family name, because a lookup by name would not reveal a second
    // registration.
    for (const auto& [name, font] : f.dialog->css.customFonts)
        if (name == "Fancy")
            ++fancyEntries;

    EXPECT_EQ (fancyEntries, 1) << "two rules for the same family and font register it once";

    // Finds the font that the style sheet gives to the element with this ID. A missing element,
    // child or sheet yields a default Font, so the comparison for "fancy" fails without a null
    // access.
    const auto fontOf = [&] (const juce::String& id)
    {
        auto* element = f.dialog->findPageBaseForID (id);

        if (element == nullptr || element->getNumChildComponents() == 0)
            return juce::Font();

        // The style belongs to the element's first child component and not to the element itself.
        auto sheet = f.dialog->css.getForComponent (element->getChildComponent (0));
        return sheet != nullptr ? sheet->getFont ({}, { 0.0f, 0.0f, 100.0f, 100.0f }) : juce::Font();
    };

    const auto fancy = fontOf ("fancy");
    EXPECT_EQ (fancy.getTypefacePtr()->getName(), "DejaVu Serif");
    EXPECT_FLOAT_EQ (fancy.getHeight(), 20.0f);
    // The custom family must not spread to an element that the rule does not select.
    EXPECT_NE (fontOf ("plain").getTypefacePtr()->getName(), "DejaVu Serif");

    // The rule itself, as painters that look a selector up take it, knows the family too.
    auto rule = f.dialog->css.getSheetForSelector (simple_css::Selector ("#fancy"));
    ASSERT_NE (rule, nullptr);
    EXPECT_EQ (rule->getFont ({}, { 0.0f, 0.0f, 100.0f, 100.0f }).getTypefacePtr()->getName(), "DejaVu Serif");
}

TEST (MultipageFontAsset, TheExportNamesTheFontAsset)
{
    // One reference leads to an asset and the other to none, so the export can be checked for
    // both.
    FontDialog f (R"(, "StyleData": {"Font": "${serif}", "BoldFont": "${missing}", "FontSize": 16})");
    // Makes sure the asset was really loaded; otherwise the export below would have no asset font
    // to name.
    ASSERT_EQ (f.dialog->getStyleData().font.getTypefaceName(), "DejaVu Serif");

    const auto style = f.dialog->exportAsJSON()["StyleData"];
    // The dialog holds a loaded font by now, so the export has to find the asset it came from and
    // write its reference.
    EXPECT_EQ (style["Font"].toString(), "${serif}");
    EXPECT_NE (style["BoldFont"].toString(), "${serif}") << "a font of no asset keeps its name";
}

} // namespace kobu::multipage::test
