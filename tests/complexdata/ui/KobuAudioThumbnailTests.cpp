// The audio thumbnail: its lanes, one vertex per sample for short material, the worker thread
// from the threshold on, material that stays alive for the computation it started, files read
// by the thumbnail, the mirrored shape and the vertical scale, the curve mode, the highlighted
// range, and its look over a spectrogram.

#include "complexdata/ui/KobuAudioThumbnail.h"

#include "complexdata/ui/BufferDisplayFixture.h"
#include "complexdata/ui/DarkBackdrop.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/RepaintRecorder.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace kobu
{

namespace thumbnailtest
{
    juce::AudioSampleBuffer sine (int numChannels, int numSamples, float cycles)
    {
        juce::AudioSampleBuffer b (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, (ch == 0 ? 0.8f : 0.4f) * std::sin (juce::MathConstants<float>::twoPi * cycles * (float) i / (float) numSamples * (1.0f + 4.0f * (float) i / (float) numSamples)));

        return b;
    }

    /** Hears the buffers a thumbnail announces. */
    struct FileListener
    {
        std::atomic<int> calls { 0 }, reads { 0 }, readChannels { 0 };
        juce::var left;
        JUCE_DECLARE_WEAK_REFERENCEABLE (FileListener)
    };

    /** The number of line segments of an outline. */
    int countLines (const juce::Path& p)
    {
        int n = 0;
        juce::Path::Iterator it (p);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::lineTo)
                ++n;

        return n;
    }

    /** The y extent of an outline's lines (its lone bounds points left out). */
    juce::Range<float> lineExtent (const juce::Path& p)
    {
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo)
            {
                lo = juce::jmin (lo, it.y1);
                hi = juce::jmax (hi, it.y1);
            }

        return { lo, hi };
    }

    /** A 32-bit float WAV of the buffer, in memory. */
    juce::MemoryBlock wavOf (const juce::AudioSampleBuffer& b)
    {
        juce::MemoryBlock block;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0,
                                                                              (unsigned int) b.getNumChannels(), 32, {}, 0));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        writer.reset();
        return block;
    }

    juce::AudioFormatReader* readerOf (const juce::MemoryBlock& block)
    {
        return juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (block, false), true);
    }

    /** A look-and-feel that answers with fixed options and counts the questions. */
    struct FixedOptionsLaf : public KobuAudioThumbnail::DefaultLookAndFeel
    {
        KobuAudioThumbnail::RenderOptions getThumbnailRenderOptions (KobuAudioThumbnail&, const KobuAudioThumbnail::RenderOptions&) override
        {
            ++questions;
            return answer;
        }

        KobuAudioThumbnail::RenderOptions answer;
        int questions = 0;
    };
} // namespace thumbnailtest

using namespace thumbnailtest;

TEST (KobuAudioThumbnail, StereoLanesSplitTheHeightWithTheExtraPixelAboveAndTheOutlinesTakeHalfEach)
{
    const juce::Rectangle<int> area (0, 0, 300, 101);
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 1, 0), area);
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 2, 0), juce::Rectangle<int> (0, 0, 300, 51));
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 2, 1), juce::Rectangle<int> (0, 51, 300, 50));
    EXPECT_TRUE (KobuAudioThumbnail::getLaneBounds (area, 2, 2).isEmpty());

    // The outlines are fitted to exact halves of the height, the lanes' pixel split aside.
    struct Case
    {
        int numChannels, height;
        juce::Rectangle<float> left, right;
    };

    const Case cases[] = {
        { 2, 101, { 0.0f, 0.0f, 300.0f, 50.5f }, { 0.0f, 50.5f, 300.0f, 50.5f } },
        { 2, 100, { 0.0f, 0.0f, 300.0f, 50.0f }, { 0.0f, 50.0f, 300.0f, 50.0f } },
        { 1, 101, { 0.0f, 0.0f, 300.0f, 101.0f }, {} },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.numChannels) + " channels, " + juce::String (tc.height) + " high");
        KobuAudioThumbnail thumbnail;
        thumbnail.setSize (300, tc.height);
        thumbnail.setBuffer (sine (tc.numChannels, 3000, 5.0f));

        const auto l = thumbnail.getWaveform (0).getBounds(), r = thumbnail.getWaveform (1).getBounds();
        EXPECT_NEAR (l.getY(), tc.left.getY(), 1.0e-3f);
        EXPECT_NEAR (l.getBottom(), tc.left.getBottom(), 1.0e-3f);
        EXPECT_NEAR (r.getY(), tc.right.getY(), 1.0e-3f);
        EXPECT_NEAR (r.getBottom(), tc.right.getBottom(), 1.0e-3f);
    }
}

TEST (KobuAudioThumbnail, ShortMaterialHasOneVertexPerSampleAndLongMaterialOnePerStep)
{
    std::vector<float> samples (100, 0.5f);
    const auto outline = KobuAudioThumbnail::createOutline (samples.data(), 100, 400);

    std::vector<juce::Point<float>> lines;
    juce::Path::Iterator it (outline);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::lineTo)
            lines.push_back ({ it.x1, it.y1 });

    ASSERT_EQ (lines.size(), 100u);
    EXPECT_EQ (lines.front(), juce::Point<float> (1.0f, -0.5f));
    EXPECT_EQ (lines[98], juce::Point<float> (99.0f, -0.5f));
    EXPECT_EQ (lines.back(), juce::Point<float> (100.0f, 0.0f));

    // 4000 samples on 100 pixels: a step of 40, peaks forward and troughs backward.
    std::vector<float> longer (4000, 0.25f);
    const auto coarse = KobuAudioThumbnail::createOutline (longer.data(), 4000, 100);
    int numLines = 0;
    juce::Path::Iterator it2 (coarse);

    while (it2.next())
        numLines += it2.elementType == juce::Path::Iterator::lineTo ? 1 : 0;

    EXPECT_EQ (numLines, 99 + 100);
    EXPECT_EQ (coarse.getBounds(), juce::Rectangle<float> (0.0f, -1.0f, 3999.0f, 2.0f));
}

