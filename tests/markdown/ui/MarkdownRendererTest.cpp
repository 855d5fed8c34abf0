// The markdown renderer and the simple display: stacking, drawing only what is visible, the
// navigation history, and what a page looks like.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "markdown/ui/MarkdownActionButton.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <array>
#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownRendererTests
{
    // One block of each kind, parted by blank lines: headline, wrapping paragraph with inline
    // styles, both list types, fenced code, table, quote, image and ruler. The reference images
    // depend on this text, so an edit here changes what they must show.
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

    /** Serves every image as a blue square 30 pixels wide. */
    struct BlueIconProvider : public MarkdownParser::ImageProvider
    {
        using ImageProvider::ImageProvider;

        // Ignores both the link and the width, so a page with any image path can be laid out
        // without files. Pure blue has red and green at zero, which lets the pixel tests below
        // tell an icon from red or grey ink.
        juce::Image getImage (const MarkdownLink&, float) override
        {
            juce::Image img (juce::Image::ARGB, 30, 30, true);
            img.clear (img.getBounds(), juce::Colours::blue);
            return img;
        }

        int getPriority() const override            { return 10; }
        juce::Identifier getId() const override     { return "BlueIcon"; }
    };

    /** Gives the renderer the style, blue icons and the text, lays it out at the width and
        paints the whole page on the style's background.
    */
    juce::Image showPage (MarkdownRenderer& r, const MarkdownLayout::StyleData& style, const char* text, float width)
    {
        // Style and provider are set before the height is asked for, so the layout is made with
        // them.
        r.setStyleData (style);
        r.setImageProvider (new BlueIconProvider (&r));
        r.setText (text);

        // The height is rounded up for the image only: a page of 64.5 gets 65 rows, while the draw
        // below still receives 64.5. Without the rounding the last partial row would be cut off.
        const auto height = r.getHeightForWidth (width);
        juce::Image image (juce::Image::ARGB, (int) width, (int) std::ceil (height), true);
        juce::Graphics g (image);
        g.fillAll (style.bgColour);
        r.draw (g, image.getBounds(), { 0.0f, 0.0f, width, height });
        return image;
    }

    /** Paints the page again as it is laid out. */
    juce::Image repaintPage (MarkdownRenderer& r, const juce::Image& likeThis)
    {
        // Neither text nor style is set again here, so marks left in the elements by a search are
        // still there. The image has the size of the earlier one, so a pixel in one can be
        // compared with the same pixel in the other.
        juce::Image image (juce::Image::ARGB, likeThis.getWidth(), likeThis.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (r.getStyleData().bgColour);
        r.draw (g, image.getBounds(), { 0.0f, 0.0f, (float) likeThis.getWidth(), r.getHeightForWidth ((float) likeThis.getWidth()) });
        return image;
    }
} // namespace markdownRendererTests

TEST (MarkdownRenderer, FirstDrawPaintsEverythingTheNextOnlyWhatIsVisible)
{
    juce::String text;

    // The blank line after each text makes it a paragraph of its own, hence 40 elements rather
    // than one long one.
    for (int i = 0; i < 40; ++i)
        text << "Paragraph " << i << "\n\n";

    MarkdownRenderer r (text);
    // The same text was already given to the constructor; the count of 40 below shows that setting
    // it replaces the page and does not append to it.
    r.setText (text);
    ASSERT_EQ (r.getNumElements(), 40);

    const auto height = r.getHeightForWidth (400.0f);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> total (0.0f, 0.0f, 400.0f, height);

    // The clip is 200 rows high and far too small for 40 paragraphs, yet the first draw after a
    // layout counts them all.
    r.draw (g, { 0, 0, 400, 200 }, total);
    EXPECT_EQ (r.getNumElementsDrawnLastTime(), 40);

    r.draw (g, { 0, 0, 400, 200 }, total);
    // The exact number depends on the font's line height, so only bounds are checked: at least one
    // paragraph and at most nine of the 40.
    EXPECT_GT (r.getNumElementsDrawnLastTime(), 0);
    EXPECT_LT (r.getNumElementsDrawnLastTime(), 10);

    // A new layout draws everything again once.
    r.getHeightForWidth (300.0f);
    // The height call above is made for its effect, a layout at 300, and its result is dropped.
    // The draw before it skipped most elements, so a count of 40 here can only come from the new
    // layout.
    r.draw (g, { 0, 0, 300, 200 }, total.withWidth (300.0f));
    EXPECT_EQ (r.getNumElementsDrawnLastTime(), 40);
}

TEST (MarkdownRenderer, HeightsAreCachedPerWidthAndStackMargins)
{
    MarkdownRenderer r ({});
    r.setText ("***\n\n***\n");
    // Each ruler counts as 10 + 22 = 32 and two of them give 64, so neighbours add their space in
    // full and share none of it.
    EXPECT_FLOAT_EQ (r.getHeightForWidth (500.0f), 2.0f * (10.0f + 22.0f));
    // A width of zero must give the height just found for 500, not zero.
    EXPECT_FLOAT_EQ (r.getHeightForWidth (0.0f), 64.0f);
}

TEST (MarkdownRenderer, LinkUnderThePositionAndAClickOnIt)
{
    MarkdownRenderer r ({});
    r.setText ("[Target page](/docs/target)\n");
    const juce::Rectangle<float> area (0.0f, 0.0f, 600.0f, 400.0f);
    // Laid out at the width of the area passed to the queries below, so the link's box and the
    // clicked positions use the same coordinates.
    r.getHeightForWidth (600.0f);

    auto* text = dynamic_cast<MarkdownParser::TextBlock*> (r.getElement (0));
    // The cast gives null for any other kind of element, and the assertion ends the test before
    // the pointer is used.
    ASSERT_NE (text, nullptr);
    ASSERT_EQ (text->hyperLinks.size(), 1);
    // The box is used as a page position with no offset added, which fits because this element is
    // the first on the page.
    const auto centre = text->hyperLinks[0].area.getCentre();

    EXPECT_EQ (r.getLinkForPosition (centre, area).toString (MarkdownLink::UrlWithAnchor), "/docs/target");
    // Same row, but x = 590 of 600: the short link text ends well before it, so only the
    // horizontal position makes this a miss.
    EXPECT_FALSE (r.getLinkForPosition ({ 590.0f, centre.y }, area).isValid());

    // A click follows the link made again against the root folder, as one step of the
    // history; a click beside it follows nothing.
    juce::Component surface;
    surface.setSize (600, 400);

    // Builds a plain left click without a real mouse. The event and its press share one position
    // and one time, with a click count of 1 and no drag, so it can't be taken for a drag or a
    // double click. The surface is both target and originator and has to outlive the events.
    const auto click = [&surface] (juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &surface, &surface, now, p, now, 1, false);
    };

    // The link under a mouse event, as the preview asks for its tooltip and cursor.
    const auto hit = r.getHyperLink (click (centre), area);
    EXPECT_TRUE (hit.valid);
    EXPECT_EQ (hit.area, text->hyperLinks[0].area);
    EXPECT_FALSE (r.getHyperLink (click ({ 590.0f, centre.y }), area).valid);

    // Only a path is formed here; the folder need not exist, as the test merely compares it with
    // the root of the followed link.
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("docs-root");

    // The miss comes first, while the history is still empty. After the hit there would be a step
    // to undo in any case, and the check would prove nothing.
    r.navigateFromMouseEvent (click ({ 590.0f, centre.y }), area, root);
    EXPECT_FALSE (r.getUndoManager().canUndo());
    EXPECT_EQ (r.getLinkForMouseEvent (click (centre), area).toString (MarkdownLink::UrlWithAnchor), "/docs/target");

    r.navigateFromMouseEvent (click (centre), area, root);
    EXPECT_EQ (r.getLastLink().toString (MarkdownLink::UrlWithAnchor), "/docs/target");
    // The link found on the page has no part in choosing the root; the one that is followed
    // carries the folder passed with the click.
    EXPECT_EQ (r.getLastLink().getRoot(), root);
    EXPECT_EQ (r.getUndoManager().getUndoDescription(), "New Link");
}

