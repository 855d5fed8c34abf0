// The tone oscillator: its waveforms, note frequencies, the Nyquist mute, the gate, the channels
// it writes, which voices a change reaches, and the wave its display shows.

#include "update/events/KobuEvent.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/oscillator.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantra::node_tests
{

using core::oscillator;
using core::OscillatorState;

// Transpose and coarse detune count semitones, fine detune counts cents: noteOn (57, 12) lands on
// note 69, and a fine detune of 100 raises the pitch by one semitone.
kobu::KobuEvent noteOn (int note, int transpose = 0, int coarse = 0, int fine = 0)
{
    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) note, 100);
    e.setTransposeAmount (transpose);
    e.setCoarseDetune (coarse);
    e.setFineDetune (fine);
    return e;
}

TEST (OscillatorNode, SilenceBecomesASineOfAmplitudeOneStartingAtZero)
{
    oscillator<1> osc;
    osc.prepare ({ 44100.0, 512, 2 });
    osc.reset();

    // The increment is the step per sample through a cycle of 2048 positions. At the default 220
    // Hz that is 220 / 44100 * 2048, about 10.217.
    EXPECT_NEAR (osc.getState (0).increment, 220.0 / 44100.0 * 2048.0, 1.0e-9);

    NodeTestBuffer b (2, 512);
    b.processWith (osc);

    EXPECT_EQ (b[0][0], 0.0f);

    for (int i = 0; i < 512; ++i)
    {
        const auto expected = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 44100.0);
        ASSERT_NEAR (b[0][(size_t) i], expected, 1.0e-4) << "sample " << i;
        // Exact, as both channels must receive the very same computed value; the comparison with
        // std::sin is the one that needs a tolerance.
        ASSERT_EQ (b[0][(size_t) i], b[1][(size_t) i]) << "sample " << i;
    }
}

TEST (OscillatorNode, AddsToTheSignalOnTheChannelsItWrites)
{
    // Two channels get the same signal, any other count only the first channel.
    for (int numChannels : { 1, 2, 4 })
    {
        // The reference has the same settings but renders into silence, which gives the bare
        // signal. Adding it to 0.25 in float repeats what the oscillator does to a filled channel,
        // so the results can be compared exactly.
        oscillator<1> osc, reference;
        osc.setMode (OscillatorState::Saw);
        reference.setMode (OscillatorState::Saw);

        for (auto* o : { &osc, &reference })
            o->prepare ({ 44100.0, 64, numChannels });

        NodeTestBuffer alone (1, 64);
        alone.processWith (reference);

        NodeTestBuffer b (numChannels, 64, 0.25f);
        b.processWith (osc);

        for (int c = 0; c < numChannels; ++c)
        {
            const bool written = c == 0 || numChannels == 2;

            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (b[c][(size_t) i], written ? 0.25f + alone[0][(size_t) i] : 0.25f)
                    << numChannels << " channels, channel " << c << ", sample " << i;
        }
    }
}

