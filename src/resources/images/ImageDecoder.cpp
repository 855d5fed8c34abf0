#include "resources/images/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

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
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
    }

    int readBigEndian16 (const juce::uint8* p) noexcept      { return (p[0] << 8) | p[1]; }
    int readLittleEndian16 (const juce::uint8* p) noexcept   { return p[0] | (p[1] << 8); }

    const juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    bool isPng (const juce::uint8* p, size_t size) noexcept   { return size >= 8 && memcmp (p, pngSignature, 8) == 0; }
    bool isGif (const juce::uint8* p, size_t size) noexcept   { return size >= 6 && memcmp (p, "GIF8", 4) == 0; }
    bool isJpeg (const juce::uint8* p, size_t size) noexcept  { return size >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff; }

    /** libjpeg's error handler must not return: it jumps back into decodeJpeg(). */
    struct JpegErrors
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    extern "C" void leaveJpegDecoder (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
    }

    extern "C" void ignoreJpegMessage (j_common_ptr) {}
} // namespace imageDecoderHelpers

juce::Rectangle<juce::int64> ImageDecoder::readDeclaredSize (const void* data, size_t size)
{
    using namespace imageDecoderHelpers;
    const auto* p = static_cast<const juce::uint8*> (data);

    if (isPng (p, size))
    {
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
        if (p[pos] != 0xff)
            return {};

        const auto type = p[pos + 1];

        if (type == 0xff)
        {
            ++pos;  // fill byte
            continue;
        }

        const auto length = (size_t) readBigEndian16 (p + pos + 2);

        if (length < 2)
            return {};

        const auto isStartOfFrame = type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc;

        if (isStartOfFrame)
        {
            if (pos + 9 > size)
                return {};

            return { 0, 0, readBigEndian16 (p + pos + 7), readBigEndian16 (p + pos + 5) };
        }

        pos += 2 + length;
    }

    return {};
}

juce::Result ImageDecoder::decode (const void* data, size_t size, juce::Image& result, juce::int64 maxPixels)
{
    using namespace imageDecoderHelpers;
    result = {};

    const auto declared = readDeclaredSize (data, size);

    if (declared.isEmpty())
        return juce::Result::fail ("Not a PNG, JPEG or GIF image");

    if (declared.getWidth() > maxPixels / declared.getHeight())
        return juce::Result::fail ("The image is too large: " + juce::String (declared.getWidth()) + " x " + juce::String (declared.getHeight()));

    const auto* p = static_cast<const juce::uint8*> (data);

    if (isPng (p, size))
        return decodePng (data, size, result);

    if (isJpeg (p, size))
        return decodeJpeg (data, size, result);

    return decodeGif (data, size, result);
}

juce::Result ImageDecoder::decodeFile (const juce::File& file, juce::Image& result, juce::int64 maxBytes, juce::int64 maxPixels)
{
    result = {};
    const auto size = file.getSize();

    if (size <= 0)
        return juce::Result::fail ("The image file is empty or missing");

    if (size > maxBytes)
        return juce::Result::fail ("The image file is too large");

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return juce::Result::fail ("Could not read " + file.getFullPathName());

    return decode (data.getData(), data.getSize(), result, maxPixels);
}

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
        data.setSize ((size_t) juce::jmax (0, input.read (data.getData(), (int) remaining)));
    }
    else
    {
        // A stream of unknown length: read in chunks up to the limit.
        juce::MemoryOutputStream out (data, false);

        if (out.writeFromInputStream (input, maxBytes + 1) > maxBytes)
            return juce::Result::fail ("The image data is too large");
    }

    if (data.isEmpty())
        return juce::Result::fail ("The image data is empty");

    return decode (data.getData(), data.getSize(), result, maxPixels);
}

juce::Result ImageDecoder::decodePng (const void* data, size_t size, juce::Image& result)
{
    png_image png;
    memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, size))
        return juce::Result::fail ("The PNG image does not decode: " + juce::String (png.message));

    png.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));

    if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
    {
        const juce::String message (png.message);
        png_image_free (&png);
        return juce::Result::fail ("The PNG image does not decode: " + message);
    }

    const auto w = (int) png.width, h = (int) png.height;
    juce::Image img (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (img, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* row = pixels.data() + (size_t) y * (size_t) w * 4;

        for (int x = 0; x < w; ++x)
        {
            const auto* s = row + x * 4;
            auto* d = reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
            d->setARGB (s[3], s[2], s[1], s[0]);
            d->premultiply();
        }
    }

    result = img;
    return juce::Result::ok();
}

