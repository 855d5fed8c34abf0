/*
 * Turns PNG, JPEG and GIF bytes into juce images, with limits on bytes and pixels applied before
 * the pixels are decoded. Files and streams are first loaded into memory, then go through
 * decode(), which reads the size from the header, rejects unknown or too large images and picks
 * the decoder by signature. PNG goes through libpng's simplified interface, JPEG through libjpeg
 * with a jump out of its error handler, and GIF through the GifReader below. The GIF calls share
 * that reader: readHeader() has to come first, then readFrame() once per frame, and draw() puts a
 * frame on a canvas that the caller keeps. Failures come back as a juce::Result with a message.
 */
#include "resources/images/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

// jpeglib.h uses FILE and size_t without declaring them, so <cstdio> has to be included before it.
extern "C"
{
#include <jpeglib.h>
}

namespace kobu
{

namespace imageDecoderHelpers
{
    juce::uint32 readBigEndian32 (const juce::uint8* p) noexcept
    {
        // The casts come before the shifts because a byte is promoted to a signed int: 0x80
        // shifted left by 24 would not fit in one. The unsigned result also stays positive when it
        // is widened to 64 bits.
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
    }

    int readBigEndian16 (const juce::uint8* p) noexcept      { return (p[0] << 8) | p[1]; }
    int readLittleEndian16 (const juce::uint8* p) noexcept   { return p[0] | (p[1] << 8); }

    const juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    bool isPng (const juce::uint8* p, size_t size) noexcept   { return size >= 8 && memcmp (p, pngSignature, 8) == 0; }
    // Only "GIF8" is compared, so both GIF87a and GIF89a match; the last two signature bytes only
    // have to exist.
    bool isGif (const juce::uint8* p, size_t size) noexcept   { return size >= 6 && memcmp (p, "GIF8", 4) == 0; }
    bool isJpeg (const juce::uint8* p, size_t size) noexcept  { return size >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff; }

    /** libjpeg's error handler must not return: it jumps back into decodeJpeg(). */
    struct JpegErrors
    {
        // Has to stay the first member: libjpeg only knows a pointer to the manager, and
        // leaveJpegDecoder() casts that pointer back to the whole struct.
        jpeg_error_mgr manager;
        // Filled by setjmp() in decodeJpeg(); a jump is valid only while that call is still
        // running.
        std::jmp_buf jump;
    };

    extern "C" void leaveJpegDecoder (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
    }

