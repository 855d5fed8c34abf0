// The main controller's font registry: width tables, the string-width measurement, the font
// look-up by name with its style texts, the restore of the embedded font tree, and the
// look-and-feel through which a juce::Font of a registered name finds the typeface made from
// memory (which JUCE alone does not find on this platform).

#include "frontend/ui/CustomFontLookAndFeel.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::test
{

namespace
{
    /** A font file of the fonts-dejavu-core package, which the dependency script installs. */
    juce::MemoryBlock readFontFile (const char* name)
    {
        juce::MemoryBlock data;
        juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (name).loadFileAsData (data);
        return data;
    }

    juce::Typeface::Ptr makeTypeface (const char* fileName)
    {
        const auto data = readFontFile (fileName);
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    /** Draws the text with the font into a small image. */
    juce::Image drawText (const juce::Font& font, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
        return image;
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** Makes the look-and-feel the default one for its lifetime. */
    struct ScopedDefaultLookAndFeel
    {
        explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& laf)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&laf);
            juce::Typeface::clearTypefaceCache();
        }

        ~ScopedDefaultLookAndFeel()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            juce::Typeface::clearTypefaceCache();
        }
    };
}

class FontRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serif = makeTypeface ("DejaVuSerif.ttf");
        mono = makeTypeface ("DejaVuSansMono.ttf");
        ASSERT_NE (serif, nullptr);
        ASSERT_EQ (serif->getName(), "DejaVu Serif");
        ASSERT_EQ (mono->getName(), "DejaVu Sans Mono");
    }

    MainController mc;
    juce::Typeface::Ptr serif, mono;
};

TEST_F (FontRegistry, WidthTablesHoldThePrintableCharactersAtHeightOne)
{
    const MainController::FontEntry entry (mono, "Code");

    for (int c = 0; c < 128; ++c)
    {
        const auto expected = (c >= 32 && c <= 126) ? mono->getStringWidth (juce::String::charToString ((juce::juce_wchar) c)) : 0.0f;
        EXPECT_FLOAT_EQ (entry.widths[c], expected) << c;
    }

    EXPECT_GT (entry.widths['A'], 0.1f);
    EXPECT_EQ (entry.getKey(), "Code");

    // Without an id the key is the typeface's own name; a null typeface measures nothing.
    EXPECT_EQ (MainController::FontEntry (mono, {}).getKey(), "DejaVu Sans Mono");
    EXPECT_EQ (MainController::FontEntry (nullptr, {}).widths['A'], 0.0f);
}

