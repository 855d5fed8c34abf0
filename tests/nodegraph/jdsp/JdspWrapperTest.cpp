// The jdsp wrapper's choice of voices: which of the 256 processors prepare, processing and a
// parameter change reach, for each state of the network's voice index, a current object and
// the all-voices flag.

#include "nodegraph/jdsp/jdelay_base.h"
#include "nodegraph/jdsp/jpanner.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/Parameter.h"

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

enum class Index { none, minusOne, three, allVoicesScope };

// Every voice only in the handler's all-voices scope (its recorded thread, the handler enabled)
// or with the all-voices flag. On any other thread while no voice renders (-1), a change reaches
// the one processor that processing outside a voice uses, voice 0.
TEST (JdspWrapper, AParameterChangeReachesTheVoicesTheIndexSelects)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; Index index; bool enabled, currentObject, allVoicesFlag; std::set<int> expected; } cases[] = {
        { "without a voice index only voice 0", Index::none, true, false, false, { 0 } },
        { "without a voice index the flag is not read", Index::none, true, false, true, { 0 } },
        { "outside any voice on another thread only voice 0", Index::minusOne, true, false, false, { 0 } },
        { "outside any voice on another thread the current object", Index::minusOne, true, true, false, { 7 } },
        { "in the all-voices scope every voice", Index::allVoicesScope, true, false, false, allVoices() },
        { "in the all-voices scope over a current object every voice", Index::allVoicesScope, true, true, false, allVoices() },
        { "in the all-voices scope of a disabled handler only voice 0", Index::allVoicesScope, false, false, false, { 0 } },
        { "a disabled handler while voice 3 renders only voice 0", Index::three, false, false, false, { 0 } },
        { "while voice 3 renders only voice 3", Index::three, true, false, false, { 3 } },
        { "with the all-voices flag every voice", Index::three, true, false, true, allVoices() },
        { "a current object wins over the voice", Index::three, true, true, false, { 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto node = std::make_unique<PolyPanner>();
        brel::Types::PolyHandler voice { c.enabled };
        voice.setVoiceIndex (c.index == Index::three ? 3 : -1);
        node->prepare ({ 48000.0, 64, 2, c.index == Index::none ? nullptr : &voice });

        if (c.currentObject)
            node->setCurrentObject (&node->getObject (7));

        node->setAllVoices (c.allVoicesFlag);

        {
            const brel::Types::PolyHandler::ScopedAllVoiceSetter scope (c.index == Index::allVoicesScope ? &voice : nullptr);
            node->setPan (-1.0);
        }

        EXPECT_EQ (voicesPannedLeft (*node), c.expected);
    }
}

// The same rule through the node a polyphonic network makes: the value a modulation source
// hands to the "Pan" parameter, and the value a parameter change sets inside the scope that
// the network opens for changes from other threads.
TEST (JdspWrapper, APanChangeThroughThePolyphonicNodeReachesTheVoicesTheHandlerNames)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; int index; bool allVoicesScope; std::set<int> expected; } cases[] = {
        { "no voice renders, another thread", -1, false, { 0 } },
        { "voice 3 renders", 3, false, { 3 } },
        { "the all-voices scope", -1, true, allVoices() },
        { "the all-voices scope while voice 3 renders", 3, true, allVoices() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        DspNetwork network (juce::ValueTree ("Network"), nullptr, true);
        auto* node = network.createFromValueTree (true, juce::ValueTree ("Node", { { "ID", "pan" }, { "FactoryPath", "jdsp.jpanner" } }));
        ASSERT_NE (node, nullptr) << network.getLastCreationError();

        auto* pan = node->getParameter ("Pan");
        ASSERT_TRUE (pan != nullptr && pan->getDynamicParameter() != nullptr);

        auto* wrapped = dynamic_cast<WrapperNode*> (node);
        ASSERT_NE (wrapped, nullptr);
        auto& panner = *static_cast<PolyPanner*> (wrapped->getObjectPtr());

        brel::Types::PolyHandler voice { true };
        node->prepare ({ 48000.0, 64, 2, &voice });
        voice.setVoiceIndex (c.index);

        {
            const brel::Types::PolyHandler::ScopedAllVoiceSetter scope (c.allVoicesScope ? &voice : nullptr);
            pan->getDynamicParameter()->call (-1.0);
        }

        EXPECT_EQ (voicesPannedLeft (panner), c.expected);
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
