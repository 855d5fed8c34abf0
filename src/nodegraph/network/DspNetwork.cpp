#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "complexdata/ExternalDataHolder.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/NodeContainerFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

#include <algorithm>
#include <optional>

#include <limits>

namespace vantra
{

//==============================================================================
DspNetwork::DspNetwork (juce::ValueTree tree, Holder* h, bool isPoly)
    : networkTree (std::move (tree)),
      holder (h),
      polyphonic (isPoly),
      errorHandler (std::make_unique<ErrorHandler>())
{
    networkId = networkTree.getProperty ("ID").toString();
    createdWithHolder = h != nullptr;

    // Taken before any node is made: nodes bind their data slots while they are built.
    if (h != nullptr)
        dataHolder = h->getNetworkDataHolder();

    writeNetworkDefaults();

    currentSpecs.tempoSyncer = &tempoSyncer;
    tempoSyncer.setPublicModSlot (&publicModSlot);

    // The tempo source measures the host position on the controller's clock and follows the
    // controller's tempo.
    if (auto* hh = holder.get())
    {
        if (auto* mc = hh->getMainController())
        {
            tempoSyncer.measurePositionOnClock (mc);
            mc->addTempoListener (&tempoSyncer);
        }
    }

    addFactories();

    if (! getRootTree().isValid())
        networkTree.appendChild (juce::ValueTree ("Node", { { "FactoryPath", "container.chain" }, { "ID", networkId } }), nullptr);

    {
        const juce::ScopedValueSetter<bool> svs (loading, true);
        juce::StringArray usedIds;
        root = createNode (true, getRootTree(), true, usedIds);
    }

    if (root == nullptr)
    {
        const auto rootId = getRootTree()["ID"].toString();
        const auto reason = lastCreationError.isNotEmpty() ? lastCreationError
                                                           : "Can't create node with factory path `" + getRootTree()["FactoryPath"].toString() + "`";
        creationErrors.add ({ rootId, "Can't create the root node `" + rootId + "`:  \n> " + reason });
    }

    sortNodeList();

    rootIdListener.setCallback (getRootTree(), { juce::Identifier ("ID") }, kobu::valuetree::Asynchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { rootIdChanged (v); });

    registerScriptMethods();

    nodeListListener.setParentTypes ({ juce::Identifier ("Nodes") });
    nodeListListener.setCallback (networkTree, kobu::valuetree::Synchronously, [this] (juce::ValueTree& child, bool wasAdded)
    {
        if (! wasAdded && child.hasType ("Node"))
            nodeTreeRemoved (child);

        if (! loading)
            sortNodeList();
    });

    runPendingCallbacks();

    modulationProperties = std::make_unique<DynamicParameterModulationProperties> (*this);
    modulationProperties->init();

    // A root parameter added or removed changes the owning module's attributes while this is
    // its active network (the module's dispatch source makes room for them). The listener
    // watches the root's tree, the parent of its "Parameters": a tree tells its own listeners
    // before those of its parents, so the root container has made (or dropped) the parameter
    // object by the time this one hears of it.
    getRootTree().getOrCreateChildWithName ("Parameters", getUndoManager());
    rootParameterListener.setRecursive (true);
    rootParameterListener.setCallback (getRootTree(), kobu::valuetree::Synchronously, [this] (juce::ValueTree&, bool)
    {
        const auto parent = rootParameterListener.getLastParent();

        if (parent.hasType ("Parameters") && parent.getParent() == getRootTree())
            if (auto* h = holder.get())
                h->rootParametersChanged (*this);
    });
}

DspNetwork::~DspNetwork()
{
    unusedNodeRelease.cancelPendingUpdate();
    parameterHandler.cancelPendingStartValues();
    modulationProperties = nullptr;
    stopTimer();

    rootIdListener.cancel();
    nodeListListener.cancel();
    rootParameterListener.cancel();

    root = nullptr;

    // Nodes go before the factories (a node may tell its factory that it dies), the last one
    // first.
    for (int i = nodes.size(); --i >= 0;)
        nodes.remove (i);

    factories.clear();

    if (auto* h = holder.get())
        if (auto* mc = h->getMainController())
            mc->removeTempoListener (&tempoSyncer);

    masterReference.clear();
}

void DspNetwork::writeNetworkDefaults()
{
    auto setDefault = [this] (const char* id, const juce::var& value)
    {
        if (! networkTree.hasProperty (id))
            networkTree.setProperty (id, value, nullptr);
    };

    setDefault ("AllowCompilation", false);
    setDefault ("AllowPolyphonic", polyphonic);
    setDefault ("CompileChannelAmount", 2);
    setDefault ("ModulationBlockSize", 0);
    setDefault ("HasTail", true);
    setDefault ("SuspendOnSilence", false);

    hasTailValue.referTo (networkTree, "HasTail", nullptr, true);
    suspendOnSilenceValue.referTo (networkTree, "SuspendOnSilence", nullptr, false);

    setDefault ("Version", "0.0.0");
}

void DspNetwork::addFactories()
{
    addFactory (new NodeContainerFactory (this));
    addFactory (new core::Factory (this));
    addFactory (new math::Factory (this));
    addFactory (new envelope::Factory (this));
    addFactory (new routing::Factory (this));
    addFactory (new analyse::Factory (this));
    addFactory (new fx::Factory (this));
    addFactory (new control::Factory (this));
    addFactory (new dynamics::Factory (this));
    addFactory (new filters::Factory (this));
    addFactory (new jdsp::Factory (this));

    if (auto* h = holder.get())
        h->addExtraFactories (*this);
}

void DspNetwork::addFactory (NodeFactory* factory)
{
    if (factory != nullptr)
    {
        factory->setNetwork (this);
        factories.add (factory);
    }
}

//==============================================================================
void DspNetwork::prepareToPlay (double sampleRate, double blockSizeToUse)
{
    runPendingCallbacks();

    // A host that has no rate yet (0, or anything that is not a positive number) changes
    // nothing: the network keeps its specs and stays as prepared as it was.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    auto* h = holder.get();
    // The write side is released by the guard, also when a pending callback throws: a write
    // left held would make the audio thread skip every later block. A thread that holds it
    // already (a rebuild of the modulation properties) prepares inside its own write.
    std::optional<kobu::ReadWriteSpinLock::ScopedWriteLock> writeGuard;

    if (h != nullptr)
        writeGuard.emplace (h->getNetworkLock());

    int blockSize = std::isfinite (blockSizeToUse) && blockSizeToUse < (double) std::numeric_limits<int>::max()
                        ? (int) blockSizeToUse : 0;

    // A network whose modulation runs in slices is prepared for the slice: its nodes see the
    // block they process (their timing on the CPU display shares one slice's duration).
    if (modulationProperties != nullptr)
        blockSize = modulationProperties->getBlockSizeToUse (blockSize);

    currentSpecs.sampleRate = sampleRate;
    currentSpecs.blockSize = blockSize;
    currentSpecs.numChannels = juce::jmin (currentSpecs.numChannels, (int) maxChannels);
    currentSpecs.voiceHandler = h != nullptr ? h->getVoiceHandler() : nullptr;
    currentSpecs.voiceIndex = polyphonic ? currentSpecs.voiceHandler : nullptr;
    ++numPrepareCalls;

    const bool canPrepare = currentSpecs.numChannels > 0 && blockSize > 0;

    // The event data nodes bind to the instance's event table when there is a manager: the
    // main controller's once one was made, else the one a holder without a controller keeps
    // (a tool's).
    {
        kobu::MainController* mc = h != nullptr ? h->getMainController() : nullptr;
        routing::GlobalRoutingManager* manager = nullptr;

        if (mc != nullptr)
            manager = dynamic_cast<routing::GlobalRoutingManager*> (mc->getGlobalRoutingManager());
        else if (h != nullptr)
            manager = h->getGlobalRoutingManager();

        tempoSyncer.setEventDataStorage (manager != nullptr ? &manager->getEventDataStorage() : nullptr);
    }

    if (canPrepare)
    {
        // The values that nodes take while they are prepared reach every voice.
        const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? currentSpecs.voiceHandler : nullptr);

        const auto guarded = [this] (NodeBase& n, auto&& step)
        {
            try
            {
                step();
                return true;
            }
            catch (const Error& e)
            {
                addError (&n, e);
                return false;
            }
        };

        if (root != nullptr)
        {
            if (guarded (*root, [this] { root->prepare (currentSpecs); }))
            {
                // Work that waited for the nodes' specs (the spec checks of cables) runs
                // between the preparation and the reset.
                runPendingCallbacks();
                guarded (*root, [this] { root->reset(); });
            }
        }

        // Nodes that are not part of the graph (made by a script and not added yet) are
        // prepared too, so that they are ready once they are added.
        juce::Array<juce::ValueTree> graph;
        NetworkHelpers::collectNodeTrees (getRootTree(), graph);

        for (int i = 0; i < nodes.size(); ++i)
        {
            auto* n = nodes.getObjectPointerUnchecked (i);

            if (! graph.contains (n->getValueTree()))
                guarded (*n, [n, this] { n->prepare (currentSpecs); });
        }
    }

