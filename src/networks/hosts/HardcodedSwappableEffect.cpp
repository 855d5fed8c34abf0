#include "networks/hosts/HardcodedSwappableEffect.h"

#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "ui/complexdata/ValueToTextConverter.h"

#include <cmath>

namespace kobu
{

namespace hardcodedEffectHelpers
{
    /** The parameter's range as a normalisable range (skewed ranges without snapping). */
    juce::NormalisableRange<double> makeRange (const vantra::parameter::Descriptor& d)
    {
        juce::NormalisableRange<double> r;
        r.start = (double) d.min;
        r.end = (double) d.max;
        r.interval = (double) d.step;
        r.skew = d.skew > 0.0f ? (double) d.skew : 1.0;
        r.symmetricSkew = false;
        return r;
    }

    /** The normalised position of a value in a range (the inverse of setModulatedParameter). */
    double normalise (const HardcodedSwappableEffect::ParameterRange& p, double value)
    {
        const auto& r = p.range;

        if (r.end <= r.start)
            return 0.0;

        const double proportion = juce::jlimit (0.0, 1.0, (value - r.start) / (r.end - r.start));
        const double x = r.skew != 1.0 ? std::pow (proportion, r.skew) : proportion;
        return p.inverted ? 1.0 - x : x;
    }
} // namespace hardcodedEffectHelpers

//==============================================================================
HardcodedSwappableEffect::HardcodedSwappableEffect (MainController* mc, bool isPolyphonic)
    : hostController (mc),
      polyphonic (isPolyphonic),
      factory (project::createStaticNetworkFactory()),
      polyHandler (isPolyphonic)
{
    modulationProperties.reset();
    tempoSyncer.registerWithController (hostController);
}

HardcodedSwappableEffect::~HardcodedSwappableEffect()
{
    clearLoadedEffect();
}

void HardcodedSwappableEffect::clearLoadedEffect()
{
    tempoSyncer.unregisterFromController();
    unloadNode();
    modulationProperties.reset();
}

//==============================================================================
const Processor* HardcodedSwappableEffect::asProcessor() const
{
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

void HardcodedSwappableEffect::setNetworkFactory (std::unique_ptr<vantra::dll::FactoryBase> newFactory)
{
    unloadNode();
    factory = std::move (newFactory);
}

float HardcodedSwappableEffect::getNetworkParameterValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters) ? lastValues[index] : 0.0f;
}

brel::Types::VoiceResetter* HardcodedSwappableEffect::getVoiceResetter() const
{
    return voiceResetter.get();
}

void HardcodedSwappableEffect::sendError (const juce::String& text)
{
    errorBroadcaster.sendMessage (juce::sendNotificationAsync, text);
}

void HardcodedSwappableEffect::destroyNode (std::unique_ptr<vantra::OpaqueNode> n)
{
    if (n == nullptr)
        return;

    if (factory != nullptr)
        factory->deinitialiseNode (n.get());

    n->callDestructor();
    n.reset();
}

void HardcodedSwappableEffect::unloadNode()
{
    std::unique_ptr<vantra::OpaqueNode> old;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);
        old = std::move (node);
        channelsMatch = false;
    }

    destroyNode (std::move (old));
}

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
        modulationProperties.reset();
        unloadNode();
        return false;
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
        destroyNode (std::move (newNode));
        return false;
    }

    const auto& parameterList = newNode->getParameterList();
    const int newNumParameters = parameterList.size();
    const int previousNumParameters = numParameters;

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

    const int layoutChanged = previousNumParameters != newNumParameters ? 1 : 0;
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

    for (const auto& p : node->getParameterList())
    {
        const auto& d = p.descriptor;
        auto* o = new juce::DynamicObject();
        const double range = (double) d.max - (double) d.min;
        const double middle = d.skew != 1.0f ? (double) d.min + range * std::pow (0.5, 1.0 / (double) d.skew)
                                             : (double) d.min + range * 0.5;

        o->setProperty ("text", d.getId());
        o->setProperty ("min", (double) d.min);
        o->setProperty ("max", (double) d.max);
        o->setProperty ("stepSize", (double) d.step);
        o->setProperty ("middlePosition", middle);
        o->setProperty ("defaultValue", (double) d.defaultValue);
        list.add (juce::var (o));
    }

    return juce::var (list);
}

