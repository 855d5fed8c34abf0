// The selector, the mid/side encoder and decoder and the public modulation node.

#include "RoutingTestNetwork.h"
#include "../core/NodeTestBuffer.h"

#include "nodegraph/routing/ms_decode.h"
#include "nodegraph/routing/ms_encode.h"
#include "nodegraph/routing/public_mod.h"
#include "nodegraph/routing/selector.h"

#include <cmath>
#include <limits>

namespace vantra::routing_tests::selector
{

using node_tests::NodeTestBuffer;

/** A block whose channel c holds c + 1 in every sample. */
NodeTestBuffer numberedChannels (int numChannels, int numSamples = 4)
{
    NodeTestBuffer b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        std::fill (b[c].begin(), b[c].end(), (float) (c + 1));

    return b;
}

// Reads element 0 of each channel without a check, so the buffer needs at least one sample per
// channel. One sample stands for the channel because numberedChannels fills each with a constant.
std::vector<float> firstSamples (const NodeTestBuffer& b)
{
    std::vector<float> result;

    for (auto& c : b.samples)
        result.push_back (c[0]);

    return result;
}

TEST (Selector, MovesAGroupOfChannelsAndClearsTheRest)
{
    NodePropertyRegistry::ScopedReference registry;

    // Inputs are 1, 2, 3 and so on, so each expected number names the channel a value came from.
    // Copies run in ascending order on the same buffer: with index 1, count 2 and selectOutput,
    // channel 0 goes to 1, then the new channel 1 goes to 2, giving 1, 1, 1 where a copy from
    // untouched input would give 1, 1, 2. Index 2 with count 4 on three channels moves just
    // channel 2, leaving 3, 2, 3.
    const struct { const char* name; double index, count; bool selectOutput, clear; int numChannels; std::vector<float> expected; } cases[] = {
        { "index 0 on stereo, one channel, clearing", 0, 1, false, true, 2, { 1, 0 } },
        { "channels 2 and 3 to the front, clearing", 2, 2, false, true, 4, { 3, 4, 0, 0 } },
        { "channels 2 and 3 to the front, keeping", 2, 2, false, false, 4, { 3, 4, 3, 4 } },
        { "output: channel 0 on to 1 and the new 1 on to 2", 1, 2, true, false, 3, { 1, 1, 1 } },
        { "output: the group outside is cleared", 1, 1, true, true, 3, { 0, 1, 0 } },
        { "an index beyond the channels copies nothing", 4, 1, false, true, 3, { 1, 0, 0 } },
        { "an index beyond the channels, output, clears all", 4, 1, true, true, 3, { 0, 0, 0 } },
        { "zero channels to move silence every channel", 1, 0, false, true, 3, { 0, 0, 0 } },
        { "a group reaching past the end moves what exists", 2, 4, false, false, 3, { 3, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new selector for each row, so no parameter or prepared channel count carries over from
        // the row before.
        routing::selector<1> s;
        s.setParameter<0> (c.index);
        s.setParameter<1> (c.count);
        s.setParameter<2> (c.selectOutput ? 1.0 : 0.0);
        s.setParameter<3> (c.clear ? 1.0 : 0.0);
        s.prepare ({ 48000.0, 4, c.numChannels });

        auto b = numberedChannels (c.numChannels);
        b.processWith (s);
        EXPECT_EQ (firstSamples (b), c.expected);

        // The same routing on frames of one or two channels.
        if (c.numChannels <= 2)
        {
            // The frame starts with the same 1, 2 as the stereo block, which the block run has
            // already changed in b, so the row's expected values apply here too.
            span<2> frame { 1.0f, 2.0f };
            s.processFrame (frame);
            EXPECT_EQ (std::vector<float> (frame.begin(), frame.end()), c.expected);
        }
    }
}

TEST (Selector, ChannelValuesRoundToTheNearestEvenAndStayInRange)
{
    NodePropertyRegistry::ScopedReference registry;

    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Results are then held to 0 to
    // 16, and NaN becomes 0.
    const struct { double value; int index; } cases[] = {
        { 2.5, 2 }, { 3.5, 4 }, { 2.4, 2 }, { -3.0, 0 }, { 40.0, 16 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        routing::selector<1> s;
        s.setParameter<0> (c.value);
        EXPECT_EQ (s.getChannelIndex(), c.index) << c.value;
    }

    // The 256-voice form: outside a voice every voice, in voice 5 only its own.
    brel::Types::PolyHandler voice { true };
    routing::selector<256> poly;
    // The specs hand the selector the voice handler, which must happen before the calls below for
    // the current voice to decide which slots a parameter change reaches.
    poly.prepare ({ 48000.0, 4, 2, &voice });
    poly.setParameter<0> (1.0);
    voice.setVoiceIndex (5);
    poly.setParameter<0> (3.0);

    // Voice 5 took the later 3, while its neighbour and the last slot still hold the 1 written to
    // all voices.
    EXPECT_EQ (poly.getChannelIndex (5), 3);
    EXPECT_EQ (poly.getChannelIndex (4), 1);
    EXPECT_EQ (poly.getChannelIndex (255), 1);
}

TEST (MidSide, EncodingThenDecodingGivesTheInputBack)
{
    NodeTestBuffer b (2, 64);

    for (int i = 0; i < 64; ++i)
    {
        b[0][(size_t) i] = std::sin ((float) i * 0.37f);
        b[1][(size_t) i] = 0.3f * std::cos ((float) i * 1.3f) - 0.1f;
    }

    // A copy, because the encoder and decoder overwrite b in place.
    const auto input = b.samples;
    routing::ms_encode encode;
    routing::ms_decode decode;

    b.processWith (encode);
    // The encoder carries the factor of one half, so the decoder is a plain sum and difference.
    EXPECT_FLOAT_EQ (b[0][5], 0.5f * (input[0][5] + input[1][5]));
    EXPECT_FLOAT_EQ (b[1][5], 0.5f * (input[0][5] - input[1][5]));

    b.processWith (decode);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (b[c][(size_t) i], input[(size_t) c][(size_t) i], 1.0e-6f) << c << " " << i;

    // Decoding first, then encoding, and on frames.
    span<2> frame { 0.75f, -0.5f };
    // Decoding gives 0.75 + (-0.5) = 0.25 and 0.75 - (-0.5) = 1.25; encoding halves their sum and
    // difference back to 0.75 and -0.5. These values are exact in binary floating point, so the
    // checks need no tolerance.
    decode.processFrame (frame);
    EXPECT_EQ (frame[0], 0.25f);
    EXPECT_EQ (frame[1], 1.25f);
    encode.processFrame (frame);
    EXPECT_EQ (frame[0], 0.75f);
    EXPECT_EQ (frame[1], -0.5f);
}

TEST (MidSide, OtherChannelCountsPassUnchanged)
{
    routing::ms_encode encode;
    routing::ms_decode decode;

    for (const int numChannels : { 1, 3 })
    {
        // Both nodes act only on exactly two channels, so one below and one above that count are
        // tried.
        auto b = numberedChannels (numChannels);
        b.processWith (encode).processWith (decode);
        EXPECT_EQ (firstSamples (b), firstSamples (numberedChannels (numChannels))) << numChannels;
    }

    span<1> mono { 0.5f };
    encode.processFrame (mono);
    decode.processFrame (mono);
    EXPECT_EQ (mono[0], 0.5f);
}

TEST (PublicMod, WritesNewValuesIntoTheNetworksSlotOnceBound)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    routing::PublicModSlot slot;
    syncer.setPublicModSlot (&slot);

    routing::public_mod node;
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("public_mod", "IsPublicMod"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("public_mod", "OutsideSignalPath"));

    // Before the first prepare a value is dropped.
    node.setParameter<0> (0.5);
    EXPECT_EQ (slot.changed, 0);

    PrepareSpecs specs { 48000.0, 64, 2 };
    specs.tempoSyncer = &syncer;
    // The node finds the slot through the tempo syncer in the specs, so the binding is made here
    // and not on construction.
    node.prepare (specs);

    node.setParameter<0> (0.25);
    EXPECT_EQ (slot.value, 0.25f);
    EXPECT_EQ (slot.changed, 1);

    // The reader clears the flag; the same value again leaves it down.
    slot.changed = 0;
    // The flag goes up only when the value differs from the last one, so a reader that clears it
    // sees each change once.
    node.setParameter<0> (0.25);
    EXPECT_EQ (slot.changed, 0);

    // The binding stays with the first slot.
    routing::PublicModSlot other;
    syncer.setPublicModSlot (&other);
    node.prepare (specs);
    // 0.75 differs from the 0.25 already sent, so it must be written somewhere: it lands in the
    // first slot although the syncer now offers the other.
    node.setParameter<0> (0.75);
    EXPECT_EQ (slot.value, 0.75f);
    EXPECT_EQ (other.changed, 0);
}

TEST (PublicMod, ANodeInANetworkWritesTheNetworksSlot)
{
    RoutingTestNetwork n;
    auto* node = n.add ("routing.public_mod", "pm");
    n.prepare (48000.0, 64, 2);

    // Here the network supplies its own slot when it prepares the node, so no syncer is set up by
    // hand.
    n.setParameter (*node, "Value", 0.4);
    EXPECT_EQ (n.network.getPublicModSlot().value, 0.4f);
    EXPECT_EQ (n.network.getPublicModSlot().changed, 1);
}

} // namespace vantra::routing_tests::selector
