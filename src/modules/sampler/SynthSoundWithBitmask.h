#pragma once

#include "core/synth/ModulatorSynthSound.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

/** A sound that belongs to groups: its 64-bit bitmask holds one bit field per group layer (or,
    without layers, the plain round-robin group number), and it can be purged, so that it
    answers no note while its data is unloaded.
*/
class SynthSoundWithBitmask : public ModulatorSynthSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SynthSoundWithBitmask>;

    ~SynthSoundWithBitmask() override = default;

    /** Stores the group bitmask; sounds that keep it elsewhere as well write it there. */
    virtual void setBitmask (std::uint64_t newMask, bool /*useUndo*/)    { bitmask.store (newMask, std::memory_order_relaxed); }
    std::uint64_t getBitmask() const noexcept                           { return bitmask.load (std::memory_order_relaxed); }

    /** The half-open key range of the sound. */
    virtual juce::Range<int> getNoteRange() const = 0;

    virtual void setPurged (bool shouldBePurged)                        { purged.store (shouldBePurged, std::memory_order_relaxed); }
    bool isPurged() const noexcept                                      { return purged.load (std::memory_order_relaxed); }

protected:
    // Written on the message or loading thread while the audio thread picks sounds by them.
    std::atomic<std::uint64_t> bitmask { 0 };
    std::atomic<bool> purged { false };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SynthSoundWithBitmask)
};

} // namespace kobu
