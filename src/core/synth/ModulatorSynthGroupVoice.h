#pragma once

#include "core/synth/ModulatorSynthVoice.h"

#include <bitset>

namespace kobu
{

class ModulatorSynth;
class ModulatorSynthGroup;

/** The voice of a synth group.

    A group voice starts voices of the group's children when its note starts, once per unison
    index (with the group's detune, stereo spread and a random start offset), or, in FM mode,
    one voice of the modulator child and the carrier's voices, whose pitch the modulator's
    output drives sample by sample. For every span it renders those child voices, mixes them
    into its own buffer and applies the group's gain modulation and polyphonic effects; the
    synth base then mixes the group voice as any other voice.

    The child voices are kept in sixteen unison slots of eight (unison index u uses slot
    u mod 16). A group voice ends when every child voice that holds it open has ended.

    Everything runs on the audio thread, except the child-list changes, which the group makes
    under the audio lock, and prepareToPlay().
*/
class ModulatorSynthGroupVoice : public ModulatorSynthVoice
{
public:
    /** The number of unison slots and the child voices one slot holds. */
    static constexpr int numUnisonSlots = 16;
    static constexpr int slotCapacity = 8;

    /** The most children of a group. */
    static constexpr int maxNumChildren = 8;

    /** The highest unison index that starts voices. */
    static constexpr int maxUnisonIndex = 255;

    /** The smallest FM buffer; it grows to the prepared block size. */
    static constexpr int minFmBufferSize = 2048;

    /** The factors of one unison index. */
    struct UnisonFactors
    {
        float detuneFactor = 1.0f;
        float gainFactor = 1.0f;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
    };

    explicit ModulatorSynthGroupVoice (ModulatorSynthGroup* group);
    ~ModulatorSynthGroupVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void calculateBlock (int startSample, int numSamples) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() override;
    void checkRelease() override;

    //==============================================================================
    /** The factors of a unison index for a unison amount, detune (semitones) and spread, with
        the detune and spread modulation values.
    */
    static UnisonFactors calculateUnisonFactors (int unisonIndex, int unisonAmount, double detune, float spread,
                                                 float detuneModValue, float spreadModValue) noexcept;

    //==============================================================================
    // Child list (the group calls these under the audio lock)

    /** Appends a child, inactive. */
    void addChild (ModulatorSynth* child) noexcept;

    /** Resets every child voice of the slots, empties them and takes the child off the list. */
    void removeChild (ModulatorSynth* child) noexcept;

    /** Resets every child voice of the slots and empties them and the child list. */
    void clearChildren() noexcept;

    /** Flags every child voice of the slots for the kill fade. */
    void killChildVoices() noexcept;

    //==============================================================================
    /** The child voices in the slots. */
    int getNumChildVoices() const noexcept;

    /** True when the child's entry in the child list is active for the current note. */
    bool isChildActive (const ModulatorSynth* child) const noexcept;

    int getNumChildren() const noexcept                         { return numChildren; }

    /** The FM buffer's length: the longest span this voice renders in FM mode. */
    int getFmBufferSize() const noexcept                        { return fmBufferSize; }

private:
    struct ChildEntry
    {
        ModulatorSynth* child = nullptr;
        bool active = false;
    };

    struct SlotEntry
    {
        ModulatorSynthVoice* voice = nullptr;
        int unisonIndex = 0;
    };

    struct Slot
    {
        SlotEntry entries[slotCapacity];
        int count = 0;
    };

    void startChildVoice (ModulatorSynth* child, int unisonIndex, bool isModulator);
    void renderChildVoices (ModulatorSynth* child, int unisonIndex, int startSample, int numSamples, const float* groupPitch);
    void renderCarrierVoices (ModulatorSynth* carrier, ModulatorSynth* modulator, int unisonIndex, int startSample,
                              int numSamples, const float* groupPitch);
    void renderModulatorVoice (ModulatorSynth* modulator, int startSample, int numSamples, const float* groupPitch);

    /** Mixes a rendered child voice into this voice's buffer with the unison copy's gains. */
    void mixChildVoice (ModulatorSynthVoice* v, int startSample, int numSamples, float left, float right, bool mono) noexcept;

    /** Removes the entry at an index of a slot (the others keep their order). */
    void removeFromSlot (Slot& slot, int index) noexcept;

    /** Renders a child voice and mixes it in; a voice that ended leaves its slot (false then:
        the entry at the index is the next one).
    */
    bool renderChildVoice (ModulatorSynthVoice* v, Slot& slot, int index, int startSample, int numSamples,
                           float left, float right, bool mono) noexcept;

    /** True while the child voice still plays the note this voice started it with. */
    bool isStillOurs (ModulatorSynthVoice* v) const noexcept;

    void resetSlots() noexcept;
    void setAliveBit (ModulatorSynthVoice* v, bool shouldBeSet) noexcept;
    ModulatorSynth* getChild (int oneBasedIndex) const noexcept;

    ModulatorSynthGroup& group;

    ChildEntry children[maxNumChildren];
    int numChildren = 0;

    Slot slots[numUnisonSlots];
    std::bitset<256> aliveMask;
    ModulatorSynthVoice* modulatorVoice = nullptr;

    /** The id of the note whose child voices the slots hold. The synth base's reset clears
        this voice's own event before the slots are let go, so the slots keep it themselves.
    */
    uint16_t slotEventId = 0;

    int unisonAmount = 1;
    bool fmMode = false;
    float detuneModValue = 1.0f;
    float spreadModValue = 1.0f;

    juce::Random random;
    juce::HeapBlock<float> fmBuffer;
    int fmBufferSize = 0;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthGroupVoice)
};

} // namespace kobu