    // Replaces libjpeg's default output, which writes its messages to stderr.
    extern "C" void ignoreJpegMessage (j_common_ptr) {}
} // namespace imageDecoderHelpers

// Looks at header bytes only and decodes nothing, so a caller can refuse a size before memory is
// allocated for it. The rectangle is empty for unknown formats and for headers that are cut off or
// malformed. The sides are 64 bits wide because a PNG header can declare more than an int holds.
juce::Rectangle<juce::int64> ImageDecoder::readDeclaredSize (const void* data, size_t size)
{
    using namespace imageDecoderHelpers;
    const auto* p = static_cast<const juce::uint8*> (data);

    if (isPng (p, size))
    {
        // The first chunk follows the 8 signature bytes: 4 bytes of length, the type at 12, then
        // the width at 16 and the height at 20, which makes 24 bytes in all.
        if (size < 24 || memcmp (p + 12, "IHDR", 4) != 0)
            return {};

        return { 0, 0, (juce::int64) readBigEndian32 (p + 16), (juce::int64) readBigEndian32 (p + 20) };
    }

    if (isGif (p, size))
        return size >= 10 ? juce::Rectangle<juce::int64> (0, 0, readLittleEndian16 (p + 6), readLittleEndian16 (p + 8))
                          : juce::Rectangle<juce::int64>();

    if (! isJpeg (p, size))
        return {};

    // The segments up to the first start of frame, which holds the size.
    for (size_t pos = 2; pos + 4 <= size;)
    {
        // Each segment has to start with 0xff; anything else means that the walk has lost its
        // place.
        if (p[pos] != 0xff)
            return {};

        const auto type = p[pos + 1];

        if (type == 0xff)
        {
            // A marker may be preceded by several 0xff bytes. Moving on by one makes the last of
            // them the start of the marker.
            ++pos;  // fill byte
            continue;
        }

        // The length counts its own two bytes but not the two marker bytes, so a value below 2 is
        // invalid. A segment at 2 with length 16 ends at 2 + 2 + 16 = 20, where the next marker is
        // expected.
        const auto length = (size_t) readBigEndian16 (p + pos + 2);

        if (length < 2)
            return {};

        // 0xc4, 0xc8 and 0xcc lie in the range of the frame markers but do not start a frame, so
        // their contents must not be read as a size.
        const auto isStartOfFrame = type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc;

        if (isStartOfFrame)
        {
            if (pos + 9 > size)
                return {};

            // After marker and length come one byte of sample precision, then the height at 5 and
            // the width at 7: the height is stored first, the rectangle takes the width first.
            return { 0, 0, readBigEndian16 (p + pos + 7), readBigEndian16 (p + pos + 5) };
        }

        pos += 2 + length;
    }

    return {};
}

// Tests the signature alone: true does not mean that the rest of the data decodes.
bool ImageDecoder::isKnownFormat (const void* data, size_t size) noexcept
{
    using namespace imageDecoderHelpers;

    if (data == nullptr)
        return false;

    const auto* p = static_cast<const juce::uint8*> (data);
    return isPng (p, size) || isJpeg (p, size) || isGif (p, size);
}

// The result is a null image unless decoding succeeds, since it is reset before the first check.
juce::Result ImageDecoder::decode (const void* data, size_t size, juce::Image& result, juce::int64 maxPixels)
{
    using namespace imageDecoderHelpers;
    result = {};

    const auto declared = readDeclaredSize (data, size);

    // Also catches a declared width or height of 0, which keeps the division below from dividing
    // by zero.
    if (declared.isEmpty())
        return juce::Result::fail ("Not a PNG, JPEG or GIF image");

    // Dividing avoids the overflow that multiplying two 32-bit PNG sides could cause in 64 bits,
    // and gives the same answer for whole numbers. With a limit of 1000000, an image of 2000 x 600
    // fails because 1000000 / 600 is 1666, less than 2000.
    if (declared.getWidth() > maxPixels / declared.getHeight())
        return juce::Result::fail ("The image is too large: " + juce::String (declared.getWidth()) + " x " + juce::String (declared.getHeight()));

    const auto* p = static_cast<const juce::uint8*> (data);

    if (isPng (p, size))
        return decodePng (data, size, result);

    if (isJpeg (p, size))
        return decodeJpeg (data, size, result);

    // No further test is needed: a non-empty declared size means one of the three signatures
    // matched, and the other two are ruled out by now.
    return decodeGif (data, size, result);
}

juce::Result ImageDecoder::decodeFile (const juce::File& file, juce::Image& result, juce::int64 maxBytes, juce::int64 maxPixels)
{
    result = {};
    const auto size = file.getSize();

    if (size <= 0)
        return juce::Result::fail ("The image file is empty or missing");

    // Checked before loading, so that an oversized file never gets into memory.
    if (size > maxBytes)
        return juce::Result::fail ("The image file is too large");

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return juce::Result::fail ("Could not read " + file.getFullPathName());

    return decode (data.getData(), data.getSize(), result, maxPixels);
}

// Reads from the stream's current position. A stream that knows its remaining length is checked
// against the limit before reading; one that does not, or that reports nothing left, is read until
// it ends or passes the limit.
juce::Result ImageDecoder::decodeStream (juce::InputStream& input, juce::Image& result, juce::int64 maxBytes, juce::int64 maxPixels)
{
    result = {};
    const auto remaining = input.getNumBytesRemaining();

    if (remaining > maxBytes)
        return juce::Result::fail ("The image data is too large");

    juce::MemoryBlock data;

    if (remaining > 0)
    {
        data.setSize ((size_t) remaining);
        // The stream may deliver less than it announced, so the block shrinks to what was read. A
        // negative count, a read error, becomes 0 and ends in the "empty" failure below.
        data.setSize ((size_t) juce::jmax (0, input.read (data.getData(), (int) remaining)));
    }
    else
    {
        // A stream of unknown length: read in chunks up to the limit.
        juce::MemoryOutputStream out (data, false);

        // Asking for one byte more than allowed tells data that just fit from data that go on:
        // with a limit of 1000, 1001 bytes are requested, and only a count of 1001 is too large.
        if (out.writeFromInputStream (input, maxBytes + 1) > maxBytes)
            return juce::Result::fail ("The image data is too large");
    }

    // By now the output stream above has gone out of scope, which trims the block to the bytes
    // written; inside its scope the block could be larger than the data.
    if (data.isEmpty())
        return juce::Result::fail ("The image data is empty");

    return decode (data.getData(), data.getSize(), result, maxPixels);
}

juce::Result ImageDecoder::decodePng (const void* data, size_t size, juce::Image& result)
{
    png_image png;
    memset (&png, 0, sizeof (png));
    // libpng refuses the structure unless the version is set and the rest is zeroed.
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, size))
        return juce::Result::fail ("The PNG image does not decode: " + juce::String (png.message));

    // The format has to be chosen before the buffer is made, because PNG_IMAGE_SIZE computes from
    // it; here it gives 4 bytes per pixel. libpng converts grey, palette and 16-bit images to this
    // form.
    png.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));

    // A row stride of 0 means tightly packed rows, which the row arithmetic below relies on. No
    // background is needed as the format keeps alpha.
    if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
    {
        const juce::String message (png.message);
        png_image_free (&png);
        return juce::Result::fail ("The PNG image does not decode: " + message);
    }

    const auto w = (int) png.width, h = (int) png.height;
    // The pixels are left uncleared because the loop below writes each of them.
    juce::Image img (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (img, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* row = pixels.data() + (size_t) y * (size_t) w * 4;

        for (int x = 0; x < w; ++x)
        {
            const auto* s = row + x * 4;
            auto* d = reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
            // The bytes of a pixel are blue, green, red, alpha, whereas setARGB() takes alpha
            // first, hence the reversed indices.
            d->setARGB (s[3], s[2], s[1], s[0]);
            // juce keeps ARGB images with colours multiplied by alpha, while libpng delivers them
            // unmultiplied.
            d->premultiply();
        }
    }

    result = img;
    return juce::Result::ok();
}

