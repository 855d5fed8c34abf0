#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The pieces of an `inline function`: the function object that a namespace keeps, the call
    node that runs it and the node that reads one of its parameters.
*/
struct KobuJavascriptEngine::RootObject::InlineFunction
{
    class Object;
    struct FunctionCall;
    struct ParameterReference;
};

} // namespace kobu
