#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "markdown/ui/SnapshotMarkdownCodeComponent.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace snapshotCodeTests
{
    /** Answers one link with a picture of the given size (a frame and a diagonal), nothing
        else; counts the questions.
    */
    struct TilePictureProvider : public MarkdownParser::ImageProvider
    {
        TilePictureProvider (MarkdownParser* p, juce::String urlToAnswer, int w, int h)
            : ImageProvider (p), url (std::move (urlToAnswer)), width (w), height (h) {}

        juce::Image getImage (const MarkdownLink& link, float) override
        {
            // Counted before the link is compared, so refused links count as well.
            ++numRequests;

            // The comparison is case-sensitive, so the tests have to pass the link in the
            // lower-case form that MarkdownLink returns. A null image means that this provider has
            // no answer.
            if (link.toString (MarkdownLink::UrlWithAnchor) != url)
                return {};

            // The width that the caller offers is ignored: the picture always has the size given
            // to the constructor, which lets the tests predict heights.
            juce::Image img (juce::Image::ARGB, width, height, true);
            juce::Graphics g (img);
            g.fillAll (juce::Colour (0xff3a6ea5));
            g.setColour (juce::Colours::white);
            g.drawRect (img.getBounds(), 2);
            g.drawLine (0.0f, 0.0f, (float) width, (float) height, 3.0f);
            return img;
        }

        // The copy answers the same link but starts its own count at zero.
        ImageProvider* clone (MarkdownParser* p) const override { return new TilePictureProvider (p, url, width, height); }
        int getPriority() const override                        { return 10; }
        juce::Identifier getId() const override                 { return "TilePictureProvider"; }

        juce::String url;
        int width, height;
        int numRequests = 0;
    };

    // The block still belongs to the parser, so the pointer is good only until the next parse
    // replaces the elements. Null if the text has no code block.
    MarkdownParser::CodeBlock* firstCodeBlock (const MarkdownParser& p)
    {
        for (auto* e : p.getElements())
            if (auto* c = dynamic_cast<MarkdownParser::CodeBlock*> (e))
                return c;

        return nullptr;
    }

    const char* const tileBlock = "```floating-tile\n{ \"Type\": \"Keyboard\", \"Style\": \"\" }\n```\n";
} // namespace snapshotCodeTests

TEST (SnapshotMarkdownCodeComponent, TheTilesTypeNamesThePicture)
{
    // The name keeps the case of the Type value. JSON without a Type, text that is not JSON and an
    // empty text all end in the same name, with nothing after the underscore.
    const struct { const char* json; const char* link; } cases[] = {
        { R"({ "Type": "Keyboard" })", "/images/floating-tile_Keyboard.png" },
        { R"({"Type":"PresetBrowser","ColourData":{}})", "/images/floating-tile_PresetBrowser.png" },
        { R"({ "Style": 1 })", "/images/floating-tile_.png" },
        { "not json at all", "/images/floating-tile_.png" },
        { "", "/images/floating-tile_.png" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SnapshotMarkdownCodeComponent::getImageLinkText (c.json), juce::String (c.link)) << c.json;
}

TEST (SnapshotMarkdownCodeComponent, ABlockWithTheFlagIsMeasuredByItsPicture)
{
    using namespace snapshotCodeTests;

    // picture height -> block height: at least 50 for the component, 20 below it.
    const struct { int pictureHeight; float blockHeight; } cases[] = {
        { 120, 140.0f },
        { 30, 70.0f },
        { 50, 70.0f },
    };

    for (const auto& c : cases)
    {
        MarkdownRenderer r (tileBlock);
        // The renderer gets the provider; the raw pointer is kept only to read the request count
        // while the renderer lives.
        auto* provider = new TilePictureProvider (&r, "/images/floating-tile_keyboard.png", 200, c.pictureHeight);
        r.setImageProvider (provider);
        r.parse();

        auto* block = firstCodeBlock (r);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->language, MarkdownParser::FloatingTile);
        EXPECT_NE (dynamic_cast<MarkdownCodeComponentBase*> (block->createComponent (600)), nullptr) << "the parser's blocks show their code";
        // Without the flag there is no snapshot component, so the one found further down must come
        // from setting the flag and measuring.
        EXPECT_EQ (block->getSnapshotComponent(), nullptr);

        block->setUseSnapshot (true);
        // A picture 120 high gives 120 + 20 = 140. One of 30 is raised to 50 first and gives 70,
        // the same as a picture of exactly 50.
        EXPECT_FLOAT_EQ (block->getHeightForWidth (600.0f), c.blockHeight) << c.pictureHeight;

        auto* snapshot = block->getSnapshotComponent();
        ASSERT_NE (snapshot, nullptr);
        // The least height applies to the component alone; a picture 30 high is still held at 30.
        EXPECT_EQ (snapshot->getImage().getHeight(), c.pictureHeight);
        EXPECT_EQ (snapshot->getWidth(), 600);

        // The picture is asked for once, however often the block is measured.
        const auto asked = provider->numRequests;
        // Measured at the old width and at a new one, as neither may ask again. The count is
        // compared with the one taken before, so the test does not depend on how many requests the
        // first measuring needed.
        block->getHeightForWidth (600.0f);
        block->getHeightForWidth (400.0f);
        EXPECT_EQ (provider->numRequests, asked);

        juce::Array<MarkdownLink> links;
        block->addImageLinks (links);
        ASSERT_EQ (links.size(), 1);
        EXPECT_EQ (links[0].toString (MarkdownLink::UrlWithAnchor), "/images/floating-tile_keyboard.png") << "links are lower case";
    }
}

