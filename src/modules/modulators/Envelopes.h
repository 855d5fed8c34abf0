#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "modules/modulators/ModulatorBases.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/dsp/AhdsrBase.h"

namespace vantra::core { template <int NV> class matrix_mod; }

namespace kobu
{

/** "AHDSR": an attack-hold-decay-sustain-release envelope with five voice-start chains. Its
    levels are stored as gains and read in decibels. Its settings are the AHDSR engine that
    the envelope nodes share, so both compute their stages alike.
*/
class AhdsrEnvelope : public BuiltInEnvelope
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve,
        DecayCurve,
        EcoMode,
        numParameters
    };

    /** The property-object kind of the AHDSR display buffer. */
    static constexpr int displayPropertyKind = vantra::envelope::pimpl::ahdsr_base::displayPropertyType;

    AhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~AhdsrEnvelope() override;

    juce::Identifier getType() const override               { return "AHDSR"; }
    juce::String getDescription() const override            { return "AHDSR Envelope"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    int getNumChildProcessors() const override              { return chains.size(); }
    int getNumInternalChains() const override               { return chains.size(); }
    Processor* getChildProcessor (int index) override       { return chains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return chains.getChain (index); }

    const vantra::envelope::pimpl::ahdsr_base& getSettings() const noexcept { return settings; }
    SimpleRingBuffer* getDisplayBuffer() const noexcept     { return displayBuffer.get(); }

    /** The display values (indexes 2 onward, as read), copied into the engine when an
        attribute changes; the display buffer's property object shows them.
    */
    const float* getDisplayValues() const noexcept          { return settings.displayValues; }

private:
    void updateDisplayValues();
    void updateHoldLength();

    vantra::envelope::pimpl::ahdsr_base settings;
    SimpleRingBuffer::Ptr displayBuffer;
    ModulatorChainList chains;

    static_assert ((int) numParameters - (int) numEnvelopeAttributes == vantra::envelope::pimpl::ahdsr_base::numDisplayValues,
                   "one display value per attribute from Attack on");
};

//==============================================================================
/** "TableEnvelope": attack and release shapes drawn in two tables, with voice-start chains for
    both times.
*/
class TableEnvelope : public BuiltInEnvelope,
                      public LookupTableProcessor
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        Release,
        numParameters
    };

    enum InternalChains
    {
        AttackChain = 0,
        ReleaseChain,
        numInternalChains
    };

    TableEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~TableEnvelope() override;

    juce::Identifier getType() const override               { return "TableEnvelope"; }
    juce::String getDescription() const override            { return "Table Envelope"; }

    void setInternalAttribute (int index, float newValue) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    int getNumChildProcessors() const override              { return numInternalChains; }
    int getNumInternalChains() const override               { return numInternalChains; }
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;

    /** Refreshes the tables' time texts. */
    void updateTables();

private:
    std::unique_ptr<ModulatorChain> attackChain, releaseChain;
};

//==============================================================================
/** "MPEModulator": the value of an MPE gesture of the voice's note. */
class MPEModulator : public BuiltInEnvelope,
                     public LookupTableProcessor
{
public:
    enum Parameters
    {
        GestureCC = numEnvelopeAttributes,
        SmoothingTime,
        DefaultValue,
        SmoothedIntensity,
        numParameters
    };

    MPEModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "MPEModulator"; }
    juce::String getDescription() const override            { return "MPE Modulator"; }

    /** The class default of "DefaultValue" for a gesture in a mode. */
    static float getDefaultValueForGesture (int gesture, Modulation::Mode m);
};

//==============================================================================
/** "VantraVoiceKiller": ends a voice when the node network of its sound generator says so.
    It is always a gain modulator.

    300 ms after it is made (when the module tree around it stands) it looks for the sound
    generator that runs its networks, once, on the message thread; a killer deleted before
    then does nothing. It belongs in the gain chain of its sound generator: anywhere else it
    gives up for good. In the gain chain it is to become the voice resetter of the networks
    its sound generator hosts; no sound generator hosts networks yet, so there it stays
    unattached.
*/
class VantraVoiceKiller : public BuiltInEnvelope
{
public:
    VantraVoiceKiller (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "VantraVoiceKiller"; }
    juce::String getDescription() const override            { return "Vantra Voice Killer"; }

