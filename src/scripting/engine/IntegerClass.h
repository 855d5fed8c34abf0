#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The script object "Integer": "parseInt" and "parseFloat", the same functions as the root's
    functions of those names.
*/
class KobuJavascriptEngine::RootObject::IntegerClass : public juce::DynamicObject
{
public:
    IntegerClass();

private:
    JUCE_DECLARE_NON_COPYABLE (IntegerClass)
};

} // namespace kobu