TEST (KobuAudioThumbnail, FromTheThresholdOnTheWorkerComputesAndKeepsItsMaterialAlive)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 100);

    thumbnail.setBuffer (sine (1, 44099, 3.0f));
    EXPECT_TRUE (thumbnail.isUpToDate());
    EXPECT_NE (thumbnail.getLastComputingThreadName(), "Thumbnail Generator");

    // The owner lets go of its material at once; the worker still reads it.
    {
        KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
        m->buffer = sine (2, 44100, 3.0f);
        thumbnail.setMaterial (m);
    }

    ASSERT_TRUE (test::runMessageLoopUntil ("the worker's result", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getLastComputingThreadName(), "Thumbnail Generator");

    // Both lanes hold a waveform that stays in its lane.
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 50.0f).contains (thumbnail.getWaveform (0).getBounds()));
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 50.0f, 200.0f, 50.0f).contains (thumbnail.getWaveform (1).getBounds()));

    thumbnail.clear();
    EXPECT_TRUE (thumbnail.getWaveform (0).isEmpty());
}

TEST (KobuAudioThumbnail, AManualDownSamplingFactorIsTruncatedForTheStepAndDividesTheSamplesToCompute)
{
    // The step takes the factor's integer part (a step is never below one sample); the samples
    // compared with the threshold are divided by any factor above 0. Not a number is -1.
    struct Case { float factor; int step; juce::int64 samplesToCompute; };
    const Case cases[] = { { -1.0f, 1, 88200 }, { 0.5f, 0, 176400 }, { 0.0f, 0, 88200 }, { -3.0f, -3, 88200 },
                           { std::numeric_limits<float>::quiet_NaN(), 1, 88200 }, { 1.0f, 1, 88200 },
                           { 2.5f, 2, 35280 }, { 2.7f, 2, 32667 }, { 4.0f, 4, 22050 } };

    for (const auto& c : cases)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.manualDownSampleFactor = c.factor;
        EXPECT_EQ (o.getStepFactor(), c.step) << c.factor;
        EXPECT_EQ (o.getSamplesToCompute (88200), c.samplesToCompute) << c.factor;
    }

    // 4000 samples on 100 pixels: a step of 40 (99 peaks forward, 100 troughs back), of 80
    // with the factor 2 (49 and 50), of one sample with 0.5 (3999 and 4000).
    std::vector<float> samples (4000, 0.5f);
    const auto linesWith = [&samples] (float factor)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.manualDownSampleFactor = factor;
        o.forceSymmetry = 1;     // the peaks and troughs, whatever the step
        return countLines (KobuAudioThumbnail::createOutline (samples.data(), 4000, 100, {}, o));
    };

    EXPECT_EQ (linesWith (-1.0f), 199);
    EXPECT_EQ (linesWith (0.5f), 7999);
    EXPECT_EQ (linesWith (2.0f), 99);

    // 30,000 samples at the factor 0.5 count as 60,000, from the threshold on: the worker's.
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (100, 40);
    auto options = thumbnail.getRenderOptions();
    options.manualDownSampleFactor = 0.5f;
    thumbnail.setRenderOptions (options);
    thumbnail.setBuffer (sine (1, 30000, 3.0f));
    ASSERT_TRUE (test::runMessageLoopUntil ("the outline", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getLastComputingThreadName(), "Thumbnail Generator");
}

TEST (KobuAudioThumbnail, TheDisplayGainScalesTheOutlineWithinFullScale)
{
    std::vector<float> samples (50, 0.4f);

    struct Case { float gain; float top; };
    const Case cases[] = { { 1.0f, -0.4f }, { 2.0f, -0.8f }, { 10.0f, -1.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.displayGain = c.gain;
        const auto outline = KobuAudioThumbnail::createOutline (samples.data(), 50, 400, {}, o);

        juce::Path::Iterator it (outline);
        float top = 0.0f;

        while (it.next())
            if (it.elementType == juce::Path::Iterator::lineTo)
                top = juce::jmin (top, it.y1);

        EXPECT_FLOAT_EQ (top, c.top) << c.gain;
    }
}

TEST (KobuAudioThumbnail, TheLookAndFeelsOptionsAreAskedAtAChangeAndBeforeEveryRebuildWhenDynamic)
{
    FixedOptionsLaf laf;
    laf.answer.multithreadThreshold = 10;    // from here on everything goes to the worker

    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 100);
    thumbnail.setLookAndFeel (&laf);
    EXPECT_EQ (laf.questions, 1);
    EXPECT_EQ (thumbnail.getRenderOptions().multithreadThreshold, 10);

    thumbnail.setBuffer (sine (1, 1000, 3.0f));
    ASSERT_TRUE (test::runMessageLoopUntil ("the worker's result", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getLastComputingThreadName(), "Thumbnail Generator");
    EXPECT_EQ (laf.questions, 1) << "options that are not dynamic are asked once";

    laf.answer.dynamicOptions = true;
    laf.answer.multithreadThreshold = 44100;
    thumbnail.sendLookAndFeelChange();
    const int afterChange = laf.questions;

    thumbnail.setBuffer (sine (1, 1000, 3.0f));
    thumbnail.setBuffer (sine (1, 1000, 3.0f));
    EXPECT_EQ (laf.questions, afterChange + 2) << "dynamic options are asked before every build";
    EXPECT_TRUE (thumbnail.isUpToDate());
    EXPECT_NE (thumbnail.getLastComputingThreadName(), "Thumbnail Generator");

    thumbnail.setLookAndFeel (nullptr);
}

TEST (KobuAudioThumbnail, TheStepGrowsWithTheWidthAndAManualFactorReplacesItsFactor)
{
    // A million samples: the samples a pixel, times 2 from 1,500 pixels and 3 above 2,500.
    struct Case { float width; float manual; int step; };
    const Case cases[] = { { 1000.0f, -1.0f, 1000 }, { 1499.0f, -1.0f, 667 }, { 1500.0f, -1.0f, 1334 },
                           { 2500.0f, -1.0f, 800 }, { 2600.0f, -1.0f, 1155 }, { 5000.0f, -1.0f, 600 },
                           { 1000.0f, 2.7f, 2000 }, { 2600.0f, 1.0f, 385 }, { 400.0f, -1.0f, 2500 } };

    for (const auto& c : cases)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.manualDownSampleFactor = c.manual;
        EXPECT_EQ (KobuAudioThumbnail::getOutlineStep (1000000, c.width, o), c.step) << c.width << " " << c.manual;
    }

    // At most one sample a pixel: the samples a pixel round to 0 (a step of one) or to 1,
    // which a wide thumbnail's factor still multiplies (the mirrored shape takes that step;
    // the plain outline has a vertex per sample whatever the step).
    EXPECT_EQ (KobuAudioThumbnail::getOutlineStep (100, 400.0f, {}), 1);
    EXPECT_EQ (KobuAudioThumbnail::getOutlineStep (1000, 1600.0f, {}), 2);

    KobuAudioThumbnail::RenderOptions mirrored;
    mirrored.forceSymmetry = 2;
    std::vector<float> samples (1000, 0.5f);
    EXPECT_EQ (countLines (KobuAudioThumbnail::createOutline (samples.data(), 1000, 1600.0f, {}, mirrored)), 1000) << "500 points, twice";
    EXPECT_EQ (countLines (KobuAudioThumbnail::createOutline (samples.data(), 1000, 1600.0f, {})), 1000) << "999 samples and the end";

    // The width counts physical pixels: a parent scaled by 2 doubles it.
    juce::Component parent;
    KobuAudioThumbnail thumbnail;
    parent.addAndMakeVisible (thumbnail);
    thumbnail.setSize (300, 50);
    EXPECT_FLOAT_EQ (thumbnail.getComputationWidth(), 300.0f);
    parent.setTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (thumbnail.getComputationWidth(), 600.0f);
}

