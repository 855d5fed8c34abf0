// Fonts, shown texts and justification of a sheet.

#include "CssTestHelpers.h"
#include "frontend/controller/FontRegistry.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::simple_css::test
{

namespace fontTests
{
    // Wraps the declarations in a rule for "p" and returns the sheet built from it, so a test can
    // ask for fonts, texts and justification without a component.
    StyleSheet::Ptr sheetWith (const juce::String& declarations)
    {
        return buildFirstSheet ("p { " + declarations + " }");
    }

    // The area that relative sizes are measured against. Its height counts for the font: a
    // font-size of 50% gives 20, half of 40.
    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 40.0f);

    /** A face that a dialog loads from its assets: made in memory, of a family that no font
        list knows, so a look-up of the family in another style finds only the system's
        fallback font.
    */
    juce::Typeface::Ptr makeAssetFace()
    {
        // Typefaces are reference counted, and the pointer returned below takes over this object.
        auto* asset = new juce::CustomTypeface();
        // The face is declared neither bold nor italic, and "x", its one glyph, is also the
        // default character.
        asset->setCharacteristics ("AssetFace", 0.8f, false, false, 'x');
        juce::Path glyph;
        // The y axis points downwards, so a rectangle from -0.7 to 0 stands on the baseline.
        // Measures are fractions of the font height, and the 0.6 below is the advance to the next
        // glyph.
        glyph.addRectangle (0.0f, -0.7f, 0.5f, 0.7f);
        asset->addGlyph ('x', glyph, 0.6f);
        return juce::Typeface::Ptr (asset);
    }

    /** The dialog's data provider: hands out the face that a font-face rule names. */
    struct Provider : public StyleSheet::Collection::DataProvider
    {
        explicit Provider (const juce::Font& f) : font (f) {}

        // The names from the rule are ignored and the same font is returned for whichever face is
        // asked for, so the address in a test's font-face rule need not exist.
        juce::Font loadFont (const juce::String&, const juce::String&) override  { return font; }
        juce::String importStyleSheet (const juce::String&) override            { return {}; }
        juce::Image loadImage (const juce::String&) override                    { return {}; }

        juce::Font font;
    };

    /** A root whose font-face rules load through that provider, as a dialog's does. */
    struct DialogRoot : public RootComponent
    {
        std::unique_ptr<StyleSheet::Collection::DataProvider> createDataProvider() override
        {
            // The provider gets a copy of the font as it is at this moment. A test therefore has
            // to set the root's font before it calls setCSS.
            return std::make_unique<Provider> (font);
        }

        juce::Font font;
    };
} // namespace fontTests

