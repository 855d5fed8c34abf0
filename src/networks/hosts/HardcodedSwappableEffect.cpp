#include "networks/hosts/HardcodedSwappableEffect.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "frontend/controller/ScopedEngineLock.h"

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
/** One data slot of a loaded network: the host's object for it, handed to the network when
    the slot is made and again whenever the object's content changes or is replaced.
*/
class HardcodedSwappableEffect::DataWithListener : public ComplexDataUIUpdaterBase::EventListener
{
public:
    DataWithListener (ComplexDataUIBase* object, int slotIndex, vantra::OpaqueNode* networkNode)
        : data (object), index (slotIndex), node (networkNode)
    {
        if (data != nullptr)
            data->addEventListener (this);

        updateData();
    }

    ~DataWithListener() override
    {
        if (data != nullptr)
            data->removeEventListener (this);
    }

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
    {
        if (type == ComplexDataUIUpdaterBase::EventType::ContentChange
            || type == ComplexDataUIUpdaterBase::EventType::ContentReplaced)
            updateData();
    }

    /** Describes the object and hands it to the network's slot under the object's write lock. */
    void updateData()
    {
        if (node == nullptr || data == nullptr)
            return;

        {
            const brel::ExternalData block (data.get());
            ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());
            node->setExternalData (&block, index);
        }

        if (auto* rb = dynamic_cast<SimpleRingBuffer*> (data.get()))
            rb->refreshPropertyObject();
    }

private:
    ComplexDataUIBase::Ptr data;
    const int index;
    vantra::OpaqueNode* const node;

    JUCE_DECLARE_NON_COPYABLE (DataWithListener)
};

//==============================================================================
/** Looks at a voice event stack at the ticks of the interface updater and sends the host's
    report of refused voice starts on the message thread: the audio thread only counts them.
*/
//==============================================================================
HardcodedSwappableEffect::HardcodedSwappableEffect (MainController* mc, bool isPolyphonic)
    : ProcessorWithExternalData (mc),
      hostController (mc),
      polyphonic (isPolyphonic),
      factory (project::createStaticNetworkFactory()),
      polyHandler (isPolyphonic)
{
    modulationProperties.reset();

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

void HardcodedSwappableEffect::clearLoadedEffect()
{
    voiceStackWatcher.reset();
    tempoSyncer.unregisterFromController();
    dataListeners.clear();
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
    return polyHandler.getVoiceResetter();
}


//==============================================================================
int HardcodedSwappableEffect::getNumDataObjects (DataType t) const
{
    return juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes) ? dataLists[(int) t].size() : 0;
}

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

