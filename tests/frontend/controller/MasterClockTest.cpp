// The tempo table and the master clock: look-ups, grid lengths, starts with an offset, grid
// events per block, realignment to the host, and following the host's transport.

#include "frontend/controller/MasterClock.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    // Only tempo, position and playing flag are filled in; the other optional fields of the
    // position info stay empty, so the tests below can rest on these three alone.
    juce::AudioPlayHead::PositionInfo hostInfo (double bpm, double ppq, bool playing)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
}

TEST (TempoTable, NamesAndLookups)
{
    const auto names = TempoSyncer::getTempoNames();
    ASSERT_EQ (names.size(), 19);
    EXPECT_EQ (names[0], "1/1");
    EXPECT_EQ (names[5], "1/4");
    EXPECT_EQ (names[18], "1/64T");

    struct Case { const char* name; int index; };

    // Only an exact name matches. "1/3", "1/4 " with its trailing space and the empty string fall
    // back to index 5, the quarter, as does the null pointer below.
    for (const auto& c : { Case { "1/4", 5 }, Case { "1/64T", 18 }, Case { "1/2D", 1 }, Case { "1/3", 5 },
                           Case { "1/4 ", 5 }, Case { "", 5 } })
        EXPECT_EQ (TempoSyncer::getTempoIndexForName (c.name), c.index) << c.name;

    EXPECT_EQ (TempoSyncer::getTempoIndexForName (nullptr), 5);
    // Factors count in quarters: index 3 is the half triplet, two quarters times 2/3.
    EXPECT_EQ (TempoSyncer::getTempoFactor (3), 4.0f / 3.0f);
    // 19 is one past the last entry. An index outside the table gives the factor of a quarter
    // instead of reading beyond its end.
    EXPECT_EQ (TempoSyncer::getTempoFactor (19), 1.0f);
    EXPECT_EQ (TempoSyncer::getTempoFactor (-1), 1.0f);
}

TEST (TempoTable, LengthsInSamplesAndSeconds)
{
    // A tempo of 0 counts as 120 bpm.
    EXPECT_EQ (TempoSyncer::getTempoInSamples (120.0, 44100.0, 8), 11025);
    EXPECT_EQ (TempoSyncer::getTempoInSamples (0.0, 44100.0, 8), 11025);
    // A whole note is four quarters, so 4 s at 60 bpm, and 4 x 48000 samples.
    EXPECT_EQ (TempoSyncer::getTempoInSamples (60.0, 48000.0, 0), 192000);
    EXPECT_DOUBLE_EQ (TempoSyncer::getTempoInSeconds (90.0, 5), 60.0 / 90.0);
}

TEST (MasterClock, BpmChangeFollowsTheGridOnlyWhenItIsOn)
{
    MasterClock clock;
    clock.prepare (44100.0, 512);
    clock.syncMode = 3;

    clock.updateClockGrid (512, hostInfo (90.0, 0.0, false));
    EXPECT_EQ (clock.bpm, 90.0);
    // With the grid off the tempo is still taken over, but the grid length stays at 1 sample.
    EXPECT_EQ (clock.gridLength, 1);

    clock.setGrid (true, 8);
    // The tempo moves from 90 to 120, so the length must be worked out again: an eighth lasts 0.25
    // s, or 11025 samples at 44.1 kHz. At 90 bpm it would be 14700.
    clock.updateClockGrid (512, hostInfo (120.0, 0.0, false));
    EXPECT_EQ (clock.gridLength, 11025);

    // A clock whose tempo is linked to its sync mode keeps its own in mode 3.
    clock.linkBpmToSyncMode = true;
    clock.updateClockGrid (512, hostInfo (60.0, 0.0, false));
    EXPECT_EQ (clock.bpm, 120.0);
}

TEST (MasterClock, StartWithAnOffsetGivesAGridEventThere)
{
    MasterClock clock;
    clock.prepare (44100.0, 512);
    clock.syncMode = 3;
    clock.setGrid (true, 5);
    clock.requestedState = MasterClock::InternalClock;
    // The start lies 100 samples into the block, so only the remaining 512 - 100 = 412 samples
    // move the position.
    clock.startOffset = 100;

    const auto result = clock.updateClockGrid (512, hostInfo (120.0, 0.0, false));

    EXPECT_TRUE (result.gridEvent);
    EXPECT_TRUE (result.started);
    EXPECT_EQ (result.offset, 100);
    EXPECT_EQ (result.gridIndex, 0);
    EXPECT_EQ (clock.position, 412);
    // The offset is used up by the start; left in place, it could shift a later one.
    EXPECT_EQ (clock.startOffset, 0);
}

