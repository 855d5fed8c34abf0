#include "scripting/api/ScriptExpansionHandler.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "scripting/api/ScriptExpansionReference.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

namespace
{
    using V = const juce::var&;

    ScriptExpansionHandler& expansionHandlerOf (ApiClass* o) noexcept   { return static_cast<ScriptExpansionHandler&> (*o); }

    MainController* expansionControllerOf (ProcessorWithScriptingContent* p) noexcept
    {
        return p != nullptr ? p->getMainControllerOfContent() : nullptr;
    }

    namespace expansionHandlerMethods
    {
        juce::var setErrorFunction (ApiClass* o, V f)       { expansionHandlerOf (o).setErrorFunction (f); return {}; }
        juce::var setErrorMessage (ApiClass* o, V m)        { expansionHandlerOf (o).setErrorMessage (m.toString()); return {}; }
        juce::var getExpansionList (ApiClass* o)            { return expansionHandlerOf (o).getExpansionList(); }
        juce::var getExpansion (ApiClass* o, V name)        { return expansionHandlerOf (o).getExpansion (name.toString()); }
        juce::var setExpansionCallback (ApiClass* o, V f)   { expansionHandlerOf (o).setExpansionCallback (f); return {}; }
        juce::var setCurrentExpansion (ApiClass* o, V e)    { return expansionHandlerOf (o).setCurrentExpansion (e); }
        juce::var refreshExpansions (ApiClass* o)           { return expansionHandlerOf (o).refreshExpansions(); }
        juce::var setAllowedExpansionTypes (ApiClass* o, V t) { expansionHandlerOf (o).setAllowedExpansionTypes (t); return {}; }
        juce::var getCurrentExpansion (ApiClass* o)         { return expansionHandlerOf (o).getCurrentExpansion(); }
    } // namespace expansionHandlerMethods
} // namespace

//==============================================================================
ScriptExpansionHandler::ScriptExpansionHandler (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0),
      ControlledObject (expansionControllerOf (processor)),
      errorFunction (processor, nullptr, {}, 2),
      expansionCallback (processor, nullptr, {}, 1)
{
    registerMethod1 ("setErrorFunction", expansionHandlerMethods::setErrorFunction);
    registerMethod1 ("setErrorMessage", expansionHandlerMethods::setErrorMessage);
    registerMethod0 ("getExpansionList", expansionHandlerMethods::getExpansionList);
    registerMethod1 ("getExpansion", expansionHandlerMethods::getExpansion);
    registerMethod1 ("setExpansionCallback", expansionHandlerMethods::setExpansionCallback);
    registerMethod1 ("setCurrentExpansion", expansionHandlerMethods::setCurrentExpansion);
    addMethodWithoutBody ("setInstallFullDynamics", 1);
    registerMethod0 ("refreshExpansions", expansionHandlerMethods::refreshExpansions);
    addMethodWithoutBody ("installExpansionFromPackage", 2);
    registerMethod1 ("setAllowedExpansionTypes", expansionHandlerMethods::setAllowedExpansionTypes);
    registerMethod0 ("getCurrentExpansion", expansionHandlerMethods::getCurrentExpansion);
    addMethodWithoutBody ("setInstallCallback", 1);
    addMethodWithoutBody ("getExpansionForInstallPackage", 1);

    if (auto* h = getHandler())
        h->addListener (this);
}

ScriptExpansionHandler::~ScriptExpansionHandler()
{
    if (auto* h = getHandler())
        h->removeListener (this);
}

juce::Identifier ScriptExpansionHandler::getObjectName() const
{
    static const juce::Identifier name ("ExpansionHandler");
    return name;
}

ExpansionHandler* ScriptExpansionHandler::getHandler() const
{
    auto* mc = const_cast<ScriptExpansionHandler*> (this)->getMainController();
    return mc != nullptr ? mc->getExpansionHandler() : nullptr;
}

juce::var ScriptExpansionHandler::referenceFor (Expansion* e) const
{
    if (e == nullptr)
        return {};

    return juce::var (new ScriptExpansionReference (getScriptProcessor(), e));
}

//==============================================================================
juce::var ScriptExpansionHandler::getExpansionList() const
{
    juce::Array<juce::var> list;

    if (auto* h = getHandler(); h != nullptr && h->isEnabled())
        for (auto* e : h->getExpansionList())
            list.add (referenceFor (e));

    return list;
}

juce::var ScriptExpansionHandler::getExpansion (const juce::String& name) const
{
    if (auto* h = getHandler())
        for (auto* e : h->getExpansionList())
            if (e->getName() == name)
                return referenceFor (e);

    return {};
}

juce::var ScriptExpansionHandler::getCurrentExpansion() const
{
    auto* h = getHandler();
    return h != nullptr ? referenceFor (h->getCurrentExpansion()) : juce::var();
}

bool ScriptExpansionHandler::setCurrentExpansion (const juce::var& nameOrReference)
{
    auto* h = getHandler();

    if (h == nullptr)
        return false;

    if (auto* ref = dynamic_cast<ScriptExpansionReference*> (nameOrReference.getObject()))
    {
        auto* e = ref->getExpansion();

        if (e == nullptr)
            return false;

        h->setCurrentExpansion (e, juce::sendNotificationSync);
        return true;
    }

    return h->setCurrentExpansionByName (nameOrReference.toString());
}

void ScriptExpansionHandler::setExpansionCallback (const juce::var& f)
{
    expansionCallback = WeakCallbackHolder (getScriptProcessor(), nullptr, f, 1);
    expansionCallback.keepCallableAlive();
    expansionCallback.registerAsCallbackSource (this, "expansionCallback");
}

void ScriptExpansionHandler::setErrorFunction (const juce::var& f)
{
    errorFunction = WeakCallbackHolder (getScriptProcessor(), nullptr, f, 2);
    errorFunction.keepCallableAlive();
    errorFunction.registerAsCallbackSource (this, "errorFunction");
}

void ScriptExpansionHandler::setErrorMessage (const juce::String& message)
{
    expansionMessage (message, false);
}

bool ScriptExpansionHandler::refreshExpansions()
{
    auto* h = getHandler();
    return h != nullptr && h->scanForNewExpansions();
}

void ScriptExpansionHandler::setAllowedExpansionTypes (const juce::var& types)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    juce::Array<int> allowed;

    if (auto* a = types.getArray())
        for (const auto& t : *a)
            allowed.add ((int) t);

    h->setAllowedExpansionTypes (allowed);
}

//==============================================================================
void ScriptExpansionHandler::expansionPackLoaded (Expansion* currentExpansion)
{
    if (expansionCallback.isValid())
        expansionCallback.callWithOneArgument (referenceFor (currentExpansion));
}

void ScriptExpansionHandler::expansionMessage (const juce::String& message, bool isCritical)
{
    if (errorFunction.isValid())
    {
        const juce::var args[] = { message, isCritical };
        errorFunction.call (args, 2);
    }
}

} // namespace kobu
