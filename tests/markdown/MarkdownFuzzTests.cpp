// The markdown fuzz targets over a corpus of damaged inputs: every prefix of a page that uses
// the whole dialect, seeded mutations of it, and hostile texts (truncated front matter,
// unclosed brackets, fences, tables and buttons, lines of a megabyte, bytes that are no UTF-8);
// and the documentation data files whole, truncated and with flipped bytes. Each must end in
// elements or a failed parse without a crash (and, in the sanitizer build, without a memory
// error).

#include "markdown/MarkdownDataFile.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "resources/images/ImageDecoder.h"
#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

#include <string>

namespace kobu::fuzz
{
int runMarkdownInput (const std::uint8_t* data, std::size_t size);
int runMarkdownDataFileInput (const std::uint8_t* data, std::size_t size);
int runMarkdownImageInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace markdownFuzzTests
{
    void run (const std::string& bytes)
    {
        EXPECT_EQ (fuzz::runMarkdownInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0);
    }

    void run (const juce::String& text)
    {
        run (text.toStdString());
    }

    const char* const fullPage = "---\nkeywords: Title\nicon: /images/icon.png\nauthor: Someone\ntags:\n- a\n- b\n---\n"
                                 "# Headline **bold** *italic* `code` [link](/docs/page#anchor)\n\n"
                                 "Some text with two  spaces and a [button: go](http://example.com) and | bar\n"
                                 "continued *line* $[not a button](x)\n\n"
                                 "- item one\n- item `two`\n---\n\n"
                                 "1. first\n2 . second\nstill second\n1999 was a year\n\n"
                                 "```cpp\nint x = 1; // `tick`\n```\n\n"
                                 "| A | B |\n| --- | :50 |\n| `a|b` | [l](u) |\n\n"
                                 "![image](/images/a.png:50%)\n\n> quote with [link](x)\n\n$[Button](action)\n\n***\n___\n";

    /** A small picture in the format, with varied pixels so that its data is not trivial. */
    juce::MemoryBlock encodedPicture (juce::ImageFileFormat&& format)
    {
        juce::Image image (juce::Image::ARGB, 24, 16, true);
        juce::Random random (7);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) (x * 10)));

        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A 1 x 1 GIF (JUCE writes none). */
    juce::MemoryBlock smallGif()
    {
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
            0xff, 0xff, 0xff, 0, 0, 0,
            0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,
            2, 2, 0x44, 0x01, 0, 0x3b };
        return { bytes, sizeof (bytes) };
    }

    /** A 3 x 2 GIF of three frames: the whole canvas, a part with a transparent colour that is
        cleared afterwards, and one pixel whose canvas is restored afterwards.
    */
    juce::MemoryBlock animatedGif()
    {
        static const unsigned char bytes[] = {
            0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
            0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x04, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
            0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x05, 0x04, 0x41, 0x10, 0x04, 0x51, 0x00, 0x21, 0xf9, 0x04,
            0x09, 0x05, 0x00, 0x03, 0x00, 0x2c, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x0c,
            0xc3, 0x30, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x01, 0x00, 0x01,
            0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x5c, 0x01, 0x00, 0x3b };
        return { bytes, sizeof (bytes) };
    }
} // namespace markdownFuzzTests

TEST (MarkdownFuzz, EveryPrefixOfAFullPage)
{
    const std::string page (markdownFuzzTests::fullPage);

    for (size_t length = 0; length <= page.size(); ++length)
        markdownFuzzTests::run (page.substr (0, length));
}

TEST (MarkdownFuzz, SeededMutationsOfAFullPage)
{
    juce::Random random (79);
    const std::string page (markdownFuzzTests::fullPage);
    const char specials[] = "#-*_`[]()!|>$\n :\\0123456789";

    for (int round = 0; round < 400; ++round)
    {
        auto mutated = page;

        for (int i = 0; i < 1 + random.nextInt (8); ++i)
        {
            const auto pos = (size_t) random.nextInt ((int) mutated.size());

            switch (random.nextInt (4))
            {
                case 0:  mutated[pos] = specials[random.nextInt ((int) sizeof (specials) - 1)]; break;
                case 1:  mutated.erase (pos, (size_t) random.nextInt (20)); break;
                case 2:  mutated.insert (pos, 1, specials[random.nextInt ((int) sizeof (specials) - 1)]); break;
                default: mutated[pos] = (char) random.nextInt (256); break;
            }

            if (mutated.empty())
                mutated.push_back ('#');
        }

        markdownFuzzTests::run (mutated);
    }
}

