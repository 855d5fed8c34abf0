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

    const auto& parameterList = newNode->getParameterList();
    const int newNumParameters = parameterList.size();

    juce::Array<float> newValues;
    newValues.resize (newNumParameters);

    for (int i = 0; i < newNumParameters; ++i)
        newValues.set (i, parameterList.getReference (i).descriptor.defaultValue);

    std::unique_ptr<vantra::OpaqueNode> old;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        for (const auto& p : parameterList)
            p.callSetter ((double) p.descriptor.defaultValue);

        old = std::move (node);
        node = std::move (newNode);
        numParameters = newNumParameters;
        lastValues.swapWith (newValues);
        modulationProperties = node->modulationProperties;
        reservedIdFound = false;
        preparationFailed.store (false);
    }

    // The old network's slots go before the old network does.
    dataListeners.swapWith (newListeners);
    newListeners.clear();

    currentNetworkId = id;

    // The attribute names: the host's fixed ones, then one per network parameter.
    const int numFixed = getNumFixedAttributes();
    juce::Array<juce::Identifier> newIds;

    for (int i = 0; i < numFixed; ++i)
        newIds.add (attributeIds[i]);

    const auto reserved = getReservedParameterIds();
    bool foundReserved = false;

    ranges.clearQuick();

    for (const auto& p : node->getParameterList())
    {
        ranges.add ({ hardcodedEffectHelpers::makeRange (p.descriptor), p.descriptor.inverted });

        const auto name = p.descriptor.getId();

        if (reserved.contains (name))
        {
            sendError ("Reserved parameter ID in network: " + name);
            foundReserved = true;
        }

        newIds.add (name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier ("Parameter" + juce::String (newIds.size())));
    }

    attributeIds.swapWith (newIds);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);
        reservedIdFound = foundReserved;
        channelsMatch = checkHardcodedChannelCount();
    }

    if (auto* p = asProcessor())
        p->getDispatcher().setNumAttributes (attributeIds.size());

    publishKnobs();

    effectBroadcaster.sendMessage (juce::sendNotificationAsync, currentNetworkId, layoutChanged, newNumParameters != 0);

    networkLoaded();

    destroyNode (std::move (old));
    return node != nullptr;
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
