#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/graphics/RLottieAnimation.h"

namespace kobu
{

class RLottieManager;

/** A component that shows one Lottie animation of the manager at its current frame.

    Opaque, on a black background; it starts without an animation at frame 0. While its frame
    timer runs it advances the frame, after the last one starting again at the first. The
    manager renders no pictures yet, so the component shows the black background and, with
    an animation, its frame position as a thin bar along the bottom.
*/
class RLottieComponent : public juce::Component,
                         private juce::Timer
{
public:
    explicit RLottieComponent (juce::WeakReference<RLottieManager> manager);
    ~RLottieComponent() override;

    /** Replaces (and releases) the animation. */
    void setAnimation (RLottieAnimation::Ptr newAnimation);
    RLottieAnimation* getAnimation() const noexcept                 { return animation.get(); }

    /** Shows a frame (the animation limits it). */
    void setFrame (int frame);
    int getCurrentFrame() const noexcept                            { return animation != nullptr ? animation->getCurrentFrame() : 0; }

    /** Plays: the frame advances every interval. */
    void startFrameTimer (int intervalMilliseconds)                 { startTimer (juce::jmax (1, intervalMilliseconds)); }
    void stopFrameTimer()                                           { stopTimer(); }
    bool isPlaying() const noexcept                                 { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::WeakReference<RLottieManager> manager;
    RLottieAnimation::Ptr animation;

    JUCE_DECLARE_NON_COPYABLE (RLottieComponent)
};

} // namespace kobu
