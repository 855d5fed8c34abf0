#pragma once

#include "core/effects/ProcessorWithCustomFilterStatistics.h"
#include "core/effects/RoutableProcessor.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationQuery.h"
#include "core/synth/HotswappableProcessor.h"
#include "core/modules/RuntimeTargetHolder.h"
#include "nodegraph/core/HandedParameterValues.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/PolyHandler.h"
#include "networks/hosts/DeferredVoiceEvents.h"
#include "networks/hosts/NetworkCrossfade.h"
#include "networks/hosts/SlotKnobTexts.h"
#include "networks/hosts/SlotAttributeIds.h"
#include "networks/hosts/SlotParameterValues.h"
#include "networks/hosts/VoiceEventStack.h"
#include "nodegraph/core/VoiceResetter.h"
#include "nodegraph/dll/FactoryBase.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kobu
{

class VoiceRefusalReporter;

class MainController;
class ModulatorChainList;
class Processor;

/** The common part of the modules that host one compiled node network, chosen by its id.

    It loads a network from its factory of compiled networks (the installed creator's,
    project::createNetworkFactory(), unless another one is given) into an opaque node, publishes the network's parameters as the module's
    attributes, keeps their last values, owns the network's complex data (tables, slider
    packs, audio files, filter data and display buffers, kept per kind across network changes
    and handed to the network by slot index), prepares the network, forwards tempo to it and
    guards it with a read/write spin lock: the audio thread processes under the read side,
    which it shares with state saves and attribute changes and never waits for a writer for,
    and skips the block while a network is exchanged.

    A host module derives from its module base and from this class; it stores and restores the
    network with writeHardcodedData() and restoreHardcodedData(), runs it with
    processWithExtraModulation() and sends attribute changes to setHardcodedAttribute().

    @code
    fx->setEffect ("Reverb", false);          // false for an id the factory does not know
    fx->setHardcodedAttribute (0, 0.5f);      // the network's first parameter
    @endcode

    A host whose blocks run (handsExchangesToAudioThread()) has a new network exchanged by its
    audio thread: setEffect() makes and prepares the network, hands it over and returns. From
    then on the network is the host's: its id, parameters, values and stored state are the
    new network's, and setHardcodedAttribute() sets its values, while the old one plays on
    until the audio thread takes the new one. It does so at the start of its next block under a
    single attempt at the write side (a block whose attempt fails leaves the exchange to the
    next one, with the old network still playing), and for the next 20 ms both networks play,
    crossfading from the old one to the new one (NetworkCrossfade). A network handed over while
    a fade still runs waits for its end; one handed over again before the audio thread took it
    replaces it (it never played). So an exchange never lets a block through unprocessed, never
    cuts a sounding note off with a click, needs no voices silenced, and never keeps the
    loading thread waiting for the audio thread: a host's save that loads the network which its
    value chose returns at once, and an offline block that waits for the host's values gets
    every network that they chose. The audio thread leaves a network that its fade has played
    out for another thread to destroy: the next load, or the message thread soon after.

    Threads: setEffect(), swap(), the state calls and the parameter description belong to the
    message or script thread; setHardcodedAttribute() may run on any thread. On the message,
    script and loading threads it waits for a load that runs on another thread; on any other
    thread it never waits, and parks a value that meets a network change. While audio
    runs, a value that any thread but a registered audio thread sets for the network that the
    audio thread plays is kept for that thread (HandedParameterValues), which gives it to the
    network when it next renders it (processWithExtraModulation(), renderControlValues()): in
    every host, no other thread writes the state of a node while it renders. A value set on
    a registered audio thread goes to the network at once. The processing calls run on the
    audio thread and never allocate, wait or throw.
*/
class HardcodedSwappableEffect : public HotswappableProcessor,
                                 public ProcessorWithExternalData,
                                 public ProcessorWithCustomFilterStatistics,
                                 public RuntimeTargetHolder
{
public:
    /** A network parameter's range: the normalisable range and whether it runs backwards. */
    struct ParameterRange
    {
        juce::NormalisableRange<double> range;
        bool inverted = false;
    };

    using ErrorBroadcaster = LambdaBroadcaster<juce::String>;
    using EffectBroadcaster = LambdaBroadcaster<juce::String, int, bool>;
    using ParameterInitData = vantra::modulation::ParameterInitData;

    /** The current id of a host that never loaded a network. */
    static juce::String getNoNetworkId()                        { return "No network"; }

    HardcodedSwappableEffect (MainController* mc, bool isPolyphonic);
    ~HardcodedSwappableEffect() override;

    //==============================================================================
    /** Loads the network with this id. The current id returns true at once; an id the factory
        does not know unloads the network, empties the id (unless the factory holds no
        network at all, which keeps the id for a later load), sends (empty id, 1, false) and
        returns false. A network whose preparation fails is dropped: the previous network, its
        data slots and the id stay, the error text goes to the error broadcaster, and the
        result is false. A loaded network sends (id, 1 when its complex-data layout differs
        from the lists the host held, has parameters).
    */
    bool setEffect (const juce::String& id, bool synchronously) override;

    /** setEffect(); a network loaded now takes the values (by parameter name) in place of its
        defaults before it is prepared and reset, so that it starts from them, and keeps them
        as its parameters' values.
    */
    bool setEffectWithStartValues (const juce::String& id, const StartValues& values) override;

    /** Exchanges networks, ids, attributes and values with another host of the same
        polyphony, then prepares both again.
    */
    bool swap (HotswappableProcessor* other) override;

    /** Whether a network loaded now is exchanged by the host's audio thread, with a crossfade
        from the network it played (see the class description): true while the host's blocks
        run. False here: the thread that loads exchanges under the write side.
    */
    virtual bool handsExchangesToAudioThread() const            { return false; }

    /** The factory's network ids in factory order. */
    juce::StringArray getModuleList() const override;

    const Processor* asProcessor() const override;
    Processor* asProcessor() override;

    /** The id of the network loaded last (or given by a swap), for any thread, also while a
        load replaces it; the audio thread reads it without waiting.
    */
    juce::String getCurrentEffectId() const override;
    juce::var getParameterProperties() const override;

    //==============================================================================
    /** Replaces the factory of compiled networks (the installed creator's is made at
        construction).
        Unloads the current network first.
    */
    void setNetworkFactory (std::unique_ptr<vantra::dll::FactoryBase> newFactory);

    vantra::dll::FactoryBase* getNetworkFactory() const noexcept { return factory.get(); }

    /** True while the host holds a network: the one it plays, or the one it handed to the
        audio thread and that the audio thread has not taken yet.
    */
    bool hasLoadedNetwork() const noexcept                      { return node != nullptr || nextHandedOver.load (std::memory_order_acquire); }

    /** The number of parameters of the loaded network; any thread. */
    int getNumNetworkParameters() const noexcept                { return lastValues.size(); }

    /** The last value of a network parameter, 0 past the parameter count; any thread, also
        while a load replaces the values (it reads the old list or the new one). A value set
        while a network change held the network, which waits for the network, reads already.
    */
    float getNetworkParameterValue (int index) const noexcept;

    /** The knobs of the loaded network (their labels, the texts of their positions and the
        parameter values they set), for any thread; the object stays the same for the host's
        life and follows every network change.
    */
    SlotKnobTexts::Ptr getKnobTexts() const noexcept            { return knobTexts; }

    /** The network's parameter names as attribute ids (after the host's own fixed ones), for
        any thread, also while a load replaces them.
    */
    const SlotAttributeIds& getNetworkAttributeIds() const noexcept { return attributeIds; }

    /** The ranges of the network's parameters, by index: a copy of the list that the network
        loaded last (or a swap) gave. It waits for a load or a swap that runs meanwhile, so it is
        for the threads that may wait (the message, script and loading threads), never for the
        audio thread.
    */
    juce::Array<ParameterRange> getParameterRanges() const;

    /** A copy of the modulation record of the host's network (one that a load handed to the
        audio thread included), which the caller may keep while loads and swaps replace the
        network. It waits for a swap that runs meanwhile, so it is for the threads that may
        wait, never for the audio thread.
    */
    vantra::modulation::ParameterProperties getModulationProperties() const;

    /** The last preparation or configuration error (empty when there is none). */
    ErrorBroadcaster& getErrorBroadcaster() noexcept            { return errorBroadcaster; }

    /** Sends (id, layout-changed flag 0 or 1, has parameters) whenever the network changes. */
    EffectBroadcaster& getEffectBroadcaster() noexcept          { return effectBroadcaster; }

    brel::Types::DllBoundaryTempoSyncer& getTempoSyncer() noexcept { return tempoSyncer; }

    //==============================================================================
    /** The objects of each kind of complex data that the host owns; they outlive network
        changes, and the next network takes them over by slot index.
    */
    int getNumDataObjects (DataType t) const override;

    /** The object at the index; past the end of the list one new object is appended and
        returned, whatever the index was.
    */
    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    FilterDataObject* getFilterData (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** The number of data slots of the loaded network that the host keeps filled. */
    int getNumDataSlots() const noexcept                        { return dataListeners.size(); }

    //==============================================================================
    /** Sets a network parameter: its value is kept, and it goes to the network (or, for a
        parameter driven by an extra modulation chain, becomes that chain's initial value).

        Any thread. On a thread that must not wait (an audio thread, a host's own parameter
        thread), a value that meets a network change (a load or a swap holding the network)
        is parked rather than waited for: it reads back at once, and the host's network gets
        it at the next block after the change, or when the change ends while no block runs.
    */
    void setHardcodedAttribute (int index, float value);

    /** Adds "Network", one property per network parameter (the name without spaces and
        "/-+.,") and the content of the network's tables, slider packs and audio files
        ("Tables", "SliderPacks", "AudioFiles", each entry's "EmbeddedData"; an audio file's
        "MinValue" and "MaxValue") to a module tree; returns the same tree.
    */
    juce::ValueTree writeHardcodedData (juce::ValueTree& v) const;

    /** Loads the network that "Network" names, then restores the content of its data objects
        and its parameter values (a missing value restores the parameter's default); a prepared
        network is then reset, so that it starts from the restored values.
    */
    void restoreHardcodedData (const juce::ValueTree& v);

    /** The property name of a parameter name in a stored tree. */
    static juce::String getParameterPropertyName (const juce::String& parameterName);

    //==============================================================================
    /** Whether the host may run its network: the channel list matches the network's channel
        count and no parameter has a reserved id. The base only rebuilds nothing and answers
        the stored flag; hosts rebuild their channel list from their routing.
    */
    virtual bool checkHardcodedChannelCount()                   { return channelsMatch; }

    /** The property names that a network parameter must not take. */
    virtual juce::StringArray getReservedParameterIds() const   { return { "Type", "Bypassed", "ID", "Network" }; }

    /** The number of the host's own attributes before the network's parameters. */
    virtual int getNumFixedAttributes() const                   { return 0; }

    /** The host's extra modulation chains, or null. */
    virtual ModulatorChainList* getModulationChains()           { return nullptr; }

    /** The chain index of an extra-modulation slot. */
    virtual int getModulationChainIndex (int slot) const        { return slot; }

    /** Prepares and resets the node with the module's sample rate and block size (nothing
        before the module knows them). Returns an error text; a vantra::Error of the network
        passes to the caller.
    */
    virtual juce::String prepareOpaqueNode (vantra::OpaqueNode* n);

    /** Connects (or disconnects) the runtime targets of a network (its global cable nodes,
        modulation pickups, ...) to the sources they follow: every source of the instance
        (RuntimeTargetConnector), then the pitch chain of the sound generator that holds the
        module (findParentPitchChain()), then the host's own extra modulation chains. Nothing
        while the main controller is being destroyed, or for a network without runtime targets.
        A loaded network is connected before it plays and disconnected before it goes.
    */
    virtual void connectToRuntimeTargets (vantra::OpaqueNode& n, bool shouldAdd);

    /** The sources of the instance and of the tree: the loaded network joins them again (a
        source that appeared after the network was loaded, or a tree that was rebuilt), or
        leaves them, with the audio thread kept out of the network meanwhile. Nothing without
        a network.
    */
    void connectRuntimeTargets (Processor& module) override;
    void disconnectRuntimeTargets (Processor& module) override;

    /** The host's extra modulation chains as the runtime source of its network's
        extra-modulation pickups; null for a host without them.
    */
    virtual ModulatorChain::ExtraModulatorRuntimeTargetSource* getExtraModulationSource() { return nullptr; }

    /** Unloads the network, leaves the tempo source and forgets the data objects: what the
        clear of the module tree does to every module that hosts a compiled network before the
        modules go.
    */
    void resetHardcodedEffect() override;

    /** The preparation of the modulators' networks: one channel at the modulation control rate
        (an eighth of the module's sample rate, an eighth of its block size), then a reset.
        Nothing before the module knows its rates.
    */
    juce::String prepareAtControlRate (vantra::OpaqueNode* n);

    /** The modulators' channel check: a network is loaded, it has exactly one channel and no
        parameter with a reserved id.
    */
    bool hasSingleChannelNetwork() const noexcept;

    /** Clears the values and lets the network write them as one channel of a block without
        events (the modulators' rendering). The caller holds the read side of the network lock
        and has made sure the network is runnable.
    */
    void renderControlValues (float* values, int numValues) noexcept KOBU_NONBLOCKING;

    /** Points the table at the routed channels of the buffer from the start sample on (for
        asPair, at the buffer's first two channels, the pair a master effect's base selected).
        Returns the channel count, or -1 when a routed channel is not in the buffer or there
        are more than a block holds.
    */
    int getRoutedChannelPointers (juce::AudioBuffer<float>& buffer, int startSample, bool asPair,
                                  float* (&channels)[vantra::ProcessData::maxChannels]) const noexcept;

    /** Hands an event to the voices of the stack that it concerns (NoteOns go nowhere: voices
        enter the network when they start). While a network change holds the network the event
        does not reach it: it is kept (a NoteOff only when it ends a stored or kept voice) and
        reaches it first thing at the next call that holds the network. A network that cannot run hears nothing; the voices that an
        end concerns leave the stack then, so that they do not outlast their note once the
        network runs again.
    */
    void forwardToVoices (brel::Types::VoiceEventStack& stack, const KobuEvent& e) noexcept KOBU_NONBLOCKING;

    /** The events that met a network change, to the network and the stack's voices, in the
        order they came. The hosts call it from their voice starts and renders, holding the read
        side with a runnable network.
    */
    void forwardDeferredEvents (brel::Types::VoiceEventStack& stack) noexcept KOBU_NONBLOCKING;

    /** Keeps the start of a voice that met a network change (the host could not store it): the
        voice enters the stack, and the network hears its note-on, at the next call that holds
        the network.
    */
    void keepVoiceStart (int voiceIndex, const KobuEvent& noteOn) noexcept KOBU_NONBLOCKING  { deferredEvents.keepStart (voiceIndex, noteOn); }

    /** Drops the kept start of a voice that the host reset. */
    void forgetVoiceStart (int voiceIndex) noexcept KOBU_NONBLOCKING                         { deferredEvents.forgetStart (voiceIndex); }

    /** True while the start of the voice waits for the network (see keepVoiceStart()). */
    bool hasKeptVoiceStart (int voiceIndex) const noexcept                                   { return deferredEvents.hasStart (voiceIndex); }

    /** Hands an event, NoteOns included, to a network without voices (the time-variant
        modulator's). While a network change holds the network the event is kept, and it
        reaches the network first thing at the next call that holds it.
    */
    void forwardToNetwork (const KobuEvent& e) noexcept KOBU_NONBLOCKING;

    /** Keeps the events of a block that met a network change for a network without voices (a
        master effect's block events); they reach it before the next block that holds it.
    */
    void keepEventsForNetwork (const KobuEvent* events, int numEvents) noexcept KOBU_NONBLOCKING;

    /** The events that met a network change, to a network without voices, in the order they
        came; when the network cannot run they are dropped. The caller holds the read side.
    */
    void forwardDeferredEventsToNetwork() noexcept KOBU_NONBLOCKING;

    /** Prepares the loaded network again (a host's prepareToPlay). A network error never
        leaves: its text goes to the error broadcaster and the network does not run until a
        later preparation succeeds.
    */
    void prepareLoadedNetwork();

    /** True when a network is loaded, prepared and matches the routed channels. */
    bool isNetworkRunnable() const noexcept                     { return node != nullptr && channelsMatch && ! preparationFailed.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Processes a block with the extra modulation chains' values written into the mapped
        parameters, in chunks of the network's modulation block size. The caller holds the read
        side of the network lock and has made sure there is a node.
    */
    void processWithExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                     vantra::ProcessData& data, int startSample) noexcept KOBU_NONBLOCKING;

    /** processWithExtraModulation() for a host that hands its exchanges to the audio thread:
        while an exchange fades, the network it replaced plays beside the loaded one. The
        caller holds the read side of the network lock and has made sure there is a node.
    */
    void processWithCrossfade (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                               vantra::ProcessData& data, int startSample) noexcept KOBU_NONBLOCKING;

    /** The first call of every block of a host that hands its exchanges to the audio thread,
        when the write side can be had at once: leaves the network that a finished fade played
        out for another thread to destroy, and puts a network that setEffect() handed over in
        place while no fade runs, starting the crossfade from the one it replaces. Audio thread
        only.
    */
    void takeHandedOverNetwork() noexcept KOBU_NONBLOCKING;

    /** Gives the loaded network the parameter values that other threads set while the audio
        thread played it, then those parked while a network change held the network. The
        rendering calls do it first; a host calls it where it runs the
        network otherwise (a voice's first frame). The caller holds a side of the network lock,
        and is the audio thread or keeps it out. Never allocates.
    */
    void takeHandedValues() noexcept KOBU_NONBLOCKING;

    /** Sizes the crossfade for the host's rate and block size (a host's prepareToPlay()). */
    void prepareCrossfade (double sampleRate, int blockSize);

    /** True while an exchange fades from the network it replaced (a snapshot). */
    bool isCrossfading() const noexcept                         { return ! crossfade.hasFinished(); }

    /** Writes a normalised value into a network parameter through its range (skewed, or
        linear and truncated to its step).
    */
    static void setModulatedParameter (vantra::OpaqueNode& n, int parameterIndex, double normalisedValue) noexcept KOBU_NONBLOCKING;

    /** The value, range and text converter of a network parameter for a modulation chain. */
    ParameterInitData getParameterInitData (int index) const;

    /** The query function of the extra modulation chain that drives a network parameter, or
        null for an index above 15, a parameter without an extra-modulation slot or a slot
        past the source's chains.
    */
    ModulationDisplayValue::QueryFunction::Ptr createModulationQueryFunction (int parameterIndex,
                                                                              const ModulatorChain::ExtraModulatorRuntimeTargetSource& source) const;

    /** Configures the source's chains from the loaded network's extra-modulation slots (a
        host's networkLoaded()).
    */
    void updateExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source);

    /** The attribute id of a network parameter's attribute index, or an invalid id. */
    juce::Identifier getNetworkAttributeId (int index) const;

    /** The pitch chain of the nearest sound generator at or above the module, or null. */
    ModulatorChain* findParentPitchChain();

    //==============================================================================
    bool isPolyphonicHost() const noexcept                      { return polyphonic; }

    /** The channel count of the hosted network (0 while none is loaded). */
    int getNumNetworkChannels() const noexcept                  { return node != nullptr ? juce::jmax (0, node->numChannels) : 0; }

    /** Rebuilds the list of rendered channels: for each source channel in order, the
        destination that the matrix connects it to when that lies below the destination count.
        Returns whether the list is as long as the hosted network's channel count (false while
        none is loaded or a parameter has a reserved id), and keeps the answer.
    */
    bool updateRenderedChannels (const RoutableProcessor::MatrixData& matrix);

    const juce::Array<int>& getRenderedChannels() const noexcept { return renderedChannels; }
    bool channelCountMatches() const noexcept                   { return channelsMatch; }

    /** The voice resetter that hosted networks reset voices through (polyphonic hosts): it
        is registered with the voice handler that their prepare specs carry.
    */
    void setVoiceResetter (brel::Types::VoiceResetter* r)       { polyHandler.setVoiceResetter (r); }
    brel::Types::VoiceResetter* getVoiceResetter() const;

    /** The voice handler of the hosted networks (enabled in a polyphonic host). */
    brel::Types::PolyHandler& getPolyHandler() noexcept         { return polyHandler; }

protected:
    /** Unloads the network and leaves the tempo source; a host's destructor calls it first. */
    void clearLoadedEffect();

    /** The specs that prepareOpaqueNode() gives a node, for the rates and channel count a host
        runs it at: the tempo source, and in a polyphonic host the voice handler (which names
        the rendered voice and takes the nodes' voice resets).
    */
    vantra::PrepareSpecs createPrepareSpecs (double sampleRate, int blockSize, int numChannels);

    /** Has the message thread report, once, when the stack refuses voice starts (through the
        error broadcaster). A polyphonic host calls it from its constructor.
    */
    void watchVoiceStack (brel::Types::VoiceEventStack& stack);

    /** The hosts' hook after a network was loaded (the extra-modulation set-up). */
    virtual void networkLoaded()                                {}

    ReadWriteSpinLock& getNetworkLock() const noexcept          { return networkLock; }
    MainController* getHostController() const noexcept          { return hostController; }
    vantra::OpaqueNode* getNode() const noexcept                { return node.get(); }

private:
    class DataWithListener;
    using DataListenerList = juce::OwnedArray<DataWithListener>;

    /** The object of a kind at an index, or one new object appended to the list. */
    ComplexDataUIBase* getOrAppendDataObject (DataType t, int index);

    /** Gives each data slot of the node its object, with a listener that hands the object to
        the node again whenever its content changes. Returns 1 when any list's size differs
        from the node's number of objects of that kind.
    */
    int provideComplexData (vantra::OpaqueNode& n, DataListenerList& listeners);

    /** Takes the node out under the write side and destroys it outside; the knobs show no
        network then.
    */
    void unloadNode();

    /** Gives the knob texts the loaded network's knobs and tells the host that its knobs may
        read differently now.
    */
    void publishKnobs();

    /** setEffect() with the values a network loaded now starts with. */
    bool loadNetwork (const juce::String& id, const StartValues& startValues);

    /** Puts the handed-over network and what goes with it (modulation properties, flags) in
        place of the loaded one, which goes to outgoingNode, and starts the crossfade from it
        when asked to. The caller holds the write side and has made sure that outgoingNode is
        empty. Never allocates or frees.
    */
    void exchangeHandedOverNetwork (bool fade) noexcept KOBU_NONBLOCKING;

    /** Keeps a value that a thread other than the audio thread sets for the network the audio
        thread plays, for that thread to give it when it next renders the network; false when
        the value is to be set at once (no audio runs, or the caller is an audio thread), in
        which case it also replaces an older value that still waits.
    */
    bool handValueToAudioThread (int index, float value) noexcept;

    /** What setHardcodedAttribute() does with the network: keeps the value and gives it to the
        network (or its modulation chain). The caller holds a side of the network lock.
    */
    void applyHardcodedValue (int index, float value) noexcept;

    /** Keeps a value that met a network change for the host's network after it. Any thread;
        never waits.
    */
    void parkValue (int index, float value) noexcept;

    /** Gives the parked values to the host's network (none while a network waits for the
        audio thread to take it). The caller holds a side of the network lock and is the audio
        thread, or no block runs.
    */
    void takeParkedValues() noexcept;

    /** takeParkedValues() under the read side when no block runs (where blocks run, the audio
        thread takes them). Not on the audio thread.
    */
    void takeParkedValuesWhileNoBlockRuns();

    /** The values handed to the audio thread for the loaded network, given to it (the part of
        takeHandedValues() that a network change takes under the write side).
    */
    void takeValuesHandedToAudioThread() noexcept;

    /** Makes the id the host's current one, for the loading lock's holder and for every other
        thread. The caller holds the loading lock.
    */
    void setNetworkId (const juce::String& id);

    /** The network that the host's calls address: the one handed over while the audio thread
        has not taken it yet, else the loaded one. The caller holds a side of the network lock
        (the audio thread takes a handed-over network only under the write side).
    */
    vantra::OpaqueNode* getChosenNode() const noexcept;
    const vantra::modulation::ParameterProperties& getChosenModulationProperties() const noexcept;

    /** For a host whose blocks do not run: puts the handed-over network (with putNextInPlace,
        the one in nextNode, which the audio thread was not given) in place at once, without a
        fade, and ends a running fade; the networks that leave are destroyed. Takes the write
        side and no other lock (a host's preparation holds the audio lock). Not on the audio
        thread.
    */
    void settleExchange (bool putNextInPlace = false);

    /** Destroys the networks that the audio thread left after their fades, each once
        whichever threads collect at the same time. Not on the audio thread.
    */
    void collectRetiredNetwork();

    /** True while the audio thread has an exchange to make or a network to leave behind, or a
        network waits to be destroyed.
    */
    bool hasExchangeInProgress() const noexcept;

    void destroyNode (std::unique_ptr<vantra::OpaqueNode> n);
    void sendError (const juce::String& text);

    MainController* hostController;
    const bool polyphonic;

    std::unique_ptr<vantra::dll::FactoryBase> factory;
    std::unique_ptr<vantra::OpaqueNode> node;
    mutable ReadWriteSpinLock networkLock;

    // Held by a load, a restore and a swap for their whole length (never on the audio thread):
    // a state restored while another thread loads a network waits for that load, so it neither
    // takes the outgoing network for the one loaded nor is replaced by the load's network when
    // the load ends. Re-entered by the restore's own load. The parameter ranges are written
    // and read under it alone.
    juce::CriticalSection loadingLock;

    // The host's side of the network, which a load sets when it hands the network over: its
    // id, parameter count and values are the new network's while the old one still plays.
    // The values are read and set on any thread, also while a load replaces them. The id is
    // the loading lock's; publishedNetworkId gives it to every other thread (setNetworkId()
    // writes both).
    juce::String currentNetworkId { getNoNetworkId() };
    SlotAttributeIds publishedNetworkId;
    SlotParameterValues lastValues;
    SlotAttributeIds attributeIds;
    juce::Array<ParameterRange> ranges;
    vantra::modulation::ParameterProperties modulationProperties;
    const SlotKnobTexts::Ptr knobTexts { new SlotKnobTexts() };

    juce::ReferenceCountedArray<ComplexDataUIBase> dataLists[(int) DataType::numDataTypes];
    DataListenerList dataListeners;

    brel::Types::DllBoundaryTempoSyncer tempoSyncer;
    brel::Types::PolyHandler polyHandler;

    ErrorBroadcaster errorBroadcaster;
    EffectBroadcaster effectBroadcaster;

    // The exchange that the audio thread makes (see the class description).
    // - nextNode: the network that setEffect() handed over, with what the audio thread puts in
    //   place along with it; written by the loading thread before nextHandedOver becomes true,
    //   taken by the audio thread under the write side.
    // - outgoingNode: the network it replaced, which the fade plays out (audio thread, and
    //   other threads under the write side).
    // - retiredNodes: that network once the fade has run: the audio thread puts it into an
    //   empty place and marks it full; another thread that marks it taken first destroys it
    //   and marks it empty. A load empties them before it hands a network over, so that the
    //   fade which runs then and the one that its network starts find a place each.
    // Values of the loaded network's parameters that other threads set while the audio
    // thread plays it: the audio thread gives them to the network before it next renders it,
    // so that no thread writes a node's state while that node renders. An exchange drops what
    // the old network had not taken.
    vantra::HandedParameterValues handedValues;

    std::atomic<bool> nextHandedOver { false };
    std::unique_ptr<vantra::OpaqueNode> nextNode;
    vantra::modulation::ParameterProperties nextModulationProperties;
    bool nextReservedIdFound = false, nextChannelsMatch = false;
    std::unique_ptr<vantra::OpaqueNode> outgoingNode;
    std::atomic<bool> outgoingPlaysOut { false };
    static constexpr int numRetiredPlaces = 2;
    std::unique_ptr<vantra::OpaqueNode> retiredNodes[numRetiredPlaces];
    enum RetiredPlace { emptyPlace, fullPlace, takenPlace };
    std::atomic<int> retiredPlaces[numRetiredPlaces] {};
    NetworkCrossfade crossfade;

    // Destroys, on the message thread, what the audio thread has left once an exchange is done.
    class RetiredNetworkCollector;
    std::unique_ptr<RetiredNetworkCollector> retiredNetworkCollector;

    juce::Array<int> renderedChannels;
    bool channelsMatch = false;
    bool reservedIdFound = false;
    std::atomic<bool> preparationFailed { false };
    std::unique_ptr<VoiceRefusalReporter> voiceStackWatcher;

    // Rarely touched, and large: kept behind the members that every block reads.
    // - parkedValues: values that a thread which must not wait set while a network change held
    //   the network; they read back at once and go to the host's network after the change.
    // - deferredEvents: the events (and the voice starts) that met a network change (audio
    //   thread only).
    vantra::HandedParameterValues parkedValues;
    brel::Types::DeferredVoiceEvents deferredEvents;

    JUCE_DECLARE_NON_COPYABLE (HardcodedSwappableEffect)
};

//==============================================================================
/** The two bases of a host whose module base has attributes of its own (0 to
    getNumFixedAttributes() - 1) in front of the network's parameters, with the attribute calls
    of such a host. A network parameter's default is its current value.

    @code
    class HardcodedSynthesiser : public HardcodedModuleHost<ModulatorSynth>, ...
    @endcode
*/
template <typename ModuleBase>
class HardcodedModuleHost : public ModuleBase,
                            public HardcodedSwappableEffect
{
public:
    /** The module base is made with the controller and the further arguments. */
    template <typename... Args>
    HardcodedModuleHost (MainController* mc, bool isPolyphonic, Args&&... moduleArgs)
        : ModuleBase (mc, std::forward<Args> (moduleArgs)...),
          HardcodedSwappableEffect (mc, isPolyphonic)
    {
    }

    float getAttribute (int index) const override
    {
        const int numFixed = getNumFixedAttributes();
        return index < numFixed ? ModuleBase::getAttribute (index) : getNetworkParameterValue (index - numFixed);
    }

    float getDefaultValue (int index) const override
    {
        const int numFixed = getNumFixedAttributes();
        return index < numFixed ? ModuleBase::getDefaultValue (index) : getNetworkParameterValue (index - numFixed);
    }

    void setInternalAttribute (int index, float value) override
    {
        const int numFixed = getNumFixedAttributes();

        if (index < numFixed)
            ModuleBase::setInternalAttribute (index, value);
        else
            setHardcodedAttribute (index - numFixed, value);
    }

    juce::Identifier getAttributeId (int index) const override
    {
        return index < getNumFixedAttributes() ? ModuleBase::getAttributeId (index) : getNetworkAttributeId (index);
    }

    int getAttributeIndex (const juce::Identifier& id) const override
    {
        const int numFixed = getNumFixedAttributes();

        for (int i = 0; i < numFixed; ++i)
            if (ModuleBase::getAttributeId (i) == id)
                return i;

        const int index = getNetworkAttributeIds().indexOf (id);
        return index >= numFixed ? index : -1;
    }

    int getNumAttributeIds() const override                     { return getNumAttributes(); }
    int getNumAttributes() const override                       { return juce::jmax (getNumFixedAttributes(), getNetworkAttributeIds().size()); }
};

} // namespace kobu