TEST (CssFontAndText, Fonts)
{
    using namespace fontTests;

    // The kerning is a share of the font height, as JUCE keeps it, and not a number of pixels: 1px
    // at a height of 10 gives 0.1, and 2px at 16 gives 0.125.
    struct Case { const char* css; const char* family; float height; bool bold; bool italic; float scale; float kerning; };

    // Without declarations the font is Lato at 16, and the rows change one or two properties at a
    // time. The boundary for bold lies above 400, as 500 already counts. Oblique is not taken as
    // italic, font-stretch accepts a percentage as well as a factor, and 2em is twice the default
    // height, which makes 32.
    const Case cases[] = {
        { "", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-family: sans-serif;", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-weight: 400;", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-weight: 500;", "Lato", 16.0f, true, false, 1.0f, 0.0f },
        { "font-weight: bold;", "Lato", 16.0f, true, false, 1.0f, 0.0f },
        { "font-weight: 300;", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-style: italic;", "Lato", 16.0f, false, true, 1.0f, 0.0f },
        { "font-style: oblique;", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-size: 50%;", "Lato", 20.0f, false, false, 1.0f, 0.0f },
        { "font-size: 2em;", "Lato", 32.0f, false, false, 1.0f, 0.0f },
        { "font-size: 10px; letter-spacing: 1px;", "Lato", 10.0f, false, false, 1.0f, 0.1f },
        { "letter-spacing: 2px;", "Lato", 16.0f, false, false, 1.0f, 0.125f },
        { "letter-spacing: 0.1em;", "Lato", 16.0f, false, false, 1.0f, 0.1f },
        { "letter-spacing: normal;", "Lato", 16.0f, false, false, 1.0f, 0.0f },
        { "font-stretch: 150%;", "Lato", 16.0f, false, false, 1.5f, 0.0f },
        { "font-stretch: 0.8;", "Lato", 16.0f, false, false, 0.8f, 0.0f },
        { "font-family: 'DejaVu Sans';", "DejaVu Sans", 16.0f, false, false, 1.0f, 0.0f },
        { "font-family: default;", "default", 16.0f, false, false, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto font = sheetWith (c.css)->getFont ({}, area);
        EXPECT_EQ (font.getTypefaceName(), c.family) << c.css;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.css;
        EXPECT_EQ (font.isBold(), c.bold) << c.css;
        EXPECT_EQ (font.isItalic(), c.italic) << c.css;
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), c.scale) << c.css;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning) << c.css;
    }

    // The embedded faces are used directly, whatever fonts the system has.
    const auto regular = sheetWith ("")->getFont ({}, area);
    // The pointers are compared, not the names: a system font of the same family would have the
    // right name but be another face.
    EXPECT_EQ (regular.getTypefacePtr(), StaticTypefaces::getRegular());
    EXPECT_EQ (sheetWith ("font-weight: bold;")->getFont ({}, area).getTypefacePtr(), StaticTypefaces::getBold());

    // Some family names lead to an embedded face: Menlo to the monospace one and Source Code Pro
    // to the code one. The generic name monospace, checked last, gives JUCE's default monospaced
    // font instead.
    EXPECT_EQ (sheetWith ("font-family: Menlo;")->getFont ({}, area).getTypefacePtr(),
               StaticTypefaces::get (StaticTypefaces::Face::monospace));
    EXPECT_EQ (sheetWith ("font-family: 'Source Code Pro';")->getFont ({}, area).getTypefacePtr(),
               StaticTypefaces::get (StaticTypefaces::Face::code));
    EXPECT_EQ (sheetWith ("font-family: monospace;")->getFont ({}, area).getTypefaceName(),
               juce::Font::getDefaultMonospacedFontName());
}

TEST (CssFontAndText, CustomAndRegisteredFonts)
{
    using namespace fontTests;

    // A custom font of the sheet wins over a platform font of the same name.
    auto sheet = sheetWith ("font-family: Lato; font-size: 20px;");
    const juce::Font code (StaticTypefaces::get (StaticTypefaces::Face::code));
    // The entry pairs the name used in font-family with the font to draw. The font behind it is of
    // a different family on purpose, so the check can tell which of the two was chosen.
    sheet->customFonts.add ({ "Lato", code });
    auto font = sheet->getFont ({}, area);
    EXPECT_EQ (font.getTypefacePtr(), code.getTypefacePtr());
    // The custom font supplies the face, while the size still comes from the sheet.
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);

    // A font registered with an instance is found by its id through the collection.
    FontRegistry registry;
    // The id given here is what a sheet writes as font-family. It need not be the name of the
    // typeface.
    registry.addCustomTypeface (StaticTypefaces::get (StaticTypefaces::Face::code), "MyFont");

    RootComponent root;
    root.setCSS ("p { font-family: MyFont; }");
    root.css.addRegisteredFonts (registry);
    juce::Component child;
    // The custom type makes a plain component match the rule for "p". That rule names the family
    // and the inline style adds the size, so the checks below see both merged into one font.
    child.getProperties().set ("custom-type", "p");
    child.getProperties().set ("style", "font-size: 12px;");
    root.addAndMakeVisible (child);

    font = root.css.getForComponent (&child)->getFont ({}, area);
    EXPECT_EQ (font.getTypefacePtr(), StaticTypefaces::get (StaticTypefaces::Face::code));
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
}

