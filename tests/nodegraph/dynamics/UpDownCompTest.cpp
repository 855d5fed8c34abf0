// The up/down compressor: its transfer curve on linear levels (both thresholds, both knees,
// the cap at full scale and the fade at silence), the gain it applies, its parameter list, its ramps after
// prepare, its RMS window, and its modulation output and display writes.

#include "nodegraph/dynamics/updown_comp.h"
#include "complexdata/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::updown_tests
{

namespace
{
    /** A node prepared at 44.1 kHz with RMS off and instant times, so that a constant input
        gives an envelope of exactly that level from the first frame.
    */
    struct PreparedComp
    {
        PreparedComp()
        {
            comp.setRMS (0.0);
            comp.setAttack (0.0);
            comp.setRelease (0.0);
            comp.prepare ({ 44100.0, 64, 2, nullptr });
            comp.reset();
        }

        float gainFor (float level)
        {
            std::array<float, 1> frame { level };
            comp.processFrame (frame);
            return level != 0.0f ? frame[0] / level : comp.getModValue();
        }

        dynamics::updown_comp comp;
    };
} // namespace

TEST (UpDownCompCurve, TheTargetLevelOfEachRegion)
{
    using Curve = dynamics::updown_comp::Curve;

    const auto make = [] (float lo, float lr, float hi, float hr, float knee)
    {
        Curve c;
        c.lowThreshold.set (lo);
        c.lowRatio.set (lr);
        c.highThreshold.set (hi);
        c.highRatio.set (hr);
        c.knee.set (knee);
        return c;
    };

    const struct { const char* what; Curve curve; float in, out; } cases[] = {
        { "defaults, level 1.07 passes", make (0.0f, 1.0f, 1.0f, 1.0f, 0.15f), 1.07f, 1.07f },
        { "defaults, level 1.2 capped at 1", make (0.0f, 1.0f, 1.0f, 1.0f, 0.15f), 1.2f, 1.0f },
        { "low ratio 4 below the low threshold", make (0.1f, 4.0f, 1.0f, 1.0f, 0.15f), 0.01f, 0.0775f },
        { "exactly at the low threshold, no knee", make (0.1f, 4.0f, 1.0f, 1.0f, 0.0f), 0.1f, 0.1f },
        { "silence stays silent", make (0.1f, 4.0f, 1.0f, 1.0f, 0.15f), 0.0f, 0.0f },
        { "above the high threshold, ratio 4", make (0.0f, 1.0f, 0.5011872f, 4.0f, 0.0f), 0.8f, 0.5758904f },
        { "high ratio 0.2 cannot pass full scale", make (0.0f, 1.0f, 0.5f, 0.2f, 0.0f), 0.9f, 1.0f },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (c.curve.getTargetLevel (c.in), c.out, 1.0e-6f);
    }
}

TEST (UpDownCompNode, GainsOfTheWhenThisIsDoneTable)
{
    // Defaults: 1.2 comes down to full scale.
    {
        PreparedComp p;
        EXPECT_NEAR (p.gainFor (1.2f), 0.8333333f, 1.0e-6f);
        EXPECT_NEAR (p.gainFor (0.5f), 1.0f, 1.0e-6f);
    }

    // Knee 0, low threshold -40 dB, low ratio 4: upward compression, capped at 24.
    const struct { float level, gain; } cases[] = { { 0.001f, 7.75f }, { 0.00004f, 24.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        PreparedComp p;
        p.comp.setKnee (0.0);
        p.comp.setLowThreshold (-40.0);
        p.comp.setLowRatio (4.0);
        p.comp.reset();
        EXPECT_NEAR (p.gainFor (c.level), c.gain, 1.0e-4f);
    }
}

TEST (UpDownCompNode, ParametersApplyAtOnceBeforePrepareAndRampAfter)
{
    dynamics::updown_comp comp;
    comp.setHighRatio (4.0);
    EXPECT_EQ (comp.getCurve().highRatio.current, 4.0f);

    comp.prepare ({ 44100.0, 64, 2, nullptr });
    comp.reset();

    // 50 ms at 44.1 kHz: 2205 frames.
    comp.setHighRatio (8.0);
    EXPECT_EQ (comp.getCurve().highRatio.current, 4.0f);

    std::array<float, 2> frame { 0.0f, 0.0f };

    for (int i = 0; i < 2204; ++i)
        comp.processFrame (frame);

    EXPECT_LT (comp.getCurve().highRatio.current, 8.0f);
    comp.processFrame (frame);
    EXPECT_NEAR (comp.getCurve().highRatio.current, 8.0f, 1.0e-3f);
    EXPECT_EQ (comp.getCurve().highRatio.remainingSteps, 0);

    // The setters' clamps: the knee allows up to 0.5, the ratios 0.2 ... 100.
    comp.setKnee (0.4);
    comp.setLowRatio (1000.0);
    comp.reset();
    EXPECT_EQ (comp.getCurve().knee.current, 0.4f);
    EXPECT_EQ (comp.getCurve().lowRatio.current, 100.0f);
    EXPECT_EQ (dynamics::updown_comp::thresholdGain (-100.0), 0.0f);
}

// The parameter list in index order: each control's range, its default and a skew that puts
// the named value at the middle of the control; and each parameter's callback reaches the
// value it names (a callback bound to another index would move the wrong one).
TEST (UpDownCompNode, TheParameterListPutsEachCentreValueAtTheMiddleOfItsControl)
{
    dynamics::updown_comp comp;
    juce::Array<parameter::Definition> list;
    comp.createParameters (list);

    struct Row { const char* id; double min, max, centre, defaultValue; };
    const Row rows[] = {
        { "LowThreshold", -100.0, 0.0, -18.0, -100.0 },
        { "LowRatio", 0.2, 100.0, 1.0, 1.0 },
        { "HighThreshold", -100.0, 0.0, -6.0, 0.0 },
        { "HighRatio", 0.2, 100.0, 1.0, 1.0 },
        { "Knee", 0.0, 0.3, 0.15, 0.15 },
        { "Attack", 0.0, 1000.0, 50.0, 50.0 },
        { "Release", 0.0, 1000.0, 50.0, 50.0 },
        { "RMS", 0.0, 1.0, 0.5, 1.0 },
    };

    ASSERT_EQ (list.size(), (int) std::size (rows));

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& d = list[i].descriptor;
        const auto& r = rows[i];
        SCOPED_TRACE (r.id);
        EXPECT_EQ (d.getId(), juce::String (r.id));
        EXPECT_EQ (d.index, i);
        EXPECT_DOUBLE_EQ (d.min, (float) r.min);
        EXPECT_DOUBLE_EQ (d.max, (float) r.max);
        EXPECT_DOUBLE_EQ (d.defaultValue, (float) r.defaultValue);
        EXPECT_EQ (d.step, i == 7 ? 1.0f : 0.0f);

        const juce::NormalisableRange<double> range (d.min, d.max, d.step, d.skew);
        EXPECT_NEAR (range.convertFrom0to1 (0.5), r.centre, 1.0e-4 * (r.max - r.min));
    }

    EXPECT_EQ (list[7].valueNames, juce::StringArray ({ "Off", "On" }));

    list[0].callSetter (-20.0);
    list[1].callSetter (3.0);
    list[2].callSetter (-6.0);
    list[3].callSetter (5.0);
    list[4].callSetter (0.25);
    const auto& c = comp.getCurve();
    EXPECT_NEAR (c.lowThreshold.current, 0.1f, 1.0e-6f);
    EXPECT_EQ (c.lowRatio.current, 3.0f);
    EXPECT_NEAR (c.highThreshold.current, 0.501187f, 1.0e-5f);
    EXPECT_EQ (c.highRatio.current, 5.0f);
    EXPECT_EQ (c.knee.current, 0.25f);
}

// The 50 ms of the ramps and the 30 ms of the RMS window are counted in samples rounded to the
// nearest, halves to the even neighbour: 1102.5 samples of ramp at 22.05 kHz make 1102, and
// 700.5 samples of window at 23.35 kHz make 700.
TEST (UpDownCompNode, RampAndWindowLengthsRoundHalvesToEven)
{
    struct Case { double rate; int ramp, window; };
    const Case cases[] = { { 44100.0, 2205, 1323 }, { 22050.0, 1102, 662 }, { 23350.0, 1168, 700 }, { 0.0, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        dynamics::updown_comp comp;
        comp.prepare ({ c.rate, 64, 2, nullptr });
        EXPECT_EQ (comp.getCurve().knee.rampLength, c.ramp);
        EXPECT_EQ (comp.getCurve().lowThreshold.rampLength, c.ramp);
        EXPECT_EQ (comp.getRmsWindowLength(), c.window);
    }
}

TEST (UpDownCompNode, TheRmsWindowRisesOverThirtyMilliseconds)
{
    dynamics::updown_comp comp;
    comp.setAttack (0.0);
    comp.prepare ({ 1000.0, 64, 1, nullptr });
    comp.reset();
    ASSERT_EQ (comp.getRmsWindowLength(), 30);

    for (int j = 1; j <= 40; ++j)
    {
        std::array<float, 1> frame { 0.5f };
        comp.processFrame (frame);
        EXPECT_NEAR (comp.getEnvelope(), 0.5 * std::sqrt ((double) juce::jmin (j, 30) / 30.0), 1.0e-6) << j;
    }

    // A prepare with the same length keeps the window; another length replaces it.
    comp.prepare ({ 1000.0, 64, 1, nullptr });
    EXPECT_EQ (comp.getRmsWindowLength(), 30);
    comp.prepare ({ 2000.0, 64, 1, nullptr });
    EXPECT_EQ (comp.getRmsWindowLength(), 60);
}

TEST (UpDownCompNode, BlocksWriteTheDisplayFramesOnlySendTheGain)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());

    PreparedComp p;
    p.comp.setExternalData (block, 0);
    p.comp.prepare ({ 44100.0, 64, 2, nullptr });

    double value = -1.0;
    EXPECT_FALSE (p.comp.handleModulation (value));

    std::vector<float> left (64, 1.2f), right (64, 0.1f), third (64, 0.7f);
    float* channels[] = { left.data(), right.data(), third.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 3;
    d.numSamples = 64;
    const int before = ring->getWriteIndex();
    p.comp.process (d);

    EXPECT_NEAR (left[63], 1.0f, 1.0e-6f);
    EXPECT_NEAR (right[63], 0.1f / 1.2f, 1.0e-6f);
    EXPECT_EQ (third[63], 0.7f);    // a third channel passes

    ASSERT_TRUE (p.comp.handleModulation (value));
    EXPECT_NEAR (value, 0.8333333, 1.0e-6);
    EXPECT_FALSE (p.comp.handleModulation (value));

    // One value per sample of the block, none from the polls.
    const int size = ring->getRingBufferSize();
    EXPECT_EQ ((ring->getWriteIndex() - before + size) % size, 64);
    EXPECT_NEAR (ring->getInternalBuffer().getSample (0, (ring->getWriteIndex() + size - 1) % size), 0.8333333f, 1.0e-6f);

    std::array<float, 2> frame { 0.5f, 0.5f };
    const int beforeFrame = ring->getWriteIndex();
    p.comp.processFrame (frame);
    EXPECT_TRUE (p.comp.handleModulation (value));
    EXPECT_EQ (ring->getWriteIndex(), beforeFrame);

    // One channel: the level of that channel, its gain applied.
    std::vector<float> mono (8, 1.2f);
    float* monoChannels[] = { mono.data() };
    d.channels = monoChannels;
    d.numChannels = 1;
    d.numSamples = 8;
    p.comp.process (d);
    EXPECT_NEAR (mono[7], 1.0f, 1.0e-6f);

    p.comp.setExternalData ({}, 0);
}

} // namespace vantra::updown_tests
