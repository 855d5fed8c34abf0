// The jdsp delay lines: the delay and limit in milliseconds, values that wait for the first
// prepare, sanitised and clamped values, a limit change that clears the line and holds the
// delay to the new limit, voices of the 256-voice form, frames and refused blocks.
//
// The tests run at 1000 Hz, where a millisecond is one sample.

#include "nodegraph/jdsp/jdelay_base.h"
#include "../core/NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace vantra::jdsp_tests
{

namespace types = juce::dsp::DelayLineInterpolationTypes;

// One voice is the default. The 256-voice form keeps a line for each voice, which the tests reach
// with getObject (v).
template <typename I, int NV = 1>
using Delay = jdsp::jdelay_base<juce::dsp::DelayLine<float, I>, NV>;

using LinearDelay = Delay<types::Linear>;
using PolyDelay = Delay<types::Linear, 256>;

constexpr double rate = 1000.0;

/** Where an impulse comes out: the index of the first sample above 0.5 (-1 for none). */
template <typename Node>
int impulseDelay (Node& node, int numSamples = 64)
{
    // A delay shorter than the block reads back at most numSamples - 1 samples before it. The
    // impulse of an earlier call sat numSamples before this one, so it is out of reach and calls
    // can follow each other on one node. Delays of 64 and more need a larger numSamples.
    node_tests::NodeTestBuffer b (1, numSamples);
    b[0][0] = 1.0f;
    b.processWith (node);

    for (int i = 0; i < numSamples; ++i)
        if (b[0][(size_t) i] > 0.5f)
            return i;

    // No sample passed 0.5: the impulse is lost, still inside the line, or spread too thin by a
    // fractional delay.
    return -1;
}

// Runs whole-sample delays only, where an interpolator has nothing to blend, so the same index is
// expected of each type. The limit of 100 ms is 100 samples here, well above the longest delay of
// 17.
template <typename I>
void expectWholeSampleDelays()
{
    NodePropertyRegistry::ScopedReference registry;

    for (const int ms : { 0, 1, 5, 17 })
    {
        SCOPED_TRACE (testing::Message() << ms << " ms");
        auto node = std::make_unique<Delay<I>>();
        node->prepare ({ rate, 64, 1 });
        node->reset();
        node->setLimit (100.0);
        node->setDelayTime ((double) ms);
        EXPECT_EQ (impulseDelay (*node), ms);
    }
}

TEST (JdspDelay, EveryInterpolationDelaysByTheTimeInMilliseconds)
{
    {
        SCOPED_TRACE ("linear");
        expectWholeSampleDelays<types::Linear>();
    }
    {
        SCOPED_TRACE ("thiran");
        expectWholeSampleDelays<types::Thiran>();
    }
    {
        SCOPED_TRACE ("lagrange");
        expectWholeSampleDelays<types::Lagrange3rd>();
    }
}

TEST (JdspDelay, TimesAreSanitisedAndHeldToTheLimit)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // The two rows that expect 3 show the shortest line: a limit of 0 still leaves room for three
    // samples, so a delay of 20 is held to 3 and not to 0. In the last row the delay of 40 comes
    // out unchanged, so the huge limit was reduced to a usable one and not turned into 0 like the
    // values that are not finite.
    const struct { const char* name; double limit, delay; int expected; } cases[] = {
        { "a delay beyond the limit is held to it", 10.0, 20.0, 10 },
        { "a negative delay acts as 0", 100.0, -5.0, 0 },
        { "an infinite delay acts as 0", 100.0, inf, 0 },
        { "a delay that is not a number acts as 0", 100.0, nan, 0 },
        { "a limit that is not a number acts as 0 (three samples in the line)", nan, 20.0, 3 },
        { "a negative limit acts as 0", -4.0, 20.0, 3 },
        { "a limit above the range acts as its upper end", 1.0e9, 40.0, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<LinearDelay>();
        node->prepare ({ rate, 64, 1 });
        node->setLimit (c.limit);
        node->setDelayTime (c.delay);
        EXPECT_EQ (impulseDelay (*node), c.expected);
    }
}

TEST (JdspDelay, TheLimitHoldsTheDelayThatWasSet)
{
    NodePropertyRegistry::ScopedReference registry;
    auto node = std::make_unique<LinearDelay>();
    node->prepare ({ rate, 64, 1 });
    node->setDelayTime (30.0);
    // No limit was set, so the one the node starts with must already leave room for 30 samples.
    EXPECT_EQ (impulseDelay (*node), 30);

    node->setLimit (12.0);
    // Only the delay in force drops, to min (30, 12) = 12. The request for 30 has to be kept apart
    // from it, or the next limit would have nothing to bring back.
    EXPECT_EQ (impulseDelay (*node), 12);

    // Raising the limit again brings the delay that was set back.
    node->setLimit (100.0);
    EXPECT_EQ (impulseDelay (*node), 30);
}

TEST (JdspDelay, ValuesBeforeTheFirstPrepareWaitForARate)
{
    NodePropertyRegistry::ScopedReference registry;

    auto node = std::make_unique<LinearDelay>();
    // The delay is set before the limit, the reverse of the order in which they must apply, and
    // each twice, so that a queue replaying the first value or the call order would show.
    node->setDelayTime (40.0);
    node->setDelayTime (8.0);
    node->setLimit (500.0);
    node->setLimit (5.0);

    // A prepare without a rate converts nothing: the line keeps its first 1024 samples.
    node->prepare ({ 0.0, 64, 1 });
    EXPECT_EQ (node->getObject().getMaximumDelayInSamples(), LinearDelay::initialMaximumSamples);
    // The waiting 8 ms can't become samples without a rate, so the line still runs at delay 0 and
    // the impulse leaves where it entered.
    EXPECT_EQ (impulseDelay (*node), 0);

    // The last of each applies, the limit first: the delay of 8 is held to the limit of 5.
    node->prepare ({ rate, 64, 1 });
    EXPECT_EQ (node->getObject().getMaximumDelayInSamples(), 5);
    EXPECT_EQ (impulseDelay (*node), 5);
}

// A posted delay stays posted once it is in force; whatever came before, the delay heard is the
// one set last.
TEST (JdspDelay, TheDelaySetLastIsTheOneHeard)
{
    NodePropertyRegistry::ScopedReference registry;

    using Step = std::function<void (LinearDelay&)>;
    // Each step takes ms by value, because it runs long after the call that built it has returned.
    const auto delay = [] (double ms) { return Step ([ms] (LinearDelay& n) { n.setDelayTime (ms); }); };
    const auto limit = [] (double ms) { return Step ([ms] (LinearDelay& n) { n.setLimit (ms); }); };
    // Processing a block is what puts waiting values in force; the measured index is of no
    // interest here. Leaving it out of a case means that two changes meet before the audio side
    // has seen the first.
    const auto play = Step ([] (LinearDelay& n) { impulseDelay (n); });
    const auto prepareWithoutRate = Step ([] (LinearDelay& n) { n.prepare ({ 0.0, 64, 1 }); });
    const auto prepare = Step ([] (LinearDelay& n) { n.prepare ({ rate, 64, 1 }); });
    const auto reset = Step ([] (LinearDelay& n) { n.reset(); });

    // The cases aim at shortcuts that compare a new delay with an old one. In the first, 10 is
    // set, played, replaced by 20 and set again: a node that still remembered 10 as current would
    // skip it and play 20. In the second, 30 is held to 12 while it plays, and min (30, 100) = 30
    // must return once the limit rises.
    const struct { const char* name; std::vector<Step> steps; int expected; } cases[] = {
        { "a delay set again after another one played", { delay (10), play, delay (20), play, delay (10) }, 10 },
        { "the same delay set twice around a lower limit", { delay (30), play, limit (12), delay (30), play, limit (100) }, 30 },
        { "the same delay set again without playing between", { delay (7), play, delay (7), delay (7) }, 7 },
        { "a delay given to a prepare without a rate, after one that played",
          { delay (10), play, prepareWithoutRate, delay (25), prepare }, 25 },
        { "the delay that played, through a prepare without a rate", { delay (18), play, prepareWithoutRate, prepare }, 18 },
        { "a reset between two delays", { delay (9), play, reset, delay (33) }, 33 },
        { "a delay set during a reset's playing", { delay (40), reset, delay (3), play }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<LinearDelay>();
        node->prepare ({ rate, 64, 1 });
        // Leaves room for every delay in the table, the longest being 40, so that only the
        // explicit limit of 12 holds one back.
        node->setLimit (100.0);

        for (const auto& step : c.steps)
            step (*node);

        // The measuring block also applies whatever the last step left waiting, so a case need not
        // end with play.
        EXPECT_EQ (impulseDelay (*node), c.expected);
    }
}

TEST (JdspDelay, ALimitChangeClearsTheLineAndADelayChangeKeepsIt)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; bool changeLimit; bool expectSignal; } cases[] = {
        { "a new delay time moves the read point", false, true },
        { "a new limit clears the delayed signal", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<LinearDelay>();
        node->prepare ({ rate, 64, 1 });
        node->setDelayTime (20.0);

        // Ten samples are half the delay of 20, so the block ends with the impulse still inside
        // the line.
        node_tests::NodeTestBuffer first (1, 10);
        first[0][0] = 1.0f;
        first.processWith (*node);

        // The impulse is 10 samples into the line; it comes out after 10 more.
        if (c.changeLimit)
            node->setLimit (900.0);
        else
            node->setDelayTime (20.0);

        node_tests::NodeTestBuffer second (1, 20);
        second.processWith (*node);
        // The impulse entered at sample 0 and is due at 20, which is index 10 of the second block
        // after the 10 samples of the first. The input is silent here, so a 1 can only come from
        // the line. The new limit of 900 leaves ample room for 20, so a 0 means cleared and not
        // held back. Exact comparison works because a whole-sample delay blends nothing.
        EXPECT_EQ (second[0][10], c.expectSignal ? 1.0f : 0.0f);
    }
}

TEST (JdspDelay, ThePolyphonicFormKeepsALinePerVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    auto node = std::make_unique<PolyDelay>();
    brel::Types::PolyHandler voice { true };
    node->prepare ({ rate, 64, 1, &voice });

    // Outside a voice a change reaches every line; while voice 3 renders only its own.
    node->setDelayTime (4.0);
    // From here on the voice index decides which line a change reaches and which line a block
    // plays through.
    voice.setVoiceIndex (3);
    node->setDelayTime (9.0);

    // Voice 3 has its own 9, voice 4 still has the 4 that went to every line, and -1, which means
    // no voice, must not pick up voice 3's value.
    for (const auto& [v, expected] : { std::pair { 3, 9 }, std::pair { 4, 4 }, std::pair { -1, 4 } })
    {
        SCOPED_TRACE (v);
        voice.setVoiceIndex (v);
        EXPECT_EQ (impulseDelay (*node), expected);
    }

    // The ranges of the polyphonic form end at 30 ms.
    voice.setVoiceIndex (-1);
    node->setLimit (1000.0);
    node->setDelayTime (1000.0);
    EXPECT_EQ (impulseDelay (*node), 30);
    // The limit is held as well as the delay: 30 ms at 1000 Hz makes 30 samples, not 1000.
    EXPECT_EQ (node->getObject (0).getMaximumDelayInSamples(), 30);
}

TEST (JdspDelay, WithoutAVoiceIndexAChangeReachesEveryLine)
{
    NodePropertyRegistry::ScopedReference registry;
    auto node = std::make_unique<PolyDelay>();
    // The specs carry no voice handler, so the node can't ask which voice is rendering.
    node->prepare ({ rate, 64, 1 });
    node->setDelayTime (7.0);

    // Processing uses voice 0; a reset puts the change in force on every line.
    EXPECT_EQ (impulseDelay (*node), 7);
    node->reset();

    // The second, a middle and the last of the indices 0 to 255; none of these lines has processed
    // a block, so the value can only have come through the reset.
    for (const int v : { 1, 128, 255 })
        EXPECT_EQ (node->getObject (v).getDelay(), 7.0f) << v;
}

TEST (JdspDelay, AStereoFrameIsABlockOfOneSample)
{
    NodePropertyRegistry::ScopedReference registry;
    auto framed = std::make_unique<Delay<types::Lagrange3rd>>();
    auto blocked = std::make_unique<Delay<types::Lagrange3rd>>();

    for (auto* n : { framed.get(), blocked.get() })
    {
        // At 44100 Hz, 0.37 ms is about 16.3 samples. The fraction makes the interpolator blend
        // neighbouring samples, so state lost between two frames would change the output.
        n->prepare ({ 44100.0, 64, 2 });
        n->setDelayTime (0.37);
    }

    for (int i = 0; i < 100; ++i)
    {
        // The channels carry different signals, so swapped or shared channel state shows up. The
        // 100 samples run well past the delay of about 16, so more than silence is compared.
        const float l = std::sin ((float) i * 0.3f), r = std::cos ((float) i * 0.17f);
        span<2> frame { l, r };
        framed->processFrame (frame);

        node_tests::NodeTestBuffer b (2, 1);
        b[0][0] = l;
        b[1][0] = r;
        b.processWith (*blocked);

        ASSERT_EQ (frame[0], b[0][0]) << i;
        ASSERT_EQ (frame[1], b[1][0]) << i;
    }
}

TEST (JdspDelay, BlocksWithMoreChannelsThanPreparedAreRefused)
{
    NodePropertyRegistry::ScopedReference registry;

    // Fewer channels than prepared are accepted; only more, or no prepare at all, leave the block
    // untouched.
    const struct { const char* name; bool prepare; int numChannels; bool expectDelayed; } cases[] = {
        { "never prepared", false, 1, false },
        { "three channels on two", true, 3, false },
        { "one channel on two", true, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<LinearDelay>();

        if (c.prepare)
            node->prepare ({ rate, 64, 2 });

        node->setDelayTime (3.0);

        node_tests::NodeTestBuffer b (c.numChannels, 8);

        for (int ch = 0; ch < c.numChannels; ++ch)
            b[ch][0] = 1.0f;

        b.processWith (*node);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            // Two samples tell the outcomes apart: a refused block keeps its impulse at 0, while a
            // delayed one is silent there and has it at 3. Each channel is checked, so a block of
            // three must not have its first two processed and the third passed.
            EXPECT_EQ (b[ch][0], c.expectDelayed ? 0.0f : 1.0f) << ch;
            EXPECT_EQ (b[ch][3], c.expectDelayed ? 1.0f : 0.0f) << ch;
        }
    }
}

} // namespace vantra::jdsp_tests
