/*
 * Stores what is known about node types under their ids, in one shared instance that lives as long
 * as it is referenced. Each static query or change builds an Access, which holds the spin lock and
 * counts as a reference for the length of the call. With no acquire() outstanding, that reference
 * is the sole one, so the instance is created for the call and deleted with its data afterwards.
 * Entries therefore last from the first acquire() to the matching last release().
 */
#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra
{

namespace nodePropertyRegistryState
{
    static juce::SpinLock& getLock()
    {
        // A function-local static is built on first use, so code that runs during static
        // initialisation can already take the lock.
        static juce::SpinLock lock;
        return lock;
    }

    static int numReferences = 0;
    static NodePropertyRegistry* instance = nullptr;

    static const juce::Identifier modeNamespaces ("ModeNamespaces");
}

/** Takes a reference and the lock for one operation; the registry exists meanwhile. */
struct NodePropertyRegistry::Access
{
    // The lock comes first because the count and the instance are read and written under it.
    // juce::SpinLock is not re-entrant: a second Access, acquire() or release() on the same thread
    // while one is alive would wait forever.
    Access()
        : lock (nodePropertyRegistryState::getLock())
    {
        using namespace nodePropertyRegistryState;

        if (numReferences++ == 0)
        {
            delete instance;
            instance = new NodePropertyRegistry();
        }
    }

    // Members are destroyed after this body, so the lock is still held while the instance goes.
    ~Access()
    {
        using namespace nodePropertyRegistryState;

        if (--numReferences == 0)
        {
            delete instance;
            instance = nullptr;
        }
    }

    NodePropertyRegistry* operator->() const noexcept    { return nodePropertyRegistryState::instance; }

    const juce::SpinLock::ScopedLockType lock;
};

void NodePropertyRegistry::acquire()
{
    using namespace nodePropertyRegistryState;
    const juce::SpinLock::ScopedLockType sl (getLock());

    if (numReferences++ == 0)
    {
        delete instance;
        instance = new NodePropertyRegistry();
    }
}

void NodePropertyRegistry::release()
{
    using namespace nodePropertyRegistryState;
    const juce::SpinLock::ScopedLockType sl (getLock());

    jassert (numReferences > 0);

    // A surplus release leaves the count at 0; at -1 the next acquire() would skip creating the
    // instance.
    if (numReferences > 0 && --numReferences == 0)
    {
        delete instance;
        instance = nullptr;
    }
}

int NodePropertyRegistry::getNumReferences()
{
    using namespace nodePropertyRegistryState;
    const juce::SpinLock::ScopedLockType sl (getLock());
    return numReferences;
}

//==============================================================================
void NodePropertyRegistry::addNodeWithProperty (const juce::Identifier& nodeId, const juce::Identifier& property)
{
    Access registry;
    auto& sets = registry->properties;

    if (! sets.contains (property))
        sets.set (property, juce::var (juce::Array<juce::var>()));

    // getArray() gives null when the value is no array, as for the ModeNamespaces entry of this
    // same set, which holds an object; nothing is added then.
    if (auto* list = sets.getVarPointer (property)->getArray())
        list->addIfNotAlreadyThere (nodeId.toString());
}

void NodePropertyRegistry::setNodeListForProperty (const juce::Identifier& property, const juce::StringArray& nodeIds)
{
    Access registry;
    juce::Array<juce::var> list;

    for (const auto& id : nodeIds)
        list.add (id);

    // Replaces an earlier list instead of merging with it.
    registry->properties.set (property, juce::var (list));
}

bool NodePropertyRegistry::hasProperty (const juce::Identifier& nodeId, const juce::Identifier& property)
{
    Access registry;

    if (auto* value = registry->properties.getVarPointer (property))
        if (auto* list = value->getArray())
            return list->contains (nodeId.toString());

    return false;
}

void NodePropertyRegistry::setModeNamespace (const juce::Identifier& nodeId, const juce::String& modeNamespace)
{
    Access registry;
    auto& sets = registry->properties;
    auto* object = sets[nodePropertyRegistryState::modeNamespaces].getDynamicObject();

    if (object == nullptr)
    {
        object = new juce::DynamicObject();
        // The var stored in the set holds the reference that keeps the new object alive, so the
        // raw pointer stays usable below.
        sets.set (nodePropertyRegistryState::modeNamespaces, juce::var (object));
    }

    object->setProperty (nodeId, modeNamespace);
}

juce::String NodePropertyRegistry::getModeNamespace (const juce::Identifier& nodeId)
{
    Access registry;

    if (auto* object = registry->properties[nodePropertyRegistryState::modeNamespaces].getDynamicObject())
        return object->getProperty (nodeId).toString();

    return {};
}

//==============================================================================
void NodePropertyRegistry::addUnscaledParameter (const juce::Identifier& nodeId, const juce::String& parameterName)
{
    Access registry;
    auto& sets = registry->unscaledParameters;

    juce::Array<juce::var> list;

    if (auto* existing = sets[nodeId].getArray())
        list = *existing;

    // Every node of a type (and every voice of a 256-voice node) registers its names again.
    if (list.contains (parameterName))
        return;

    list.add (parameterName);
    sets.set (nodeId, juce::var (list));
}

juce::StringArray NodePropertyRegistry::getUnscaledParameters (const juce::Identifier& nodeId)
{
    Access registry;
    juce::StringArray names;

    if (auto* list = registry->unscaledParameters[nodeId].getArray())
        for (const auto& name : *list)
            names.add (name.toString());

    return names;
}

bool NodePropertyRegistry::isUnscaledParameter (const juce::ValueTree& parameterTree)
{
    const auto node = parameterTree.getParent().getParent();
    const auto parameterId = parameterTree["ID"].toString();
    const auto factoryPath = node["FactoryPath"].toString();

    // The lookup key is the part after the first dot: "core.gain" looks up "gain", and "a.b.c"
    // looks up "b.c". A path without a dot matches nothing.
    const auto key = factoryPath.contains (".") ? factoryPath.fromFirstOccurrenceOf (".", false, false) : juce::String();

    if (key.isEmpty())
        return false;

    // Taken after the tree has been read, which keeps that string work out of the spin lock.
    Access registry;

    if (auto* list = registry->unscaledParameters[juce::Identifier (key)].getArray())
        for (const auto& name : *list)
            if (name.toString() == parameterId)
                return true;

    return false;
}

//==============================================================================
void NodePropertyRegistry::setOutputNames (const juce::Identifier& nodeId, const juce::StringArray& names)
{
    Access registry;
    juce::Array<juce::var> list;

    for (const auto& n : names)
        list.add (n);

    registry->outputNames.set (nodeId, juce::var (list));
}

juce::String NodePropertyRegistry::getOutputName (const juce::Identifier& nodeId, int index)
{
    Access registry;

    // An output's index is its place in the list given to setOutputNames(); a negative index, one
    // past the end or an unknown node gives an empty string.
    if (auto* list = registry->outputNames[nodeId].getArray())
        if (juce::isPositiveAndBelow (index, list->size()))
            return list->getReference (index).toString();

    return {};
}

} // namespace vantra
