#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** Code whose local variables can be shown as one object: inline functions and callbacks give
    a snapshot of their locals and parameters on the calling thread, for a debugger's evaluation.
*/
class KobuJavascriptEngine::RootObject::LocalScopeCreator
{
public:
    virtual ~LocalScopeCreator() = default;

    /** A new object holding the variables visible inside the code at this moment. */
    virtual juce::DynamicObject::Ptr createScope() = 0;

    /** Marks the code as the one whose locals an evaluation of the root on the calling
        thread sees (RootObject::evaluateText), for the lifetime of this object; the mark of
        the code that was running before comes back afterwards. Allocates nothing.
    */
    class ScopedRunning
    {
    public:
        ScopedRunning (RootObject* root, LocalScopeCreator* creator) noexcept;
        ~ScopedRunning() noexcept;

        /** The code marked on the calling thread for the root, or null. */
        static LocalScopeCreator* getCurrent (const RootObject* root) noexcept;

    private:
        RootObject* const previousRoot;
        LocalScopeCreator* const previousCreator;

        JUCE_DECLARE_NON_COPYABLE (ScopedRunning)
    };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LocalScopeCreator)
};

} // namespace kobu
