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

/** A GIF89a file of the canvas size with a global palette of the given RGB colours (padded
    to a power of two, at least 4) and the frames in order.
*/
inline juce::MemoryBlock writeTestGif (int width, int height, const std::vector<juce::uint32>& palette,
                                       const std::vector<TestGifFrame>& frames)
{
    int paletteBits = 2;

    while ((1 << paletteBits) < (int) palette.size() && paletteBits < 8)
        ++paletteBits;

    juce::MemoryOutputStream out;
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

    for (const auto& f : frames)
    {
        const unsigned char control[] = { 0x21, 0xf9, 4, (unsigned char) (f.disposal << 2),
                                          (unsigned char) f.delayCentiseconds, (unsigned char) (f.delayCentiseconds >> 8), 0, 0 };
        out.write (control, sizeof (control));

        out.writeByte (0x2c);
        out.writeShort ((short) f.area.getX());
        out.writeShort ((short) f.area.getY());
        out.writeShort ((short) f.area.getWidth());
        out.writeShort ((short) f.area.getHeight());
        out.writeByte (0);

        const int minCodeSize = paletteBits;
        out.writeByte ((char) minCodeSize);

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

        const auto* data = static_cast<const char*> (packed.getData());

        for (size_t pos = 0; pos < packed.getDataSize(); pos += 255)
        {
            const auto n = juce::jmin ((size_t) 255, packed.getDataSize() - pos);
            out.writeByte ((char) n);
            out.write (data + pos, n);
        }

        out.writeByte (0);
    }

    out.writeByte (0x3b);
    return out.getMemoryBlock();
}

} // namespace kobu::test