    prepared.store (canPrepare);

    runPendingCallbacks();
    reportRefusedTempoListeners();
}

void DspNetwork::reportRefusedTempoListeners()
{
    const int refused = tempoSyncer.getNumRefusedListeners();

    if (refused == 0 || root == nullptr)
        return;

    const int maxListeners = brel::Types::DllBoundaryTempoSyncer::maxListeners;
    addError (root.get(), Error (Error::ModSourceCountExceeded, maxListeners, maxListeners + refused),
              "Too many tempo listeners: `" + juce::String (refused) + "` more nodes ask for the tempo than the `"
              + juce::String (maxListeners) + "` a network can pass it to");
}

bool DspNetwork::process (ProcessData& data) noexcept KOBU_NONBLOCKING
{
    if (! prepared.load() || root == nullptr)
        return false;

    // The specs and the errors are read under the lock that preparing holds.
    auto run = [this, &data]
    {
        takeHandedValues();

        if (data.numSamples > currentSpecs.blockSize || data.numChannels > currentSpecs.numChannels
            || data.numSamples < 0 || errorHandler->stopsProcessing())
            return false;

        root->process (data);
        return true;
    };

    if (auto* h = holder.get())
    {
        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (h->getNetworkLock());
        return sl.isLocked() && run();
    }

    return run();
}

