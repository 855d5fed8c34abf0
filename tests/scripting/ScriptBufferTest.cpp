// Float buffers in the operators and subscripts: arithmetic in place on the left buffer,
// sanitised writes and the size and index checks.

#include "ScriptTestHelpers.h"

#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/AllocationCounter.h"

#include <cstring>
#include <limits>

namespace kobu::test
{

class ScriptBufferTest : public ScriptTest
{
protected:
    juce::VariantBuffer::Ptr addBuffer (const char* name, int size, float value)
    {
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer (size));

        for (int i = 0; i < size; ++i)
            (*b)[i] = value;

        root()->setProperty (name, juce::var (b.get()));
        return b;
    }

    static bool allSamplesAre (const juce::VariantBuffer& b, float value)
    {
        for (int i = 0; i < b.size(); ++i)
            if (b.getReadPointer()[i] != value)
                return false;

        return true;
    }
};

TEST_F (ScriptBufferTest, ArithmeticChangesTheLeftBufferInPlaceAndYieldsIt)
{
    auto buf = addBuffer ("buf", 512, 1.5f);
    auto other = addBuffer ("other", 512, 0.5f);

    run ("var r = buf * 2;");
    EXPECT_TRUE (allSamplesAre (*buf, 3.0f));
    EXPECT_EQ (get ("r").getObject(), buf.get());

    run ("buf - other; buf + 1;");
    EXPECT_TRUE (allSamplesAre (*buf, 3.5f));

    run ("buf * other;");
    EXPECT_TRUE (allSamplesAre (*buf, 1.75f));

    // A number that is not a normal float counts as 0: multiplying by it clears the buffer.
    run ("buf * 1e-40;");
    EXPECT_TRUE (allSamplesAre (*buf, 0.0f));
}

TEST_F (ScriptBufferTest, ShiftsFillAndCopyBuffers)
{
    auto a = addBuffer ("a", 64, 0.0f);
    auto b = addBuffer ("b", 64, 0.0f);

    run ("var r1 = 0.5 >> a; var r2 = b << 0.25;");
    EXPECT_TRUE (allSamplesAre (*a, 0.5f));
    EXPECT_TRUE (allSamplesAre (*b, 0.25f));
    EXPECT_EQ ((double) get ("r1"), 0.5);
    EXPECT_EQ (get ("r2").getObject(), b.get());

    run ("a >> b;");
    EXPECT_TRUE (allSamplesAre (*b, 0.5f));

    run ("a << 2; b << a;");
    EXPECT_TRUE (allSamplesAre (*b, 2.0f));
}

TEST_F (ScriptBufferTest, MismatchedSizesAndWrongOperandOrderAreErrors)
{
    addBuffer ("b1", 512, 1.0f);
    addBuffer ("b2", 256, 1.0f);
    addBuffer ("small", 4, 1.0f);

    EXPECT_EQ (errorOf ("b1 * b2;").message, juce::String ("Buffer size mismatch: 256 vs. 512"));
    EXPECT_EQ (errorOf ("2 * b1;").message, juce::String ("'*' is not allowed on the Object type"));
    EXPECT_EQ (errorOf ("b1 >> small;").message, juce::String ("destination buffer too small: 512"));
}

