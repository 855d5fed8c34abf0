#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "RouteFX": adds channels of the chain's buffer into other channels, as its routing
    matrix's sends say, to build auxiliary signal paths. It has no attributes and no chains:
    the matrix is its whole state.

    The sends run in place in ascending source order, so a channel that received a send and is
    itself a source passes on what it received. A send whose target lies at or beyond the
    matrix's destination channels or the buffer's channels is skipped. While a meter watches
    the matrix, the peaks of every channel go to it before and after the sends.

    The effect never takes the soft-bypassed state: flagged bypassed, it keeps sending.
*/
class RouteEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    RouteEffect (MainController* mc, const juce::String& id);
    ~RouteEffect() override;

    juce::Identifier getType() const override               { return "RouteFX"; }
    juce::String getName() const override                   { return "Routing Matrix"; }
    juce::String getDescription() const override            { return "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths."; }

    void setSoftBypass (bool, bool) override                {}

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
    void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING override;

private:
    void measurePeaks (const juce::AudioBuffer<float>& buffer, bool isSourceSide) noexcept;
};

} // namespace kobu
