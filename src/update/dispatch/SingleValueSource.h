#pragma once

#include "update/dispatch/Listener.h"

#include <atomic>
#include <functional>
#include <type_traits>

namespace kobu::dispatch
{

//==============================================================================
/** A source that publishes one value, such as a custom automation slot.

    It has one slot sender ("value") with one slot; setValue() stores the value and marks the
    slot with the given dispatch type. Its listeners receive the source's index and current
    value. The key names the source in paths; the source keeps its own copy of it.
*/
template <typename ValueType>
class SingleValueSource : public Source
{
public:
    static_assert (std::is_trivially_copyable_v<ValueType>, "the value is stored in an atomic");

    SingleValueSource (RootObject& root, SourceManager& manager, const juce::String& key, int index,
                       ValueType initialValue = {})
        : Source (root, manager, HashedId::fromString (key)),
          keyText (key),
          sourceIndex (index),
          value (initialValue),
          sender (*this, 0, HashedId::fromLiteral ("value"))
    {
        setDispatchId (HashedId::fromString (keyText));
        sender.setNumSlots (1);
        registerWithManager();
    }

    ~SingleValueSource() override
    {
        unregisterFromManager();
        sender.shutdown();
    }

    int getNumSlotSenders() const override                { return 1; }

    /** The one sender, whatever the index. */
    SlotSender* getSlotSender (uint8_t) override          { return &sender; }

    /** Stores the value and marks it changed: dispatchSync and dispatchDefault deliver to
        synchronous listeners at once, the other types at the next tick.
    */
    void setValue (ValueType newValue, DispatchType type)
    {
        value.store (newValue, std::memory_order_release);
        sender.sendChangeMessage (0, type);
    }

    ValueType getValue() const noexcept                   { return value.load (std::memory_order_acquire); }
    int getIndex() const noexcept                         { return sourceIndex; }
    const juce::String& getKey() const noexcept           { return keyText; }

    //==============================================================================
    /** Calls back with the index and the current value of the sources it is attached to. */
    class Listener : public dispatch::Listener
    {
    public:
        using Callback = std::function<void (int index, ValueType value)>;

        Listener (RootObject& root, ListenerOwner& owner, Callback c = {})
            : dispatch::Listener (root, owner), callback (std::move (c))
        {
        }

        ~Listener() override
        {
            disconnectFromAllQueues();
        }

        /** Sets the callback; call it before attaching. */
        void setCallback (Callback c)                     { callback = std::move (c); }

        /** Listens to the source on the queue of the type (dispatchSync the synchronous one,
            dispatchAsyncPriority the priority one, any other type the asynchronous one).
        */
        void attachToSource (SingleValueSource& source, DispatchType type)
        {
            addValueListener (source, type);
        }

        void slotChanged (const EventData& e) override
        {
            if (auto* s = dynamic_cast<SingleValueSource*> (e.source))
                if (callback)
                    callback (s->getIndex(), s->getValue());
        }

    private:
        Callback callback;
    };

private:
    const juce::String keyText;
    const int sourceIndex;
    std::atomic<ValueType> value;
    SlotSender sender;

    JUCE_DECLARE_NON_COPYABLE (SingleValueSource)
};

//==============================================================================
/** The manager of a family of single-value sources. */
template <typename ValueType>
class SingleValueSourceManager : public SourceManager
{
public:
    using SourceManager::SourceManager;
};

namespace library
{

/** The manager of an instance's custom automation slots ("automation"). */
class CustomAutomationSourceManager : public SingleValueSourceManager<float>
{
public:
    explicit CustomAutomationSourceManager (RootObject& root)
        : SingleValueSourceManager<float> (root, HashedId::fromLiteral ("automation"))
    {
    }
};

} // namespace library
} // namespace kobu::dispatch
