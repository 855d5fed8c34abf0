// A text drawn over a component with the sheet of its CSS root: the component's own rule, its
// ":empty" rule when the caller says so (with the rule's "content" in place of the text), and
// nothing where no rule styles it.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/DrawCssText.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::simple_css::test
{

TEST (SimpleCssDrawCssText, DrawsTheTextOfTheComponentsRuleInItsState)
{
    struct Case
    {
        const char* name;
        const char* id;
        const char* text;
        bool extraState;
        bool drawsSomething;
    };

    const Case cases[] = {
        { "its own rule draws the text", "#T", "Hello", false, true },
        { "the :empty rule draws its content in place of an empty text", "#T", "", true, true },
        { "an empty text in the plain state draws nothing", "#T", "", false, false },
        { "a component that no rule styles gets nothing", "#Other", "Hello", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        RootComponent root;
        StyleSheetLookAndFeel laf (root);
        root.setLookAndFeel (&laf);
        root.setCSS ("#T { color: #ffffff; font-size: 30px; } "
                     "#T:empty { content: 'Drop here'; color: #ffffff; font-size: 30px; }");

        juce::Component target;
        root.addAndMakeVisible (target);
        target.setBounds (0, 0, 300, 60);
        setComponentSelectors (&target, { c.id });

        juce::Image image (juce::Image::ARGB, 300, 60, true);

        {
            juce::Graphics g (image);
            drawCssText (g, c.text, c.extraState, target);
        }

        int bright = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f && image.getPixelAt (x, y).getAlpha() > 128)
                    ++bright;

        EXPECT_EQ (bright > 20, c.drawsSomething) << bright << " bright pixels";
        root.setLookAndFeel (nullptr);
    }
}

} // namespace kobu::simple_css::test
