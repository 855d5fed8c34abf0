#pragma once

#include "core/modulation/Modulator.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "update/threading/LockHelpers.h"
#include "nodegraph/modulation/SignalSource.h"

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>

namespace vantra { class OpaqueNode; }

namespace kobu
{

struct ModulationDisplayValue;
class ModulatorChainList;

//==============================================================================
/** A fixed-capacity list of the modulators of one kind that a chain computes.

    The audio thread walks the counted entries without a lock; the chain handler changes them
    only under the main controller's IteratorLock and AudioLock. A full list (capacity - 1
    counted entries) writes a further modulator into its spare last slot without counting it,
    so that modulator is owned but never computed.
*/
template <typename ModulatorType, int Capacity>
class InUseList
{
public:
    static constexpr int capacity = Capacity;

    /** Adds the modulator unless it is in the list; returns true when it is counted. */
    bool insert (ModulatorType* m) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == m)
                return true;

        items[count] = m;
        count = juce::jmin (count, capacity - 2) + 1;
        return items[count - 1] == m;
    }

    /** Takes every entry of the modulator out; the count falls only for entries found. */
    void remove (ModulatorType* m) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            if (items[i] == m)
            {
                items[i] = items[count - 1];
                items[count - 1] = nullptr;
                --count;
                --i;
            }
        }

        // A modulator that only sat in the spare slot of a full list leaves it too.
        if (count < capacity && items[count] == m)
            items[count] = nullptr;
    }

    bool contains (const ModulatorType* m) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == m)
                return true;

        return false;
    }

    void clear() noexcept
    {
        for (auto& item : items)
            item = nullptr;

        count = 0;
    }

    /** Sorts the counted entries by a key (ascending, stable). */
    template <typename KeyFunction>
    void sortBy (KeyFunction&& key) noexcept
    {
        for (int i = 1; i < count; ++i)
        {
            auto* m = items[i];
            const int k = key (m);
            int j = i - 1;

            while (j >= 0 && key (items[j]) > k)
            {
                items[j + 1] = items[j];
                --j;
            }

            items[j + 1] = m;
        }
    }

    int size() const noexcept                              { return count; }
    bool isEmpty() const noexcept                          { return count == 0; }
    ModulatorType* operator[] (int index) const noexcept   { return items[index]; }

    ModulatorType* const* begin() const noexcept           { return items; }
    ModulatorType* const* end() const noexcept             { return items + count; }

private:
    ModulatorType* items[Capacity] {};
    int count = 0;
};