TEST (SnapshotMarkdownCodeComponent, BlocksWithoutAPictureKeepTheLeastHeight)
{
    using namespace snapshotCodeTests;

    // No provider answers the tile's link; a C++ block has no picture to ask for. The block
    // exports its code as without the snapshot (a tile names its picture); the snapshot's own
    // export leaves the code out.
    const struct { const char* text; const char* html; const char* snapshotHtml; } cases[] = {
        { tileBlock, "<p><img src=\"", "<p><img src=\"" },
        { "```cpp\nint x = 1;\n```\n", "<pre><code class=\"language-clike line-numbers\">int x = 1;</code></pre>\n",
          "<pre><code class=\"language-clike line-numbers\"></code></pre>\n" },
        { "```xml\n<a/>\n```\n", "<pre><code class=\"language-xml line-numbers\">&lt;a/&gt;</code></pre>\n",
          "<pre><code class=\"language-xml line-numbers\"></code></pre>\n" },
        { "```\nplain\n```\n", "<pre><code class=\"language-javascript line-numbers\">plain</code></pre>\n",
          "<pre><code class=\"language-javascript line-numbers\"></code></pre>\n" },
    };

    for (const auto& c : cases)
    {
        MarkdownRenderer r (c.text);
        // Leaves the renderer without anything that could answer the tile's link, so its picture
        // stays null.
        r.clearResolvers();
        r.parse();

        auto* block = firstCodeBlock (r);
        ASSERT_NE (block, nullptr) << c.text;
        block->setUseSnapshot (true);

        // With no picture the component keeps its least height, 50 + 20 = 70, whatever the
        // language of the block.
        EXPECT_FLOAT_EQ (block->getHeightForWidth (500.0f), 70.0f) << c.text;
        EXPECT_TRUE (block->getSnapshotComponent()->getImage().isNull());
        // Only the start is compared, because the tile's cases hold just the opening of the image
        // tag.
        EXPECT_TRUE (block->generateHtml().startsWith (c.html)) << block->generateHtml();
        EXPECT_TRUE (block->getSnapshotComponent()->generateHtml().startsWith (c.snapshotHtml))
            << block->getSnapshotComponent()->generateHtml();

        juce::Array<MarkdownLink> links;
        block->addImageLinks (links);
        EXPECT_EQ (links.size(), block->language == MarkdownParser::FloatingTile ? 1 : 0);
    }
}

