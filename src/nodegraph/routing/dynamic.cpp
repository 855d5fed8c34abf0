#include "nodegraph/routing/dynamic.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/routing/receive.h"

#include <cmath>

namespace vantra::routing
{

receive_base* getReceiveOfNode (NodeBase& node)
{
    if (node.getValueTree().getProperty ("FactoryPath").toString() != cable::dynamic::getReceivePath())
        return nullptr;

    auto* wrapper = dynamic_cast<WrapperNode*> (&node);

    if (wrapper == nullptr || wrapper->getObjectPtr() == nullptr)
        return nullptr;

    // The routing factory makes a receive node with one of these two objects.
    if (node.isPolyphonic())
        return static_cast<receive<256, cable::dynamic_cable<256>>*> (wrapper->getObjectPtr());

    return static_cast<receive<1, cable::dynamic_cable<1>>*> (wrapper->getObjectPtr());
}

} // namespace vantra::routing

namespace vantra::cable
{

namespace
{
    bool cableSpecsAreZero (const PrepareSpecs& s) noexcept
    {
        return s.numChannels == 0 && s.sampleRate == 0.0 && s.blockSize == 0;
    }

    bool cableSpecsDiffer (const PrepareSpecs& a, const PrepareSpecs& b) noexcept
    {
        // A rate that is not a number never equals another one.
        return a.numChannels != b.numChannels || ! (a.sampleRate == b.sampleRate) || a.blockSize != b.blockSize;
    }

    int wholeCableRate (double rate) noexcept
    {
        if (std::isnan (rate))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rate);
    }

    /** The entries of a "Connection" text: doubles and blank entries dropped, sorted. */
    juce::StringArray parseConnectionEntries (const juce::String& text)
    {
        auto entries = juce::StringArray::fromTokens (text, ";", {});
        entries.removeEmptyStrings (true);
        entries.removeDuplicates (false);
        entries.sort (false);
        return entries;
    }
} // namespace

dynamic::dynamic() = default;

dynamic::~dynamic()
{
    masterReference.clear();
}

const juce::String& dynamic::getReceivePath()
{
    static const juce::String path ("routing.receive");
    return path;
}

bool dynamic::isValid (const PrepareSpecs& s) noexcept
{
    return s.numChannels >= 1 && s.sampleRate > 0.0 && s.blockSize >= 1;
}

void dynamic::storeSourceSpecs (const PrepareSpecs& specs)
{
    sourceSpecs = specs;
    numChannels = specs.numChannels;
    checkSourceAndTargetProcessSpecs();
}

void dynamic::storeTargetSpecs (const PrepareSpecs& specs)
{
    targetSpecs = specs;
    checkSourceAndTargetProcessSpecs();
}

void dynamic::checkSourceAndTargetProcessSpecs()
{
    if (! isValid (sourceSpecs) || ! isValid (targetSpecs) || checkPending)
        return;

    auto* node = owningNode.get();

    if (node == nullptr || ! cableSpecsDiffer (sourceSpecs, targetSpecs))
        return;

    auto* network = node->getRootNetwork();

    if (network == nullptr)
        return;

    checkPending = true;

    juce::WeakReference<dynamic> weakThis (this);
    network->addPendingCallback ([weakThis]
    {
        auto* c = weakThis.get();
        return c == nullptr || c->runDeferredCheck();
    });
}

Error dynamic::getSpecError() const
{
    if (cableSpecsAreZero (sourceSpecs) || cableSpecsAreZero (targetSpecs) || ! cableSpecsDiffer (sourceSpecs, targetSpecs))
        return {};

    // The send's value is the expected one, the receive's the actual one.
    if (sourceSpecs.numChannels != targetSpecs.numChannels)
        return Error (Error::ChannelCountDiffers, sourceSpecs.numChannels, targetSpecs.numChannels);

    if (! (sourceSpecs.sampleRate == targetSpecs.sampleRate))
        return Error (Error::SampleRateDiffers, wholeCableRate (sourceSpecs.sampleRate), wholeCableRate (targetSpecs.sampleRate));

    return Error (Error::BlockSizeDiffers, sourceSpecs.blockSize, targetSpecs.blockSize);
}

bool dynamic::runDeferredCheck()
{
    auto* node = owningNode.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
    {
        checkPending = false;
        return true;
    }

    network->clearErrors (node, Error::numErrorCodes);
    const auto e = getSpecError();

    if (e.code == Error::OK)
    {
        checkPending = false;
        return true;
    }

    network->addError (node, e);
    return false;
}

void dynamic::updateConnectionList (routing::receive_base& r, bool add)
{
    // The cable keeps the storage of its last prepare (with these source specs): preparing it
    // again here would rewrite a ring that other receives read on the audio thread and change
    // nothing. Only the comparison with the receives runs again.
    if (isValid (sourceSpecs))
        checkSourceAndTargetProcessSpecs();

    auto* node = owningNode.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    NodeBase* receiveNode = nullptr;

    for (auto& n : network->findNodesByPath (getReceivePath(), true))
        if (auto* candidate = n.get())
            if (routing::getReceiveOfNode (*candidate) == &r)
                receiveNode = candidate;

    if (receiveNode == nullptr)
        return;

    auto entries = parseConnectionEntries (connectionProperty.getValue());
    const auto id = receiveNode->getId();

    if (add)
        entries.addIfNotAlreadyThere (id, false);
    else
        entries.removeString (id, false);

    connectionProperty.storeValue (entries.joinIntoString (";"), receiveNode->getUndoManager());
}

void dynamic::initialiseConnections (NodeBase* node)
{
    owningNode = node;

    if (node != nullptr)
        connectionProperty.initialise (node);

    connectionProperty.setCallback ([this] (juce::Identifier id, juce::var v) { restoreConnections (id, v); }, true);
}

void dynamic::restoreConnections (const juce::Identifier&, const juce::var& value)
{
    auto* node = owningNode.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    juce::WeakReference<dynamic> weakThis (this);
    const auto text = value.toString();
    const int generation = ++restoreGeneration;

    // A restore whose text was replaced meanwhile gives way to the new text's restore.
    network->addPendingCallback ([weakThis, text, generation]
    {
        auto* c = weakThis.get();
        return c == nullptr || c->restoreGeneration != generation || c->runDeferredRestore (text);
    });
}

bool dynamic::runDeferredRestore (const juce::String& text)
{
    auto* node = owningNode.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return false;

    auto entries = juce::StringArray::fromTokens (text, ";", {});
    entries.removeDuplicates (false);
    entries.removeEmptyStrings (true);

    if (entries.isEmpty())
        return true;

    bool changedAny = false;

    for (auto& n : network->findNodesByPath (getReceivePath(), false))
    {
        auto* receiveNode = n.get();
        auto* r = receiveNode != nullptr ? routing::getReceiveOfNode (*receiveNode) : nullptr;

        if (r == nullptr)
            continue;

        if (entries.contains (receiveNode->getId(), false))
        {
            getCable().connect (*r);
            changedAny = true;
        }
        else if (r->getConnectedCable() == &getCable())
        {
            getCable().disconnect (*r);
            changedAny = true;
        }
    }

    // Done once it connected or disconnected a receive; a text whose receives do not exist
    // yet waits (whenever the network runs its pending callbacks, also after each node a
    // container gains) until one of them does. Waiting for every id instead would keep a
    // text that names a vanished node pending for good, and each later run would pull back
    // a receive that the user has moved to another send since.
    return changedAny;
}

} // namespace vantra::cable
