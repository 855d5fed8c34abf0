// The component's value: reading and setting it, its value and mouse listeners, the
// changed() path, undoable changes and the value in stored state.

#include "scripting/components/ScriptComponent.h"

#include "update/json/JSONWriter.h"
#include "core/modulation/Modulation.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/HostSetOrder.h"
#include "scripting/components/ScriptComponentAsyncControlCallbackSender.h"
#include "scripting/components/ScriptComponentAsyncValueUpdater.h"
#include "scripting/components/ScriptComponentHelpers.h"
#include "scripting/components/ScriptPanel.h"
#include "core/modules/UndoableControlEvent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/VariantBuffer.h"

#include <algorithm>

namespace kobu::ScriptingApi
{

//==============================================================================
juce::var ScriptComponent::getValue() const
{
    const ScopedRead sl (valueLock, true);

    if (hasValueSetWithoutLock.load (std::memory_order_acquire))
        return valueSetWithoutLock.load (std::memory_order_relaxed);

    return value;
}

void ScriptComponent::setValue (juce::var newValue)
{
    {
        // One writer at a time; the value that goes is freed after the lock is left.
        const auto storeWhileLocked = [this, &newValue]
        {
            hasValueSetWithoutLock.store (false, std::memory_order_relaxed);
            std::swap (value, newValue);
            valueCause.store (HostSetOrder::getCurrentCause());
        };

        const ReadWriteSpinLock::ScopedTryWriteLock tl (valueLock);

        if (tl.isLocked())
        {
            storeWhileLocked();
        }
        else if (newValue.isDouble())
        {
            // Another thread reads or writes the value: the caller may be the audio thread,
            // which never waits, and a number needs no lock to be read.
            valueSetWithoutLock.store ((double) newValue, std::memory_order_relaxed);
            valueCause.store (HostSetOrder::getCurrentCause());
            hasValueSetWithoutLock.store (true, std::memory_order_release);
        }
        else
        {
            const ReadWriteSpinLock::ScopedWriteLock sl (valueLock);
            storeWhileLocked();
        }
    }

    {
        const ScopedRead sl (targetLock, true);

        for (auto& t : linkedTargets)
            if (auto* target = t.get())
                target->setValue (getValue());
    }

    requestAsyncUpdate();
    notifyValueListener();
}

namespace
{
    /** The value with every buffer in it replaced by an array of its samples: a buffer
        writes itself as "buffer[N]", which no JSON reader reads back. Values nested deeper
        than the writer goes are left as they are (the writer stops there).
    */
    juce::var withBuffersAsArrays (const juce::var& v, int depth = 0)
    {
        if (depth > JSONWriter::maxDepth)
            return v;

        if (auto* b = juce::VariantBuffer::fromVar (v))
        {
            juce::Array<juce::var> samples;
            samples.ensureStorageAllocated (b->size());

            if (const auto* data = b->getReadPointer())
                for (int i = 0; i < b->size(); ++i)
                    samples.add ((double) data[i]);

            return samples;
        }

        if (auto* a = v.getArray())
        {
            juce::Array<juce::var> copy;
            copy.ensureStorageAllocated (a->size());

            for (const auto& element : *a)
                copy.add (withBuffersAsArrays (element, depth + 1));

            return copy;
        }

        // An object that writes itself (a function) keeps doing so.
        if (dynamic_cast<juce::ObjectWithJSONConverter*> (v.getObject()) != nullptr)
            return v;

        if (auto* o = v.getDynamicObject())
        {
            juce::DynamicObject::Ptr copy (new juce::DynamicObject());

            for (const auto& p : o->getProperties())
                copy->setProperty (p.name, withBuffersAsArrays (p.value, depth + 1));

            return juce::var (copy.get());
        }

        return v;
    }
}

juce::String ScriptComponent::getValueAsString() const
{
    const auto v = getValue();

    if (v.isObject() || v.isArray())
        return "JSON" + JSONWriter::toString (withBuffersAsArrays (v), true, 15);

    return v.toString();
}

void ScriptComponent::setValueFromAutomation (int, float newValue)
{
    setValue ((double) newValue);
}

void ScriptComponent::setValueListener (WeakCallbackHolder::CallableObject* listener)
{
    if (listener != nullptr && valueUpdater == nullptr)
        valueUpdater = std::make_unique<AsyncValueUpdater> (*this);

    const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
    valueListener = listener;
}

void ScriptComponent::notifyValueListener()
{
    WeakCallbackHolder::CallableObject* listener = nullptr;

    {
        const ScopedRead sl (targetLock, true);
        listener = valueListener.get();
    }

    if (listener == nullptr)
        return;

    if (isOnAudioThread (getMainControllerOfComponent()))
    {
        if (valueUpdater != nullptr)
            valueUpdater->triggerAsyncUpdate();

        return;
    }

    auto* jp = getScriptProcessor() != nullptr ? dynamic_cast<JavascriptProcessor*> (getScriptProcessor()) : nullptr;
    const juce::var args[] = { juce::var (this), getValue() };
    listener->performCall (jp != nullptr ? jp->getScriptEngine() : nullptr, juce::var::NativeFunctionArgs ({}, args, 2), nullptr);
}

void ScriptComponent::addMouseListenerEntry (WeakCallbackHolder::CallableObject* callable, int level,
                                             MouseListenerData::StateFunction activeFunction,
                                             MouseListenerData::StateFunction enabledFunction,
                                             MouseListenerData::StateFunction textFunction,
                                             MouseListenerData::ItemFunction itemFunction,
                                             int buttonFlags, int delay)
{
    const juce::ScopedLock sl (*propertyLock);
    removeMouseListenerEntries (nullptr);

    MouseListenerData entry;
    entry.listener = callable;
    entry.level = level;
    entry.activeFunction = std::move (activeFunction);
    entry.enabledFunction = std::move (enabledFunction);
    entry.textFunction = std::move (textFunction);
    entry.itemFunction = std::move (itemFunction);
    entry.buttonFlags = buttonFlags;
    entry.delay = delay;
    mouseListeners.push_back (std::move (entry));
}

void ScriptComponent::removeMouseListenerEntries (WeakCallbackHolder::CallableObject* callable)
{
    const juce::ScopedLock sl (*propertyLock);

    mouseListeners.erase (std::remove_if (mouseListeners.begin(), mouseListeners.end(), [callable] (const MouseListenerData& e)
    {
        return e.listener.get() == callable;
    }), mouseListeners.end());
}

std::vector<ScriptComponent::MouseListenerData> ScriptComponent::getMouseListenerEntries() const
{
    const juce::ScopedLock sl (*propertyLock);
    return mouseListeners;
}

void ScriptComponent::changed()
{
    auto* content = getContent();

    if (content == nullptr || ! content->isInitialised())
    {
        reportSilently ("Skipping changed() callback during onInit for " + name.toString());
        return;
    }

    // While the change runs, host parameters that it moves tell the host afterwards, not from
    // inside the callback. Changes on other threads (or started by this one) may overlap: each
    // counts itself in and out of the controller's mark.
    auto* controller = getMainControllerOfComponent();

    if (controller != nullptr)
        controller->setControlCallbackActive (true);

    if (! controlCallbackSender->changePending.exchange (true))
    {
        // Off the script thread the run waits for the content's update dispatcher. Only a front
        // interface starts that one: any other content runs it at once (the route it takes
        // hands script code to the script thread itself), or the run would never come and the
        // pending mark would hold back every later change.
        auto* dispatcher = content->getUpdateDispatcher();

        if (controller == nullptr || isOnThread (controller, TargetThread::ScriptingThread) || dispatcher == nullptr || ! dispatcher->isDispatching())
            controlCallbackSender->run();
        else
            controlCallbackSender->queue();
    }

    notifyValueListener();

    if (controller != nullptr)
        controller->setControlCallbackActive (false);
}

void ScriptComponent::cancelChangedControlCallback()
{
    controlCallbackSender->cancel();
}

bool ScriptComponent::isControlCallbackPending() const noexcept
{
    return controlCallbackSender->changePending.load();
}

void ScriptComponent::repaintIfPanel()
{
    if (auto* panel = dynamic_cast<ScriptPanel*> (this))
        panel->repaint();
}

void ScriptComponent::updateValueFromProcessorConnection()
{
    auto* p = getConnectedProcessor();

    if (p == nullptr)
        return;

    double v = 0.0;

    switch (const auto index = connectedParameterIndex.load())
    {
        case ProcessorHelpers::NoParameter:         return;
        case ProcessorHelpers::EnabledParameter:    v = p->isBypassed() ? 0.0 : 1.0; break;
        case ProcessorHelpers::BypassParameter:     v = p->isBypassed() ? 1.0 : 0.0; break;
        case ProcessorHelpers::IntensityParameter:
            if (auto* m = dynamic_cast<Modulation*> (p))
                v = m->getIntensity();
            break;
        default:
            v = p->getAttribute (index);
            break;
    }

    setValue ((double) sanitise (v));
}

void ScriptComponent::setValueWithUndo (double newValue)
{
    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    const auto index = findIndexInContent();
    const auto oldValue = (float) (double) getValue();
    mc->getControlUndoManager()->perform (new UndoableControlEvent (getOwnerProcessor(), index, (float) newValue, oldValue));
}

juce::var ScriptComponent::restoreValueFromState (const juce::var& storedValue, bool keepStrings)
{
    if (storedValue.isString())
    {
        const auto text = storedValue.toString();

        if (text.startsWith ("JSON"))
        {
            juce::var parsed;

            if (juce::JSON::parse (text.fromFirstOccurrenceOf ("JSON", false, false), parsed).failed())
                return {};

            return parsed;
        }

        if (keepStrings)
            return text;
    }

    const auto f = (float) (double) storedValue;

    if (std::fpclassify (f) != FP_NORMAL)
        return 0.0;

    return (double) f;
}

juce::ValueTree ScriptComponent::exportAsValueTree() const
{
    juce::ValueTree v (ids::Control);
    v.setProperty (ids::type, getObjectName().toString(), nullptr);
    v.setProperty (ids::id, name.toString(), nullptr);

    const auto current = getValue();

    if (current.isObject() || current.isArray())
        v.setProperty (ids::value, getValueAsString(), nullptr);
    else
        v.setProperty (ids::value, current, nullptr);

    return v;
}

void ScriptComponent::restoreFromValueTree (const juce::ValueTree& v)
{
    setValue (restoreValueFromState (v.getProperty (ids::value, juce::var::undefined())));
}

} // namespace kobu::ScriptingApi
