/*
 * Performs and undoes an attribute change through one shared function, apply(), which differs
 * between the two only in the value it is given.
 */
#include "core/modules/UndoableControlEvent.h"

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

bool UndoableControlEvent::perform()   { return apply (processor.get(), parameterIndex, newValue); }
bool UndoableControlEvent::undo()      { return apply (processor.get(), parameterIndex, oldValue); }

bool UndoableControlEvent::apply (Processor* module, int attributeIndex, float value)
{
    // Negative indexes include the special parameters, so bypass (-3) or intensity (-2) cannot be
    // set this way. The result is false and no attribute is touched.
    if (module == nullptr || attributeIndex < 0)
        return false;

    // Processor::setAttribute() sends the change message unless the module suppresses it.
    module->setAttribute (attributeIndex, value, dispatch::dispatchAsync);
    return true;
}

} // namespace kobu
