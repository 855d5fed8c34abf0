/*
 * Plays notes and MPE gestures straight into a modulator and compares the values it renders with
 * numbers worked out by hand. The fixture builds the modulator for a mode and a gesture, a note
 * event and then a voice start make a voice sound, and one step is rendered to read its value.
 * Gestures reach a voice through the channel of its note, so the tests give channels on purpose.
 * The MPE settings must be on and hold the modulator before it is played, which the fixture does
 * for the modulators it makes.
 */
#include "ModulatorTestHelpers.h"

#include "complexdata/Table.h"

namespace kobu::test
{

/** An MPE modulator of four voices at 48 kHz, without smoothing, running: MPE is on and the
    MPE settings hold it.
*/
class MPEModulatorTest : public ModulatorUnitTest
{
protected:
    std::unique_ptr<MPEModulator> make (Modulation::Mode mode, int gesture, bool monophonic = false)
    {
        auto m = std::make_unique<MPEModulator> (&mc, "MPE", 4, mode);
        auto& settings = mc.getMidiControllerAutomationHandler().getMPEData();
        settings.enableMpe (true);
        settings.addConnection (m.get(), false);
        // The tests would read nothing of use from a bypassed modulator, so the effect of the two
        // settings calls is checked before the preparation.
        EXPECT_FALSE (m->isBypassed());
        m->prepareToPlay (48000.0, 512);
        set (*m, MPEModulator::SmoothingTime, 0.0f);
        set (*m, MPEModulator::GestureCC, (float) gesture);

        if (monophonic)
        {
            set (*m, EnvelopeModulator::Monophonic, 1.0f);
            // The switch to monophonic is followed by delivering the waiting messages, so the test
            // starts from a modulator on which the change is complete.
            dispatchPendingMessages();
        }

        return m;
    }

    /** Starts a voice for a note on a channel. */
    static void play (MPEModulator& m, int voiceIndex, int channel, int velocity = 100)
    {
        // The event has to come before the voice start: startVoice receives just an index, so
        // note, velocity and channel can reach the voice only through the event.
        m.handleKobuEvent (note (60 + voiceIndex, velocity, channel));
        m.startVoice (voiceIndex);
    }

