// The oscillator's display: the ring's shape, and one cycle of each wave on every read.

#include "nodegraph/data/OscillatorDisplayProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace kobu
{

namespace oscillatordisplaytest
{
    using Osc = OscillatorDisplayProvider;

    /** A provider connected to a fresh ring. */
    struct ConnectedOscillator
    {
        ConnectedOscillator()
        {
            provider->setExternalData (brel::ExternalData (ring.get()), 0);
        }

        juce::AudioSampleBuffer read()
        {
            juce::AudioSampleBuffer b;
            ring->read (b);
            return b;
        }

        SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
        std::unique_ptr<Osc> provider { std::make_unique<Osc>() };
    };
} // namespace oscillatordisplaytest

using namespace oscillatordisplaytest;

TEST (OscillatorDisplayProvider, TheRingHoldsOneChannelOfOneCycle)
{
    ConnectedOscillator o;
    EXPECT_EQ (o.ring->getRequestedPropertyType(), Osc::propertyType);
    ASSERT_NE (o.ring->getPropertyObject(), nullptr);
    EXPECT_EQ (o.ring->getPropertyObject()->getClassIndex(), Osc::propertyType);
    EXPECT_EQ (o.ring->getNumChannels(), 1);
    EXPECT_EQ (o.ring->getRingBufferSize(), Osc::displayLength);

    // Asking for another shape (a stored network, a prepared stereo node) changes nothing.
    o.ring->setRingBufferSize (2, 8192);
    vantra::PrepareSpecs specs;
    specs.sampleRate = 44100.0;
    specs.numChannels = 2;
    o.provider->prepare (specs);
    EXPECT_EQ (o.ring->getNumChannels(), 1);
    EXPECT_EQ (o.ring->getRingBufferSize(), Osc::displayLength);
}

TEST (OscillatorDisplayProvider, EveryReadShowsTheCurrentWave)
{
    ConnectedOscillator o;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    struct Case
    {
        Osc::Mode mode;
        std::function<double (int)> expected;   // away from the band-limited edges
        double tolerance;
    };

    const Case cases[] = {
        { Osc::Mode::Sine,     [&] (int i) { return std::sin (twoPi * i / 256.0); }, 1.0e-4 },
        { Osc::Mode::Saw,      [] (int i) { return 2.0 * i / 256.0 - 1.0; }, 1.0e-5 },
        { Osc::Mode::Square,   [] (int i) { return i < 128 ? 1.0 : -1.0; }, 1.0e-5 },
        { Osc::Mode::Triangle, [] (int i) { const double t = 4.0 * i / 256.0; return t >= 3.0 ? t - 4.0 : (t > 1.0 ? 2.0 - t : t); }, 0.01 },  // rounded at the peaks
    };

    for (const auto& c : cases)
    {
        o.provider->mode = c.mode;
        const auto b = o.read();
        ASSERT_EQ (b.getNumSamples(), Osc::displayLength);

        for (int i = 2; i < Osc::displayLength - 2; ++i)
        {
            if (c.mode == Osc::Mode::Square && std::abs (i - 128) < 2)
                continue;

            EXPECT_NEAR (b.getSample (0, i), c.expected (i), c.tolerance) << (int) c.mode << " at " << i;
        }
    }

    // The phase offset shifts the wave; the provider's own phase never moves.
    o.provider->mode = Osc::Mode::Sine;
    o.provider->phase.phaseOffset = 512.0;      // a quarter cycle
    const auto shifted = o.read();
    EXPECT_NEAR (shifted.getSample (0, 0), 1.0f, 1.0e-4f);
    EXPECT_EQ (o.provider->phase.phase, 0.0);

    // Noise stays inside -1..1 and changes with each read.
    o.provider->mode = Osc::Mode::Noise;
    const auto first = o.read();
    const auto second = o.read();
    EXPECT_LE (first.findMinMax (0, 0, Osc::displayLength).getLength(), 2.0f);
    EXPECT_NE (first.getSample (0, 10), second.getSample (0, 10));
}

TEST (OscillatorDisplayProvider, TheSpeedRepeatsTheCycleAndTheTriangleIsRoundedOnlyAtItsCorners)
{
    ConnectedOscillator o;

    // A property set on the ring (a stored network's "BufferLength") keeps the display's shape.
    o.ring->getPropertyObject()->setProperty ("BufferLength", 4096);
    EXPECT_EQ (o.ring->getRingBufferSize(), Osc::displayLength);
    EXPECT_EQ (o.ring->getNumChannels(), 1);

    o.provider->mode = Osc::Mode::Sine;
    o.provider->phase.ratio = 2.0;
    const auto twice = o.read();

    for (const int i : { 32, 160 })
        EXPECT_NEAR (twice.getSample (0, i), 1.0f, 1.0e-4f) << "a peak in each half, at " << i;

    for (const int i : { 96, 224 })
        EXPECT_NEAR (twice.getSample (0, i), -1.0f, 1.0e-4f) << "a trough in each half, at " << i;

    // The triangle: the corners at a quarter and three quarters are rounded by the ramps over
    // one step (8 of 2048); one step away it is the plain triangle.
    o.provider->phase.ratio = 1.0;
    o.provider->mode = Osc::Mode::Triangle;
    const auto triangle = o.read();
    EXPECT_LT (triangle.getSample (0, 64), 1.0f - 1.0e-3f) << "the top corner is rounded";
    EXPECT_GT (triangle.getSample (0, 192), -1.0f + 1.0e-3f) << "the bottom corner is rounded";
    EXPECT_NEAR (triangle.getSample (0, 62), 4.0f * 62.0f / 256.0f, 1.0e-6f);
    EXPECT_NEAR (triangle.getSample (0, 66), 2.0f - 4.0f * 66.0f / 256.0f, 1.0e-6f);
    EXPECT_NEAR (triangle.getSample (0, 100), 2.0f - 4.0f * 100.0f / 256.0f, 1.0e-6f);

    // A mode outside the list reads 0 everywhere.
    o.provider->mode = (Osc::Mode) 7;
    EXPECT_EQ (o.read().getMagnitude (0, 0, Osc::displayLength), 0.0f);
}

TEST (OscillatorDisplayProvider, AGoneProviderLeavesReadsAlone)
{
    ConnectedOscillator o;
    o.provider.reset();

    EXPECT_EQ (o.ring->getCurrentWriter(), nullptr);
    const auto b = o.read();
    EXPECT_EQ (b.getNumSamples(), Osc::displayLength);
    EXPECT_EQ (b.getMagnitude (0, 0, Osc::displayLength), 0.0f);
}

} // namespace kobu