TEST (KobuAudioThumbnail, AboveSixtySamplesAStepTheOutlineIsMirroredTenTimesAsHigh)
{
    // 100 pixels: 6,000 samples make a step of 60, 6,100 one of 61. The mirrored shape has one
    // point a block (x up to the last block), the peaks and troughs one a step of samples.
    struct Case { int numSamples; int forceSymmetry; bool mirrored; };
    const Case cases[] = { { 6000, 0, false }, { 6100, 0, true }, { 6000, 2, true }, { 6100, 1, false }, { 50, 2, true } };

    for (const auto& c : cases)
    {
        auto b = sine (1, c.numSamples, 20.0f);
        KobuAudioThumbnail::RenderOptions o;
        o.forceSymmetry = c.forceSymmetry;
        const auto outline = KobuAudioThumbnail::createOutline (b.getReadPointer (0), c.numSamples, 100.0f, {}, o);
        const auto extent = lineExtent (outline);

        if (c.mirrored)
        {
            const int step = KobuAudioThumbnail::getOutlineStep (c.numSamples, 100.0f, o);
            EXPECT_FLOAT_EQ (outline.getBounds().getRight(), (float) ((c.numSamples - 1) / step)) << c.numSamples;
            EXPECT_FLOAT_EQ (extent.getStart(), -extent.getEnd()) << c.numSamples;
            EXPECT_GT (extent.getEnd(), 1.0f) << "ten times a peak of 0.8, limited to 10";
        }
        else
        {
            EXPECT_GE (outline.getBounds().getRight(), (float) (c.numSamples - 100)) << c.numSamples;
            EXPECT_LE (extent.getEnd(), 1.0f) << c.numSamples;
        }
    }
}

TEST (KobuAudioThumbnail, TheOutlineFillsItsLaneByFullScaleOrByThePeakWithVerticalScaling)
{
    // Fitted into a lane 100 high: the share of the lane that the lines cover.
    struct Case { float peak; int forceSymmetry; bool scaleVertically; float share; };
    const Case cases[] = {
        { 0.05f, 2, false, 0.5f },      // quiet mirrored shape: ten times 0.05 of full scale
        { 0.5f, 2, false, 1.0f },       // from a block peak of 0.1 on it fills the lane
        { 0.25f, 1, false, 0.25f },     // peaks and troughs at a quarter of full scale
        { 0.25f, 1, true, 1.0f },       // ... or of the channel's peak
    };

    for (const auto& c : cases)
    {
        juce::AudioSampleBuffer b (1, 8000);

        for (int i = 0; i < 8000; ++i)
            b.setSample (0, i, (i % 2) == 0 ? c.peak : -c.peak);

        KobuAudioThumbnail::RenderOptions o;
        o.forceSymmetry = c.forceSymmetry;
        o.scaleVertically = c.scaleVertically;
        auto outline = KobuAudioThumbnail::createOutline (b.getReadPointer (0), 8000, 100.0f, {}, o);
        KobuAudioThumbnail::fitOutlineToArea (outline, b.getReadPointer (0), 8000, { 0.0f, 0.0f, 200.0f, 100.0f });

        EXPECT_NEAR (lineExtent (outline).getLength(), 100.0f * c.share, 0.01f) << c.peak << " " << c.scaleVertically;
    }

    // A constant signal is a flat line through the middle of its lane.
    std::vector<float> constant (8000, 0.3f);
    auto flat = KobuAudioThumbnail::createOutline (constant.data(), 8000, 100.0f);
    KobuAudioThumbnail::fitOutlineToArea (flat, constant.data(), 8000, { 0.0f, 20.0f, 200.0f, 60.0f });
    EXPECT_EQ (flat.getBounds(), juce::Rectangle<float> (0.0f, 50.0f, 200.0f, 0.0f));
}