TEST (MarkdownFuzz, HostileTexts)
{
    const char* const texts[] = {
        "---", "---\n", "---\nkeywords", "---\nkeywords:", "---\n- x\n", "---\nk: v\n--", "---\n\n",
        "#", "####### ", "# ![", "# ![x](", "#\n\n\n",
        "[", "[[[[[[[[", "[a](", "[a]", "![", "![a](", "![a]", "$", "$[", "$[a](", "$[a]",
        "```", "```cpp", "``` x ``", "````", "`", "``", "**", "***", "*",
        "|", "| a |", "| a |\n", "| a |\n| - |", "| a |\n| - |\n", "| a |\n| x |\n| b |", "|\n|\n|\n",
        "| - |\n| a |\n", "|||||\n|:|:|\n||||\n",
        "1", "1.", "9 9 9", "1999", "- ", "-", "> ", ">", "\r\n\r\n", "\r\r",
        "\xff\xfe\xfd", "\xc3", "# \xe2\x82", "[\xf0\x9f]", "```\n\xc0\xaf\n```",
    };

    for (const auto* t : texts)
        markdownFuzzTests::run (std::string (t));

    markdownFuzzTests::run (std::string ("\0# a", 4));
}

namespace markdownFuzzTests
{
    /** A line of a megabyte behind each of the block markers. */
    void runMegabyteLines (std::initializer_list<const char*> prefixes)
    {
        const auto megabyte = juce::String::repeatedString ("x", 1024 * 1024);

        for (const auto* prefix : prefixes)
            run (prefix + megabyte);
    }
} // namespace markdownFuzzTests

// Lines of a megabyte, alone and behind every block marker, in parts so that none takes long in
// the sanitizer build.
TEST (MarkdownFuzz, MegabyteLinesOfTextHeadlinesAndLists)
{
    markdownFuzzTests::runMegabyteLines ({ "", "# ", "- " });
}

TEST (MarkdownFuzz, MegabyteLinesOfLinksCodeAndTables)
{
    markdownFuzzTests::runMegabyteLines ({ "[", "```\n", "| " });
}

TEST (MarkdownFuzz, MegabyteLinesOfQuotesNumbersAndImages)
{
    markdownFuzzTests::runMegabyteLines ({ "> ", "1. ", "![" });
}

TEST (MarkdownFuzz, AMegabyteOfInlineMarkup)
{
    markdownFuzzTests::run (juce::String::repeatedString ("*a* [b] ", 1024 * 1024 / 8));
}

TEST (MarkdownFuzz, DamagedDataFiles)
{
    juce::ValueTree tree ("Content");

    for (int i = 0; i < 20; ++i)
        tree.appendChild (juce::ValueTree ("Item").setProperty ("URL", "/docs/page-" + juce::String (i), nullptr)
                                                  .setProperty ("Content", juce::String::repeatedString ("# Text\n", i), nullptr), nullptr);

    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    ASSERT_TRUE (compressor.compress (tree, frame).wasOk());

    const auto* bytes = static_cast<const std::uint8_t*> (frame.getData());
    const auto size = frame.getSize();

    EXPECT_TRUE (MarkdownDataFile::readFromMemory (bytes, size).isEquivalentTo (tree));

    for (size_t length = 0; length < size; ++length)
        EXPECT_EQ (fuzz::runMarkdownDataFileInput (bytes, length), 0);

    juce::Random random (79);

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock damaged (frame);
        auto* d = static_cast<std::uint8_t*> (damaged.getData());

        for (int i = 0; i < 1 + random.nextInt (4); ++i)
            d[random.nextInt ((int) size)] ^= (std::uint8_t) (1 + random.nextInt (255));

        EXPECT_EQ (fuzz::runMarkdownDataFileInput (d, size), 0);
    }
}

TEST (MarkdownFuzz, DamagedImages)
{
    using namespace markdownFuzzTests;

    // The animation is whole before it is damaged.
    juce::Array<ImageDecoder::GifFrame> frames;
    const auto animation = animatedGif();
    ASSERT_TRUE (ImageDecoder::decodeGifFrames (animation.getData(), animation.getSize(), frames, 1024).wasOk());
    EXPECT_EQ (frames.size(), 3);

    for (auto data : { encodedPicture (juce::PNGImageFormat()), encodedPicture (juce::JPEGImageFormat()), smallGif(), animatedGif() })
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
        const auto size = data.getSize();

        for (size_t length = 0; length <= size; ++length)
            EXPECT_EQ (fuzz::runMarkdownImageInput (bytes, length), 0);

        juce::Random random (79);

        for (int round = 0; round < 300; ++round)
        {
            juce::MemoryBlock damaged (data);
            auto* d = static_cast<std::uint8_t*> (damaged.getData());

            for (int i = 0; i < 1 + random.nextInt (4); ++i)
                d[random.nextInt ((int) size)] ^= (std::uint8_t) (1 + random.nextInt (255));

            EXPECT_EQ (fuzz::runMarkdownImageInput (d, size), 0);
        }
    }
}

} // namespace kobu::test
