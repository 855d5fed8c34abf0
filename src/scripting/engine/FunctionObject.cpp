#include "scripting/engine/FunctionObject.h"

#include "scripting/api/DebugInformation.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** Scope objects of finished calls that nothing else held, kept on their thread for the
        next call: making an object and its property list and freeing them again costs as
        much as the rest of a small call. A kept object has the names of a call without
        captured values ("this", then the parameters, in that order, all different) and void
        values, so a call whose function has the same parameter names only writes the values:
        the object is then the same as one made afresh.
    */
    class SpareScopeObjects
    {
    public:
        SpareScopeObjects() = default;

        /** An object laid out for the parameters, or null when none of the last few kept is. */
        juce::DynamicObject::Ptr take (const juce::Array<juce::Identifier>& parameters) noexcept
        {
            for (int i = num; --i >= juce::jmax (0, num - 4);)
            {
                if (isLaidOutFor (*objects[i], parameters))
                {
                    std::swap (objects[i], objects[num - 1]);
                    return std::move (objects[--num]);
                }
            }

            return nullptr;
        }

        /** Empties the object of a finished call and keeps it, when nothing else holds it and
            there is room; otherwise lets it go.
        */
        void keep (juce::DynamicObject::Ptr object, const juce::Array<juce::Identifier>& parameters)
        {
            if (num == maxObjects || object->getReferenceCount() != 1)
                return;

            auto& properties = object->getProperties();
            const auto numNames = parameters.size() + 1;

            // In the order in which the object's own end would let them go.
            for (int i = 0; i < properties.size(); ++i)
                *properties.getVarPointerAt (i) = juce::var();

            // Names that the body added (its `var` declarations) go; with them gone, a
            // function whose parameters share a name is told by its shorter list.
            while (properties.size() > numNames)
                properties.remove (properties.getName (properties.size() - 1));

            // Letting the values go may have run code that called scripts on this thread.
            if (num < maxObjects && object->getReferenceCount() == 1 && isLaidOutFor (*object, parameters))
                objects[num++] = std::move (object);
        }

    private:
        static bool isLaidOutFor (juce::DynamicObject& object, const juce::Array<juce::Identifier>& parameters) noexcept
        {
            static const juce::Identifier thisId ("this");
            const auto& properties = object.getProperties();
            const auto* names = properties.begin();
            const auto numParameters = parameters.size();

            if ((int) (properties.end() - names) != numParameters + 1 || names[0].name != thisId)
                return false;

            for (int i = 0; i < numParameters; ++i)
                if (names[i + 1].name != parameters.getReference (i))
                    return false;

            return true;
        }

        static constexpr int maxObjects = 32;
        juce::DynamicObject::Ptr objects[maxObjects];
        int num = 0;

        JUCE_DECLARE_NON_COPYABLE (SpareScopeObjects)
    };

    thread_local SpareScopeObjects spareScopeObjects;
}

RootObject::FunctionObject::FunctionObject() = default;
RootObject::FunctionObject::~FunctionObject() = default;

