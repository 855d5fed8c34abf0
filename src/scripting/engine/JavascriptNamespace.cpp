#include "scripting/engine/JavascriptNamespace.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::JavascriptNamespace::JavascriptNamespace (const juce::Identifier& namespaceId)
    : id (namespaceId)
{
}

RootObject::JavascriptNamespace::~JavascriptNamespace()
{
    releaseInlineFunctionBodies();
    masterReference.clear();
}

RootObject::InlineFunction::Object* RootObject::JavascriptNamespace::findInlineFunction (const juce::Identifier& name) const
{
    for (auto* f : inlineFunctions)
        if (f->name == name)
            return f;

    return nullptr;
}

int RootObject::JavascriptNamespace::getConstIndex (const juce::Identifier& name) const
{
    return constObjects.indexOf (name);
}

void RootObject::JavascriptNamespace::releaseInlineFunctionBodies()
{
    for (auto* f : inlineFunctions)
        f->body.reset();
}

} // namespace kobu
