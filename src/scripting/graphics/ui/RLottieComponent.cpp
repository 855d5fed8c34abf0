/*
 * Plays and paints one animation. The timer and setFrame() only change currentFrame and ask for a
 * repaint; paint() then passes the limited frame to the animation and renders it.
 */
#include "scripting/graphics/ui/RLottieComponent.h"

#include "frontend/controller/RLottieManager.h"

namespace kobu
{

RLottieComponent::RLottieComponent (juce::WeakReference<RLottieManager> m)
    : manager (std::move (m))
{
}

RLottieComponent::~RLottieComponent()
{
    stopTimer();
}

void RLottieComponent::setAnimation (RLottieAnimation::Ptr newAnimation)
{
    animation = std::move (newAnimation);
    // Called by hand, because the component's own size has not changed and the new animation still
    // needs it.
    resized();
    repaint();
}

void RLottieComponent::setFrame (int frame)
{
    currentFrame = frame;
    repaint();
}

void RLottieComponent::timerCallback()
{
    // Also keeps the modulo below from dividing by zero.
    if (animation == nullptr || animation->getNumFrames() <= 0)
        return;

    currentFrame = (currentFrame + 1) % animation->getNumFrames();
    repaint();
}

void RLottieComponent::resized()
{
    if (animation != nullptr)
        animation->setSize (getWidth(), getHeight());
}

void RLottieComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (animation != nullptr)
    {
        animation->setFrame (juce::jlimit (0, animation->getNumFrames(), currentFrame));
        animation->render (g);
    }
}

} // namespace kobu
