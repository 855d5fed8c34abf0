#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "RouteFX": its routing matrix is its whole state; the audio passes unchanged. */
class RouteEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    RouteEffect (MainController* mc, const juce::String& id);
    ~RouteEffect() override;

    juce::Identifier getType() const override               { return "RouteFX"; }
    juce::String getName() const override                   { return "Routing Matrix"; }
    juce::String getDescription() const override            { return "a routing matrix that sends channels to other channels"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

} // namespace kobu
