/*
 * Holds one script value that several threads may replace and read. Writers prepare the new value
 * first and then go through exchange(), which swaps it in under the write lock and leaves the old
 * value in a local variable that is freed after the lock is released. Readers copy the value while
 * they hold the read side of the same lock.
 */
#include "scripting/objects/ScriptThreadSafeStorage.h"

#include "scripting/engine/ObjectClass.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked: it relies on the object being the storage whose constructor
    // registered the method.
    ScriptThreadSafeStorage& storageOf (ApiClass* o) noexcept     { return static_cast<ScriptThreadSafeStorage&> (*o); }

    namespace storageMethods
    {
        juce::var clear (ApiClass* o)                   { storageOf (o).clear(); return juce::var::undefined(); }
        juce::var store (ApiClass* o, V v)              { storageOf (o).store (v); return juce::var::undefined(); }
        juce::var storeWithCopy (ApiClass* o, V v)      { storageOf (o).storeWithCopy (v); return juce::var::undefined(); }
        juce::var load (ApiClass* o)                    { return storageOf (o).load(); }
        juce::var tryLoad (ApiClass* o, V fallback)     { return storageOf (o).tryLoad (fallback); }
    } // namespace storageMethods
} // namespace

ScriptThreadSafeStorage::ScriptThreadSafeStorage (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    using namespace storageMethods;

    registerMethod0 ("clear", storageMethods::clear);
    registerMethod1 ("store", storageMethods::store);
    registerMethod1 ("storeWithCopy", storageMethods::storeWithCopy);
    registerMethod0 ("load", storageMethods::load);
    registerMethod1 ("tryLoad", storageMethods::tryLoad);
}

ScriptThreadSafeStorage::~ScriptThreadSafeStorage()
{
    juce::var previous;
    exchange (previous);
}

juce::Identifier ScriptThreadSafeStorage::getObjectName() const
{
    static const juce::Identifier name ("ThreadSafeStorage");
    return name;
}

//==============================================================================
void ScriptThreadSafeStorage::exchange (juce::var& v) noexcept
{
    // A swap moves the two values and frees neither, which keeps the time under the lock short.
    const ReadWriteSpinLock::ScopedWriteLock sl (lock);
    std::swap (value, v);
}

void ScriptThreadSafeStorage::clear()
{
    juce::var previous;
    exchange (previous);
}

void ScriptThreadSafeStorage::store (const juce::var& v)
{
    // The copy is made before the lock is taken, so its cost falls on the writer alone.
    auto newValue = v;
    exchange (newValue);
}

void ScriptThreadSafeStorage::storeWithCopy (const juce::var& v)
{
    // Copies of a string var share one text, so the string is built again from its characters. If
    // cloning throws, exchange() is not reached and the stored value stays.
    auto copy = v.isString() ? juce::var (juce::String (v.toString().toRawUTF8()))
                             : KobuJavascriptEngine::RootObject::ObjectClass::cloneValue (v);
    exchange (copy);
}

juce::var ScriptThreadSafeStorage::load() const noexcept
{
    const ReadWriteSpinLock::ScopedReadLock sl (lock);
    // The returned copy is made before sl goes out of scope, so the value is still guarded while
    // its reference is taken.
    return value;
}

juce::var ScriptThreadSafeStorage::tryLoad (const juce::var& fallback) const noexcept
{
    // Only a writer sends the fallback back: other readers never make a read give up.
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);
    return sl.isLocked() ? value : fallback;
}

} // namespace kobu::ScriptingObjects
