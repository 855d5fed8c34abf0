// The gate, compressor and limiter nodes: their ducking amount as modulation and display, which
// channels they process and key from in each sidechain mode, their parameters, the limiter's
// look-ahead at the prepared rate, and the "dynamics" family in monophonic and polyphonic
// networks.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vantra::dynamics_tests
{

using Gate = dynamics::dynamics_wrapper<chunkware_simple::SimpleGate>;
using Comp = dynamics::dynamics_wrapper<chunkware_simple::SimpleComp>;
using Limiter = dynamics::dynamics_wrapper<chunkware_simple::SimpleLimit>;

// The block size is a fixed 512, yet the look-ahead test hands over 4608 samples in one call.
PrepareSpecs specsAt (double sampleRate, int numChannels = 2)
{
    PrepareSpecs s;
    s.sampleRate = sampleRate;
    s.blockSize = 512;
    s.numChannels = numChannels;
    return s;
}

/** A block of channels, each filled with one value. */
struct Block
{
    // Channels without a value stay at 0 and surplus values are ignored, so the sidechain test can
    // pass four values for a block of one channel.
    Block (int numChannels, int numSamples, std::initializer_list<float> values = {})
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
        auto v = values.begin();

        for (auto& c : samples)
        {
            if (v != values.end())
                std::fill (c.begin(), c.end(), *v++);

            pointers.push_back (c.data());
        }

        // The data points into the pointers and these into the samples, so a Block has to be used
        // where it was built: a copy would still refer to the first one's memory, and resizing a
        // channel would leave its pointer dangling.
        data.channels = pointers.data();
        data.numChannels = numChannels;
        data.numSamples = numSamples;
    }

    // The sample to look at once the gain has had the whole block to settle.
    float last (int channel) const  { return samples[(size_t) channel].back(); }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    ProcessData data;
};

// The path is the factory's id and the node's id joined by a dot, as in dynamics.gate.
juce::ValueTree nodeTree (const juce::String& path)
{
    // Every tree its own id: a network hands out the node it has for an id that is taken.
    static int counter = 0;
    return juce::ValueTree ("Node", { { "ID", "node" + juce::String (++counter) }, { "FactoryPath", path } });
}

// Keeps the order of the parameter indices, so comparing the joined names checks names and order
// together.
juce::StringArray parameterNamesOf (const NodeBase& node)
{
    juce::StringArray names;

    for (int i = 0; i < node.getNumParameters(); ++i)
        names.add (node.getParameterDefinition (i)->descriptor.getId());

    return names;
}

//==============================================================================
TEST (DynamicsNode, SettledCompressorSendsItsGainReductionAsDucking)
{
    // A key of 0 dB against a threshold of -20 dB: 20 dB over. Ratio 4 takes 15 dB off.
    struct Case { double ratio; float expectedGain; };
    // At ratio 4 the 20 dB over the threshold shrink to 5, so the output sits at -15 dB, a gain of
    // 10^(-15/20) = 0.17783. Ratio 1 changes nothing, and 0 acts like 1.
    const Case cases[] = { { 4.0, 0.17783f }, { 1.0, 1.0f }, { 0.0, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);

        Comp comp;
        comp.setThreshold (-20.0);
        comp.setAttack (10.0);
        comp.setRelease (100.0);
        comp.setRatio (c.ratio);
        comp.prepare (specsAt (48000.0));
        comp.reset();

        double value = -1.0;
        bool sent = false;

        // 200 blocks of 512 samples are about 2.1 seconds at 48 kHz, far more than the 10 ms
        // attack needs to settle.
        for (int i = 0; i < 200; ++i)
        {
            // A new block for each pass, since process overwrites its input: a reused one would
            // key the compressor with its own reduced output.
            Block b (2, 512, { 1.0f, -1.0f });
            comp.process (b.data);
            // The call stands left of the "or" so that it runs on each pass. The other way round
            // it would be skipped after the first value sent, and value would keep an early,
            // unsettled amount.
            sent = comp.handleModulation (value) || sent;

            if (i == 199)
            {
                EXPECT_NEAR (b.last (0), c.expectedGain, 1.0e-4);
                EXPECT_NEAR (b.last (1), -c.expectedGain, 1.0e-4);
            }
        }

        // The amount is 1 minus the gain: 1 - 0.17783 = 0.82217 for ratio 4, and 0 for the other
        // two.
        const auto expectedDucking = 1.0f - c.expectedGain;
        EXPECT_NEAR (comp.getDuckingAmount(), expectedDucking, 1.0e-4);

        if (expectedDucking > 0.0f)
        {
            EXPECT_TRUE (sent);
            EXPECT_NEAR (value, 0.822, 1.0e-3);
        }
        else
        {
            // Nothing was ever pulled down: no value differs from the initial 0.
            EXPECT_FALSE (sent);
            EXPECT_EQ (comp.getDuckingAmount(), 0.0f);
        }
    }
}