TEST (OscillatorNode, NoteOnsSetTheFrequency)
{
    const struct { int note, transpose, coarse, fine; double frequency; } cases[] = {
        { 69, 0, 0, 0, 440.0 },
        { 57, 0, 0, 0, 220.0 },
        { 57, 12, 0, 0, 440.0 },
        { 69, 0, 12, 0, 880.0 },
        { 69, 0, 0, 100, 440.0 * std::pow (2.0, 1.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        oscillator<1> osc;
        osc.prepare ({ 48000.0, 64, 1 });
        auto e = noteOn (c.note, c.transpose, c.coarse, c.fine);
        osc.handleKobuEvent (e);

        EXPECT_NEAR (osc.getFrequency(), c.frequency, 1.0e-9) << "note " << c.note;
        EXPECT_NEAR (osc.getState (0).increment, c.frequency / 48000.0 * 2048.0, 1.0e-9) << "note " << c.note;
    }

    // Other events change nothing.
    oscillator<1> osc;
    // Note 69 would set 440 Hz if it were taken for a note-on, so the default 220 shows that the
    // event type is checked.
    kobu::KobuEvent off (kobu::KobuEvent::Type::NoteOff, 1, 69, 0);
    osc.handleKobuEvent (off);
    EXPECT_EQ (osc.getFrequency(), 220.0);
}

TEST (OscillatorNode, FrequenciesAboveHalfTheRateAreMutedWhileThePhaseRuns)
{
    oscillator<1> osc;
    osc.setFrequency (20000.0);
    osc.prepare ({ 44100.0, 64, 1 });
    EXPECT_NEAR (osc.getState (0).increment, 928.8, 0.1);

    NodeTestBuffer sounding (1, 8);
    sounding.processWith (osc);
    // Sample 1, because a sine starting at phase 0 has 0 as its first sample even when it sounds.
    EXPECT_NE (sounding[0][1], 0.0f);

    // Doubles 20000 Hz to 40000 Hz, beyond the 22050 Hz limit, so the mute has to look at
    // frequency times ratio and not at the frequency alone.
    osc.setPitchMultiplier (2.0);
    const auto phaseBefore = osc.getState (0).phase;
    NodeTestBuffer muted (1, 8);
    muted.processWith (osc);

    for (auto s : muted[0])
        EXPECT_EQ (s, 0.0f);

    EXPECT_GT (osc.getState (0).phase, phaseBefore);

    osc.setPitchMultiplier (1.0);
    NodeTestBuffer again (1, 8);
    again.processWith (osc);
    // Here sample 0 can be tested: the phase has moved on during both earlier blocks, so the wave
    // comes back in mid-cycle.
    EXPECT_NE (again[0][0], 0.0f);
}

TEST (OscillatorNode, ValuesFarBeyondTheRangeKeepTheWaveWithinItsLevel)
{
    // A network may store a wider range than the node's own. Whatever the value, the wave
    // stays finite and within its level (the corrections near the corners overshoot a little
    // at high frequencies), and the phase runs forward.
    const double values[] = { 1.0e30, -1.0e30, 1.0e9, -1.0e9, -1.0, 0.0 };

    for (int mode = OscillatorState::Sine; mode <= OscillatorState::Square; ++mode)
    {
        for (const int parameter : { 1, 2, 4 })     // "Frequency", "Freq Ratio", "Phase"
        {
            for (const auto v : values)
            {
                for (const auto rate : { 22050.0, 192000.0 })
                {
                    SCOPED_TRACE (testing::Message() << "mode " << mode << ", parameter " << parameter << " at " << v << ", " << rate << " Hz");

                    oscillator<1> osc;
                    osc.setMode (mode);

                    if (parameter == 1)      osc.setFrequency (v);
                    else if (parameter == 2) osc.setPitchMultiplier (v);
                    else                     osc.setPhase (v);

                    // Comes after the setter, so the extreme value is already stored when the
                    // oscillator is prepared for this rate.
                    osc.prepare ({ rate, 512, 1 });
                    NodeTestBuffer b (1, 2048);
                    b.processWith (osc);

                    float peak = 0.0f;

                    for (auto x : b[0])
                    {
                        ASSERT_TRUE (std::isfinite (x));
                        peak = std::max (peak, std::abs (x));
                    }

                    EXPECT_LE (peak, 2.0f);
                    // Zero and negative values have to be pulled up to something above 0, since a
                    // step of 0 or less would hold the phase or run it backwards.
                    EXPECT_GT (osc.getState (0).increment * osc.getState (0).ratio, 0.0);
                    EXPECT_GE (osc.getState (0).phaseOffset, 0.0);
                    EXPECT_LT (osc.getState (0).phaseOffset, OscillatorState::cycleLength);
                }
            }
        }
    }

    // A phase counts within its cycle; a mode far beyond the list adds nothing.
    oscillator<1> a, b;
    a.setPhase (0.25);
    b.setPhase (3.25);
    // Whole cycles drop out: 3.25 and 0.25 give the same offset.
    EXPECT_EQ (b.getState (0).phaseOffset, a.getState (0).phaseOffset);

    // 1.0e30 does not fit an int, so the mode's range has to be dealt with before any conversion.
    // 5 and -1 are the nearest whole values outside the list, which runs from 0 to 4.
    for (const auto m : { 1.0e30, -1.0e30, 5.0, -1.0 })
    {
        oscillator<1> osc;
        osc.setMode (m);
        osc.prepare ({ 44100.0, 64, 1 });
        NodeTestBuffer silent (1, 64);
        silent.processWith (osc);
        EXPECT_EQ (silent[0], std::vector<float> (64, 0.0f)) << m;
    }
}

TEST (OscillatorNode, RatioMultipliesTheFrequency)
{
    oscillator<1> doubled, octave;
    doubled.setPitchMultiplier (2.0);
    octave.setFrequency (440.0);

    for (auto* o : { &doubled, &octave })
        o->prepare ({ 44100.0, 256, 1 });

    NodeTestBuffer a (1, 256), b (1, 256);
    a.processWith (doubled);
    b.processWith (octave);

    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (a[0][(size_t) i], b[0][(size_t) i], 1.0e-6f) << "sample " << i;
}

TEST (OscillatorNode, GateOffFreezesAndOnAgainRestarts)
{
    oscillator<1> osc;
    osc.prepare ({ 44100.0, 16, 1 });

    NodeTestBuffer first (1, 16);
    first.processWith (osc);
    const auto running = osc.getState (0).phase;

    osc.setGate (1.0);    // on while on: no restart
    EXPECT_EQ (osc.getState (0).phase, running);

    osc.setGate (0.5);    // 0.5 and below is off
    NodeTestBuffer off (1, 16, 0.125f);
    off.processWith (osc);

    for (auto s : off[0])
        EXPECT_EQ (s, 0.125f);

    EXPECT_EQ (osc.getState (0).phase, running);

    // The restart belongs to the change from off to on. It sets the phase back to 0, so the next
    // block repeats the first one exactly.
    osc.setGate (0.51);
    EXPECT_EQ (osc.getState (0).phase, 0.0);

    NodeTestBuffer restarted (1, 16);
    restarted.processWith (osc);
    EXPECT_EQ (restarted[0], first[0]);
}

TEST (OscillatorNode, WaveformsHaveTheirShapeAndBandLimitOnlyNearTheirCorners)
{
    // 20 Hz at 40,960 Hz: one cycle is 2048 samples, dt = 1/2048.
    const double rate = 40960.0;
    const double dt = 20.0 / rate;

    // Ideal shapes over one cycle, t from 0 to 1, without correction. The triangle starts at 0,
    // peaks at t = 0.25 with 4 * 0.25 = 1, and reaches 2 - 4 * 0.75 = -1 at t = 0.75.
    const struct { int mode; double (*naive) (double); } cases[] = {
        { OscillatorState::Saw, [] (double t) { return 2.0 * t - 1.0; } },
        { OscillatorState::Square, [] (double t) { return t < 0.5 ? 1.0 : -1.0; } },
        { OscillatorState::Triangle, [] (double t) { return t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0); } },
    };

    for (const auto& c : cases)
    {
        oscillator<1> osc;
        osc.setMode (c.mode);
        osc.setFrequency (20.0);
        osc.prepare ({ rate, 4096, 1 });

        NodeTestBuffer b (1, 4096);
        b.processWith (osc);

        for (int i = 0; i < 4096; ++i)
        {
            const auto t = (i % 2048) / 2048.0;
            // Leaves out the samples next to each possible corner: near t = 0.5 these are 1023,
            // 1024 and 1025, while 1026 is two steps away, beyond the 1.5, and must match the
            // ideal shape. The test against 1.0 catches 2047, the last sample before the wrap. The
            // same places are skipped for all three waveforms, though the saw jumps only at the
            // wrap.
            const bool nearCorner = std::abs (t) < dt * 1.5 || std::abs (t - 0.25) < dt * 1.5 || std::abs (t - 0.5) < dt * 1.5
                                 || std::abs (t - 0.75) < dt * 1.5 || std::abs (t - 1.0) < dt * 1.5;

            if (! nearCorner)
            {
                ASSERT_NEAR (b[0][(size_t) i], c.naive (t), 1.0e-5) << "mode " << c.mode << ", sample " << i;
            }
        }

        // The saw and the square meet at 0 on both sides of their jump.
        if (c.mode == OscillatorState::Saw)
        {
            // Sample 2048 is the first of the second cycle, right on the jump. The ideal saw is -1
            // there, and the correction lifts it to 0, halfway between 1 and -1.
            EXPECT_NEAR (b[0][2048], 0.0f, 1.0e-6f);
        }

        if (c.mode == OscillatorState::Square)
        {
            EXPECT_NEAR (b[0][2048], 0.0f, 1.0e-6f);
            EXPECT_NEAR (b[0][1024], 0.0f, 1.0e-6f);
        }
    }
}

TEST (OscillatorNode, BlockAndFrameGiveTheSameWaveform)
{
    for (int mode : { 0, 1, 2, 3, 7 })
    {
        oscillator<1> byBlock, byFrame;

        for (auto* o : { &byBlock, &byFrame })
        {
            o->setMode (mode);
            o->setFrequency (1234.5);
            o->setPhase (0.3);
            o->setGain (0.5);
            o->prepare ({ 48000.0, 300, 2 });
        }

        NodeTestBuffer b (2, 300);
        b.processWith (byBlock);

        for (int i = 0; i < 300; ++i)
        {
            // Starts at zero since processFrame adds to what it finds, just as process adds to the
            // zeroed buffer.
            span<2> f { 0.0f, 0.0f };
            byFrame.processFrame (f);
            ASSERT_EQ (f[0], b[0][(size_t) i]) << "mode " << mode << ", sample " << i;
            ASSERT_EQ (f[1], b[1][(size_t) i]) << "mode " << mode << ", sample " << i;
        }
    }
}

TEST (OscillatorNode, NoiseStaysInRangeAndUnknownModesAddNothing)
{
    oscillator<1> noise;
    noise.setMode (OscillatorState::Noise);
    noise.prepare ({ 44100.0, 4096, 1 });
    NodeTestBuffer b (1, 4096);
    b.processWith (noise);

    float lowest = 1.0f, highest = -1.0f;

    for (auto s : b[0])
    {
        ASSERT_GE (s, -1.0f);
        ASSERT_LT (s, 1.0f);
        lowest = std::min (lowest, s);
        highest = std::max (highest, s);
    }

    // Catches noise that stays within range but is too narrow, such as values between -0.5 and
    // 0.5.
    EXPECT_LT (lowest, -0.9f);
    EXPECT_GT (highest, 0.9f);

    oscillator<1> unknown;
    unknown.setMode (5.0);
    unknown.prepare ({ 44100.0, 64, 1 });
    NodeTestBuffer u (1, 64, 0.5f);
    u.processWith (unknown);

    for (auto s : u[0])
        EXPECT_EQ (s, 0.5f);

    // Unlike the mute above half the rate, an unknown mode also leaves the phase where it was.
    EXPECT_EQ (unknown.getState (0).phase, 0.0);
}

TEST (OscillatorNode, ManyVoicesFollowTheirSettingRules)
{
    oscillator<256> osc;

    // Before the first prepare: the frequency reaches the first state only, the gate all.
    osc.setFrequency (440.0);
    osc.setGate (0.0);
    // Without a prepare the increment is worked out for 44100 Hz, and state 1 still has 0.
    EXPECT_NEAR (osc.getState (0).increment, 440.0 / 44100.0 * 2048.0, 1.0e-9);
    EXPECT_EQ (osc.getState (1).increment, 0.0);
    EXPECT_EQ (osc.getState (255).gate, 0);
    osc.setGate (1.0);

    // Prepare carries the frequency to every state.
    brel::Types::PolyHandler voice { true };
    // The handler has no voice set yet, so the gain set next is not bound to one state; from
    // setVoiceIndex (3) on, a setter or a note reaches state 3 alone.
    osc.prepare ({ 48000.0, 64, 2, &voice });
    EXPECT_NEAR (osc.getState (200).increment, 440.0 / 48000.0 * 2048.0, 1.0e-9);

    osc.setGain (0.5);
    EXPECT_EQ (osc.getState (17).gain, 0.5f);

    voice.setVoiceIndex (3);
    osc.setGain (0.25);
    auto e = noteOn (81);
    osc.handleKobuEvent (e);
    EXPECT_EQ (osc.getState (3).gain, 0.25f);
    EXPECT_EQ (osc.getState (4).gain, 0.5f);
    EXPECT_NEAR (osc.getState (3).increment, 880.0 / 48000.0 * 2048.0, 1.0e-9);
    EXPECT_NEAR (osc.getState (4).increment, 440.0 / 48000.0 * 2048.0, 1.0e-9);

    // Rendering voice 3 runs state 3 only.
    NodeTestBuffer b (2, 8);
    b.processWith (osc);
    EXPECT_GT (osc.getState (3).phase, 0.0);
    EXPECT_EQ (osc.getState (0).phase, 0.0);
    EXPECT_EQ (osc.getState (4).phase, 0.0);
}

TEST (OscillatorNode, AllOscillatorsShareOneSineTableFreedWithTheLast)
{
    const auto usersBefore = kobu::SharedSineTable::getNumUsers();

    {
        oscillator<1> a;
        auto b = std::make_unique<oscillator<256>>();
        EXPECT_EQ (a.getSineTable(), b->getSineTable());
        // An oscillator counts as one user however many voices it has: one with 1 voice and one
        // with 256 add 2.
        EXPECT_EQ (kobu::SharedSineTable::getNumUsers(), usersBefore + 2);

        // Destroys the second oscillator through its unique_ptr; it is not the oscillator's own
        // reset().
        b.reset();
        EXPECT_EQ (kobu::SharedSineTable::getNumUsers(), usersBefore + 1);
        // The table must outlive the first user to go. Entry 512 is a quarter of the 2048-step
        // cycle, where a sine is 1.
        EXPECT_EQ (a.getSineTable()[512], 1.0f);
    }

    EXPECT_EQ (kobu::SharedSineTable::getNumUsers(), usersBefore);
}

TEST (OscillatorNode, OpaqueNodeGetsItsParametersAndEventFlag)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    node.create<oscillator<1>>();

    EXPECT_TRUE (node.processesEvents);
    EXPECT_FALSE (node.isPoly);
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("oscillator", "IsProcessingKobuEvent"));
    ASSERT_EQ (node.getNumParameters(), 6);

    const char* names[] = { "Mode", "Frequency", "Freq Ratio", "Gate", "Phase", "Gain" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (node.getParameterList()[i].descriptor.getId(), names[i]);

    const auto& mode = node.getParameterList()[0];
    EXPECT_EQ (mode.descriptor.max, 4.0f);
    EXPECT_EQ (mode.valueNames, (juce::StringArray { "Sine", "Saw", "Triangle", "Square", "Noise" }));
    EXPECT_EQ (node.getParameterList()[3].valueNames, (juce::StringArray { "Off", "On" }));

    node.prepare ({ 44100.0, 64, 1 });
    auto e = noteOn (69);
    node.handleKobuEvent (e);
    // Note 69 has to pass through the type-erased event call to move the object off its default
    // 220 Hz.
    EXPECT_NEAR (static_cast<oscillator<1>*> (node.getObjectPtr())->getFrequency(), 440.0, 1.0e-9);
}

