#pragma once

#include "core/modulation/ModulationQuery.h"
#include "core/modules/Chain.h"
#include "core/synth/ModulatorSynth.h"

#include <atomic>
#include <memory>

namespace kobu
{

class ModulatorSynthGroupVoice;

/** "SynthGroup": a sound generator that plays up to eight child sound generators inside its
    own voices.

    A note starts one group voice; the group voice starts voices of the children, several times
    over for unison (detune, stereo spread and a random start offset), or, with "EnableFM", lets
    the modulator child drive the pitch of the carrier child sample by sample (see
    ModulatorSynthGroupVoice). The children never render a block by themselves: their voices
    are mixed into the group voices, which then take the group's gain modulation and its
    polyphonic effects.

    Children follow the four internal chains of every sound generator and the group's two:
    child 4 is the detune chain, 5 the spread chain, 6 + i the child i. "CarrierIndex" and
    "ModulatorIndex" count the children from 1.

    @code
    auto* group = new ModulatorSynthGroup (mc, "Group", 64);
    group->getHandler()->add (new SineSynth (mc, "Sine 1", 64), nullptr);
    group->getHandler()->add (new SineSynth (mc, "Sine 2", 64), nullptr);
    group->setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f, dispatch::dontDispatch);
    @endcode

    Threads: attributes come from the message or the loading thread; the FM state is then
    recomputed through the kill-state handler with the voices suspended. The handler changes the
    child list under the IteratorLock and the AudioLock while the group is attached to the live
    tree, and empties every voice's reference to a child before the child goes.
*/
class ModulatorSynthGroup : public ModulatorSynth,
                            public Chain
{
public:
    enum SpecialParameters
    {
        EnableFM = numModulatorSynthParameters,
        CarrierIndex,
        ModulatorIndex,
        UnisonoVoiceAmount,
        UnisonoDetune,
        UnisonoSpread,
        ForceMono,
        KillSecondVoices,
        numSynthGroupParameters
    };

    enum GroupChains
    {
        DetuneModulation = numInternalChains,
        SpreadModulation,
        numGroupInternalChains
    };

    /** The most children a group holds. */
    static constexpr int maxNumChildren = 8;

    //==============================================================================
    /** Adds, removes and clears the children of a group. */
    class ModulatorSynthGroupHandler : public Chain::Handler
    {
    public:
        explicit ModulatorSynthGroupHandler (ModulatorSynthGroup& g) : group (g) {}

        /** Appends a sound generator (the sibling is ignored). A ninth child is refused, and
            the child's effects that do not work per voice are deleted, with a message.
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;

        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        Processor* getProcessor (int processorIndex) override;
        const Processor* getProcessor (int processorIndex) const override;
        int getNumProcessors() const override;

        /** Empties every voice's child list and deletes the children, last first. */
        void clear() override;

    private:
        /** The question whether a sampler with another voice amount gets the group's. True when
            the sampler is to be added now (its amount matched). On the message thread the
            question is asked as a box; an answer that comes after this call returns finds the
            sampler kept by the group (false here).
        */
        bool askToMatchVoiceAmount (ModulatorSynth& sampler);

        /** The late answer for a sampler that the group kept: OK adds it, Cancel deletes it. */
        void answerVoiceAmountQuestion (ModulatorSynth* sampler, bool ok);

        void matchVoiceAmount (ModulatorSynth& sampler);

        /** Steps 4 to 7 of an add: the child joins the group and its voices. */
        void completeAdd (ModulatorSynth& child);

        ModulatorSynthGroup& group;

        JUCE_DECLARE_NON_COPYABLE (ModulatorSynthGroupHandler)
    };

    /** The help text of the group's attributes and chains. */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

    //==============================================================================
    ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynthGroup() override;

    juce::Identifier getType() const override                   { return "SynthGroup"; }
    juce::String getName() const override                       { return "Synthesiser Group"; }
    juce::String getDescription() const override                { return "A container for other Sound generators that allows FM and other additional synthesis types."; }

    ProcessorDocumentation* createDocumentation() const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numGroupInternalChains + children.size(); }
    int getNumInternalChains() const override                   { return numGroupInternalChains; }

    //==============================================================================
    int getNumActiveVoices() const override;
    void preVoiceRendering (int startSample, int numSamples) override;
    void preKobuEventCallback (const KobuEvent& e) override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void resetAllVoices() override;
    void killAllVoices() override;
    void killVoices() override;
    int collectSoundsToBeStarted (const KobuEvent& e) override;
    void killRetriggeredVoice (ModulatorSynthVoice* voice) override;
    bool handleVoiceLimit (int numSoundsToStart) override;