// The order of calls matters here, since each step starts from the gate state and the last amount
// that the step before it left.
TEST (DynamicsNode, ABlockSendsTheDuckingOfItsLastFrameOnlyWhenItChanged)
{
    kobu::SimpleRingBuffer::Ptr rb (new kobu::SimpleRingBuffer());
    // The write index wraps, so the size is added before the modulo to keep the difference
    // positive. In a ring of 1024, going from 1000 to 232 gives (232 - 1000 + 1024) % 1024 = 256.
    // An advance by the full size would read as 0.
    auto advanceOf = [&rb] (int before) { return (rb->getWriteIndex() - before + rb->getRingBufferSize()) % rb->getRingBufferSize(); };

    Gate gate;
    gate.setExternalData (brel::ExternalData (rb.get()), 0);
    gate.setThreshold (-20.0);
    // The kit's gate keeps an attack of 0 as 0.01 ms, which is under half a sample at 48 kHz, so
    // the gain settles well within one block.
    gate.setAttack (0.0);
    gate.setRelease (0.0);
    gate.prepare (specsAt (48000.0));
    gate.reset();

    double value = -1.0;

    // Silence keeps the gate closed: fully ducked, in the display for the block's length.
    Block quiet (2, 256);
    int before = rb->getWriteIndex();
    gate.process (quiet.data);
    // Checked before handleModulation is called: these nodes write the display while processing,
    // unlike the envelope follower, which does it when its value is fetched.
    EXPECT_EQ (advanceOf (before), 256);
    // An assertion, because the value means nothing if none was sent.
    ASSERT_TRUE (gate.handleModulation (value));
    EXPECT_EQ (value, 1.0);
    EXPECT_FALSE (gate.handleModulation (value)) << "a value is sent once";

    gate.process (quiet.data);
    EXPECT_FALSE (gate.handleModulation (value)) << "an unchanged amount is not sent again";

    // A loud block opens it; the amount is 1 minus the gain of the block's last frame.
    Block loud (2, 256, { 0.5f, 0.5f });
    // 0.5 is about -6 dB and lies above the threshold of -20 dB, which is 0.1 as a linear level.
    gate.process (loud.data);
    ASSERT_TRUE (gate.handleModulation (value));
    EXPECT_EQ ((float) value, (float) (1.0 - gate.getProcessor().getLastGain()));
    EXPECT_NEAR (value, 0.0, 1.0e-6);

    // Three channels pass untouched and leave the amount alone.
    Block three (3, 64, { 0.001f, 0.2f, -0.3f });
    // 0.001 lies far below the threshold and 0.2 above it, so a gate running on these channels
    // would show. The exact comparisons allow no gain at all, not even one close to 1.
    gate.process (three.data);
    EXPECT_FALSE (gate.handleModulation (value));
    EXPECT_EQ (three.last (0), 0.001f);
    EXPECT_EQ (three.last (1), 0.2f);
    EXPECT_EQ (three.last (2), -0.3f);

    // A frame sends its own amount.
    span<1> frame { 0.0f };

    before = rb->getWriteIndex();

    // The loud block left the gate open, so these silent frames have to close it again. Each moves
    // the display by one sample, 100 in all.
    for (int i = 0; i < 100; ++i)
        gate.processFrame (frame);

    EXPECT_EQ (advanceOf (before), 100);
    ASSERT_TRUE (gate.handleModulation (value));
    EXPECT_EQ (value, 1.0);

    // Disconnects the gate before the ring buffer goes out of scope.
    gate.setExternalData ({}, 0);
}