//==============================================================================
/** A chain of modulators that act on one modulated quantity of its owner: the gain or pitch
    of a sound generator, a parameter of an effect, a stage time of an envelope.

    It is an envelope modulator with a mode of its own, and a chain whose handler adds, removes
    and enumerates its modulators. It sorts the modulators by kind into in-use lists, answers
    the voice-level questions (the start value of a voice, whether a voice still sounds),
    passes events and voice operations on to its modulators, and publishes its values to node
    networks. The block computation that turns the in-use lists into control-rate values is
    ModulatorChain::ModulationBuffers.

    @code
    ModulatorChain chain (mc, "Gain Modulation", 256, Modulation::Gain, owner);
    auto* factory = chain.getFactoryType();
    auto* velocity = factory->createProcessor (factory->getProcessorTypeIndex ("Velocity"), "Velocity");
    chain.getHandler()->add (velocity, nullptr);
    @endcode
*/
class ModulatorChain : public Chain,
                       public EnvelopeModulator
{
public:
    static constexpr int maxNumVoices = 256;

    struct ModulationBuffers;

    // The query functions through which controls show and drag the modulation of a parameter
    // (see ModulationQuery.h).
    template <int ChildIndex> struct GetModulationOutput;
    struct SelfQueryFunction;
    struct SpecialQueryFunctions;
    class ExtraModulatorRuntimeTargetSource;

    /** The modulation picture of a parameter that the chain modulates. */
    static ModulationDisplayValue queryModulatedValue (ModulatorChain* chain, const juce::NormalisableRange<double>& range, double value);

    /** Moves the intensities of every modulator in use together (a drag of the modulation
        ring): start remembers them, later calls add delta * 0.333 to the remembered values.
    */
    static bool applyIntensityOffset (ModulatorChain* chain, bool start, float delta);

    //==============================================================================
    /** Adds, removes and clears the chain's modulators and keeps the in-use lists that the
        audio thread walks. Every change of a list happens under the main controller's
        IteratorLock and AudioLock (while the chain is attached to the live tree).
    */
    class ModulatorChainHandler : public Chain::Handler
    {
    public:
        explicit ModulatorChainHandler (ModulatorChain& c);
        ~ModulatorChainHandler() override;

        /** Adds a modulator before the sibling (at the end when the sibling is not in the
            chain). The modulator is in use from now on, whatever its bypass state.
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;

        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        Processor* getProcessor (int processorIndex) override;
        const Processor* getProcessor (int processorIndex) const override;
        int getNumProcessors() const override;

        /** Empties the chain and deletes every modulator; the lists change under the locks. */
        void clear() override;

        /** Takes a bypassed modulator out of the in-use lists or puts it back (an envelope into
            the list that matches its monophonic state). For an envelope, every voice is ended
            at the next block. The modulator calls it when its bypass state changes (see
            Modulator::setBypassed()), on the thread that changed it.
        */
        void handleBypassChange (Processor* p, bool isBypassed);

        //==============================================================================
        // The flags come first: every span reads them, beside the first entries.
        std::atomic<bool> anyVoiceStartInUse { false };
        std::atomic<bool> anyPolyEnvelopeInUse { false };
        std::atomic<bool> anyTimeVariantInUse { false };
        std::atomic<bool> anyMonoEnvelopeInUse { false };
        std::atomic<bool> anyInUse { false };

        InUseList<VoiceStartModulator, 64> voiceStartsInUse;
        InUseList<TimeVariantModulator, 64> timeVariantsInUse;
        InUseList<EnvelopeModulator, 64> polyEnvelopesInUse;
        InUseList<EnvelopeModulator, 64> monoEnvelopesInUse;
        InUseList<Modulator, 192> allInUse;

    private:
        /** Recomputes the flags, sorts the lists into chain order (the monophonic envelopes
            keep their insertion order) and clears the combined offsets.
        */
        void refreshInUseLists();

        void takeOutOfKindLists (Modulator* m);
        void putIntoKindLists (Modulator* m);
        void constrainInternalChains (Modulator* m, FactoryType::Constrainer* c);

        ModulatorChain& chain;

        JUCE_DECLARE_NON_COPYABLE (ModulatorChainHandler)
    };

    //==============================================================================
    /** The record through which node networks read the chain's values.

        It is the runtime source (kind 5, with the hash of computeTargetHash()) that the
        modulation nodes of a network follow: createConnection() gives the message whose
        connect function counts the connection and hands the node a table with the chain's
        published values in slot 0, at the control rate; its disconnect function hands an
        empty one.
    */
    class RuntimeTargetSource : public kobu::runtime_target::source_base
    {
    public:
        /** What a connected target pulls at each block. */
        struct PullRecord
        {
            int kind = 3;
            const float* values = nullptr;
            int unused = 0;
            const int* numValues = nullptr;
            const uint8_t* eventStates = nullptr;
        };

        /** What a target is given when it connects (and, emptied, when it disconnects). */
        struct SignalSource
        {
            RuntimeTargetSource* source = nullptr;
            std::function<PullRecord()> pull;
            double controlRate = -1.0;
            int numValuesPerBlock = 0;
        };

        explicit RuntimeTargetSource (ModulatorChain& c) : chain (c) {}

        /** 90002 for a sound generator's child 1, 90001 for its child 2, 5000 for any other
            place, -1 when the chain is not among its owner's children.
        */
        int computeTargetHash() const;

        /** The runtime-target kind of modulation signal sources. */
        static constexpr int getTargetKind() noexcept   { return 5; }

        /** Counts a connection, sizes the published values and describes the source. */
        SignalSource connect();

        /** Counts a connection less; the last one releases the published values. */
        SignalSource disconnect();

        /** The record a connected target reads; marks the published values as in use. */
        PullRecord pull();

        int getRuntimeHash() const override             { return computeTargetHash(); }
        int getType() const override                    { return getTargetKind(); }

        /** The connection message for a network's runtime targets. */
        kobu::runtime_target::connection createConnection();

        /** The slot reader of a connected target's table; its data is the source. */
        static void readSlot (vantra::modulation::SlotValue& result, void* source, const KobuEvent*, bool);

        int getNumConnections() const noexcept          { return numConnections.load(); }
        int getNumPublishedValues() const noexcept      { return numPublishedValues; }
        bool isPublishedBufferCleared() const noexcept  { return publishedCleared; }

        /** The published values (the chain buffers fill them while a target is connected). */
        float* getPublishedValues() noexcept            { return published.getNumSamples() > 0 ? published.getWritePointer (0) : nullptr; }
        int getPublishedLength() const noexcept         { return published.getNumSamples(); }

        void setNumPublishedValues (int n) noexcept     { numPublishedValues = n; }
        void markPublishedBufferUsed() noexcept         { publishedCleared = false; }

        /** Starts loading the connection count into the cache (see prefetchSpanState()). */
        void prefetchConnectionCount() const noexcept
        {
           #if defined (__GNUC__)
            __builtin_prefetch (&numConnections);
           #endif
        }

    private:
        std::atomic<int> numConnections { 0 };  // first: every span asks for it
        ModulatorChain& chain;
        juce::AudioBuffer<float> published;
        bool publishedCleared = false;
        int numPublishedValues = 0;
    };

    //==============================================================================
    /** The offsets of Combined mode, sized by prepareToPlay(). */
    struct CombinedOffsets
    {
        juce::HeapBlock<float> monophonicOffsets, polyphonicOffsets;
        int numValues = 0;
        float voiceStartOffset = 0.0f;
        float monophonicOffset = 0.0f;

        bool hasBuffers() const noexcept                { return numValues > 0; }
        void clear() noexcept;
    };

    //==============================================================================
    ModulatorChain (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m, Processor* ownerProcessor);
    ~ModulatorChain() override;

    //==============================================================================
    Processor* getParentProcessor() override                        { return owner; }
    const Processor* getParentProcessor() const override            { return owner; }
    Chain::Handler* getHandler() override                           { return &handler; }
    const Chain::Handler* getHandler() const override               { return &handler; }
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override                    { return factoryType.get(); }

    ModulatorChainHandler& getModulatorChainHandler() noexcept      { return handler; }
    const ModulatorChainHandler& getModulatorChainHandler() const noexcept { return handler; }

    //==============================================================================
    juce::String getName() const override                           { return "Modulator Chain"; }
    juce::Identifier getType() const override;
    juce::String getDescription() const override                    { return "chain"; }

    /** The module colour, or (when transparent black) a colour by mode. */
    juce::Colour getColour() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Installs a new factory for the mode (keeping the constrainer in force), stores the mode
        and, unless it is Combined, gives it to every modulator.
    */
    void setMode (Modulation::Mode newMode, juce::NotificationType n) override;

    void resetVoice (bool resetAll, int voiceIndex) override;
    int getNumChildProcessors() const override                      { return modulatorOrder.size(); }
    Processor* getChildProcessor (int index) override               { return modulatorOrder[index]; }
    const Processor* getChildProcessor (int index) const override   { return modulatorOrder[index]; }
    void stopVoice (int voiceIndex) override;
    void handleKobuEvent (const KobuEvent& e) override;
    void resetAllVoices() override;
    bool isPlaying (int voiceIndex) const override;
    float startVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    void setInternalAttribute (int, float) override                 {}
    float getAttribute (int) const override                         { return -1.0f; }
    ModulatorState* createVoiceState (int) const override           { return nullptr; }
    void calculateBlock (int, int) override                         {}
    void setGainOrigin (float newGainOrigin) override;

    /** A chain stores and restores only its intensity beside the module part. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The combined voice-start value of a voice. */
    float getVoiceStartValue (int voiceIndex) const;

    /** The chain's initial value: the explicit one when set, else the neutral value. */
    forcedinline float getInitialValue() const noexcept
    {
        return explicitInitialValueSet.load() ? explicitInitialValue.load() : getNeutralValue (getMode());
    }

    /** Sets the initial value (in semitones in Pitch mode); it counts as explicit unless it
        equals the neutral value of the mode.
    */
    void setInitialValue (float newValue);

    bool hasExplicitInitialValue() const noexcept                   { return explicitInitialValueSet.load(); }

    /** Makes the chain hold voice-start modulators only: a voice-start factory, no blocks. */
    void makeVoiceStartChain();
    bool isVoiceStartOnly() const noexcept                          { return voiceStartOnly; }

    void setTrackVoiceEnds (bool shouldTrack) noexcept              { trackVoiceEnds = shouldTrack; }
    bool isTrackingVoiceEnds() const noexcept                       { return trackVoiceEnds; }

    /** Called after each in-use modulator has handled an event. */
    void setEventHook (const std::function<void (Modulator*, const KobuEvent&)>& f) { eventHook = f; }

    using TextConverter = std::function<juce::String (float)>;

    /** The text of a value of this chain ("50%" by default). */
    void setTextConverter (const TextConverter& f)                  { textConverter = f; }
    const TextConverter& getTextConverter() const noexcept          { return textConverter; }

    //==============================================================================
    const std::atomic<bool>& hasActiveModulators() const noexcept   { return handler.anyInUse; }

    float getVoiceStartValueOfLastStart (int voiceIndex) const noexcept { return voiceStartValues[voiceIndex]; }
    float getMonoEnvelopeStartTerm() const noexcept                 { return monoEnvelopeStartTerm; }
    bool isVoiceActive (int voiceIndex) const noexcept;
    int getLastNoteOnSlot() const noexcept                          { return lastNoteOnSlot; }
    int getVoiceEventSlot (int voiceIndex) const noexcept           { return voiceEventSlots[voiceIndex]; }
    uint8_t getEventState (int slot) const noexcept                 { return eventStates[slot]; }

    /** Forgets a voice's event slot and marks the slot as ended (called by the buffers). */
    void markVoiceEnded (int voiceIndex) noexcept;

    CombinedOffsets* getCombinedOffsets() noexcept                  { return combinedOffsets.get(); }
    RuntimeTargetSource& getRuntimeTargetSource() noexcept          { return runtimeSource; }

    /** Connects (or disconnects) the runtime targets of a compiled node that follow this
        chain (a pitch pickup follows its sound generator's pitch chain) to the chain's runtime
        source, under the AudioLock while the chain is part of the live tree. Nothing for a
        node without runtime targets.
    */
    void connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd);

    /** Starts loading into the cache the members that every span of the chain reads (its
        flags, lists and mode, its constant, initial value, offsets and connection count), so
        that an owner can load the chains it computes next while it computes one. Changes
        nothing.
    */
    void prefetchSpanState() const noexcept;

    /** The value record that computes this chain (set by the chain list), or null. */
    ModulationBuffers* getModulationBuffers() const noexcept        { return modulationBuffers; }
    void setModulationBuffers (ModulationBuffers* b) noexcept        { modulationBuffers = b; }

    /** The intensities remembered at the start of a drag of the modulation ring. */
    juce::Array<float>& getQueryBaseValues() noexcept               { return queryBaseValues; }

    /** Set for a sound generator's chain that only multiplies (used when node networks
        configure the chain).
    */
    void setGainOnly (bool shouldBeGainOnly) noexcept               { gainOnly = shouldBeGainOnly; }
    bool isGainOnly() const noexcept                                { return gainOnly; }

    //==============================================================================
    /** Makes the chain deliver a fixed value instead of what its modulators compute (a control
        that drives the chain from outside), or its modulators again when switched off. The
        modulators keep running underneath, so envelopes still end their voices. Safe to call
        from any thread while the audio thread processes the chain.
    */
    void setConstantValue (bool shouldBeActive, float newValue) noexcept
    {
        constantValue.store (newValue);
        constantValueActive.store (shouldBeActive);
    }

    bool isConstantValueActive() const noexcept                     { return constantValueActive.load(); }
    float getConstantValue() const noexcept                         { return constantValue.load(); }

    /** While set, constantValue is what the chain delivers (off and 0 after construction). */
    std::atomic<bool> constantValueActive { false };
    std::atomic<float> constantValue { 0.0f };

