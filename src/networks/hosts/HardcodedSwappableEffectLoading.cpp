#include "networks/hosts/HardcodedSwappableEffect.h"
#include "networks/hosts/HardcodedSwappableEffectHelpers.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "networks/hosts/VoiceRefusalReporter.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "complexdata/ValueToTextConverter.h"

#include <cmath>
#include <functional>


/*  Loading a network into the hardcoded effect host: making and swapping in its node, its
    parameters and data slots, swapping with another host, and the parameters' properties.
*/

namespace kobu
{

//==============================================================================
bool HardcodedSwappableEffect::setEffect (const juce::String& id, bool)
{
    return loadNetwork (id, {});
}

bool HardcodedSwappableEffect::setEffectWithStartValues (const juce::String& id, const StartValues& values)
{
    return loadNetwork (id, values);
}

bool HardcodedSwappableEffect::loadNetwork (const juce::String& id, const StartValues& startValues)
{
    const juce::ScopedLock loading (loadingLock);

    if (id == currentNetworkId)
        return true;

    const int index = getModuleList().indexOf (id);

    if (index == -1)
    {
        if (factory == nullptr || factory->getNumEntries() == 0)
        {
            // Kept for saving and for a later load.
            setNetworkId (id);
        }
        else
        {
            setNetworkId ({});
            effectBroadcaster.sendMessage (juce::sendNotificationAsync, juce::String(), 1, false);
        }

        dataListeners.clear();
        modulationProperties.reset();
        unloadNode();
        return false;
    }

    auto newNode = std::make_unique<vantra::OpaqueNode>();
    bool created = false;

    try
    {
        created = factory->initialiseNode (newNode.get(), index, polyphonic);
    }
    catch (const vantra::Error& e)
    {
        sendError (e.toString());
        created = false;
    }

    if (! created || ! newNode->hasObject())
    {
        // The factory could not make the network: the slot ends without one.
        destroyNode (std::move (newNode));
        setNetworkId (id);
        dataListeners.clear();
        modulationProperties.reset();
        unloadNode();
        return false;
    }

    // The host keeps the values of so many parameters at most, for every thread to read.
    if (newNode->getNumParameters() > SlotParameterValues::capacity)
    {
        sendError ("Too many parameters in network " + id + ": " + juce::String (newNode->getNumParameters())
                   + " (at most " + juce::String (SlotParameterValues::capacity) + ")");
        destroyNode (std::move (newNode));
        return false;
    }

    // The data slots of the new network, filled from the host's lists; the playing network
    // keeps its own until the new one has taken its place.
    DataListenerList newListeners;
    const int layoutChanged = provideComplexData (*newNode, newListeners);

    // The network takes its values (its defaults, or the values it is loaded with) before it is
    // prepared and reset, so that it starts from them: a rhythm counts its first phase with
    // them, a filter stands at them from its first sample.
    const auto& parameterList = newNode->getParameterList();
    juce::Array<float> newValues;

    for (const auto& p : parameterList)
    {
        const auto name = p.descriptor.getId();
        const auto* given = name.isNotEmpty() && ! startValues.isEmpty() ? startValues.getVarPointer (juce::Identifier (name)) : nullptr;
        const auto value = given != nullptr ? (float) (double) *given : p.descriptor.defaultValue;
        p.callSetter ((double) value);
        newValues.add (value);
    }

    // A network that refuses to be prepared never replaces the one that plays: the slot keeps
    // its network and its id, so that what is saved is what is heard.
    try
    {
        sendError (prepareOpaqueNode (newNode.get()));
    }
    catch (const vantra::Error& e)
    {
        sendError (e.toString());
        newListeners.clear();
        destroyNode (std::move (newNode));
        return false;
    }

    // Connected before it plays, so that its first block reads its sources.
    connectToRuntimeTargets (*newNode, true);

    const int newNumParameters = parameterList.size();

    // The attribute names (the host's fixed ones, then one per network parameter) and the
    // parameter ranges of the new network; a parameter with a reserved id keeps it from
    // running.
    const int numFixed = getNumFixedAttributes();
    juce::Array<juce::Identifier> newIds;

    for (int i = 0; i < numFixed; ++i)
        newIds.add (attributeIds[i]);

    const auto reserved = getReservedParameterIds();
    bool foundReserved = false;
    juce::Array<ParameterRange> newRanges;

    for (const auto& p : parameterList)
    {
        newRanges.add ({ hardcodedEffectHelpers::makeRange (p.descriptor), p.descriptor.inverted });

        const auto name = p.descriptor.getId();

        if (reserved.contains (name))
        {
            sendError ("Reserved parameter ID in network: " + name);
            foundReserved = true;
        }

        newIds.add (name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier ("Parameter" + juce::String (newIds.size())));
    }

    // A network that an earlier load handed over and the audio thread has not taken yet
    // never played: this one takes its place. The audio thread takes a network only under the
    // write side, which the read side held here keeps from it.
    std::unique_ptr<vantra::OpaqueNode> replaced;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        if (nextHandedOver.load (std::memory_order_acquire))
        {
            replaced = std::move (nextNode);
            nextHandedOver.store (false, std::memory_order_release);
        }
    }

