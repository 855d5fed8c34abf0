// The decoder of outside bitmaps: the same pixels as JUCE's decoders for sound files, and a
// failed result instead of a crash for damaged ones.

#include "resources/images/ImageDecoder.h"
#include "support/TemporaryFolder.h"
#include "support/TestGif.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace imageDecoderTests
{
    // Noise from a fixed seed, so each call with the same argument gives the same picture. With
    // alpha, each column has its own opacity, from 0 at x = 0 to 230 at x = 23, which fits into a
    // byte; a picture wider than 26 pixels would wrap around. JPEG stores no alpha and needs the
    // opaque form.
    juce::Image picture (bool withAlpha)
    {
        juce::Image image (juce::Image::ARGB, 24, 16, true);
        juce::Random random (3);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha (withAlpha ? (juce::uint8) (x * 10) : (juce::uint8) 255));

        return image;
    }

    // Takes an rvalue so that callers can pass a temporary format. The returned block is a copy
    // and outlives the stream.
    juce::MemoryBlock encode (juce::ImageFileFormat&& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** The largest difference of a channel between two images of the same size. */
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        // Walks over the bounds of a only, so callers have to make sure first that both images
        // have the same size.
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                // The channels are bytes, but their subtraction is done in int, so a negative
                // difference stays negative until std::abs.
                for (auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                    largest = juce::jmax (largest, std::abs (d));
            }

        return largest;
    }

    // Overwrites bytes in place, highest first; the range must lie within the block. 100000
    // (0x186a0) in 4 bytes becomes 00 01 86 a0: the shifts are 24, 16, 8 and 0.
    void setBigEndian (juce::MemoryBlock& data, size_t offset, juce::uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            data[offset + (size_t) i] = (char) (value >> (8 * (bytes - 1 - i)));
    }

    // Finds the marker of a baseline JPEG frame, behind which the picture's size stands. The
    // search starts behind the two bytes of the start marker, so 0 can't be a real position and
    // means "not found".
    size_t startOfFrame (const juce::MemoryBlock& jpeg)
    {
        for (size_t i = 2; i + 1 < jpeg.getSize(); ++i)
            if ((juce::uint8) jpeg[i] == 0xff && (juce::uint8) jpeg[i + 1] == 0xc0)
                return i;

        return 0;
    }

    /** A GIF of random palette colours, its LZW codes written as literals (a clear code
        every 250 pixels keeps them 9 bits wide); interlaced rows come in the four passes.
    */
    juce::MemoryBlock gifOf (int w, int h, bool interlaced, int transparentIndex)
    {
        juce::MemoryOutputStream out;
        juce::Random random (11);

        out.write ("GIF89a", 6);
        out.writeShort ((short) w);
        out.writeShort ((short) h);
        out.writeByte ((char) 0xf7);    // a palette of 256 colours
        out.writeByte (0);
        out.writeByte (0);

        for (int i = 0; i < 256 * 3; ++i)
            out.writeByte ((char) random.nextInt (256));

        // A negative index leaves the control block out, and the image has no transparent colour.
        if (transparentIndex >= 0)
        {
            const char control[] = { 0x21, (char) 0xf9, 4, 1, 0, 0, (char) transparentIndex, 0 };
            out.write (control, sizeof (control));
        }

        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) w);
        out.writeShort ((short) h);
        // Palette and codes are the same with and without the flag, because the generator starts
        // from the same seed. The flag alone changes which rows the codes belong to: the second
        // row in the file is row 1 of a plain picture but row 8 of an interlaced one.
        out.writeByte (interlaced ? 0x40 : 0);
        // With 8 bits per pixel, 256 is the clear code, 257 the end code, and codes start 9 bits
        // wide.
        out.writeByte (8);

        juce::MemoryOutputStream codes;
        juce::uint32 bits = 0;
        int numBits = 0;

        // Packs 9-bit codes into bytes, lowest bits first. The first code, 256, gives the byte 0
        // and leaves one bit, a 1; the next code is put above it. At most 7 bits stay between
        // calls, so 32 bits are plenty.
        auto emit = [&] (int code)
        {
            bits |= (juce::uint32) code << numBits;
            numBits += 9;

            while (numBits >= 8)
            {
                codes.writeByte ((char) (bits & 0xff));
                bits >>= 8;
                numBits -= 8;
            }
        };

        for (int i = 0; i < w * h; ++i)
        {
            // Also true for i = 0, so the data begins with a clear code. A decoder adds one table
            // entry per code after the first: 250 literals fill 258 to 506, below the 512 at which
            // codes would become 10 bits wide.
            if (i % 250 == 0)
                emit (256);

            emit (random.nextInt (256));
        }

        emit (257);

        // Writes the bits that fill no whole byte. A 16 x 16 image has 256 literals, 2 clear codes
        // and the end code: 259 codes or 2331 bits, which is 291 bytes and 3 bits. The 37 x 23
        // image has 856 codes, exactly 963 bytes, and nothing is left here.
        if (numBits > 0)
            codes.writeByte ((char) (bits & 0xff));

        // GIF carries image data in blocks of at most 255 bytes with their length in front, so the
        // codes are collected first and split afterwards.
        writeGifSubBlocks (out, codes.getMemoryBlock());
        out.writeByte (0x3b);
        return out.getMemoryBlock();
    }
} // namespace imageDecoderTests

