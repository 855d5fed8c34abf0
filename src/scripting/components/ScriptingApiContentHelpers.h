#pragma once

// The ids, the argument access and the small helpers that the ScriptingApiContent*.cpp files
// share.

#include "scripting/components/ScriptingApiContent.h"


namespace kobu::ScriptingApi
{

namespace contentHelpers
{
    // Named apart from the ids of ScriptComponentHelpers.h: a unity build may compile both in one file.
    namespace contentIds
    {
        const juce::Identifier Content ("Content"), ContentProperties ("ContentProperties");
        const juce::Identifier Component ("Component"), type ("type"), id ("id"), value ("value");
        const juce::Identifier x ("x"), y ("y"), parentComponent ("parentComponent");
        const juce::Identifier DeviceType ("DeviceType"), Processor ("Processor"), Preset ("Preset");
        const juce::Identifier FileName ("FileName");
    }

    /** The argument at the index, or void. */
    inline const juce::var& argument (const juce::var::NativeFunctionArgs& a, int index)
    {
        static const juce::var none;
        return index < a.numArguments ? a.arguments[index] : none;
    }

    inline Content* asContent (const juce::var::NativeFunctionArgs& a)
    {
        return dynamic_cast<Content*> (a.thisObject.getDynamicObject());
    }

    /** An object value that holds no object: what the add methods give when they make nothing. */
    inline juce::var noObject()
    {
        return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));
    }

    inline bool isCallableValue (const juce::var& v)
    {
        return dynamic_cast<WeakCallbackHolder::CallableObject*> (v.getObject()) != nullptr;
    }
} // namespace contentHelpers

} // namespace kobu::ScriptingApi