int HardcodedSwappableEffect::provideComplexData (vantra::OpaqueNode& n, DataListenerList& listeners)
{
    int layoutChanged = 0;

    for (int t = 0; t < (int) DataType::numDataTypes; ++t)
    {
        const int numObjects = juce::jmax (0, n.numDataObjects[t]);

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

    // The network plays: its targets change while the audio thread waits.
    std::optional<ScopedEngineLock> audioLock;

    if (module.isAttachedToTree())
        audioLock.emplace (hostController->getEngineLocks(), LockHelpers::Type::AudioLock);

    connectToRuntimeTargets (*node, true);
}

void HardcodedSwappableEffect::disconnectRuntimeTargets (Processor& module)
{
    if (node == nullptr)
        return;

    std::optional<ScopedEngineLock> audioLock;

    if (hostController != nullptr && module.isAttachedToTree())
        audioLock.emplace (hostController->getEngineLocks(), LockHelpers::Type::AudioLock);

    connectToRuntimeTargets (*node, false);
}

void HardcodedSwappableEffect::resetHardcodedEffect()
{
    clearLoadedEffect();

    for (auto& list : dataLists)
        while (! list.isEmpty())
            list.removeLast();
}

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

    static const juce::Identifier textId ("text"), minId ("min"), maxId ("max"), stepSizeId ("stepSize"),
                                  middlePositionId ("middlePosition"), defaultValueId ("defaultValue");

    for (const auto& p : node->getParameterList())
    {
        const auto& d = p.descriptor;
        auto* o = new juce::DynamicObject();
        const double range = (double) d.max - (double) d.min;
        const double middle = d.skew != 1.0f ? (double) d.min + range * std::pow (0.5, 1.0 / (double) d.skew)
                                             : (double) d.min + range * 0.5;

        o->setProperty (textId, d.getId());
        o->setProperty (minId, (double) d.min);
        o->setProperty (maxId, (double) d.max);
        o->setProperty (stepSizeId, (double) d.step);
        o->setProperty (middlePositionId, middle);
        o->setProperty (defaultValueId, (double) d.defaultValue);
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

    const int numChannels = n->numChannels > 0 ? n->numChannels : juce::jmax (1, renderedChannels.size());

    // A network prepared beside the playing one sets every voice, whichever voice the audio
    // thread renders through the other meanwhile.
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    n->prepare (createPrepareSpecs (p->getSampleRate(), blockSize, numChannels));
    n->reset();
    return {};
}

vantra::PrepareSpecs HardcodedSwappableEffect::createPrepareSpecs (double sampleRate, int blockSize, int numChannels)
{
    vantra::PrepareSpecs specs;
    specs.sampleRate = sampleRate;
    specs.blockSize = blockSize;
    specs.numChannels = numChannels;
    specs.tempoSyncer = &tempoSyncer;

    if (polyphonic)
    {
        specs.voiceIndex = &polyHandler;
        specs.voiceHandler = &polyHandler;
    }

    return specs;
}

void HardcodedSwappableEffect::watchVoiceStack (brel::Types::VoiceEventStack& stack)
{
    voiceStackWatcher = std::make_unique<VoiceRefusalReporter> (stack, ProcessorHelpers::getGlobalUIUpdater (hostController),
                                                              [this] (const juce::String& text) { sendError (text); });
}

juce::String HardcodedSwappableEffect::prepareAtControlRate (vantra::OpaqueNode* n)
{
    auto* p = asProcessor();

    if (n == nullptr || p == nullptr || p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return {};

    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    n->prepare (createPrepareSpecs (p->getSampleRate() * 0.125, p->getLargestBlockSize() / 8, 1));
    n->reset();
    return {};
}

bool HardcodedSwappableEffect::hasSingleChannelNetwork() const noexcept
{
    return node != nullptr && node->numChannels == 1 && ! reservedIdFound;
}

void HardcodedSwappableEffect::renderControlValues (float* values, int numValues) noexcept
{
    if (values == nullptr || numValues <= 0)
        return;

    juce::FloatVectorOperations::clear (values, numValues);

    float* channels[1] = { values };
    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = 1;
    data.numSamples = numValues;
    node->process (data);
}

int HardcodedSwappableEffect::getRoutedChannelPointers (juce::AudioBuffer<float>& buffer, int startSample, bool asPair,
                                                        float* (&channels)[vantra::ProcessData::maxChannels]) const noexcept
{
    const int numChannels = renderedChannels.size();

    if (numChannels > vantra::ProcessData::maxChannels)
        return -1;

    for (int c = 0; c < numChannels; ++c)
    {
        const int index = asPair ? c : renderedChannels.getUnchecked (c);

        if (! juce::isPositiveAndBelow (index, buffer.getNumChannels()))
            return -1;

        channels[c] = buffer.getWritePointer (index) + startSample;
    }

    return numChannels;
}

void HardcodedSwappableEffect::forwardToVoices (brel::Types::VoiceEventStack& stack, const KobuEvent& e) noexcept
{
    if (e.isNoteOn())
        return;

    ReadWriteSpinLock::ScopedTryReadLock sl (networkLock);

    if (sl.isLocked() && isNetworkRunnable())
        stack.forwardEvent (*node, polyHandler, e);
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

    // A source that appeared after the network was loaded (a container restored later in the
    // tree, or added since) is reached at the next preparation.
    if (auto* p = asProcessor())
        connectRuntimeTargets (*p);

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

    // Draggable filter displays follow the parameters through the module's custom content.
    if (auto* p = asProcessor())
        sendFilterStatisticsChange (*p);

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

    // A host or interface change reaches every voice, whichever voice the audio thread renders.
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    node->setParameter (index, (double) value);
}

juce::String HardcodedSwappableEffect::getParameterPropertyName (const juce::String& parameterName)
{
    return parameterName.removeCharacters (" \t\n/-+.,");
}

namespace hardcodedEffectHelpers
{
    /** The kinds whose content a stored tree keeps, in the order it is written. */
    constexpr brel::ExternalData::DataType storedDataTypes[] = { brel::ExternalData::DataType::Table,
                                                                 brel::ExternalData::DataType::SliderPack,
                                                                 brel::ExternalData::DataType::AudioFile };

    const juce::Identifier EmbeddedData ("EmbeddedData");
    const juce::Identifier MinValue ("MinValue");
    const juce::Identifier MaxValue ("MaxValue");
} // namespace hardcodedEffectHelpers

juce::ValueTree HardcodedSwappableEffect::writeHardcodedData (juce::ValueTree& v) const
{
    using namespace hardcodedEffectHelpers;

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

        for (auto t : storedDataTypes)
        {
            juce::ValueTree container (brel::ExternalData::getDataTypeName (t, true));
            const auto& objects = dataLists[(int) t];
            const int numObjects = juce::jmin (juce::jmax (0, node->numDataObjects[(int) t]), objects.size());

            for (int i = 0; i < numObjects; ++i)
            {
                auto* object = objects[i].get();

                if (object == nullptr)
                    continue;

                juce::ValueTree entry (brel::ExternalData::getDataTypeName (t, false));
                entry.setProperty (EmbeddedData, object->toBase64String(), nullptr);

                if (auto* audio = dynamic_cast<const MultiChannelAudioBuffer*> (object))
                {
                    entry.setProperty (MinValue, audio->getCurrentRange().getStart(), nullptr);
                    entry.setProperty (MaxValue, audio->getCurrentRange().getEnd(), nullptr);
                }

                container.appendChild (entry, nullptr);
            }

            if (container.getNumChildren() > 0)
                v.appendChild (container, nullptr);
        }
    }

    return v;
}

void HardcodedSwappableEffect::restoreHardcodedData (const juce::ValueTree& v)
{
    using namespace hardcodedEffectHelpers;

    // A state (a preset, a host's project) that names a network the factory does not have
    // leaves the slot without one; the rest of the state loads all the same. The name goes to
    // the console, so that the user learns what was missing.
    const auto networkId = v.getProperty ("Network").toString();

    if (networkId.isNotEmpty() && networkId != getNoNetworkId() && factory != nullptr && factory->getNumEntries() > 0 && ! getModuleList().contains (networkId))
    {
        if (auto* p = asProcessor(); p != nullptr && p->getMainController() != nullptr)
            p->getMainController()->getConsoleHandler().addConsoleMessage (p->getId() + ": unknown network " + networkId.quoted(),
                                                                           MainController::CodeHandler::Error, p);
    }

    setEffect (networkId, true);

    juce::Array<std::pair<int, float>> values;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        if (node == nullptr)
            return;

        // The data first: a network may read its tables when its parameters change.
        for (auto t : storedDataTypes)
        {
            const auto container = v.getChildWithName (brel::ExternalData::getDataTypeName (t, true));

            for (int i = 0; i < container.getNumChildren(); ++i)
            {
                const auto entry = container.getChild (i);
                auto* object = getOrAppendDataObject (t, i);

                if (object == nullptr)
                    continue;

                object->fromBase64String (entry.getProperty (EmbeddedData).toString());

                if (auto* audio = dynamic_cast<MultiChannelAudioBuffer*> (object))
                {
                    const int minValue = (int) entry.getProperty (MinValue, 0);
                    const int maxValue = juce::jmax (minValue, (int) entry.getProperty (MaxValue, 0));
                    audio->setRange ({ minValue, maxValue });
                }
            }
        }

        const auto& list = node->getParameterList();

        for (int i = 0; i < list.size(); ++i)
        {
            const auto& d = list.getReference (i).descriptor;
            const auto name = getParameterPropertyName (d.getId());
            const float value = name.isNotEmpty() ? (float) (double) v.getProperty (juce::Identifier (name), (double) d.defaultValue)
                                                  : d.defaultValue;
            values.add ({ d.index, value });
        }
    }

    for (const auto& [index, value] : values)
        setHardcodedAttribute (index, value);

    // A restored network starts from its restored values, as one prepared with them would: a
    // rhythm already counting, for one, would otherwise finish a period of the value it
    // replaced (the gate's first phase would last its default note value). The audio thread
    // passes a block unprocessed rather than wait for this.
    if (auto* p = asProcessor(); p != nullptr && p->getSampleRate() > 0.0 && p->getLargestBlockSize() > 0)
    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        if (node != nullptr && ! preparationFailed.load())
            node->reset();
    }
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