TEST (SnapshotMarkdownCodeComponent, TurningTheFlagOffGivesTheCodeBack)
{
    using namespace snapshotCodeTests;

    MarkdownRenderer r (tileBlock);
    r.parse();
    auto* block = firstCodeBlock (r);
    ASSERT_NE (block, nullptr);

    // Height and HTML are taken before the flag is first set, as the values the block has to
    // return to.
    const auto codeHeight = block->getHeightForWidth (600.0f);
    const auto codeHtml = block->generateHtml();

    juce::Component target;
    target.setSize (600, 400);
    r.setTargetComponent (&target);

    block->setUseSnapshot (true);
    // Measuring comes first because it brings the snapshot component into being;
    // updateCreatedComponents then puts it into the target.
    r.getHeightForWidth (600.0f, true);
    r.updateCreatedComponents();
    ASSERT_EQ (target.getNumChildComponents(), 1);
    EXPECT_EQ (target.getChildComponent (0), block->getSnapshotComponent());
    EXPECT_EQ (target.getChildComponent (0)->getY(), 30) << "placed below the block's top margin";

    // The component has to leave at once: no layout or update runs between this call and the
    // check.
    block->setUseSnapshot (false);
    EXPECT_EQ (target.getNumChildComponents(), 0) << "the component leaves the target";
    EXPECT_EQ (block->getSnapshotComponent(), nullptr);
    EXPECT_FLOAT_EQ (block->getHeightForWidth (600.0f), codeHeight);
    EXPECT_EQ (block->generateHtml(), codeHtml);

    // A block deleted by a new parse takes its component out of the target first.
    block->setUseSnapshot (true);
    // Clearing the flag dropped the first component, so the block is measured and placed once
    // more.
    r.getHeightForWidth (600.0f, true);
    r.updateCreatedComponents();
    ASSERT_EQ (target.getNumChildComponents(), 1);
    // The parse deletes the old elements, so block dangles from here on and must not be used.
    r.setText ("# Another page\n");
    EXPECT_EQ (target.getNumChildComponents(), 0);
    // The target is declared after the renderer and so destroyed before it; the renderer has to
    // let go of it first.
    r.setTargetComponent (nullptr);
}

TEST (SnapshotMarkdownCodeComponent, APageWithATileSnapshotLooksAsBefore)
{
    using namespace snapshotCodeTests;

    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff262626);
    display.resizeToFit = true;
    display.setSize (400, 100);
    display.renderer.setImageProvider (new TilePictureProvider (&display.renderer, "/images/floating-tile_keyboard.png", 240, 90));

    display.setText (juce::String ("### The keyboard\n\nThe tile below is shown as its picture:\n\n") + tileBlock + "\nText after the tile.\n");

    auto* block = firstCodeBlock (display.renderer);
    ASSERT_NE (block, nullptr);
    // The flag belongs to the block, not to the text, so it is set after setText has parsed. The
    // page was laid out with the code by then, hence the call to updateHeight.
    block->setUseSnapshot (true);
    display.renderer.updateHeight();

    ASSERT_NE (block->getSnapshotComponent(), nullptr);
    ASSERT_NE (block->getSnapshotComponent()->getParentComponent(), nullptr) << "placed in the display";

    // The picture is drawn unscaled at the component's top-left corner.
    const auto img = paintAtScale (display, 1.0f);
    // The difference of two screen positions gives the component's place inside the display,
    // however deeply it is nested.
    const auto origin = block->getSnapshotComponent()->getScreenPosition() - display.getScreenPosition();
    // This point shows the plain fill: it is inside the frame of 2 pixels, and the diagonal of the
    // 240 x 90 picture passes x = 100 at about y = 37.
    EXPECT_EQ (img.getPixelAt (origin.x + 100, origin.y + 20).getARGB(), 0xff3a6ea5u);
    // The picture is 240 wide, so x = 245 is just past its right edge and must show the display's
    // background.
    EXPECT_EQ (img.getPixelAt (origin.x + 245, origin.y + 20).getARGB(), 0xff262626u) << "nothing right of the picture";

    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-tile-snapshot");
}

} // namespace kobu::test
