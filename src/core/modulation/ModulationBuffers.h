#pragma once

#include "core/modulation/ModulatorChain.h"

#include <functional>

namespace kobu
{

//==============================================================================
/** What the modulation code needs to know of a sound generator. The sound generators
    implement it; the chain buffers and the query functions find it among a module's
    ancestors.
*/
class ModulatedSoundGenerator
{
public:
    virtual ~ModulatedSoundGenerator() = default;

    /** The number of voices that sound now. */
    virtual int getNumActiveVoices() const = 0;

    /** The number of voices of the generator. */
    virtual int getNumModulatedVoices() const = 0;

    /** True when the voice is the first one the generator renders in the current block (read
        under the generator's voice lock). A monophonic envelope computes its values for that
        voice; later voices of the block reuse them.
    */
    virtual bool isFirstVoiceRenderedInBlock (int voiceIndex) const = 0;
};

//==============================================================================
/** One modulation chain of a module with the value buffers into which it is computed, block
    by block, at control rate (one value per 8 samples).

    The owner asks it, per voice, for the start value (startVoice()); per span, first for the
    monophonic values (calculateMonophonicBlock()), then for the values of each voice
    (calculateVoiceBlock()); afterwards it reads the value pointer (a run of control-rate
    values) or, when that is null, the constant value. While the chain's own
    constant is switched on (ModulatorChain::setConstantValue()), that constant is the value
    and the pointer is null.

    @code
    record.startVoice (voiceIndex);
    record.calculateMonophonicBlock (startSample, numSamples);
    record.calculateVoiceBlock (voiceIndex, startSample, numSamples);

    if (auto* values = record.getValues())
        applyRamp (values + startSample / 8, numSamples / 8);
    else
        applyConstant (record.constantValue);
    @endcode

    Nothing here allocates after preparation: the voice, monophonic and scratch values share
    one storage block sized by prepare().
*/
struct ModulatorChain::ModulationBuffers
{
    /** Called after each polyphonic envelope has been computed for a voice, with that
        envelope's own values.
    */
    using VoiceHook = std::function<void (int voiceIndex, Modulator* envelope, float* values, int startIndex, int numValues)>;

    ModulationBuffers (ModulatorChain* newChain, int chainKind);
    ~ModulationBuffers();

    //==============================================================================
    /** Prepares the chain and lays out the three buffers (never shrinking them). */
    void prepare (double sampleRate, int blockSize);

    /** Computes and stores the start value of a voice. */
    float startVoice (int voiceIndex);

    /** Computes the monophonic values of a span (once per span, before the voices). */
    void calculateMonophonicBlock (int startSample, int numSamples);

    /** Computes the values of one voice for a span.

        An owner that expands the values to audio rate may pass the value that its expansion
        of the voice holds (its last expanded value). A run that comes out as that one value
        throughout is then not written: the value pointer is null and the constant value is
        the held value, which is what the expansion of the run would leave. A run that is
        published, or that the chain's display shows, is written as before.
    */
    void calculateVoiceBlock (int voiceIndex, int startSample, int numSamples, const float* heldValue = nullptr)
    {
        steadyRun = false;

        // A voice-start-only record has nothing to compute per span: it returns before a call.
        if (kind != 1)
            calculateVoiceSpan (voiceIndex, startSample, numSamples, heldValue);
    }

    /** Starts loading into the cache what a span of this record reads of the record and its
        chain, and what it reads for one voice (its start values), so that an owner can load
        the records and voices it computes next while it computes one. Changes nothing.
    */
    void prefetchSpanState (int voiceIndex) const noexcept;

    /** The values of the last computed block, or null when the constant value applies. */
    float* getValues() const noexcept                   { return valuePointer; }

    /** Makes the constant value apply (the owner's reset of a voice, an unused chain). */
    void clearValuePointer() noexcept                   { valuePointer = nullptr; }

    ModulatorChain* getChain() const noexcept           { return chain.get(); }

    float* getVoiceValues() const noexcept              { return voiceValues; }
    float* getMonophonicValues() const noexcept         { return monophonicValues; }
    float* getScratchValues() const noexcept            { return scratchValues; }
    int getBufferBlockSize() const noexcept             { return bufferBlockSize; }

    //==============================================================================
    /** Computes one time-variant modulator into the target. */
    static void applyTimeVariant (TimeVariantModulator* t, float* target, float* scratch, int startIndex, int numValues) noexcept;

    /** Computes one envelope for a voice into the target. */
    static void applyEnvelope (EnvelopeModulator* e, int voiceIndex, float* target, float* scratch, int startIndex, int numValues) noexcept;

    /** Where the envelope's run for the voice is one steady value, combines it into the value
        of a target run that is one value too, as applyEnvelope() would combine the runs, and
        returns true. Returns false (the value unchanged) where the run has to be computed:
        the envelope is monophonic or not steady, the voice is the displayed one, or its
        combination takes the run.
    */
    static bool applySteadyEnvelope (EnvelopeModulator* e, int voiceIndex, float& value, float* scratch, int startIndex, int numValues) noexcept;

