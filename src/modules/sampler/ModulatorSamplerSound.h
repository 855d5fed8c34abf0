#pragma once

#include "core/synth/SamplePropertyHolder.h"
#include "frontend/controller/ControlledObject.h"
#include "modules/sampler/SynthSoundWithBitmask.h"
#include "streaming/loader/MavoMonolithInfo.h"
#include "streaming/loader/StreamingSamplerSound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>

namespace kobu
{

class ModulatorSamplerSoundPool;
class Processor;

/**
    One sample of a sample map as the sampler plays it: the "sample" tree of the map together
    with one streaming sound per microphone position, the key and velocity ranges, the gain,
    balance and pitch factors, the normalisation gain and the group bitmask.

    The tree is the only stored state. Every edit is written into the tree (setSampleProperty(),
    clamped to the property's range) and reaches the sound through the sample map's tree
    listener: updateInternalData() for the light properties, applyToStreamingSounds() for the
    ranges, loops and states that rebuild the streaming sounds' buffers, which only runs while
    the sampler's voices are killed.

    Streaming sounds are shared through the sound pool: two samples naming one file (or one
    sample of one monolith microphone) play from one streaming sound. The sample tree receives
    "Duplicate" = true when its streaming sound was shared. A "FileName" that names no file
    (a plain "Kick.wav" rather than "{PROJECT_FOLDER}Kick.wav" or an absolute path) is never
    shared: its sound stays missing under that name, and the console says so.

    Voices read the gain and the pitch factor atomically; the other fields are plain and only
    change while no voice plays the sound.

    Up to three envelope tables (gain, pitch, low-pass) shape the sound over the length of its
    sample; each exists while its property ("GainTable", "PitchTable", "LowPassTable") holds
    text. Voices reach them through getEnvelopeTable(); a table that goes is unhooked first
    and deleted only where no block renders.
*/
class ModulatorSamplerSound : public SynthSoundWithBitmask,
                              public ControlledObject,
                              public SamplePropertyHolder
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>;

    class EnvelopeTable;

    /** Where a new sound takes its streaming sounds from. */
    struct Context
    {
        /** The pool that shares streaming sounds; without one every sound is new. */
        ModulatorSamplerSoundPool* pool = nullptr;

        /** The monolith of a monolith map; null for a map of single files. */
        MavoMonolithInfo::Ptr monolith;

        /** The release-start options of the map, shared by its sounds (may be null). */
        StreamingSamplerSound::ReleaseStartOptions::Ptr releaseStartOptions;

        /** The sampler on whose behalf range changes run with its voices killed; without one
            they are applied at once.
        */
        Processor* sampler = nullptr;

        /** True when the creator preloads the sound's samples itself right after (a sample
            map at the sampler's preload size): the sound then does not read them first at
            the size it had.
        */
        bool preloadFollows = false;
    };

    /** Creates the streaming sounds of the tree (one per child tree of a multi-microphone
        sample, else one for the tree itself) and applies every property of the tree at once.
    */
    ModulatorSamplerSound (MainController* mc, const juce::ValueTree& sampleTree, const Context& context);
    ~ModulatorSamplerSound() override;

    //==============================================================================
    // Note matching

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override                            { return true; }
    bool appliesToVelocity (int velocity) override;

    /** The velocities the sound plays, one bit each (set from "LoVel" and "HiVel"). */
    const juce::BigInteger& getVelocityRange() const noexcept       { return velocityRange; }
    juce::Range<int> getNoteRange() const override;

    /** Stores the mask and writes it as "RRGroup". */
    void setBitmask (std::uint64_t newMask, bool useUndo) override;

    /** Passes a changed purge state on to every microphone. */
    void setPurged (bool shouldBePurged) override;

    /** Reverses (or restores) the playback of every microphone and reloads its buffers. */
    void setReversed (bool shouldBeReversed);
    bool isReversed() const noexcept                                { return reversed; }

    /** Looks again for the single files that were missing; a sound with a missing file
        answers no note.
    */
    void recheckMissingFiles();
    bool allFilesExist() const noexcept                             { return filesExist; }

    /** 2 ^ ((HiKey - Root) / 12): how far above its root the sound plays at most. */
    double getHighestPitchRatio() const;

    //==============================================================================
    // Properties

    /** The 25 sample properties in their fixed order (the order scripts address them by). */
    static juce::Array<juce::Identifier> getPropertyIdList();

    /** The value of a property: the tree's, or its default when the tree lacks it. */
    juce::var getSampleProperty (const juce::Identifier& id) const override;

    /** The range a new value of the property is clamped to. */
    juce::Range<int> getPropertyRange (const juce::Identifier& id) const override;

    /** The integer value, with absent sample positions read as the ends they default to. */
    int getPropertyValueWithDefault (const juce::Identifier& id) const;

    /** Writes a property into the tree (clamped, with the cascade of dependent positions for
        the sample range), through the controller's undo manager when asked.
    */
    void setSampleProperty (const juce::Identifier& id, const juce::var& newValue, bool useUndo) override;

