#pragma once

#include "core/synth/ScriptableSampler.h"
#include "scripting/api/PlaceholderApiObject.h"

#include <limits>

namespace kobu
{
class Processor;
class MainController;
}

namespace kobu::ScriptingApi
{

/** The script object "Sampler": drives one sampler module.

    A script MIDI processor makes one per compile, with its sound generator when that is a
    sampler and with none otherwise; `Synth.getSampler` and the sound-generator handle's
    `asSampler` make further ones. The object holds the sampler weakly and reaches it through
    the ScriptableSampler interface; every method checks first that the sampler still exists
    and, when it does not, ends quietly with its failure result.

    The constants are the sample-property indexes from 1 on ("FileName" 1 ... "NumQuarters"
    24; "ID", index 0, has none), which the property methods take:

    @code
    Sampler.selectSounds ("Piano_C3");
    Sampler.setSoundPropertyForSelection (Sampler.Volume, -6);
    @endcode

    selectSounds() and createSelection() take a regular expression over the file names (see
    selectSoundsByPattern()); a search that passes the bound of pattern searches is the script
    error that names the expression, as in every script method that takes a pattern, and
    changes no selection.

    Work that replaces the map runs with the voices killed on the sample-loading thread; the
    script call returns first, and until the job ran getCurrentSampleMapId() still names the
    previous map.
*/
class Sampler : public PlaceholderApiObject
{
public:
    Sampler (ProcessorWithScriptingContent* processor, Processor* soundGenerator);
    ~Sampler() override;

    juce::Identifier getObjectName() const override;
    bool objectDeleted() const override;
    bool objectExists() const override;

    /** The sampler, or null when the sound generator is none or is gone. */
    Processor* getSampler() const noexcept;

    /** True for a module that scripts can drive as a sampler. */
    static bool isSampler (const Processor* p);

    /** The 25 sample-property ids, by property index. */
    static const juce::Array<juce::Identifier>& getPropertyIds();

    //==============================================================================
    // Sample maps

    void loadSampleMap (const juce::String& reference);
    juce::String getCurrentSampleMapId() const;
    juce::var getSampleMapList() const;
    bool clearSampleMap();
    void loadSampleMapFromJSON (const juce::var& list);
    void loadSampleMapFromBase64 (const juce::String& text);
    juce::String getSampleMapAsBase64() const;
    juce::var loadSfzFile (const juce::var& file);
    bool saveCurrentSampleMap (const juce::String& name);
    juce::var parseSampleFile (const juce::var& file) const;
    juce::String getAudioWaveformContentAsBase64 (const juce::var& data) const;

    /** The sample description of one audio file: its loop, key, velocity and root metadata
        and its reference as "FileName"; void without a sampler, for a relative path or for a
        file that no reader opens.
    */
    static juce::var parseSampleFile (ScriptableSampler* sampler, MainController* mc, const juce::var& file);

    /** The loop, key, velocity and root properties that an audio reader's metadata gives
        ("MetaDataSource" "WAV" or "AIFF"), as integers, in the sample-map order; an object
        without properties for any other source.
    */
    static juce::var describeSampleMetadata (const juce::StringPairArray& metadata);

    /** A "samplemap" tree ("ID" "CustomJSON") with one "sample" child per array element,
        completed with the default ranges; invalid when the argument is no array.
    */
    static juce::ValueTree createSampleMapTreeFromJSON (const juce::var& list);

    /** The map as zstd-compressed value-tree data in JUCE's Base64 form. */
    static juce::String encodeSampleMap (const juce::ValueTree& map);

    /** Reads what encodeSampleMap() wrote; an invalid tree for any other text. */
    static juce::ValueTree decodeSampleMap (const juce::String& text);

    //==============================================================================
    // Sounds

