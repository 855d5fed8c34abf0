/*
 * Turns note values into quarter notes, seconds and samples, and carries a musical clock on block
 * by block against a grid of one such value. updateClockGrid() counts the clock's own samples and
 * applies start and stop requests, while followHost() takes state and position from the host's
 * playing flag and quarter-note position. Both write the same state, position and offGrid fields
 * and report the block as a GridInfo. The grid length is a stored number that prepare(), setBpm()
 * and setGrid() refresh while the grid is on.
 */
#include "frontend/controller/MasterClock.h"

#include <cmath>
#include <cstring>

namespace kobu
{

namespace tempoTable
{
    struct Entry
    {
        const char* name;
        float quarters;
    };

    // The thirds are the nearest floats of 4/3, 2/3, 1/3, 1/6, 1/12 and 1/24.
    static constexpr Entry entries[TempoSyncer::numTempos] =
    {
        { "1/1",   4.0f },
        { "1/2D",  3.0f },
        { "1/2",   2.0f },
        { "1/2T",  4.0f / 3.0f },
        { "1/4D",  1.5f },
        { "1/4",   1.0f },
        { "1/4T",  2.0f / 3.0f },
        { "1/8D",  0.75f },
        { "1/8",   0.5f },
        { "1/8T",  1.0f / 3.0f },
        { "1/16D", 0.375f },
        { "1/16",  0.25f },
        { "1/16T", 1.0f / 6.0f },
        { "1/32D", 0.1875f },
        { "1/32",  0.125f },
        { "1/32T", 1.0f / 12.0f },
        { "1/64D", 0.09375f },
        { "1/64",  0.0625f },
        { "1/64T", 1.0f / 24.0f }
    };

    static const Entry& get (int index) noexcept
    {
        // MasterClock starts with gridIndex at numTempos, one past the table, so until a note
        // value is chosen its grid resolves here to the quarter note.
        return entries[juce::isPositiveAndBelow (index, TempoSyncer::numTempos) ? index : TempoSyncer::quarterIndex];
    }
}

//==============================================================================
juce::StringArray TempoSyncer::getTempoNames()
{
    juce::StringArray names;

    for (const auto& e : tempoTable::entries)
        names.add (e.name);

    return names;
}

int TempoSyncer::getTempoIndexForName (const char* name) noexcept
{
    if (name != nullptr)
        for (int i = 0; i < numTempos; ++i)
            if (std::strcmp (tempoTable::entries[i].name, name) == 0)
                return i;

    return quarterIndex;
}

const char* TempoSyncer::getTempoName (int index) noexcept
{
    return tempoTable::get (index).name;
}

float TempoSyncer::getTempoFactor (int index) noexcept
{
    return tempoTable::get (index).quarters;
}

double TempoSyncer::getTempoInSeconds (double bpm, int index) noexcept
{
    return (double) getTempoFactor (index) * getSecondsPerQuarter (bpm);
}

int TempoSyncer::getTempoInSamples (double bpm, double sampleRate, int index) noexcept
{
    // The cast drops the fraction: a 1/64T at 120 bpm and 44100 Hz is 918.75 samples long and
    // gives 918.
    return (int) (sampleRate * (double) getTempoFactor (index) * getSecondsPerQuarter (bpm));
}

//==============================================================================
void MasterClock::prepare (double newSampleRate, int newBlockSize) noexcept
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    if (gridEnabled)
        gridLength = computeGridLength();
}

void MasterClock::setBpm (double newBpm) noexcept
{
    bpm = newBpm;

    if (gridEnabled)
        gridLength = computeGridLength();
}

void MasterClock::setGrid (bool enabled, int tempoIndex) noexcept
{
    gridEnabled = enabled;
    gridIndex = tempoIndex;

    if (gridEnabled)
        gridLength = computeGridLength();
}

int MasterClock::computeGridLength() const noexcept
{
    return TempoSyncer::getTempoInSamples (bpm, sampleRate, gridIndex);
}

bool MasterClock::keepsOwnTempo() const noexcept
{
    return linkBpmToSyncMode && (syncMode == 2 || syncMode == 3 || syncMode == 5);
}