TEST (ImageDecoder, DecodesThePixelsJuceDecodes)
{
    using namespace imageDecoderTests;

    for (auto [name, data] : { std::pair { "PNG", encode (juce::PNGImageFormat(), picture (true)) },
                               std::pair { "JPEG", encode (juce::JPEGImageFormat(), picture (false)) },
                               std::pair { "GIF", gifOf (37, 23, false, -1) },
                               std::pair { "interlaced GIF", gifOf (37, 23, true, -1) },
                               std::pair { "GIF with a transparent colour", gifOf (16, 16, false, 3) } })
    {
        SCOPED_TRACE (name);
        juce::Image decoded;
        ASSERT_TRUE (ImageDecoder::decode (data.getData(), data.getSize(), decoded, ImageDecoder::defaultMaxPixels).wasOk());

        // JUCE's decoders are sound on data that is not damaged.
        juce::MemoryInputStream in (data, false);
        const auto expected = juce::ImageFileFormat::loadFrom (in);

        // Has to stop the test on a mismatch, since the comparison below expects equal sizes.
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());
        // A difference of 1 leaves room for rounding, for example where colours are multiplied by
        // their alpha and divided again.
        EXPECT_LE (largestDifference (decoded, expected), 1);
    }
}

TEST (ImageDecoder, DamagedOrOversizedImagesFail)
{
    using namespace imageDecoderTests;

    const auto png = encode (juce::PNGImageFormat(), picture (true));
    const auto jpeg = encode (juce::JPEGImageFormat(), picture (false));

    auto hugePng = png;
    // In a PNG, 8 bytes of signature, 4 of chunk length and 4 of chunk name stand before the width
    // at 16; the height follows at 20.
    setBigEndian (hugePng, 16, 100000, 4);
    setBigEndian (hugePng, 20, 100000, 4);

    auto hugeJpeg = jpeg;
    // Without a marker the offsets below would count from 0 and overwrite the start of the file
    // instead of its size.
    ASSERT_GT (startOfFrame (jpeg), 0u);
    // Marker, segment length and sample precision take 5 bytes; then come height and width with 2
    // bytes each, so 60000 still fits.
    setBigEndian (hugeJpeg, startOfFrame (jpeg) + 5, 60000, 2);
    setBigEndian (hugeJpeg, startOfFrame (jpeg) + 7, 60000, 2);

    const unsigned char hugeGif[] = { 'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x3b };

    struct Case { const char* what; juce::MemoryBlock data; };

    // The PNG loses 40 bytes because its closing chunk takes 12 and the checksum of the pixel data
    // 4; a shorter cut might leave the pixels whole.
    const Case cases[] = {
        // Both crash juce::ImageFileFormat when it uses the system's libpng and libjpeg.
        { "a PNG cut off in its pixels", juce::MemoryBlock (png.getData(), png.getSize() - 40) },
        { "a JPEG cut off in its pixels", juce::MemoryBlock (jpeg.getData(), 200) },
        { "a PNG that declares 100000 x 100000", hugePng },
        { "a JPEG that declares 60000 x 60000", hugeJpeg },
        { "a GIF that declares 65535 x 65535", juce::MemoryBlock (hugeGif, sizeof (hugeGif)) },
        { "a text", juce::MemoryBlock ("<svg/>", 6) },
        { "nothing", {} },
    };

    for (const auto& c : cases)
    {
        // Starts as an invalid image, so the second check shows that no partly decoded picture is
        // handed out with the failure.
        juce::Image decoded;
        EXPECT_TRUE (ImageDecoder::decode (c.data.getData(), c.data.getSize(), decoded, ImageDecoder::defaultMaxPixels).failed()) << c.what;
        EXPECT_FALSE (decoded.isValid()) << c.what;
    }
}

TEST (ImageDecoder, GifFramesAreCountedWithoutDecodingAndTheDecodingStopsWhenAsked)
{
    using namespace imageDecoderTests;

    // Frames of changing stripes, compressed as encoders do.
    const auto animation = [] (int numFrames)
    {
        std::vector<TestGifFrame> frames;

        // Each stripe function keeps its own copy of i, as it is stored and outlives the pass. The
        // remainder by 7 keeps its result within the seven palette colours.
        for (int i = 0; i < numFrames; ++i)
            frames.push_back ({ { 0, 0, 64, 48 }, [i] (int x, int y) { return (x / 4 + y / 3 + i) % 7; }, 5 });

        return writeTestGif (64, 48, { 0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu, 0x000000u, 0x808080u, 0xffff00u }, frames);
    };

    const auto five = animation (5);
    const auto png = encode (juce::PNGImageFormat(), picture (true));

    struct Case { const char* what; juce::MemoryBlock data; int frames; };

    // A frame counts once it has begun, so the file cut off in its last frame still gives 5. Zero
    // stands for a damaged header, another format and no data alike.
    const Case cases[] = {
        { "five frames", five, 5 },
        { "one frame", animation (1), 1 },
        { "literal codes", gifOf (37, 23, false, -1), 1 },
        { "cut off in its last frame", juce::MemoryBlock (five.getData(), five.getSize() - 20), 5 },
        { "cut off in the header", juce::MemoryBlock (five.getData(), 10), 0 },
        { "a PNG", png, 0 },
        { "nothing", {}, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ImageDecoder::countGifFrames (c.data.getData(), c.data.getSize()), c.frames) << c.what;

    // The written frames decode to their stripes; the first is what JUCE reads.
    juce::Array<ImageDecoder::GifFrame> frames;
    ASSERT_TRUE (ImageDecoder::decodeGifFrames (five.getData(), five.getSize(), frames, ImageDecoder::defaultMaxPixels).wasOk());
    ASSERT_EQ (frames.size(), 5);
    // Frame 2 has the index (0 + 0 + 2) % 7 = 2 at the origin, the third palette colour: opaque
    // blue.
    EXPECT_EQ (frames[2].image.getPixelAt (0, 0).getARGB(), 0xff0000ffu);
    // GIF counts delays in hundredths of a second, so the 5 written above is 50 ms.
    EXPECT_EQ (frames[2].durationMs, 50);

    juce::MemoryInputStream in (five, false);
    EXPECT_EQ (largestDifference (frames[0].image, juce::ImageFileFormat::loadFrom (in)), 0);

    // Asked to stop before the third frame: no frames and a failed result.
    int asked = 0;
    // The callback counts before it compares: calls 1 and 2 return false, call 3 returns true. The
    // array still holds the five frames from above, so the check for emptiness shows that the stop
    // clears it.
    EXPECT_TRUE (ImageDecoder::decodeGifFrames (five.getData(), five.getSize(), frames, ImageDecoder::defaultMaxPixels,
                                                [&] { return ++asked > 2; }).failed());
    EXPECT_TRUE (frames.isEmpty());
    EXPECT_EQ (asked, 3);
}

TEST (ImageDecoder, FilesBeyondTheSizeLimitAreNotRead)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("a.png");
    const auto png = imageDecoderTests::encode (juce::PNGImageFormat(), imageDecoderTests::picture (true));
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getSize()));

    juce::Image decoded;
    // The two limits are file bytes and pixels. A file of exactly the allowed size passes, so the
    // byte limit is inclusive.
    EXPECT_TRUE (ImageDecoder::decodeFile (file, decoded, (juce::int64) png.getSize(), 1000).wasOk());
    EXPECT_EQ (decoded.getWidth(), 24);

    EXPECT_TRUE (ImageDecoder::decodeFile (file, decoded, (juce::int64) png.getSize() - 1, 1000).failed());
    // The picture has 24 * 16 = 384 pixels and the limit is 383, while the byte limit is met; only
    // the pixel count can fail here.
    EXPECT_TRUE (ImageDecoder::decodeFile (file, decoded, (juce::int64) png.getSize(), 24 * 16 - 1).failed());
    EXPECT_TRUE (ImageDecoder::decodeFile (folder.getChildFile ("missing.png"), decoded, 1000, 1000).failed());
}

} // namespace kobu::test