TEST (DynamicsNode, SidechainModesChooseTheProcessedChannelsAndTheKey)
{
    // A gate at -20 dB (0.1) with instant times: a key of 0.5 opens it (the signal passes at
    // unit gain), a key of 0.05 closes it (the signal goes to 0). Untouched channels must come
    // out bit-identical.
    enum Outcome { Open, Closed, Untouched };
    using M = Gate::SidechainMode;

    // Both input and expected hold one entry per channel, in channel order.
    struct Case
    {
        const char* name;
        int numChannels;
        int mode;
        std::initializer_list<float> input;
        std::vector<Outcome> expected;
    };

    // With two channels in Sidechain mode, channel 1 keys channel 0. With four, the last two key
    // the first two. Original and Disabled take the key from the first channels themselves, and
    // Disabled alone links a pair of two, so that one loud channel opens both. Whatever only
    // serves as key stays untouched, and so does a block of three channels.
    const Case cases[] = {
        { "one channel keys itself", 1, M::Disabled, { 0.5f }, { Open } },
        { "one channel in sidechain mode keys itself", 1, M::Sidechain, { 0.05f }, { Closed } },
        { "two channels linked", 2, M::Disabled, { 0.05f, 0.5f }, { Open, Open } },
        { "two channels original", 2, M::Original, { 0.05f, 0.5f }, { Closed, Untouched } },
        { "two channels sidechain, quiet key", 2, M::Sidechain, { 0.5f, 0.05f }, { Closed, Untouched } },
        { "two channels sidechain, negative key", 2, M::Sidechain, { 0.05f, -0.5f }, { Open, Untouched } },
        { "four channels sidechain, quiet key", 4, M::Sidechain, { 0.5f, 0.5f, 0.05f, -0.05f }, { Closed, Closed, Untouched, Untouched } },
        { "four channels sidechain, loud key", 4, M::Sidechain, { 0.05f, 0.05f, 0.0f, -0.5f }, { Open, Open, Untouched, Untouched } },
        { "four channels original", 4, M::Original, { 0.05f, 0.05f, 0.5f, 0.5f }, { Closed, Closed, Untouched, Untouched } },
        { "four channels disabled", 4, M::Disabled, { 0.5f, 0.05f, 0.05f, 0.05f }, { Open, Open, Untouched, Untouched } },
        { "three channels", 3, M::Sidechain, { 0.05f, 0.5f, 0.5f }, { Untouched, Untouched, Untouched } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Gate gate;
        gate.setThreshold (-20.0);
        gate.setAttack (0.0);
        gate.setRelease (0.0);
        gate.setSidechainMode (c.mode);
        gate.prepare (specsAt (48000.0, c.numChannels));
        gate.reset();

        // Starts open, so that a closing gate shows as well.
        Block open (c.numChannels, 64, { 0.9f, 0.9f, 0.9f, 0.9f });
        gate.setSidechainMode (M::Disabled);
        gate.process (open.data);
        // The mode changes between two blocks without a new prepare or reset, so the case's block
        // starts with the gate still open.
        gate.setSidechainMode (c.mode);

        // Only the last of the 512 samples is compared for processed channels, after the gate has
        // had time to move.
        Block b (c.numChannels, 512, c.input);
        gate.process (b.data);

        auto in = c.input.begin();

        for (int ch = 0; ch < c.numChannels; ++ch, ++in)
        {
            SCOPED_TRACE (ch);

            // An open gate only approaches unit gain and gets a tolerance, while a closed one must
            // end at exactly 0. For an untouched channel all 512 samples are compared, since even
            // a short change at the start would mean it was processed.
            switch (c.expected[(size_t) ch])
            {
                case Open:      EXPECT_NEAR (b.last (ch), *in, 1.0e-6); break;
                case Closed:    EXPECT_EQ (b.last (ch), 0.0f); break;
                case Untouched: EXPECT_EQ (b.samples[(size_t) ch], std::vector<float> (512, *in)); break;
            }
        }
    }
}

// Two linked channels are keyed by the larger magnitude as std::fmax takes it: a channel that
// is not a number gives way to the other. The node's samples match the kit's gate keyed so,
// bit for bit, frame after frame.
TEST (DynamicsNode, LinkedChannelsAreKeyedByTheLargerMagnitude)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // With NaN and 0.5 the key is 0.5, and only when both are NaN is the key NaN too. Negative
    // infinity gives a key of infinity.
    const struct { const char* name; float left, right; } cases[] = {
        { "left louder", 0.5f, -0.05f },
        { "right louder", 0.05f, -0.5f },
        { "equal magnitudes", -0.3f, 0.3f },
        { "zeros of both signs", -0.0f, 0.0f },
        { "left not a number", nan, 0.5f },
        { "right not a number", 0.05f, nan },
        { "both not a number", nan, nan },
        { "an infinite right", 0.05f, -inf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Gate gate;
        gate.setThreshold (-20.0);
        gate.setAttack (1.0);
        gate.setRelease (5.0);
        gate.prepare (specsAt (48000.0));
        gate.reset();

        // The reference is the bare kit gate. It gets by hand the same settings, sample rate and
        // reset that the node gets through its own calls.
        chunkware_simple::SimpleGate kit;
        kit.setThreshold (-20.0);
        kit.setAttack (1.0);
        kit.setRelease (5.0);
        kit.setSampleRate (48000.0);
        kit.resetState();

        for (int i = 0; i < 200; ++i)
        {
            // Loud frames around the case's frames, so that the gate moves either way.
            const bool caseFrame = (i / 20) % 2 == 1;
            vantra::span<2> frame { caseFrame ? c.left : 0.8f, caseFrame ? c.right : -0.7f };
            // Copied before the node runs, because processFrame overwrites the frame. The kit
            // works on doubles in place.
            double l = frame[0], r = frame[1];

            gate.processFrame (frame);
            // The key must be std::fmax and not a plain comparison, whose result with a NaN would
            // depend on the order of the operands.
            kit.processWithKey (l, r, std::fmax (std::abs (l), std::abs (r)));

            const auto expectedLeft = (float) l, expectedRight = (float) r;
            // Bytes are compared because == would reject two equal NaNs and accept 0.0 for -0.0.
            // The kit's doubles are narrowed to float first, as the node's output is.
            ASSERT_EQ (std::memcmp (&frame[0], &expectedLeft, sizeof (float)), 0) << i;
            ASSERT_EQ (std::memcmp (&frame[1], &expectedRight, sizeof (float)), 0) << i;
        }
    }
}

TEST (DynamicsNode, ParametersReachTheKit)
{
    // The first five numbers are what the test sets. The rest is what the kits and nodes should
    // then hold.
    struct Case { const char* name; double threshold, attack, ratio, sidechain; double sampleRate;
                  double linearThreshold; double storedRatio; int lookAhead; int mode; };

    // The floor of -100 dB becomes a linear 0 and not 0.00001. A ratio is stored as its
    // reciprocal, 4 as 0.25, with 0 stored as 1. The sidechain value is truncated and limited, so
    // 1.9 gives mode 1 and 7 gives mode 2. The look-ahead is the attack in whole samples up to
    // 4095: 1 ms at 44.1 kHz is 44.1, so 44, and 250 ms at 48 kHz would be 12000.
    const Case cases[] = {
        { "floor of the threshold", -100.0, 1.0, 4.0, 1.9, 44100.0, 0.0, 0.25, 44, 1 },
        { "just above the floor", -99.9, 0.0, 1.0, 2.0, 44100.0, std::pow (10.0, -4.995), 1.0, 0, 2 },
        { "longest attack", -12.0, 250.0, 0.0, 0.0, 48000.0, std::pow (10.0, -0.6), 1.0, 4095, 0 },
        { "sidechain beyond its names", 0.0, 2.0, 32.0, 7.0, 48000.0, 1.0, 1.0 / 32.0, 96, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Gate gate;
        Comp comp;
        Limiter limiter;

        auto apply = [&c] (auto& node)
        {
            // The indices follow the order Threshold, Attack, Release, Ratio, Sidechain, and
            // Release at index 2 keeps its default. The word template is needed because the type
            // of node depends on the lambda's argument.
            node.template setParameter<0> (c.threshold);
            node.template setParameter<1> (c.attack);
            node.template setParameter<3> (c.ratio);
            node.template setParameter<4> (c.sidechain);
            node.prepare (specsAt (c.sampleRate));
        };

        apply (gate);
        apply (comp);
        apply (limiter);

        // The tolerance scales with the expected value, so at the floor, where that is 0, the
        // result must be exactly 0.
        EXPECT_NEAR (gate.getProcessor().getLinearThreshold(), c.linearThreshold, 1.0e-12 * c.linearThreshold);
        EXPECT_NEAR (limiter.getProcessor().getLinearThreshold(), c.linearThreshold, 1.0e-12 * c.linearThreshold);
        // The compressor is asked for its threshold in decibels, the gate and the limiter for a
        // linear one.
        EXPECT_DOUBLE_EQ (comp.getProcessor().getThreshold(), c.threshold);
        EXPECT_DOUBLE_EQ (comp.getProcessor().getRatio(), c.storedRatio);
        EXPECT_EQ (limiter.getProcessor().getLookAhead(), c.lookAhead);
        // Each kit has its own shortest attack, 0.01 ms for the gate and 0.02 ms for the limiter.
        // The latter explains the look-ahead of 0 at 44.1 kHz: 0.02 ms is 0.88 samples, cut to 0.
        EXPECT_DOUBLE_EQ (gate.getProcessor().getAttack(), std::fmax (c.attack, 0.01));
        EXPECT_DOUBLE_EQ (limiter.getProcessor().getAttack(), std::fmax (c.attack, 0.02));

        for (int mode : { gate.getSidechainMode(), comp.getSidechainMode(), limiter.getSidechainMode() })
            EXPECT_EQ (mode, c.mode);
    }
}

TEST (DynamicsNode, LimiterLookAheadFollowsThePreparedRate)
{
    // The network applies the stored Attack before it prepares the node: the look-ahead must
    // come from the rate of the prepare, not from the rate the kit had when Attack was set.
    struct Case { double attackMs, firstRate, preparedRate; int lookAhead; };
    // 2 ms are 192 samples at 96 kHz and 88.2, cut to 88, at 44.1 kHz. 50 ms at 192 kHz would be
    // 9600 and stops at 4095. An attack of 0 counts as 0.02 ms, which is 1.92 samples at 96 kHz,
    // cut to 1.
    const Case cases[] = {
        { 2.0, 44100.0, 96000.0, 192 },
        { 2.0, 96000.0, 44100.0, 88 },
        { 50.0, 44100.0, 192000.0, 4095 },
        { 0.0, 44100.0, 96000.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.attackMs << " ms, " << c.firstRate << " -> " << c.preparedRate);

        Limiter limiter;
        // The first prepare only gives the kit a different rate before Attack is set. A look-ahead
        // computed once in setAttack would fail after the second one.
        limiter.prepare (specsAt (c.firstRate, 1));
        limiter.setAttack (c.attackMs);
        limiter.prepare (specsAt (c.preparedRate, 1));
        limiter.reset();
        EXPECT_EQ (limiter.getProcessor().getLookAhead(), c.lookAhead);

        // An impulse well below the threshold comes out exactly the look-ahead later.
        Block b (1, 4608);
        b.samples[0][0] = 0.25f;
        limiter.process (b.data);

        const auto& out = b.samples[0];
        // Everything but the impulse is 0, so the position of the maximum is the delay in samples.
        const auto peak = std::max_element (out.begin(), out.end()) - out.begin();
        EXPECT_EQ (peak, c.lookAhead);
        EXPECT_EQ (out[(size_t) peak], 0.25f);
    }
}

TEST (DynamicsNode, NetworkLimiterPreparedAtAnotherRateUsesThatRate)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    auto* node = network.createFromValueTree (false, nodeTree ("dynamics.limiter"));
    ASSERT_NE (node, nullptr) << network.getLastCreationError();

    // Parameter 1 is Attack. It is set in the node's tree before the first prepareToPlay, at a
    // time when the network has no rate yet.
    node->getParameterTree (1).setProperty ("Value", 2.0, nullptr);
    network.setNumChannels (2);

    // The same node is prepared twice, so the second rate has to replace the look-ahead of the
    // first: 2 ms are 88 samples, then 192.
    for (const auto& [rate, lookAhead] : { std::pair { 44100.0, 88 }, std::pair { 96000.0, 192 } })
    {
        SCOPED_TRACE (rate);
        network.prepareToPlay (rate, 512);

        // The initialiser sets only the first sample and leaves the others at 0, which gives an
        // impulse on the left channel.
        float left[512] = { 0.5f }, right[512] = {};
        float* channels[] = { left, right };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 512;
        node->process (d);

        EXPECT_EQ (std::max_element (std::begin (left), std::end (left)) - std::begin (left), lookAhead);
    }
}

//==============================================================================
TEST (DynamicsFactory, ListsItsNodes)
{
    dynamics::Factory f (nullptr);
    EXPECT_EQ (f.getId(), juce::Identifier ("dynamics"));
    EXPECT_EQ (f.getId(), f.getId());

    // Both lists must hold the same ids in the same order, so a path such as dynamics.gate
    // resolves in either kind of network, even where a placeholder stands in for the node.
    for (const auto* items : { &f.getMonoNodes(), &f.getPolyNodes() })
    {
        juce::StringArray ids;

        for (const auto& item : *items)
            ids.add (item.id.toString());

        EXPECT_EQ (ids.joinIntoString (" "), "gate comp limiter updown_comp envelope_follower");
    }
}

TEST (DynamicsFactory, NetworksGetTheFormOfTheirVoiceCount)
{
    NodePropertyRegistry::ScopedReference registry;

    const juce::String placeholder = "(not available in a poly network)";
    // Compared letter for letter with the ids the nodes report, so the spelling has to match
    // theirs.
    const juce::String dynamicsParameters = "Threshhold Attack Release Ratio Sidechain";

    // In a polyphonic network the gate, compressor and limiter are replaced by a placeholder. It
    // keeps the five parameters but has its own description and no normalised modulation. The
    // envelope follower works in both kinds and has no description.
    const struct { const char* path; bool polyNetwork; juce::String description; juce::String parameters; bool normalised; } cases[] = {
        { "dynamics.gate", false, "A gate effect with the ducking amount as modulation signal", dynamicsParameters, true },
        { "dynamics.comp", false, "A compressor with the ducking amount as modulation signal", dynamicsParameters, true },
        { "dynamics.limiter", false, "A limiter with the ducking amount as modulation signal", dynamicsParameters, true },
        { "dynamics.gate", true, placeholder, dynamicsParameters, false },
        { "dynamics.comp", true, placeholder, dynamicsParameters, false },
        { "dynamics.limiter", true, placeholder, dynamicsParameters, false },
        { "dynamics.envelope_follower", false, {}, "Attack Release ProcessSignal", true },
        { "dynamics.envelope_follower", true, {}, "Attack Release ProcessSignal", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : ""));

        DspNetwork network (juce::ValueTree ("Network"), nullptr, c.polyNetwork);
        auto* node = network.createFromValueTree (true, nodeTree (c.path));

        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        // Holds for each case, including the envelope follower in the polyphonic network.
        EXPECT_FALSE (node->isPolyphonic());
        EXPECT_EQ (node->getNodeDescription(), c.description);
        EXPECT_EQ (parameterNamesOf (*node).joinIntoString (" "), c.parameters);

        if (juce::String (c.path).endsWith ("envelope_follower"))
        {
            // Asked of the registry by the node's id and not of this node, so it holds for both
            // kinds of network.
            EXPECT_TRUE (NodePropertyRegistry::hasProperty ("envelope_follower", "IsPolyphonic"));
        }

        auto* source = dynamic_cast<ModulationSourceNode*> (node);
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->isNormalisedModulation(), c.normalised);
    }
}

