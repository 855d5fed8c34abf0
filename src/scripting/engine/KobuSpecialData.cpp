#include "scripting/engine/KobuSpecialData.h"

#include "scripting/engine/BlockStatement.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::KobuSpecialData::KobuSpecialData (RootObject* rootObject)
    : JavascriptNamespace ("root"), root (rootObject), globals (new juce::DynamicObject())
{
}

RootObject::KobuSpecialData::~KobuSpecialData()
{
    releaseParsedCode();
}

RootObject::JavascriptNamespace* RootObject::KobuSpecialData::findNamespace (const juce::Identifier& name)
{
    if (name == id)
        return this;

    for (auto* n : namespaces)
        if (n->id == name)
            return n;

    return nullptr;
}

RootObject::Callback* RootObject::KobuSpecialData::findCallback (const juce::Identifier& name) const
{
    for (auto* c : callbacks)
        if (c->getName() == name)
            return c;

    return nullptr;
}

void RootObject::KobuSpecialData::registerApiObject (const juce::Identifier& name, juce::ReferenceCountedObject* object)
{
    if (name.isNull() || object == nullptr)
        return;

    const auto index = apiIds.indexOf (name);

    if (index >= 0)
    {
        apiClasses.set (index, object);
        return;
    }

    apiIds.add (name);
    apiClasses.add (object);
}

void RootObject::KobuSpecialData::releaseParsedCode()
{
    releaseInlineFunctionBodies();

    for (auto* n : namespaces)
        n->releaseInlineFunctionBodies();

    for (auto* c : callbacks)
        c->body.reset();
}

} // namespace kobu
