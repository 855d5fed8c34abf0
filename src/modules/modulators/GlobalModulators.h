#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modules/Chain.h"
#include "modules/modulators/ModulatorBases.h"

#include <array>
#include <bitset>

namespace kobu
{

class EnvelopeData;
class GlobalModulatorContainer;
class SampleLookupTable;

/** The part of a modulator that follows a modulator of a global modulator container, the
    source: one table (with the percentage text), the connection to the source and the
    "UseTable" and "Inverted" switches.

    The connection text is the container's id, ":" and the source's id. A text that cannot be
    resolved yet (the container or the source is restored later) is kept as pending: it is
    saved as it is, retried at each prepareToPlay() and after a whole module tree has been
    loaded.

    Threads: the connection is made on the message, loading or script thread; the references
    that the audio thread reads are replaced under the main controller's AudioLock. A deleted
    container or source reads as not connected.
*/
class GlobalModulator : public LookupTableProcessor,
                        public Chain::Handler::Listener,
                        public GlobalModulationLinks
{
public:
    enum Parameters
    {
        UseTable = 0,
        Inverted,
        numParameters
    };

    /** The kind of source each class reads. */
    enum ModulatorType
    {
        VoiceStart = 0,
        TimeVariant,
        StaticTimeVariant,
        Envelope
    };

    GlobalModulator (MainController* mc, Processor& module);
    ~GlobalModulator() override;

    virtual ModulatorType getModulatorType() const = 0;

    /** A module was added to or removed from the gain chain of a watched container: the views
        that list the sources refresh (an other-change message, type 0). The connection stays.
    */
    virtual void chainChanged();

    /** The attribute index of "UseTable" (2 for the envelope kind). */
    virtual int getAttributeOffset() const                  { return 0; }

    //==============================================================================
    /** Resolves a connection text; true when connected afterwards, and true for the empty
        text (which changes nothing). A text naming no container keeps the old connection.
    */
    bool connectToGlobalModulator (const juce::String& connectionText) override;

    /** The text of the connection made, empty while the container or the source is missing. */
    juce::String getConnectionText() const override;

    /** The connection text of a container and a source, empty when either is missing. */
    static juce::String getItemEntryFor (const Processor* container, const Processor* source);

    /** The text that is saved: that of the connection, else the pending text. */
    juce::String getConnection() const;

    const juce::String& getPendingConnection() const noexcept   { return pendingConnection; }

    /** Retries the pending connection; empties it on success. */
    bool connectPendingGlobalModulation() override;

    bool isConnected() const noexcept;

    GlobalModulatorContainer* getConnectedContainer() const noexcept;
    Processor* getOriginalModulator() const noexcept        { return originalModulator.get(); }

    //==============================================================================
    /** Restores "UseTable", "Inverted", "TableData" and "Connection". */
    void loadFromValueTree (const juce::ValueTree& v);

    /** Stores "UseTable", "Inverted", "TableData" and "Connection". */
    void saveToValueTree (juce::ValueTree& v) const;

    bool isUsingTable() const noexcept                      { return useTable.load(); }
    bool isInverted() const noexcept                        { return inverted.load(); }
    void setUseTable (bool shouldUse) noexcept              { useTable.store (shouldUse); }
    void setInverted (bool shouldInvert) noexcept           { inverted.store (shouldInvert); }

    /** The table's value at x (0 ... 1; the last value from 511/512 on, the first below 0). */
    float lookUp (float x) const noexcept;

    /** Moves the table's display to x. */
    void showTablePosition (float x) noexcept;

    void processorChanged (EventType type, Processor* p) override;

protected:
    void dataObjectLinked (DataType t, int localIndex) override;

private:
    /** Every container of the main synth chain's subtree, collected under the IteratorLock. */
    juce::Array<juce::WeakReference<Processor>> collectContainers() const;

    void updateTablePointer();

    /** The destructor's work: stops watching the containers and lets go of the table, the
        container and the source, whose tables drop this module's value text soon after.
    */
    void disconnect();

    Processor& module;
    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;
    std::atomic<bool> useTable { false }, inverted { false };

    juce::String pendingConnection;
    juce::WeakReference<Processor> connectedContainer, originalModulator;
    juce::Array<juce::WeakReference<Processor>> watchedContainers;
};

//==============================================================================
/** "GlobalVoiceStartModulator": the value a global voice-start modulator produced for the note. */
class GlobalVoiceStartModulator : public BuiltInVoiceStartModulator,
                                  public GlobalModulator
{
public:
    GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalVoiceStartModulator"; }
    juce::String getName() const override                   { return "Global Voice Start Modulator"; }
    juce::String getDescription() const override            { return "A modulator that connects to a global VoiceStartModulator (eg. Velocity)."; }
    ModulatorType getModulatorType() const override         { return VoiceStart; }

    float computeStartValue (const KobuEvent& e) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override              { return 1.0f; }
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

/** "GlobalStaticTimeVariantModulator": the block-start value of a global time-variant
    modulator, fixed when the voice starts.
*/
class GlobalStaticTimeVariantModulator : public BuiltInVoiceStartModulator,
                                         public GlobalModulator
{
public:
    GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalStaticTimeVariantModulator"; }
    juce::String getName() const override                   { return "Global Static Time Variant Modulator"; }
    juce::String getDescription() const override            { return "A voice start modulator that connects to a global TimeVariantModulator (eg. LFO)."; }
    ModulatorType getModulatorType() const override         { return StaticTimeVariant; }

    float computeStartValue (const KobuEvent& e) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override              { return 1.0f; }
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

/** "GlobalTimeVariantModulator": the values of a global time-variant modulator, block by block. */
class GlobalTimeVariantModulator : public BuiltInTimeVariantModulator,
                                   public GlobalModulator
{
public:
    GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalTimeVariantModulator"; }
    juce::String getName() const override                   { return "Global Time Variant Modulator"; }
    juce::String getDescription() const override            { return "A modulator that connects to a global TimeVariantModulator (eg. LFO)."; }
    ModulatorType getModulatorType() const override         { return TimeVariant; }

    void calculateBlock (int startIndex, int numValues) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override              { return 1.0f; }
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

/** "GlobalEnvelopeModulator": the values of a global envelope for the same note: the
    container's slot of the voice's event (slot 0 for a monophonic source). While not
    connected it gives the mode's neutral value and plays from start to stop.
*/
class GlobalEnvelopeModulator : public BuiltInEnvelope,
                                public GlobalModulator
{
public:
    GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalEnvelopeModulator"; }
    juce::String getName() const override                   { return "Global Envelope Modulator"; }
    juce::String getDescription() const override            { return "A modulator that connects to a global EnvelopeModulator (eg. AHDSR)."; }
    ModulatorType getModulatorType() const override         { return Envelope; }
    int getAttributeOffset() const override                 { return 2; }

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startIndex, int numValues) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The container's slot that voice reads: -1 when it reads none. */
    int getSlotForVoice (int voiceIndex) const noexcept;

private:
    /** The source's envelope data (checked against the source), or null. */
    const EnvelopeData* findSourceData() const noexcept;

    float getNeutralOutput() const noexcept;

    std::bitset<256> playingFlags;
    std::array<KobuEvent, 256> eventRecords {};
    mutable int envelopeDataIndex = -1;
};

} // namespace kobu
