#include "scripting/engine/KobuJavascriptEngine.h"

#include "scripting/engine/Error.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"

namespace kobu
{

KobuJavascriptEngine::KobuJavascriptEngine (JavascriptProcessor* owningProcessor)
    : root (new RootObject (owningProcessor))
{
}

KobuJavascriptEngine::~KobuJavascriptEngine()
{
    // Function values of this script that others still hold stop here: their nodes point
    // into the root data, which goes with the root.
    root->getSpecialData().endScript();

    // Reference counting frees no cycle: the containers of the cycles that scripts made, and
    // the root's own variables (a cycle may run through the root), are emptied first.
    root->breakReferenceCycles();
    root->clear();
    root = nullptr;
}

juce::Result KobuJavascriptEngine::execute (const juce::String& code)
{
    try
    {
        root->runScriptText (code);
        return juce::Result::ok();
    }
    catch (const RootObject::Error& e)
    {
        return juce::Result::fail (e.toString());
    }
    catch (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
}

juce::var KobuJavascriptEngine::evaluate (const juce::String& expression, juce::Result* result)
{
    try
    {
        auto value = root->evaluateText (expression);

        if (result != nullptr)
            *result = juce::Result::ok();

        return value;
    }
    catch (const RootObject::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (e.toString());
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }

    return juce::var::undefined();
}

juce::Result KobuJavascriptEngine::runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments)
{
    auto* callback = root->getSpecialData().callbacks[callbackIndex].get();

    if (callback == nullptr || ! callback->isDefined())
        return juce::Result::ok();

    for (int i = 0; i < juce::jmin (numArguments, callback->getNumArgs()); ++i)
        *callback->getParameterSlot (i) = arguments[i];

    try
    {
        root->startTimeLimit();
        callback->perform (root.get());
        return juce::Result::ok();
    }
    catch (const RootObject::Error& e)
    {
        return juce::Result::fail (callback->getName().toString() + ": " + e.toString());
    }
    catch (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
}

void KobuJavascriptEngine::setMaximumExecutionTime (juce::RelativeTime newTime)
{
    root->setMaximumExecutionTime (newTime);
}

juce::RelativeTime KobuJavascriptEngine::getMaximumExecutionTime() const noexcept
{
    return root->getMaximumExecutionTime();
}

KobuJavascriptEngine::RootObject* KobuJavascriptEngine::getRootObject() const noexcept
{
    return root.get();
}

} // namespace kobu