TEST (MarkdownRenderer, EveryPixelOfALinksInkFollowsAClick)
{
    // The link is drawn in pure red over white text (a headline's text is all link): wherever
    // red ink lands, a click there finds the link.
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
        { "a table cell", "| Name | Page |\n| --- | --- |\n| guide | [the guide](/docs/guide) |\n" },
        // (The hit box is the font's height: these titles have no descender whose smoothed
        // edge could fall a fraction of a pixel below it.)
        { "a headline", "# [The Manual](/docs/guide)\n" },
        { "a headline after its icon", "# ![](/images/icon.png) [The Manual](/docs/guide)\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownRenderer r ({});
        auto style = r.getStyleData();
        // For ink of coverage a over a ground with equal red and green, red minus green is 255 *
        // a. White text and the blue icon give 0, so this difference picks out the link alone.
        style.linkColour = juce::Colour (0xffff0000);
        style.headlineColour = juce::Colour (0xffff0000);
        const auto image = markdownRendererTests::showPage (r, style, c.text, 400.0f);
        const auto area = image.getBounds().toFloat();

        int numInk = 0, numMissed = 0, firstMissedRow = -1;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // 0x40 is 64, about a quarter of 255: pixels covered less than that are faint
                // smoothed edges and are not counted as ink.
                if ((int) p.getRed() - (int) p.getGreen() < 0x40)
                    continue;

                ++numInk;

                // The half pixel moves the query from the pixel's corner to its centre: pixel (10,
                // 20) is asked for at (10.5, 20.5).
                if (r.getLinkForPosition ({ (float) x + 0.5f, (float) y + 0.5f }, area).toString (MarkdownLink::UrlWithAnchor) != "/docs/guide")
                {
                    ++numMissed;

                    // Rows are scanned from the top, so the first miss tells whether the hit box
                    // starts too low or ends too high.
                    if (firstMissedRow < 0)
                        firstMissedRow = y;
                }
            }
        }

        // Guards the check below, which would also pass with no missed pixels if the link were not
        // drawn at all.
        EXPECT_GT (numInk, 100) << "the link is drawn";
        EXPECT_EQ (numMissed, 0) << "of " << numInk << " ink pixels, from row " << firstMissedRow;
    }
}

