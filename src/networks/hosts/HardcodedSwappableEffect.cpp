/*
 * Manages what surrounds the compiled network that an effect hosts: its data objects, the runtime
 * targets that feed it, its knob texts and its removal. Up to three networks can exist at once:
 * the running one, a next one and an outgoing one, and the network lock covers the exchange of
 * their pointers. Removal goes through unloadNode(), which detaches them under that lock, then
 * through destroyNode(), which disconnects and frees them one by one. The data objects belong to
 * the lists here and outlive a network, so the next one can take them over.
 */
#include "networks/hosts/HardcodedSwappableEffect.h"
#include "networks/hosts/HardcodedSwappableEffectHelpers.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "networks/hosts/VoiceRefusalReporter.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/ValueToTextConverter.h"

#include <cmath>

namespace kobu
{

namespace
{
    /** The filters of networks that are gone leave the host's filter data: their entries would
        keep drawing the last curves, and a list filled with them shows no new filter.
    */
    void removeDeadFilterSources (const juce::ReferenceCountedArray<ComplexDataUIBase>& filterData)
    {
        for (auto* object : filterData)
            if (auto* f = dynamic_cast<FilterDataObject*> (object))
                f->removeDeadSources();
    }
} // namespace

//==============================================================================
HardcodedSwappableEffect::HardcodedSwappableEffect (MainController* mc, bool isPolyphonic)
    : ProcessorWithExternalData (mc),
      hostController (mc),
      polyphonic (isPolyphonic),
      factory (project::createNetworkFactory()),
      polyHandler (isPolyphonic)
{
    modulationProperties.reset();
    setNetworkId (getNoNetworkId());

    tempoSyncer.measurePositionOnClock (hostController);
    tempoSyncer.registerWithController (hostController);
}

HardcodedSwappableEffect::~HardcodedSwappableEffect()
{
    clearLoadedEffect();

    for (auto& list : dataLists)
        while (! list.isEmpty())
            list.removeLast();
}

// The hosts call this from their own destructors, while the virtual getExtraModulationSource()
// still reaches their members. The base destructor's call then finds no network left. The
// listeners were given the network's address, so they go before unloadNode() frees it.
void HardcodedSwappableEffect::clearLoadedEffect()
{
    retiredNetworkCollector.reset();
    voiceStackWatcher.reset();
    tempoSyncer.unregisterFromController();
    dataListeners.clear();
    unloadNode();
    modulationProperties.reset();
}

//==============================================================================
const Processor* HardcodedSwappableEffect::asProcessor() const
{
    // A cross-cast: the Processor comes from the other base class of the host, so it is found only
    // while the derived object exists.
    return dynamic_cast<const Processor*> (this);
}

Processor* HardcodedSwappableEffect::asProcessor()
{
    return dynamic_cast<Processor*> (this);
}

juce::StringArray HardcodedSwappableEffect::getModuleList() const
{
    juce::StringArray ids;

    if (factory != nullptr)
        for (int i = 0; i < factory->getNumEntries(); ++i)
            ids.add (factory->getEntryId (i));

    return ids;
}

// The old networks go first because destroyNode() hands them to the current factory, which must be
// the one that was in place while they were loaded.
void HardcodedSwappableEffect::setNetworkFactory (std::unique_ptr<vantra::dll::FactoryBase> newFactory)
{
    unloadNode();
    factory = std::move (newFactory);
}

brel::Types::VoiceResetter* HardcodedSwappableEffect::getVoiceResetter() const
{
    return polyHandler.getVoiceResetter();
}

//==============================================================================
int HardcodedSwappableEffect::getNumDataObjects (DataType t) const
{
    return juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes) ? dataLists[(int) t].size() : 0;
}