//==============================================================================
MasterClock::GridInfo MasterClock::updateClockGrid (int numSamples, const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    GridInfo result;

    if (! keepsOwnTempo())
    {
        const auto newBpm = info.getBpm().orFallback (bpm);

        if (newBpm != bpm)
            setBpm (newBpm);
    }

    // Mode 0 takes over the tempo but leaves a pending start or stop request unapplied.
    if (syncMode == 0)
        return result;

    // Derives the count-down from the host again in each such block: at 120 bpm, 44100 Hz and a
    // quarter grid, ppq 1.5 gives position 33075, and 22050 - 33075 % 22050 leaves 11025 samples.
    // The jmax keeps a grid length of 0 out of the modulo.
    if (syncMode == 5 && info.getIsPlaying())
    {
        const auto ppq = info.getPpqPosition().orFallback (0.0);
        position = (int64_t) (TempoSyncer::getSecondsPerQuarter (bpm) * sampleRate * ppq);
        const auto length = juce::jmax (1, gridLength);
        samplesToNextGrid = length - (int) (position % length);
    }

    if (state == requestedState)
    {
        if (state != Stopped)
        {
            const auto before = samplesToNextGrid;
            position += numSamples;
            samplesToNextGrid -= numSamples;

            // A line is due when the count drops below zero: with 100 samples left, a block of 512
            // leaves -412, the event gets offset 100, and a grid length of 22050 makes the next
            // count 21638. A count of exactly 0 waits, as that line is sample 0 of the next block.
            if (samplesToNextGrid < 0 && gridEnabled)
            {
                ++gridCounter;
                result.gridEvent = true;
                result.offset = (uint16_t) juce::jmax (0, before);
                result.started = std::exchange (offGrid, false);
                result.gridIndex = gridCounter;
                samplesToNextGrid += gridLength;
            }
        }
        else
        {
            position = 0;
        }

        return result;
    }

    state = requestedState;
    // startOffset is the sample of this block at which the change takes effect: with 512 samples
    // and an offset of 100, the clock has run for 412 at the block's end. After a stop, the next
    // block sets the position to 0.
    position = numSamples - startOffset;
    gridCounter = 0;

    if (state != Stopped && gridEnabled)
    {
        // The count-down starts with the next block.
        samplesToNextGrid = gridLength - startOffset;
        result.gridEvent = true;
        result.started = true;
        result.offset = (uint16_t) juce::jmax (0, startOffset);
        result.gridIndex = 0;
    }

    startOffset = 0;
    return result;
}

MasterClock::GridInfo MasterClock::followHost (int numSamples, const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    GridInfo result;

    const auto ppq = info.getPpqPosition().orFallback (0.0);
    const auto playing = info.getIsPlaying();
    int hostGridIndex = 0;
    bool started = false;

    if (playing != (state == ExternalClock))
    {
        const auto oldState = state;
        startOffset = 0;

        if (playing)
            requestedState = ExternalClock;
        else
            requestedState = (internalClockStarted && ! stopInternalClockOnExternalStop) ? InternalClock : Stopped;

        if (syncMode == 4 && oldState == InternalClock && requestedState == ExternalClock)
            started = true;

        state = requestedState;

        if (state == ExternalClock && gridEnabled)
        {
            const auto g = (double) TempoSyncer::getTempoFactor (gridIndex);

            if (std::abs (std::fmod (ppq, g)) <= gridTolerance)
            {
                hostGridIndex = juce::roundToInt (ppq / g);
                started = true;
            }
            else
            {
                offGrid = true;
                hostGridIndex = 0;
            }
        }
    }

    // The window has to be taken from the old position before it is overwritten: with blocks of
    // 512 and an old position of 10000, a new one from 10000 to 11535 counts as continuous
    // playback.
    const auto windowStart = position;
    const auto windowEnd = position + 3 * (int64_t) blockSize;
    const auto infoBpm = info.getBpm().orFallback (bpm);
    position = (int64_t) (ppq * TempoSyncer::getSecondsPerQuarter (infoBpm) * sampleRate);

    result.started = started;
    result.gridIndex = hostGridIndex;

    if (! playing)
    {
        result.gridEvent = started;
        return result;
    }

    result.positionJumped = position < windowStart || position >= windowEnd;
    result.gridEvent = started;

    if (gridEnabled)
    {
        const auto g = (double) TempoSyncer::getTempoFactor (gridIndex);
        const auto samplesPerQuarter = TempoSyncer::getSecondsPerQuarter (bpm) * sampleRate;
        const auto nextPpq = ppq + (double) numSamples / samplesPerQuarter;

        if ((int64_t) std::floor (ppq / g) != (int64_t) std::floor (nextPpq / g))
        {
            result.gridEvent = true;
            result.gridIndex = (int) std::floor (nextPpq / g);
            const auto offset = ((double) result.gridIndex * g - ppq) * samplesPerQuarter;
            result.offset = (uint16_t) juce::jlimit (0, 0xFFFF, (int) offset);

            if (std::exchange (offGrid, false))
                result.started = true;
        }
    }

    return result;
}

juce::AudioPlayHead::PositionInfo MasterClock::createPositionInfo() const
{
    juce::AudioPlayHead::PositionInfo info;
    const auto effectiveBpm = bpm == 0.0 ? 120.0 : bpm;
    const auto wholeMilliseconds = sampleRate > 0.0 ? std::floor ((double) position / sampleRate * 1000.0) : 0.0;

    info.setTimeInSamples (position);
    info.setTimeInSeconds (sampleRate > 0.0 ? (double) position / sampleRate : 0.0);
    // The quarter position is built from whole milliseconds: 22060 samples at 44100 Hz are 500.2
    // ms, cut to 500, which is 1.0 at 120 bpm.
    info.setPpqPosition (wholeMilliseconds / (60.0 / effectiveBpm * (double) TempoSyncer::getTempoFactor (TempoSyncer::quarterIndex) * 1000.0));
    info.setBpm (bpm);
    info.setIsPlaying (state != Stopped);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return info;
}

} // namespace kobu
