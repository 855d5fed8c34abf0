#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The script object "JSON": "stringify" writes a value as JSON text, the same function as
    the root's trace. Texts offer their own parsing ("parseAsJSON").
*/
class KobuJavascriptEngine::RootObject::JSONClass : public juce::DynamicObject
{
public:
    JSONClass();

private:
    JUCE_DECLARE_NON_COPYABLE (JSONClass)
};

} // namespace kobu
