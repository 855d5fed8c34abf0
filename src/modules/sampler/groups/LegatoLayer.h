#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

#include <map>
#include <vector>

namespace kobu
{

/** Plays recorded legato transitions. Its groups are the notes of its range (group 1 the
    lowest); an interval sample from note A to note B is mapped to key B and carries A's group,
    sustain samples ignore the layer. A key pressed while another key of the range is held
    selects the held note's group, so the note collects the interval from it plus the new
    sustain sample; every voice of the note it leaves fades out, the interval starts in phase
    with the old voice and ends near its last zero crossing, and the sustain sample waits until
    the interval has played.

    The positive zero crossings of every sound are found on the message thread after each
    rebuild (findZeroCrossings()); the audio thread only reads them.
*/
class ComplexGroupManager::LegatoLayer : public ComplexGroupManager::Layer
{
public:
    LegatoLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                 const juce::StringArray& tokens, int flags);
    ~LegatoLayer() override;

    void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept override;
    void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept override;
    void resetState (ComplexGroupManager& m) noexcept override;
    void onRebuild (ComplexGroupManager& m) override;

    /** The positions (from the sample start) where the samples turn from negative to
        non-negative.
    */
    static std::vector<int> findCrossings (const float* samples, int numSamples);

    /** Scans every sound of the sampler and replaces the crossing table. */
    void findZeroCrossings();

    /** Stores the crossings of a sound (as a scan would). */
    void setZeroCrossings (const SynthSoundWithBitmask* sound, std::vector<int> crossings, double sampleRate);

    /** The group of a key, 0 outside the range. */
    uint8_t getGroupForKey (int key) const noexcept
    {
        return juce::isPositiveAndBelow (key, 128) ? keyToGroup[(size_t) key] : (uint8_t) 0;
    }

    /** Rounds to a multiple of 8 (a remainder of 5 to 7 rounds up) within 0 ... 0x3fffffff. */
    static int roundToBlock (int value) noexcept;

    /** Where a transition ends: the first crossing at or after last - 2 x fade x rate. */
    static int getIntervalEnd (const std::vector<int>& crossings, double fadeSeconds, double sampleRate) noexcept;

    const KobuEvent& getCurrentNoteOn() const noexcept  { return currentNoteOn; }
    const KobuEvent& getPreviousNoteOn() const noexcept { return previousNoteOn; }

private:
    struct SoundInfo
    {
        std::vector<int> crossings;
        double sampleRate = 0.0;
    };

    using CrossingMap = std::map<const SynthSoundWithBitmask*, SoundInfo>;

    const SoundInfo* findInfo (const SynthSoundWithBitmask* sound) const noexcept;

    ComplexGroupManager& manager;
    std::unique_ptr<CrossingMap> crossings;
    double fadeTime = 0.05;
    std::array<uint8_t, 128> keyToGroup {};
    bool noteSetEmpty = true;
    KobuEvent currentNoteOn, previousNoteOn;
};

} // namespace kobu
