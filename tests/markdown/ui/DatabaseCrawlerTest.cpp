// Images of "images.dat", the documentation crawler's compressed image file.

#include "markdown/ui/DatabaseCrawler.h"
#include "resources/zstd/ZCompressor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace databaseCrawlerTests
{
    juce::MemoryBlock pngOf (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    juce::ValueTree entry (const juce::String& url, const juce::var& data)
    {
        juce::ValueTree t ("Image");
        t.setProperty ("URL", url, nullptr);

        if (! data.isVoid())
            t.setProperty ("Data", data, nullptr);

        return t;
    }

    /** Writes the tree as "images.dat" into the folder. */
    void writeImagesFile (const juce::File& folder, const juce::ValueTree& tree)
    {
        juce::MemoryBlock frame;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        ASSERT_TRUE (compressor.compress (tree, frame).wasOk());
        ASSERT_TRUE (folder.getChildFile ("images.dat").replaceWithData (frame.getData(), frame.getSize()));
    }
} // namespace databaseCrawlerTests

TEST (DatabaseImageProvider, FindsTheFirstEntryWithAnImageDepthFirst)
{
    using namespace databaseCrawlerTests;

    const juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"blue\"/></svg>");

    juce::ValueTree root ("Images");
    juce::ValueTree folder ("Folder");
    // The first entry of the link has no data, the second damaged data: the search goes on.
    folder.appendChild (entry ("/images/a.png", {}), nullptr);
    folder.appendChild (entry ("/images/a.png", juce::MemoryBlock (pngOf (40, 20).getData(), 30)), nullptr);
    folder.appendChild (entry ("/images/a.png", pngOf (40, 20)), nullptr);
    root.appendChild (folder, nullptr);
    root.appendChild (entry ("/images/b.svg", juce::MemoryBlock (svg.toRawUTF8(), svg.getNumBytesAsUTF8())), nullptr);

    TemporaryFolder docs;
    writeImagesFile (docs.getFolder(), root);

    DatabaseCrawler::Provider provider (docs.getFolder(), nullptr);
    ASSERT_TRUE (provider.getTree().isValid());

    struct Case { const char* link; float width; int expectedWidth; };

    for (const auto& c : { Case { "/images/a.png", 100.0f, 40 },     // never enlarged
                           Case { "/images/a.png", 20.0f, 20 },
                           Case { "/images/a.png:50%", 60.0f, 30 },
                           Case { "/images/a.png", 0.0f, 0 },
                           Case { "/images/b.svg", 60.0f, 60 },
                           Case { "/images/missing.png", 100.0f, 0 } })
    {
        const auto img = provider.getImage (MarkdownLink ({}, c.link), c.width);
        EXPECT_EQ (img.isValid() ? img.getWidth() : 0, c.expectedWidth) << c.link << " at " << c.width;
    }

    EXPECT_EQ (provider.getImage (MarkdownLink ({}, "/images/b.svg"), 60.0f).getHeight(), 30);
}

TEST (DatabaseImageProvider, ADamagedFileGivesNoImagesAndTheNextProviderTriesAgain)
{
    using namespace databaseCrawlerTests;

    TemporaryFolder docs;
    ASSERT_TRUE (docs.getChildFile ("images.dat").replaceWithText ("not a zstd frame"));

    DatabaseCrawler::Provider first (docs.getFolder(), nullptr);
    EXPECT_FALSE (first.getTree().isValid());
    EXPECT_FALSE (first.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f).isValid());

    juce::ValueTree tree ("Images");
    tree.appendChild (entry ("/images/a.png", pngOf (8, 8)), nullptr);
    writeImagesFile (docs.getFolder(), tree);

    // The tree is shared: the second provider's load serves the first one too.
    DatabaseCrawler::Provider second (docs.getFolder(), nullptr);
    EXPECT_TRUE (second.getTree().isValid());
    EXPECT_EQ (first.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f).getWidth(), 8);
}

} // namespace kobu::test
