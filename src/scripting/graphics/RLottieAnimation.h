#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class RLottieManager;

/** One Lottie animation of the main controller's Lottie manager.

    An animation is given as plain Lottie JSON (text whose first character is "{") or in the
    compressed text form that scripts pass around: the JSON's UTF-8 bytes and a zero byte in
    one zstd frame (no dictionary), as the base-64 text of a memory block ("<size>.<chars>").
    The animation reads its frame rate ("fr") and frame range ("ip" to "op") from the JSON;
    it is valid when the JSON is an object with a positive frame rate and frame count.

    The manager renders nothing yet, so an animation has no pictures: it keeps its frame
    position for the components that show it. Message thread.
*/
class RLottieAnimation : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RLottieAnimation>;

    /** From either text form. */
    RLottieAnimation (juce::WeakReference<RLottieManager> manager, const juce::String& text);

    /** The JSON text of either form: plain JSON stays as it is; a compressed text that decodes
        is expanded; any other text stays as it is.
    */
    static juce::String decodeLottieText (const juce::String& text);

    /** The compressed text form of a JSON text (written on one line first). */
    static juce::String compressLottieJson (const juce::String& jsonText);

    bool isValid() const noexcept                                   { return numFrames > 0 && frameRate > 0.0; }
    int getNumFrames() const noexcept                               { return numFrames; }
    double getFrameRate() const noexcept                            { return frameRate; }

    /** The frame shown, limited to 0 ... the number of frames. */
    void setFrame (int newFrame) noexcept                           { currentFrame = juce::jlimit (0, juce::jmax (0, numFrames), newFrame); }
    int getCurrentFrame() const noexcept                            { return currentFrame; }

    /** The render scale (2 for double resolution). */
    void setScaleFactor (float newScale) noexcept                   { scaleFactor = newScale; }
    float getScaleFactor() const noexcept                           { return scaleFactor; }

    const juce::String& getJsonText() const noexcept                { return jsonText; }

private:
    juce::WeakReference<RLottieManager> manager;
    juce::String jsonText;
    int numFrames = 0;
    double frameRate = 0.0;
    int currentFrame = 0;
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (RLottieAnimation)
};

} // namespace kobu