// A font-face rule supplies a single face, which may have no bold or italic version. Asking for
// such a style must then keep the face and drop the style, instead of looking for the family
// elsewhere and drawing in a fallback font.
TEST (CssFontAndText, FontOfAFontFaceRuleIsDrawnInItsOwnFaceInAnyStyle)
{
    using namespace fontTests;

    const auto assetFace = makeAssetFace();
    const juce::Font assetFont (assetFace);

    // A look-and-feel that knows the embedded faces by family, as the plug-in's does.
    struct EmbeddedFacesLookAndFeel : public juce::LookAndFeel_V4
    {
        // JUCE asks the look-and-feel when it has to find a typeface for a font. Families that are
        // not embedded go on to the normal look-up, which does not know the asset's family.
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& f) override
        {
            if (auto t = StaticTypefaces::findEmbeddedFace (f))
                return t;

            return juce::LookAndFeel_V4::getTypefaceForFont (f);
        }
    };

    EmbeddedFacesLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Faces found earlier in the process may still be cached and would hide what this
    // look-and-feel answers.
    juce::Typeface::clearTypefaceCache();

    // The default look-and-feel is a pointer to a local object, so it has to be reset before that
    // object is destroyed. The guard is declared after it and thus runs first, also when a failed
    // assertion leaves the test early.
    const juce::ScopeGuard restore { []
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    } };

    // The flags are what the finished font reports. They differ from the sheet's wish where the
    // face has no such style: bold asked of the asset face gives a font that is not bold.
    struct Case { const char* css; juce::Font custom; juce::Typeface::Ptr face; bool bold; bool italic; };

    const Case cases[] = {
        { "font-weight: bold;", assetFont, assetFace, false, false },
        { "font-style: italic;", assetFont, assetFace, false, false },
        { "", assetFont, assetFace, false, false },

        // Where the family has a face for the style, the style is taken.
        { "font-weight: bold;", juce::Font (StaticTypefaces::getRegular()), StaticTypefaces::getBold(), true, false },
        { "font-weight: 400;", juce::Font (StaticTypefaces::getBold()), StaticTypefaces::getRegular(), false, false },
    };

    for (const auto& c : cases)
    {
        DialogRoot root;
        // Set before setCSS, because the provider copies the font when it is created.
        root.font = c.custom;
        // The same declarations are used for both selectors, so the two sheets compared below have
        // to give the same font.
        const auto rule = "{ font-family: Custom; font-size: 20px; " + juce::String (c.css) + " }";
        root.setCSS ("@font-face { font-family: Custom; src: url('face.ttf'); }\n"
                     "p " + rule + "\n.popup-item " + rule);

        juce::Component child;
        child.getProperties().set ("custom-type", "p");
        root.addAndMakeVisible (child);

        // A component's own sheet, and the sheet of a selector alone (the items of a popup
        // menu are drawn with it).
        for (const auto& [what, sheet] : { std::pair (juce::String ("p"), root.css.getForComponent (&child)),
                                           std::pair (juce::String (".popup-item"), getPopupStyleSheet (&root, true)) })
        {
            ASSERT_NE (sheet, nullptr) << what << " " << c.css;

            const auto font = sheet->getFont ({}, area);
            const auto face = font.getTypefacePtr();
            // The message of the next check reads the face's name, so a null face has to end the
            // test here.
            ASSERT_NE (face, nullptr) << what << " " << c.css;
            // Comparing the pointers shows that the very face is used. The name in the message
            // tells which fallback was drawn if it was not.
            EXPECT_EQ (face, c.face) << what << " " << c.css << ": drawn in " << face->getName() << " " << face->getStyle();
            EXPECT_FLOAT_EQ (font.getHeight(), 20.0f) << what << " " << c.css;
            EXPECT_EQ (font.isBold(), c.bold) << what << " " << c.css;
            EXPECT_EQ (font.isItalic(), c.italic) << what << " " << c.css;
        }
    }
}

