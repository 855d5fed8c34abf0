// The property objects of the analyser displays: the spectrum's ring shape with overlap, its
// limits, the frames its transform accumulates and their decay; the oscilloscope's and the
// goniometer's channel and length limits.

#include "complexdata/FFT.h"
#include "complexdata/GonioMeter.h"
#include "complexdata/Oscilloscope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;

using Helpers::FFT;

namespace
{
    /** A ring carrying a property object of type T. */
    template <class T>
    struct RingWith
    {
        RingWith()
        {
            properties = new T (ring.get());
            ring->setPropertyObject (properties);
        }

        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
        T* properties = nullptr;
    };

    /** A sine of period 64 (bin 128 of a 8192 frame) over the whole buffer. */
    juce::AudioSampleBuffer periodicSine (int numSamples)
    {
        juce::AudioSampleBuffer b (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
            b.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 64.0f));

        return b;
    }

    /** The largest magnitude the transform leaves in the buffer. */
    float peakMagnitude (FFT& properties, juce::AudioSampleBuffer b)
    {
        properties.transformReadBuffer (b);
        return b.getMagnitude (0, 0, properties.getFrameSize (b.getNumSamples()));
    }
} // namespace

TEST (AnalyserProperties, TheSpectrumListsItsPropertiesAndShapesItsRing)
{
    RingWith<FFT> r;

    const juce::Array<juce::Identifier> expected { "BufferLength", "WindowType", "Overlap", "DecibelRange", "UsePeakDecay",
                                                   "UseDecibelScale", "YGamma", "Decay", "UseLogarithmicFreqAxis" };
    EXPECT_EQ (r.properties->getPropertyList(), expected);
    EXPECT_EQ (r.properties->getProperty ("WindowType").toString(), "Blackman Harris");
    EXPECT_EQ (r.ring->getNumChannels(), 1);
    EXPECT_EQ (r.ring->getRingBufferSize(), 8192);

    // One channel, whatever is asked for.
    r.ring->setRingBufferSize (2, 8192);
    EXPECT_EQ (r.ring->getNumChannels(), 1);

    struct Case { float overlap; int bufferLength; int ring; int readBack; };

    const Case cases[] = {
        { 0.5f, 8192, 12288, 8192 },
        { 0.0f, 500, 1024, 1024 },
        { 0.0f, 40000, 32768, 32768 },
        { 0.25f, 4096, 5120, 4096 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.overlap << ", " << c.bufferLength);
        r.properties->setProperty ("Overlap", c.overlap);
        r.properties->setProperty ("BufferLength", c.bufferLength);
        EXPECT_EQ (r.ring->getRingBufferSize(), c.ring);
        EXPECT_EQ ((int) r.properties->getProperty ("BufferLength"), c.readBack);
    }
}

TEST (AnalyserProperties, TheSpectrumLabelsItsRingAndTransformsOnlyWhileTheRingIsShared)
{
    RingWith<FFT> r;
    EXPECT_EQ (r.ring->getUpdaterLabel(), juce::String (FFT::updaterLabel));
    EXPECT_EQ (r.ring->getUpdaterLabel(), juce::String ("Process FFT buffer"));

    const auto sine = periodicSine (8192);
    r.ring->write (sine, 0, 8192);

    // Held by its owner only (the fixture's pointer): the copy is the signal itself.
    juce::AudioSampleBuffer copy;
    r.ring->read (copy);
    EXPECT_NEAR (copy.getMagnitude (0, 0, 8192), 0.5f, 1e-3f);
    EXPECT_NEAR (copy.getSample (0, 16), 0.5f, 1e-6f);

    // Shared (a node holds it beside its slot): the copy is the spectrum, the sine's bin
    // standing out and sitting one place low.
    kobu::SimpleRingBuffer::Ptr node (r.ring);
    r.ring->write (sine, 0, 8192);
    r.ring->read (copy);
    EXPECT_GT (copy.getSample (0, 127), 10.0f * copy.getSample (0, 16));
}

TEST (AnalyserProperties, OutOfRangeValuesAreClampedAndBadOnesChangeNothing)
{
    RingWith<FFT> r;
    auto& p = *r.properties;

    p.setProperty ("Overlap", 0.9);
    p.setProperty ("YGamma", 0.0);
    p.setProperty ("Decay", 1.0);
    EXPECT_FLOAT_EQ (p.overlap, 0.875f);
    EXPECT_FLOAT_EQ (p.yGamma, 0.1f);
    EXPECT_FLOAT_EQ (p.decay, 0.99999f);

    p.setProperty ("WindowType", "Hann");
    EXPECT_EQ (p.windowType, 3);
    p.setProperty ("WindowType", "Gaussian");
    EXPECT_EQ (p.windowType, 3);

    juce::Array<juce::var> inverted { 0.0, -60.0 };
    p.setProperty ("DecibelRange", inverted);
    EXPECT_FLOAT_EQ (p.decibelMin, 0.0f);
    EXPECT_FLOAT_EQ (p.decibelMax, 0.0f);

    p.setProperty ("DecibelRange", "not a range");
    EXPECT_FLOAT_EQ (p.decibelMin, 0.0f);

    const auto range = p.getProperty ("DecibelRange");
    ASSERT_TRUE (range.isArray());
    EXPECT_EQ (range.size(), 2);
}

