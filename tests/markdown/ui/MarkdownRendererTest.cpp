// The markdown renderer and the simple display: stacking, drawing only what is visible, the
// navigation history, and what a page looks like.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "markdown/ui/MarkdownActionButton.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownRendererTests
{
    const char* const samplePage =
        "# Getting Started\n\n"
        "A paragraph with **bold**, *italic*, `code` and a [link](/docs/page) that wraps over more than one line at this width.\n\n"
        "- first item\n- second item with `code`\n\n"
        "1. one\n2. two\n\n"
        "```cpp\nint main()\n{\n    return 0;\n}\n```\n\n"
        "| Name | Value |\n| --- | --- |\n| gain | 0.5 |\n| pan | -1 |\n\n"
        "> A quoted remark\n\n"
        "![picture](/images/none.png)\n\n"
        "---\n";

    /** The whole text painted at a width over the background of its style; area is the
        renderer's area in the image.
    */
    juce::Image paintWhole (MarkdownRenderer& r, float width, juce::Rectangle<float>& area)
    {
        area = { 0.0f, 0.0f, width, r.getHeightForWidth (width) };
        juce::Image image (juce::Image::ARGB, (int) width, (int) std::ceil (area.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (r.getStyleData().bgColour);
        r.draw (g, image.getBounds(), area);
        return image;
    }
} // namespace markdownRendererTests

TEST (MarkdownRenderer, FirstDrawPaintsEverythingTheNextOnlyWhatIsVisible)
{
    juce::String text;

    for (int i = 0; i < 40; ++i)
        text << "Paragraph " << i << "\n\n";

    MarkdownRenderer r (text);
    r.setText (text);
    ASSERT_EQ (r.getNumElements(), 40);

    const auto height = r.getHeightForWidth (400.0f);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> total (0.0f, 0.0f, 400.0f, height);

    r.draw (g, { 0, 0, 400, 200 }, total);
    EXPECT_EQ (r.getNumElementsDrawnLastTime(), 40);

    r.draw (g, { 0, 0, 400, 200 }, total);
    EXPECT_GT (r.getNumElementsDrawnLastTime(), 0);
    EXPECT_LT (r.getNumElementsDrawnLastTime(), 10);

    // A new layout draws everything again once.
    r.getHeightForWidth (300.0f);
    r.draw (g, { 0, 0, 300, 200 }, total.withWidth (300.0f));
    EXPECT_EQ (r.getNumElementsDrawnLastTime(), 40);
}

TEST (MarkdownRenderer, HeightsAreCachedPerWidthAndStackMargins)
{
    MarkdownRenderer r ({});
    r.setText ("***\n\n***\n");
    EXPECT_FLOAT_EQ (r.getHeightForWidth (500.0f), 2.0f * (10.0f + 22.0f));
    EXPECT_FLOAT_EQ (r.getHeightForWidth (0.0f), 64.0f);
}

TEST (MarkdownRenderer, LinkUnderThePosition)
{
    MarkdownRenderer r ({});
    r.setText ("[Target page](/docs/target)\n");
    const juce::Rectangle<float> area (0.0f, 0.0f, 600.0f, 400.0f);
    r.getHeightForWidth (600.0f);

    auto* text = dynamic_cast<MarkdownParser::TextBlock*> (r.getElement (0));
    ASSERT_NE (text, nullptr);
    ASSERT_EQ (text->hyperLinks.size(), 1);
    const auto centre = text->hyperLinks[0].area.getCentre();

    EXPECT_EQ (r.getLinkForPosition (centre, area).toString (MarkdownLink::UrlWithAnchor), "/docs/target");
    EXPECT_FALSE (r.getLinkForPosition ({ 590.0f, centre.y }, area).isValid());
}

TEST (MarkdownRenderer, EveryPixelOfALinksInkFollowsAClick)
{
    // The link is drawn in pure red over white text: wherever red ink lands, a click there
    // finds the link.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        { "a paragraph", "Read [the guide](/docs/guide) before you start.\n" },
        { "a paragraph's second line", "A first line of words that is long enough to wrap, and then [the guide](/docs/guide) on the next.\n" },
        { "a bullet list", "- first item\n- read [the guide](/docs/guide)\n" },
        { "a numbered list", "1. first item\n2. read [the guide](/docs/guide)\n" },
        { "a quoted remark", "> Read [the guide](/docs/guide) first.\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownRenderer r ({});
        auto style = r.getStyleData();
        style.linkColour = juce::Colour (0xffff0000);
        r.setStyleData (style);
        r.setText (c.text);

        juce::Rectangle<float> area;
        const auto image = markdownRendererTests::paintWhole (r, 400.0f, area);

        int numInk = 0, numMissed = 0, firstMissedRow = -1;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if ((int) p.getRed() - (int) p.getGreen() < 0x40)
                    continue;

                ++numInk;

                if (r.getLinkForPosition ({ (float) x + 0.5f, (float) y + 0.5f }, area).toString (MarkdownLink::UrlWithAnchor) != "/docs/guide")
                {
                    ++numMissed;

                    if (firstMissedRow < 0)
                        firstMissedRow = y;
                }
            }
        }

        EXPECT_GT (numInk, 100) << "the link is drawn";
        EXPECT_EQ (numMissed, 0) << "of " << numInk << " ink pixels, from row " << firstMissedRow;
    }
}

