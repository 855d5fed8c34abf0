/*
 * Gives a script access to one module through a weak reference, which the members resolve and test
 * on each call, so a handle can outlive its module. The constructor names the handle and writes
 * its constants once, while the later calls ask the module afresh. A script call enters through a
 * free function in ModuleHandleMethods, which casts the object and its arguments and passes them
 * to a member of the handle. The members that add modulators go on through ModuleHandler and wrap
 * what it returns in a new ScriptingModulator.
 */
#include "scripting/objects/ScriptingModuleHandle.h"

#include "core/modulation/Modulator.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SuspendHelpers.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // Runs in the constructor's initialiser list, before the module member is set, so it works on
    // the raw pointer and has to accept null. A module with 8 attributes gives 9 with the script
    // parameters and 8 without.
    int numConstantsOf (const Processor* p, bool withScriptParameters)
    {
        const int extra = withScriptParameters ? 1 : 0;
        return p != nullptr ? p->getNumAttributes() + extra : extra;
    }

    // Null for a null pointer and for a module without scripting content, so callers test the
    // result before they use it.
    ScriptingApi::Content* contentOf (Processor* p)
    {
        if (auto* s = dynamic_cast<ProcessorWithScriptingContent*> (p))
            return s->getScriptingContent();

        return nullptr;
    }
}

//==============================================================================
ScriptingModuleHandle::ScriptingModuleHandle (ProcessorWithScriptingContent* processor, Processor* m,
                                              const juce::Identifier& invalidName, bool withScriptParameters)
    : PlaceholderApiObject (processor, numConstantsOf (m, withScriptParameters)),
      module (m)
{
    if (m != nullptr)
    {
        // The id as it is, blanks and all ("Effect Slot 1"): the debugger shows the handle by it.
        if (const auto id = m->getId(); id.isNotEmpty())
            setInstanceName (id);

        // Only this branch adds constants, since their names and values are read from the module
        // itself.
        addModuleConstants (*m, withScriptParameters);
    }
    else
    {
        setInstanceName (invalidName);
    }
}

ScriptingModuleHandle::~ScriptingModuleHandle() = default;

void ScriptingModuleHandle::addModuleConstants (Processor& p, bool withScriptParameters)
{
    if (withScriptParameters)
    {
        // The var made from this pointer below takes a counted reference, so the object lives as
        // long as some var holds it.
        auto* parameters = new juce::DynamicObject();

        // Components named Knob1 and Button1 give the map Knob1 = 0, Button1 = 1. A null component
        // is left out without shifting the later indexes, and when two share a name the later
        // index wins.
        if (auto* content = contentOf (&p))
            for (int i = 0; i < content->getNumComponents(); ++i)
                if (auto* c = content->getComponent (i))
                    parameters->setProperty (c->getName(), i);

        addConstant ("ScriptParameters", juce::var (parameters));
    }

    for (int i = 0; i < p.getNumAttributes(); ++i)
    {
        const auto id = p.getAttributeId (i);

        // The value is the attribute's own index, not its place among the constants: the ids Gain,
        // null, Mix give Gain = 0 and Mix = 2.
        if (! id.isNull())
            addConstant (id, i);
    }
}

// Tests the reference itself and does not go through ensureObjectExists() as getModuleId() does,
// so a lost module still yields a text to show.
juce::String ScriptingModuleHandle::getDisplayName() const
{
    if (auto* p = module.get())
        return p->getId();

    return "Invalid";
}

// getObject() is null for a value that holds no object and the cast passes null on, so numbers,
// texts and objects of other classes give null without a test of their own.
ScriptingModuleHandle* ScriptingModuleHandle::fromVar (const juce::var& value) noexcept
{
    return dynamic_cast<ScriptingModuleHandle*> (value.getObject());
}

MainController* ScriptingModuleHandle::getModuleController() const noexcept
{
    if (auto* p = module.get())
        return p->getMainController();

    return nullptr;
}

// Asks the script processor this handle was made for, not the module it refers to: a handle on an
// effect answers true while the script that holds it may still add components.
bool ScriptingModuleHandle::scriptIsInitialising() const noexcept
{
    auto* p = getScriptProcessor();
    auto* content = p != nullptr ? p->getScriptingContent() : nullptr;
    return content != nullptr && content->isAllowedToAddComponents();
}

//==============================================================================
juce::String ScriptingModuleHandle::getModuleId() const
{
    // Has to come before the direct dereference below, which would otherwise go through null once
    // the module is removed.
    if (! ensureObjectExists())
        return {};

    return module->getId();
}