TEST (KobuAudioThumbnail, AFileIsReadByTheThumbnailAndBecomesItsMaterial)
{
    // Three channels: the first two are read. Short files are read at once, long ones on the
    // worker; a length shorter than the file reads only that much.
    struct Case { int numSamples; juce::int64 actual; bool onWorker; };
    const Case cases[] = { { 1000, -1, false }, { 1000, 400, false }, { 50000, -1, true } };

    for (const auto& c : cases)
    {
        juce::AudioSampleBuffer source (3, c.numSamples);

        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < c.numSamples; ++i)
                source.setSample (ch, i, (float) (ch + 1) * 0.1f * ((i % 7) == 0 ? 1.0f : -0.5f));

        const auto wav = wavOf (source);
        KobuAudioThumbnail thumbnail;
        thumbnail.setSize (200, 100);

        // A listener hears (void, void) when it joins, then the read channels as buffers.
        thumbnailtest::FileListener listener;

        thumbnail.bufferBroadcaster.addListener (listener, [] (thumbnailtest::FileListener& l, juce::var left, juce::var right)
        {
            ++l.calls;

            if (left.isVoid() && right.isVoid())
                return;

            l.readChannels = (juce::VariantBuffer::isBuffer (left) ? 1 : 0) + (juce::VariantBuffer::isBuffer (right) ? 1 : 0);
            l.left = left;
            ++l.reads;
        });

        EXPECT_EQ (listener.calls.load(), 1);

        thumbnail.setReader (readerOf (wav), c.actual);
        const int expected = c.actual == -1 ? c.numSamples : (int) c.actual;
        EXPECT_DOUBLE_EQ (thumbnail.getLengthInSeconds(), (double) expected / 44100.0) << c.numSamples;

        ASSERT_TRUE (test::runMessageLoopUntil ("the file's result", [&] { return thumbnail.isUpToDate(); }));
        EXPECT_EQ (thumbnail.getLastComputingThreadName() == "Thumbnail Generator", c.onWorker) << c.numSamples;

        auto m = thumbnail.getMaterial();
        ASSERT_NE (m, nullptr);
        EXPECT_EQ (m->buffer.getNumChannels(), 2);
        EXPECT_EQ (m->buffer.getNumSamples(), expected);
        EXPECT_FLOAT_EQ (m->buffer.getSample (1, 7), 0.2f);
        EXPECT_FLOAT_EQ (m->buffer.getSample (1, 8), -0.1f);
        EXPECT_EQ (listener.reads.load(), 1);
        EXPECT_EQ (listener.readChannels.load(), 2);
        ASSERT_TRUE (juce::VariantBuffer::isBuffer (listener.left));
        EXPECT_EQ (juce::VariantBuffer::fromVar (listener.left)->size(), expected);
        EXPECT_EQ (juce::VariantBuffer::fromVar (listener.left)->getReadPointer(), m->buffer.getReadPointer (0));   // the material's own samples
        EXPECT_FALSE (thumbnail.getWaveform (1).isEmpty());
    }

    // Material given after a reader replaces it; no reader clears the thumbnail.
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 100);
    thumbnail.setMultithreadThreshold (1 << 30);
    juce::AudioSampleBuffer mono (1, 300);
    mono.clear();
    const auto wav = wavOf (mono);
    thumbnail.setReader (readerOf (wav));
    thumbnail.setBuffer (sine (2, 100, 2.0f));
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 100);

    thumbnail.setReader (readerOf (wav));
    ASSERT_NE (thumbnail.getMaterial(), nullptr);
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumChannels(), 1);
    thumbnail.setReader (nullptr);
    EXPECT_EQ (thumbnail.getMaterial(), nullptr);
    EXPECT_TRUE (thumbnail.getWaveform (0).isEmpty());
}

TEST (KobuAudioThumbnail, BufferValuesAreShownWithoutACopyAndNothingReplacesNothing)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 100);

    // Stereo: the right buffer shorter than the left one; both are shown as long as the
    // shorter, from the buffers' own samples.
    juce::var left (new juce::VariantBuffer (300)), right (new juce::VariantBuffer (250));
    juce::VariantBuffer::fromVar (left)->setSample (10, 0.5f);
    thumbnail.setBuffer (left, right);

    auto m = thumbnail.getMaterial();
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->buffer.getNumChannels(), 2);
    EXPECT_EQ (m->buffer.getNumSamples(), 250);
    EXPECT_EQ (m->buffer.getReadPointer (0), juce::VariantBuffer::fromVar (left)->getReadPointer());
    EXPECT_EQ (m->buffer.getReadPointer (1), juce::VariantBuffer::fromVar (right)->getReadPointer());
    EXPECT_FALSE (thumbnail.getWaveform (1).isEmpty());

    // The material keeps the buffers alive after their last other holder let go.
    left = juce::var();
    right = juce::var();
    EXPECT_FLOAT_EQ (m->buffer.getSample (0, 10), 0.5f);

    // Mono: no right buffer.
    juce::var mono (new juce::VariantBuffer (100));
    thumbnail.setBuffer (mono, {});
    ASSERT_NE (thumbnail.getMaterial(), nullptr);
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumChannels(), 1);
    EXPECT_TRUE (thumbnail.getWaveform (1).isEmpty());

    // No samples over material: the thumbnail empties.
    thumbnail.setBuffer (juce::var (new juce::VariantBuffer (0)), {});
    EXPECT_EQ (thumbnail.getMaterial(), nullptr);
    EXPECT_TRUE (thumbnail.getWaveform (0).isEmpty());
    EXPECT_DOUBLE_EQ (thumbnail.getLengthInSeconds(), 0.0);
}