kobu::ReadWriteSpinLock* DspNetwork::getHolderLock() noexcept
{
    auto* h = holder.get();
    return h != nullptr ? &h->getNetworkLock() : nullptr;
}

bool DspNetwork::handParameterValue (Parameter& p, double value)
{
    auto* h = holder.get();
    auto* mc = h != nullptr ? h->getMainController() : nullptr;

    if (mc == nullptr || ! std::isfinite (value))
        return false;

    if (prepared.load() && mc->getKillStateHandler().handsValuesToAudioThread())
    {
        handedValues.hand (p.handedPlace, value);
        return true;
    }

    // The value is set at once (as while a state is restored): one that still waits for the
    // audio thread is older and must not replace it when the audio thread renders again. This
    // one takes its place, and the audio thread gives the parameter the same value once more.
    if (double waiting = 0.0; p.handedPlace.getWaitingValue (waiting))
        handedValues.hand (p.handedPlace, value);

    return false;
}

void DspNetwork::takeHandedValues() noexcept
{
    if (! handedValues.hasValues())
        return;

    // A change reaches every voice, whichever voice the block renders.
    auto* h = holder.get();
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (isPolyphonic() && h != nullptr ? h->getVoiceHandler() : nullptr);

    handedValues.take ([] (Parameter& p, double value)
    {
        if (auto* target = p.getDynamicParameter())
            target->call (value);
    });
}