    /** True when every value of the last voice block (at least one) is the same: the value is
        then steadyValue. Only the plain envelope path of a voice block tells.
    */
    bool isSteadyRun (float& steadyValue) const noexcept
    {
        steadyValue = steadyRunValue;
        return steadyRun && valuePointer != nullptr;
    }

    //==============================================================================
    VoiceHook voiceHook;
    std::unique_ptr<ModulatorChain> chain;
    const int kind;

    /** The owner expands the values to one per sample after each block. */
    bool expandToAudioRate = false;

    /** The voice values include the monophonic values. */
    bool includeMonophonicValues = true;

    /** A voice block without voice modulation copies the monophonic values instead of handing
        out the monophonic buffer itself.
    */
    bool alwaysCopyMonophonicValues = false;

    /** Start values and block values are limited to 0 ... 1. */
    bool clipToUnitRange = false;

    /** The chain is computed even when it has no modulator of its own in use. */
    bool alwaysCompute = false;

    /** The chain belongs to a sound generator that plays inside a group. Its owner never
        applies the monophonic values on its own then (the group renders its voices), so the
        voice values include them, as if includeMonophonicValues were on.
    */
    bool partOfGroup = false;

    /** True when the voice values include the monophonic values. */
    bool mixesMonophonicValues() const noexcept         { return includeMonophonicValues || partOfGroup; }

    float constantValue = 1.0f;
    float currentMonophonicValue = 1.0f;
    float voiceStartDisplayValue = 1.0f;
    float lastMonophonicBase = 0.0f;
    float voiceStartValues[ModulatorChain::maxNumVoices];
    float startValues[ModulatorChain::maxNumVoices];
    float monophonicValue = 1.0f;

private:
    /** calculateVoiceBlock() for a record that computes per span. */
    void calculateVoiceSpan (int voiceIndex, int startSample, int numSamples, const float* heldValue);

    /** The part of calculateVoiceBlock() for a chain with something to compute. */
    void calculateModulatedVoiceBlock (int voiceIndex, int startSample, int numSamples, bool bypassed, const float* heldValue);

    void baseFill (float base, int i0, int k, int numSamples) noexcept;
    void publishMonophonicValues (bool active, int i0, int k) noexcept;
    void publishVoiceValues (int i0, int k) noexcept;

    /** While the chain's constant is switched on, it replaces the computed values. */
    void deliverConstantWhenActive() noexcept;

    juce::HeapBlock<float> storage;
    int storageSize = 0;
    int bufferBlockSize = 0;
    float* voiceValues = nullptr;
    float* monophonicValues = nullptr;
    float* scratchValues = nullptr;
    float* valuePointer = nullptr;
    bool steadyRun = false;
    float steadyRunValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ModulationBuffers)
};

//==============================================================================
/** The modulation chains that a module declares, with one value record per chain.

    The owner's constructor declares its chains, then creates them; it addresses a chain by its
    position in the declarations.

    @code
    chains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    chains.addDeclaration (this, "Attack Time", ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);
    chains.createChains();
    @endcode
*/
class ModulatorChainList
{
public:
    /** How a declared chain is used. */
    enum class Kind : int
    {
        Normal = 0,
        VoiceStartOnly = 1
    };

    ModulatorChainList() = default;
    ~ModulatorChainList();

    /** Declares a chain; call createChains() after the last declaration. */
    void addDeclaration (Processor* owner, const juce::String& id, Kind kind, Modulation::Mode mode);

    /** Builds one chain and record per declaration, in order, and forgets the declarations. */
    void createChains();

    bool isFinalised() const noexcept                       { return finalised; }

    int size() const noexcept                               { return records.size(); }
    /** The record at an index (which must exist). */
    ModulatorChain::ModulationBuffers& operator[] (int index) const { return *records.getUnchecked (index); }

    /** The chain at an index, or null. */
    ModulatorChain* getChain (int index) const              { auto* r = records[index]; return r != nullptr ? r->getChain() : nullptr; }

    ModulatorChain::ModulationBuffers* const* begin() const noexcept { return records.begin(); }
    ModulatorChain::ModulationBuffers* const* end() const noexcept   { return records.end(); }

    /** Prepares every record. */
    void prepareToPlay (double sampleRate, int blockSize);

    /** The whole per-span step of a monophonic owner: for every record, the monophonic block
        and voice 0, expanded to audio rate when asked for; or the constant initial value when
        the chain has nothing to compute.
    */
    void calculateMonophonicModulation (int startSample, int numSamples) noexcept;

private:
    struct Declaration
    {
        Processor* owner = nullptr;
        juce::String id;
        Kind kind = Kind::Normal;
        Modulation::Mode mode = Modulation::Gain;
    };

    juce::Array<Declaration> declarations;
    juce::OwnedArray<ModulatorChain::ModulationBuffers> records;
    bool finalised = false;

    JUCE_DECLARE_NON_COPYABLE (ModulatorChainList)
};

} // namespace kobu
