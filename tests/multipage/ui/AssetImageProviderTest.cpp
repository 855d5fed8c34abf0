// Image links of a dialog's markdown that show the image assets of its state.

#include "multipage/factory/ui/AssetImageProvider.h"
#include "multipage/factory/ui/MarkdownText.h"
#include "multipage/ui/Dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    /** The Base64 text of a PNG of the size, filled with the colour. */
    juce::String pngData (int w, int h, juce::Colour colour)
    {
        // The last argument clears the new image, so no pixel is left undefined.
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);

        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        // MemoryBlock writes JUCE's own variant, which puts the byte count in front of the text. A
        // standard Base64 encoder gives a different string.
        return out.getMemoryBlock().toBase64Encoding();
    }

    // Describes a dialog with three assets and one page that holds the given children. An empty
    // string gives a page without elements, which is enough for tests that ask the provider
    // directly.
    juce::String describeWithImages (const juce::String& children)
    {
        // The length of 12 leaves out the terminating zero of the literal.
        juce::MemoryBlock notes ("not an image", 12);

        // "notes" and "broken" carry the same bytes and differ in their type, so one tests the
        // check of the type and the other the decoding.
        return R"({"Assets": [{"Type": 0, "ID": "logo", "Data": ")" + pngData (40, 20, juce::Colours::red) + R"("},
                              {"Type": 3, "ID": "notes", "Data": ")" + notes.toBase64Encoding() + R"("},
                              {"Type": 0, "ID": "broken", "Data": ")" + notes.toBase64Encoding() + R"("}],
                   "Children": [{"Type": "List", "Children": [)" + children + "]}]}";
    }
}

TEST (MultipageAssetImageProvider, LinksFindImageAssetsByTheirId)
{
    const auto description = juce::JSON::parse (describeWithImages ({}));
    State::Ptr state (new State (description));
    MarkdownParser parser ("");
    // The provider is given plain pointers, so the parser and the state are declared before it and
    // outlive it.
    factory::AssetImageProvider provider (&parser, state.get());

    // The asset is 40 by 20, so the height is half the width: 100 gives 50, and 50% of 100 gives
    // 50 by 25. The 300px case stops at the 100 that are available. A size of 0 by 0 stands for an
    // invalid image.
    const struct { const char* link; float width; int expectedWidth, expectedHeight; } cases[] =
    {
        { "/logo", 100.0f, 100, 50 },       // scaled to the width in its proportions
        { "/logo", 9.0f, 9, 5 },            // 4.5 rounds up
        { "/logo:50%", 100.0f, 50, 25 },    // a size annotation narrows the width
        { "/logo:300px", 100.0f, 100, 50 }, // and never widens it
        { "/notes", 100.0f, 0, 0 },         // a Text asset is no image
        { "/broken", 100.0f, 0, 0 },        // an Image asset that does not decode
        { "/missing", 100.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto image = provider.getImage (MarkdownLink ({}, c.link), c.width);
        EXPECT_EQ (image.getWidth(), c.expectedWidth) << c.link << " at " << c.width;
        EXPECT_EQ (image.getHeight(), c.expectedHeight) << c.link << " at " << c.width;

        // An invalid image has no pixels to read, so the colour is looked at only where a picture
        // came back.
        if (image.isValid())
        {
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getARGB(), juce::Colours::red.getARGB()) << c.link;
        }
    }

    // The same link worked above, so the empty result here comes from the null state alone.
    factory::AssetImageProvider withoutState (&parser, nullptr);
    EXPECT_FALSE (withoutState.getImage (MarkdownLink ({}, "/logo"), 100.0f).isValid());

    // clone() returns a plain pointer that the caller has to delete, which the unique_ptr takes
    // care of.
    std::unique_ptr<MarkdownParser::ImageProvider> copy (provider.clone (&parser));
    EXPECT_EQ (copy->getImage (MarkdownLink ({}, "/logo"), 60.0f).getWidth(), 60) << "a clone reads the same state";
    EXPECT_EQ (copy->getId().toString(), "AssetImageProvider");

    state->shutDown();
}

TEST (MultipageAssetImageProvider, MarkdownTextShowsImageAssets)
{
    // The raw string needs its own delimiter: the markdown link ends in a bracket followed by a
    // quote, which would close a plain raw string early.
    const auto description = juce::JSON::parse (describeWithImages (R"json({"Type": "MarkdownText", "ID": "md", "Text": "![Logo](/logo)"})json"));
    State::Ptr state (new State (description));

    {
        // The inner block destroys the dialog before the state that it refers to is shut down.
        Dialog dialog (description, *state);
        dialog.refreshCurrentPage();
        auto* md = dynamic_cast<factory::MarkdownText*> (dialog.findPageBaseForID ("md"));
        ASSERT_NE (md, nullptr);

        EXPECT_TRUE (md->display.renderer.getImageProviderIds().contains ("AssetImageProvider"));
        // Asks the renderer instead of the provider, which shows that the element has registered
        // it. At 200 wide the 40 by 20 asset becomes 100 high.
        const auto image = md->display.renderer.resolveImage (MarkdownLink ({}, "/logo"), 200.0f);
        EXPECT_EQ (image.getWidth(), 200);
        EXPECT_EQ (image.getHeight(), 100);
        EXPECT_GE (md->display.getHeight(), 100) << "the page makes room for the image";
    }

    state->shutDown();
}

} // namespace kobu::multipage::test