/** Until it has samples (never given any, or given an empty buffer) the thumbnail still draws
    its one lane's background and guide lines, but no outline; clear() draws nothing at all.
*/
TEST (KobuAudioThumbnail, WithoutSamplesTheLaneStillGetsItsBackground)
{
    enum class Given { nothing, emptyBuffer, clearedAfterSamples };

    for (const auto given : { Given::nothing, Given::emptyBuffer, Given::clearedAfterSamples })
    {
        SCOPED_TRACE ((int) given);
        test::CountingThumbnailLaf laf;
        KobuAudioThumbnail thumbnail;
        thumbnail.setLookAndFeel (&laf);
        thumbnail.setSize (120, 40);
        thumbnail.setColour (KobuAudioThumbnail::bgColour, juce::Colour (0xff203040));
        auto options = thumbnail.getRenderOptions();
        options.drawHorizontalLines = true;
        thumbnail.setRenderOptions (options);

        if (given != Given::nothing)
        {
            thumbnail.setBuffer (sine (2, 1000, 3.0f));

            if (given == Given::emptyBuffer)
                thumbnail.setBuffer (juce::var(), juce::var());
            else
                thumbnail.clear();
        }

        laf.lanes.clear();
        laf.paths = 0;
        juce::Image image (juce::Image::ARGB, 120, 40, true);

        {
            juce::Graphics g (image);
            thumbnail.paintEntireComponent (g, true);
        }

        if (given == Given::clearedAfterSamples)
        {
            EXPECT_TRUE (laf.lanes.isEmpty());
            EXPECT_EQ (image.getPixelAt (60, 5).getARGB(), 0u);
        }
        else
        {
            ASSERT_EQ (laf.lanes.size(), 1);
            EXPECT_EQ (laf.lanes[0], juce::Rectangle<int> (0, 0, 120, 40)) << "the mono lane";
            EXPECT_EQ (laf.paths, 0) << "no outline to draw";
            EXPECT_EQ (image.getPixelAt (60, 5).getARGB(), 0xff203040u);
            EXPECT_NE (image.getPixelAt (60, 10).getARGB(), 0xff203040u) << "the guide line at a quarter";
        }

        thumbnail.setLookAndFeel (nullptr);
    }
}

TEST (KobuAudioThumbnail, ANewSizeRebuildsTheOutlineOnlyWhenAskedTo)
{
    for (const bool rebuild : { true, false })
    {
        KobuAudioThumbnail thumbnail;
        thumbnail.rebuildOnResize = rebuild;
        thumbnail.setSize (200, 100);
        thumbnail.setBuffer (sine (1, 1000, 3.0f));
        ASSERT_NEAR (thumbnail.getWaveform (0).getBounds().getRight(), 200.0f, 1.0f);

        thumbnail.setSize (400, 100);
        EXPECT_NEAR (thumbnail.getWaveform (0).getBounds().getRight(), rebuild ? 400.0f : 200.0f, 1.0f) << rebuild;
    }
}

TEST (KobuAudioThumbnail, TheCurveModeKeepsOneValueAStepAndDrawsTheVisiblePart)
{
    // Blocks of 20 samples alternate between 0.5 / -0.1 and -0.25 / 0.1 (each block's first
    // sample and the rest).
    const auto blocks = [] (int numSamples, int blockSize)
    {
        juce::AudioSampleBuffer b (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const bool even = ((i / blockSize) % 2) == 0;
            b.setSample (0, i, (i % blockSize) == 0 ? (even ? 0.5f : -0.25f) : (even ? -0.1f : 0.1f));
        }

        return b;
    };

    struct Case { int numSamples; int blockSize; int expectedStep; bool bars; float first; float second; };
    const Case cases[] = {
        { 8000, 20, 20, false, 0.5f, -0.25f },   // 20 a pixel: the maximum of even, the minimum of odd blocks
        { 2000, 5, 5, false, 0.5f, -0.25f },     // 5 a pixel: the value of the larger magnitude
        { 16000, 20, 20, true, 0.5f, -0.25f },   // 40 a pixel: bars, half the step, two steps each
    };

    for (const auto& c : cases)
    {
        bool bars = false;
        EXPECT_EQ (KobuAudioThumbnail::getCurveStep (c.numSamples, 400.0f, bars), c.expectedStep);
        EXPECT_EQ (bars, c.bars);

        KobuAudioThumbnail thumbnail;
        thumbnail.setSize (400, 100);
        KobuAudioThumbnail::RenderOptions o;
        o.displayMode = KobuAudioThumbnail::ViewCurve;
        thumbnail.setRenderOptions (o);
        thumbnail.setBuffer (blocks (c.numSamples, c.blockSize));
        ASSERT_TRUE (thumbnail.isUpToDate());

        const auto curve = thumbnail.getCurveValues();
        ASSERT_EQ (curve.getNumSamples(), c.numSamples / c.expectedStep);
        EXPECT_FLOAT_EQ (curve.getSample (0, 0), c.first) << c.numSamples;
        EXPECT_FLOAT_EQ (curve.getSample (0, 1), c.second) << c.numSamples;
        EXPECT_EQ (thumbnail.isCurveDrawnAsBars(), c.bars);
        EXPECT_TRUE (thumbnail.getWaveform (0).isEmpty()) << "no outline in the curve mode";

        juce::RectangleList<int> rects;
        const auto line = thumbnail.createCurvePath (0, thumbnail.getLocalBounds(), &rects);

        if (c.bars)
        {
            EXPECT_TRUE (line.isEmpty());
            EXPECT_FALSE (rects.isEmpty());
            EXPECT_TRUE (thumbnail.getLocalBounds().contains (rects.getBounds()));
        }
        else
        {
            EXPECT_EQ (line.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 100.0f));
        }
    }

    // Inside a viewport that shows its middle half, the line spans only that half.
    juce::Viewport viewport;
    auto* thumbnail = new KobuAudioThumbnail();
    thumbnail->setSize (400, 100);
    viewport.setViewedComponent (thumbnail, true);
    viewport.setScrollBarsShown (false, false);
    viewport.setSize (200, 100);
    viewport.setViewPosition (100, 0);

    KobuAudioThumbnail::RenderOptions o;
    o.displayMode = KobuAudioThumbnail::ViewCurve;
    thumbnail->setRenderOptions (o);
    thumbnail->setBuffer (blocks (8000, 20));
    const auto half = thumbnail->createCurvePath (0, thumbnail->getLocalBounds());
    EXPECT_EQ (half.getBounds(), juce::Rectangle<float> (100.0f, 0.0f, 200.0f, 100.0f));
}