//==============================================================================
juce::String HardcodedSwappableEffect::prepareOpaqueNode (vantra::OpaqueNode* n)
{
    auto* p = asProcessor();

    if (n == nullptr || p == nullptr || p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return {};

    int blockSize = p->getLargestBlockSize();
    const auto& mp = n->modulationProperties;

    if (mp.anyConnected && mp.modulationBlockSize > 0)
        blockSize = juce::jmin (blockSize, (int) mp.modulationBlockSize);

    vantra::PrepareSpecs specs;
    specs.sampleRate = p->getSampleRate();
    specs.blockSize = blockSize;
    specs.numChannels = n->numChannels > 0 ? n->numChannels : juce::jmax (1, renderedChannels.size());
    specs.tempoSyncer = &tempoSyncer;

    n->prepare (specs);
    n->reset();
    return {};
}

void HardcodedSwappableEffect::prepareLoadedNetwork()
{
    juce::String error;
    bool failed = false;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        try
        {
            error = prepareOpaqueNode (node.get());
        }
        catch (const vantra::Error& e)
        {
            error = e.toString();
            failed = true;
        }

        preparationFailed.store (failed);
    }

    sendError (error);
}

bool HardcodedSwappableEffect::updateRenderedChannels (const RoutableProcessor::MatrixData& matrix)
{
    renderedChannels.clearQuick();

    const int numDestinations = matrix.getNumDestinationChannels();

    for (int i = 0; i < matrix.getNumSourceChannels() && renderedChannels.size() < RoutableProcessor::maxNumChannels; ++i)
    {
        const int destination = matrix.getConnectionForSourceChannel (i);

        if (juce::isPositiveAndBelow (destination, numDestinations))
            renderedChannels.add (destination);
    }

    channelsMatch = node != nullptr && ! reservedIdFound && renderedChannels.size() == getNumNetworkChannels();
    return channelsMatch;
}

//==============================================================================
void HardcodedSwappableEffect::setHardcodedAttribute (int index, float value)
{
    if (juce::isPositiveAndBelow (index, numParameters))
        lastValues.set (index, value);

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (node == nullptr || ! juce::isPositiveAndBelow (index, node->getNumParameters()))
        return;

    const auto& mp = modulationProperties;

    if (index <= 15 && mp.numSlots > 0)
    {
        const int slot = mp.getSlot (index);

        if (slot != -1 && mp.getParameter (slot) != -1)
        {
            if (auto* chains = getModulationChains())
            {
                const int c = getModulationChainIndex (slot);

                if (auto* chain = chains->getChain (c))
                {
                    if (juce::isPositiveAndBelow (index, ranges.size()))
                        chain->setInitialValue ((float) hardcodedEffectHelpers::normalise (ranges.getReference (index), value));

                    return;
                }
            }
        }
    }

    node->setParameter (index, (double) value);
}

juce::String HardcodedSwappableEffect::getParameterPropertyName (const juce::String& parameterName)
{
    return parameterName.removeCharacters (" \t\n/-+.,");
}

juce::ValueTree HardcodedSwappableEffect::writeHardcodedData (juce::ValueTree& v) const
{
    v.setProperty ("Network", currentNetworkId, nullptr);

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (node != nullptr)
    {
        const auto& list = node->getParameterList();

        for (int i = 0; i < list.size() && i < numParameters; ++i)
        {
            const auto name = getParameterPropertyName (list.getReference (i).descriptor.getId());

            if (name.isNotEmpty())
                v.setProperty (juce::Identifier (name), (double) lastValues[i], nullptr);
        }
    }

    return v;
}

void HardcodedSwappableEffect::restoreHardcodedData (const juce::ValueTree& v)
{
    setEffect (v.getProperty ("Network").toString(), true);

    juce::Array<std::pair<int, float>> values;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        if (node == nullptr)
            return;

        const auto& list = node->getParameterList();

        for (int i = 0; i < list.size(); ++i)
        {
            const auto& d = list.getReference (i).descriptor;
            const auto name = getParameterPropertyName (d.getId());
            const float value = name.isNotEmpty() ? (float) (double) v.getProperty (juce::Identifier (name), (double) d.defaultValue)
                                                  : d.defaultValue;
            values.add ({ i, value });
        }
    }

    for (const auto& [index, value] : values)
        setHardcodedAttribute (index, value);
}