// libjpeg reports fatal errors by calling error_exit, which jumps back to the setjmp() here. The
// samples are decoded into a plain buffer first, and the juce image is made only once libjpeg is
// finished.
juce::Result ImageDecoder::decodeJpeg (const void* data, size_t size, juce::Image& result)
{
    using namespace imageDecoderHelpers;

    // Everything with a destructor lives outside the part that libjpeg may jump out of.
    std::vector<JSAMPLE> pixels;
    int w = 0, h = 0;

    jpeg_decompress_struct info;
    // Zeroed so that jpeg_destroy_decompress() finds no memory manager, and does nothing, if the
    // jump comes before jpeg_create_decompress() has set one up.
    memset (&info, 0, sizeof (info));
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    // Set after jpeg_std_error(), which fills in the defaults; the default error_exit ends the
    // whole process.
    errors.manager.error_exit = leaveJpegDecoder;
    errors.manager.output_message = ignoreJpegMessage;

    // Returns 0 when called directly and 1 when leaveJpegDecoder() jumps here. It stands before
    // the first libjpeg call that can fail, since a jump needs a filled buffer.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return juce::Result::fail ("The JPEG image does not decode");
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    jpeg_read_header (&info, TRUE);
    // jpeg_read_header() picks a default output colour space, so this has to come after it, and
    // before jpeg_start_decompress(), which sets up the conversion. Grey images become RGB too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);

    w = (int) info.output_width;
    h = (int) info.output_height;

    if (info.output_components != 3 || w <= 0 || h <= 0)
    {
        jpeg_destroy_decompress (&info);
        return juce::Result::fail ("The JPEG image has no RGB form");
    }

    pixels.resize ((size_t) w * (size_t) h * 3);

    while (info.output_scanline < info.output_height)
    {
        // libjpeg advances output_scanline itself with each row read, so the target row is worked
        // out anew each time and the loop needs no counter.
        JSAMPROW row = pixels.data() + (size_t) info.output_scanline * (size_t) w * 3;

        if (jpeg_read_scanlines (&info, &row, 1) != 1)
        {
            jpeg_destroy_decompress (&info);
            return juce::Result::fail ("The JPEG image ends early");
        }
    }

    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);

    juce::Image img (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData bitmap (img, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* s = pixels.data() + ((size_t) y * (size_t) w + (size_t) x) * 3;
            bitmap.setPixelColour (x, y, juce::Colour (s[0], s[1], s[2]));
        }

    result = img;
    return juce::Result::ok();
}