    /** The delayed look-up (see the class); nothing once the killer is attached or gave up. */
    void attachToNetworkHolder();

    /** True once the killer is attached, or gave up because it sits in the wrong chain. */
    bool isAttached() const noexcept                        { return attached; }

    /** The delay of the look-up after construction. */
    static constexpr int attachDelayMilliseconds = 300;

private:
    bool attached = false;
};

//==============================================================================
/** "EventDataEnvelope": a value that scripts attach to an event, smoothed per voice. */
class EventDataEnvelope : public BuiltInEnvelope
{
public:
    enum Parameters
    {
        SlotIndex = numEnvelopeAttributes,
        DefaultValue,
        SmoothingTime,
        numParameters
    };

    EventDataEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "EventDataEnvelope"; }
    juce::String getDescription() const override            { return "EventData Envelope"; }
};

//==============================================================================
/** "MatrixModulator": the target side of the modulation matrix, with the ranges in which its
    target is modulated.

    Its engine is the node graph's 256-voice matrix node: prepared at the control rate, told
    of the voices' note-ons, and asked for each voice's combined values. While no global
    modulator source has connected to the engine, the modulator computes the neutral value.
*/
class MatrixModulator : public BuiltInEnvelope,
                        public brel::ExternalDataHolder,
                        public Chain::Handler::Listener
{
public:
    enum Parameters
    {
        Value = numEnvelopeAttributes,
        SmoothingTime,
        numParameters
    };

    /** The settings of the matrix target. */
    struct TargetData
    {
        juce::String textMode { "NormalizedPercentage" };
        juce::NormalisableRange<double> inputRange { 0.0, 1.0 };
        juce::NormalisableRange<double> outputRange { 0.0, 1.0 };
        bool inputIsPlainRange = true;
        bool outputIsPlainRange = true;
    };

    MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MatrixModulator() override;

    juce::Identifier getType() const override               { return "MatrixModulator"; }
    juce::String getDescription() const override            { return "Matrix Modulator"; }

    float getDefaultValue (int index) const override;

    const TargetData& getTargetData() const noexcept        { return targetData; }
    juce::ValueTree getValueRangeTree() const               { return valueRange; }

    // The matrix modulator owns no complex data of its own.
    int getNumDataObjects (DataType) const override         { return 0; }
    Table* getTable (int) override                          { return nullptr; }
    SliderPackData* getSliderPack (int) override            { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override    { return nullptr; }
    FilterDataObject* getFilterData (int) override          { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override       { return nullptr; }
    bool isDataHolderActive() const override                { return false; }

    void processorChanged (EventType, Processor*) override  {}

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;
    void calculateBlock (int startIndex, int numValues) override;

    /** The matrix engine (the connection's sources, intensities and mode are set on it). */
    vantra::core::matrix_mod<256>& getEngine() noexcept     { return *engine; }

private:
    std::unique_ptr<vantra::core::matrix_mod<256>> engine;
    brel::Types::PolyHandler engineVoice { true };
    KobuEvent lastNoteOn;
    bool engineReady = false;

    TargetData targetData;
    juce::ValueTree valueRange;
    juce::WeakReference<Processor> observedRoot;
};

//==============================================================================
/** "FlexAHDSR": an AHDSR with curves for attack, decay and release and three playback
    modes; its display buffer holds the parameters for the graph.
*/
class FlexAhdsrEnvelope : public BuiltInEnvelope,
                          public ProcessorWithSingleStaticExternalData
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        Hold,
        Decay,
        Sustain,
        Release,
        PlaybackMode,
        AttackLevel,
        AttackCurve,
        DecayCurve,
        ReleaseCurve,
        numParameters
    };

    /** A description of one parameter of the embedded envelope. */
    struct ParameterDescription
    {
        juce::String name;
        juce::NormalisableRange<double> range;
        double defaultValue = 0.0;
    };

    FlexAhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "FlexAHDSR"; }
    juce::String getDescription() const override            { return "Flex AHDSR Envelope"; }

    /** The parameters of the embedded envelope, "Attack" to "ReleaseCurve", with defaults. */
    static juce::Array<ParameterDescription> createParameterList();
};

} // namespace kobu
