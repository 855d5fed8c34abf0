#pragma once

#include <atomic>

namespace kobu
{

/** What the sound generators read from their controller on the audio thread: the audio
    clock, the host's tempo and transport, and the settings that voices follow (the global
    pitch factor, MPE, the voice amount multiplier). A base of the main controller.

    The audio callback keeps the clock and the host values up to date; every value is a
    relaxed atomic, read without a lock.
*/
class SoundGeneratorServices
{
public:
    SoundGeneratorServices() = default;
    virtual ~SoundGeneratorServices() = default;

    /** Seconds of audio rendered since the start; voices take their start times from it and
        the sound generators' timers count by it.
    */
    double getUptime() const noexcept                               { return uptime.load (std::memory_order_relaxed); }

    /** Moves the clock on by the length of a rendered block. */
    void advanceUptime (double seconds) noexcept                    { uptime.store (getUptime() + seconds, std::memory_order_relaxed); }

    /** The host tempo in beats per minute; 0 or less when the host gives none. */
    double getBpm() const noexcept                                  { return hostBpm.load (std::memory_order_relaxed); }
    void setHostBpm (double newBpm) noexcept                        { hostBpm.store (newBpm, std::memory_order_relaxed); }

    /** The host transport's "isPlaying" and "ppqPosition" (quarter notes at the block start). */
    bool isHostPlaying() const noexcept                             { return hostPlaying.load (std::memory_order_relaxed); }
    double getHostPpqPosition() const noexcept                      { return hostPpqPosition.load (std::memory_order_relaxed); }

    void setHostTransport (bool isPlaying, double ppqPosition) noexcept
    {
        hostPpqPosition.store (ppqPosition, std::memory_order_relaxed);
        hostPlaying.store (isPlaying, std::memory_order_relaxed);
    }

    /** A factor that every oscillator's pitch is multiplied by (1: concert pitch). */
    double getGlobalPitchFactor() const noexcept                    { return globalPitchFactor.load (std::memory_order_relaxed); }
    void setGlobalPitchFactor (double newFactor) noexcept           { globalPitchFactor.store (newFactor, std::memory_order_relaxed); }

    /** Whether MPE is switched on: voices then retrigger by note only, on any channel. */
    bool isMpeEnabled() const noexcept                              { return mpeEnabled.load (std::memory_order_relaxed); }
    void setMpeEnabled (bool shouldBeEnabled) noexcept              { mpeEnabled.store (shouldBeEnabled, std::memory_order_relaxed); }

    /** The setting "VoiceAmountMultiplier" (1, 2, 4 or 8): large voice limits are divided by it. */
    int getVoiceAmountMultiplier() const noexcept                   { return voiceAmountMultiplier.load (std::memory_order_relaxed); }
    void setVoiceAmountMultiplier (int newMultiplier) noexcept      { voiceAmountMultiplier.store (newMultiplier, std::memory_order_relaxed); }

private:
    std::atomic<double> uptime { 0.0 };
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<double> globalPitchFactor { 1.0 };
    std::atomic<bool> mpeEnabled { false };
    std::atomic<int> voiceAmountMultiplier { 1 };

    SoundGeneratorServices (const SoundGeneratorServices&) = delete;
    SoundGeneratorServices& operator= (const SoundGeneratorServices&) = delete;
};

} // namespace kobu