namespace imageDecoderHelpers
{
    /** Reads the blocks of a GIF one frame at a time: the header and the global colours
        first, then each frame's place, colours, transparency, delay, disposal and colour
        indices (decoded from its LZW stream).
    */
    class GifReader
    {
    public:
        struct Frame
        {
            int left = 0, top = 0, width = 0, height = 0;
            bool interlaced = false;
            // Points into the GIF data, at the frame's own colours or at the global ones, so a
            // frame must not outlive the data.
            const juce::uint8* palette = nullptr;
            int paletteSize = 0;
            // -1 means none: an index is a byte and can never equal it.
            int transparentIndex = -1;
            int delayCentiseconds = 0;
            int disposal = 0;
            // One palette index per pixel, in stored row order; draw() undoes the interlacing. May
            // hold fewer than width x height when the data end early.
            std::vector<juce::uint8> indices;
        };

        // Keeps a pointer and copies nothing: the data have to outlive the reader.
        GifReader (const void* dataToRead, size_t numBytes) : p (static_cast<const juce::uint8*> (dataToRead)), size (numBytes) {}

        // Call once, before readFrame(): it sets the canvas size and global colours and moves pos
        // to the first block. The signature is not checked here.
        juce::Result readHeader()
        {
            if (size < pos)
                return fail ("no header");

            canvasWidth = readLittleEndian16 (p + 6);
            canvasHeight = readLittleEndian16 (p + 8);

            // The top bit says that a global colour table follows, the low three bits give its
            // size: 7 means 2 << 7 = 256 colours, or 768 bytes. Without a table the palette stays
            // null, and each frame has to bring its own.
            if ((p[10] & 0x80) != 0)
            {
                globalPaletteSize = 2 << (p[10] & 7);
                globalPalette = p + pos;
                pos += (size_t) globalPaletteSize * 3;

                if (pos > size)
                    return fail ("cut off");
            }

            return juce::Result::ok();
        }

        /** The next frame; false with a failed result for damaged data, false with an ok
            result at the end of the image. Without decodePixels the frame's pixel data are
            skipped and its indices stay empty.
        */
        bool readFrame (Frame& frame, juce::Result& result, bool decodePixels = true)
        {
            // Starts from a fresh frame, since transparency, delay and disposal hold for one frame
            // only and must not carry over from the one before.
            frame = {};
            frame.palette = globalPalette;
            frame.paletteSize = globalPaletteSize;
            result = juce::Result::ok();

            for (;;)
            {
                // Data that stop without the end block 0x3b are accepted as a normal end, so the
                // result stays ok.
                if (pos >= size)
                    return false;

                const auto block = p[pos++];

                if (block == 0x3b)
                    return false;

                if (block == 0x21)
                {
                    if (pos + 1 > size)
                        return failWith (result, "cut off");

                    const auto label = p[pos++];

                    // The graphic control extension of the next frame.
                    if (label == 0xf9 && pos + 5 <= size && p[pos] >= 4)
                    {
                        // Bit 0 says that there is a transparent index and bits 2 to 4 hold the
                        // disposal: flags of 9 mean disposal 2 with transparency. pos stays on the
                        // block's length byte, so that skipSubBlocks() below steps over this
                        // extension like any other.
                        const auto flags = p[pos + 1];
                        frame.disposal = (flags >> 2) & 7;
                        frame.delayCentiseconds = readLittleEndian16 (p + pos + 2);

                        if ((flags & 1) != 0)
                            frame.transparentIndex = p[pos + 4];
                    }

                    if (! skipSubBlocks())
                        return failWith (result, "cut off");

                    continue;
                }

                if (block != 0x2c)
                    return failWith (result, "unknown block");

                break;
            }

            if (pos + 9 > size)
                return failWith (result, "cut off");

            frame.left = readLittleEndian16 (p + pos);
            frame.top = readLittleEndian16 (p + pos + 2);
            frame.width = readLittleEndian16 (p + pos + 4);
            frame.height = readLittleEndian16 (p + pos + 6);
            const auto flags = p[pos + 8];
            frame.interlaced = (flags & 0x40) != 0;
            pos += 9;

            // Compares areas, not sides, so that the index buffer never needs more entries than
            // the canvas has pixels. On a 100 x 100 canvas a frame of 200 x 50 passes; draw()
            // drops the pixels that fall outside.
            if (frame.width == 0 || frame.height == 0 || (juce::int64) frame.width * frame.height > (juce::int64) canvasWidth * canvasHeight)
                return failWith (result, "the frame does not fit the image");

            // The frame's own colours replace the global ones for this frame only.
            if ((flags & 0x80) != 0)
            {
                frame.paletteSize = 2 << (flags & 7);
                frame.palette = p + pos;
                pos += (size_t) frame.paletteSize * 3;

                if (pos > size)
                    return failWith (result, "cut off");
            }

            if (frame.palette == nullptr || pos >= size)
                return failWith (result, "no colours");

            if (! decodePixels)
            {
                // The code size, then the data sub-blocks.
                ++pos;

                // Data that are cut off still count as a frame; moving pos to the end makes the
                // next call report the end of the image.
                if (! skipSubBlocks())
                    pos = size;

                return true;
            }

            if (const auto r = readIndices (frame); r.failed())
            {
                result = r;
                return false;
            }

            // The data sub-blocks that the decoder did not need.
            if (! skipSubBlocks())
                pos = size;

            return true;
        }

