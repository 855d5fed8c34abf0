/*
 * Turns a network id or file into a live network and keeps the list of them. A lookup by id tries
 * the list first, then the embedded tree, then the folder's XML file, and last a default tree.
 * Both ways of loading end in addNetwork(), which swaps the new network into the list and then
 * makes it active. Building and releasing networks there happen outside the write lock, so
 * processing waits only for the list change.
 */
#include "nodegraph/network/DspNetworkHolder.h"

#include "nodegraph/network/NetworkFile.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"

#include "complexdata/ExternalDataHolder.h"

namespace vantra
{

DspNetwork::Holder::Holder() = default;

brel::ExternalDataHolder* DspNetwork::Holder::getNetworkDataHolder()
{
    // A module that hosts networks and owns complex data derives from both.
    return dynamic_cast<brel::ExternalDataHolder*> (this);
}

DspNetwork::Holder::~Holder()
{
    // Weak references to this holder turn null first, so that nothing reaches a half-destroyed
    // holder through one while the networks go.
    masterReference.clear();

    for (int i = networks.size(); --i >= 0;)
        networks.remove (i);

    activeNetwork = nullptr;
}

routing::GlobalRoutingManager* DspNetwork::Holder::getGlobalRoutingManager()
{
    // The main controller keeps its manager for its whole life.
    if (auto* mc = getMainController())
        return routing::GlobalRoutingManager::getOrCreate (*mc).get();

    return nullptr;
}

DspNetwork* DspNetwork::Holder::findNetwork (const juce::String& id) const
{
    for (auto* n : networks)
        if (n->getValueTree()["ID"].toString() == id)
            return n;

    return nullptr;
}

DspNetwork* DspNetwork::Holder::getOrCreate (const juce::String& id, juce::Result* result)
{
    if (result != nullptr)
        *result = juce::Result::ok();

    // A network already in the list wins: its stored tree is not read again, and the call only
    // makes it active.
    if (auto* existing = findNetwork (id))
    {
        setActiveNetwork (existing);
        return existing;
    }

    juce::ValueTree tree;

    if (auto embedded = getEmbeddedNetwork (id); embedded.isValid())
    {
        // A damaged embedded tree ends the call here; the folder's file is not tried in its place.
        if (auto r = NetworkFile::validate (embedded); r.failed())
        {
            if (result != nullptr)
                *result = juce::Result::fail ("the stored network '" + id + "' is damaged: " + r.getErrorMessage());

            return nullptr;
        }

        tree = embedded;
    }
    else if (const auto folder = getNetworkFolder(); folder.isDirectory())
    {
        // An id such as "a/b" fails the test below, so no file is read and it gets the default
        // tree.
        const auto file = folder.getChildFile (id + ".xml");

        // The id names a file of the folder itself, nothing outside it.
        if (file.existsAsFile() && file.getParentDirectory() == folder && ! id.containsAnyOf ("/\\:"))
        {
            if (auto r = NetworkFile::readFile (file, tree); r.failed())
            {
                if (result != nullptr)
                    *result = r;

                return nullptr;
            }
        }
    }

    if (! tree.isValid())
    {
        tree = juce::ValueTree ("Network", { { "ID", id } });
        tree.appendChild (juce::ValueTree ("Node", { { "FactoryPath", "container.chain" }, { "ID", id } }), nullptr);
    }

    return addNetwork (tree);
}

DspNetwork* DspNetwork::Holder::loadNetworkFile (const juce::File& file, juce::Result* result)
{
    juce::ValueTree tree;
    auto r = NetworkFile::readFile (file, tree);

    if (result != nullptr)
        *result = r;

    if (r.failed())
        return nullptr;

    return addNetwork (tree);
}

DspNetwork* DspNetwork::Holder::addNetwork (const juce::ValueTree& networkTree)
{
    // Built before the lock is taken, and held by this pointer until the list has its own
    // reference.
    DspNetwork::Ptr network (new DspNetwork (networkTree, this, isPolyphonic()));

    const auto id = networkTree["ID"].toString();
    // Declared outside the locked block so that removing the old network from the list cannot
    // delete it under the lock.
    DspNetwork::Ptr replaced;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        for (int i = 0; i < networks.size(); ++i)
        {
            if (networks.getUnchecked (i)->getValueTree()["ID"].toString() == id)
            {
                replaced = networks.getUnchecked (i);
                networks.remove (i);
                break;
            }
        }

        networks.add (network);
    }

    // Takes the write lock itself, hence after the block above. Until then the active network may
    // be the replaced one, still kept alive by the local pointer.
    setActiveNetwork (network.get());

    // A replaced network goes after the lock, outside the processing's way.
    replaced = nullptr;
    return network.get();
}

void DspNetwork::Holder::setActiveNetwork (DspNetwork* network)
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (networkLock);
    activeNetwork = network;
    activeNetworkChanged();
}

void DspNetwork::Holder::clearAllNetworks()
{
    juce::ReferenceCountedArray<DspNetwork> old;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (networkLock);
        // The swap only exchanges the arrays, which keeps the lock short; the networks are
        // released below, after it.
        old.swapWith (networks);
        activeNetwork = nullptr;
    }

    for (int i = old.size(); --i >= 0;)
        old.remove (i);
}

void DspNetwork::Holder::sendRuntimeTargetChange (bool shouldAdd)
{
    if (auto* n = activeNetwork.get())
        for (int i = 0; i < n->getNumNodes(); ++i)
            if (auto* node = n->getNode (i))
                node->connectToRuntimeTargets (shouldAdd);
}

} // namespace vantra
