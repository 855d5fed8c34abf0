// The jdsp compressor and Linkwitz-Riley nodes: the compressor's gain and gain-reduction
// output, one display value per processed sample also in a frame context; the filter's
// parameters, its cutoff kept below half of every rate, and its display coefficients.

#include "nodegraph/core/Error.h"
#include "nodegraph/jdsp/jcompressor.h"
#include "nodegraph/jdsp/jlinkwitzriley.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::jdsp_comp_tests
{

namespace
{
    float runConstant (jdsp::jcompressor& c, float level, int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples, level);
        float* channels[] = { samples.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = numSamples;
        c.process (d);
        return samples.empty() ? 0.0f : samples.back();
    }
} // namespace

TEST (JdspCompressor, GainAndReductionOfASettledInput)
{
    const struct { double threshold, ratio; float gain; } cases[] = {
        { -20.0, 4.0, 0.1778279f },     // 10 ^ -0.75
        { 0.0, 1.0, 1.0f },             // the defaults never compress
        { -20.0, 0.5, 1.0f },           // a ratio below 1 acts as 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.threshold << " dB, ratio " << c.ratio);
        jdsp::jcompressor comp;

        double value = -1.0;
        EXPECT_TRUE (comp.handleModulation (value));
        EXPECT_EQ (value, 0.0);     // a fresh node reduces nothing

        comp.setThreshold (c.threshold);
        comp.setRatio (c.ratio);
        comp.prepare ({ 44100.0, 512, 1, nullptr });

        const auto out = runConstant (comp, 1.0f, 44100);
        EXPECT_NEAR (out, c.gain, 1.0e-4f);
        EXPECT_TRUE (comp.handleModulation (value));
        EXPECT_NEAR (value, 1.0 - c.gain, 1.0e-4);

        // A reset clears the envelopes but the last gain is still reported.
        comp.reset();
        EXPECT_TRUE (comp.handleModulation (value));
        EXPECT_NEAR (value, 1.0 - c.gain, 1.0e-4);
    }

    EXPECT_EQ ((int) Error::MonoOnlyNode, 15);
}

TEST (JdspCompressor, TheDisplayGetsOneValuePerProcessedSample)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());

    jdsp::jcompressor comp;
    comp.setExternalData (block, 0);
    comp.setThreshold (-20.0);
    comp.setRatio (4.0);
    comp.prepare ({ 44100.0, 512, 2, nullptr });

    const int size = ring->getRingBufferSize();
    const auto advance = [&] (int before) { return (ring->getWriteIndex() - before + size) % size; };
    double value = 0.0;

    int before = ring->getWriteIndex();
    runConstant (comp, 1.0f, 100);
    comp.handleModulation (value);
    EXPECT_EQ (advance (before), 100);

    // A frame context polls after every frame: one value each, not a block's worth.
    before = ring->getWriteIndex();

    for (int i = 0; i < 10; ++i)
    {
        std::array<float, 2> frame { 1.0f, 1.0f };
        comp.processFrame (frame);
        comp.handleModulation (value);
    }

    EXPECT_EQ (advance (before), 10);

    // A poll without processing writes nothing.
    before = ring->getWriteIndex();
    comp.handleModulation (value);
    EXPECT_EQ (advance (before), 0);

    comp.setExternalData ({}, 0);
}

TEST (JdspCompressor, StereoFramesKeepTwoEnvelopesAndExtraChannelsPass)
{
    jdsp::jcompressor comp;
    comp.setThreshold (-20.0);
    comp.setRatio (4.0);
    comp.setAttack (0.0);
    comp.prepare ({ 44100.0, 64, 2, nullptr });

    std::array<float, 2> frame { 1.0f, 0.05f };
    comp.processFrame (frame);
    EXPECT_NEAR (frame[0], 0.1778279f, 1.0e-5f);
    EXPECT_EQ (frame[1], 0.05f);    // its own envelope stays below the threshold

    std::vector<float> a (8, 1.0f), b (8, 1.0f), c (8, 1.0f);
    float* channels[] = { a.data(), b.data(), c.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 3;
    d.numSamples = 8;
    comp.process (d);
    EXPECT_LT (b[7], 0.5f);
    EXPECT_EQ (c[7], 1.0f);         // not prepared for a third channel: passes
}

TEST (JdspLinkwitzRiley, TypeIsTruncatedAndOutOfRangeFrequenciesKeepTheCutoff)
{
    jdsp::jlinkwitzriley f;
    f.setType (2.9);
    EXPECT_EQ (f.getTypeIndex(), 2);
    EXPECT_EQ (f.getObject().getType(), juce::dsp::LinkwitzRileyFilterType::allpass);

    for (const double v : { 20.0, 20000.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        f.setFrequency (v);
        EXPECT_EQ (f.getObject().getCutoffFrequency(), 2000.0f) << v;
    }

    // No rate yet: no curve.
    EXPECT_EQ (f.getDisplayCoefficients().numStages, 0);

    f.setTypeIndex (7);
    f.prepare ({ 44100.0, 64, 2, nullptr });
    const auto off = f.getDisplayCoefficients();
    EXPECT_EQ (off.numStages, 1);
    EXPECT_TRUE (off.isOff());
}

TEST (JdspLinkwitzRiley, TheCutoffStaysBelowHalfOfEveryRate)
{
    for (const double rate : { 22050.0, 32000.0, 44100.0, 192000.0 })
    {
        for (const int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, type " << type);
            jdsp::jlinkwitzriley f;
            f.setTypeIndex (type);
            f.setFrequency (19999.0);
            f.prepare ({ rate, 512, 2, nullptr });

            EXPECT_LT (f.getObject().getCutoffFrequency(), rate * 0.5);

            std::vector<float> l (512), r (512);

            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = (float) std::sin (0.3 * (double) i);

            float* channels[] = { l.data(), r.data() };
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 512;
            f.process (d);

            for (auto x : l)
                ASSERT_TRUE (std::isfinite (x));

            const auto c = f.getDisplayCoefficients();

            for (auto x : c.coefficients.coefficients)
                EXPECT_TRUE (std::isfinite (x));

            EXPECT_TRUE (std::isfinite (c.getMagnitude (0.25)));
        }
    }

    // The requested cutoff comes back at a rate that allows it.
    jdsp::jlinkwitzriley f;
    f.setFrequency (15000.0);
    f.prepare ({ 22050.0, 64, 1, nullptr });
    EXPECT_LT (f.getObject().getCutoffFrequency(), 11025.0f);
    f.prepare ({ 48000.0, 64, 1, nullptr });
    EXPECT_EQ (f.getObject().getCutoffFrequency(), 15000.0f);
}

TEST (JdspLinkwitzRiley, TheDataObjectLearnsTheRateAndTheCurve)
{
    kobu::FilterDataObject::Ptr object (new kobu::FilterDataObject());
    brel::ExternalData block (object.get());

    jdsp::jlinkwitzriley f;
    f.setExternalData (block, 0);
    f.setFrequency (1000.0);
    f.prepare ({ 48000.0, 64, 2, nullptr });
    EXPECT_EQ (object->getSampleRate(), 48000.0);

    // Low-pass at 1 kHz: unity at DC, -6 dB at the cutoff (one Q-1 section, 1/1 there).
    const auto c = f.getDisplayCoefficients();
    EXPECT_EQ (c.numStages, 1);
    EXPECT_NEAR (c.getMagnitude (0.0), 1.0, 1.0e-4);

    f.setExternalData ({}, 0);
}

} // namespace vantra::jdsp_comp_tests
