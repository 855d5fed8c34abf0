/*
 * Binds the built-in trace function to a script object as stringify.
 */
#include "scripting/engine/JSONClass.h"

#include "scripting/engine/BuiltInFunctions.h"

namespace kobu
{

KobuJavascriptEngine::RootObject::JSONClass::JSONClass()
{
    setMethod ("stringify", BuiltInFunctions::trace);
}

} // namespace kobu
