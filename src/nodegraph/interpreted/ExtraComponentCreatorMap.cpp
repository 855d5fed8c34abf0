/*
 * Keeps one list of creators, shared by all maps and guarded by a spin lock, and gives each map
 * its own copy at construction. setCreators and addCreators change the shared list alone, so a map
 * that already exists does not see later additions. Look-ups read the map's const copy and need no
 * lock.
 */
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

namespace vantra
{

namespace
{
    struct InstalledCreators
    {
        juce::SpinLock lock;
        ExtraComponentCreatorMap::CreatorList list;
    };

    InstalledCreators& getInstalledList()
    {
        // Built on the first call, so creators can be listed before any map exists.
        static InstalledCreators installed;
        return installed;
    }

    ExtraComponentCreatorMap::CreatorList copyInstalledCreators()
    {
        auto& installed = getInstalledList();
        const juce::SpinLock::ScopedLockType sl (installed.lock);
        // The returned copy is complete before sl unlocks.
        return installed.list;
    }
} // namespace

ExtraComponentCreatorMap::ExtraComponentCreatorMap() : creators (copyInstalledCreators()) {}

ExtraComponentCreatorMap::~ExtraComponentCreatorMap() = default;

ExtraComponentCreatorMap::CreatorFunction ExtraComponentCreatorMap::getCreator (const juce::ValueTree& nodeTree) const
{
    const auto path = nodeTree.getProperty ("FactoryPath").toString();

    if (path.isEmpty())
        return {};

    const auto it = creators.find (path);
    return it != creators.end() ? it->second : CreatorFunction();
}

void ExtraComponentCreatorMap::setCreators (CreatorList newCreators)
{
    auto& installed = getInstalledList();
    const juce::SpinLock::ScopedLockType sl (installed.lock);
    // The swap leaves the old list in the parameter, which outlives sl, so its entries are freed
    // outside the lock.
    std::swap (installed.list, newCreators);
}

ExtraComponentCreatorMap::CreatorList ExtraComponentCreatorMap::getInstalledCreators()
{
    return copyInstalledCreators();
}

void ExtraComponentCreatorMap::addCreators (const CreatorList& newCreators)
{
    auto& installed = getInstalledList();
    const juce::SpinLock::ScopedLockType sl (installed.lock);

    for (const auto& [path, creator] : newCreators)
        installed.list[path] = creator;
}

} // namespace vantra
