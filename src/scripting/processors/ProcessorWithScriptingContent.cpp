#include "scripting/processors/ProcessorWithScriptingContent.h"

#include "core/modulation/Modulation.h"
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

    /** Sets a flag for the lifetime of the object and restores the previous value. */
    struct ScopedFlag
    {
        explicit ScopedFlag (std::atomic<bool>& f) : flag (f), previous (f.exchange (true)) {}
        ~ScopedFlag()                                       { flag.store (previous); }

        std::atomic<bool>& flag;
        const bool previous;
    };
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

    // A control connected to a module drives that module.
    if (mc != nullptr)
    {
        const auto connection = c->getConnection (mc->getMainSynthChain(), ! onAudioThread);
        auto* target = connection.processor.get();

        if (target != nullptr && connection.parameterIndex != ProcessorHelpers::NoParameter)
        {
            const auto f = sanitise ((float) (double) value);

            switch (connection.parameterIndex)
            {
                case ProcessorHelpers::EnabledParameter:   target->setBypassed (f < 0.5f); break;
                case ProcessorHelpers::BypassParameter:    target->setBypassed (f > 0.5f); break;
                case ProcessorHelpers::IntensityParameter:
                    if (auto* m = dynamic_cast<Modulation*> (target))
                        m->setIntensity (f);
                    break;
                default:
                    target->setAttribute (connection.parameterIndex, f, dispatch::dispatchSync);
                    break;
            }

            return;
        }
    }

    // A script function of the control's own.
    if (c->getCustomControlCallback().getObject() != nullptr)
    {
        const auto defer = onMessageThread || onAudioThread || (bool) c->getProperty ("deferControlCallback");
        runOrQueue (RunKind::customFunction, c, value, defer);
        return;
    }

    // "onControl", when the script gave it code.
    auto* jp = getScriptProcessorBase();

    if (jp == nullptr)
        return;

    auto* snippet = jp->getSnippet (getOnControlCallbackIndex());

    if (snippet == nullptr || snippet->isEmptyText (snippet->getCurrentText()) || ! snippet->isActive())
        return;

    runOrQueue (RunKind::onControl, c, value, onMessageThread || onAudioThread);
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
    const ScopedFlag running (callbackFlag);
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
    const ScopedFlag running (callbackFlag);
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
