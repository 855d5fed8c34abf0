#pragma once

#include "complexdata/ExternalData.h"

#include <cmath>

namespace vantra::node_tests
{

/** Audio files made up for the sample nodes: a reference "N:rate:channels" loads N samples of
    a ramp (sample i of channel c is (i + 1) / N, negated for the right channel) at the rate.
*/
struct RampFileProvider : public kobu::MultiChannelAudioBuffer::DataProvider
{
    kobu::MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
    {
        kobu::MultiChannelAudioBuffer::LoadResult r;
        auto parts = juce::StringArray::fromTokens (reference, ":", "");

        if (parts.size() != 3)
            return r;

        const int length = parts[0].getIntValue();
        const int channels = parts[2].getIntValue();
        r.buffer.setSize (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                r.buffer.setSample (c, i, (c == 0 ? 1.0f : -1.0f) * (float) (i + 1) / (float) length);

        r.reference = reference;
        r.sampleRate = parts[1].getDoubleValue();
        r.ok = true;
        return r;
    }
};

/** A loaded audio file and the block a node gets for it. */
struct RampFile
{
    RampFile (int length, double rate, int channels)
    {
        buffer->setProvider (new RampFileProvider());
        buffer->fromBase64String (juce::String (length) + ":" + juce::String (rate) + ":" + juce::String (channels));
    }

    brel::ExternalData data() const      { return brel::ExternalData (buffer.get()); }

    kobu::MultiChannelAudioBuffer::Ptr buffer { new kobu::MultiChannelAudioBuffer() };
};

} // namespace vantra::node_tests
