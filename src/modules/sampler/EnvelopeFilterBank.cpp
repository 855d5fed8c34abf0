/*
 * Runs a voice's audio through a chain of low-pass nodes, in place and one after the other. The
 * nodes find their state through the bank's shared voice handler, so the per-voice calls open a
 * ScopedVoice before touching a node. The constructor and prepare() work outside a voice and
 * thereby reach all of them.
 */
#include "modules/sampler/EnvelopeFilterBank.h"

namespace kobu
{

EnvelopeFilterBank::EnvelopeFilterBank()
{
    for (auto& n : nodes)
    {
        n = std::make_unique<FilterNode>();

        // The voice index lives in the bank, so that each call reaches its voice only.
        vantra::PrepareSpecs specs;
        specs.voiceIndex = &voiceHandler;
        specs.numChannels = 2;
        n->prepare (specs);

        n->setMode (0.0);
        n->setFrequency (openFrequency);
        n->reset();
    }
}

void EnvelopeFilterBank::prepare (double newSampleRate, int blockSize, int numChannels)
{
    sampleRate = newSampleRate;

    vantra::PrepareSpecs specs;
    specs.sampleRate = newSampleRate;
    specs.blockSize = blockSize;
    specs.numChannels = numChannels;
    specs.voiceIndex = &voiceHandler;

    for (auto& n : nodes)
    {
        n->prepare (specs);
        n->reset();
    }
}

void EnvelopeFilterBank::resetVoice (int voiceIndex) noexcept
{
    const ScopedVoice sv (*this, voiceIndex);

    // Nodes beyond the active stages are left as they are, here and in the two methods below.
    for (int i = 0; i < numActiveStages; ++i)
        nodes[(size_t) i]->reset();
}

void EnvelopeFilterBank::setFrequency (int voiceIndex, double hz) noexcept
{
    const ScopedVoice sv (*this, voiceIndex);

    for (int i = 0; i < numActiveStages; ++i)
        nodes[(size_t) i]->setFrequency (hz);
}

void EnvelopeFilterBank::process (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // The start is limited first, so the room left for the length cannot be negative. With 512
    // samples, a start of 500 and 64 requested samples, 12 are filtered.
    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int length = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);
    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) vantra::ProcessData::maxChannels);

    if (length == 0 || numChannels == 0)
        return;

    float* channels[vantra::ProcessData::maxChannels] = {};

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c, start);

    vantra::ProcessData d;
    d.channels = channels;
    d.numChannels = numChannels;
    d.numSamples = length;

    const ScopedVoice sv (*this, voiceIndex);

    // Every node gets the same channel pointers, so each one filters the output of the one before.
    for (int i = 0; i < numActiveStages; ++i)
        nodes[(size_t) i]->process (d);
}

} // namespace kobu