juce::Result DspNetwork::processBlock (float* const* buffers, const int* bufferSizes, int numBuffers)
{
    if (numBuffers > maxChannels)
        return juce::Result::fail ("Too many buffers: " + juce::String (numBuffers) + " (at most " + juce::String (maxChannels) + " channels)");

    if (numBuffers <= 0)
        return juce::Result::ok();

    const int numSamples = bufferSizes[0];

    for (int i = 1; i < numBuffers; ++i)
        if (bufferSizes[i] != numSamples)
            return juce::Result::fail ("Buffer mismatch");

    if (! isPrepared())
        return juce::Result::ok();

    // A network prepared for the slices of its modulation block size takes longer buffers in
    // such slices.
    const bool inSlices = modulationProperties != nullptr && currentSpecs.blockSize > 0
                          && modulationProperties->getBlockSizeToUse (numSamples) <= currentSpecs.blockSize;

    if (numSamples > currentSpecs.blockSize && ! inSlices)
        return juce::Result::fail ("Buffer too long: " + juce::String (numSamples) + " samples (prepared for "
                                   + juce::String (currentSpecs.blockSize) + ")");

    if (numBuffers > currentSpecs.numChannels)
        return juce::Result::fail ("Too many buffers: " + juce::String (numBuffers) + " (prepared for "
                                   + juce::String (currentSpecs.numChannels) + " channels)");

    for (int i = 0; i < numBuffers; ++i)
        channelPointers[(size_t) i] = buffers[i];

    ProcessData d;
    d.channels = channelPointers.data();
    d.numChannels = numBuffers;
    d.numSamples = numSamples;

    d.forEachSlice (currentSpecs.blockSize, [this] (ProcessData& slice) { process (slice); });
    return juce::Result::ok();
}

//==============================================================================
void DspNetwork::addError (NodeBase* node, const Error& e, const juce::String& message)
{
    errorHandler->addError (node, e, message);
}

void DspNetwork::clearErrors (NodeBase* node, int code)
{
    errorHandler->removeError (node, code);
}

juce::Array<Error> DspNetwork::getErrors (const NodeBase* node) const
{
    return errorHandler->getErrors (node);
}

//==============================================================================
juce::UndoManager* DspNetwork::getUndoManager() noexcept
{
    if (! undoEnabled || undoManager.isPerformingUndoRedo())
        return nullptr;

    return &undoManager;
}

