#include "networks/hosts/HardcodedSwappableEffect.h"

namespace kobu
{

HardcodedSwappableEffect::HardcodedSwappableEffect (MainController* mc, bool isPolyphonic)
    : hostController (mc),
      polyphonic (isPolyphonic)
{
    juce::ignoreUnused (hostController);
}

HardcodedSwappableEffect::~HardcodedSwappableEffect() = default;

brel::Types::VoiceResetter* HardcodedSwappableEffect::getVoiceResetter() const
{
    return voiceResetter.get();
}

bool HardcodedSwappableEffect::updateRenderedChannels (const RoutableProcessor::MatrixData& matrix)
{
    renderedChannels.clearQuick();

    const int numDestinations = matrix.getNumDestinationChannels();

    for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
    {
        const int destination = matrix.getConnectionForSourceChannel (i);

        if (juce::isPositiveAndBelow (destination, numDestinations))
            renderedChannels.add (destination);
    }

    channelsMatch = numChannels > 0 && renderedChannels.size() == numChannels;
    return channelsMatch;
}

} // namespace kobu