juce::var RootObject::FunctionObject::invokeWithThis (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                                                      const ScriptLocation& callLocation) const
{
    if (hasOutlivedItsScript())
        callLocation.raiseError (getEndedScriptMessage (name));

    checkCallDepth (caller, callLocation);
    // Reading the clock costs as much as a small call: it is read on every 32nd call of a
    // thread, and on the first of a run.
    thread_local unsigned int callsSinceTimeCheck = 0;

    if ((callsSinceTimeCheck++ & 31) == 0 || caller.callDepth == 0)
        caller.root->checkTimeOut (callLocation);

    static const juce::Identifier thisId ("this");
    const auto capturesValues = ! captureList.empty();

    juce::DynamicObject::Ptr functionRoot;

    if (! capturesValues)
        functionRoot = spareScopeObjects.take (parameters);

    if (functionRoot != nullptr)
    {
        // The set hands out its entries read-only; their values are the object's own to write.
        auto* slots = const_cast<juce::NamedValueSet::NamedValue*> (functionRoot->getProperties().begin());
        slots[0].value = args.thisObject;

        for (int i = 0; i < parameters.size(); ++i)
            slots[i + 1].value = i < args.numArguments ? args.arguments[i] : juce::var::undefined();
    }
    else
    {
        functionRoot = new juce::DynamicObject();
        functionRoot->setProperty (thisId, args.thisObject);

        for (int i = 0; i < parameters.size(); ++i)
            functionRoot->setProperty (parameters.getReference (i),
                                       i < args.numArguments ? args.arguments[i] : juce::var::undefined());

        if (capturesValues)
            for (const auto& captured : capturedValues)
                functionRoot->setProperty (captured.name, captured.value);
    }

    juce::var result;

    if (body != nullptr)
        body->perform (Scope (&caller, caller.root, functionRoot.get()), &result);

    // A scope that something kept (a closure made in the body) must not keep the this-value
    // alive with it; one that ends here takes it along anyway, or is kept for the next call.
    if (functionRoot->getReferenceCount() > 1)
        functionRoot->removeProperty (thisId);
    else if (! capturesValues)
        spareScopeObjects.keep (std::move (functionRoot), parameters);

    return result;
}

juce::var RootObject::FunctionObject::invokeInScopeObject (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                                                           juce::DynamicObject& scopeObject) const
{
    if (hasOutlivedItsScript())
        throw getEndedScriptMessage (name);

    if (caller.callDepth >= maxCallDepth || caller.isStackExhausted())
        throw getCallDepthMessage();

    // The clock is read on every 32nd call of a thread, as for calls from script code.
    thread_local unsigned int scopeCallsSinceTimeCheck = 0;

    if ((scopeCallsSinceTimeCheck++ & 31) == 0)
    {
        try
        {
            caller.root->checkTimeOut ({});
        }
        catch (const Error& e)
        {
            throw e.message;
        }
    }

    for (int i = 0; i < parameters.size(); ++i)
        scopeObject.setProperty (parameters.getReference (i),
                                 i < args.numArguments ? args.arguments[i] : juce::var::undefined());

    if (! captureList.empty())
        for (const auto& captured : capturedValues)
            scopeObject.setProperty (captured.name, captured.value);

    juce::var result;

    if (body != nullptr)
        body->perform (Scope (&caller, caller.root, &scopeObject), &result);

    return result;
}

void RootObject::FunctionObject::transferCapturedLocals (juce::NamedValueSet& values, bool swap)
{
    if (captureList.empty())
        return;

    if (swap)
    {
        std::swap (capturedValues, values);
        return;
    }

    for (const auto& v : values)
        capturedValues.set (v.name, v.value);
}

void RootObject::FunctionObject::setDefiningScript (JavascriptNamespace* rootData)
{
    definingScript = rootData;
    hasDefiningScript = rootData != nullptr;
}

bool RootObject::FunctionObject::hasOutlivedItsScript() const noexcept
{
    return hasDefiningScript && definingScript.get() == nullptr;
}

juce::String RootObject::FunctionObject::getEndedScriptMessage (const juce::String& functionName)
{
    return "Cannot call " + (functionName.isNotEmpty() ? functionName : juce::String ("a function"))
         + ": the script that defined it has ended";
}

juce::DynamicObject::Ptr RootObject::FunctionObject::clone()
{
    Ptr copy (new FunctionObject());
    copy->functionCode = functionCode;
    copy->definingScript = definingScript;
    copy->hasDefiningScript = hasDefiningScript;

    Parser parser (functionCode, {});
    parser.readFunctionSignatureAndBody (*copy, true);
    return copy.get();
}

void RootObject::FunctionObject::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    out << "function " << functionCode;
}

juce::AttributedString RootObject::FunctionObject::getDescription() const
{
    juce::AttributedString description;
    DebugInformation::createFunctionDescription (description, comment, parameters);
    return description;
}

bool RootObject::FunctionObject::collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path)
{
    if (captureList.empty())
        return true;

    return checkNamedValuesForCycles (data, juce::var (this), path, capturedValues);
}

} // namespace kobu
