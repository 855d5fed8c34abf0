#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kobu
{

/** Decodes bitmaps (PNG, JPEG, GIF) that come from outside: pool files and image folders,
    style-sheet images, web downloads and documentation folders.

    A damaged file gives a failed result, never a crash. juce::ImageFileFormat cannot promise
    that here: built against the system's libpng and libjpeg, its error handlers return into
    the libraries, and a truncated PNG or JPEG ends the process. PNG is therefore read with
    libpng's own simplified reader and JPEG with libjpeg under an error handler that leaves
    the decoder properly. JUCE's own GIF reader writes past its buffers on damaged data: the
    first frame of a GIF is read here, and all of them for an animation (decodeGifFrames()).

    Before anything is decoded, the size that the file's header declares is checked against
    the pixel limit: a small file can declare an image of gigabytes.

    @code
    juce::Image img;
    auto r = ImageDecoder::decodeFile (file, img, ImageDecoder::defaultMaxBytes,
                                              ImageDecoder::defaultMaxPixels);
    @endcode
*/
class ImageDecoder
{
public:
    /** The default limits: the largest file and the largest image (width times height,
        128 MB as ARGB).
    */
    static constexpr juce::int64 defaultMaxBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 defaultMaxPixels = 32 * 1024 * 1024;

    /** The size in pixels (at 0, 0) that a PNG, JPEG or GIF header declares; empty for data
        that is none of these or whose header is cut off.
    */
    static juce::Rectangle<juce::int64> readDeclaredSize (const void* data, size_t size);

    /** True when the data begins as a PNG, JPEG or GIF file does, whether or not the rest of
        it decodes.
    */
    static bool isKnownFormat (const void* data, size_t size) noexcept;

    /** Decodes the data into an ARGB image of at most maxPixels pixels (width times height). */
    static juce::Result decode (const void* data, size_t size, juce::Image& result, juce::int64 maxPixels);

    /** One picture of an animated GIF: the whole canvas as it shows once the frame is drawn,
        and how long it stays, in milliseconds.
    */
    struct GifFrame
    {
        juce::Image image;
        int durationMs = 100;
    };

    /** Decodes every frame of a GIF, each drawn on what its predecessor's disposal left of
        the canvas, as long as the frames together stay within maxPixels. Delays of 0 and
        10 ms become 100 ms, as browsers show them. A damaged frame ends the list (the frames
        before it stay); fails when not even the first frame decodes.
    */
    static juce::Result decodeGifFrames (const void* data, size_t size, juce::Array<GifFrame>& frames, juce::int64 maxPixels);

    /** As above, asking shouldStop before each frame: once it answers true the decoding ends
        with a failed result and no frames (a worker thread's exit flag, say).
    */
    static juce::Result decodeGifFrames (const void* data, size_t size, juce::Array<GifFrame>& frames, juce::int64 maxPixels,
                                         const std::function<bool()>& shouldStop);

    /** The number of frames a GIF holds, counted from its blocks without decoding a pixel
        (a frame cut off in its pixel data counts, as decodeGifFrames() keeps what arrived of
        it); 0 for data that is no GIF. Cheap enough for the message thread.
    */
    static int countGifFrames (const void* data, size_t size);

    /** Reads a file of at most maxBytes and decodes it. */
    static juce::Result decodeFile (const juce::File& file, juce::Image& result, juce::int64 maxBytes, juce::int64 maxPixels);

    /** Reads the rest of a stream (at most maxBytes) and decodes it. */
    static juce::Result decodeStream (juce::InputStream& input, juce::Image& result, juce::int64 maxBytes, juce::int64 maxPixels);

    /** The limits of pool and folder images: filmstrips of many frames are larger than the
        pictures of a document.
    */
    static constexpr juce::int64 poolMaxBytes = 256 * 1024 * 1024;

private:
    static juce::Result decodePng (const void* data, size_t size, juce::Image& result);
    static juce::Result decodeJpeg (const void* data, size_t size, juce::Image& result);
    static juce::Result decodeGif (const void* data, size_t size, juce::Image& result);
};

} // namespace kobu
