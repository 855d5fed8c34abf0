#include "scripting/processors/ProcessorWithScriptingContent.h"

#include "core/modulation/Modulation.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"

#include <cmath>

namespace kobu
{

namespace
{
    float sanitise (float f) noexcept
    {
        return std::fpclassify (f) == FP_NORMAL ? f : 0.0f;
    }

} // namespace

ProcessorWithScriptingContent::ProcessorWithScriptingContent (MainController* mc)
    : contentController (mc)
{
}

ProcessorWithScriptingContent::~ProcessorWithScriptingContent()
{
    if (content != nullptr)
    {
        content->clearComponentScriptReferences();
        content->removeAllComponents();
    }

    masterReference.clear();
    content = nullptr;
}

void ProcessorWithScriptingContent::createContent()
{
    if (content != nullptr)
        content->removeAllComponents();

    content = new Content (this);
}

int ProcessorWithScriptingContent::getNumScriptParameters() const noexcept
{
    return content != nullptr ? content->getNumComponents() : 0;
}

JavascriptProcessor* ProcessorWithScriptingContent::getScriptProcessorBase() const
{
    return dynamic_cast<JavascriptProcessor*> (const_cast<ProcessorWithScriptingContent*> (this));
}

//==============================================================================
void ProcessorWithScriptingContent::controlCallback (ScriptComponent* c, const juce::var& value)
{
    if (c == nullptr)
        return;

    auto* mc = contentController;

    const auto thread = mc != nullptr ? mc->getEngineLocks().classifyCurrentThread()
                                      : TargetThread::ScriptingThread;

    // The audio thread never runs script code for a control: a compile may hold the ScriptLock.
    const auto onAudioThread = thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread;
    const auto onMessageThread = thread == TargetThread::MessageThread;

    const auto targets = c->getTargets (mc, ! onAudioThread);

    // A macro slot takes the control's own value (a change that flows back stops here).
    if (targets.macroIndex >= 0 && ! c->macroUpdateGuard.load())
    {
        c->macroUpdateGuard.store (true);
        setMacroSlotValue (targets.macroIndex, (float) (double) c->getValue());
        c->macroUpdateGuard.store (false);
        return;
    }

    // A control connected to a module drives that module.
    if (auto* target = targets.processor.get(); target != nullptr && targets.parameterIndex != ProcessorHelpers::NoParameter)
    {
        const auto f = sanitise ((float) (double) value);

        switch (targets.parameterIndex)
        {
            case ProcessorHelpers::EnabledParameter:   target->setBypassed (f < 0.5f); break;
            case ProcessorHelpers::BypassParameter:    target->setBypassed (f > 0.5f); break;
            case ProcessorHelpers::IntensityParameter:
                if (auto* m = dynamic_cast<Modulation*> (target))
                    m->setIntensity (f);
                break;
            default:
                target->setAttribute (targets.parameterIndex, f, dispatch::dispatchSync);
                break;
        }

        return;
    }

    // A custom automation slot takes the value as it is: the slot sanitises and limits it.
    if (auto* slot = dynamic_cast<MainController::UserPresetHandler::CustomAutomationData*> (targets.automation.get()))
    {
        slot->setValue ((float) (double) value, dispatch::dispatchSync);
        return;
    }

    // A script function of the control's own.
    if (c->getCustomControlCallback().getObject() != nullptr)
    {
        const auto defer = onMessageThread || onAudioThread || (bool) c->getProperty ("deferControlCallback");
        runOrQueue (RunKind::customFunction, c, value, defer);
        return;
    }

    // A global cable passes the value on to its other targets.
    if (targets.cable != nullptr && c->sendToCable ((double) sanitise ((float) (double) value)))
        return;

    // "onControl", when the script gave it code.
    auto* jp = getScriptProcessorBase();

    if (jp == nullptr)
        return;

    auto* snippet = jp->getSnippet (getOnControlCallbackIndex());

    if (snippet == nullptr || snippet->isEmptyText (snippet->getCurrentText()) || ! snippet->isActive())
        return;

    runOrQueue (RunKind::onControl, c, value, onMessageThread || onAudioThread);
}

void ProcessorWithScriptingContent::setMacroSlotValue (int macroIndex, float value)
{
    auto* mc = contentController;
    auto* macros = mc != nullptr ? mc->getMacroManager() : nullptr;

    if (macros == nullptr)
        return;

    if (auto* slot = macros->getMacroControlData (macroIndex))
        slot->setValue (juce::jlimit (0.0f, 127.0f, sanitise (value)));

    macros->getOwnerProcessor().getDispatcher().getOtherSender().sendChangeMessage (1, dispatch::dispatchAsync);
}

void ProcessorWithScriptingContent::runOrQueue (RunKind kind, ScriptComponent* c, const juce::var& value, bool queue)
{
    auto* pool = contentController != nullptr ? contentController->getJavascriptThreadPoolIfExists() : nullptr;
    auto* asModule = dynamic_cast<Processor*> (this);

    if (queue && pool != nullptr && asModule != nullptr)
    {
        ++numQueuedControlRuns;

        ScriptComponent::Ptr component (c);
        const auto v = value;

        pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, asModule,
                       [component, v, kind] (Processor* p) -> juce::Result
        {
            auto* self = dynamic_cast<ProcessorWithScriptingContent*> (p);
            auto* jp = dynamic_cast<JavascriptProcessor*> (p);

            if (self == nullptr || jp == nullptr)
                return juce::Result::ok();

            auto& result = jp->getLastResultReference();

            if (kind == RunKind::onControl)
                self->runOnControlCallback (component.get(), v, result);
            else
                self->runCustomControlCallback (component.get(), v, result);

            return result;
        });

        return;
    }