void DspNetwork::setUndoEnabled (bool shouldBeEnabled)
{
    undoEnabled = shouldBeEnabled;

    if (undoEnabled && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (1500);
    else
        stopTimer();
}

bool DspNetwork::undo()
{
    if (! undoEnabled)
        return false;

    return undoManager.undo();
}

void DspNetwork::timerCallback()
{
    undoManager.beginNewTransaction();
}

bool DspNetwork::setParameterDataFromJSON (const juce::var& data)
{
    auto* o = data.getDynamicObject();

    if (o == nullptr)
        return true;

    for (const auto& p : o->getProperties())
    {
        const auto key = p.name.toString();

        if (! key.containsChar ('.'))
            continue;

        const auto nodeId = key.upToFirstOccurrenceOf (".", false, false);
        const auto parameterId = key.fromFirstOccurrenceOf (".", false, false);
        const double value = p.value;

        if (nodeId.isEmpty() || parameterId.isEmpty())
            continue;

        if (auto* node = getNodeWithId (nodeId))
        {
            if (auto* parameter = node->getParameter (parameterId))
            {
                parameter->marked = true;
                parameter->getTreeWithValue().setProperty ("Value", value, getUndoManager());
            }
        }
    }

    return true;
}

//==============================================================================
int DspNetwork::NetworkParameterHandler::getNumParameters() const
{
    auto* r = network.getRootNode();
    return r != nullptr ? r->getNumParameters() : 0;
}

juce::Identifier DspNetwork::NetworkParameterHandler::getParameterId (int index) const
{
    auto* r = network.getRootNode();
    auto* p = r != nullptr ? r->getParameter (index) : nullptr;
    const auto id = p != nullptr ? p->getId() : juce::String();

    return id.isNotEmpty() && juce::Identifier::isValidIdentifier (id) ? juce::Identifier (id) : juce::Identifier();
}

int DspNetwork::NetworkParameterHandler::getParameterIndex (const juce::Identifier& id) const
{
    auto* r = network.getRootNode();
    return r != nullptr ? r->getParameterIndex (id.toString()) : -1;
}

DspNetwork::NetworkParameterHandler::NetworkParameterHandler (DspNetwork& n)
    : network (n)
{
    for (auto& v : latestStartValues)
        v.store (0.0f);

    for (auto& p : startValuePending)
        p.store (false);
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float value)
{
    auto* r = network.getRootNode();

    auto* p = r != nullptr ? r->getParameter (index) : nullptr;

    if (p == nullptr)
        return;

    p->setValueAsync ((double) value);

    // A parameter that the module's modulation drives plays what its slot's target gives,
    // which starts from the parameter's value: the new value must reach the target too. The
    // audio thread does not wait for a writer: the latest value of the slot waits instead.
    const bool hasSlot = juce::isPositiveAndBelow (index, (int) latestStartValues.size());

    if (hasSlot)
        latestStartValues[(size_t) index].store (value);

    if (sendStartValue (index, value, false))
    {
        if (hasSlot)
            startValuePending[(size_t) index].store (false);
    }
    else if (hasSlot)
    {
        startValuePending[(size_t) index].store (true);
        startValueRelay.triggerAsyncUpdate();
    }
}

bool DspNetwork::NetworkParameterHandler::sendStartValue (int index, float value, bool mayWait)
{
    auto* holder = network.getHolder();
    auto* modulation = network.modulationProperties.get();

    if (holder == nullptr || modulation == nullptr || ! holder->offersModulationTargets())
        return true;

    auto& lock = holder->getNetworkLock();
    const auto state = mayWait ? lock.enterRead() : lock.enterReadUnlessWriting();

    if (state == kobu::ReadWriteSpinLock::ReadState::failed)
        return false;

    const auto& properties = modulation->getProperties();
    const int slot = properties.getSlot (index);
    auto* r = network.getRootNode();
    auto* p = r != nullptr ? r->getParameter (index) : nullptr;

    // The range the dynamic parameter keeps (read without building anything: this may run on
    // the audio thread, as a MIDI-learned controller moves the knob).
    if (auto* dynamic = p != nullptr ? p->getDynamicParameter() : nullptr; dynamic != nullptr && slot != -1 && properties.getParameter (slot) == index)
        holder->setModulationStartValue (slot, dynamic->getRange().range, (double) value);

    if (state == kobu::ReadWriteSpinLock::ReadState::counted)
        lock.exitRead();

    return true;
}

void DspNetwork::NetworkParameterHandler::StartValueRelay::handleAsyncUpdate()
{
    for (int i = 0; i < (int) handler.startValuePending.size(); ++i)
    {
        if (! handler.startValuePending[(size_t) i].exchange (false))
            continue;

        // The value set last; when a newer one comes while this one goes, that one follows, so
        // the target never ends on an older value than the parameter's.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto v = handler.latestStartValues[(size_t) i].load();
            handler.sendStartValue (i, v, true);

            if (handler.latestStartValues[(size_t) i].load() == v)
                break;
        }
    }
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    auto* r = network.getRootNode();
    auto* p = r != nullptr ? r->getParameter (index) : nullptr;
    return p != nullptr ? (float) p->getValue() : 0.0f;
}

} // namespace vantra
