// A send effect and its send container in a module tree that a front-end processor restores,
// as a saved preset brings them: the send finds its container whichever of the two the tree
// restores first, and the container adds the copy to the output in the same block when it
// renders after the send, one block later when it renders before it.

#include "core/effects/EffectProcessorChain.h"
#include "core/effects/SendContainer.h"
#include "core/effects/SendEffect.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"

#include "FrontendTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kobu::test
{

namespace
{
    constexpr int storedSendBlockSize = 512;
    constexpr int storedSendNumBlocks = 12;

    /** The stored tree of a root chain with a sine generator whose effect chain holds a send
        at full level (no smoothing) to the container with the index, and one send container
        before or after the generator.
    */
    juce::ValueTree makeStoredSendTree (bool containerBeforeGenerator, int sendIndex)
    {
        auto fp = makeProcessor();
        auto* root = fp->getRootChain();
        root->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        root->setAttribute (ModulatorSynth::VoiceLimit, 64.0f, dispatch::dontDispatch);

        auto* container = new SendContainer (fp.get(), "Bus");
        auto* sine = new SineSynth (fp.get(), "Sine", 8);

        if (containerBeforeGenerator)
            root->getHandler()->add (container, nullptr);

        root->getHandler()->add (sine, nullptr);

        if (! containerBeforeGenerator)
            root->getHandler()->add (container, nullptr);

        sine->addDefaultEnvelope();
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        auto* send = new SendEffect (fp.get(), "Send");
        sine->getEffectChain()->getHandler()->add (send, nullptr);
        send->setAttribute (SendEffect::Smoothing, 0.0f, dispatch::dontDispatch);
        send->setAttribute (SendEffect::Gain, 0.0f, dispatch::dontDispatch);
        send->setAttribute (SendEffect::SendIndex, (float) sendIndex, dispatch::dontDispatch);

        return root->exportAsValueTree();
    }

    /** Left channel of a held note, rendered by a processor that restored the tree. */
    std::vector<float> renderStoredTree (const juce::ValueTree& tree)
    {
        auto fp = makeProcessor (tree);
        fp->prepareToPlay (44100.0, storedSendBlockSize);

        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, storedSendBlockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < storedSendNumBlocks; ++block)
        {
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);

            buffer.clear();
            fp->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + storedSendBlockSize);
        }

        return left;
    }
} // namespace

TEST (StoredSendTree, TheRestoredSendAddsItsCopyThroughTheContainer)
{
    struct Case
    {
        const char* what;
        bool containerBeforeGenerator;
        int delayInBlocks;
    };

    const Case cases[] = {
        { "container after the generator: the copy in the same block", false, 0 },
        { "container before the generator: the copy one block later", true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto dry = renderStoredTree (makeStoredSendTree (c.containerBeforeGenerator, 0));
        const auto wet = renderStoredTree (makeStoredSendTree (c.containerBeforeGenerator, 1));

        ASSERT_EQ (dry.size(), wet.size());

        float dryPeak = 0.0f;

        for (auto v : dry)
            dryPeak = juce::jmax (dryPeak, std::abs (v));

        ASSERT_GT (dryPeak, 0.5f) << "the note sounds";

        // From the second block on, the output is the signal plus the container's copy of it.
        const auto delay = (size_t) (c.delayInBlocks * storedSendBlockSize);
        int mismatches = 0;
        size_t firstMismatch = 0;

        for (size_t i = storedSendBlockSize; i < dry.size(); ++i)
        {
            const float expected = dry[i] + dry[i - delay];

            if (std::abs (wet[i] - expected) > 1.0e-4f && mismatches++ == 0)
                firstMismatch = i;
        }

        EXPECT_EQ (mismatches, 0) << "first at sample " << firstMismatch << ": " << wet[firstMismatch]
                                  << " where " << dry[firstMismatch] + dry[firstMismatch - delay] << " was expected";
    }
}

} // namespace kobu::test