private:
    friend class ModulatorChainHandler;

    // What every span reads, side by side with the constant above (see prefetchSpanState()).
    std::atomic<bool> explicitInitialValueSet { false };
    std::atomic<float> explicitInitialValue { 0.0f };
    bool voiceStartOnly = false;
    bool trackVoiceEnds = false;
    bool gainOnly = false;
    std::unique_ptr<CombinedOffsets> combinedOffsets;
    ModulationBuffers* modulationBuffers = nullptr;

    Processor* owner;
    std::unique_ptr<FactoryType> factoryType;

    juce::OwnedArray<VoiceStartModulator> ownedVoiceStarts;
    juce::OwnedArray<EnvelopeModulator> ownedEnvelopes;
    juce::OwnedArray<TimeVariantModulator> ownedTimeVariants;
    juce::Array<Modulator*> modulatorOrder;

    float voiceStartValues[maxNumVoices];
    float monoEnvelopeStartTerm = 1.0f;
    std::bitset<maxNumVoices> activeVoices;
    int lastNoteOnSlot = -1;
    int voiceEventSlots[maxNumVoices];
    uint8_t eventStates[maxNumVoices] {};

    std::function<void (Modulator*, const KobuEvent&)> eventHook;
    TextConverter textConverter;
    juce::Array<float> queryBaseValues;

    ModulatorChainHandler handler { *this };
    RuntimeTargetSource runtimeSource { *this };

    JUCE_DECLARE_NON_COPYABLE (ModulatorChain)
};

} // namespace kobu
