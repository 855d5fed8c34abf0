// The compile-time containers and wrappers that compiled networks are made of, and the
// connections that carry parameter values to their nodes.

#include "ContainerTestNodes.h"

#include "nodegraph/container/chain.h"
#include "nodegraph/container/multi.h"
#include "nodegraph/container/split.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/parameter/chain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/from0To1_inv.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Identity.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/control_rate.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/fix_block.h"
#include "nodegraph/wrap/frame_x.h"
#include "nodegraph/wrap/mod.h"
#include "nodegraph/wrap/no_data.h"
#include "nodegraph/wrap/no_process.h"

#include <gtest/gtest.h>

namespace vantra::container_tests
{

using parameter::empty;

/** Sets a probe to x * factor + offset. */
template <typename T>
void configure (T& probe, float factor, float offset)
{
    // The factors and offsets that the tests pass (2, -1, 0.5 and so on) are exact in binary
    // floating point, so most results can be compared with EXPECT_EQ.
    probe.template setParameter<0> (factor);
    probe.template setParameter<1> (offset);
}

TEST (Containers, ChainRunsItsChildrenInOrderByBlockAndByFrame)
{
    container::chain<empty, Probe, Probe> c;
    configure (c.get<0>(), 2.0f, 0.0f);
    configure (c.get<1>(), 1.0f, 1.0f);
    c.prepare ({ 48000.0, 4, 2 });
    EXPECT_EQ (c.get<1>().specs.blockSize, 4);

    TwoChannels audio (4);
    auto d = audio.data();
    c.process (d);
    EXPECT_EQ (audio.left[2], 7.0f);     // (3 * 2) + 1
    // 100 * 2 + 1. With the children in the other order it would be (100 + 1) * 2 = 202.
    EXPECT_EQ (audio.right[0], 201.0f);

    span<2> frame { 1.0f, 2.0f };
    c.processFrame (frame);
    EXPECT_EQ (frame[1], 5.0f);

    c.reset();
    // The count is exactly 1, so the reset comes from the call above and prepare() does not reset
    // the children by itself.
    EXPECT_EQ (c.get<1>().numResets, 1);
}

TEST (Containers, SplitBranchesAllSeeTheInputAndAddUp)
{
    // Prepared for 16 samples, given 40: the split works in slices of its work buffers.
    for (const int numSamples : { 3, 16, 40 })
    {
        SCOPED_TRACE (numSamples);
        container::split<empty, Probe, Probe, Probe> s;
        configure (s.get<0>(), 2.0f, 0.0f);
        configure (s.get<1>(), 1.0f, 1.0f);
        configure (s.get<2>(), -1.0f, 0.0f);
        s.prepare ({ 48000.0, 16, 2 });

        TwoChannels audio (numSamples);
        auto d = audio.data();
        s.process (d);

        // 2x + (x + 1) - x = 2x + 1
        for (int i = 0; i < numSamples; ++i)
        {
            // Each branch must see the original input in later slices as well. Sample 20 lies in
            // the second slice of 16: its input is 21, and 42 + 22 - 21 = 43.
            ASSERT_EQ (audio.left[(size_t) i], 2.0f * (float) (i + 1) + 1.0f) << i;
            ASSERT_EQ (audio.right[(size_t) i], 2.0f * (float) (100 + i) + 1.0f) << i;
        }

        // The same sum by frame: 2 + 2 - 1 = 3 and 6 + 4 - 3 = 7.
        span<2> frame { 1.0f, 3.0f };
        s.processFrame (frame);
        EXPECT_EQ (frame[0], 3.0f);
        EXPECT_EQ (frame[1], 7.0f);
    }

    // One branch: the branch's output is the split's output.
    container::split<empty, Probe> single;
    configure (single.get<0>(), 3.0f, 0.0f);
    single.prepare ({ 48000.0, 4, 2 });
    TwoChannels audio (4);
    auto d = audio.data();
    single.process (d);
    EXPECT_EQ (audio.left[0], 3.0f);
}

TEST (Containers, MultiGivesEachChildItsChannels)
{
    container::multi<empty, wrap::fix<1, Probe>, wrap::fix<1, Probe>> m;
    configure (m.get<0>().getObject(), 2.0f, 0.0f);
    configure (m.get<1>().getObject(), 3.0f, 0.0f);
    // The width is known at compile time as the sum of the children's widths, 1 + 1.
    static_assert (NodeTraits::getFixedChannelAmount<decltype (m)>() == 2);

    m.prepare ({ 48000.0, 4, 2 });
    // The child is prepared for its own single channel, not for the two of the container.
    EXPECT_EQ (m.get<1>().getObject().specs.numChannels, 1);

    TwoChannels audio (4);
    auto d = audio.data();
    m.process (d);
    // Child 0 gets the left channel, 2 * 2 = 4, and child 1 the right one, 101 * 3 = 303.
    EXPECT_EQ (audio.left[1], 4.0f);
    EXPECT_EQ (audio.right[1], 303.0f);

    span<2> frame { 1.0f, 1.0f };
    m.processFrame (frame);
    EXPECT_EQ (frame[0], 2.0f);
    EXPECT_EQ (frame[1], 3.0f);

    try
    {
        // One channel cannot serve two children of one channel each, so prepare() has to throw.
        // FAIL() is reached only when it does not.
        m.prepare ({ 48000.0, 4, 1 });
        FAIL() << "prepared with too few channels";
    }
    catch (const Error& e)
    {
        EXPECT_EQ (e.code, Error::ChildCountExceeded);
    }
}

TEST (Wrappers, FixBlockSplitsBlocksAndTheirEvents)
{
    // The block size the wrapper is prepared with, the length it is given, the pieces the node
    // should then see, and the block size the node should be prepared with.
    struct Case { int prepared, given; std::vector<int> sizes; int preparedInside; };

    for (const auto& c : { Case { 512, 20, { 8, 8, 4 }, 8 }, Case { 512, 5, { 5 }, 8 },
                           Case { 512, 8, { 8 }, 8 }, Case { 1, 1, { 1 }, 1 } })
    {
        SCOPED_TRACE (c.given);
        wrap::fix_block<8, Probe> f;
        f.prepare ({ 48000.0, c.prepared, 2 });
        // The node gets the fixed size, or the outer size where that is smaller: 8 for 512, but 1
        // for 1.
        EXPECT_EQ (f.getObject().specs.blockSize, c.preparedInside);

        TwoChannels audio (c.given);
        auto d = audio.data();
        f.process (d);
        EXPECT_EQ (f.getObject().blockSizes, c.sizes);
        EXPECT_EQ (audio.left.back(), (float) c.given);   // factor 1: the audio is intact
    }

    wrap::fix_block<8, Probe> f;
    f.prepare ({ 48000.0, 512, 2 });

    kobu::KobuEvent events[4];
    // The stamps sit on the edges of the pieces of 20 samples (8, 8, 4): 0 and 7 fall in the
    // first, 8 already belongs to the second, and 19 lies in the last, which starts at 16.
    const int stamps[] = { 0, 7, 8, 19 };

    for (int i = 0; i < 4; ++i)
        events[i].setTimestamp (stamps[i]);

    TwoChannels audio (20);
    auto d = audio.data();
    d.events = events;
    d.numEvents = 4;
    f.process (d);
    EXPECT_EQ (f.getObject().eventCounts, (std::vector<int> { 2, 1, 1 }));
}

TEST (Wrappers, FrameXRunsTheNodeOncePerSampleIndex)
{
    wrap::frame_x<2, container::chain<empty, Probe>> f;
    configure (f.getObject().get<0>(), 1.0f, 0.5f);
    f.prepare ({ 48000.0, 6, 2 });

    TwoChannels audio (6);
    auto d = audio.data();
    f.process (d);

    // Six frames for six samples in two channels, not twelve, and no call of process(), as the
    // empty list below shows.
    EXPECT_EQ (f.getObject().get<0>().numFrames, 6);
    EXPECT_TRUE (f.getObject().get<0>().blockSizes.empty());
    EXPECT_EQ (audio.left[5], 6.5f);
    EXPECT_EQ (audio.right[5], 105.5f);
}

TEST (Wrappers, ControlRateRunsOnceOnAOneSampleFrameAndModSendsItsValues)
{
    using Source = wrap::mod<parameter::plain<Probe, 0>, wrap::no_data<Steps>>;
    // The source and one probe run inside the control-rate wrapper. The second probe runs after it
    // on the full audio and receives the modulation.
    container::chain<empty, wrap::control_rate<container::chain<empty, Source, Probe>>, Probe> c;

    auto& inner = c.get<0>().getObject();
    auto& target = c.get<1>();
    // Ties the source's output to parameter 0 of the outer probe, its factor. The connection acts
    // on that object itself, not on a copy.
    inner.get<0>().getParameter().connect (target);

    c.prepare ({ 48000.0, 64, 2 });
    // Inside, the specs shrink to one sample and one channel, while the outer probe keeps both
    // channels.
    EXPECT_EQ (inner.get<1>().specs.blockSize, 1);
    EXPECT_EQ (inner.get<1>().specs.numChannels, 1);
    EXPECT_EQ (target.specs.numChannels, 2);

    TwoChannels audio (10);
    auto d = audio.data();
    c.process (d);

    // One step for the whole block: the target's factor is 0.1.
    EXPECT_EQ (inner.get<1>().numFrames, 1);
    // The input 10 times 0.1. The factor already applies to the block in which it was sent,
    // because the source comes before its target in the chain.
    EXPECT_NEAR (audio.left[9], 1.0f, 1.0e-6f);

    span<2> frame { 1.0f, 1.0f };
    c.processFrame (frame);
    // The frame causes a second step, so the factor is now 0.2.
    EXPECT_NEAR (frame[0], 0.2f, 1.0e-6f);

    double v = 0.0;
    // Sending the value to the target does not use it up: an outside caller can still collect 0.2
    // once, and the next call reports nothing new.
    EXPECT_TRUE (inner.get<0>().handleModulation (v));
    EXPECT_NEAR (v, 0.2, 1.0e-9);
    EXPECT_FALSE (inner.get<0>().handleModulation (v));
}

TEST (Wrappers, NoProcessKeepsParametersButNotAudio)
{
    wrap::no_process<Probe> n;
    n.setParameter<0> (5.0);
    n.prepare ({ 44100.0, 8, 2 });

    TwoChannels audio (4);
    auto d = audio.data();
    n.process (d);
    // Had the factor of 5 been applied, this would be 5.
    EXPECT_EQ (audio.left[0], 1.0f);
    EXPECT_EQ (n.getObject().factor, 5.0f);
    EXPECT_EQ (n.getObject().specs.blockSize, 8);
}

TEST (Connections, KindsConvertAndFanOut)
{
    Probe a, b;
    using Delay = ranges::Skewed<0.0, 50.0>;

    parameter::from0To1<Probe, 0, Delay> forward;
    parameter::from0To1_inv<Probe, 1, Delay> inverse;
    forward.connect (a);
    inverse.connect (a);
    forward.call (0.2);
    inverse.call (0.2);
    // 0.2 of the range 0 to 50 is 10. The inverse kind maps 1 - 0.2 and gives 40.
    EXPECT_FLOAT_EQ (a.factor, 10.0f);
    EXPECT_FLOAT_EQ (a.offset, 40.0f);

    // The identity range hands the value on unscaled, so both parameters of one node get 36.6.
    parameter::chain<ranges::Identity, parameter::plain<Probe, 0>, parameter::plain<Probe, 1>> both;
    both.getParameter<0>().connect (b);
    both.getParameter<1>().connect (b);
    both.call (36.6);
    EXPECT_FLOAT_EQ (b.factor, 36.6f);
    EXPECT_FLOAT_EQ (b.offset, 36.6f);

    parameter::plain<Probe, 0> unconnected;
    unconnected.call (1.0);   // dropped
    parameter::empty().call (1.0);

    using Skewed = ranges::Skewed<20.0, 20000.0, 0.5>;
    // A skew of 0.5 squares the position: 0.5 becomes 0.25, which gives 5015.
    EXPECT_NEAR (Skewed::from0To1 (0.5), 20.0 + 0.25 * 19980.0, 1.0e-9);
    EXPECT_NEAR (Skewed::to0To1 (Skewed::from0To1 (0.3)), 0.3, 1.0e-12);

    // A container's parameter list: index I drives connection I; other indices do nothing.
    container::chain<parameter::list<parameter::plain<Probe, 0>, parameter::plain<Probe, 1>>, Probe> c;
    c.getParameter<0>().connect (c.get<0>());
    c.getParameter<1>().connect (c.get<0>());
    c.setParameter<1> (3.0);
    c.setParameter<2> (9.0);
    EXPECT_EQ (c.get<0>().offset, 3.0f);
    EXPECT_EQ (c.get<0>().factor, 1.0f);
}

TEST (Voices, AParameterReachesTheRenderedVoiceOrAll)
{
    container::chain<parameter::plain<VoiceGain<256>, 0>, wrap::fix<2, VoiceGain<256>>> poly;
    static_assert (NodeTraits::isPolyphonic<decltype (poly)>());
    poly.getParameter<0>().connect (poly.get<0>().getObject());

    // The specs carry the handler's address, so a voice index set after prepare() is still seen by
    // the nodes.
    brel::Types::PolyHandler voice { true };
    PrepareSpecs specs { 48000.0, 4, 2, &voice };
    poly.prepare (specs);

    poly.setParameter<0> (0.5);    // no voice renders: every voice
    voice.setVoiceIndex (7);
    poly.setParameter<0> (2.0);    // only voice 7

    auto& gain = poly.get<0>().getObject().gain;
    // The call made while voice 7 was set changed that voice alone. Its neighbour and the last
    // voice keep 0.5.
    EXPECT_EQ (gain[7], 2.0f);
    EXPECT_EQ (gain[8], 0.5f);
    EXPECT_EQ (gain[255], 0.5f);

    span<2> frame { 1.0f, 1.0f };
    poly.processFrame (frame);
    EXPECT_EQ (frame[0], 2.0f);

    voice.setVoiceIndex (8);
    poly.processFrame (frame);
    // The frame still holds the 2 from the call above, and voice 8 halves it.
    EXPECT_EQ (frame[0], 1.0f);

    container::chain<empty, wrap::fix<2, VoiceGain<1>>> mono;
    static_assert (! NodeTraits::isPolyphonic<decltype (mono)>());
}

} // namespace vantra::container_tests