    auto* jp = getScriptProcessorBase();

    if (jp == nullptr)
        return;

    auto& result = jp->getLastResultReference();

    if (kind == RunKind::onControl)
        runOnControlCallback (c, value, result);
    else
        runCustomControlCallback (c, value, result);
}

void ProcessorWithScriptingContent::runCustomControlCallback (ScriptComponent* c, const juce::var& value, juce::Result& result)
{
    const ScriptEngineGuard::ScopedScriptRun running (engineGuard);
    auto* jp = getScriptProcessorBase();
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr || c == nullptr)
        return;

    std::unique_ptr<LockHelpers::ScopedLock> sl;

    try
    {
        if (contentController != nullptr)
            sl = std::make_unique<LockHelpers::ScopedLock> (contentController->getEngineLocks(), LockHelpers::Type::ScriptLock);
    }
    catch (const LockHelpers::BadLockException&)
    {
        result = juce::Result::fail ("The control callback of " + (c != nullptr ? c->getName().toString() : juce::String())
                                     + " could not take the ScriptLock on this thread");
        return;
    }

    ++numControlRuns;
    engine->setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));

    const auto f = c->getCustomControlCallback();

    if (f.getObject() == nullptr)
    {
        result = juce::Result::fail ("No valid function");
        return;
    }

    const juce::var args[] = { juce::var (c), value };
    juce::String error;
    engine->invokeScriptFunction (f, juce::var::NativeFunctionArgs ({}, args, 2), &error);
    result = error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
}

void ProcessorWithScriptingContent::runOnControlCallback (ScriptComponent* c, const juce::var& value, juce::Result& result)
{
    const ScriptEngineGuard::ScopedScriptRun running (engineGuard);
    auto* jp = getScriptProcessorBase();
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return;

    std::unique_ptr<LockHelpers::ScopedLock> sl;

    try
    {
        if (contentController != nullptr)
            sl = std::make_unique<LockHelpers::ScopedLock> (contentController->getEngineLocks(), LockHelpers::Type::ScriptLock);
    }
    catch (const LockHelpers::BadLockException&)
    {
        result = juce::Result::fail ("The control callback of " + (c != nullptr ? c->getName().toString() : juce::String())
                                     + " could not take the ScriptLock on this thread");
        return;
    }

    ++numControlRuns;
    engine->setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));

    const juce::var args[] = { juce::var (c), value };
    engine->runRootCallback (getOnControlCallbackIndex(), args, 2, &result);
}

//==============================================================================
void ProcessorWithScriptingContent::applyControlValue (int index, float value)
{
    if (content == nullptr)
        return;

    ScriptComponent::Ptr c (content->getComponent (index));

    if (c == nullptr)
        return;

    // A control linked to another one hands its values to that one.
    const auto thread = contentController != nullptr ? contentController->getEngineLocks().classifyCurrentThread()
                                                     : TargetThread::ScriptingThread;

    if (auto* linked = dynamic_cast<ScriptComponent*> (c->getTargets (contentController, thread != TargetThread::AudioThread).linked.get()))
    {
        c = linked;
        index = content->getComponentIndex (linked->getName());
    }

    c->setValue ((double) value);

    if (c->isButton())
    {
        const auto group = (int) c->getProperty ("radioGroup");

        if (value > 0.5f && group != 0)
        {
            for (int i = 0; i < content->getNumComponents(); ++i)
            {
                auto* other = content->getComponent (i);

                if (i != index && other != nullptr && other->isButton() && (int) other->getProperty ("radioGroup") == group)
                    other->setValue (0.0);
            }
        }
    }

    controlCallback (c.get(), (double) value);
}

//==============================================================================
juce::Identifier ProcessorWithScriptingContent::ContentParameterHandler::getParameterIdentifier (int index) const
{
    return processor.getControlIdentifier (index);
}

int ProcessorWithScriptingContent::ContentParameterHandler::findParameterIndex (const juce::Identifier& id) const
{
    return processor.content != nullptr ? processor.content->getComponentIndex (id) : -1;
}

int ProcessorWithScriptingContent::ContentParameterHandler::getParameterCount() const
{
    return processor.getNumScriptParameters();
}

void ProcessorWithScriptingContent::ContentParameterHandler::setParameterValue (int index, float newValue)
{
    processor.applyControlValue (index, newValue);
}

float ProcessorWithScriptingContent::ContentParameterHandler::getParameterValue (int index) const
{
    if (processor.content != nullptr)
        if (auto* c = processor.content->getComponent (index))
            return (float) (double) c->getValue();

    return 1.0f;
}

juce::Identifier ProcessorWithScriptingContent::getControlIdentifier (int index) const
{
    if (content != nullptr)
        if (auto* c = content->getComponent (index))
            return c->getName();

    return {};
}

void ProcessorWithScriptingContent::restoreContent (const juce::ValueTree& moduleTree)
{
    setSavedValues (moduleTree.getChildWithName ("Content"));

    if (content != nullptr)
        content->restoreControlValuesFromTree (savedValues);
}

} // namespace kobu