TEST (MarkdownRenderer, AHeadlinesLinksFollowItsTextPastTheIcon)
{
    // The headline's text, all of it a link, is drawn right of a blue icon in pure red:
    // wherever red ink lands, a click there finds the link; the icon itself is no link.
    struct SquareIcon : public MarkdownParser::ImageProvider
    {
        using ImageProvider::ImageProvider;

        juce::Image getImage (const MarkdownLink&, float) override
        {
            juce::Image icon (juce::Image::ARGB, 48, 24, true);
            icon.clear (icon.getBounds(), juce::Colour (0xff0000ff));
            return icon;
        }

        ImageProvider* clone (MarkdownParser* newParent) const override { return new SquareIcon (newParent); }
        int getPriority() const override                                { return 100; }
        juce::Identifier getId() const override                         { return "SquareIcon"; }
    };

    MarkdownRenderer r ({});
    auto style = r.getStyleData();
    style.headlineColour = juce::Colour (0xffff0000);
    r.setStyleData (style);
    r.setImageProvider (new SquareIcon (&r));
    r.setText ("## ![icon](/images/icon.png) [The guide](/docs/guide)\n");

    juce::Rectangle<float> area;
    const auto image = markdownRendererTests::paintWhole (r, 400.0f, area);

    int numInk = 0, numMissed = 0, numIcon = 0, numIconLinks = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto link = r.getLinkForPosition ({ (float) x + 0.5f, (float) y + 0.5f }, area).toString (MarkdownLink::UrlWithAnchor);

            if (p == juce::Colour (0xff0000ff))
            {
                ++numIcon;
                numIconLinks += link == "/docs/guide" ? 1 : 0;
            }
            else if ((int) p.getRed() - (int) p.getGreen() >= 0x40)
            {
                ++numInk;
                numMissed += link != "/docs/guide" ? 1 : 0;
            }
        }
    }

    EXPECT_GT (numIcon, 500) << "the icon is drawn";
    EXPECT_EQ (numIconLinks, 0) << "a click on the icon finds no link";
    EXPECT_GT (numInk, 100) << "the link is drawn";
    EXPECT_EQ (numMissed, 0) << "of " << numInk << " ink pixels";
}

TEST (MarkdownRenderer, WhereLinkAreasOverlapTheSmallerOneIsHit)
{
    MarkdownRenderer r ({});
    r.setText ("[Outer](/docs/outer) and [inner](/docs/inner)\n");
    const juce::Rectangle<float> area (0.0f, 0.0f, 600.0f, 400.0f);
    r.getHeightForWidth (600.0f);

    auto* text = dynamic_cast<MarkdownParser::TextBlock*> (r.getElement (0));
    ASSERT_NE (text, nullptr);
    ASSERT_EQ (text->hyperLinks.size(), 2);

    // The first link is made to cover the second one, which comes later in the list.
    auto& outer = text->hyperLinks.getReference (0);
    const auto outerText = outer.area;
    const auto inner = text->hyperLinks[1].area;
    outer.area = outer.area.getUnion (inner);

    EXPECT_EQ (r.getLinkForPosition (inner.getCentre(), area).toString (MarkdownLink::UrlWithAnchor), "/docs/inner");
    EXPECT_EQ (r.getLinkForPosition (outerText.getCentre(), area).toString (MarkdownLink::UrlWithAnchor), "/docs/outer");
}

