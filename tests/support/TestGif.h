#pragma once

// GIF files for tests and benchmarks (JUCE writes none): a global palette and frames that
// cover rectangles of the canvas, LZW-compressed as an ordinary encoder compresses them.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace kobu::test
{

/** One frame: the rectangle of the canvas it covers, the palette index of each of its pixels
    (x and y counted within the rectangle), its delay and its disposal.
*/
struct TestGifFrame
{
    juce::Rectangle<int> area;
    std::function<int (int x, int y)> colourIndex;
    int delayCentiseconds = 10;
    int disposal = 1;
};

/** Writes a frame's packed codes as GIF data sub-blocks (at most 255 bytes each) and the
    empty block that ends them.
*/
inline void writeGifSubBlocks (juce::OutputStream& out, const juce::MemoryBlock& packed)
{
    const auto* data = static_cast<const char*> (packed.getData());

    for (size_t pos = 0; pos < packed.getSize(); pos += 255)
    {
        const auto n = juce::jmin ((size_t) 255, packed.getSize() - pos);
        out.writeByte ((char) n);
        out.write (data + pos, n);
    }

    out.writeByte (0);
}

/** Writes the header of a GIF89a file of the canvas size with a global palette of the given
    RGB colours (padded to a power of two, at least 4); returns the bits of a palette index.
*/
inline int writeGifHeader (juce::OutputStream& out, int width, int height, const std::vector<juce::uint32>& palette)
{
    int paletteBits = 2;

    while ((1 << paletteBits) < (int) palette.size() && paletteBits < 8)
        ++paletteBits;

    out.write ("GIF89a", 6);
    out.writeShort ((short) width);
    out.writeShort ((short) height);
    out.writeByte ((char) (0x80 | (paletteBits - 1)));
    out.writeByte (0);
    out.writeByte (0);

    for (int i = 0; i < (1 << paletteBits); ++i)
    {
        const auto c = i < (int) palette.size() ? palette[(size_t) i] : 0u;
        out.writeByte ((char) (c >> 16));
        out.writeByte ((char) (c >> 8));
        out.writeByte ((char) c);
    }

    return paletteBits;
}

/** Writes what comes before a frame's codes: its graphic control (delay and disposal), its
    image descriptor (no palette of its own, not interlaced) and the LZW code size.
*/
inline void writeGifFrameStart (juce::OutputStream& out, juce::Rectangle<int> area, int delayCentiseconds, int disposal,
                                int minCodeSize)
{
    const unsigned char control[] = { 0x21, 0xf9, 4, (unsigned char) (disposal << 2),
                                      (unsigned char) delayCentiseconds, (unsigned char) (delayCentiseconds >> 8), 0, 0 };
    out.write (control, sizeof (control));

    out.writeByte (0x2c);
    out.writeShort ((short) area.getX());
    out.writeShort ((short) area.getY());
    out.writeShort ((short) area.getWidth());
    out.writeShort ((short) area.getHeight());
    out.writeByte (0);
    out.writeByte ((char) minCodeSize);
}

/** A GIF89a file of the canvas size with a global palette of the given RGB colours (padded
    to a power of two, at least 4) and the frames in order.
*/
inline juce::MemoryBlock writeTestGif (int width, int height, const std::vector<juce::uint32>& palette,
                                       const std::vector<TestGifFrame>& frames)
{
    juce::MemoryOutputStream out;
    const auto paletteBits = writeGifHeader (out, width, height, palette);

    for (const auto& f : frames)
    {
        const int minCodeSize = paletteBits;
        writeGifFrameStart (out, f.area, f.delayCentiseconds, f.disposal, minCodeSize);

        // LZW: the codes of the longest strings already in the table, which grows by one
        // string per code and is cleared when it is full.
        juce::MemoryOutputStream packed;
        juce::uint32 bits = 0;
        int numBits = 0;
        const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
        int codeSize = minCodeSize + 1, nextCode = clearCode + 2;
        std::vector<int> table ((size_t) 4096 * 256, -1);

        const auto emit = [&] (int code)
        {
            bits |= (juce::uint32) code << numBits;
            numBits += codeSize;

            while (numBits >= 8)
            {
                packed.writeByte ((char) (bits & 0xff));
                bits >>= 8;
                numBits -= 8;
            }
        };

        emit (clearCode);
        int prefix = -1;

        for (int y = 0; y < f.area.getHeight(); ++y)
        {
            for (int x = 0; x < f.area.getWidth(); ++x)
            {
                const auto k = juce::jlimit (0, (1 << paletteBits) - 1, f.colourIndex (x, y));

                if (prefix < 0)
                {
                    prefix = k;
                    continue;
                }

                auto& entry = table[(size_t) prefix * 256 + (size_t) k];

                if (entry >= 0)
                {
                    prefix = entry;
                    continue;
                }

                emit (prefix);
                entry = nextCode++;

                // The reader adds its string a code later: it widens the codes one later too.
                if (nextCode > (1 << codeSize) && codeSize < 12)
                    ++codeSize;

                if (nextCode == 4096)
                {
                    emit (clearCode);
                    std::fill (table.begin(), table.end(), -1);
                    codeSize = minCodeSize + 1;
                    nextCode = clearCode + 2;
                }

                prefix = k;
            }
        }

        if (prefix >= 0)
            emit (prefix);

        if (nextCode == (1 << codeSize) && codeSize < 12)
            ++codeSize;

        emit (endCode);

        if (numBits > 0)
            packed.writeByte ((char) (bits & 0xff));

        writeGifSubBlocks (out, packed.getMemoryBlock());
    }

    out.writeByte (0x3b);
    return out.getMemoryBlock();
}

} // namespace kobu::test