        /** Draws the frame's pixels onto the canvas; transparent ones leave it as it is. */
        void draw (const Frame& frame, juce::Image& canvas) const
        {
            // Rows of an interlaced frame come in four passes.
            std::vector<int> rowOrder;
            // Maps the n-th stored row to its row in the frame. For an interlaced frame of 10 rows
            // the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            rowOrder.reserve ((size_t) frame.height);

            if (frame.interlaced)
            {
                for (auto [start, step] : { std::pair { 0, 8 }, std::pair { 4, 8 }, std::pair { 2, 4 }, std::pair { 1, 2 } })
                    for (int y = start; y < frame.height; y += step)
                        rowOrder.push_back (y);
            }
            else
            {
                for (int y = 0; y < frame.height; ++y)
                    rowOrder.push_back (y);
            }

            juce::Image::BitmapData bitmap (canvas, juce::Image::BitmapData::readWrite);

            // Goes by the number of indices, not by the frame's size, so the pixels missing from a
            // shortened frame leave the canvas as it is.
            for (size_t i = 0; i < frame.indices.size(); ++i)
            {
                const auto index = frame.indices[i];
                const auto x = frame.left + (int) (i % (size_t) frame.width);
                const auto y = frame.top + rowOrder[i / (size_t) frame.width];

                // Indices beyond the palette are treated like transparent ones, which also keeps
                // the colour lookup inside the table. Left and top are never negative, so only the
                // right and bottom edges need a test.
                if (index == frame.transparentIndex || index >= frame.paletteSize || x >= canvasWidth || y >= canvasHeight)
                    continue;

                const auto* rgb = frame.palette + index * 3;
                bitmap.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
            }
        }

        static juce::Result fail (const char* why)
        {
            return juce::Result::fail (juce::String ("The GIF image does not decode: ") + why);
        }

        int canvasWidth = 0, canvasHeight = 0;

    private:
        static bool failWith (juce::Result& result, const char* why)
        {
            result = fail (why);
            return false;
        }

        /** Skips the data sub-blocks at pos; false when they run past the end. */
        bool skipSubBlocks()
        {
            while (pos < size)
            {
                // Each sub-block starts with its length, and a length of 0 ends the chain.
                const auto n = p[pos++];

                if (n == 0)
                    return true;

                pos += n;
            }

            return false;
        }

