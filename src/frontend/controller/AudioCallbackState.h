#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace kobu
{

/** What the main controller's audio callback keeps for its callers: the position inside a
    split host block, the block lengths, the load, the MIDI input flag, the tempo it runs at
    (with the override that replaces the host's) and the host's position of the last block.
    A base of the main controller, whose audio callback (and block raster adapter) writes
    these values.
*/
class AudioCallbackState
{
public:
    AudioCallbackState() = default;
    virtual ~AudioCallbackState() = default;

    /** The position of the current chunk inside a split host block (0 outside a split).
        Audio thread.
    */
    int getChunkOffset() const noexcept                             { return chunkOffset; }

    /** The samples of a delayed block that reach the host (0 when the block is not delayed).
        Audio thread.
    */
    int getValidLength() const noexcept                             { return validLength; }

    /** The length of the blocks rendered last. */
    int getCurrentBlockLength() const noexcept                      { return currentBlockLength.load(); }

    /** The load of the audio callback in percent of the block's duration (falls slowly). */
    float getCpuUsage() const noexcept                              { return cpuUsage.load(); }

    /** True when MIDI arrived since the last call. */
    bool checkAndResetMidiInputFlag() noexcept                      { return midiInputFlag.exchange (false); }

    /** The tempo the engine runs at: the host's, the override's, or 120. */
    double getCurrentBpm() const noexcept                           { return currentBpm.load(); }

    /** A tempo that replaces the host's (0 or below: none). */
    void setBpmOverride (double newBpm) noexcept                    { bpmOverride.store (newBpm); }
    double getBpmOverride() const noexcept                          { return bpmOverride.load(); }

    /** The host's position information of the last block. Audio thread, or while no audio
        runs.
    */
    juce::AudioPlayHead::PositionInfo getLastPositionInfo() const noexcept { return lastPosition; }

protected:
    int chunkOffset = 0;
    int validLength = 0;
    std::atomic<int> currentBlockLength { 0 };
    std::atomic<float> cpuUsage { 0.0f };
    std::atomic<bool> midiInputFlag { false };

    /** Set once the engine has rendered its first block: until then no voice can sound. */
    std::atomic<bool> hasRenderedABlock { false };
    juce::AudioPlayHead::PositionInfo lastPosition;
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<double> bpmOverride { -1.0 };

private:
    AudioCallbackState (const AudioCallbackState&) = delete;
    AudioCallbackState& operator= (const AudioCallbackState&) = delete;
};

} // namespace kobu
