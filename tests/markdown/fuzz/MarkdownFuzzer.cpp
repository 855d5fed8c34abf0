// The fuzz targets of markdown text and of the compressed documentation files.
//
// runMarkdownInput() treats the bytes as a markdown page: it parses it with a renderer, lays it
// out at two widths, draws it whole and then only a visible part, searches it and writes every
// element as HTML and as copied text. runMarkdownDataFileInput() reads the bytes as the
// contents of "content.dat" or "images.dat". runMarkdownImageInput() decodes the bytes as a
// downloaded image and as the frames of an animation. The test run calls all three over a corpus of damaged inputs
// (MarkdownFuzzTests.cpp); compiled with KOBU_MARKDOWN_FUZZER, KOBU_MARKDOWN_DATA_FILE_FUZZER or
// KOBU_MARKDOWN_IMAGE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "markdown/MarkdownDataFile.h"
#include "resources/images/ImageDecoder.h"
#include "markdown/ui/MarkdownDataBase.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kobu::fuzz
{

namespace MarkdownFuzzing
{
    /** The bytes as a text: valid UTF-8 as it is, anything else byte by byte as Latin-1. */
    juce::String toText (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);

        if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
            return juce::String::fromUTF8 (chars, (int) size);

        std::string utf8;
        utf8.reserve (size * 2);

        for (std::size_t i = 0; i < size; ++i)
        {
            const auto b = data[i];

            if (b < 0x80)
            {
                utf8.push_back ((char) b);
            }
            else
            {
                utf8.push_back ((char) (0xc0 | (b >> 6)));
                utf8.push_back ((char) (0x80 | (b & 0x3f)));
            }
        }

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    /** Measures words by their number of characters, so that long inputs stay fast. */
    float fixedWidth (const juce::Font& f, const juce::String& s)
    {
        return f.getHeight() * 0.5f * (float) s.length();
    }
} // namespace MarkdownFuzzing

int runMarkdownInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = MarkdownFuzzing::toText (data, size);

    MarkdownRenderer renderer (text, MarkdownFuzzing::fixedWidth);
    renderer.createFooter = (size % 2) == 1;
    renderer.parse();

    for (auto width : { 600.0f, 37.0f })
    {
        const auto height = renderer.getHeightForWidth (width);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        const juce::Rectangle<float> total (0.0f, 0.0f, width, juce::jmin (height, 100000.0f));

        renderer.draw (g, {}, total);
        renderer.draw (g, { 0, 0, 64, 64 }, total);
    }

    for (auto* e : renderer.getElements())
    {
        e->searchInContent ("ab");
        e->generateHtml();
        e->getTextToCopy();

        juce::Array<MarkdownLink> links;
        e->addImageLinks (links);
    }

    renderer.getLinkForPosition ({ 10.0f, 40.0f }, { 0.0f, 0.0f, 600.0f, 400.0f });
    renderer.getLineNumberForY (50.0f);
    renderer.getYForLineNumber (3);
    return 0;
}

int runMarkdownDataFileInput (const std::uint8_t* data, std::size_t size)
{
    const auto tree = MarkdownDataFile::readFromMemory (data, size);

    if (tree.isValid())
    {
        tree.createXml();

        // The documentation's cached load: the tree becomes the database's items.
        MarkdownDataBase db;
        db.rootItem.loadFromValueTree (tree);
        db.rootItem.createValueTree();
        db.rootItem.toJSONObject();
        db.getHtmlSearchDatabaseDump();
        db.getFlatItems();
    }

    return 0;
}

int runMarkdownImageInput (const std::uint8_t* data, std::size_t size)
{
    juce::Image img;

    // A small pixel limit keeps every input quick; the header's size is checked before decoding.
    if (ImageDecoder::decode (data, size, img, 1024 * 1024).wasOk())
    {
        const auto declared = ImageDecoder::readDeclaredSize (data, size);

        if (! img.isValid() || img.getWidth() <= 0 || (juce::int64) img.getWidth() * img.getHeight() > 1024 * 1024
            || declared.isEmpty())
            __builtin_trap();

        img.getPixelAt (img.getWidth() - 1, img.getHeight() - 1);
    }

    // The frames of an animation: each as large as the canvas, together within the limit.
    juce::Array<ImageDecoder::GifFrame> frames;

    if (ImageDecoder::decodeGifFrames (data, size, frames, 1024 * 1024).wasOk())
    {
        const auto declared = ImageDecoder::readDeclaredSize (data, size);

        if (frames.isEmpty() || (juce::int64) frames.size() * declared.getWidth() * declared.getHeight() > 1024 * 1024)
            __builtin_trap();

        for (const auto& f : frames)
            if (f.image.getWidth() != declared.getWidth() || f.image.getHeight() != declared.getHeight() || f.durationMs <= 0)
                __builtin_trap();
    }

    // The count reads the same blocks without the pixels: a GIF with a decoded frame has one.
    const auto counted = ImageDecoder::countGifFrames (data, size);

    if (counted < 0 || (! frames.isEmpty() && counted < 1))
        __builtin_trap();

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_MARKDOWN_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runMarkdownInput (data, size);
}
#elif defined (KOBU_MARKDOWN_DATA_FILE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runMarkdownDataFileInput (data, size);
}
#elif defined (KOBU_MARKDOWN_IMAGE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runMarkdownImageInput (data, size);
}
#endif