        // Decodes the frame's LZW stream. A table entry is a string of indices, stored as the code
        // of a shorter string (prefix) plus one last index (suffix). Each code after the first
        // following a clear adds one entry: the previous string plus the first index of the
        // current one.
        juce::Result readIndices (Frame& frame)
        {
            const int minCodeSize = p[pos++];

            if (minCodeSize < 1 || minCodeSize > 11)
                return fail ("bad code size");

            auto& indices = frame.indices;
            const auto wanted = (size_t) frame.width * (size_t) frame.height;
            indices.reserve (wanted);

            std::vector<juce::uint16> prefix (4096);
            std::vector<juce::uint8> suffix (4096), stack;
            stack.reserve (4097);

            // Codes below clearCode stand for themselves. With a minimum size of 2, the clear code
            // is 4, the end code 5, the first free entry 6, and codes start at 3 bits.
            const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
            int codeSize = minCodeSize + 1, nextCode = clearCode + 2, previous = -1, first = 0;
            // Holds bits not yet used, lowest first. A byte is added only while fewer than
            // codeSize (at most 12) bits are left, so no more than 19 are ever held.
            juce::uint32 bits = 0;
            int numBits = 0;
            size_t blockLeft = 0;

            for (int c = 0; c < clearCode; ++c)
                suffix[(size_t) c] = (juce::uint8) c;

            while (indices.size() < wanted)
            {
                while (numBits < codeSize)
                {
                    if (blockLeft == 0)
                    {
                        // The terminating 0 is left unread, so that skipSubBlocks() in readFrame()
                        // finds it and stops at this frame's end.
                        if (pos >= size || p[pos] == 0)
                            break;

                        blockLeft = p[pos++];
                    }

                    if (pos >= size)
                        break;

                    bits |= (juce::uint32) p[pos++] << numBits;
                    numBits += 8;
                    --blockLeft;
                }

                if (numBits < codeSize)
                    break;  // the data ends early: the rest of the frame stays transparent

                auto code = (int) (bits & ((1u << codeSize) - 1));
                bits >>= codeSize;
                numBits -= codeSize;

                if (code == clearCode)
                {
                    // A clear forgets the table by resetting nextCode; the old entries can stay
                    // because they are overwritten before a code can reach them.
                    codeSize = minCodeSize + 1;
                    nextCode = clearCode + 2;
                    previous = -1;
                    continue;
                }

                if (code == endCode)
                    break;

                if (previous < 0)
                {
                    // Right after a clear there are no strings to refer to, so only a plain index
                    // is valid. It adds no entry, as it has no previous string.
                    if (code >= clearCode)
                        return fail ("bad code");

                    indices.push_back ((juce::uint8) code);
                    previous = first = code;
                    continue;
                }

                const auto incoming = code;
                stack.clear();

                if (code > nextCode || code >= 4096)
                    return fail ("bad code");

                // The code names the entry that is only about to be added: it must be the previous
                // string followed by that string's own first index. With a minimum size of 2, the
                // codes 4, 1, 6 give 1, then 1 1, and entry 6 becomes prefix 1, suffix 1.
                if (code == nextCode)
                {
                    stack.push_back ((juce::uint8) first);
                    code = previous;
                }

                // Follows the prefixes down to a plain index, which collects the string back to
                // front; the loop at the end writes it out reversed.
                while (code >= clearCode)
                {
                    if (stack.size() >= 4096)
                        return fail ("bad code");

                    stack.push_back (suffix[(size_t) code]);
                    code = prefix[(size_t) code];
                }

                first = code;
                stack.push_back ((juce::uint8) first);

                // Once 4096 entries exist the table stays as it is, with 12-bit codes, until the
                // next clear.
                if (nextCode < 4096)
                {
                    prefix[(size_t) nextCode] = (juce::uint16) previous;
                    suffix[(size_t) nextCode] = (juce::uint8) first;
                    ++nextCode;

                    // The width grows as soon as the next free entry no longer fits: with 3-bit
                    // codes, when nextCode reaches 8.
                    if (nextCode == (1 << codeSize) && codeSize < 12)
                        ++codeSize;
                }

                previous = incoming;

                // A string that runs past the frame's last pixel is cut, which keeps draw() within
                // its row order.
                for (auto it = stack.rbegin(); it != stack.rend() && indices.size() < wanted; ++it)
                    indices.push_back (*it);
            }

            // The rest of the frame's data: a frame ends with its terminating sub-block.
            while (blockLeft > 0 && pos < size)
            {
                // Finishes the sub-block that decoding stopped in, so that pos is on a length byte
                // again, as skipSubBlocks() requires.
                ++pos;
                --blockLeft;
            }

            if (indices.empty())
                return fail ("no pixels");

            return juce::Result::ok();
        }

        const juce::uint8* p;
        size_t size;
        // Past the 6 signature bytes and the 7 bytes of canvas size, flags and other header
        // fields.
        size_t pos = 13;
        const juce::uint8* globalPalette = nullptr;
        int globalPaletteSize = 0;
    };
} // namespace imageDecoderHelpers