TEST_F (ScriptBufferTest, BufferCopiesCleanTheReceivingBuffer)
{
    const auto bitsOf = [] (float f) { juce::uint32 u; std::memcpy (&u, &f, sizeof (u)); return u; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();

    // a >> b writes a's four samples into b and cleans all eight of b's.
    auto a = addBuffer ("a", 4, 0.5f);
    auto b = addBuffer ("b", 8, 0.0f);
    const float dirty[] = { 9.0f, 9.0f, 9.0f, 9.0f, nan, inf, -0.0f, denormal };
    std::memcpy (b->getWritePointer(), dirty, sizeof (dirty));
    b->getWritePointer()[7] = -2.0f;

    run ("a >> b;");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b->getReadPointer()[i], 0.5f) << i;

    EXPECT_EQ (bitsOf (b->getReadPointer()[4]), 0u);
    EXPECT_EQ (bitsOf (b->getReadPointer()[5]), 0u);
    EXPECT_EQ (bitsOf (b->getReadPointer()[6]), 0u);
    EXPECT_EQ (b->getReadPointer()[7], -2.0f);

    // a << b takes b's first four samples; NaN, infinity, a denormal and -0 become +0.
    const float source[] = { nan, -inf, denormal, -0.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::memcpy (b->getWritePointer(), source, sizeof (source));

    run ("a << b;");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bitsOf (a->getReadPointer()[i]), 0u) << i;

    // The size errors leave both buffers as they were.
    auto big = addBuffer ("big", 8, 0.25f);
    auto little = addBuffer ("little", 4, 0.75f);

    EXPECT_EQ (errorOf ("big >> little;").message, juce::String ("destination buffer too small: 8"));
    EXPECT_EQ (errorOf ("big << little;").message, juce::String ("second buffer too small: 8"));
    EXPECT_TRUE (allSamplesAre (*big, 0.25f));
    EXPECT_TRUE (allSamplesAre (*little, 0.75f));

    // Two empty buffers copy nothing and raise no error.
    addBuffer ("e1", 0, 0.0f);
    addBuffer ("e2", 0, 0.0f);
    run ("e1 >> e2; e1 << e2;");
}

TEST_F (ScriptBufferTest, SubscriptsSanitiseWritesAndCheckTheIndex)
{
    auto b = addBuffer ("b", 8, 0.0f);

    run ("b[0] = 0.25; b[1] = 1e39; b[2] = 1e-40; var v = b[0]; var n = b.length;");
    const auto* samples = b->getReadPointer();
    ASSERT_NE (samples, nullptr);
    EXPECT_EQ (samples[0], 0.25f);
    EXPECT_EQ (samples[1], 0.0f);
    EXPECT_EQ (samples[2], 0.0f);
    EXPECT_EQ ((double) get ("v"), 0.25);
    EXPECT_EQ ((int) get ("n"), 8);

    // A read and a write outside the buffer raise the element access's error, after the
    // buffer's own description.
    const auto e = errorOf ("var x = 1;\nvar y = b[8];");
    EXPECT_TRUE (e.message.endsWith (b->toDebugString() + " Error: Invalid sample index: 8")) << e.message;
    EXPECT_EQ (e.line, 2);

    const auto w = errorOf ("b[-1] = 1;");
    EXPECT_TRUE (w.message.endsWith (b->toDebugString() + " Error: Invalid sample index: -1")) << w.message;
    EXPECT_TRUE (errorOf ("b[8] = 1;").message.endsWith (b->toDebugString() + " Error: Invalid sample index: 8"));
}

TEST_F (ScriptBufferTest, ForInPassesOverSamples)
{
    auto b = addBuffer ("b", 4, 0.5f);
    run ("var s = 0; for (x in b) s += x; for (x in b) x = 2;");
    EXPECT_EQ ((double) get ("s"), 2.0);
    EXPECT_TRUE (allSamplesAre (*b, 2.0f));
}

TEST_F (ScriptBufferTest, BufferOperationsAllocateNothing)
{
    auto buf = addBuffer ("buf", 512, 1.0f);
    root()->setProperty ("gain", 0.5);

    // The parse allocates; the evaluation of an operator over a buffer must not.
    RootObject::Parser parser ("buf * gain", {});
    auto expression = parser.readExpression();
    const RootObject::Scope scope (nullptr, root(), root());
    juce::var result;

    {
        ScopedAllocationCounter allocations;
        result = expression->evaluate (scope);
        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_EQ (result.getObject(), buf.get());
    EXPECT_TRUE (allSamplesAre (*buf, 0.5f));
}

} // namespace kobu::test
