/*
 * Connects the module listeners to the dispatch sources of the modules they follow. Each wraps a
 * dispatch listener whose lambda turns a notification into a call on the owner, and each
 * unregisters in its destructor body, while that dispatch listener member still exists. The
 * modules are held through weak references, because a module may be deleted before its listener; a
 * source is then no longer touched, and at most its address is used to drop a registration.
 */
#include "core/modules/Processor.h"

#include <utility>


namespace kobu
{

namespace processorListenerHelpers
{
    /** The module that owns a dispatch source. */
    static Processor* getModule (dispatch::library::Processor* source)
    {
        // Null also when the owner of the source is not a module; the bypass lambda then makes no
        // call.
        return source != nullptr ? dynamic_cast<Processor*> (&source->getOwner()) : nullptr;
    }

    /** Whether a slot of the other sender carries changes of the kind; 0 stands for every
        slot. A listener of any other kind is only ever called for the kind it asked for, so
        it registers nothing.
    */
    static bool isAnnouncedKind (int kind) noexcept
    {
        return juce::isPositiveAndBelow (kind, dispatch::SlotSender::maxNumSlots);
    }
}

//==============================================================================
Processor::BypassListener::BypassListener (dispatch::RootObject& root)
    : listener (root, *this, [this] (dispatch::library::Processor* source, bool isBypassed)
      {
          if (auto* p = processorListenerHelpers::getModule (source))
              bypassStateChanged (p, isBypassed);
      })
{
}

Processor::BypassListener::~BypassListener()
{
    removeAllBypassListeners();
}

void Processor::BypassListener::addBypassListenerTo (Processor& p, dispatch::DispatchType type)
{
    // The registration is passed on even for a module already in the list, as when it is added
    // again with another dispatch type; the list itself keeps one entry for each module.
    p.getDispatcher().addBypassListener (listener, type);

    for (const auto& f : followed)
        if (f.module.get() == &p)
            return;

    // The source's address is stored beside the weak reference because a deleted module can no
    // longer be asked for its dispatcher.
    followed.add ({ &p, &p.getDispatcher() });
}

void Processor::BypassListener::removeBypassListenerFrom (Processor& p)
{
    listener.removeListener (p.getDispatcher());

    // Runs from the end, so that removing an entry does not shift those still to be visited.
    for (int i = followed.size(); --i >= 0;)
        if (followed.getReference (i).module.get() == &p)
            followed.remove (i);
}

void Processor::BypassListener::removeAllBypassListeners()
{
    // Takes the entries out of the member first, so it is already empty while the registrations
    // are dropped and a second call finds nothing to do.
    const auto list = std::exchange (followed, {});

    // The sources of deleted modules are gone: their registrations are only dropped, unless a
    // module that lives now has its source at the same address.
    for (const auto& f : list)
    {
        if (f.module.get() != nullptr)
            continue;

        // Forgetting works by address alone. If deleted module A and living module B both have an
        // entry with the same source address, forgetting A's would also drop B's registration, so
        // A is passed over and the loop below unregisters B properly.
        bool reused = false;

        for (const auto& other : list)
            reused = reused || (other.module.get() != nullptr && &other.module->getDispatcher() == f.source);

        if (! reused)
            listener.forgetRegistrationsOf (f.source);
    }

    for (const auto& f : list)
        if (auto* p = f.module.get())
            listener.removeListener (p->getDispatcher());
}

//==============================================================================
Processor::AttributeListener::AttributeListener (dispatch::RootObject& root)
    : listener (root, *this, [this] (dispatch::library::Processor*, uint16_t index)
      {
          if (callback)
              callback ((int) index);
      })
{
}

Processor::AttributeListener::~AttributeListener()
{
    removeCallback();
}

void Processor::AttributeListener::setCallback (Processor& p, juce::Array<uint16_t> attributeIndexes,
                                                dispatch::DispatchType type, const Callback& newCallback)
{
    // Must come before the new values are stored: it unregisters from the old module with the old
    // dispatch type. The callback is in turn stored before the new registration, so a notification
    // would find it in place.
    removeCallback();

    observed = &p;
    dispatchType = type;
    callback = newCallback;
    p.getDispatcher().addAttributeListener (listener, attributeIndexes.getRawDataPointer(), attributeIndexes.size(), type);
}

void Processor::AttributeListener::removeCallback()
{
    if (auto* p = observed.get())
        listener.removeListener (p->getDispatcher(), dispatchType);

    // With the reference cleared, a further call, such as the one from the destructor, does
    // nothing.
    observed = nullptr;
}

//==============================================================================
Processor::OtherListener::OtherListener (Processor& p, int kind)
    : listener (p.getDispatcher().getRootObject(), *this,
                [this] (dispatch::library::Processor* source)
                {
                    if (auto* module = dynamic_cast<Processor*> (&source->getOwner()))
                        onOtherChange (module);
                },
                kind),
      processor (&p)
{
    // The check comes before the narrowing cast: a kind of -1 would otherwise become slot 255. A
    // listener that is turned away here still remembers its module.
    if (processorListenerHelpers::isAnnouncedKind (kind))
        p.getDispatcher().addOtherListener (listener, (uint8_t) kind);
}

Processor::OtherListener::~OtherListener()
{
    removeOtherListener();
}

void Processor::OtherListener::removeOtherListener()
{
    if (auto* p = processor.get())
        listener.removeListener (p->getDispatcher(), dispatch::dispatchAsync);

    processor = nullptr;
}

} // namespace kobu