TEST (MarkdownRenderer, ASearchHitCoversTheWordItFound)
{
    // White text on black, the found word the only text of the page (a ruler is too faint to
    // count): every pixel of its ink lies under the red of its highlight, as the preview's
    // search shows it.
    const struct
    {
        const char* name;
        const char* text;
        // Where the ink scan starts. With 22, columns 0 to 21 are left out, so a bullet or number
        // is not taken for part of the word.
        int firstColumn;    // left of it: a list's marker, which is not searched
        bool bodyText;      // drawn in the paragraph's font: its hit sits on it as a paragraph's does
    } cases[] = {
        { "a paragraph", "beta\n", 0, true },
        { "a headline", "# beta\n", 0, false },
        { "a headline after another element", "***\n\n## beta\n", 0, false },
        { "a headline after its icon", "# ![](/images/icon.png) beta\n", 0, false },
        { "a quoted remark", "> beta\n", 0, false },
        { "a bullet list", "- beta\n", 22, true },
        { "a numbered list", "1. beta\n", 22, true },
    };

    // The paragraph's room between its highlight and its ink (left, top, right, bottom).
    juce::Rectangle<int> paragraphInk, paragraphHighlight;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownRenderer r ({});
        auto style = r.getStyleData();
        style.bgColour = juce::Colours::black;
        style.textColour = style.headlineColour = juce::Colours::white;
        // Painted before the search, so this image holds the bare glyphs and no highlight. The ink
        // is measured here and the highlight in the second image.
        const auto plain = markdownRendererTests::showPage (r, style, c.text, 400.0f);

        // The search goes to each element directly, so pages with a ruler ahead of the headline
        // need no special case.
        for (int i = 0; i < r.getNumElements(); ++i)
            r.getElement (i)->searchInContent ("beta");

        // The text is drawn over its highlight: the red shows around the glyphs, one box for
        // the one word.
        const auto marked = markdownRendererTests::repaintPage (r, plain);
        juce::Rectangle<int> highlight;
        int numMarked = 0;

        for (int y = 0; y < marked.getHeight(); ++y)
        {
            for (int x = 0; x < marked.getWidth(); ++x)
            {
                const auto m = marked.getPixelAt (x, y);

                // Black, white and grey have equal red and green, and the blue icon has neither,
                // so only the highlight's tint passes.
                if ((int) m.getRed() - (int) m.getGreen() > 0x40)
                {
                    // The count is tested before it is raised: the first pixel starts the box and
                    // later ones extend it. Each pixel adds a 1 by 1 box, so a last pixel at x =
                    // 59 gives a right edge of 60 and still lies inside.
                    highlight = numMarked++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : highlight.getUnion ({ x, y, 1, 1 });
                }
            }
        }

        int numInk = 0, numOutside = 0, firstOutsideRow = -1;
        juce::Rectangle<int> ink;

        for (int y = 0; y < plain.getHeight(); ++y)
        {
            for (int x = c.firstColumn; x < plain.getWidth(); ++x)
            {
                // Grey ink (the icon is blue), strong enough not to be a smoothed edge.
                const auto p = plain.getPixelAt (x, y);

                // The first test drops the black ground and anything under half brightness; the
                // second drops the icon, whose blue is 255 and red 0. White glyphs have both at
                // 255 and pass.
                if (p.getBlue() < 0x80 || p.getBlue() != p.getRed())
                    continue;

                ink = numInk++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

                // Tested against the bounding box, not the marked pixels: the glyphs are drawn
                // over the highlight, so their own pixels are not red.
                if (! highlight.contains (x, y))
                {
                    ++numOutside;

                    if (firstOutsideRow < 0)
                        firstOutsideRow = y;
                }
            }
        }

        // Without enough marked and ink pixels the zero expected below would say nothing.
        EXPECT_GT (numMarked, 100) << "the hit is drawn";
        EXPECT_GT (numInk, 20) << "the word is drawn";
        EXPECT_EQ (numOutside, 0) << "of " << numInk << " ink pixels, from row " << firstOutsideRow
                                  << " (highlight " << highlight.toString() << ")";

        // The other cases are not drawn in the paragraph's font, so their room around the word
        // can't be compared with its room.
        if (! c.bodyText)
            continue;

        // An empty box means that no reference has been stored yet. The first body text case
        // becomes the reference and is not compared with itself, so the paragraph has to stay
        // ahead of the lists in the table.
        if (paragraphInk.isEmpty())
        {
            paragraphInk = ink;
            paragraphHighlight = highlight;
            continue;
        }

        // Within a pixel of the paragraph's (the rows start at other fractions of a pixel).
        const auto room = [] (juce::Rectangle<int> box, juce::Rectangle<int> word)
        {
            // Each value is positive when the highlight reaches past the word. A box from 10 to 60
            // around ink from 13 to 55 gives 3 on the left and 5 on the right.
            return std::array<int, 4> { word.getX() - box.getX(), word.getY() - box.getY(),
                                        box.getRight() - word.getRight(), box.getBottom() - word.getBottom() };
        };

        const auto expected = room (paragraphHighlight, paragraphInk);
        const auto actual = room (highlight, ink);

        for (size_t side = 0; side < 4; ++side)
            EXPECT_NEAR (actual[side], expected[side], 1) << "side " << side << ": highlight " << highlight.toString()
                                                          << " over ink " << ink.toString();
    }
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
    // Both areas are copied before the first one is enlarged; the reference would otherwise yield
    // the centre of the joined box instead of that of the outer link's own text.
    const auto outerText = outer.area;
    const auto inner = text->hyperLinks[1].area;
    outer.area = outer.area.getUnion (inner);

    // This point lies in both areas, and the enlarged one comes first in the list, so taking the
    // first match would return /docs/outer.
    EXPECT_EQ (r.getLinkForPosition (inner.getCentre(), area).toString (MarkdownLink::UrlWithAnchor), "/docs/inner");
    // The larger area still answers where nothing smaller covers it.
    EXPECT_EQ (r.getLinkForPosition (outerText.getCentre(), area).toString (MarkdownLink::UrlWithAnchor), "/docs/outer");
}

