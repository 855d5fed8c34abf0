#include "scripting/graphics/ui/RLottieComponent.h"

#include "frontend/controller/RLottieManager.h"

namespace kobu
{

RLottieComponent::RLottieComponent (juce::WeakReference<RLottieManager> m)
    : manager (std::move (m))
{
    setOpaque (true);
}

RLottieComponent::~RLottieComponent()
{
    stopTimer();
}

void RLottieComponent::setAnimation (RLottieAnimation::Ptr newAnimation)
{
    animation = std::move (newAnimation);
    repaint();
}

void RLottieComponent::setFrame (int frame)
{
    if (animation != nullptr)
        animation->setFrame (frame);

    repaint();
}

void RLottieComponent::timerCallback()
{
    if (animation == nullptr || animation->getNumFrames() <= 0)
        return;

    const auto next = animation->getCurrentFrame() + 1;
    setFrame (next >= animation->getNumFrames() ? 0 : next);
}

void RLottieComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (animation != nullptr && animation->getNumFrames() > 0)
    {
        const auto position = (float) animation->getCurrentFrame() / (float) animation->getNumFrames();
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (0.0f, (float) getHeight() - 2.0f, position * (float) getWidth(), 2.0f);
    }
}

} // namespace kobu