// Decodes the first frame only. The canvas starts transparent, so whatever the frame does not
// cover stays transparent.
juce::Result ImageDecoder::decodeGif (const void* data, size_t size, juce::Image& result)
{
    using namespace imageDecoderHelpers;

    GifReader reader (data, size);

    if (auto r = reader.readHeader(); r.failed())
        return r;

    GifReader::Frame frame;
    auto r = juce::Result::ok();

    if (! reader.readFrame (frame, r))
        return r.failed() ? r : GifReader::fail ("no image");

    juce::Image img (juce::Image::ARGB, reader.canvasWidth, reader.canvasHeight, true);
    reader.draw (frame, img);
    result = img;
    return juce::Result::ok();
}

juce::Result ImageDecoder::decodeGifFrames (const void* data, size_t size, juce::Array<GifFrame>& frames, juce::int64 maxPixels)
{
    // The empty function means that decoding is never stopped from outside.
    return decodeGifFrames (data, size, frames, maxPixels, {});
}

// Counts without decoding pixels, so a frame with damaged pixel data is still counted. The result
// can therefore be higher than the number of frames decodeGifFrames() delivers, which also ends at
// its pixel limit.
int ImageDecoder::countGifFrames (const void* data, size_t size)
{
    using namespace imageDecoderHelpers;

    if (data == nullptr || ! isGif (static_cast<const juce::uint8*> (data), size) || readDeclaredSize (data, size).isEmpty())
        return 0;

    GifReader reader (data, size);

    if (reader.readHeader().failed())
        return 0;

    GifReader::Frame frame;
    auto r = juce::Result::ok();
    int count = 0;

    while (reader.readFrame (frame, r, false))
        ++count;

    return count;
}

juce::Result ImageDecoder::decodeGifFrames (const void* data, size_t size, juce::Array<GifFrame>& frames, juce::int64 maxPixels,
                                            const std::function<bool()>& shouldStop)
{
    using namespace imageDecoderHelpers;
    frames.clear();

    const auto declared = readDeclaredSize (data, size);

    if (! isGif (static_cast<const juce::uint8*> (data), size) || declared.isEmpty())
        return juce::Result::fail ("Not a GIF image");

    const auto canvasPixels = declared.getWidth() * declared.getHeight();

    // Ensures that at least one frame fits the limit. The loop below applies the same limit to all
    // frames together: with 100 x 100 pixels and a limit of 25000, two frames are kept, as a third
    // would need 30000.
    if (canvasPixels > maxPixels)
        return juce::Result::fail ("The image is too large: " + juce::String (declared.getWidth()) + " x " + juce::String (declared.getHeight()));

    GifReader reader (data, size);

    if (auto r = reader.readHeader(); r.failed())
        return r;

    juce::Image canvas (juce::Image::ARGB, reader.canvasWidth, reader.canvasHeight, true);
    GifReader::Frame frame;
    auto r = juce::Result::ok();

    // Each frame is the canvas as it shows once the frame is drawn; the frame's disposal says
    // what the next one is drawn on. A damaged frame, or one past the pixel limit, ends the
    // animation with the frames before it.
    while ((juce::int64) (frames.size() + 1) * canvasPixels <= maxPixels)
    {
        if (shouldStop != nullptr && shouldStop())
        {
            // Unlike a damaged frame, a stop discards the frames decoded so far.
            frames.clear();
            return juce::Result::fail ("Stopped before the last frame");
        }

        if (! reader.readFrame (frame, r))
            break;

        // Disposal 3 restores the canvas as it was before this frame, so it is saved ahead of
        // drawing. It has to be a real copy, since juce images share their pixels when assigned.
        const auto before = frame.disposal == 3 ? canvas.createCopy() : juce::Image();
        reader.draw (frame, canvas);

        // Browsers show the delays of 0 and 10 ms as 100 ms.
        const auto delay = frame.delayCentiseconds <= 1 ? 100 : frame.delayCentiseconds * 10;
        // Copied for the same reason: without it, drawing the next frame would change the stored
        // ones. The delay is in milliseconds.
        frames.add ({ canvas.createCopy(), delay });

        // Disposal 2 makes the frame's area transparent, after the copy was stored, so only later
        // frames see it.
        if (frame.disposal == 2)
            canvas.clear ({ frame.left, frame.top, frame.width, frame.height });
        else if (frame.disposal == 3)
            canvas = before;
    }

    // An error counts only when it leaves no frame at all; otherwise the frames before it are
    // returned as a success.
    if (frames.isEmpty())
        return r.failed() ? r : GifReader::fail ("no image");

    return juce::Result::ok();
}

} // namespace kobu