juce::Result ImageDecoder::decodeJpeg (const void* data, size_t size, juce::Image& result)
{
    using namespace imageDecoderHelpers;

    // Everything with a destructor lives outside the part that libjpeg may jump out of.
    std::vector<JSAMPLE> pixels;
    int w = 0, h = 0;

    jpeg_decompress_struct info;
    memset (&info, 0, sizeof (info));
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = leaveJpegDecoder;
    errors.manager.output_message = ignoreJpegMessage;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return juce::Result::fail ("The JPEG image does not decode");
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    jpeg_read_header (&info, TRUE);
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

juce::Result ImageDecoder::decodeGif (const void* data, size_t size, juce::Image& result)
{
    using namespace imageDecoderHelpers;

    const auto* p = static_cast<const juce::uint8*> (data);
    size_t pos = 13;

    auto fail = [] (const char* why) { return juce::Result::fail (juce::String ("The GIF image does not decode: ") + why); };

    if (size < pos)
        return fail ("no header");

    const auto canvasWidth = readLittleEndian16 (p + 6), canvasHeight = readLittleEndian16 (p + 8);
    const juce::uint8* palette = nullptr;
    int paletteSize = 0;

    if ((p[10] & 0x80) != 0)
    {
        paletteSize = 2 << (p[10] & 7);
        palette = p + pos;
        pos += (size_t) paletteSize * 3;

        if (pos > size)
            return fail ("cut off");
    }

    int transparentIndex = -1;

    // Skips the data sub-blocks at pos; false when they run past the end.
    auto skipSubBlocks = [&]
    {
        while (pos < size)
        {
            const auto n = p[pos++];

            if (n == 0)
                return true;

            pos += n;
        }

        return false;
    };

    for (;;)
    {
        if (pos >= size)
            return fail ("no image");

        const auto block = p[pos++];

        if (block == 0x3b)
            return fail ("no image");

        if (block == 0x21)
        {
            if (pos + 1 > size)
                return fail ("cut off");

            const auto label = p[pos++];

            if (label == 0xf9 && pos + 5 <= size && p[pos] >= 4 && (p[pos + 1] & 1) != 0)
                transparentIndex = p[pos + 4];

            if (! skipSubBlocks())
                return fail ("cut off");

            continue;
        }

        if (block != 0x2c)
            return fail ("unknown block");

        break;
    }

    if (pos + 9 > size)
        return fail ("cut off");

    const auto left = readLittleEndian16 (p + pos), top = readLittleEndian16 (p + pos + 2);
    const auto w = readLittleEndian16 (p + pos + 4), h = readLittleEndian16 (p + pos + 6);
    const auto flags = p[pos + 8];
    pos += 9;

    if (w == 0 || h == 0 || (juce::int64) w * h > (juce::int64) canvasWidth * canvasHeight)
        return fail ("the frame does not fit the image");

    if ((flags & 0x80) != 0)
    {
        paletteSize = 2 << (flags & 7);
        palette = p + pos;
        pos += (size_t) paletteSize * 3;

        if (pos > size)
            return fail ("cut off");
    }

    if (palette == nullptr || pos >= size)
        return fail ("no colours");

    const int minCodeSize = p[pos++];

    if (minCodeSize < 1 || minCodeSize > 11)
        return fail ("bad code size");

    // The frame's colour indices, decoded from the LZW stream in the data sub-blocks.
    std::vector<juce::uint8> indices;
    indices.reserve ((size_t) w * (size_t) h);

    {
        std::vector<juce::uint16> prefix (4096);
        std::vector<juce::uint8> suffix (4096), stack;
        stack.reserve (4097);

        const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
        int codeSize = minCodeSize + 1, nextCode = clearCode + 2, previous = -1, first = 0;
        juce::uint32 bits = 0;
        int numBits = 0;
        size_t blockLeft = 0;
        const auto wanted = (size_t) w * (size_t) h;

        for (int c = 0; c < clearCode; ++c)
            suffix[(size_t) c] = (juce::uint8) c;

        while (indices.size() < wanted)
        {
            while (numBits < codeSize)
            {
                if (blockLeft == 0)
                {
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
                codeSize = minCodeSize + 1;
                nextCode = clearCode + 2;
                previous = -1;
                continue;
            }

            if (code == endCode)
                break;

            if (previous < 0)
            {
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

            if (code == nextCode)
            {
                stack.push_back ((juce::uint8) first);
                code = previous;
            }

            while (code >= clearCode)
            {
                if (stack.size() >= 4096)
                    return fail ("bad code");

                stack.push_back (suffix[(size_t) code]);
                code = prefix[(size_t) code];
            }

            first = code;
            stack.push_back ((juce::uint8) first);

            if (nextCode < 4096)
            {
                prefix[(size_t) nextCode] = (juce::uint16) previous;
                suffix[(size_t) nextCode] = (juce::uint8) first;
                ++nextCode;

                if (nextCode == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }

            previous = incoming;

            for (auto it = stack.rbegin(); it != stack.rend() && indices.size() < wanted; ++it)
                indices.push_back (*it);
        }
    }

    if (indices.empty())
        return fail ("no pixels");

    // Rows of an interlaced frame come in four passes.
    std::vector<int> rowOrder;
    rowOrder.reserve ((size_t) h);

    if ((flags & 0x40) != 0)
    {
        for (auto [start, step] : { std::pair { 0, 8 }, std::pair { 4, 8 }, std::pair { 2, 4 }, std::pair { 1, 2 } })
            for (int y = start; y < h; y += step)
                rowOrder.push_back (y);
    }
    else
    {
        for (int y = 0; y < h; ++y)
            rowOrder.push_back (y);
    }

    juce::Image img (juce::Image::ARGB, canvasWidth, canvasHeight, true);
    juce::Image::BitmapData bitmap (img, juce::Image::BitmapData::writeOnly);

    for (size_t i = 0; i < indices.size(); ++i)
    {
        const auto index = indices[i];
        const auto x = left + (int) (i % (size_t) w);
        const auto y = top + rowOrder[i / (size_t) w];

        if (index == transparentIndex || index >= paletteSize || x >= canvasWidth || y >= canvasHeight)
            continue;

        const auto* rgb = palette + index * 3;
        bitmap.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
    }

    result = img;
    return juce::Result::ok();
}

} // namespace kobu