void HardcodedSwappableEffect::processWithExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                                           vantra::ProcessData& data, int startSample) noexcept
{
    ModulatedNetworkProcessing::process (source, modulationProperties, *node, data, startSample,
                                         [this] (int parameterIndex, double value)
                                         {
                                             setModulatedParameter (*node, parameterIndex, value);
                                         });
}

ModulationDisplayValue::QueryFunction::Ptr HardcodedSwappableEffect::createModulationQueryFunction (int parameterIndex,
                                                                                                     const ModulatorChain::ExtraModulatorRuntimeTargetSource& source) const
{
    const auto& mp = modulationProperties;

    if (! juce::isPositiveAndBelow (parameterIndex, 16) || mp.numSlots <= 0)
        return nullptr;

    const int slot = mp.getSlot (parameterIndex);

    if (! juce::isPositiveAndBelow (slot, source.getNumChains()))
        return nullptr;

    if (auto* chains = const_cast<HardcodedSwappableEffect*> (this)->getModulationChains())
        if (auto* chain = chains->getChain (getModulationChainIndex (slot)))
            return new ModulatorChain::SelfQueryFunction (chain);

    return nullptr;
}

void HardcodedSwappableEffect::updateExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source)
{
    source.updateModulationProperties (modulationProperties, [this] (int index)
    {
        return getParameterInitData (index);
    });
}

juce::Identifier HardcodedSwappableEffect::getNetworkAttributeId (int index) const
{
    return juce::isPositiveAndBelow (index, attributeIds.size()) ? attributeIds.getReference (index) : juce::Identifier();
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