    static float valueOf (MPEModulator& m, int voiceIndex)
    {
        return steps (m, voiceIndex, 1)[0];
    }
};

TEST_F (MPEModulatorTest, GlideFollowsThePitchBendAroundTheCentre)
{
    // The glide spans 2048 bend steps to each side of 8192 and is clamped beyond: 9216 gives 0.5 +
    // 1024 / 4096 = 0.75, while 10240 and 16383 both give 1.
    struct Case { int bend; float expected; };

    // Read off the default table line, whose 512 values put x at index x * 512 (0.5 reads
    // 256 / 511).
    const Case cases[] = { { 8192, 0.5f }, { 10240, 1.0f }, { 16383, 1.0f }, { 6144, 0.0f }, { 0, 0.0f }, { 9216, 0.75f } };

    auto m = make (Modulation::Pitch, MPEModulator::Glide);
    play (*m, 0, 2);

    for (const auto& c : cases)
    {
        m->handleKobuEvent (pitchBend (c.bend, 2));
        EXPECT_NEAR (valueOf (*m, 0), c.expected, 2.0e-3f) << c.bend;
    }

    // A bend on another channel belongs to another note.
    m->handleKobuEvent (pitchBend (16383, 3));
    // The last bend on channel 2 was 9216, so the voice must still read its 0.75.
    EXPECT_NEAR (valueOf (*m, 0), 0.75f, 2.0e-3f);
}

TEST_F (MPEModulatorTest, GesturesAndDefaultsOfTheModes)
{
    auto gain = std::make_unique<MPEModulator> (&mc, "G", 4, Modulation::Gain);
    auto pitch = std::make_unique<MPEModulator> (&mc, "P", 4, Modulation::Pitch);
    auto pan = std::make_unique<MPEModulator> (&mc, "N", 4, Modulation::Pan);

    EXPECT_EQ (gain->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Press);
    EXPECT_EQ (pitch->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Glide);
    EXPECT_EQ (pitch->getAttribute (MPEModulator::DefaultValue), 0.0f);
    EXPECT_EQ (pan->getAttribute (MPEModulator::DefaultValue), 0.5f);

    // Setting Glide labels the table's input axis with pitch-bend numbers.
    set (*gain, MPEModulator::GestureCC, (float) MPEModulator::Glide);
    EXPECT_EQ (gain->getTable (0)->getXValueText (0.0f), "-8192");
    EXPECT_EQ (gain->getTable (0)->getXValueText (1.0f), "8192");
}

TEST_F (MPEModulatorTest, PressStartsAtTheStrokeAndFollowsThePressure)
{
    auto m = make (Modulation::Gain, MPEModulator::Press);
    set (*m, MPEModulator::DefaultValue, 1.0f);

    // The default value of 1 must not show here: the voice starts at its velocity, 64 / 127 or
    // about 0.504, until pressure arrives on channel 4.
    play (*m, 1, 4, 64);
    EXPECT_NEAR (valueOf (*m, 1), 64.0f / 127.0f, 1.0e-6f);

    m->handleKobuEvent (aftertouch (127, 4));
    EXPECT_FLOAT_EQ (valueOf (*m, 1), 1.0f);

    // Controller 74 is the slide; other controllers move nothing.
    auto slide = make (Modulation::Gain, MPEModulator::Slide);
    play (*slide, 0, 2);
    slide->handleKobuEvent (controller (74, 127, 2));
    EXPECT_FLOAT_EQ (valueOf (*slide, 0), 1.0f);
    slide->handleKobuEvent (controller (1, 0, 2));
    EXPECT_FLOAT_EQ (valueOf (*slide, 0), 1.0f);
}

TEST_F (MPEModulatorTest, MonophonicModeCombinesTheChannels)
{
    auto press = make (Modulation::Gain, MPEModulator::Press, true);
    play (*press, 0, 2);
    press->handleKobuEvent (aftertouch (38, 2));
    press->handleKobuEvent (aftertouch (102, 3));
    press->handleKobuEvent (aftertouch (50, 4));
    // Index -1 reads the monophonic value. Of the pressures 38, 102 and 50 the strongest counts,
    // although it is neither the first nor the last to arrive.
    EXPECT_NEAR (valueOf (*press, -1), 102.0f / 127.0f, 2.0e-3f);

    // Glides of 0.2 and 0.8 are as far from the centre: the higher channel's counts.
    auto glide = make (Modulation::Gain, MPEModulator::Glide, true);
    play (*glide, 0, 2);
    // 1229 / 4096 is about 0.3, which puts the two glides at 0.5 - 0.3 and 0.5 + 0.3.
    glide->handleKobuEvent (pitchBend (8192 - 1229, 2));
    glide->handleKobuEvent (pitchBend (8192 + 1229, 5));
    EXPECT_NEAR (valueOf (*glide, -1), 0.8f, 2.0e-3f);
}

TEST_F (MPEModulatorTest, StrokeGlidesToTheVelocity)
{
    auto m = make (Modulation::Gain, MPEModulator::Stroke);
    set (*m, MPEModulator::SmoothingTime, 100.0f);
    set (*m, MPEModulator::DefaultValue, 0.0f);

    play (*m, 2, 1, 127);
    const auto v = steps (*m, 2, 3000);
    // With smoothing the first step must still be near the default of 0, although the velocity of
    // 127 already sets the target to 1.
    EXPECT_LT (v[0], 0.2f);
    EXPECT_NEAR (v[2999], 1.0f, 1.0e-3f);
}

TEST_F (MPEModulatorTest, AReleasedVoiceAtZeroEnds)
{
    auto m = make (Modulation::Gain, MPEModulator::Press);
    set (*m, MPEModulator::DefaultValue, 0.0f);

    play (*m, 0, 2);
    play (*m, 1, 3);
    // Voice 1 gets pressure on its own channel and so has a target above 0 when both voices are
    // stopped; voice 0 gets none.
    m->handleKobuEvent (aftertouch (60, 3));
    valueOf (*m, 0);
    valueOf (*m, 1);

    m->stopVoice (0);
    m->stopVoice (1);

    EXPECT_FALSE (m->isPlaying (0));        // its target was 0
    EXPECT_TRUE (m->isPlaying (1));         // other envelopes decide
}

} // namespace kobu::test
