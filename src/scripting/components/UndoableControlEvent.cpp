#include "scripting/components/UndoableControlEvent.h"

#include "core/modules/Processor.h"

namespace kobu
{

UndoableControlEvent::UndoableControlEvent (Processor* module, int attributeIndex, float newValueToUse, float oldValueToUse)
    : processor (module),
      parameterIndex (attributeIndex),
      newValue (newValueToUse),
      oldValue (oldValueToUse)
{
}

UndoableControlEvent::~UndoableControlEvent() = default;

bool UndoableControlEvent::perform()   { return setTo (newValue); }
bool UndoableControlEvent::undo()      { return setTo (oldValue); }

bool UndoableControlEvent::setTo (float v)
{
    auto* p = processor.get();

    if (p == nullptr)
        return false;

    // Processor::setAttribute() sends the change message unless the module suppresses it; a
    // negative index is refused by the module's own attribute setter.
    p->setAttribute (parameterIndex, v, dispatch::dispatchAsync);
    return true;
}

} // namespace kobu