TEST_F (FontRegistry, StringWidthsComeFromTheTables)
{
    mc.addCustomTypeface (mono, "Code");

    const auto code = mc.getCustomTypefaces().front();
    const auto& fallback = mc.getDefaultFontEntry();
    ASSERT_EQ (fallback.getKey(), "Oxygen");

    struct Case { const char* text; const char* font; float size, spacing, expected; };

    const Case cases[] =
    {
        { "", "Code", 10.0f, 0.1f, 0.0f },
        { "AB", "Code", 10.0f, 0.1f, 10.0f * (code.widths['A'] + code.widths['B'] + 0.2f) },
        // By the typeface's own name as well as by the id.
        { "AB", "DejaVu Sans Mono", 10.0f, 0.1f, 10.0f * (code.widths['A'] + code.widths['B'] + 0.2f) },
        // Characters outside 32 to 126 add the spacing only (one per character, not per byte).
        { "A\xc3\xa9\tB", "Code", 2.0f, 0.5f, 2.0f * (code.widths['A'] + code.widths['B'] + 4 * 0.5f) },
        // An unknown name measures with the default entry.
        { "Wide", "Nowhere", 12.0f, 0.0f, 12.0f * (fallback.widths['W'] + fallback.widths['i'] + fallback.widths['d'] + fallback.widths['e']) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (mc.getStringWidth (juce::String::fromUTF8 (c.text), c.font, c.size, c.spacing), c.expected, 1.0e-4f) << c.text << " in " << c.font;
}

TEST_F (FontRegistry, FontsFromNamesWithStyleTexts)
{
    mc.addCustomTypeface (serif, "Title Bold");
    mc.addCustomTypeface (mono, "Body");

    // "Default" is the global font at the size asked for, whatever is registered.
    mc.setGlobalFont (juce::Font (mono).withHeight (17.0f));
    const auto globalAt30 = mc.getFontFromString ("Default", 30.0f);
    EXPECT_EQ (globalAt30, mc.getGlobalFont().withHeight (30.0f));
    EXPECT_EQ (globalAt30.getTypefacePtr(), mono);
    EXPECT_FLOAT_EQ (globalAt30.getHeight(), 30.0f);

    // A registered id is used whole, style text and all.
    const auto title = mc.getFontFromString ("Title Bold", 20.0f);
    EXPECT_EQ (title.getTypefacePtr(), serif);
    EXPECT_FLOAT_EQ (title.getHeight(), 20.0f);
    EXPECT_FALSE (title.isBold());

    // The style texts are taken off, the rest is looked up, the styles are added.
    const auto body = mc.getFontFromString ("Body Bold Italic", 12.0f);
    EXPECT_EQ (body.getTypefaceName(), "DejaVu Sans Mono");
    EXPECT_TRUE (body.isBold());
    EXPECT_TRUE (body.isItalic());
    EXPECT_FLOAT_EQ (body.getHeight(), 12.0f);

    const auto platform = mc.getFontFromString ("Nowhere Italic Bold", 9.0f);
    EXPECT_EQ (platform.getTypefaceName(), "Nowhere");
    EXPECT_TRUE (platform.isBold());
    EXPECT_TRUE (platform.isItalic());

    const auto plain = mc.getFontFromString ("Body", 11.0f);
    EXPECT_EQ (plain.getTypefacePtr(), mono);
    EXPECT_FALSE (plain.isBold());
}

TEST_F (FontRegistry, DefaultFontsAreTheEmbeddedRegularFace)
{
    EXPECT_EQ (mc.getDefaultFontEntry().typeface, StaticTypefaces::getRegular());
    EXPECT_EQ (mc.getGlobalFont().getTypefacePtr(), StaticTypefaces::getRegular());
    EXPECT_FLOAT_EQ (mc.getGlobalFont().getHeight(), 13.0f);
    EXPECT_EQ (StaticTypefaces::getRegular()->getName(), "Lato");
    EXPECT_EQ (StaticTypefaces::getBold()->getStyle(), "Bold");
    EXPECT_TRUE (StaticTypefaces::getFamilyNames().contains ("Source Code Pro"));
}

TEST_F (FontRegistry, RestoreOfTheEmbeddedFontTree)
{
    const auto serifData = readFontFile ("DejaVuSerif.ttf");
    const auto monoData = readFontFile ("DejaVuSansMono.ttf");

    auto font = [] (const juce::var& data, const juce::String& id = {})
    {
        juce::ValueTree child ("Font");
        child.setProperty ("Data", data, nullptr);

        if (id.isNotEmpty())
            child.setProperty ("FontId", id, nullptr);

        return child;
    };

    struct Case { const char* name; std::vector<juce::ValueTree> children; juce::StringArray expectedKeys; };

    const Case cases[] =
    {
        { "ids and typeface names", { font (serifData, "Heading"), font (monoData) }, { "Heading", "DejaVu Sans Mono" } },
        { "an empty block is skipped", { font (juce::MemoryBlock()), font (monoData, "Code") }, { "Code" } },
        { "a value that is no block ends the walk", { font ("not a font"), font (monoData, "Code") }, {} },
    };

    for (const auto& c : cases)
    {
        MainController controller;
        juce::ValueTree tree ("CustomFonts");

        for (const auto& child : c.children)
            tree.appendChild (child, nullptr);

        controller.restoreCustomFonts (tree);

        juce::StringArray keys;

        for (const auto& e : controller.getCustomTypefaces())
            keys.add (e.getKey());

        EXPECT_EQ (keys, c.expectedKeys) << c.name;
        EXPECT_EQ (controller.getCustomFontTree(), tree) << c.name;
    }
}

TEST_F (FontRegistry, LookAndFeelFindsRegisteredFontsByName)
{
    mc.addCustomTypeface (serif, "Quill Heading");
    mc.addCustomTypeface (mono, {});

    CustomFontLookAndFeel laf (&mc);
    ScopedDefaultLookAndFeel scope (laf);

    // By id and by the typeface's family name: the very typefaces made from memory.
    EXPECT_EQ (juce::Font ("Quill Heading", 20.0f, juce::Font::plain).getTypefacePtr(), serif);
    EXPECT_EQ (juce::Font ("DejaVu Sans Mono", 20.0f, juce::Font::plain).getTypefacePtr(), mono);
    EXPECT_EQ (mc.getFontFromString ("Quill Heading Bold", 20.0f).getTypefacePtr(), serif);

    // The static faces answer their family names, "Source Code Pro" among them.
    EXPECT_EQ (juce::Font ("Source Code Pro", 14.0f, juce::Font::plain).getTypefacePtr(), StaticTypefaces::get (StaticTypefaces::Face::code));
    EXPECT_EQ (juce::Font ("Source Code Pro", 14.0f, juce::Font::bold).getTypefacePtr(), StaticTypefaces::get (StaticTypefaces::Face::codeBold));
    EXPECT_EQ (juce::Font ("Lato", 14.0f, juce::Font::bold).getTypefacePtr(), StaticTypefaces::getBold());

    // Drawn text looks like the registered face, not like the platform's fallback.
    const auto byName = drawText (juce::Font ("Quill Heading", 24.0f, juce::Font::plain), "Quill");
    const auto direct = drawText (juce::Font (serif).withHeight (24.0f), "Quill");
    const auto fallback = drawText (juce::Font ("No Such Family", 24.0f, juce::Font::plain), "Quill");

    EXPECT_TRUE (sameImages (byName, direct));
    EXPECT_FALSE (sameImages (byName, fallback));
}

TEST_F (FontRegistry, SourceCodeProIsItsOwnEmbeddedFaceAndMenloTheMonospacedStandIn)
{
    // The font that scripts name "Source Code Pro" is that face, embedded (OpenType with CFF
    // outlines), in both weights, though the system has no such font; "Menlo" stays with the
    // monospaced face that stands in for it.
    using Face = StaticTypefaces::Face;
    struct Case { const char* family; bool bold; Face face; const char* name; const char* style; const char* magic; };

    const Case cases[] =
    {
        { "Source Code Pro", false, Face::code, "Source Code Pro", "Regular", "OTTO" },
        { "Source Code Pro", true, Face::codeBold, "Source Code Pro", "Bold", "OTTO" },
        { "Menlo", false, Face::monospace, "DejaVu Sans Mono", "Book", "\0\1\0\0" },
        { "Menlo", true, Face::monospaceBold, "DejaVu Sans Mono", "Bold", "\0\1\0\0" },
    };

    CustomFontLookAndFeel laf (&mc);
    ScopedDefaultLookAndFeel scope (laf);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + (c.bold ? " bold" : ""));
        const auto face = StaticTypefaces::get (c.face);
        EXPECT_EQ (StaticTypefaces::findByFamilyName (c.family, c.bold), face);
        EXPECT_EQ (juce::Font (c.family, 14.0f, c.bold ? juce::Font::bold : juce::Font::plain).getTypefacePtr(), face);
        EXPECT_EQ (face->getName(), c.name);
        EXPECT_EQ (face->getStyle(), c.style);

        const auto data = StaticTypefaces::getFontData (c.face);
        ASSERT_GT (data.getSize(), 4u);
        EXPECT_EQ (std::memcmp (data.getData(), c.magic, 4), 0);
    }

    EXPECT_TRUE (juce::Font::findAllTypefaceNames().indexOf ("Source Code Pro") < 0) << "the system has the font: the check proves less";
    EXPECT_EQ (StaticTypefaces::findForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain)),
               StaticTypefaces::get (Face::monospace));

    // Drawn, the two are different faces.
    const auto code = drawText (juce::Font ("Source Code Pro", 24.0f, juce::Font::plain), "Quill {}");
    EXPECT_TRUE (sameImages (code, drawText (juce::Font (StaticTypefaces::get (Face::code)).withHeight (24.0f), "Quill {}")));
    EXPECT_FALSE (sameImages (code, drawText (juce::Font ("Menlo", 24.0f, juce::Font::plain), "Quill {}")));
}

TEST_F (FontRegistry, WithoutTheLookAndFeelJuceFallsBack)
{
    // The reason the look-and-feel exists: JUCE's own look-up does not know the id.
    mc.addCustomTypeface (serif, "Quill Heading");
    juce::Typeface::clearTypefaceCache();

    EXPECT_NE (juce::Font ("Quill Heading", 20.0f, juce::Font::plain).getTypefacePtr(), serif);
}

TEST (LottieManager, IsMadeOnceAndReady)
{
    MainController mc;
    const auto before = mc.getNumRegisteredControlledObjects();

    auto* manager = mc.getRLottieManager().get();

    if (manager == nullptr)
        FAIL() << "no Lottie manager";
    else
    {
        EXPECT_EQ (mc.getRLottieManager().get(), manager);
        EXPECT_TRUE (manager->getErrorText().isEmpty());
        EXPECT_EQ (manager->getLibraryFolder(), juce::File ("/usr/local/lib/"));
    }

    EXPECT_EQ (mc.getNumRegisteredControlledObjects(), before + 1);
}

} // namespace kobu::test