void ScriptingModuleHandle::setModuleAttribute (int index, float value)
{
    if (auto* p = module.get())
        p->setAttribute (index, value, dispatch::dispatchAsync);
}

float ScriptingModuleHandle::getModuleAttribute (int index) const
{
    if (auto* p = module.get())
        return p->getAttribute (index);

    return 0.0f;
}

juce::String ScriptingModuleHandle::getModuleAttributeId (int index) const
{
    if (auto* p = module.get())
        return p->getAttributeId (index).toString();

    return {};
}

int ScriptingModuleHandle::getModuleAttributeIndex (const juce::String& id) const
{
    auto* p = module.get();

    // The text is tested before an Identifier is made of it: an empty one, or one with a blank
    // such as "Gain 1", gives -1 without the module being asked.
    if (p == nullptr || ! juce::Identifier::isValidIdentifier (id))
        return -1;

    return p->getAttributeIndex (juce::Identifier (id));
}

int ScriptingModuleHandle::getNumModuleAttributes() const
{
    if (auto* p = module.get())
        return p->getNumAttributes();

    return 0;
}

// Announced with dispatchDefault, whereas setModuleAttribute() announces with dispatchAsync.
void ScriptingModuleHandle::setModuleBypassed (bool shouldBeBypassed)
{
    if (auto* p = module.get())
        p->setBypassed (shouldBeBypassed, dispatch::dispatchDefault);
}

bool ScriptingModuleHandle::isModuleBypassed() const
{
    if (auto* p = module.get())
        return p->isBypassed();

    return false;
}

float ScriptingModuleHandle::getModuleLevel (bool isLeft) const
{
    if (auto* p = module.get())
        return p->getDisplayValue (isLeft ? 1 : 3);

    return 0.0f;
}

juce::String ScriptingModuleHandle::exportModuleState() const
{
    if (auto* p = module.get())
        return ProcessorHelpers::exportStateAsBase64 (p);

    return {};
}

void ScriptingModuleHandle::restoreModuleState (const juce::String& stateText, bool killVoicesFirst)
{
    auto* p = module.get();

    // The text is checked before anything is stopped: a damaged one changes nothing.
    if (p == nullptr || ! ProcessorHelpers::decodeStateFromBase64 (stateText).isValid())
        return;

    // Without a main controller there is no kill state to enter, so the restore then runs directly
    // even when killVoicesFirst is true.
    if (! killVoicesFirst || p->getMainController() == nullptr)
    {
        ProcessorHelpers::restoreStateFromBase64 (p, stateText);
        return;
    }

    auto* mc = p->getMainController();
    // Held until the method returns, so that the restore at the end still runs under it. A
    // narrower scope would give the ticket back before the state is written.
    const SuspendHelpers::ScopedTicket ticket (mc);

    // Only the loading and the script thread wait; any other thread relies on the module's
    // own guards.
    ApiHelpers::ModuleHandler::waitForKilledVoices (*mc, dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));

    // The module can be removed while this thread waits, so the weak reference is read again. The
    // pointer taken before the wait must not be used from here on.
    if (auto* stillThere = module.get())
        ProcessorHelpers::restoreStateFromBase64 (stillThere, stateText);
}

juce::String ScriptingModuleHandle::exportModuleScriptControls() const
{
    // The controls of a script module; "" for any other module, or once the module is gone.
    if (auto* p = module.get())
        return ProcessorHelpers::exportStateAsBase64 (p, true);

    return {};
}

void ScriptingModuleHandle::restoreModuleScriptControls (const juce::String& stateText)
{
    // A text that is no state changes nothing.
    if (auto* p = module.get())
        ProcessorHelpers::restoreStateFromBase64 (p, stateText, true);
}