TEST (MarkdownRenderer, BackReturnsToThePreviousPage)
{
    struct Pages : public MarkdownParser::LinkResolver
    {
        juce::String getContent (const MarkdownLink& url) override
        {
            return url.toString (MarkdownLink::UrlWithAnchor) == "/second" ? "# Second\n" : "";
        }

        int getPriority() const override            { return 10; }
        juce::Identifier getId() const override     { return "Pages"; }
    };

    MarkdownRenderer r ({});
    r.setLinkResolver (new Pages());
    r.setText ("# First\n");
    r.getHeightForWidth (400.0f);

    r.gotoLink (MarkdownLink ({}, "/second"));
    auto* h = dynamic_cast<MarkdownParser::Headline*> (r.getElement (0));
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->content.getText(), "Second");

    r.gotoLink (MarkdownLink ({}, "/missing"));
    EXPECT_TRUE (r.getMarkdownCode().startsWith ("Can't resolve link /missing"));

    ASSERT_TRUE (r.getUndoManager().undo());
    h = dynamic_cast<MarkdownParser::Headline*> (r.getElement (0));
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->content.getText(), "Second");
}

TEST (MarkdownRenderer, ActionButtonClickAfterANewParseTouchesNothing)
{
    MarkdownRenderer r ({});
    r.setText ("$[Go](/somewhere)\n");
    auto* button = dynamic_cast<MarkdownParser::ActionButton*> (r.getElement (0));
    ASSERT_NE (button, nullptr);

    auto* component = dynamic_cast<juce::Button*> (button->createComponent (300));
    ASSERT_NE (component, nullptr);
    component->triggerClick();   // posted: nothing happens before the message loop runs

    juce::String codeBefore;
    r.setText ("Replaced\n");    // deletes the element and its button
    codeBefore = r.getMarkdownCode();

    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    ASSERT_TRUE (runMessageLoopUntil ("the posted marker", [&ran] { return ran; }));
    EXPECT_EQ (r.getMarkdownCode(), codeBefore);
}

TEST (MarkdownRenderer, ActionButtonsAreDrawnAndSizedInTheTextsStyle)
{
    MarkdownRenderer r ({});
    auto style = r.getStyleData();
    style.linkBgColour = juce::Colour (0xff224466);
    style.textColour = juce::Colour (0xffeeddcc);
    r.setStyleData (style);
    r.setText ("$[Go to the next page](/somewhere)\n");

    auto* element = dynamic_cast<MarkdownParser::ActionButton*> (r.getElement (0));
    ASSERT_NE (element, nullptr);

    const auto expectedHeight = (int) style.font.withHeight (style.fontSize).getHeight() + 20;
    EXPECT_EQ ((int) element->getHeightForWidth (500.0f), expectedHeight);

    for (const auto& [maxWidth, width] : { std::pair { 150, 150 }, std::pair { 500, 200 } })
    {
        auto* b = dynamic_cast<juce::TextButton*> (element->createComponent (maxWidth));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getWidth(), width) << maxWidth;
        EXPECT_EQ (b->getHeight(), expectedHeight);
    }

    auto* b = dynamic_cast<juce::TextButton*> (element->createComponent (500));
    kobu::test::RecordingGraphics g (b->getWidth(), b->getHeight());
    b->paintEntireComponent (g.get(), false);

    bool background = false, caption = false;

    for (const auto& f : g.getFills())
    {
        background = background || f.getFirstColour() == style.linkBgColour;
        caption = caption || (f.kind == kobu::test::RecordedFill::Kind::glyph && f.getFirstColour() == style.textColour);
    }

    EXPECT_TRUE (background) << "the button is filled with the style's link background";
    EXPECT_TRUE (caption) << "its caption is in the style's text colour";
}

TEST (MarkdownRenderer, SamplePageLooksAsBefore)
{
    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff333333);
    display.resizeToFit = true;
    display.setSize (600, 100);
    display.setText (markdownRendererTests::samplePage);

    ASSERT_TRUE (display.renderer.getParseResult().wasOk()) << display.renderer.getParseResult().getErrorMessage();
    EXPECT_GT (display.getHeight(), 400);
    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-sample-page");
}

TEST (MarkdownRenderer, NodeCommentLooksAsBefore)
{
    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff262626);
    display.resizeToFit = true;
    display.setSize (300, 100);
    display.setText ("### Gain\n\nScales the signal:\n\n- `gain` in dB\n- smoothed\n\n```\nout = in * g\n```\n");
    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-node-comment");
}

} // namespace kobu::test
