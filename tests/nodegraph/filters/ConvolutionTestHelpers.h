#pragma once

// A convolution node with an audio file of its own, for the tests of the node and its engine.

#include "nodegraph/filters/convolution.h"
#include "complexdata/ExternalData.h"
#include "complexdata/MultiChannelAudioBuffer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace vantra::filters::convolution_test
{

using Buffer = kobu::MultiChannelAudioBuffer;

/** Serves the buffers it was given by reference. */
struct Provider : public Buffer::DataProvider
{
    Buffer::LoadResult loadFile (const juce::String& reference) override
    {
        auto it = results.find (reference);
        return it != results.end() ? it->second : Buffer::LoadResult();
    }

    std::map<juce::String, Buffer::LoadResult> results;
};

/** An impulse of numSamples: a unit impulse, or (seeded) noise decaying to a tenth. */
inline juce::AudioSampleBuffer makeImpulse (int numSamples, int numChannels = 2, bool unit = false, unsigned seed = 1)
{
    juce::AudioSampleBuffer b (numChannels, numSamples);
    b.clear();
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        if (unit)
        {
            b.setSample (c, 0, 1.0f);
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, dist (rng) * std::pow (0.1f, (float) i / (float) numSamples));
    }

    return b;
}

/** A node whose slot holds a buffer loaded from a provider. */
struct ConvolutionFixture
{
    ConvolutionFixture()
    {
        file->setProvider (provider.get());
    }

    ~ConvolutionFixture()
    {
        node.setExternalData ({}, 0);
    }

    /** Loads the buffer at that rate into the slot and hands the slot to the node (which
        rebuilds at once when prepared).
    */
    void load (juce::AudioSampleBuffer b, double sampleRate)
    {
        const auto reference = "impulse" + juce::String (++numLoaded);
        Buffer::LoadResult r;
        r.reference = reference;
        r.buffer = std::move (b);
        r.sampleRate = sampleRate;
        r.ok = true;
        provider->results[reference] = r;
        EXPECT_TRUE (file->fromBase64String (reference));
        node.setExternalData (brel::ExternalData (file.get()), 0);
    }

    /** Processes the channels in place in blocks, allocating nothing. */
    void processInPlace (float* const* channels, int numChannels, int numSamples, int blockSize)
    {
        for (int start = 0; start < numSamples; start += blockSize)
        {
            float* pieces[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
            ProcessData d;
            d.channels = pieces;
            d.numChannels = numChannels;
            d.numSamples = juce::jmin (blockSize, numSamples - start);
            node.process (d);
        }
    }

    /** Processes stereo noise in blocks; returns the output of both channels. */
    std::vector<std::vector<float>> process (int numSamples, int blockSize, unsigned seed = 7, int numChannels = 2)
    {
        std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
        input = out;
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);

        for (auto& ch : input)
            for (auto& s : ch)
                s = dist (rng);

        out = input;
        float* channels[2] = { out[0].data(), numChannels > 1 ? out[1].data() : nullptr };
        processInPlace (channels, numChannels, numSamples, blockSize);
        return out;
    }

    juce::ReferenceCountedObjectPtr<Provider> provider { new Provider() };
    juce::ReferenceCountedObjectPtr<Buffer> file { new Buffer() };
    convolution node;
    std::vector<std::vector<float>> input;
    int numLoaded = 0;
};

} // namespace vantra::filters::convolution_test
