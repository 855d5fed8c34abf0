// The operator nodes: what each operation gives, that block and frame processing agree to the
// bit (signed zeros and NaN included), and which voices a Value reaches.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/math/OperatorForms.h"
#include "nodegraph/mothernode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace vantra::math_tests
{

using namespace vantra::math;
namespace ops = vantra::math::Operations;

// As an expected value it means "some NaN": sameFloat accepts any NaN for it, whatever its bits.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Compares by bits because == is wrong for these tests in two ways: it takes 0.0f and -0.0f as
// equal, and NaN as unequal to itself. Two NaNs count as the same even when their bits differ,
// since the payload depends on the routine that made them.
bool sameFloat (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
}

/** What one node of an operation makes of the input, by block (two channels holding the input)
    and by one- and two-channel frames.
*/
struct Outputs
{
    // The left and right channel of the block, then the one-channel frames and the left side of
    // the two-channel frames. All four have the length of the input.
    std::vector<float> block, blockRight, frame1, frame2;
};

using Runner = Outputs (*) (float value, const std::vector<float>& input);

// Runs one operation along every path the tests compare and returns the results side by side. Each
// instantiation has the plain signature of Runner, so operations of different types fit in one
// table. The value is set once, after the prepare, and serves the block and the frames alike.
template <typename Op>
Outputs run (float value, const std::vector<float>& input)
{
    OpNode<Op, 1> node;
    node.prepare ({ 44100.0, 512, 2 });
    // The word template is required because the type of node depends on Op; without it the < would
    // be read as a comparison.
    node.template setParameter<0> (value);

    // Every vector starts as a copy of the input: the two block channels are processed in place,
    // and the frame results need the length to be written by index.
    Outputs o { input, input, input, input };
    // The pointers go into the vectors of o, which must not be resized while the block refers to
    // them.
    float* channels[2] = { o.block.data(), o.blockRight.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = (int) input.size();
    node.process (d);

    for (size_t i = 0; i < input.size(); ++i)
    {
        span<1> mono { input[i] };
        node.processFrame (mono);
        o.frame1[i] = mono[0];

        span<2> stereo { input[i], input[i] };
        node.processFrame (stereo);
        o.frame2[i] = stereo[0];
        // Both sides got the same input, so they must agree; the result then needs to keep only
        // the left one.
        EXPECT_TRUE (sameFloat (stereo[0], stereo[1]));
    }

    return o;
}

// One row of the table below: the operation, the Value it gets, and the expected output for each
// input sample. Both lists must have the same length, since the test indexes expected by the size
// of input.
struct OperatorCase
{
    const char* name;
    Runner runner;
    float value;
    std::vector<float> input, expected;
};

const OperatorCase operatorCases[] = {
    { "intensity 0 gives 1", run<ops::intensity>, 0.0f, { 0.3f, -1.0f }, { 1.0f, 1.0f } },
    { "intensity 1 passes", run<ops::intensity>, 1.0f, { 0.3f, -1.0f }, { 0.3f, -1.0f } },
    { "intensity 0.5", run<ops::intensity>, 0.5f, { 0.5f, -1.0f }, { 0.75f, 0.0f } },
    { "pow 2", run<ops::pow>, 2.0f, { 3.0f, -0.5f }, { 9.0f, 0.25f } },
    { "pow of a negative base", run<ops::pow>, 0.5f, { -4.0f, 4.0f }, { nan, 2.0f } },
    { "sqrt ignores the value", run<ops::sqrt>, 0.3f, { 9.0f, -1.0f, 0.0f }, { 3.0f, nan, 0.0f } },
    { "square", run<ops::square>, 0.0f, { -3.0f, 0.5f }, { 9.0f, 0.25f } },
    { "abs of -0 is +0", run<ops::abs>, 0.7f, { -0.0f, -2.0f, 2.0f }, { 0.0f, 2.0f, 2.0f } },
    { "inv of 0 is -0", run<ops::inv>, 0.7f, { 0.0f, -0.0f, 0.25f }, { -0.0f, 0.0f, -0.25f } },
    { "mod_inv", run<ops::mod_inv>, 0.0f, { 0.0f, 1.0f, 0.25f }, { 1.0f, 0.0f, 0.75f } },
    { "rect at and below one half, and NaN", run<ops::rect>, 0.0f, { 0.5f, 0.49999997f, nan, -3.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } },
    { "mod2sig", run<ops::mod2sig>, 0.0f, { 0.0f, 0.5f, 1.0f }, { -1.0f, 0.0f, 1.0f } },
    { "sig2mod", run<ops::sig2mod>, 0.0f, { -1.0f, 0.0f, 1.0f }, { 0.0f, 0.5f, 1.0f } },
    { "pi with its default is 2 pi", run<ops::pi>, 2.0f, { 1.0f, -0.5f }, { 2.0f * juce::MathConstants<float>::pi, -juce::MathConstants<float>::pi } },
    { "sin ignores the value", run<ops::sin>, 0.9f, { 0.0f, juce::MathConstants<float>::halfPi }, { 0.0f, 1.0f } },
    { "clear", run<ops::clear>, 0.5f, { 0.3f, nan }, { 0.0f, 0.0f } },
    { "clip 0.5", run<ops::clip>, 0.5f, { 0.7f, -0.7f, 0.3f }, { 0.5f, -0.5f, 0.3f } },
    { "clip 0 keeps the sign of negative inputs", run<ops::clip>, 0.0f, { 0.3f, -0.3f, 0.0f, -0.0f }, { 0.0f, -0.0f, 0.0f, -0.0f } },
    { "div 0.5 doubles", run<ops::div>, 0.5f, { 0.25f, -1.0f }, { 0.5f, -2.0f } },
    { "div by 0 is silence", run<ops::div>, 0.0f, { 0.25f, -1.0f, nan }, { 0.0f, 0.0f, 0.0f } },
    { "div by a negative value is silence", run<ops::div>, -2.0f, { 0.25f, -1.0f }, { 0.0f, 0.0f } },
    { "div by NaN is silence", run<ops::div>, nan, { 0.25f, -1.0f }, { 0.0f, 0.0f } },
    { "sub", run<ops::sub>, 0.25f, { 1.0f, 0.25f }, { 0.75f, 0.0f } },
    { "mul", run<ops::mul>, -2.0f, { 1.5f, 0.0f }, { -3.0f, -0.0f } },
    { "fmod 0.25", run<ops::fmod>, 0.25f, { 0.6f, -0.6f }, { std::fmod (0.6f, 0.25f), std::fmod (-0.6f, 0.25f) } },
    { "fmod 1 of plus and minus one", run<ops::fmod>, 1.0f, { 1.0f, -1.0f, 0.5f }, { 0.0f, -0.0f, 0.5f } },
    { "fmod by 0 leaves the signal", run<ops::fmod>, 0.0f, { 0.6f, -0.6f, 3.0f }, { 0.6f, -0.6f, 3.0f } },
    { "tanh scales by the value", run<ops::tanh>, 2.0f, { 0.5f, 0.0f }, { std::tanh (1.0f), 0.0f } },
    { "fill1", run<ops::fill1>, 0.0f, { -5.0f, nan }, { 1.0f, 1.0f } },
    { "add", run<ops::add>, 0.5f, { 1.0f, -0.5f }, { 1.5f, 0.0f } },
};

TEST (OpNode, EveryOperatorGivesItsResultAlikeByBlockAndFrame)
{
    for (const auto& c : operatorCases)
    {
        SCOPED_TRACE (c.name);
        // The name is in the trace, so a failure deep in the loops still tells which row it
        // belongs to.
        const auto o = c.runner (c.value, c.input);

        for (size_t i = 0; i < c.input.size(); ++i)
        {
            SCOPED_TRACE (testing::Message() << "sample " << i << " input " << c.input[i]);
            // A result may be off by 1.0e-6 where the expected value is not zero, which leaves
            // room for the rounding of pow, sin and tanh. An expected zero must match exactly with
            // its sign, and an expected NaN needs a NaN, since a difference with NaN never passes
            // the <=.
            EXPECT_TRUE (sameFloat (o.block[i], c.expected[i]) || (c.expected[i] != 0.0f && std::abs (o.block[i] - c.expected[i]) <= 1.0e-6f))
                << o.block[i] << " for " << c.expected[i];
            // Between the paths there is no tolerance: the result may be rounded, but it must be
            // rounded the same way everywhere.
            EXPECT_TRUE (sameFloat (o.block[i], o.blockRight[i]));
            EXPECT_TRUE (sameFloat (o.block[i], o.frame1[i])) << "block " << o.block[i] << ", frame " << o.frame1[i];
            EXPECT_TRUE (sameFloat (o.block[i], o.frame2[i])) << "block " << o.block[i] << ", frame " << o.frame2[i];
        }
    }
}

/** Every operation over inputs that find the vector routines' corners (signed zeros, NaN,
    infinities, values at the limits) with Values that do the same: a block longer than one
    vector lane set must equal the frame results bit for bit.
*/
TEST (OpNode, BlockAndFrameAgreeToTheBitForEveryOperatorAndValue)
{
    // Failures name an operation by its index in this array, so the order here is the key to
    // reading them.
    const Runner runners[] = { run<ops::intensity>, run<ops::pow>, run<ops::sqrt>, run<ops::square>, run<ops::abs>,
                               run<ops::inv>, run<ops::mod_inv>, run<ops::rect>, run<ops::mod2sig>, run<ops::sig2mod>,
                               run<ops::pi>, run<ops::sin>, run<ops::clear>, run<ops::clip>, run<ops::div>,
                               run<ops::sub>, run<ops::mul>, run<ops::fmod>, run<ops::tanh>, run<ops::fill1>,
                               run<ops::add> };

    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> input { 0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.6f, -0.6f, 2.5f, -2.5f, nan, inf, -inf, 1.0e-30f, 0.49999997f };

    for (int i = 0; i < 3; ++i)
        input.insert (input.end(), input.begin(), input.begin() + 15);

    // Zero of either sign, a negative value and NaN reach the special cases of div, fmod and clip,
    // where a vector routine and a scalar expression are most likely to part.
    const float values[] = { 0.0f, -0.0f, 0.5f, 1.0f, -3.0f, 2.0f, nan };

    for (size_t r = 0; r < std::size (runners); ++r)
    {
        for (auto v : values)
        {
            SCOPED_TRACE (testing::Message() << "operation " << r << " value " << v);
            const auto o = runners[r] (v, input);

            // No expected values are needed here: the frame result is the reference for the block.
            // The two sides of the stereo frames are compared inside run.
            for (size_t i = 0; i < input.size(); ++i)
                EXPECT_TRUE (sameFloat (o.block[i], o.frame1[i]))
                    << "input " << input[i] << ": block " << o.block[i] << ", frame " << o.frame1[i];
        }
    }
}

TEST (OpNode, ValuesReachTheVoiceThatRendersOrAllOutsideAVoice)
{
    // With no voice handler connected yet, the node has nothing to tell it which voice is
    // rendering.
    OpNode<ops::add, 256> node;

    // Never prepared: no voice index, so every voice.
    node.setParameter<0> (0.25);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (node.getValue (v), 0.25f);

    brel::Types::PolyHandler voice { true };
    node.prepare ({ 44100.0, 512, 1, &voice });
    // The handler is connected but no voice is active, so the value again goes to all; the first
    // and the last voice stand for the rest.
    node.setParameter<0> (0.5);
    EXPECT_EQ (node.getValue (0), 0.5f);
    EXPECT_EQ (node.getValue (255), 0.5f);

    // From here a voice is rendering, so the next value must reach voice 7 alone. Its neighbour
    // keeping 0.5 shows that the write did not spread.
    voice.setVoiceIndex (7);
    node.setParameter<0> (3.0);    // outside the declared range: kept as it is
    EXPECT_EQ (node.getValue (7), 3.0f);
    EXPECT_EQ (node.getValue (6), 0.5f);

    // Processing voice 7 adds its own value, voice 3 the older one, outside a voice voice 0's.
    const struct { int voice; float expected; } renders[] = { { 7, 4.0f }, { 3, 1.5f }, { -1, 1.5f } };

    for (const auto& r : renders)
    {
        voice.setVoiceIndex (r.voice);
        // The input is 1, so the output minus 1 is the value the node used: 4 means voice 7's own
        // 3, and 1.5 the shared 0.5.
        span<1> frame { 1.0f };
        node.processFrame (frame);
        EXPECT_EQ (frame[0], r.expected) << "voice " << r.voice;
    }
}

TEST (OpNode, OpaqueNodeHoldsTheOneVoiceFormInlineWithItsValueParameter)
{
    NodePropertyRegistry::ScopedReference registry;

    OpaqueNode node;
    node.create<OpNode<ops::mul, 1>>();
    // The one-voice form fits the storage inside the node, while the 256-voice form below does not
    // and is held outside it. A larger one-voice object could change this result.
    EXPECT_TRUE (node.isInline());
    EXPECT_FALSE (node.isPoly);
    EXPECT_EQ (node.description, "Multiplies the signal with a scalar value");
    ASSERT_EQ (node.getNumParameters(), 1);

    const auto& p = node.getParameterList()[0].descriptor;
    EXPECT_EQ (p.getId(), "Value");
    EXPECT_EQ (p.min, 0.0f);
    EXPECT_EQ (p.max, 1.0f);
    // The default of 1 lets the signal pass unchanged until a value is set.
    EXPECT_EQ (p.defaultValue, 1.0f);
    // Creating the one-voice form is enough to enter the property, so it belongs to the
    // operation's id and not to the polyphonic form.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("mul", "IsPolyphonic"));

    // From here the calls go through the type-erased node, with the parameter chosen by index at
    // run time; the halved samples show that prepare, value and block all reach the object inside.
    node.prepare ({ 44100.0, 4, 1 });
    node.setParameter (0, 0.5);
    std::vector<float> samples { 1.0f, 2.0f, -4.0f, 0.0f };
    float* channels[1] = { samples.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 4;
    node.process (d);
    EXPECT_EQ (samples, (std::vector<float> { 0.5f, 1.0f, -2.0f, 0.0f }));

    OpaqueNode poly;
    poly.create<OpNode<ops::mul, 256>>();
    EXPECT_FALSE (poly.isInline());
    EXPECT_TRUE (poly.isPoly);

    // The out-of-range defaults are declared as they are.
    OpaqueNode pi;
    pi.create<OpNode<ops::pi, 1>>();
    EXPECT_EQ (pi.getParameterList()[0].descriptor.defaultValue, 2.0f);
}

TEST (OpNode, TheObjectIsANodeObjectThatWeakReferencesLoseWithIt)
{
    NodePropertyRegistry::ScopedReference registry;
    // Declared outside the inner block, so they outlive the nodes and can show that the objects
    // are gone.
    juce::WeakReference<mothernode> oneVoice, manyVoices;

    {
        OpaqueNode mono, poly;
        mono.create<OpNode<ops::mul, 1>>();
        poly.create<OpNode<ops::clip, 256>>();
        // The pointer is cast back to the exact type that create was given and converts to
        // mothernode from there, so the compiler can account for where the base lies in the
        // object. Change the type in both places together.
        oneVoice = static_cast<OpNode<ops::mul, 1>*> (mono.getObjectPtr());
        manyVoices = static_cast<OpNode<ops::clip, 256>*> (poly.getObjectPtr());
        ASSERT_NE (oneVoice.get(), nullptr);
        ASSERT_NE (manyVoices.get(), nullptr);
        EXPECT_TRUE (mono.isInline());

        // Another object in the same storage: the old one is gone.
        mono.create<OpNode<ops::add, 1>>();
        // The new object may lie at the same address as the old one, so the reference must have
        // been cleared by the destruction, not by a change of address. The other node is not
        // affected.
        EXPECT_EQ (oneVoice.get(), nullptr);
        EXPECT_NE (manyVoices.get(), nullptr);
    }

    EXPECT_EQ (manyVoices.get(), nullptr);
}

TEST (OpNode, EveryFormBecomesAnOpaqueNodeOfItsOperation)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::StringArray oneVoice, manyVoices;

    // The generic lambda is called with the operation and the number of voices as template
    // arguments, so each form is compiled and made here, and a newly listed one is checked without
    // a change to this test.
    forEachOperatorForm ([&]<typename Op, int NumVoices>()
    {
        SCOPED_TRACE (testing::Message() << Op::id << ", " << NumVoices << " voices");
        (NumVoices == 1 ? oneVoice : manyVoices).add (Op::id);

        OpaqueNode node;
        node.create<OpNode<Op, NumVoices>>();
        EXPECT_EQ (node.isPoly, NumVoices > 1);
        // Ties the storage to the voice count for every operation, not just for mul as above.
        EXPECT_EQ (node.isInline(), NumVoices == 1);
        EXPECT_EQ (node.description, juce::String (Op::description));
        EXPECT_EQ (node.numChannels, -1);
        EXPECT_EQ (node.getParameterList()[0].descriptor.defaultValue, Op::defaultValue);
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (Op::id, "IsPolyphonic"));
    });

    // Each id once per list; the 256-voice forms are the ones with a per-voice Value.
    auto unique = [] (juce::StringArray a) { a.removeDuplicates (false); return a; };
    EXPECT_EQ (unique (oneVoice), oneVoice);
    EXPECT_EQ (unique (manyVoices), manyVoices);

    for (auto id : { "add", "tanh", "fmod", "mul", "sub", "div", "clip", "square", "sqrt", "pow", "intensity" })
        EXPECT_TRUE (manyVoices.contains (id)) << id;

    // These 10 and the 11 above are the 21 operations of the bit-for-bit test, so an operation
    // that gains or loses its 256-voice form has to move between the lists.
    for (auto id : { "fill1", "clear", "sin", "pi", "sig2mod", "mod2sig", "rect", "mod_inv", "inv", "abs" })
        EXPECT_FALSE (manyVoices.contains (id)) << id;

    // A 256-voice form without a one-voice partner would leave monophonic networks with no node
    // for that id.
    for (const auto& id : manyVoices)
        EXPECT_TRUE (oneVoice.contains (id)) << id;
}

TEST (OpNode, EmptyBlocksAreLeftAlone)
{
    // fill1 writes 1 whatever comes in, so a single touched sample would show.
    OpNode<ops::fill1, 1> node;
    float sample = 0.25f;
    float* channels[1] = { &sample };

    // The channel count is left at its default while the pointer and the sample count are filled
    // in, so it is the count that has to stop the node.
    ProcessData noChannels;
    noChannels.channels = channels;
    noChannels.numSamples = 1;
    node.process (noChannels);

    // The reverse case: one channel is given and the sample count is left at its default.
    ProcessData noSamples;
    noSamples.channels = channels;
    noSamples.numChannels = 1;
    node.process (noSamples);

    EXPECT_EQ (sample, 0.25f);
}

} // namespace vantra::math_tests
