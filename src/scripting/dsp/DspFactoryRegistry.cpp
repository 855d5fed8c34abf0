/*
 * Keeps one process-wide set of DSP factories alive for as long as somebody holds it. Callers get
 * the set through acquire(), and load() then searches the built-in factories, the ones loaded
 * before, and finally adds a new one. One lock covers both lists, while the switch for module
 * libraries is a static atomic that outlasts any single registry.
 */
#include "scripting/dsp/DspFactoryRegistry.h"

#include "scripting/dsp/KobuCoreDspFactory.h"

namespace kobu
{

std::atomic<bool> DspFactoryRegistry::moduleLibrariesAllowed { DspFactoryRegistry::moduleLibrariesAllowedByDefault };

DspFactoryRegistry::Ptr DspFactoryRegistry::acquire()
{
    static std::mutex instanceLock;
    // The weak pointer doesn't count as a holder, so the registry can end; the next acquire() then
    // builds a fresh one.
    static std::weak_ptr<DspFactoryRegistry> instance;

    const std::lock_guard<std::mutex> sl (instanceLock);

    if (auto existing = instance.lock())
        return existing;

    Ptr registry (new DspFactoryRegistry());
    instance = registry;
    return registry;
}

DspFactoryRegistry::DspFactoryRegistry()
{
    auto* core = new KobuCoreDspFactory();
    core->registerModules();
    staticFactories.add (core);
}

DspFactoryRegistry::~DspFactoryRegistry()
{
    const juce::ScopedLock sl (lock);

    while (! dynamicFactories.isEmpty())
        dynamicFactories.removeLast();

    while (! staticFactories.isEmpty())
        staticFactories.removeLast();
}

DspFactory::Ptr DspFactoryRegistry::load (const juce::String& name, const juce::String& argumentText)
{
    const juce::ScopedLock sl (lock);

    for (auto* f : staticFactories)
        if (f->getId().toString() == name)
            return f;

    // A repeated name returns the same factory, and the new argumentText is ignored. The lock
    // spans the search and the add, so two threads can't both add a factory for one new name.
    for (auto* f : dynamicFactories)
        if (f->getId().toString() == name)
            return f;

    // Every name gets its factory; one that is no plain library name (a dot, a blank, a
    // separator) never reaches the file system and keeps the code "MissingLibrary".

    DynamicDspFactory::Ptr f (new DynamicDspFactory (name, argumentText));
    dynamicFactories.add (f);
    return f;
}

juce::String DspFactoryRegistry::list() const
{
    const juce::ScopedLock sl (lock);

    juce::StringArray staticIds, dynamicIds;

    for (auto* f : staticFactories)
        staticIds.add (f->getId().toString());

    for (auto* f : dynamicFactories)
        dynamicIds.add (f->getId().toString());

    return "Available static libraries: \n" + staticIds.joinIntoString ("\n")
           + "\nAvailable dynamic libraries: \n" + dynamicIds.joinIntoString ("\n");
}

int DspFactoryRegistry::getNumDynamicFactories() const
{
    const juce::ScopedLock sl (lock);
    return dynamicFactories.size();
}

void DspFactoryRegistry::setModuleLibrariesAllowed (bool shouldBeAllowed) noexcept
{
    moduleLibrariesAllowed = shouldBeAllowed;
}

bool DspFactoryRegistry::areModuleLibrariesAllowed() noexcept
{
    return moduleLibrariesAllowed.load();
}

} // namespace kobu
