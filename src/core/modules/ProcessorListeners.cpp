#include "core/modules/Processor.h"


namespace kobu
{

namespace processorListenerHelpers
{
    /** The module that owns a dispatch source. */
    static Processor* getModule (dispatch::library::Processor* source)
    {
        return source != nullptr ? dynamic_cast<Processor*> (&source->getOwner()) : nullptr;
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
    p.getDispatcher().addBypassListener (listener, type);
}

void Processor::BypassListener::removeBypassListenerFrom (Processor& p)
{
    listener.removeListener (p.getDispatcher());
}

void Processor::BypassListener::removeAllBypassListeners()
{
    for (int i = listener.getNumRegistrations(); --i >= 0;)
        if (auto* source = listener.getRegistration (i).source)
            listener.removeListener (*source);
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
                (uint8_t) juce::jlimit (0, 4, kind)),
      processor (&p)
{
    p.getDispatcher().addOtherListener (listener, (uint8_t) juce::jlimit (0, 4, kind));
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