TEST (KobuAudioThumbnail, TheNextZeroIsTheNearerCrossingsSampleNearerToZero)
{
    struct Case { std::vector<float> samples; int pos; int expected; };
    const Case cases[] = {
        { { 0.5f, 0.4f, 0.1f, -0.3f, -0.6f }, 0, 2 },           // forward: 0.1 is nearer zero than -0.3
        { { 0.5f, 0.4f, 0.3f, -0.1f, -0.6f }, 1, 3 },           // ... -0.1 than 0.3
        { { -0.5f, 0.2f, 0.6f, 0.7f, 0.8f }, 3, 1 },            // backward only
        { { 0.0f, 0.0f, -0.2f, 0.3f, 0.5f }, 0, 2 },            // 0 is not positive: the crossing to the first positive
        { { -0.4f, 0.2f, 0.5f, 0.2f, -0.4f }, 2, 3 },           // as near on both sides: forward wins
        { { -0.4f, 0.3f, 0.5f, 0.9f, 0.9f, 0.9f, -0.4f }, 3, 1 }, // the nearer one backward
        { { 0.3f, 0.3f, 0.3f }, 1, 1 },                         // no crossing
        { { 0.3f, -0.3f }, 2, 2 }, { { 0.3f, -0.3f }, -1, -1 }, // outside
    };

    for (const auto& c : cases)
        EXPECT_EQ (KobuAudioThumbnail::findNextZero (c.samples.data(), (int) c.samples.size(), c.pos), c.expected)
            << "from " << c.pos << " of " << c.samples.size();

    KobuAudioThumbnail thumbnail;
    EXPECT_EQ (thumbnail.getNextZero (10), 10) << "without material";
}

TEST (KobuAudioThumbnail, APreviewIsAnImage150HighWithGuideLinesInEachLane)
{
    // A tone in the first half, silence in the second, where only the guide lines are drawn:
    // at a quarter and three quarters of each 75-pixel lane.
    juce::AudioSampleBuffer b (2, 20000);
    b.clear();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10000; ++i)
            b.setSample (ch, i, 0.5f * std::sin ((float) i * 0.05f));

    const auto image = KobuAudioThumbnail::createPreview (&b, 200);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 200, 150));

    for (int y : { 18, 56, 93, 131 })
        EXPECT_NEAR ((int) image.getPixelAt (190, y).getAlpha(), 38, 2) << y;

    for (int y : { 10, 30, 100 })
        EXPECT_EQ ((int) image.getPixelAt (190, y).getAlpha(), 0) << y;

    EXPECT_GT ((int) image.getPixelAt (50, 37).getAlpha(), 38) << "the tone";
    EXPECT_FALSE (KobuAudioThumbnail::createPreview (nullptr, 200).isValid());
}

TEST (KobuAudioThumbnail, OutsideTheHighlightedRangeTheDrawingIsAtAThirdOfItsAlpha)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 40);
    thumbnail.setColour (KobuAudioThumbnail::bgColour, juce::Colours::white);
    thumbnail.setBuffer (sine (1, 100, 1.0f));

    // The alpha of the background at x (the waveform is drawn transparent).
    thumbnail.setColour (KobuAudioThumbnail::textColour, juce::Colours::transparentBlack);
    thumbnail.setColour (KobuAudioThumbnail::itemColour, juce::Colours::transparentBlack);

    struct Case { int left; int right; int x; int alpha; };
    const Case cases[] = {
        { -1, -1, 0, 255 }, { 0, 200, 199, 255 },                         // no range
        { 30, 180, 29, 77 }, { 30, 180, 30, 255 }, { 30, 180, 179, 255 }, { 30, 180, 180, 77 },
        { 0, 100, 100, 77 }, { 0, 100, 99, 255 },
    };

    for (const auto& c : cases)
    {
        thumbnail.setRange (c.left, c.right);
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        thumbnail.paintEntireComponent (g, true);
        EXPECT_NEAR ((int) image.getPixelAt (c.x, 20).getAlpha(), c.alpha, 1) << c.left << " " << c.right << " at " << c.x;
    }

    thumbnail.setRange (30, 180);
    EXPECT_EQ (thumbnail.getLeftBound(), 30);
    EXPECT_EQ (thumbnail.getRightBound(), 20);
}

TEST (KobuAudioThumbnail, ItsOutlineIsFilledInItemColourAndStrokedInTextColour)
{
    // Half a block at +0.5, half at -0.5: the fill lies between the middle and a quarter of
    // the lane above it (and below, in the second half). 41 pixels high, so that a flat
    // stroke through the middle covers one row of pixels.
    juce::AudioSampleBuffer square (1, 100);

    for (int i = 0; i < 100; ++i)
        square.setSample (0, i, i < 50 ? 0.5f : -0.5f);

    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (200, 41);
    thumbnail.setBuffer (square);

    const auto paint = [&thumbnail] { juce::Image image (juce::Image::ARGB, 200, 41, true); juce::Graphics g (image); thumbnail.paintEntireComponent (g, true); return image; };

    // The fill alone (at 50, 15) is the item colour at the square of the waveform's alpha,
    // and at 0.3 of that outside a highlighted range (pixels 0 to 99 are outside 100 ... 200).
    struct Case { float waveformAlpha; bool outsideRange; int alpha; };
    const Case cases[] = { { 1.0f, false, 0xff }, { 0.5f, false, 0x40 }, { 0.5f, true, 0x13 }, { 1.0f, true, 0x4c } };

    for (const auto& c : cases)
    {
        thumbnail.waveformAlpha = c.waveformAlpha;
        thumbnail.setRange (c.outsideRange ? 100 : -1, c.outsideRange ? 200 : -1);
        const auto fill = paint().getPixelAt (50, 15);
        EXPECT_EQ ((int) fill.getAlpha(), c.alpha) << c.waveformAlpha << (c.outsideRange ? " outside" : " inside");
        EXPECT_NEAR ((int) fill.getRed(), 0xcc, 8) << c.waveformAlpha;     // as far as a faint premultiplied pixel holds it
    }

    thumbnail.waveformAlpha = 1.0f;
    thumbnail.setRange (-1, -1);
    EXPECT_EQ (paint().getPixelAt (50, 15).getARGB(), 0xffccccccu);

    // A constant signal is a flat line through the middle, stroked one pixel wide in the text
    // colour; the fill has no area there.
    juce::AudioSampleBuffer flat (1, 100);
    flat.clear();
    thumbnail.setBuffer (flat);
    const auto line = paint();
    EXPECT_EQ ((int) line.getPixelAt (100, 20).getAlpha(), 0xa2);
    EXPECT_NEAR ((int) line.getPixelAt (100, 20).getRed(), 0x18, 2);
    EXPECT_EQ (line.getPixelAt (100, 18).getAlpha(), 0);

    EXPECT_EQ (thumbnail.findColour (KobuAudioThumbnail::bgColour).getARGB(), 0x00000000u);
}