juce::var ScriptingModuleHandle::addModulator (int chainIndex, const juce::String& type, const juce::String& id)
{
    auto* p = module.get();

    if (p == nullptr || ! juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        return {};

    // The child has to be a ModulatorChain. A child of another kind gives a void value, the same
    // as an index out of range.
    auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (chainIndex));

    if (chain == nullptr)
        return {};

    ApiHelpers::ModuleHandler handler (p, dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
    // The position -1 puts the new modulator at the end of the chain.
    auto* added = handler.addModule (chain, type, id, -1);
    // If the handler returns null or something that is no Modulator, the cast gives null and the
    // script receives a handle without a module, not a void value.
    return juce::var (new ScriptingModulator (getScriptProcessor(), dynamic_cast<Modulator*> (added)));
}

juce::var ScriptingModuleHandle::addGlobalModulator (int chainIndex, const juce::var& source, const juce::String& id, bool isStatic)
{
    // Only a ScriptingModulator passes: a handle of another class, or a plain value, becomes null
    // here and ends the call before the chain is looked up.
    auto* sourceHandle = dynamic_cast<ScriptingModulator*> (source.getObject());
    auto* p = module.get();

    if (sourceHandle == nullptr || p == nullptr || ! juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        return {};

    auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (chainIndex));

    if (chain == nullptr)
        return {};

    ApiHelpers::ModuleHandler handler (p, dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
    auto* added = handler.addAndConnectToGlobalModulator (chain, sourceHandle->getModule(), id, isStatic);
    return juce::var (new ScriptingModulator (getScriptProcessor(), dynamic_cast<Modulator*> (added)));
}

// Accepts more than addModulator() does, since any child that is a Modulator will do. With 3
// children, index 3 fails the range check and gives a handle whose module is null.
juce::var ScriptingModuleHandle::getModulatorChain (int chainIndex) const
{
    auto* p = module.get();

    // A handle whose module is gone gives nothing; an index that names no modulator gives a
    // handle without a module.
    if (p == nullptr)
        return {};

    Processor* chain = nullptr;

    if (juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        chain = dynamic_cast<Modulator*> (p->getChildProcessor (chainIndex));

    return juce::var (new ScriptingModulator (getScriptProcessor(), chain));
}

//==============================================================================
namespace ModuleHandleMethods
{
    namespace
    {
        // The cast is unchecked, so these functions may only be registered on classes derived from
        // ScriptingModuleHandle.
        ScriptingModuleHandle& handleOf (ApiClass* o) noexcept { return static_cast<ScriptingModuleHandle&> (*o); }

        // The result of the calls that only act. It is undefined, which a script can tell from the
        // void value that a failed lookup of a modulator returns.
        juce::var none() noexcept                           { return juce::var::undefined(); }
    }

    juce::var getId (ApiClass* o)                           { return handleOf (o).getModuleId(); }

    juce::var setAttribute (ApiClass* o, V index, V value)
    {
        // The number is narrowed from double to float here, so 0.1 reaches the module as the
        // nearest 32-bit value.
        handleOf (o).setModuleAttribute ((int) index, (float) (double) value);
        return none();
    }

    juce::var getAttribute (ApiClass* o, V index)           { return handleOf (o).getModuleAttribute ((int) index); }
    juce::var getAttributeId (ApiClass* o, V index)         { return handleOf (o).getModuleAttributeId ((int) index); }
    juce::var getAttributeIndex (ApiClass* o, V id)         { return handleOf (o).getModuleAttributeIndex (id.toString()); }
    juce::var getNumAttributes (ApiClass* o)                { return handleOf (o).getNumModuleAttributes(); }
    juce::var setBypassed (ApiClass* o, V b)                { handleOf (o).setModuleBypassed ((bool) b); return none(); }
    juce::var isBypassed (ApiClass* o)                      { return handleOf (o).isModuleBypassed(); }
    juce::var getCurrentLevel (ApiClass* o, V isLeft)       { return handleOf (o).getModuleLevel ((bool) isLeft); }
    juce::var exportState (ApiClass* o)                     { return handleOf (o).exportModuleState(); }
    // This and the next function share restoreModuleState(), and the flag alone decides whether
    // the voices are killed first.
    juce::var restoreState (ApiClass* o, V text)            { handleOf (o).restoreModuleState (text.toString(), false); return none(); }
    juce::var restoreStateKillingVoices (ApiClass* o, V t)  { handleOf (o).restoreModuleState (t.toString(), true); return none(); }
    juce::var exportScriptControls (ApiClass* o)            { return handleOf (o).exportModuleScriptControls(); }
    juce::var restoreScriptControls (ApiClass* o, V text)   { handleOf (o).restoreModuleScriptControls (text.toString()); return none(); }
    juce::var getModulatorChain (ApiClass* o, V index)      { return handleOf (o).getModulatorChain ((int) index); }

    juce::var addModulator (ApiClass* o, V index, V type, V id)
    {
        return handleOf (o).addModulator ((int) index, type.toString(), id.toString());
    }

    // Differs from addStaticGlobalModulator() in nothing but the last flag, which travels
    // unchanged to the module handler.
    juce::var addGlobalModulator (ApiClass* o, V index, V source, V id)
    {
        return handleOf (o).addGlobalModulator ((int) index, source, id.toString(), false);
    }

    juce::var addStaticGlobalModulator (ApiClass* o, V index, V source, V id)
    {
        return handleOf (o).addGlobalModulator ((int) index, source, id.toString(), true);
    }
}

} // namespace kobu::ScriptingObjects
