// The script methods of float buffers: sample access and its errors, analysis, the Base64 and
// binary forms, slices, trimming, resampling and the median filter as scripts call them.

#include "../ScriptTestHelpers.h"

#include "scripting/processors/VariantBufferFactory.h"

#include <cmath>
#include <limits>

namespace kobu::test
{

// Checks float buffers both through direct C++ calls and through script expressions run on the
// test's root object. makeBuffer puts a buffer into a script variable and returns a pointer to the
// same object, so a test can change it on one side and look at it on the other. samplesOf turns a
// result back into a plain vector for comparison, and scriptError turns a thrown script error into
// its message. Most expected values are exact, because the samples are small numbers that floats
// hold exactly.
class VariantBufferTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        root()->setProperty ("Buffer", new juce::VariantBuffer::Factory());
    }

    /** A buffer of the samples, kept in the script variable b. */
    juce::VariantBuffer::Ptr makeBuffer (std::vector<float> samples, const char* name = "b")
    {
        // Samples are written through the raw pointer, not setSample, so they arrive unaltered. A
        // second call with the same name replaces the script variable, but a pointer kept from the
        // first call still holds the older buffer.
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer ((int) samples.size()));

        for (size_t i = 0; i < samples.size(); ++i)
            b->getWritePointer()[i] = samples[i];

        root()->setProperty (name, juce::var (b.get()));
        return b;
    }

    // A value that is not a buffer gives the single sample -999, so it cannot pass for an empty
    // buffer, which gives an empty vector.
    static std::vector<float> samplesOf (const juce::var& v)
    {
        auto* b = juce::VariantBuffer::fromVar (v);

        if (b == nullptr)
            return { -999.0f };

        // Two pointers in braces select the vector's range constructor, as a pointer does not
        // convert to a float element.
        return { b->getReadPointer(), b->getReadPointer() + b->size() };
    }

    // Returns an empty string when the code runs through, so a test that expects an error must
    // compare with a text or check that the result is not empty. Exceptions of other types pass
    // through to the test.
    juce::String scriptError (const juce::String& code)
    {
        try
        {
            root()->runScriptText (code);
        }
        catch (const RootObject::Error& e)
        {
            return e.message;
        }

        return {};
    }
};

TEST_F (VariantBufferTest, WritesOfValuesThatAreNotNormalFloatsStoreZero)
{
    // The buffer starts with ones, so a write that was ignored instead of stored as zero would
    // show. 1e-40f is in the list as a denormal, below the smallest normal float of about
    // 1.18e-38.
    auto b = makeBuffer ({ 1, 1, 1, 1, 1, 1 });
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e-40f, -0.0f, 0.5f };

    for (int i = 0; i < 6; ++i)
        b->setSample (i, values[i]);

    EXPECT_EQ (samplesOf (juce::var (b.get())), (std::vector<float> { 0, 0, 0, 0, 0, 0.5f }));
    // The vector comparison above treats -0.0f and 0.0f as equal, so the sign of the fifth sample
    // needs its own check.
    EXPECT_FALSE (std::signbit (samplesOf (juce::var (b.get()))[4]));
}

TEST_F (VariantBufferTest, IndexErrorsCarryTheDebugText)
{
    auto b = makeBuffer ({ 0.5f, -1.0f, 0.0f, 0.5f });

    // The maximum is of absolute values, here from -1.0. The RMS is sqrt((0.25 + 1 + 0 + 0.25) /
    // 4) = sqrt(0.375), about 0.612.
    EXPECT_EQ (b->toDebugString(), "Buffer (size: 4), Max: 1.000, RMS: 0.612");
    EXPECT_EQ (makeBuffer ({}, "empty")->toDebugString(), "Buffer (size: 0)");

    for (int index : { 4, -1 })
    {
        // Called from C++, the buffer throws a plain juce::String, unlike the RootObject::Error
        // that scriptError catches. Valid indices are 0 to 3, so 4 and -1 are the nearest ones
        // outside.
        try
        {
            b->getSample (index);
            ADD_FAILURE() << "no error for " << index;
        }
        catch (const juce::String& message)
        {
            EXPECT_EQ (message, b->toDebugString() + " Error: Invalid get sample index: " + juce::String (index));
        }
    }

    EXPECT_THROW (b->setSample (4, 1.0f), juce::String);
}

