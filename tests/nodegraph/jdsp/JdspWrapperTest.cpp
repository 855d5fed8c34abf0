// The jdsp wrapper's choice of voices: which of the 256 processors prepare, processing and a
// parameter change reach, for each state of the network's voice index, a current object and
// the all-voices flag.

#include "nodegraph/jdsp/jdelay_base.h"
#include "nodegraph/jdsp/jpanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace vantra::jdsp_tests
{

using PolyPanner = jdsp::jpanner<256>;
using PolyDelay = jdsp::jdelay_base<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, 256>;

/** The right-hand gain of a voice's panner once its glide has ended: 1 for a centred
    "Balanced" panner, 0 when it was panned hard left.
*/
float rightGainOf (PolyPanner& node, int voice)
{
    auto& panner = node.getObject (voice);
    panner.reset();

    float left = 1.0f, right = 1.0f;
    float* channels[] = { &left, &right };
    juce::dsp::AudioBlock<float> block (channels, 2, 1);
    panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    return right;
}

std::set<int> voicesPannedLeft (PolyPanner& node)
{
    std::set<int> voices;

    for (int v = 0; v < 256; ++v)
        if (rightGainOf (node, v) < 0.5f)
            voices.insert (v);

    return voices;
}

std::set<int> allVoices()
{
    std::set<int> voices;

    for (int v = 0; v < 256; ++v)
        voices.insert (v);

    return voices;
}

enum class Index { none, minusOne, three };

TEST (JdspWrapper, AParameterChangeReachesTheVoicesTheIndexSelects)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; Index index; bool currentObject, allVoicesFlag; std::set<int> expected; } cases[] = {
        { "without a voice index only voice 0", Index::none, false, false, { 0 } },
        { "without a voice index the flag is not read", Index::none, false, true, { 0 } },
        { "outside any voice every voice", Index::minusOne, false, false, allVoices() },
        { "while voice 3 renders only voice 3", Index::three, false, false, { 3 } },
        { "with the all-voices flag every voice", Index::three, false, true, allVoices() },
        { "a current object wins over the voice", Index::three, true, false, { 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto node = std::make_unique<PolyPanner>();
        brel::Types::PolyHandler voice { true };
        voice.setVoiceIndex (c.index == Index::three ? 3 : -1);
        node->prepare ({ 48000.0, 64, 2, c.index == Index::none ? nullptr : &voice });

        if (c.currentObject)
            node->setCurrentObject (&node->getObject (7));

        node->setAllVoices (c.allVoicesFlag);
        node->setPan (-1.0);

        EXPECT_EQ (voicesPannedLeft (*node), c.expected);
    }
}

TEST (JdspWrapper, ProcessingUsesOneVoice)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; int index; bool currentObject; int pannedVoice; bool expectPanned; } cases[] = {
        { "outside any voice, voice 0", -1, false, 0, true },
        { "outside any voice, not voice 3", -1, false, 3, false },
        { "while voice 3 renders, voice 3", 3, false, 3, true },
        { "an index beyond the voices counts as voice 0", 999, false, 0, true },
        { "the current object whatever the index", 3, true, 7, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto node = std::make_unique<PolyPanner>();
        brel::Types::PolyHandler voice { true };
        node->prepare ({ 48000.0, 64, 2, &voice });

        // Only one voice's panner is panned hard left; it is the one processing must use.
        voice.setVoiceIndex (c.pannedVoice);
        node->setPan (-1.0);
        node->reset();

        if (c.currentObject)
            node->setCurrentObject (&node->getObject (7));

        voice.setVoiceIndex (c.index);
        span<2> frame { 1.0f, 1.0f };
        node->processFrame (frame);

        EXPECT_EQ (frame[0], 1.0f);
        EXPECT_EQ (frame[1], c.expectPanned ? 0.0f : 1.0f);
        EXPECT_EQ (node->getLastVoiceIndex(), c.currentObject ? c.pannedVoice : c.index);
    }
}

TEST (JdspWrapper, PrepareReachesEveryVoiceOutsideAVoiceAndOnlyTheRenderedOneInside)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; bool hasIndex; int index; int numPrepared; } cases[] = {
        { "without a voice index", false, 0, 256 },
        { "outside any voice", true, -1, 256 },
        { "while voice 5 renders", true, 5, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto node = std::make_unique<PolyDelay>();
        brel::Types::PolyHandler voice { true };
        voice.setVoiceIndex (c.index);
        node->prepare ({ 48000.0, 64, 2, c.hasIndex ? &voice : nullptr });

        int numPrepared = 0;

        for (int v = 0; v < 256; ++v)
            numPrepared += node->getRoom (v) > 0 ? 1 : 0;

        EXPECT_EQ (numPrepared, c.numPrepared);

        if (c.numPrepared == 1)
        {
            EXPECT_GT (node->getRoom (5), 0);
        }
    }
}

} // namespace vantra::jdsp_tests
