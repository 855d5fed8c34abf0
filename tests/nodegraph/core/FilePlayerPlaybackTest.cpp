// The file player's playback controls over a ramp file: "Gate" stops and restarts, "FreqRatio"
// scales the speed, a loop range is entered once and then repeated, "MIDI" mode restarts a
// plain file at its own speed on every note, and frame processing updates the shown position
// only once in 1025 frames.

#include "NodeTestBuffer.h"
#include "SampleNodeTestData.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/file_player.h"
#include "update/events/KobuEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::node_tests
{

namespace
{
    /** A one-voice mono player over a ramp file of 100 samples at the processing rate (sample i
        is (i + 1) / 100), in "Static" mode.
    */
    struct RampPlayer
    {
        RampPlayer()
        {
            player.setExternalData (file.data(), 0);
            player.prepare ({ 44100.0, 256, 1 });
        }

        /** The samples added to a silent block of n samples. */
        std::vector<float> play (int n)
        {
            NodeTestBuffer b (1, n);
            b.processWith (player);
            return b[0];
        }

        /** The ramp's value at sample index i. */
        static float at (int i)  { return (float) (i + 1) / 100.0f; }

        NodePropertyRegistry::ScopedReference registry;
        RampFile file { 100, 44100.0, 1 };
        core::file_player<1> player;
    };
} // namespace

TEST (FilePlayerPlayback, GateAndFreqRatioSteerThePosition)
{
    RampPlayer p;
    auto& player = p.player;
    p.play (10);

    // Off: the input passes and the position stays where it was.
    player.setParameter<1> (0.0);
    NodeTestBuffer passed (1, 4, 0.25f);
    passed.processWith (player);
    EXPECT_EQ (passed[0], (std::vector<float> (4, 0.25f)));
    EXPECT_EQ (player.getPlaybackState (0).position, 10.0);
    EXPECT_EQ (player.getPlaybackState (0).increment, 0.0);

    // On: from the start at the file's own speed.
    player.setParameter<1> (1.0);
    EXPECT_EQ (p.play (3), (std::vector<float> { RampPlayer::at (0), RampPlayer::at (1), RampPlayer::at (2) }));

    // Ratio 0 holds the position without stopping the voice; ratio 2 skips every other sample.
    const struct { double ratio; std::vector<float> expected; double positionAfter; } cases[] = {
        { 0.0, { RampPlayer::at (3), RampPlayer::at (3), RampPlayer::at (3) }, 3.0 },
        { 2.0, { RampPlayer::at (3), RampPlayer::at (5), RampPlayer::at (7) }, 9.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        player.setParameter<3> (c.ratio);
        EXPECT_EQ (p.play (3), c.expected);
        EXPECT_EQ (player.getPlaybackState (0).increment, 1.0);
        EXPECT_EQ (player.getPlaybackState (0).position, c.positionAfter);
    }
}

TEST (FilePlayerPlayback, ALoopRangeIsEnteredOnceAndThenRepeated)
{
    RampPlayer p;
    p.file.buffer->setLoopRange ({ 50, 60 });
    p.player.setExternalData (p.file.data(), 0);

    const auto out = p.play (90);

    for (int i = 0; i < 90; ++i)
    {
        const int index = i < 50 ? i : 50 + (i - 50) % 10;
        ASSERT_EQ (out[(size_t) i], RampPlayer::at (index)) << i;
    }

    // The block shows where it started: 90 lies at 50 + 40 % 10 in the loop.
    p.play (1);
    EXPECT_EQ (p.file.buffer->getLastDisplayIndex(), 50.0f);
}

TEST (FilePlayerPlayback, MidiModeRestartsAPlainFileAtItsOwnSpeedOnEveryNote)
{
    RampPlayer p;
    auto& player = p.player;
    player.setParameter<0> (2.0);
    player.setExternalData (p.file.data(), 0);
    EXPECT_EQ (player.getPlaybackState (0).increment, 0.0) << "new data: silent until a note";

    for (const int note : { 30, 64, 100 })
    {
        SCOPED_TRACE (note);
        p.play (7);

        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) note, 100);
        player.handleKobuEvent (on);
        EXPECT_EQ (player.getPlaybackState (0).increment, 1.0);
        EXPECT_EQ (player.getPlaybackState (0).position, 0.0);

        kobu::KobuEvent off (kobu::KobuEvent::Type::NoteOff, 1, (uint8_t) note, 0);
        player.handleKobuEvent (off);
        EXPECT_EQ (p.play (2), (std::vector<float> { RampPlayer::at (0), RampPlayer::at (1) })) << "a note-off does not stop it";
    }
}

TEST (FilePlayerPlayback, FramesShowThePositionOnceIn1025)
{
    NodePropertyRegistry::ScopedReference registry;
    RampFile file (100000, 44100.0, 1);
    core::file_player<1> player;
    player.setExternalData (file.data(), 0);
    player.prepare ({ 44100.0, 1, 1 });

    // The buffer starts at 1, so every update below is seen as a change.
    std::vector<int> updates;
    float last = file.buffer->getLastDisplayIndex();

    for (int i = 0; i < 3100; ++i)
    {
        std::array<float, 1> frame { 0.0f };
        player.processFrame (frame);

        if (const auto now = file.buffer->getLastDisplayIndex(); now != last)
            updates.push_back (i);

        last = file.buffer->getLastDisplayIndex();
    }

    EXPECT_EQ (updates, (std::vector<int> { 1024, 2049, 3074 }));
}

} // namespace vantra::node_tests