    /** The group's buffer and then each child's. */
    void clearInternalBuffer() noexcept override;

    //==============================================================================
    Processor* getParentProcessor() override                    { return this; }
    const Processor* getParentProcessor() const override        { return this; }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    FactoryType* getFactoryType() const override                { return factoryType.get(); }
    void setFactoryType (FactoryType* newFactoryType) override;

    /** The query of the modulation that an attribute's control shows: the detune chain's output
        for "UnisonoDetune", the spread chain's for "UnisonoSpread", none for the others.
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    /** Recomputes whether FM can play: FM is on and the carrier and the modulator are two
        different existing children. Runs under the AudioLock (through the kill-state handler
        when an attribute or the child list changes).
    */
    void checkFmState();

    bool isFmEnabled() const noexcept                           { return fmEnabled.load(); }
    bool isFmReady() const noexcept                             { return fmReady.load(); }
    bool isCarrierASampler() const noexcept                     { return carrierIsSampler.load(); }

    /** The 1-based carrier and modulator indexes (-1: none). */
    int getCarrierIndex() const noexcept                        { return carrierIndex.load(); }
    int getModulatorIndex() const noexcept                      { return modulatorIndex.load(); }

    int getUnisonoVoiceAmount() const noexcept                  { return unisonAmount.load(); }
    double getUnisonoDetune() const noexcept                    { return unisonDetune.load(); }
    float getUnisonoSpread() const noexcept                     { return unisonSpread.load(); }
    bool isForcedMono() const noexcept                          { return forceMono.load(); }

    ModulatorChain* getDetuneChain() const noexcept             { return detuneChain; }
    ModulatorChain* getSpreadChain() const noexcept             { return spreadChain; }
    ModulatorChain::ModulationBuffers* getDetuneRecord() const noexcept { return modChains.size() > 2 ? &modChains[2] : nullptr; }
    ModulatorChain::ModulationBuffers* getSpreadRecord() const noexcept { return modChains.size() > 3 ? &modChains[3] : nullptr; }

    /** The child at a 0-based index, or null. */
    ModulatorSynth* getChildSynth (int index) const noexcept    { return children[index]; }
    int getNumChildSynths() const noexcept                      { return children.size(); }

    /** True when the child at a 0-based index receives events and collects sounds. */
    bool isInChildSet (int index) const noexcept                { return juce::isPositiveAndBelow (index, maxNumChildren) && (childSet & (1u << index)) != 0; }

    /** The number of sounds a child collected for the note being started, or 0. */
    int getNumSoundsCollected (const ModulatorSynth* child) const noexcept;

    /** Child voices that could not start because their unison slot was full or the child had
        no free voice. The message thread reports the first one in the console.
    */
    int getNumRefusedChildVoices() const noexcept               { return numRefusedChildVoices.load(); }
    void childVoiceRefused() noexcept                           { numRefusedChildVoices.fetch_add (1); }

private:
    struct CollectedSounds
    {
        ModulatorSynth* child = nullptr;
        int count = 0;

        bool operator== (const CollectedSounds& other) const noexcept { return child == other.child && count == other.count; }
    };

    /** Runs the FM check through the kill-state handler and announces attribute slot 4. */
    void scheduleFmCheck();
    void sendGroupChangeMessage();
    void updateCarrierIsSampler();
    void forEachGroupVoice (const std::function<void (ModulatorSynthGroupVoice&)>& f);
    bool killVoicesUntilFree (int numFree, int numNeeded);
    void reportRefusedVoices();

    ModulatorSynthGroupHandler handler { *this };
    juce::OwnedArray<ModulatorSynth> children;

    // Samplers whose voice-amount question waits for its answer (message thread).
    juce::OwnedArray<ModulatorSynth> waitingForAnswer;
    juce::uint32 childSet = 0;
    std::unique_ptr<FactoryType> factoryType;

    ModulatorChain* detuneChain = nullptr;
    ModulatorChain* spreadChain = nullptr;

    SynthStack<CollectedSounds> collectedSounds;

    std::atomic<bool> fmEnabled { false };
    std::atomic<bool> fmReady { false };
    std::atomic<bool> carrierIsSampler { false };
    std::atomic<int> carrierIndex { -1 };
    std::atomic<int> modulatorIndex { -1 };
    std::atomic<int> unisonAmount { 1 };
    std::atomic<double> unisonDetune { 0.0 };
    std::atomic<float> unisonSpread { 1.0f };
    std::atomic<bool> forceMono { false };
    std::atomic<bool> killSecondVoices { true };

    std::atomic<int> numRefusedChildVoices { 0 };
    bool refusedVoicesReported = false;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthGroup)
};

} // namespace kobu
