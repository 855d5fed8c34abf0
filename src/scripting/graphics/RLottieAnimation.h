#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>

namespace rlottie { class Animation; }

namespace kobu
{

class RLottieManager;

/** One Lottie animation, loaded by rlottie and rendered frame by frame into an image.

    An animation is given as plain Lottie JSON (text whose first character is "{") or in the
    compressed text form that scripts pass around: the JSON's UTF-8 bytes and a zero byte in
    one zstd frame (no dictionary), as the base-64 text of a memory block ("<size>.<chars>").
    rlottie parses the JSON (keeping the parsed model in its cache under the text's hash, so
    loading the same text twice parses it once) and gives the frame count and frame rate. A
    text that does not load leaves an animation without frames that still draws its (cleared)
    image.

    The owner gives the logical size with setSize(); the frame image is that size times the
    scale factor (2 with setDoubleScale(), for sharp frames on high-resolution screens) and is
    made again only when its pixel size changes. render() renders the current frame into the
    image when it is not the frame the image holds already, and draws the image scaled back
    to the logical size: repainting an unchanged frame only draws the kept image.

    Threads: the frame to show may be set from the script thread; the size, the image and
    rendering belong to the message thread (an owner may prepare a new animation on another
    thread before it hands it over). Shared by the script panel that owns it and the
    components that show it, so that replacing it on the script thread never frees one that
    the message thread is drawing.
*/
class RLottieAnimation : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RLottieAnimation>;

    /** Loads either text form with rlottie. */
    RLottieAnimation (juce::WeakReference<RLottieManager> manager, const juce::String& text);
    ~RLottieAnimation() override;

    /** The JSON text of either form: text beginning with "{" stays as it is; other text is
        read as the compressed form: a text that is no base-64 memory block stays as it is, one
        whose bytes do not expand as a zstd frame gives an empty text.
    */
    static juce::String decodeText (const juce::String& text);

    /** The compressed text form of a JSON text (written on one line first). */
    static juce::String compressLottieJson (const juce::String& jsonText);

    /** The key under which rlottie caches the parsed text: the text's hash code in decimal. */
    static juce::String getCacheKey (const juce::String& jsonText);

    bool isValid() const noexcept                                   { return animation != nullptr && numFrames > 0; }
    int getNumFrames() const noexcept                               { return numFrames; }
    double getFrameRate() const noexcept                            { return frameRate; }

    /** The frame to show, limited to 0 ... the number of frames. Any thread. */
    void setFrame (int newFrame) noexcept                           { currentFrame = juce::jlimit (0, juce::jmax (0, numFrames), newFrame); }
    int getCurrentFrame() const noexcept                            { return currentFrame.load(); }

    /** The frame the image holds (-1 before the first render). */
    int getLastRenderedFrame() const noexcept                       { return lastFrame; }

    //==============================================================================
    /** The logical size; the image becomes width x scale by height x scale pixels (each
        rounded), cleared, when that differs from its current size.
    */
    void setSize (int width, int height);
    juce::Rectangle<int> getBounds() const noexcept                 { return { width, height }; }

    /** Renders at twice the logical size from now on (the image is made again). */
    void setDoubleScale();
    float getScaleFactor() const noexcept                           { return scaleFactor; }

    /** The frame image (invalid until setSize()). */
    const juce::Image& getFrameImage() const noexcept               { return canvas; }

    /** Renders the current frame into the image when it changed, then draws the image at the
        origin scaled by 1 / scale factor. Draws nothing without an image or into an empty clip.
    */
    void render (juce::Graphics& g);

    const juce::String& getJsonText() const noexcept                { return jsonText; }

private:
    void updateCanvas();

    int width = 0, height = 0;
    float scaleFactor = 1.0f;
    int lastFrame = -1;
    std::atomic<int> currentFrame { 0 };
    int numFrames = 0;
    double frameRate = 0.0;
    juce::Image canvas;
    std::unique_ptr<rlottie::Animation> animation;
    juce::WeakReference<RLottieManager> manager;
    juce::String jsonText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieAnimation)
    JUCE_DECLARE_NON_COPYABLE (RLottieAnimation)
};

} // namespace kobu