    destroyNode (std::move (replaced));

    // What the audio thread left behind after an earlier exchange goes now, so that it can
    // leave this one's old network when its fade has run.
    collectRetiredNetwork();

    nextModulationProperties = newNode->modulationProperties;
    nextReservedIdFound = foundReserved;
    nextChannelsMatch = ! foundReserved && renderedChannels.size() == juce::jmax (0, newNode->numChannels);
    nextNode = std::move (newNode);

    // Where the host's blocks run, its audio thread exchanges the networks and fades from the
    // old one to the new at the start of its next block (after a fade that still runs); this
    // thread goes on at once. Elsewhere the exchange is made here, without a fade: no block
    // plays either network.
    if (handsExchangesToAudioThread())
    {
        nextHandedOver.store (true, std::memory_order_release);

        if (retiredNetworkCollector == nullptr)
            retiredNetworkCollector = std::make_unique<RetiredNetworkCollector> (ProcessorHelpers::getGlobalUIUpdater (hostController), [this]
            {
                const juce::ScopedTryLock sl (loadingLock);

                if (sl.isLocked())
                    collectRetiredNetwork();

                return ! hasExchangeInProgress();
            });

        retiredNetworkCollector->start();
    }
    else
    {
        settleExchange (true);
    }

    // From here on the slot is the new network's for every caller but the audio thread. The
    // old network's data slots go now: the network keeps what they last gave it.
    lastValues.replace (newValues);
    dataListeners.swapWith (newListeners);
    newListeners.clear();

    setNetworkId (id);
    attributeIds.replace (newIds);
    ranges.swapWith (newRanges);

    if (auto* p = asProcessor())
        p->getDispatcher().setNumAttributes (attributeIds.size());

    publishKnobs();

    effectBroadcaster.sendMessage (juce::sendNotificationAsync, currentNetworkId, layoutChanged, newNumParameters != 0);

    networkLoaded();

    // Values that met the change (a host's parameter thread never waits for it) go to the new
    // network; where blocks run, its next block gives them.
    takeParkedValuesWhileNoBlockRuns();
    return true;
}

void HardcodedSwappableEffect::exchangeHandedOverNetwork (bool fade) noexcept
{
    // A network that could not run let the audio through: the fade starts from that.
    auto* outgoing = isNetworkRunnable() ? node.get() : nullptr;

    // Values kept for the old network are not the new one's.
    handedValues.clear();

    outgoingNode = std::move (node);
    node = std::move (nextNode);
    std::swap (modulationProperties, nextModulationProperties);
    reservedIdFound = nextReservedIdFound;
    channelsMatch = nextChannelsMatch;
    preparationFailed.store (false);
    outgoingPlaysOut.store (outgoingNode != nullptr || fade, std::memory_order_release);
    nextHandedOver.store (false, std::memory_order_release);

    if (fade)
        crossfade.start (outgoing);
}

vantra::OpaqueNode* HardcodedSwappableEffect::getChosenNode() const noexcept
{
    return nextHandedOver.load (std::memory_order_acquire) ? nextNode.get() : node.get();
}

const vantra::modulation::ParameterProperties& HardcodedSwappableEffect::getChosenModulationProperties() const noexcept
{
    return nextHandedOver.load (std::memory_order_acquire) ? nextModulationProperties : modulationProperties;
}

void HardcodedSwappableEffect::settleExchange (bool putNextInPlace)
{
    std::unique_ptr<vantra::OpaqueNode> played, playedOut;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        crossfade.stop();
        playedOut = std::move (outgoingNode);

        // No block runs: values kept for the loaded network go to it here. Values parked while
        // this change holds the network wait for the network that follows it.
        takeValuesHandedToAudioThread();

        if (putNextInPlace || nextHandedOver.load (std::memory_order_acquire))
        {
            exchangeHandedOverNetwork (false);
            played = std::move (outgoingNode);
            channelsMatch = checkHardcodedChannelCount();
        }

        outgoingPlaysOut.store (false, std::memory_order_release);
    }

    destroyNode (std::move (played));
    destroyNode (std::move (playedOut));
    collectRetiredNetwork();
}

void HardcodedSwappableEffect::collectRetiredNetwork()
{
    for (int i = 0; i < numRetiredPlaces; ++i)
    {
        auto full = (int) fullPlace;

        if (! retiredPlaces[i].compare_exchange_strong (full, takenPlace, std::memory_order_acquire))
            continue;

        auto retired = std::move (retiredNodes[i]);
        retiredPlaces[i].store (emptyPlace, std::memory_order_release);
        destroyNode (std::move (retired));
    }
}

bool HardcodedSwappableEffect::hasExchangeInProgress() const noexcept
{
    if (nextHandedOver.load (std::memory_order_acquire) || outgoingPlaysOut.load (std::memory_order_acquire))
        return true;

    for (const auto& place : retiredPlaces)
        if (place.load (std::memory_order_acquire) != emptyPlace)
            return true;

    return false;
}

