/*
 * Links a script object to its processor, held weakly so getScriptProcessor() gives null once it
 * is gone, and casts it once to a module.
 */
#include "scripting/api/ScriptingObject.h"

#include "core/modules/Processor.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

ScriptingObject::ScriptingObject (ProcessorWithScriptingContent* processor)
    : scriptProcessor (processor),
      ownerProcessor (dynamic_cast<Processor*> (processor))
{
}

ScriptingObject::~ScriptingObject() = default;

ProcessorWithScriptingContent* ScriptingObject::getScriptProcessor() const noexcept
{
    return scriptProcessor.get();
}

} // namespace kobu
