#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <type_traits>

namespace kobu
{

/** A listener item of a LambdaBroadcaster: a function bound to an owner object.

    The item never outlives its use: it is reference-counted, so that a delivery that copied
    the broadcaster's list can still call an item that another thread removed meanwhile.

    @see SafeLambda, LambdaBroadcaster
*/
template <typename ReturnType, typename... Args>
class SafeLambdaBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SafeLambdaBase>;

    ~SafeLambdaBase() override = default;

    /** Delivers the values to the function, when the owner still exists. */
    virtual ReturnType call (const Args&... args) = 0;

    /** True while the owner exists. */
    virtual bool isValid() const = 0;

    /** True when the object at this address is the item's owner. */
    virtual bool isOwnedBy (const void* ownerAddress) const = 0;
};

//==============================================================================
/** A function bound to an owner through a weak reference: once the owner is destroyed, the
    function is never called again.

    The weak reference is read without a lock: an owner that another thread may call through
    the item removes the item before it is destroyed (see LambdaBroadcaster).

    The owner class must be weak-referenceable (JUCE_DECLARE_WEAK_REFERENCEABLE, or a
    juce::Component). When the weak-reference master is declared in a base class, name that
    base as the Owner type.
*/
template <typename Owner, typename ReturnType, typename... Args>
class SafeLambda : public SafeLambdaBase<ReturnType, Args...>
{
public:
    using Function = std::function<ReturnType (Owner&, Args...)>;

    SafeLambda (Owner& ownerToUse, Function f)
        : owner (&ownerToUse),
          ownerAddress (&ownerToUse),
          function (std::move (f))
    {
    }

    ReturnType call (const Args&... args) override
    {
        if (auto* o = owner.get())
            return function (*o, args...);

        if constexpr (! std::is_void_v<ReturnType>)
            return ReturnType();
    }

    bool isValid() const override                       { return owner.get() != nullptr; }
    bool isOwnedBy (const void* address) const override { return address == ownerAddress; }

private:
    juce::WeakReference<Owner> owner;
    const void* ownerAddress;
    Function function;

    JUCE_DECLARE_NON_COPYABLE (SafeLambda)
};

} // namespace kobu