bool HardcodedSwappableEffect::swap (HotswappableProcessor* other)
{
    auto* o = dynamic_cast<HardcodedSwappableEffect*> (other);

    if (o == nullptr || o == this || o->polyphonic != polyphonic)
        return false;

    // A load, a restore or a value set on a thread that may wait keeps out of both hosts while
    // they exchange (the locks taken in one order, whichever host swaps).
    const bool thisFirst = std::less<HardcodedSwappableEffect*>() (this, o);
    auto* first = thisFirst ? this : o;
    auto* second = thisFirst ? o : this;
    const juce::ScopedLock firstLoading (first->loadingLock), secondLoading (second->loadingLock);

    // Each host's network is in place first: what the hosts exchange is what they play.
    settleExchange();
    o->settleExchange();

    {
        const auto id = currentNetworkId;
        setNetworkId (o->currentNetworkId);
        o->setNetworkId (id);
    }

    {
        const auto ids = attributeIds.toArray(), otherIds = o->attributeIds.toArray();
        attributeIds.replace (otherIds);
        o->attributeIds.replace (ids);
    }

    dataListeners.swapWith (o->dataListeners);

    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
        dataLists[t].swapWith (o->dataLists[t]);

    {
        ReadWriteSpinLock::ScopedWriteLock sl1 (networkLock);
        ReadWriteSpinLock::ScopedWriteLock sl2 (o->networkLock);

        // Values that another thread handed since the exchanges settled are for the network
        // that leaves with the other host: each takes its own now (no block renders either).
        // The values that the hosts answer go with their networks.
        takeValuesHandedToAudioThread();
        o->takeValuesHandedToAudioThread();

        const auto values = lastValues.toArray(), otherValues = o->lastValues.toArray();

        std::swap (node, o->node);
        lastValues.replace (otherValues);
        o->lastValues.replace (values);
        std::swap (modulationProperties, o->modulationProperties);
        ranges.swapWith (o->ranges);
        std::swap (reservedIdFound, o->reservedIdFound);
    }

    for (auto* h : { this, o })
    {
        if (auto* p = h->asProcessor())
        {
            p->getDispatcher().setNumAttributes (h->attributeIds.size());

            if (p->getSampleRate() > 0.0 && p->getLargestBlockSize() > 0)
                p->prepareToPlay (p->getSampleRate(), p->getLargestBlockSize());
        }

        {
            ReadWriteSpinLock::ScopedWriteLock sl (h->networkLock);
            h->channelsMatch = h->checkHardcodedChannelCount();
        }

        h->publishKnobs();
        h->networkLoaded();
        h->effectBroadcaster.sendMessage (juce::sendNotificationAsync, h->currentNetworkId, 1, h->lastValues.size() != 0);

        // Values that met the swap go to the network each host holds now.
        h->takeParkedValuesWhileNoBlockRuns();
    }

    return true;
}

void HardcodedSwappableEffect::setNetworkId (const juce::String& id)
{
    currentNetworkId = id;

    // An empty id (a load of an unknown network) publishes an empty list: it reads as "".
    juce::Array<juce::Identifier> published;

    if (id.isNotEmpty())
        published.add (juce::Identifier (id));

    publishedNetworkId.replace (published);
}

juce::String HardcodedSwappableEffect::getCurrentEffectId() const
{
    return publishedNetworkId[0].toString();
}

juce::Array<HardcodedSwappableEffect::ParameterRange> HardcodedSwappableEffect::getParameterRanges() const
{
    const juce::ScopedLock loading (loadingLock);
    return ranges;
}

juce::var HardcodedSwappableEffect::getParameterProperties() const
{
    juce::Array<juce::var> list;

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);
    const auto* chosen = getChosenNode();

    if (chosen == nullptr)
        return juce::var (list);

    static const juce::Identifier textId ("text"), labelId ("label"), hasKnobId ("hasKnob"), minId ("min"), maxId ("max"),
                                  stepSizeId ("stepSize"), middlePositionId ("middlePosition"), defaultValueId ("defaultValue");

    const auto knobs = knobTexts->getKnobs();
    const auto& parameters = chosen->getParameterList();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& d = parameters.getReference (i).descriptor;
        auto* o = new juce::DynamicObject();
        const double range = (double) d.max - (double) d.min;
        const double middle = d.skew != 1.0f ? (double) d.min + range * std::pow (0.5, 1.0 / (double) d.skew)
                                             : (double) d.min + range * 0.5;

        // The network's own keys in their order; the knob's label and whether the window
        // shows it follow them.
        o->setProperty (textId, d.getId());
        o->setProperty (minId, (double) d.min);
        o->setProperty (maxId, (double) d.max);
        o->setProperty (stepSizeId, (double) d.step);
        o->setProperty (middlePositionId, middle);
        o->setProperty (defaultValueId, (double) d.defaultValue);
        o->setProperty (labelId, knobs != nullptr ? knobs->getLabel (i) : d.getId());
        o->setProperty (hasKnobId, knobs == nullptr || knobs->hasKnob (i));
        list.add (juce::var (o));
    }

    return juce::var (list);
}

} // namespace kobu