TEST (KobuAudioThumbnail, TheCurveModesBarsAreInTextColour)
{
    // 40,000 samples on 100 pixels: 400 a pixel, so the curve is drawn as bars.
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (100, 40);
    auto options = thumbnail.getRenderOptions();
    options.displayMode = KobuAudioThumbnail::ViewCurve;
    thumbnail.setRenderOptions (options);

    juce::AudioSampleBuffer full (1, 40000);

    for (int i = 0; i < full.getNumSamples(); ++i)
        full.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

    thumbnail.setBuffer (full);
    ASSERT_TRUE (thumbnail.isCurveDrawnAsBars());

    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        thumbnail.paintEntireComponent (g, true);
    }

    EXPECT_EQ ((int) image.getPixelAt (50, 20).getAlpha(), 0xa2);
    EXPECT_NEAR ((int) image.getPixelAt (50, 20).getRed(), 0x18, 2);
}

TEST (KobuAudioThumbnailLook, AStereoThumbnailOverItsSpectrogram)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.spectrumAlpha = 0.6f;
    thumbnail.setSize (300, 120);

    // The peaks and troughs, which leave the spectrogram visible between them (74 samples a
    // step would otherwise give the mirrored shape, which fills the lanes).
    auto options = thumbnail.getRenderOptions();
    options.forceSymmetry = 1;
    thumbnail.setRenderOptions (options);
    // A tone rising from 400 Hz to 6 kHz that fades out, over a little noise: the spectrogram
    // shows it as a rising line over a floor, above and below the shrinking waveform.
    juce::AudioSampleBuffer material (2, 22050);
    juce::Random random (7);
    double phase = 0.0;

    for (int i = 0; i < material.getNumSamples(); ++i)
    {
        const double t = (double) i / (double) material.getNumSamples();
        phase += juce::MathConstants<double>::twoPi * (400.0 + 5600.0 * t) / 44100.0;
        const float tone = (float) (std::exp (-3.0 * t) * std::sin (phase));

        for (int ch = 0; ch < 2; ++ch)
            material.setSample (ch, i, (ch == 0 ? 0.8f : 0.4f) * tone + 0.05f * (random.nextFloat() - 0.5f));
    }

    thumbnail.setBuffer (material);
    ASSERT_TRUE (thumbnail.isUpToDate());

    test::DarkBackdrop backdrop (thumbnail);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "thumbnail-stereo-spectrogram");
}

} // namespace kobu

namespace kobu
{

/** A spectrogram parameter changed by the thumbnail's owner, and announced on the parameter
    set, computes the spectrogram again: another colour scheme draws other colours, whichever
    thread announces it.
*/
TEST (KobuAudioThumbnailLook, AChangedSpectrogramParameterDrawsTheSpectrogramAgain)
{
    juce::AudioSampleBuffer material (1, 8000);
    juce::Random random (5);

    for (int i = 0; i < material.getNumSamples(); ++i)
        material.setSample (0, i, 0.5f * std::sin ((float) i * 0.07f) + 0.2f * (random.nextFloat() - 0.5f));

    for (const bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "announced on another thread" : "announced on the message thread");

        KobuAudioThumbnail thumbnail;
        thumbnail.spectrumAlpha = 1.0f;
        thumbnail.setSize (200, 80);

        // Only the spectrogram: the waveform's colours are invisible.
        for (auto id : { KobuAudioThumbnail::bgColour, KobuAudioThumbnail::textColour, KobuAudioThumbnail::itemColour })
            thumbnail.setColour (id, juce::Colours::transparentBlack);

        thumbnail.setBuffer (material);
        ASSERT_TRUE (thumbnail.isUpToDate());

        const auto paint = [&thumbnail]
        {
            juce::Image image (juce::Image::ARGB, 200, 80, true);
            juce::Graphics g (image);
            thumbnail.paintEntireComponent (g, true);
            return image;
        };

        const auto before = paint();
        const auto differingPixels = [&before] (const juce::Image& after)
        {
            int n = 0;

            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 200; ++x)
                    n += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

            return n;
        };

        auto parameters = thumbnail.getParameters();
        const int scheme = (int) parameters->get ("ColourScheme");
        parameters->set ("ColourScheme", scheme == 0 ? 1 : 0);

        const auto announce = [parameters] { parameters->notifier.sendMessage (juce::sendNotificationSync, juce::Identifier ("ColourScheme"), 0); };

        if (fromAnotherThread)
            std::thread (announce).join();
        else
            announce();

        // Most of the area shows the spectrogram in the new colours (a computation on another
        // thread repaints through the message thread).
        EXPECT_TRUE (test::runMessageLoopUntil ("the spectrogram drawn in its new colours",
                                                [&] { return differingPixels (paint()) > 200 * 80 / 2; }));
    }
}

