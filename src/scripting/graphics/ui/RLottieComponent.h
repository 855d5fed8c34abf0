#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/graphics/RLottieAnimation.h"

namespace kobu
{

class RLottieManager;

/** A component that shows one Lottie animation at its current frame, on its background
    colour.

    The animation takes the component's size (the frame image follows it on every layout).
    While its frame timer runs (its owner starts and stops it), each tick moves to the next
    frame, after the last one to the first. The frame shown is the component's own, limited
    to 0 ... the number of frames when the animation is painted. Message thread only.
*/
class RLottieComponent : public juce::Component,
                         private juce::Timer
{
public:
    explicit RLottieComponent (juce::WeakReference<RLottieManager> manager);
    ~RLottieComponent() override;

    /** Replaces (and releases) the animation; it takes the component's size. */
    void setAnimation (RLottieAnimation::Ptr newAnimation);
    RLottieAnimation* getAnimation() const noexcept                 { return animation.get(); }

    /** Shows a frame (limited to the animation's frames when painted). */
    void setFrame (int frame);
    int getCurrentFrame() const noexcept                            { return currentFrame; }

    /** Filled behind every frame (black until set). */
    void setBackgroundColour (juce::Colour c)                       { backgroundColour = c; repaint(); }
    juce::Colour getBackgroundColour() const noexcept               { return backgroundColour; }

    /** Plays: the frame advances every interval. */
    void startFrameTimer (int intervalMilliseconds)                 { startTimer (juce::jmax (1, intervalMilliseconds)); }
    void stopFrameTimer()                                           { stopTimer(); }
    bool isPlaying() const noexcept                                 { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One tick of the frame timer: the next frame (and a repaint) when the animation has
        frames; nothing otherwise.
    */
    void timerCallback() override;

private:
    juce::Colour backgroundColour { juce::Colours::black };
    int currentFrame = 0;
    RLottieAnimation::Ptr animation;
    juce::WeakReference<RLottieManager> manager;

    JUCE_DECLARE_NON_COPYABLE (RLottieComponent)
};

} // namespace kobu
