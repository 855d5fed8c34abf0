/*
 * Fills a script object with two parsing methods when it is made, keeping no other state.
 */
#include "scripting/engine/IntegerClass.h"

#include "scripting/engine/BuiltInFunctions.h"

namespace kobu
{

KobuJavascriptEngine::RootObject::IntegerClass::IntegerClass()
{
    setMethod ("parseInt", BuiltInFunctions::parseInt);
    setMethod ("parseFloat", BuiltInFunctions::parseFloat);
}

} // namespace kobu
