/*
 * Turns animation text into JSON, has rlottie parse it and paints single frames through a cached
 * image. Construction decodes and loads once; after that, size and scale changes go through
 * updateCanvas(), which replaces the image and marks it as holding no frame. render() compares
 * that mark with the requested frame to decide whether rlottie has to run, then draws the image. A
 * size must be set before anything is drawn.
 */
#include "scripting/graphics/RLottieAnimation.h"

#include "complexdata/ComplexDataBase64.h"
#include "frontend/controller/RLottieManager.h"
#include "resources/zstd/ZCompressor.h"

#include <rlottie.h>

#include <cmath>

namespace kobu
{

RLottieAnimation::RLottieAnimation (juce::WeakReference<RLottieManager> m, const juce::String& text)
    : manager (std::move (m)),
      jsonText (decodeText (text))
{
    // Resources are never read from files: images must be embedded in the JSON.
    animation = rlottie::Animation::loadFromData (jsonText.toStdString(), getCacheKey (jsonText).toStdString(), "D:\\");

    if (animation != nullptr)
    {
        // Limited while still a size_t, because narrowing a larger count to int first could turn
        // it negative.
        numFrames = (int) juce::jmin ((size_t) std::numeric_limits<int>::max(), animation->totalFrame());
        frameRate = animation->frameRate();

        if (! std::isfinite (frameRate) || frameRate < 0.0)
            frameRate = 0.0;
    }
}

RLottieAnimation::~RLottieAnimation()
{
    // Weak references turn null first, before the members they lead to are torn down.
    masterReference.clear();

    // rlottie is part of the program, so the animation is released whether the manager
    // still exists or not.
    animation.reset();
}

juce::String RLottieAnimation::decodeText (const juce::String& text)
{
    if (text.startsWithChar ('{'))
        return text;

    juce::MemoryBlock compressed;

    if (! ComplexDataBase64::decode (text.trim(), compressed))
        return text;

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::String expanded;

    // A block that is no zstd frame gives no JSON (and so an animation without frames).
    if (compressor.expand (compressed, expanded).failed())
        return {};

    return expanded;
}

juce::String RLottieAnimation::compressLottieJson (const juce::String& jsonText)
{
    // Parsing and rewriting drops line breaks and spacing, so the text that is compressed can
    // differ from the input.
    const auto oneLine = juce::JSON::toString (juce::JSON::parse (jsonText), true, 15);

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;
    compressor.compress (oneLine, frame);

    return frame.toBase64Encoding();
}

juce::String RLottieAnimation::getCacheKey (const juce::String& jsonText)
{
    return juce::String (jsonText.hashCode());
}

//==============================================================================
void RLottieAnimation::setSize (int newWidth, int newHeight)
{
    width = juce::jmax (0, newWidth);
    height = juce::jmax (0, newHeight);
    updateCanvas();
}

void RLottieAnimation::setDoubleScale()
{
    if (scaleFactor == 2.0f)
        return;

    scaleFactor = 2.0f;
    updateCanvas();
}

void RLottieAnimation::updateCanvas()
{
    const auto w = juce::roundToInt ((float) width * scaleFactor);
    const auto h = juce::roundToInt ((float) height * scaleFactor);

    if (canvas.getWidth() == w && canvas.getHeight() == h)
        return;

    canvas = w > 0 && h > 0 ? juce::Image (juce::Image::ARGB, w, h, true) : juce::Image();
    // The new image holds no frame, so the next render() must not take the current frame as
    // already drawn.
    lastFrame = -1;
}

void RLottieAnimation::render (juce::Graphics& g)
{
    // Read once, so the frame that is checked, rendered and remembered is the same even if another
    // thread sets a new one meanwhile.
    const int frame = currentFrame.load();

    if (animation != nullptr && canvas.isValid() && juce::isPositiveAndNotGreaterThan (frame, numFrames) && frame != lastFrame)
    {
        juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);

        // rlottie's surface: premultiplied ARGB in 32-bit words, which is JUCE's ARGB layout.
        for (int y = 0; y < pixels.height; ++y)
            juce::zeromem (pixels.getLinePointer (y), (size_t) (pixels.width * pixels.pixelStride));

        rlottie::Surface surface (reinterpret_cast<uint32_t*> (pixels.data), (size_t) pixels.width, (size_t) pixels.height,
                                  (size_t) pixels.lineStride);
        animation->renderSync ((size_t) frame, surface);
        lastFrame = frame;
    }

    if (! canvas.isValid() || g.getClipBounds().isEmpty())
        return;

    // Undoes the scale factor: a logical width of 100 at factor 2 is a 200 pixel image drawn at
    // half size.
    g.drawImageTransformed (canvas, juce::AffineTransform::scale (1.0f / scaleFactor));
}

} // namespace kobu