TEST (MarkdownRenderer, CarriesItsOwnersLayoutCacheWeakly)
{
    // Held by a pointer of its own so that it can be destroyed while the renderer lives on.
    auto cache = std::make_unique<MarkdownRenderer::LayoutCache>();
    MarkdownRenderer r ("# Title\n", {}, cache.get());
    EXPECT_EQ (r.getLayoutCache(), cache.get());

    // A cache that goes first leaves nothing behind to reach.
    cache.reset();
    // A plain stored pointer would still hold the old address here; null shows that the renderer
    // notices the deletion.
    EXPECT_EQ (r.getLayoutCache(), nullptr);
    r.parse();
    // Parsing and layout have to work with the cache gone, not just report that it is missing.
    EXPECT_GT (r.getHeightForWidth (300.0f), 0.0f);

    EXPECT_EQ (MarkdownRenderer ({}).getLayoutCache(), nullptr);
}

TEST (MarkdownRenderer, BackReturnsToThePreviousPage)
{
    struct Pages : public MarkdownParser::LinkResolver
    {
        juce::String getContent (const MarkdownLink& url) override
        {
            // An empty string stands for a page this resolver doesn't know, which is how the link
            // to /missing fails below.
            return url.toString (MarkdownLink::UrlWithAnchor) == "/second" ? "# Second\n" : "";
        }

        int getPriority() const override            { return 10; }
        juce::Identifier getId() const override     { return "Pages"; }
    };

    MarkdownRenderer r ({});
    r.setLinkResolver (new Pages());
    r.setText ("# First\n");
    r.getHeightForWidth (400.0f);

    // The resolver has to be in place by now, since following the link asks it for the new page's
    // text.
    r.gotoLink (MarkdownLink ({}, "/second"));
    auto* h = dynamic_cast<MarkdownParser::Headline*> (r.getElement (0));
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->content.getText(), "Second");

    r.gotoLink (MarkdownLink ({}, "/missing"));
    // A link that can't be resolved still replaces the page, with the message as its text.
    EXPECT_TRUE (r.getMarkdownCode().startsWith ("Can't resolve link /missing"));

    // The failed link was a step of its own: from First to Second to the message, one undo leads
    // back to Second and not to First.
    ASSERT_TRUE (r.getUndoManager().undo());
    // Fetched again because each change of page builds new elements, so the earlier pointer must
    // not be used.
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
    // Read after the replacement, so the later comparison shows only what the pending click might
    // have changed.
    codeBefore = r.getMarkdownCode();

    bool ran = false;
    // Posted after the click, so it is handled after it: once the flag is set, the click's message
    // has had its turn, and the test needs no fixed waiting time.
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    ASSERT_TRUE (runMessageLoopUntil ("the posted marker", [&ran] { return ran; }));
    EXPECT_EQ (r.getMarkdownCode(), codeBefore);
}

