#pragma once

// The hosts that drive a network per voice, given the probe networks and prepared as a product
// prepares them, and the block steps of their audio rounds.

#include "../../core/synth/SynthTestHelpers.h"
#include "VoiceProbeNetwork.h"

#include "modules/generators/HardcodedSynthesiser.h"
#include "modules/modulators/HostedModulators.h"
#include "networks/hosts/HardcodedNetworkEffects.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

/** A fixture for the polyphonic effect, the two hosted modulators and the synthesiser. */
class VoiceHostTest : public SynthTest
{
protected:
    /** Gives an effect or a modulator the probe networks and prepares it. */
    template <typename Host>
    static void useProbe (Host& host, double sampleRate, int blockSize)
    {
        host.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
        host.prepareToPlay (sampleRate, blockSize);
    }

    /** Gives an effect or a modulator the probe networks, prepares it and loads a network. */
    template <typename Host>
    static ::testing::AssertionResult loadProbe (Host& host, double sampleRate, int blockSize, const char* network)
    {
        useProbe (host, sampleRate, blockSize);
        return load (host, network);
    }

    /** The same for a synthesiser, whose default envelope neither attacks nor releases. */
    ::testing::AssertionResult loadProbe (HardcodedSynthesiser& synth, double sampleRate, int blockSize, const char* network)
    {
        synth.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
        synth.addDefaultEnvelope();
        prepare (synth, sampleRate, blockSize);
        setDefaultEnvelope (synth, 0.0f, 0.0f);
        return load (synth, network);
    }

    /** Renders a voice of the effect into the cleared buffer, as long as the buffer is. */
    static void renderVoiceBlock (HardcodedPolyphonicFX& fx, int voice, juce::AudioBuffer<float>& buffer)
    {
        buffer.clear();
        fx.renderVoice (voice, buffer, 0, buffer.getNumSamples());
    }

    /** Computes a block of a voice of the envelope into its values buffer. */
    static void computeVoiceBlock (HardcodedEnvelopeModulator& envelope, int voice, int numValues)
    {
        envelope.setCurrentVoice (voice);
        envelope.calculateBlock (0, numValues);
        envelope.setCurrentVoice (-1);
    }

    /** Renders a block of the synthesiser with the events into the cleared buffer. */
    static void renderBlock (HardcodedSynthesiser& synth, juce::AudioBuffer<float>& out, KobuEventBuffer& events)
    {
        out.clear();
        synth.renderWithModulators (out, events);
    }

private:
    static ::testing::AssertionResult load (HardcodedSwappableEffect& host, const char* network)
    {
        if (host.setEffect (network, false))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the network \"" << network << "\" did not load";
    }
};

} // namespace kobu::test