// Checks the display without processing a block: the ring is connected, the node prepared, then
// each case sets its parameters and reads the ring. NV lets the one-voice and the many-voice node
// be held to the same expectations.
template <int NV>
void expectDisplayFollowsTheParameters()
{
    oscillator<NV> osc;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    osc.setExternalData (brel::ExternalData (ring.get()), 0);
    osc.prepare ({ 44100.0, 64, 2 });

    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), kobu::OscillatorDisplayProvider::displayLength);

    // One cycle in 256 display samples; values at points away from the saw's and square's jumps.
    const struct { const char* name; int mode; double phase, ratio; std::vector<std::pair<int, float>> points; } cases[] = {
        { "sine from zero", 0, 0.0, 1.0, { { 0, 0.0f }, { 64, 1.0f }, { 192, -1.0f } } },
        { "sine a quarter on", 0, 0.25, 1.0, { { 0, 1.0f }, { 128, -1.0f } } },
        { "sine at twice the rate", 0, 0.0, 2.0, { { 32, 1.0f }, { 96, -1.0f }, { 160, 1.0f } } },
        { "saw", 1, 0.0, 1.0, { { 64, -0.5f }, { 128, 0.0f }, { 192, 0.5f } } },
        { "square a quarter on", 3, 0.25, 1.0, { { 32, 1.0f }, { 160, -1.0f } } },
        { "triangle", 2, 0.0, 1.0, { { 0, 0.0f }, { 32, 0.5f }, { 96, 0.5f }, { 160, -0.5f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All three are set in every case because the oscillator is shared, and a phase or ratio
        // from the previous case would otherwise carry over.
        osc.setMode ((double) c.mode);
        osc.setPhase (c.phase);
        osc.setPitchMultiplier (c.ratio);

        juce::AudioSampleBuffer b;
        ring->read (b);
        ASSERT_GE (b.getNumSamples(), kobu::OscillatorDisplayProvider::displayLength);

        // An index stands for the cycle position index / 256 * ratio + phase. For the sine at
        // ratio 2, index 32 is 0.25, its peak; for the square a quarter on, index 160 is 0.625 +
        // 0.25 = 0.875, in its negative half.
        for (const auto& [index, value] : c.points)
            EXPECT_NEAR (b.getSample (0, index), value, 1.0e-3f) << "at " << index;
    }
}

TEST (OscillatorNode, TheDisplayShowsTheCurrentWavePhaseAndRatio)
{
    NodePropertyRegistry::ScopedReference registry;
    expectDisplayFollowsTheParameters<1>();
    expectDisplayFollowsTheParameters<256>();
}

} // namespace vantra::node_tests