TEST (KobuAudioThumbnailLook, ALookAndFeelWithoutTheMethodsDrawsOnlyTheSpectrogram)
{
    juce::AudioSampleBuffer material (2, 8000);
    juce::Random random (3);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < material.getNumSamples(); ++i)
            material.setSample (ch, i, 0.6f * std::sin ((float) i * 0.05f) + 0.1f * (random.nextFloat() - 0.5f));

    const auto paintWith = [&material] (juce::LookAndFeel* laf, bool invisibleColours)
    {
        // The parent's methods are not the thumbnail's: only its own look-and-feel counts.
        KobuAudioThumbnail::DefaultLookAndFeel parentLaf;
        juce::Component parent;
        parent.setLookAndFeel (&parentLaf);
        parent.setSize (200, 80);

        KobuAudioThumbnail thumbnail;
        parent.addAndMakeVisible (thumbnail);
        thumbnail.spectrumAlpha = 1.0f;
        thumbnail.setBounds (0, 0, 200, 80);
        thumbnail.setColour (KobuAudioThumbnail::bgColour, juce::Colours::white);

        if (laf != nullptr)
            thumbnail.setLookAndFeel (laf);

        if (invisibleColours)
            for (auto id : { KobuAudioThumbnail::bgColour, KobuAudioThumbnail::textColour, KobuAudioThumbnail::itemColour })
                thumbnail.setColour (id, juce::Colours::transparentBlack);

        thumbnail.setBuffer (material);
        EXPECT_TRUE (thumbnail.isUpToDate());
        thumbnail.setRange (50, 150);

        juce::Image image (juce::Image::ARGB, 200, 80, true);
        {
            juce::Graphics g (image);
            thumbnail.paintEntireComponent (g, true);
        }

        thumbnail.setLookAndFeel (nullptr);
        parent.setLookAndFeel (nullptr);
        return image;
    };

    juce::LookAndFeel_V4 withoutMethods;
    const auto plain = paintWith (&withoutMethods, false);
    const auto spectrogramAlone = paintWith (nullptr, true);
    const auto withWaveform = paintWith (nullptr, false);

    int visible = 0, differing = 0, differingFromTheWaveform = 0;

    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
        {
            visible += plain.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
            differing += plain.getPixelAt (x, y) != spectrogramAlone.getPixelAt (x, y) ? 1 : 0;
            differingFromTheWaveform += plain.getPixelAt (x, y) != withWaveform.getPixelAt (x, y) ? 1 : 0;
        }

    EXPECT_GT (visible, 200 * 80 / 2) << "the spectrogram is drawn";
    EXPECT_EQ (differing, 0) << "nothing but the spectrogram";
    EXPECT_GT (differingFromTheWaveform, 200 * 80 / 2) << "the default methods draw the lanes over it";
}

TEST (KobuAudioThumbnailLook, AMirroredStereoOutlineWithAHighlightedRange)
{
    // 120,000 samples on 300 pixels: 400 a step, the mirrored shape; a fading tone on the left,
    // a short burst after silence on the right. Outside pixels 60 ... 240 it is dimmed.
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (300, 100);
    thumbnail.setMultithreadThreshold (1 << 30);

    juce::AudioSampleBuffer material (2, 120000);
    material.clear();

    for (int i = 0; i < 60000; ++i)
    {
        const float fade = 1.0f - (float) i / 60000.0f;
        material.setSample (0, i, 0.09f * fade * std::sin ((float) i * 0.01f));
        material.setSample (1, i, 0.9f * fade * std::sin ((float) i * 0.013f));
    }

    for (int i = 90000; i < 100000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            material.setSample (ch, i, 0.5f * std::sin ((float) i * 0.02f));

    thumbnail.setBuffer (material);
    thumbnail.setRange (60, 240);
    ASSERT_TRUE (thumbnail.isUpToDate());

    test::DarkBackdrop backdrop (thumbnail);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "thumbnail-mirrored-range");
}

} // namespace kobu

namespace kobu
{

/** A spectrogram switched off (spectrumAlpha 0) is not drawn at all, not drawn invisibly:
    an owner that switches it off and only repaints gets no image drawn, and the same pixels
    as a thumbnail that never had one; so does a thumbnail inside a viewport.
*/
TEST (KobuAudioThumbnailLook, ASpectrogramSwitchedOffIsNotDrawn)
{
    juce::AudioSampleBuffer material (1, 8000);

    for (int i = 0; i < material.getNumSamples(); ++i)
        material.setSample (0, i, 0.5f * std::sin ((float) i * 0.07f));

    for (const bool inViewport : { false, true })
    {
        SCOPED_TRACE (inViewport ? "in a viewport" : "on its own");

        const auto paint = [] (KobuAudioThumbnail& th, int& numImages)
        {
            test::RecordingGraphics g (th.getWidth(), th.getHeight());
            th.paintEntireComponent (g.get(), true);
            numImages = 0;

            for (const auto& f : g.getFills())
                numImages += f.kind == test::RecordedFill::Kind::image ? 1 : 0;

            return g.getImage().createCopy();
        };

        const auto show = [&] (KobuAudioThumbnail& th, juce::Viewport& viewport)
        {
            th.setSize (200, 80);

            if (inViewport)
            {
                viewport.setSize (200, 80);
                viewport.setViewedComponent (&th, false);
            }

            th.setBuffer (material);
            ASSERT_TRUE (th.isUpToDate());
        };

        juce::Viewport viewport, plainViewport;
        KobuAudioThumbnail thumbnail, plain;
        thumbnail.spectrumAlpha = 0.6f;
        show (thumbnail, viewport);
        show (plain, plainViewport);

        int numImages = 0;
        paint (thumbnail, numImages);
        ASSERT_EQ (numImages, 1) << "the spectrogram is drawn while it is on";

        thumbnail.spectrumAlpha = 0.0f;
        const auto off = paint (thumbnail, numImages);
        EXPECT_EQ (numImages, 0);

        int plainImages = 0;
        EXPECT_TRUE (test::changedPixels (paint (plain, plainImages), off).empty());
        EXPECT_EQ (plainImages, 0);
    }
}

} // namespace kobu