// Here the sheets are not asked for by a component's own selectors but by one that the caller
// names. The font loaded by a font-face rule has to reach those sheets too.
TEST (CssFontAndText, SheetsAskedForBySelectorDrawInTheFontOfAFontFaceRule)
{
    using namespace fontTests;

    const auto assetFace = makeAssetFace();

    DialogRoot root;
    root.font = juce::Font (assetFace);
    root.setCSS ("@font-face { font-family: Custom; src: url('face.ttf'); }\n"
                 ".popup-item { font-family: Custom; font-size: 18px; }\n"
                 "label { font-family: Custom; }");

    // The items of a popup menu that the sheets style, as the look-and-feel draws them.
    StyleSheetLookAndFeel lookAndFeel (root);
    // The menu font comes from the ".popup-item" rule, though no component carries that class
    // here. The face is the one loaded for the rule, and the height of 18 is the rule's own.
    const auto itemFont = lookAndFeel.getPopupMenuFont();
    ASSERT_NE (itemFont.getTypefacePtr(), nullptr);
    EXPECT_EQ (itemFont.getTypefacePtr(), assetFace) << "drawn in " << itemFont.getTypefacePtr()->getName();
    EXPECT_FLOAT_EQ (itemFont.getHeight(), 18.0f);

    // A part of a component that is styled by a selector of its own (a widget's label).
    juce::Component widget;
    root.addAndMakeVisible (widget);
    // The widget itself is not a label. The selector is passed in separately, so the rule for
    // labels applies to a part of the widget that has no component of its own.
    const auto labelSheet = root.css.getForComponentAndSelector (&widget, Selector (ElementType::Label));
    ASSERT_NE (labelSheet, nullptr);
    EXPECT_EQ (labelSheet->getFont ({}, area).getTypefacePtr(), assetFace);
}

TEST (CssFontAndText, ShownText)
{
    using namespace fontTests;

    // No state flags are set, just the pseudo element, so this asks for the text before an element
    // in its plain state.
    const PseudoState before (0, PseudoElementType::Before);

    struct Case { const char* css; const char* text; PseudoState state; const char* shown; };

    // The content property replaces the text given by the caller, also when it comes from a
    // variable, while the value default keeps that text. Upper and lower case are applied, but
    // capitalize leaves the text as it is, and an empty text stays empty.
    const Case cases[] = {
        { "", "Hello", {}, "Hello" },
        { "text-transform: uppercase;", "Hello", {}, "HELLO" },
        { "text-transform: lowercase;", "Hello", {}, "hello" },
        { "text-transform: capitalize;", "hello world", {}, "hello world" },
        { "text-transform: uppercase;", "", {}, "" },
        { "content: default;", "Hello", {}, "Hello" },
        { "--t: replaced; content: var(--t);", "Hello", {}, "replaced" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sheetWith (c.css)->getText (c.text, c.state), c.shown) << c.css;

    const auto sheet = buildFirstSheet ("p::before { content: 'x'; text-transform: uppercase; }");
    // The text comes from the rule's content, and the transformation is applied to that content as
    // well, so "x" turns into "X". Without the pseudo element neither of the two applies, and the
    // caller's text is shown unchanged.
    EXPECT_EQ (sheet->getText ("Hello", before), "X");
    EXPECT_EQ (sheet->getText ("Hello", {}), "Hello");
}

TEST (CssFontAndText, Justification)
{
    using namespace fontTests;
    using J = juce::Justification;

    // The expected value is a pair of JUCE flags, one horizontal and one vertical.
    struct Case { const char* css; int justification; };

    // Start and end are taken as left and right. The text-top and text-bottom values act like top
    // and bottom, while baseline and a missing vertical-align give the vertical centre.
    const Case cases[] = {
        { "", J::horizontallyCentred | J::verticallyCentred },
        { "text-align: left;", J::left | J::verticallyCentred },
        { "text-align: start;", J::left | J::verticallyCentred },
        { "text-align: end;", J::right | J::verticallyCentred },
        { "text-align: right; vertical-align: top;", J::right | J::top },
        { "text-align: center; vertical-align: text-bottom;", J::horizontallyCentred | J::bottom },
        { "text-align: justify; vertical-align: baseline;", J::horizontallyCentred | J::verticallyCentred },
        { "vertical-align: text-top;", J::horizontallyCentred | J::top },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sheetWith (c.css)->getJustification ({}, J::horizontallyCentred).getFlags(), c.justification) << c.css;
}

} // namespace kobu::simple_css::test
