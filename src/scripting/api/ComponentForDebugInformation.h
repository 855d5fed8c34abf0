#pragma once

#include "tools/debug/ApiProviderBase.h"

#include <juce_core/juce_core.h>

namespace kobu
{

/** The base of debug viewers that watch one script object and find it again after the script
    was compiled anew.

    The viewer remembers the expression that the object's debug entry stored in it when the
    viewer was asked for; once the object is gone, search() walks the holder's entries (and
    their children, depth first) for the entry with that expression and watches its object.
    A search stops at once while the holder's owner compiles (its suspend flag).

    Message thread only; the holder's lock is taken for reading during a search.
*/
class ComponentForDebugInformation
{
public:
    /** Watches the object (which must exist) of the holder's provider (the holder may be
        null: nothing is ever found again).
    */
    ComponentForDebugInformation (DebugableObjectBase* watchedObject, ApiProviderBase::Holder* holder);
    virtual ~ComponentForDebugInformation();

    /** Finds the watched object again when it is gone. Returns whether one is watched. */
    bool search();

    /** Called when search() found the object again. */
    virtual void refresh()                                          {}

    DebugableObjectBase* getObject() const noexcept                 { return object.get(); }

    /** The lock that guards the watched object's debug information while the viewer reads
        it: the holder's, or the viewer's own when it has no holder (or the holder is gone).
    */
    juce::ReadWriteLock& getDebugLock() noexcept;

    /** The holder of the watched object's provider, while it lives. */
    ApiProviderBase::Holder* getHolder() const noexcept             { return holder.get(); }
    const juce::String& getSearchExpression() const noexcept        { return searchExpression; }

private:
    bool searchEntry (DebugInformationBase& entry, ApiProviderBase::Holder& holder);

    juce::ReadWriteLock lock;
    juce::String searchExpression;
    juce::WeakReference<ApiProviderBase::Holder> holder;
    juce::WeakReference<DebugableObjectBase> object;

    JUCE_DECLARE_NON_COPYABLE (ComponentForDebugInformation)
};

} // namespace kobu