TEST (AnalyserProperties, WithOverlapTheTransformAccumulatesTheFramesAtEachHop)
{
    // The same sine in both frames (at 0 and at 4096): the accumulated magnitude is the
    // frame's (1 - d) (1 + d), against (1 - d) for the one frame without overlap.
    RingWith<FFT> overlapped;
    overlapped.properties->setProperty ("Overlap", 0.5);
    ASSERT_EQ (overlapped.ring->getRingBufferSize(), 12288);

    const float d = overlapped.properties->getEffectiveDecay();
    EXPECT_FLOAT_EQ (d, 0.85f);

    RingWith<FFT> single;
    single.properties->setProperty ("Decay", d);

    const float withOverlap = peakMagnitude (*overlapped.properties, periodicSine (12288));
    const float oneFrame = peakMagnitude (*single.properties, periodicSine (8192));

    ASSERT_GT (oneFrame, 0.0f);
    EXPECT_NEAR (withOverlap / oneFrame, 1.0f + d, 1.0e-3f);
}

TEST (AnalyserProperties, TheSpectrumPeaksAtTheSinesBinAndPeakDecayFallsByTheDecay)
{
    RingWith<FFT> r;
    auto& p = *r.properties;
    p.setProperty ("UsePeakDecay", true);

    auto b = periodicSine (8192);
    p.transformReadBuffer (b);

    // Bin 128 sits one place lower.
    int peak = 0;

    for (int i = 1; i < 4096; ++i)
        if (b.getSample (0, i) > b.getSample (0, peak))
            peak = i;

    EXPECT_EQ (peak, 127);
    const float first = b.getSample (0, peak);

    juce::AudioSampleBuffer silence (1, 8192);
    silence.clear();
    p.transformReadBuffer (silence);
    EXPECT_NEAR (silence.getSample (0, peak), first * 0.7f, 1.0e-6f);
}

TEST (AnalyserProperties, TheOscilloscopeAndTheGoniometerKeepTheirLimits)
{
    // What validateInt() answers: the range checks true for a value within range, the
    // goniometer's fixed channel count true when it had to change.
    struct Case { const char* name; int requested, corrected; bool result; };

    const auto expectValidation = [] (const kobu::SimpleRingBuffer::PropertyObject& object, std::initializer_list<Case> cases)
    {
        for (const auto& c : cases)
        {
            int value = c.requested;
            EXPECT_EQ (object.validateInt (c.name, value), c.result) << c.name << " " << c.requested;
            EXPECT_EQ (value, c.corrected) << c.name << " " << c.requested;
        }
    };

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    expectValidation (Helpers::Oscilloscope (ring.get()), {
        { "BufferLength", 128, 128, true }, { "BufferLength", 65536, 65536, true }, { "BufferLength", 100, 128, false },
        { "BufferLength", 100000, 65536, false }, { "NumChannels", 2, 2, true }, { "NumChannels", 3, 2, false },
        { "NumChannels", 0, 1, false }, { "Decay", 5, 5, false },
    });

    expectValidation (Helpers::GonioMeter (ring.get()), {
        { "BufferLength", 512, 512, true }, { "BufferLength", 32768, 32768, true }, { "BufferLength", 100, 512, false },
        { "BufferLength", 40000, 32768, false }, { "NumChannels", 2, 2, false }, { "NumChannels", 1, 2, true },
        { "Decay", 5, 5, false },
    });

    EXPECT_EQ (Helpers::Oscilloscope (ring.get()).getPropertyList(), (juce::Array<juce::Identifier> { "BufferLength", "NumChannels" }));

    RingWith<Helpers::Oscilloscope> osc;
    osc.ring->setRingBufferSize (3, 100);
    EXPECT_EQ (osc.ring->getNumChannels(), 2);
    EXPECT_EQ (osc.ring->getRingBufferSize(), 128);
    osc.ring->setRingBufferSize (1, 100000);
    EXPECT_EQ (osc.ring->getRingBufferSize(), 65536);

    RingWith<Helpers::GonioMeter> gon;
    EXPECT_EQ (gon.ring->getNumChannels(), 2);
    gon.ring->setRingBufferSize (1, 100);
    EXPECT_EQ (gon.ring->getNumChannels(), 2);
    EXPECT_EQ (gon.ring->getRingBufferSize(), 512);
    gon.ring->setRingBufferSize (1, 40000);
    EXPECT_EQ (gon.ring->getRingBufferSize(), 32768);
}

} // namespace vantra::analyse_tests