TEST (MasterClock, GridEventsFallWhereTheCountDownCrossesALine)
{
    MasterClock clock;
    clock.prepare (44100.0, 512);
    clock.syncMode = 3;
    clock.gridEnabled = true;
    // Set directly instead of through setGrid, for a length that is easy to follow by hand.
    clock.gridLength = 1000;
    clock.requestedState = MasterClock::InternalClock;

    const auto info = hostInfo (120.0, 0.0, false);
    // The clock already has the host's tempo, so the first block sees no tempo change that would
    // replace the length of 1000.
    clock.bpm = 120.0;

    std::vector<MasterClock::GridInfo> results;

    for (int block = 0; block < 7; ++block)
        results.push_back (clock.updateClockGrid (512, info));

    EXPECT_TRUE (results[0].gridEvent && results[0].started);
    EXPECT_EQ (results[0].offset, 0);

    struct Expected { int block; uint16_t offset; int counter; };

    // Counted from the first sample of block 0, the events lie at 2 x 512 + 488 = 1512, 4 x 512 +
    // 464 = 2512 and 6 x 512 + 440 = 3512: exactly one grid length apart.
    for (const auto& e : { Expected { 2, 488, 1 }, Expected { 4, 464, 2 }, Expected { 6, 440, 3 } })
    {
        EXPECT_TRUE (results[(size_t) e.block].gridEvent) << e.block;
        EXPECT_FALSE (results[(size_t) e.block].started) << e.block;
        EXPECT_EQ (results[(size_t) e.block].offset, e.offset) << e.block;
        EXPECT_EQ (results[(size_t) e.block].gridIndex, e.counter) << e.block;
    }

    for (int block : { 1, 3, 5 })
        EXPECT_FALSE (results[(size_t) block].gridEvent) << block;
}

TEST (MasterClock, ModeZeroDoesNothingAndModeFiveRealignsToTheHost)
{
    MasterClock clock;
    clock.prepare (48000.0, 512);
    clock.requestedState = MasterClock::InternalClock;

    EXPECT_EQ (clock.updateClockGrid (512, hostInfo (120.0, 0.0, true)), MasterClock::GridInfo());
    // The requested start is not carried out either, although the host is playing.
    EXPECT_EQ (clock.state, MasterClock::Stopped);

    clock.syncMode = 5;
    // The state is set directly, so the block below realigns a running clock and does not start
    // one.
    clock.state = MasterClock::InternalClock;
    clock.updateClockGrid (512, hostInfo (120.0, 2.5, true));

    // 2.5 quarters at 120 bpm and 48 kHz, then the block.
    EXPECT_EQ (clock.position, 60000 + 512);
}

TEST (MasterClock, FollowingTheHostStartsOnTheGridOrWaitsForTheNextLine)
{
    MasterClock clock;
    clock.prepare (48000.0, 512);
    clock.syncMode = 1;
    clock.setGrid (true, 5);
    clock.gridTolerance = 0.01;

    // The host starts on a quarter: a start at its index.
    auto onGrid = clock.followHost (512, hostInfo (120.0, 2.0, true));
    EXPECT_EQ (clock.state, MasterClock::ExternalClock);
    EXPECT_TRUE (onGrid.started);
    EXPECT_TRUE (onGrid.gridEvent);
    EXPECT_EQ (onGrid.gridIndex, 2);

    // It stops; then starts between two quarters: the next grid line reports the start.
    clock.followHost (512, hostInfo (120.0, 2.1, false));
    EXPECT_EQ (clock.state, MasterClock::Stopped);

    auto offGrid = clock.followHost (512, hostInfo (120.0, 2.5, true));
    EXPECT_FALSE (offGrid.started);
    EXPECT_FALSE (offGrid.gridEvent);

    // 24000 samples per quarter at 120 bpm: a block from 3 - 1/128 crosses the line at 3,
    // 187.5 samples in.
    auto next = clock.followHost (512, hostInfo (120.0, 3.0 - 1.0 / 128.0, true));
    EXPECT_TRUE (next.gridEvent);
    EXPECT_TRUE (next.started);
    EXPECT_EQ (next.gridIndex, 3);
    // The fraction of 187.5 is cut off.
    EXPECT_EQ (next.offset, 187);
    // The block before began at 2.5 and covered 512 / 24000, about 0.02 quarters, so a position
    // near 2.99 is no continuation of it.
    EXPECT_TRUE (next.positionJumped);

    // The delayed start is reported once; later blocks of the same run do not repeat it.
    auto after = clock.followHost (512, hostInfo (120.0, 3.5, true));
    EXPECT_FALSE (after.started);
}

TEST (MasterClock, PositionFromTheClockCountsWholeMilliseconds)
{
    MasterClock clock;
    clock.prepare (44100.0, 512);
    clock.bpm = 120.0;
    clock.position = 22050 + 30;   // half a second and a bit less than a millisecond
    clock.state = MasterClock::InternalClock;

    const auto info = clock.createPositionInfo();
    // 22080 samples are 500.68 ms, cut to 500 ms, which is one quarter at 120 bpm. The sample
    // position below keeps its full precision.
    EXPECT_DOUBLE_EQ (*info.getPpqPosition(), 1.0);
    EXPECT_TRUE (info.getIsPlaying());
    EXPECT_EQ (*info.getTimeInSamples(), 22080);
}

} // namespace kobu
