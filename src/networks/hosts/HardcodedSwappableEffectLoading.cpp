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
            currentNetworkId = id;
        }
        else
        {
            currentNetworkId = {};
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
        currentNetworkId = id;
        dataListeners.clear();
        modulationProperties.reset();
        unloadNode();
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
    handedOverValues.clearQuick();

    for (const auto& p : parameterList)
    {
        const auto name = p.descriptor.getId();
        const auto* given = name.isNotEmpty() && ! startValues.isEmpty() ? startValues.getVarPointer (juce::Identifier (name)) : nullptr;
        const auto value = given != nullptr ? (float) (double) *given : p.descriptor.defaultValue;
        p.callSetter ((double) value);
        handedOverValues.add (value);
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

    handedOverNumParameters = newNumParameters;
    handedOverModulationProperties = newNode->modulationProperties;
    handedOverReservedIdFound = foundReserved;
    handedOverChannelsMatch = ! foundReserved && renderedChannels.size() == juce::jmax (0, newNode->numChannels);
    handedOverNode = std::move (newNode);

    // Where the host's blocks run, its audio thread exchanges the networks and fades from the
    // old one to the new; elsewhere (or when the audio thread no longer comes) the exchange
    // is made here.
    if (handsExchangesToAudioThread())
        handOverToTheAudioThread();

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        if (exchangeState.load (std::memory_order_acquire) != exchanged)
            exchangeHandedOverNetwork (false);

        crossfade.stop();
        exchangeState.store (noExchange, std::memory_order_release);
        reservedIdFound = foundReserved;
        channelsMatch = checkHardcodedChannelCount();
    }

    // What the exchange left here belongs to the old network.
    auto old = std::move (handedOverNode);
    handedOverValues.clear();

    // The old network's slots go before the old network does.
    dataListeners.swapWith (newListeners);
    newListeners.clear();

    currentNetworkId = id;
    attributeIds.swapWith (newIds);
    ranges.swapWith (newRanges);

    if (auto* p = asProcessor())
        p->getDispatcher().setNumAttributes (attributeIds.size());

    publishKnobs();

    effectBroadcaster.sendMessage (juce::sendNotificationAsync, currentNetworkId, layoutChanged, newNumParameters != 0);

    networkLoaded();

    destroyNode (std::move (old));
    return node != nullptr;
}

void HardcodedSwappableEffect::exchangeHandedOverNetwork (bool fade) noexcept
{
    // A network that could not run let the audio through: the fade starts from that.
    auto* outgoing = isNetworkRunnable() ? node.get() : nullptr;

    std::swap (node, handedOverNode);
    std::swap (numParameters, handedOverNumParameters);
    lastValues.swapWith (handedOverValues);
    std::swap (modulationProperties, handedOverModulationProperties);
    std::swap (reservedIdFound, handedOverReservedIdFound);
    std::swap (channelsMatch, handedOverChannelsMatch);
    preparationFailed.store (false);

    if (fade)
        crossfade.start (outgoing);
}

void HardcodedSwappableEffect::handOverToTheAudioThread()
{
    auto* p = asProcessor();

    if (p == nullptr || p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return;

    // The audio thread takes the network at the start of a block of the host's; a host whose
    // blocks stop starting (the host stopped, the module is no longer rendered) leaves the
    // exchange to this thread after two blocks' time and a margin. An offline block waits for
    // this thread's work and comes for the network as soon as it sees it handed over, however
    // long a busy machine keeps it: an exchange made here instead would skip the fade that the
    // same render through another format (or another time) has. So an offline render is waited
    // for as long as its blocks wait for this work.
    const double blockMilliseconds = 1000.0 * (double) p->getLargestBlockSize() / p->getSampleRate();
    const double patience = p->getMainController()->isNonRealtime() ? (double) KillStateHandler::offlineWorkTimeoutMs
                                                                    : 2.0 * blockMilliseconds + 50.0;

    // This thread waits for the audio thread from now on: an offline block that waited for its
    // work renders, and takes the network at its start. The wait ends in the block in which the
    // fade ends (processWithCrossfade()), or when this thread stops waiting: the block after it
    // waits for this thread's work again, which goes on under the network lock.
    p->getMainController()->getKillStateHandler().beginWaitForAudio();
    waitsForAudio.store (true);
    const juce::ScopeGuard endWait { [this] { endWaitForAudio(); } };

    exchangeState.store (handedOver, std::memory_order_release);

    auto blocksSeen = numBlocksStarted.load (std::memory_order_relaxed);
    auto lastProgress = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        if (exchangeState.load (std::memory_order_acquire) == exchanged && crossfade.hasFinished())
            return;

        juce::Thread::sleep (1);

        const auto blocks = numBlocksStarted.load (std::memory_order_relaxed);
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (blocks != blocksSeen)
        {
            blocksSeen = blocks;
            lastProgress = now;
        }
        else if (now - lastProgress > patience)
        {
            return;
        }
    }
}

void HardcodedSwappableEffect::endWaitForAudio() noexcept
{
    if (waitsForAudio.exchange (false))
        if (auto* p = asProcessor())
            p->getMainController()->getKillStateHandler().endWaitForAudio();
}

bool HardcodedSwappableEffect::swap (HotswappableProcessor* other)
{
    auto* o = dynamic_cast<HardcodedSwappableEffect*> (other);

    if (o == nullptr || o == this || o->polyphonic != polyphonic)
        return false;

    std::swap (currentNetworkId, o->currentNetworkId);
    attributeIds.swapWith (o->attributeIds);
    dataListeners.swapWith (o->dataListeners);

    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
        dataLists[t].swapWith (o->dataLists[t]);

    {
        ReadWriteSpinLock::ScopedWriteLock sl1 (networkLock);
        ReadWriteSpinLock::ScopedWriteLock sl2 (o->networkLock);

        std::swap (node, o->node);
        std::swap (numParameters, o->numParameters);
        lastValues.swapWith (o->lastValues);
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
        h->effectBroadcaster.sendMessage (juce::sendNotificationAsync, h->currentNetworkId, 1, h->numParameters != 0);
    }

    return true;
}

juce::var HardcodedSwappableEffect::getParameterProperties() const
{
    juce::Array<juce::var> list;

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (node == nullptr)
        return juce::var (list);

    static const juce::Identifier textId ("text"), labelId ("label"), hasKnobId ("hasKnob"), minId ("min"), maxId ("max"),
                                  stepSizeId ("stepSize"), middlePositionId ("middlePosition"), defaultValueId ("defaultValue");

    const auto knobs = knobTexts->getKnobs();
    const auto& parameters = node->getParameterList();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& d = parameters.getReference (i).descriptor;
        auto* o = new juce::DynamicObject();
        const double range = (double) d.max - (double) d.min;
        const double middle = d.skew != 1.0f ? (double) d.min + range * std::pow (0.5, 1.0 / (double) d.skew)
                                             : (double) d.min + range * 0.5;

        o->setProperty (textId, d.getId());
        o->setProperty (labelId, knobs != nullptr ? knobs->getLabel (i) : d.getId());
        o->setProperty (hasKnobId, knobs == nullptr || knobs->hasKnob (i));
        o->setProperty (minId, (double) d.min);
        o->setProperty (maxId, (double) d.max);
        o->setProperty (stepSizeId, (double) d.step);
        o->setProperty (middlePositionId, middle);
        o->setProperty (defaultValueId, (double) d.defaultValue);
        list.add (juce::var (o));
    }

    return juce::var (list);
}

} // namespace kobu