TEST_F (VariantBufferTest, AnalysisMethodsReadTheirRanges)
{
    makeBuffer ({ 0.25f, -0.75f, 0.5f, -0.5f, 1.0f });

    struct Case { const char* expression; const char* expected; };

    // Two arguments are a start and a length: getMagnitude(0, 4) leaves out the 1.0 at index 4 and
    // finds 0.75. The zero crossings found, 1 and 3, are the negative samples between positive
    // ones. A negative start acts like 0, and -1 means nothing was found. An RMS over no samples
    // must be 0, not the result of a division by zero.
    const Case cases[] = {
        { "b.getMagnitude()",          "1.0" },
        { "b.getMagnitude(0, 4)",      "0.75" },
        { "b.getMagnitude(3, 1)",      "0.5" },
        { "b.indexOfPeak()",           "4" },
        { "b.indexOfPeak(3)",          "4" },     // a start without a length scans from 0
        { "b.indexOfPeak(0, 3)",       "1" },
        { "b.getPeakRange()",          "[-0.75, 1.0]" },
        { "b.getPeakRange(2, 2)",      "[-0.5, 0.5]" },
        { "b.getNextZeroCrossing(0)",  "1" },
        { "b.getNextZeroCrossing(3)",  "3" },
        { "b.getNextZeroCrossing(4)",  "-1" },
        { "b.getNextZeroCrossing(-5)", "1" },
        { "b.getNextZeroCrossing()",   "-1" },
        { "b.getRMSLevel(4, 1)",       "1.0" },
        { "b.getRMSLevel(0, 0)",       "0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        // Comparing JSON text also checks the number type: a double prints as 1.0, an index as 4.
        EXPECT_EQ (juce::JSON::toString (evaluate (c.expression), true), juce::String (c.expected));
    }

    makeBuffer ({ -1.0f, 0.0f, 1.0f });
    EXPECT_EQ ((int) evaluate ("b.getNextZeroCrossing(0)"), -1);   // a sample of 0 never counts
}

TEST_F (VariantBufferTest, NormaliseScalesThePeakToOne)
{
    auto b = makeBuffer ({ 0.25f, -0.5f });
    // A void result converts to 0 as well, so this holds whether the method returns nothing or
    // zero. The peak 0.5 gives a factor of 2.
    EXPECT_EQ ((int) evaluate ("b.normalise()"), 0);
    EXPECT_EQ (samplesOf (juce::var (b.get())), (std::vector<float> { 0.5f, -1.0f }));

    // Silence has no peak to scale by; dividing by it would fill the buffer with NaN, which equals
    // nothing and would fail the comparison.
    auto silent = makeBuffer ({ 0, 0 });
    evaluate ("b.normalise()");
    EXPECT_EQ (samplesOf (juce::var (silent.get())), (std::vector<float> { 0, 0 }));
}

TEST_F (VariantBufferTest, CharStringsOutlineTheWaveform)
{
    makeBuffer ({ 0.0f, 0.5f, 1.0f, -1.0f });
    EXPECT_EQ (evaluate ("b.toCharString()").toString(), "((R(}(((");

    makeBuffer ({ 0, 0, 0, 0, 0 });
    // Two characters stand for each point: five samples with an argument of 2 give three points.
    // Below, asking for 10 from four samples gives four points, not ten.
    EXPECT_EQ (evaluate ("b.toCharString(2)").toString().length(), 6);

    // No backslash, however the values fall, and equal range ends stay defined.
    makeBuffer ({ 0.618f, 0.62f, 0.6190476f, 0.3f });
    EXPECT_FALSE (evaluate ("b.toCharString()").toString().containsChar ('\\'));
    EXPECT_EQ (evaluate ("b.toCharString(10, [0.5, 0.5])").toString().length(), 8);
}

TEST_F (VariantBufferTest, TrimAndSliceTakeTheMiddleOrShowIt)
{
    // The returned pointer is dropped, so the script variable alone owns this buffer. The slice
    // check at the end depends on that: after b = 0 only the slice can keep the samples alive.
    makeBuffer ({ 1, 2, 3, 4 });

    EXPECT_EQ (samplesOf (evaluate ("b.trim(1, 1)")), (std::vector<float> { 2, 3 }));
    // Trimming too much from the start leaves the last sample, while trimming too much from the
    // end leaves nothing.
    EXPECT_EQ (samplesOf (evaluate ("b.trim(10)")), (std::vector<float> { 4 }));
    EXPECT_EQ (samplesOf (evaluate ("b.trim(0, 10)")), (std::vector<float> {}));
    EXPECT_EQ (samplesOf (evaluate ("b.getSlice(1, 2)")), (std::vector<float> { 2, 3 }));
    EXPECT_EQ (samplesOf (evaluate ("b.getSlice(-3, 100)")), (std::vector<float> { 1, 2, 3, 4 }));
    EXPECT_EQ (samplesOf (evaluate ("b.getSlice(9)")), (std::vector<float> {}));

    // A slice shows the samples and keeps them alive.
    run ("var s = b.getSlice(2); s[0] = 9; b = 0;");
    EXPECT_EQ (samplesOf (get ("s")), (std::vector<float> { 9, 4 }));
}

TEST_F (VariantBufferTest, ResampleMakesTheRoundedLengthWithTheNamedInterpolator)
{
    makeBuffer ({ 1, 1, 1, 1, 1 });

    // The argument divides the length: 5 / 0.5 gives 10, and 5 / 1e9 rounds to an empty buffer.
    EXPECT_EQ (samplesOf (evaluate ("b.resample(2)")).size(), 2u);   // 2.5 rounds to even
    EXPECT_EQ (samplesOf (evaluate ("b.resample(0.5, \"ZeroOrderHold\")")).size(), 10u);
    EXPECT_EQ (samplesOf (evaluate ("b.resample()")).size(), 5u);
    EXPECT_EQ (samplesOf (evaluate ("b.resample(1e9)")).size(), 0u);

    // The comma and space after the last name belong to the message, so the comparison needs them.
    EXPECT_EQ (scriptError ("b.resample(1, \"Cubic\");"),
               "unsupported interpolation type: Cubic, available: WindowedSinc, Lagrange, CatmullRom, Linear, ZeroOrderHold, ");
}

TEST_F (VariantBufferTest, Base64TextsRestoreTheSamplesOrAreRefused)
{
    auto b = makeBuffer ({ 0.5f, -0.25f, 1.0f });
    const auto text = b->toBase64();
    // The number before the dot counts bytes, not samples: three floats make 12.
    EXPECT_TRUE (text.startsWith ("Buffer12."));

    auto other = makeBuffer ({ 7 }, "c");
    EXPECT_TRUE (other->fromBase64 (text));
    EXPECT_EQ (samplesOf (juce::var (other.get())), (std::vector<float> { 0.5f, -0.25f, 1.0f }));

    for (auto* refused : { "12.abc", "Buffer", "Buffer-1.abc", "Buffer3000000000.abc", "Buffer99.AAAA", "" })
    {
        SCOPED_TRACE (refused);
        // After a refusal the size is still the 3 samples restored above, not the single one the
        // buffer was made with.
        EXPECT_FALSE (other->fromBase64 (refused));
        EXPECT_EQ (other->size(), 3);
    }

    EXPECT_EQ (scriptError ("c.fromBase64();"), "expected string");

    // 176404 bytes are 44101 floats. A text this large throws instead of returning false, and the
    // buffer keeps its size.
    juce::MemoryBlock big (176404, true);
    EXPECT_THROW (other->fromBase64 ("Buffer" + big.toBase64Encoding()), juce::String);
    EXPECT_EQ (other->size(), 3);
}

TEST_F (VariantBufferTest, TheBinaryFormRoundTrips)
{
    auto b = makeBuffer ({ 0.5f, -0.25f, 1.0f });
    juce::MemoryOutputStream out;
    b->writeToStream (out);
    EXPECT_EQ (out.getDataSize(), (size_t) (1 + 2 + 12));

    // Reads from out's memory without copying it, so out must stay alive and unchanged while the
    // streams are in use. The first byte has to be taken off before readFromStream, here and for
    // the cut stream.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    EXPECT_EQ (in.readByte(), 3);
    auto back = juce::VariantBuffer::readFromStream (in);
    ASSERT_TRUE (back != nullptr);
    EXPECT_EQ (samplesOf (juce::var (back.get())), samplesOf (juce::var (b.get())));

    // A stream that ends before the samples it claims gives nothing.
    juce::MemoryInputStream cut (out.getData(), out.getDataSize() - 1, false);
    cut.readByte();
    EXPECT_TRUE (juce::VariantBuffer::readFromStream (cut) == nullptr);

    auto copy = b->clone();
    copy->setSample (0, 9.0f);
    EXPECT_EQ (samplesOf (juce::var (b.get())), (std::vector<float> { 0.5f, -0.25f, 1.0f }));
    EXPECT_EQ (samplesOf (juce::var (copy.get())), (std::vector<float> { 9.0f, -0.25f, 1.0f }));
}

TEST_F (VariantBufferTest, MedianFilterAndPitchFromScripts)
{
    makeBuffer ({ 5, 1, 4 });

    // Samples beyond the ends count as 0: the windows (0, 5, 1), (5, 1, 4) and (1, 4, 0) have the
    // medians 1, 4 and 1. The next line still sees 5, 1, 4, so the filter returns a new buffer and
    // leaves b alone.
    EXPECT_EQ (samplesOf (evaluate ("b.applyMedianFilter(3)")), (std::vector<float> { 1, 4, 1 }));
    EXPECT_EQ (samplesOf (evaluate ("b.applyMedianFilter(1)")), (std::vector<float> { 5, 1, 4 }));
    EXPECT_TRUE (evaluate ("b.applyMedianFilter()").isVoid());
    EXPECT_EQ (scriptError ("b.detectPitch();"), "samplerate expected as first argument");
}

TEST_F (VariantBufferTest, DecomposeReturnsThePartsAndTheGrains)
{
    std::vector<float> samples (3000);

    // A quiet sine with one sample raised by 0.8 gives the decomposition both a steady tone and a
    // sudden event.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * std::sin ((float) i * 0.1f) + (i == 1200 ? 0.8f : 0.0f);

    makeBuffer (samples);

    struct Case { const char* call; int numParts; };
    const Case cases[] = {
        { "b.decompose(44100, {\"SlowFFTOrder\": 10})",                               4 },
        { "b.decompose(44100, {\"SlowFFTOrder\": 10, \"CalculateTransients\": false})", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        const auto parts = evaluate (c.call);
        ASSERT_TRUE (parts.isArray());
        ASSERT_EQ (parts.size(), c.numParts);

        std::vector<float> sum (samples.size(), 0.0f);

        // The last entry is the list of grains, so only the entries before it are signals. Added
        // up, they must give back the input: three signals with transients, two without.
        for (int p = 0; p < c.numParts - 1; ++p)
        {
            const auto part = samplesOf (parts[p]);
            ASSERT_EQ (part.size(), samples.size());

            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += part[i];
        }

        for (size_t i = 0; i < sum.size(); ++i)
            ASSERT_NEAR (sum[i], samples[i], 1.0e-5f) << i;

        const auto grains = parts[c.numParts - 1];
        ASSERT_TRUE (grains.isArray());

        // Without transients the list of grains is still there, but empty, so its place as the
        // last entry does not change.
        if (c.numParts == 4)
        {
            ASSERT_GT (grains.size(), 0);
            EXPECT_EQ (samplesOf (grains[0]).size(), 512u);
        }
        else
        {
            EXPECT_EQ (grains.size(), 0);
        }
    }

    EXPECT_TRUE (scriptError ("b.decompose(-1);").isNotEmpty());
}

} // namespace kobu::test