TEST (DynamicsFactory, MonoOnlyNodesFailAPolyphonicPrepareAndLeaveTheAudio)
{
    NodePropertyRegistry::ScopedReference registry;

    for (auto* path : { "dynamics.gate", "dynamics.comp", "dynamics.limiter" })
    {
        SCOPED_TRACE (path);

        DspNetwork network (juce::ValueTree ("Network"), nullptr, true);
        auto* node = network.createFromValueTree (true, nodeTree (path));
        ASSERT_NE (node, nullptr);

        // Parameters that would change the audio if the node ran.
        node->getParameterTree (0).setProperty ("Value", -60.0, nullptr);
        // Threshold at -60 dB and ratio at 8: the 0.75 on the left channel, about -2.5 dB, would
        // be far over the threshold and a running compressor would clearly lower it.
        node->getParameterTree (3).setProperty ("Value", 8.0, nullptr);

        network.setNumChannels (2);
        network.prepareToPlay (44100.0, 64);

        // The error is recorded by prepareToPlay, while creating the node succeeds. The size is
        // asserted first because the next lines read the first entry.
        const auto errors = network.getErrors (node);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_EQ (errors[0].code, Error::MonoOnlyNode);
        EXPECT_EQ (errors[0].toString(), "Can't use this node in a polyphonic network");

        // Processing and resetting go on after the failed prepare and must both leave the samples
        // exactly as they were.
        Block b (2, 64, { 0.75f, -0.0001f });
        node->process (b.data);
        node->reset();

        EXPECT_EQ (b.samples[0], std::vector<float> (64, 0.75f));
        EXPECT_EQ (b.samples[1], std::vector<float> (64, -0.0001f));

        double value = 0.0;
        auto* mod = dynamic_cast<InterpretedModNode*> (node);
        ASSERT_NE (mod, nullptr);
        // A node that does not run has no ducking amount to send either.
        EXPECT_FALSE (mod->getOpaqueNode().handleModulation (value));
    }

    // Checked once after the loop, when the networks are gone: the entry belongs to the registry,
    // which the reference above still holds.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("illegal_poly", "IsPolyphonic"));
}

} // namespace vantra::dynamics_tests