//==============================================================================
HardcodedSwappableEffect::ParameterInitData HardcodedSwappableEffect::getParameterInitData (int index) const
{
    ParameterInitData data;
    data.range = juce::NormalisableRange<double> (0.0, 1.0);
    data.value = 0.0;

    if (node != nullptr && juce::isPositiveAndBelow (index, node->getNumParameters()))
    {
        const auto& p = node->getParameterList().getReference (index);
        data.range = hardcodedEffectHelpers::makeRange (p.descriptor);
        data.value = juce::isPositiveAndBelow (index, numParameters) ? (double) lastValues[index] : (double) p.descriptor.defaultValue;

        const auto converter = ValueToTextConverter::createForParameter (p.valueNames, p.descriptor.textConverterMode);
        data.textConverter = [converter] (double x) { return converter (x); };
    }

    return data;
}

void HardcodedSwappableEffect::setModulatedParameter (vantra::OpaqueNode& n, int parameterIndex, double x) noexcept
{
    if (! juce::isPositiveAndBelow (parameterIndex, n.getNumParameters()))
        return;

    const auto& p = n.getParameterList().getReference (parameterIndex);
    const auto& d = p.descriptor;
    const double minimum = d.min, maximum = d.max;
    double value;

    if (d.skew != 1.0f)
    {
        value = minimum + (maximum - minimum) * (x > 0.0 ? std::exp (std::log (x) / (double) d.skew) : 0.0);
    }
    else
    {
        value = minimum + x * (maximum - minimum);

        if (d.step != 0.0f)
            value -= std::fmod (value, (double) d.step);
    }

    p.callSetter (value);
}

void HardcodedSwappableEffect::applySlots (ModulatorChain::ExtraModulatorRuntimeTargetSource& source, int startSample) noexcept
{
    const auto& mp = modulationProperties;
    const int numSlots = juce::jmin (source.getNumChains(), (int) mp.numSlots);

    for (int i = 0; i < numSlots; ++i)
    {
        const int p = mp.getParameter (i);

        if (! mp.slotConnected[i] || p == -1)
            continue;

        auto* record = source.getRecord (i);

        if (record == nullptr)
            continue;

        const float* values = record->getValues();
        const double value = values != nullptr ? (double) values[startSample / 8] : (double) record->constantValue;
        setModulatedParameter (*node, p, value);
    }
}

void HardcodedSwappableEffect::processWithExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                                           vantra::ProcessData& data, int startSample) noexcept
{
    const auto& mp = modulationProperties;

    if (! mp.anyConnected)
    {
        node->process (data);
        return;
    }

    const int chunkSize = mp.modulationBlockSize;

    if (chunkSize <= 0 || data.numSamples <= chunkSize)
    {
        applySlots (source, startSample);
        node->process (data);
        return;
    }

    float* channels[vantra::ProcessData::maxChannels] {};
    int firstEvent = 0;

    for (int done = 0; done < data.numSamples; done += chunkSize)
    {
        const int length = juce::jmin (chunkSize, data.numSamples - done);
        auto chunk = data.slice (done, length, channels);

        // The events of the chunk, with timestamps relative to its start while it runs.
        int lastEvent = firstEvent;

        while (lastEvent < data.numEvents && data.events[lastEvent].getTimestamp() < done + length)
            ++lastEvent;

        chunk.events = data.events != nullptr ? data.events + firstEvent : nullptr;
        chunk.numEvents = lastEvent - firstEvent;

        for (int e = 0; e < chunk.numEvents; ++e)
            chunk.events[e].addToTimestamp (-done);

        applySlots (source, startSample + done);
        node->process (chunk);

        for (int e = 0; e < chunk.numEvents; ++e)
            chunk.events[e].addToTimestamp (done);

        firstEvent = lastEvent;
    }
}

ModulatorChain* HardcodedSwappableEffect::findParentPitchChain()
{
    Processor* p = asProcessor();

    while (p != nullptr && dynamic_cast<ModulatorSynth*> (p) == nullptr)
        p = p->getCachedParent();

    if (p == nullptr)
        return nullptr;

    return dynamic_cast<ModulatorChain*> (p->getChildProcessor (2));
}

} // namespace kobu
