#pragma once

#include "core/synth/ModulatorSynthSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace kobu
{

class Processor;

class ScriptableGroupManager;
class StreamingSamplerSound;

namespace PoolHelpers { class Reference; }

/** The interface through which scripts drive a sampler module: its sample map, its sounds
    and their properties, its round-robin groups, microphone positions and playback options.

    The sampler mixes it in; the script API reaches the module through it, so that script code
    needs no sampler header. Sounds travel as the synth's sound type and are handed back to the
    sampler, which works only on its own sounds.

    Every operation that replaces the map or touches streaming data runs as a job with the
    voices killed (at once on the sample-loading thread, else handed there); the call returns
    first. The interface is never destroyed through itself.

    @code
    if (auto* s = dynamic_cast<ScriptableSampler*> (module))
        s->loadSampleMapAsync (reference);
    @endcode
*/
class ScriptableSampler
{
public:
    using SoundList = juce::Array<ModulatorSynthSound::Ptr>;

    //==============================================================================
    // Sample maps

    /** Replaces the map with the one the reference names (nothing when it is loaded already). */
    virtual void loadSampleMapAsync (const PoolHelpers::Reference& reference) = 0;

    /** Replaces the map with a "samplemap" tree; with refreshPreload the sounds are preloaded
        again and the memory use recounted afterwards.
    */
    virtual void loadSampleMapTreeAsync (const juce::ValueTree& tree, bool refreshPreload) = 0;

    /** Empties the map (its listeners hear of it asynchronously). */
    virtual void clearSampleMapAsync() = 0;

    /** Loads the current pooled sample map again (a map kept only in the module's state has
        no reference and stays as it is).
    */
    virtual void reloadSampleMap() = 0;

    /** The "ID" of the loaded map; empty when none is loaded. */
    virtual juce::String getCurrentSampleMapId() const = 0;

    /** The live tree of the loaded map. */
    virtual juce::ValueTree getSampleMapTree() const = 0;

    /** Imports an SFZ file as a "samplemap" tree; a parse error fails with its text. */
    virtual juce::Result importSfzFile (const juce::File& file, juce::ValueTree& result) = 0;

    /** A reader from the sample pool's audio formats, or null. */
    virtual std::unique_ptr<juce::AudioFormatReader> createSampleReader (const juce::File& file) = 0;

    //==============================================================================
    // Sounds

    /** The sounds in list order; empty while another thread writes the list. */
    virtual SoundList getSamplerSounds() const = 0;

    /** The sound at the index of the sound list, or null. */
    virtual ModulatorSynthSound::Ptr getSamplerSoundAt (int index) const = 0;

    /** The 25 sample-property ids that scripts address by index. */
    virtual juce::Array<juce::Identifier> getSamplePropertyIds() const = 0;

    /** A sample property of one of this sampler's sounds; void for other sounds. */
    virtual juce::var getSoundProperty (const ModulatorSynthSound* sound, const juce::Identifier& id) const = 0;

    /** The display text of a sample property ("FileName": the file's name as shown). */
    virtual juce::String getSoundPropertyAsText (const ModulatorSynthSound* sound, const juce::Identifier& id) const = 0;

    /** Writes a sample property on the calling thread, through the sound's undo manager when
        asked.
    */
    virtual void setSoundProperty (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& value,
                                   bool useUndo = false) = 0;

    /** The allowed range of a property, given the sound's other properties. */
    virtual juce::Range<int> getSoundPropertyRange (const ModulatorSynthSound* sound, const juce::Identifier& id) const = 0;

    /** The streaming sounds of a sound, one per microphone position. */
    virtual juce::Array<StreamingSamplerSound*> getMicrophoneSounds (const ModulatorSynthSound* sound) const = 0;

    /** Appends a copy of the sound's tree to the map, at once on the calling thread and through
        the controller's undo manager, and gives the sampler's last sound afterwards (the copy).
        The caller has killed the voices first. Null on the audio thread, or on a thread that
        may not take the SampleLock now.
    */
    virtual ModulatorSynthSound::Ptr duplicateSound (const ModulatorSynthSound* sound) = 0;

    /** The audio formats of the sample pool. */
    virtual juce::AudioFormatManager* getSampleFormats() = 0;

    /** A reader of the whole audio of one of the sound's microphones (its part of a monolith,
        or its own file); null when none opens.
    */
    virtual std::unique_ptr<juce::AudioFormatReader> createMicrophoneReader (const ModulatorSynthSound* sound, int micIndex) = 0;

    /** Runs the job with the voices killed: at once where the calling thread may, else on the
        sample-loading thread. True when it ran at once.
    */
    virtual bool runWithVoicesKilled (std::function<void()> job) = 0;

    /** Writes the property on every listed sound: at once, or after a pending preload. */
    virtual void setSoundPropertyForSounds (const SoundList& sounds, const juce::Identifier& id, const juce::var& value) = 0;

    /** Writes the property on every sound of the sampler once the sound list can be read:
        at once when no other thread writes it, otherwise as a job after the writer.
    */
    virtual void setSoundPropertyForAllSounds (const juce::Identifier& id, const juce::var& value) = 0;

    /** Changes a selection by a file-name pattern ("add:", "sub:", parts joined with "&").
        A search that passes the bound of pattern searches fails the result with the error
        that names the expression and leaves the selection as it was.
    */
    virtual juce::Result selectSoundsByPattern (const juce::String& pattern, SoundList& selection) const = 0;

    /** Purges exactly the listed sounds of the sampler and loads every other one again, with
        the voices killed; then preloads and recounts the memory.
    */
    virtual void purgeSoundsAsync (const SoundList& soundsToPurge) = 0;

    /** True when a sound answers the note. */
    virtual bool isNoteNumberMapped (int noteNumber) const = 0;

    //==============================================================================
    // Groups

    virtual void setUseRoundRobin (bool shouldUse) = 0;
    virtual bool isUsingRoundRobin() const = 0;
    virtual int getNumRoundRobinGroups() const = 0;

    /** The active group of the current selection. */
    virtual int getActiveGroup() const = 0;
    virtual void setActiveGroupValue (int group) = 0;

    /** The active group kept for the event, or the current one. */
    virtual int getActiveGroupForEventId (int eventId) const = 0;

    /** Keeps a single group for the event's note-on (audio thread). */
    virtual void setActiveGroupForEvent (int eventId, int group) = 0;

    /** Enables or disables one group (-1 all) for the current choice or one event's. */
    virtual void setMultiGroupIndex (int eventId, int groupValue, bool enabled) = 0;

    /** Enables the groups whose entry of the list (one value per group, from group 0) is set
        (not -1) and disables the others, for the current choice or one event's; the enabled
        count becomes numSetValues. Audio thread: nothing allocates.
    */
    virtual void setMultiGroupFromList (int eventId, const int32_t* values, int numValues, int numSetValues) = 0;

    /** Sets the gain of a group (-1 the active one); decibels below -99 are silence. */
    virtual void setGroupVolume (int group, int gainDecibels) = 0;

    /** The highest group at the key and velocity; -1 outside 0 ... 127. */
    virtual int getRoundRobinMapEntry (int noteNumber, int velocity) const = 0;
    virtual void refreshRoundRobinMap() = 0;

    virtual void setSortByGroup (bool shouldSort) = 0;

    //==============================================================================
    // Microphone positions

    virtual int getNumMicrophones() const = 0;
    virtual juce::String getMicrophoneName (int index) const = 0;
    virtual bool isMicrophonePurged (int index) const = 0;
    virtual void purgeMicrophone (int index, bool shouldBePurged) = 0;
    virtual bool isUsingStaticMatrix() const = 0;
    virtual void setUseStaticMatrix (bool shouldUse) = 0;

    //==============================================================================
    // Playback options

    /** Release start for every voice (event id -1) or the voice of one event. */
    virtual bool setAllowReleaseStart (int eventId, bool allowed) = 0;

    virtual void setTimestretchRatioValue (double ratio) = 0;
    virtual double getTimestretchRatioValue() const = 0;
    virtual void setTimestretchOptionsFromJSON (const juce::var& options) = 0;
    virtual juce::var getTimestretchOptionsAsJSON() const = 0;
    virtual juce::var getReleaseStartOptionsAsJSON() const = 0;
    virtual void setReleaseStartOptionsFromJSON (const juce::var& options) = 0;

    /** Tells the sampler's views and the sample pool to refresh. */
    virtual void refreshSamplerInterface() = 0;

    /** The module itself. */
    virtual Processor* asSamplerProcessor() = 0;

    /** The layered group logic of the sampler, null while it uses none. */
    virtual ScriptableGroupManager* getScriptableGroupManager() const     { return nullptr; }

    //==============================================================================
    // Notifications of the sample map

    /** Hears what happens to the sampler's sample map, on the message thread: the sampler
        forwards the calls of its map's own listeners. Kept by weak reference.
    */
    class SampleMapObserver
    {
    public:
        virtual ~SampleMapObserver()                                    { masterReference.clear(); }

        /** A map was loaded, read from a tree or cleared: the text of its pool reference,
            empty when it has none.
        */
        virtual void onSampleMapChange (const juce::String& referenceText) = 0;

        /** A property of a sound changed (the sampler's own sound). */
        virtual void onSamplePropertyChange (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& newValue) = 0;

        /** Sounds were added or removed. */
        virtual void onSampleCountChange() = 0;

        /** The map says it was cleared. */
        virtual void onSampleMapCleared() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SampleMapObserver)
    };

    /** Starts and stops forwarding the map's notifications to the observer (a second add of
        the same observer changes nothing). Message thread or the script thread.
    */
    virtual void addSampleMapObserver (SampleMapObserver* observer) = 0;
    virtual void removeSampleMapObserver (SampleMapObserver* observer) = 0;

    /** The text of the loaded map's pool reference; empty when it has none. */
    virtual juce::String getSampleMapReferenceText() const = 0;

    /** The number of sounds in the map. */
    virtual int getNumSamplerSounds() const = 0;

protected:
    ScriptableSampler() = default;
    virtual ~ScriptableSampler() = default;
};

} // namespace kobu