    void selectSounds (const juce::String& pattern);
    int getNumSelectedSounds() const;
    void setSoundPropertyForSelection (int propertyIndex, const juce::var& value);
    void setSoundPropertyForAllSamples (int propertyIndex, const juce::var& value);
    juce::var getSoundProperty (int propertyIndex, int soundIndex) const;
    void setSoundProperty (int soundIndex, int propertyIndex, const juce::var& value);
    void purgeSampleSelection (const juce::var& sounds);
    juce::var loadSampleForAnalysis (int soundIndex) const;
    juce::var createSelection (const juce::String& pattern) const;
    juce::var createSelectionFromIndexes (const juce::var& indexes) const;
    juce::var createSelectionWithFilter (const juce::var& filter) const;
    juce::var createListFromScriptSelection() const;

    //==============================================================================
    // Groups, microphones, attributes and options

    void enableRoundRobin (bool shouldUse);
    void setActiveGroup (int group)                                 { setActiveGroupForEventId (-1, group); }
    int getActiveRRGroup() const                                    { return getActiveRRGroupForEventId (-1); }
    void setActiveGroupForEventId (int eventId, int group);
    int getActiveRRGroupForEventId (int eventId) const;
    void setMultiGroupIndexForEventId (int eventId, const juce::var& groups, bool enabled);
    void setRRGroupVolume (int group, int gainDecibels);
    int getRRGroupsForMessage (int noteNumber, int velocity) const;
    void refreshRRMap();
    void purgeMicPosition (const juce::String& name, bool shouldBePurged);
    juce::String getMicPositionName (int index) const;
    int getNumMicPositions() const;
    bool isMicPositionPurged (int index) const;
    void refreshInterface();
    int getNumAttributes() const;
    juce::var getAttribute (int index) const;
    juce::String getAttributeId (int index) const;
    int getAttributeIndex (const juce::String& name) const;
    void setAttribute (int index, float value);
    bool isNoteNumberMapped (int noteNumber) const;
    void setUseStaticMatrix (bool shouldUse);
    void setSortByRRGroup (bool shouldSort);
    bool setAllowReleaseStart (int eventId, bool allowed);
    void setTimestretchRatio (double ratio);
    void setTimestretchOptions (const juce::var& options);
    juce::var getTimestretchOptions() const;
    juce::var getReleaseStartOptions() const;
    void setReleaseStartOptions (const juce::var& options);

    /** A new "ComplexGroupManager" object for the sampler's group logic (void when the module
        is gone).
    */
    juce::var getComplexGroupManager() const;

    /** The last diagnostic a method formed (they are not shown as script errors). */
    juce::String getLastDiagnostic() const;

private:
    ScriptableSampler* getTarget() const noexcept;

    /** The sampler, or null after keeping the diagnostic (a constant text: no allocation). */
    ScriptableSampler* getTargetOrDiagnose (const char* text) const noexcept;
    MainController* getMainController() const noexcept;
    juce::Identifier getPropertyId (int index) const;

    /** Keeps a diagnostic for getLastDiagnostic(); the method then ends as documented. The
        forms with a constant text (and a number put before it) allocate nothing: note
        callbacks call the group methods on the audio thread.
    */
    void diagnose (const char* text, int number = noNumber) const noexcept
    {
        diagnosticText = text;
        diagnosticNumber = number;
    }

    void diagnose (const juce::String& text) const
    {
        diagnosticDetail = text;
        diagnosticText = nullptr;
    }

    static constexpr int noNumber = std::numeric_limits<int>::min();

    bool isRoundRobinOff (const ScriptableSampler& s) const;

    /** A new "Sample" object for the sound (which may be null). */
    juce::var makeSample (ModulatorSynthSound::Ptr sound) const;

    juce::WeakReference<Processor> sampler;
    ScriptableSampler::SoundList soundSelection;
    mutable const char* diagnosticText = nullptr;
    mutable int diagnosticNumber = noNumber;
    mutable juce::String diagnosticDetail;

    JUCE_DECLARE_NON_COPYABLE (Sampler)
};

} // namespace kobu::ScriptingApi
