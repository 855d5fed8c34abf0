// The audio thumbnail: its lanes, one vertex per sample for short material, the worker thread
// from the threshold on, material that stays alive for the computation it started, and its
// look over a spectrogram.

#include "complexdata/ui/KobuAudioThumbnail.h"

#include "complexdata/ui/DarkBackdrop.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

TEST (KobuAudioThumbnail, StereoLanesSplitTheHeightWithTheExtraPixelAbove)
{
    const juce::Rectangle<int> area (0, 0, 300, 101);
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 1, 0), area);
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 2, 0), juce::Rectangle<int> (0, 0, 300, 51));
    EXPECT_EQ (KobuAudioThumbnail::getLaneBounds (area, 2, 1), juce::Rectangle<int> (0, 51, 300, 50));
    EXPECT_TRUE (KobuAudioThumbnail::getLaneBounds (area, 2, 2).isEmpty());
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

TEST (KobuAudioThumbnail, AManualDownSamplingFactorBelowOneLetsTheThumbnailChoose)
{
    // A factor whose integer part is 0 would make a step of no samples and divide the sample
    // count by nothing: below 1 (and anything not finite) is the automatic factor, as -1 is.
    struct Case { float factor; int step; juce::int64 samplesToCompute; };
    const Case cases[] = { { -1.0f, 1, 88200 }, { 0.5f, 1, 88200 }, { 0.0f, 1, 88200 }, { -3.0f, 1, 88200 },
                           { std::numeric_limits<float>::quiet_NaN(), 1, 88200 }, { 1.0f, 1, 88200 },
                           { 2.5f, 2, 44100 }, { 4.0f, 4, 22050 } };

    for (const auto& c : cases)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.manualDownSampleFactor = c.factor;
        EXPECT_EQ (o.getStepFactor(), c.step) << c.factor;
        EXPECT_EQ (o.getSamplesToCompute (88200), c.samplesToCompute) << c.factor;
    }

    // 4000 samples on 100 pixels: a step of 40 (99 peaks forward, 100 troughs back), of 80
    // with the factor 2 (49 and 50), of 40 again with 0.5.
    std::vector<float> samples (4000, 0.5f);
    const auto linesWith = [&samples] (float factor)
    {
        KobuAudioThumbnail::RenderOptions o;
        o.manualDownSampleFactor = factor;
        return countLines (KobuAudioThumbnail::createOutline (samples.data(), 4000, 100, {}, o));
    };

    EXPECT_EQ (linesWith (-1.0f), 199);
    EXPECT_EQ (linesWith (0.5f), 199);
    EXPECT_EQ (linesWith (2.0f), 99);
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

TEST (KobuAudioThumbnailLook, AStereoThumbnailOverItsSpectrogram)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.spectrumAlpha = 0.6f;
    thumbnail.setSize (300, 120);
    // A rising tone over a little noise, which the spectrogram shows as a line over a floor.
    auto material = sine (2, 22050, 6.0f);
    juce::Random random (7);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < material.getNumSamples(); ++i)
            material.setSample (ch, i, material.getSample (ch, i) * 0.7f + 0.1f * (random.nextFloat() - 0.5f));

    thumbnail.setBuffer (material);
    ASSERT_TRUE (thumbnail.isUpToDate());

    test::DarkBackdrop backdrop (thumbnail);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "thumbnail-stereo-spectrogram");
}

} // namespace kobu