// An index outside the list appends one object at the end, whatever its value: with two tables,
// index 2 and index 7 both create the third. Callers that need object and index to match ask in
// ascending order, as provideComplexData() does.
ComplexDataUIBase* HardcodedSwappableEffect::getOrAppendDataObject (DataType t, int index)
{
    if (! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return nullptr;

    auto& list = dataLists[(int) t];

    if (juce::isPositiveAndBelow (index, list.size()))
        return list[index].get();

    ComplexDataUIBase::Ptr object (createInitialisedDataObject (t));

    if (object == nullptr)
        return nullptr;

    // The list takes its own reference before the local one ends, so the raw pointer returned
    // stays valid for as long as the entry does.
    list.add (object.get());
    return object.get();
}

Table* HardcodedSwappableEffect::getTable (int index)
{
    return dynamic_cast<Table*> (getOrAppendDataObject (DataType::Table, index));
}

SliderPackData* HardcodedSwappableEffect::getSliderPack (int index)
{
    return dynamic_cast<SliderPackData*> (getOrAppendDataObject (DataType::SliderPack, index));
}

MultiChannelAudioBuffer* HardcodedSwappableEffect::getAudioFile (int index)
{
    return dynamic_cast<MultiChannelAudioBuffer*> (getOrAppendDataObject (DataType::AudioFile, index));
}

FilterDataObject* HardcodedSwappableEffect::getFilterData (int index)
{
    return dynamic_cast<FilterDataObject*> (getOrAppendDataObject (DataType::FilterCoefficients, index));
}

SimpleRingBuffer* HardcodedSwappableEffect::getDisplayBuffer (int index)
{
    return dynamic_cast<SimpleRingBuffer*> (getOrAppendDataObject (DataType::DisplayBuffer, index));
}

// Returns 1 when the number of objects differs from what the network needs, for at least one type.
// Lists grow but never shrink here: with one table and a network that wants three, two are
// appended; with three and a network that wants one, all three stay and only the first gets a
// listener.
int HardcodedSwappableEffect::provideComplexData (vantra::OpaqueNode& n, DataListenerList& listeners)
{
    int layoutChanged = 0;

    removeDeadFilterSources (dataLists[(int) DataType::FilterCoefficients]);

    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
    {
        const int numObjects = juce::jmax (0, n.numDataObjects[t]);

        // Compared before the loop below appends, since a list that was too short would have the
        // right size afterwards.
        if (dataLists[t].size() != numObjects)
            layoutChanged = 1;

        for (int i = 0; i < numObjects; ++i)
            listeners.add (new DataWithListener (getOrAppendDataObject ((DataType) t, i), i, &n));
    }

    return layoutChanged;
}

//==============================================================================
void HardcodedSwappableEffect::sendError (const juce::String& text)
{
    errorBroadcaster.sendMessage (juce::sendNotificationAsync, text);
}

// Used for both directions, so that whatever was connected is also removed: the global connector,
// the parent pitch chain if there is one, and the host's own extra modulation.
void HardcodedSwappableEffect::connectToRuntimeTargets (vantra::OpaqueNode& n, bool shouldAdd)
{
    if (hostController == nullptr || hostController->isBeingDeleted() || ! n.hasRuntimeTargets())
        return;

    RuntimeTargetConnector::connectToRuntimeTargets (hostController, n, shouldAdd);

    if (auto* pitchChain = findParentPitchChain())
        pitchChain->connectToRuntimeTargets (n, shouldAdd);

    if (auto* source = getExtraModulationSource())
        n.connectToRuntimeTarget (shouldAdd, source->createConnection());
}

void HardcodedSwappableEffect::connectRuntimeTargets (Processor& module)
{
    if (hostController == nullptr || hostController->isBeingDeleted() || node == nullptr)
        return;

    // The network plays: its targets change while the audio thread waits. A network that
    // waits for the audio thread to take it joins them as well.
    std::optional<ScopedEngineLock> audioLock;

    // A module outside the tree takes no audio lock.
    if (module.isAttachedToTree())
        audioLock.emplace (hostController->getEngineLocks(), LockHelpers::Type::AudioLock);

    connectToRuntimeTargets (*node, true);

    // The flag is read before the pointer, so a next network that is not handed over yet is left
    // alone.
    if (nextHandedOver.load (std::memory_order_acquire) && nextNode != nullptr)
        connectToRuntimeTargets (*nextNode, true);
}

void HardcodedSwappableEffect::disconnectRuntimeTargets (Processor& module)
{
    if (node == nullptr)
        return;

    std::optional<ScopedEngineLock> audioLock;

    if (hostController != nullptr && module.isAttachedToTree())
        audioLock.emplace (hostController->getEngineLocks(), LockHelpers::Type::AudioLock);

    connectToRuntimeTargets (*node, false);

    if (nextHandedOver.load (std::memory_order_acquire) && nextNode != nullptr)
        connectToRuntimeTargets (*nextNode, false);
}

void HardcodedSwappableEffect::resetHardcodedEffect()
{
    clearLoadedEffect();

    for (auto& list : dataLists)
        while (! list.isEmpty())
            list.removeLast();
}

// Takes ownership; null is ignored. The caller must have detached the network from the members
// already, as no lock is taken here.
void HardcodedSwappableEffect::destroyNode (std::unique_ptr<vantra::OpaqueNode> n)
{
    if (n == nullptr)
        return;

    // No source may keep a pointer into the network that goes.
    connectToRuntimeTargets (*n, false);

    if (factory != nullptr)
        factory->deinitialiseNode (n.get());

    n->callDestructor();
    n.reset();
    // Swept last, because the network's filters count as gone only once it has been destroyed.
    removeDeadFilterSources (dataLists[(int) DataType::FilterCoefficients]);
}

// The write lock is held only while pointers and flags change; the slow destruction follows
// outside it, so blocks that skip during an exchange miss as little as possible.
void HardcodedSwappableEffect::unloadNode()
{
    std::unique_ptr<vantra::OpaqueNode> old, next, playedOut;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);
        crossfade.stop();
        old = std::move (node);
        next = std::move (nextNode);
        playedOut = std::move (outgoingNode);
        nextHandedOver.store (false, std::memory_order_release);
        outgoingPlaysOut.store (false, std::memory_order_release);
        channelsMatch = false;
    }

    knobTexts->setKnobs (nullptr);
    destroyNode (std::move (next));
    destroyNode (std::move (old));
    destroyNode (std::move (playedOut));
    collectRetiredNetwork();
}

// The knobs are built under the read lock, so the network cannot be exchanged meanwhile, and
// published after it is released. Without a chosen network they stay null, which clears the texts.
void HardcodedSwappableEffect::publishKnobs()
{
    NetworkKnobs::Ptr knobs;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        if (const auto* chosen = getChosenNode())
            knobs = new NetworkKnobs (currentNetworkId, chosen->getParameterList());
    }

    knobTexts->setKnobs (knobs);

    if (auto* list = hostController != nullptr ? hostController->getUserPresetHandler().getHostParameterList() : nullptr)
        list->parameterTextsChanged();
}

} // namespace kobu
