#pragma once

#include "update/events/MidiChannelFilterData.h"
#include "core/modules/Chain.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/synth/ModulatorSynth.h"

#include <memory>

namespace kobu
{

class NoMidiInputConstrainer;

/** "SynthChain": the sound generator that holds other sound generators. The root of every
    module tree is one; the main controller renders it once per block.

    A synth chain has no voices of its own. For every block it runs its MIDI processors over
    the block's events, lets each child render into its internal buffer, handles controller
    and pitch-bend events itself, applies its own gain modulation and its effects, and adds the
    result into the output through its routing matrix, scaled by its gain and balance.

    Children follow the four internal chains: child 4 + i is the child generator i. The handler
    changes the child list under the IteratorLock and the AudioLock while the chain is attached
    to the live tree, so a block never sees a half-changed list.

    The root chain also filters incoming events by MIDI channel, stores the instrument-wide
    data (the package name and the "macro_controls", "MidiAutomation" and "MPEData" trees) in
    its state, and resizes the main controller's master buffer when its channel count changes.
    Every synth chain carries the eight macro controls (MacroControlBroadcaster); the root
    chain's are the instrument's.
*/
class ModulatorSynthChain : public ModulatorSynth,
                            public MacroControlBroadcaster,
                            public Chain
{
public:
    //==============================================================================
    /** Adds, removes and clears the child generators of a synth chain. */
    class ModulatorSynthChainHandler : public Chain::Handler
    {
    public:
        explicit ModulatorSynthChainHandler (ModulatorSynthChain& c) : chain (c) {}

        /** Inserts a sound generator before the sibling (appends when the sibling is not a
            child): its matrix follows the chain's channel count, it is prepared when the chain
            is, gets its default envelope and takes the chain's attached state.
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;

        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        Processor* getProcessor (int processorIndex) override;
        const Processor* getProcessor (int processorIndex) const override;
        int getNumProcessors() const override;

        /** Deletes every child: at once under the AudioLock for the root chain (or while no root
            exists), through the main controller's deferred deletion for any other chain.
        */
        void clear() override;

    private:
        ModulatorSynthChain& chain;

        JUCE_DECLARE_NON_COPYABLE (ModulatorSynthChainHandler)
    };

    //==============================================================================
    ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynthChain() override;

    //==============================================================================
    juce::Identifier getType() const override                   { return "SynthChain"; }
    juce::String getName() const override                       { return "Container"; }
    juce::String getDescription() const override                { return "A container for other Sound generators."; }

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains + children.size(); }

    /** The module state; the root chain adds "packageName" and the automation trees. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents) override;

    /** The generator's preparation, then each child's. */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override               {}

    int getNumActiveVoices() const override;
    void resetAllVoices() override;
    void killAllVoices() override;
    void killVoices() override;
    bool areVoicesActive() const override;
    bool areVoicesSounding() const override;

    /** A synth chain gets no default envelope. */
    void addDefaultEnvelope() override                          {}

    //==============================================================================
    Processor* getParentProcessor() override                    { return this; }
    const Processor* getParentProcessor() const override        { return this; }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    FactoryType* getFactoryType() const override                { return factoryType.get(); }
    void setFactoryType (FactoryType* newFactoryType) override;

    //==============================================================================
    /** Which MIDI channels the root chain listens to (all at construction). */
    MidiChannelFilterData& getChannelFilter() noexcept          { return channelFilter; }

    const juce::String& getPackageName() const noexcept         { return packageName; }
    void setPackageName (const juce::String& newName)           { packageName = newName; }

    /** The child generator at an index, or null. */
    ModulatorSynth* getChildSynth (int index) const noexcept    { return children[index]; }
    int getNumChildSynths() const noexcept                      { return children.size(); }

    /** True when this chain is the root of the main controller's module tree. */
    bool isRootChain() const noexcept;

    /** Empties the tree below the root chain for a new one. While the instance is being
        destroyed, every module hears its delete notification first. The global modulation
        sources let go of their targets and the compiled networks are unloaded while their
        modules still stand; the four chains and the child generators go to the deferred
        deletion; the routing matrix, the colour, the editor states, the macro slots and the
        attributes return to their defaults.
    */
    void resetToEmptyTree();

private:
    /** Marks the events of switched-off channels as ignored (root chain only). */
    void applyChannelFilter (KobuEventBuffer& events) noexcept;

    MidiChannelFilterData channelFilter;
    ModulatorSynthChainHandler handler { *this };
    juce::OwnedArray<ModulatorSynth> children;
    std::unique_ptr<FactoryType> factoryType;
    std::unique_ptr<NoMidiInputConstrainer> constrainer;
    juce::String packageName;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthChain)
};

} // namespace kobu