TEST (MarkdownRenderer, ActionButtonsAreDrawnAndSizedInTheTextsStyle)
{
    MarkdownRenderer r ({});
    auto style = r.getStyleData();
    // Two unusual colours, unlike each other, so that a fill found in one of them comes from this
    // style and not from a default look.
    style.linkBgColour = juce::Colour (0xff224466);
    style.textColour = juce::Colour (0xffeeddcc);
    r.setStyleData (style);
    r.setText ("$[Go to the next page](/somewhere)\n");

    auto* element = dynamic_cast<MarkdownParser::ActionButton*> (r.getElement (0));
    ASSERT_NE (element, nullptr);

    // The font's height is cut to a whole number before the 20 is added: a height of 18.7 would
    // give 18 + 20 = 38.
    const auto expectedHeight = (int) style.font.withHeight (style.fontSize).getHeight() + 20;
    EXPECT_EQ ((int) element->getHeightForWidth (500.0f), expectedHeight);

    // Pairs of permitted and expected width: a limit of 150 is used in full, while one of 500
    // leaves the button at 200.
    for (const auto& [maxWidth, width] : { std::pair { 150, 150 }, std::pair { 500, 200 } })
    {
        auto* b = dynamic_cast<juce::TextButton*> (element->createComponent (maxWidth));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getWidth(), width) << maxWidth;
        EXPECT_EQ (b->getHeight(), expectedHeight);
    }

    // Created again for the wide limit instead of keeping a pointer from the loop, as each call
    // may replace the button made before.
    auto* b = dynamic_cast<juce::TextButton*> (element->createComponent (500));
    kobu::test::RecordingGraphics g (b->getWidth(), b->getHeight());
    // Paints the button straight into the recorder, so it needs no window or parent.
    b->paintEntireComponent (g.get(), false);

    bool background = false, caption = false;

    for (const auto& f : g.getFills())
    {
        background = background || f.getFirstColour() == style.linkBgColour;
        // The kind is checked as well as the colour, so an outline or other shape in the text's
        // colour doesn't count as the caption.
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
    // Starts at a height of 100, so the check for more than 400 below shows that the display grew
    // to fit its page.
    display.setSize (600, 100);
    display.setText (markdownRendererTests::samplePage);

    // Checked ahead of the images, so a page that fails to parse is reported with the parser's
    // message and not as a picture that differs.
    ASSERT_TRUE (display.renderer.getParseResult().wasOk()) << display.renderer.getParseResult().getErrorMessage();
    EXPECT_GT (display.getHeight(), 400);
    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-sample-page");
}

TEST (MarkdownRenderer, NodeCommentLooksAsBefore)
{
    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff262626);
    display.resizeToFit = true;
    // Half the width of the sample page, with a smaller headline and a code block that names no
    // language, neither of which the sample page covers.
    display.setSize (300, 100);
    display.setText ("### Gain\n\nScales the signal:\n\n- `gain` in dB\n- smoothed\n\n```\nout = in * g\n```\n");
    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-node-comment");
}

} // namespace kobu::test