    /** The text that editors and scripts show for a property. */
    juce::String getPropertyAsText (const juce::Identifier& id) const override;

    /** Applies a changed property to the sound (the sample map calls it for every property
        that does not rebuild buffers; during creation for all of them).
    */
    void updateInternalData (const juce::Identifier& id, const juce::var& newValue);

    /** Applies a sample range, loop, release start or state to every microphone. Only while
        no voice plays the sound.
    */
    void applyToStreamingSounds (const juce::Identifier& id, int value);

    /** Passes the map's cross-fade gamma on to every microphone; a microphone whose loop has a
        cross-fade rebuilds it when the gamma changed.
    */
    void setCrossfadeGamma (float newGamma);

    /** True for the nine properties that rebuild the streaming sounds' buffers. */
    static bool isHeavyweightProperty (const juce::Identifier& id);

    /** Works out the normalisation gain from the peak of the sample range, and writes it as
        "NormalizedPeak".
    */
    void computeNormalizationGain();

    /** A reader of the whole audio of one microphone: its part of the monolith's channel file
        for a sound inside a monolith, else a reader of its own file; null when none opens.
    */
    std::unique_ptr<juce::AudioFormatReader> createReaderForMicrophone (int micIndex) const;

    //==============================================================================
    // What voices read

    float getGain() const noexcept                                  { return gain.load(); }
    double getPitchFactor() const noexcept                          { return pitchFactor.load(); }
    float getBalance (bool left) const noexcept                     { return left ? leftBalanceGain : rightBalanceGain; }
    float getNormalizedPeak() const noexcept                        { return isNormalized ? normalizationGain : 1.0f; }
    bool isNormalizedEnabled() const noexcept                       { return isNormalized; }
    int getRootNote() const noexcept                                { return rootNote; }
    double getNumQuarters() const noexcept                          { return numQuarters; }
    int getVelocityXFade (bool upper) const noexcept                { return upper ? upperVelocityXFade : lowerVelocityXFade; }

    int getNumMultiMicSamples() const noexcept                      { return soundArray.size(); }
    StreamingSamplerSound* getReferenceToSound (int micIndex = 0) const noexcept { return soundArray[micIndex].get(); }
    StreamingSamplerSound* getFirstMicrophoneSound() const noexcept override      { return getReferenceToSound (0); }
    bool isMultiMicSound() const noexcept                           { return isMultiMic; }

    /** Set by the sampler when it deletes its sounds: queued range changes skip the sound. */
    void setRemoved() noexcept                                      { removed = true; }
    bool isRemoved() const noexcept                                 { return removed; }

    /** The microphones purged because their position is switched off. */
    juce::BigInteger& getPurgedChannels() noexcept                  { return purgedChannels; }

    /** The envelope table of a type (EnvelopeTable::Type), or null. Voices call it. */
    EnvelopeTable* getEnvelopeTable (int type) const noexcept
    {
        return juce::isPositiveAndBelow (type, numEnvelopeTypes) ? envelopeTables[(size_t) type].load() : nullptr;
    }

    juce::ValueTree getData() const noexcept                        { return data; }
    MavoMonolithInfo* getMonolith() const noexcept                  { return monolith.get(); }

private:
    void addStreamingSoundForFile (const juce::ValueTree& fileTree);
    void reloadMicBuffers (StreamingSamplerSound& mic);
    int getFirstMicLength() const;
    int getIntProperty (const juce::Identifier& id) const       { return (int) getSampleProperty (id); }
    void loadEntireSampleIfMaxPitch();

    /** Creates, refreshes or deletes the table of a type for the property's new text. */
    void updateEnvelopeTable (int type, const juce::String& text);

    /** Unhooks the table of a type and deletes it where no block renders. */
    void deleteEnvelopeTable (int type);

    static constexpr int numEnvelopeTypes = 3;
    std::array<std::atomic<EnvelopeTable*>, numEnvelopeTypes> envelopeTables {};

    juce::ValueTree data;
    juce::UndoManager* undoManager = nullptr;
    juce::WeakReference<ModulatorSamplerSoundPool> pool;
    MavoMonolithInfo::Ptr monolith;
    juce::WeakReference<Processor> sampler;

    float normalizationGain = -1.0f;
    bool isNormalized = false;
    bool purgedState = false;
    bool reversed = false;
    double numQuarters = 0.0;
    int upperVelocityXFade = 0, lowerVelocityXFade = 0;
    int rootNote = 0;
    juce::BigInteger velocityRange, midiNotes;
    std::atomic<float> gain { 1.0f };
    std::atomic<double> pitchFactor { 1.0 };
    float leftBalanceGain = 1.0f, rightBalanceGain = 1.0f;
    float crossfadeGamma = 1.0f;
    juce::BigInteger purgedChannels;
    bool filesExist = true;
    bool isMultiMic = false;
    bool removed = false;

    juce::ReferenceCountedArray<StreamingSamplerSound> soundArray;
    juce::Array<juce::File> micFiles;
    bool enableAsyncPropertyChange = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSamplerSound)
    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSound)
};

} // namespace kobu
