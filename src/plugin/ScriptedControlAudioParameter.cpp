#include "plugin/ScriptedControlAudioParameter.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/HostSetOrder.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

namespace
{
    using Content = ScriptingApi::Content;

    juce::String getParameterNameOf (const Content::ScriptComponent& c)
    {
        const auto name = c.getPropertyValueByIndex (Content::ScriptComponent::pluginParameterName).toString();
        return name.isNotEmpty() ? name : c.getName().toString();
    }

    /** The value of the component in a preset's "Content" tree, when the preset holds it. */
    bool findPresetValue (const juce::ValueTree& preset, const juce::String& id, float& value)
    {
        if (! preset.isValid())
            return false;

        static const juce::Identifier controlType ("Control"), idProperty ("id"), valueProperty ("value");

        if (preset.hasType (controlType) && preset[idProperty].toString() == id && preset.hasProperty (valueProperty))
        {
            value = (float) (double) Content::ScriptComponent::restoreValueFromState (preset[valueProperty]);
            return true;
        }

        for (const auto& child : preset)
            if (findPresetValue (child, id, value))
                return true;

        return false;
    }
} // namespace

//==============================================================================
ScriptedControlAudioParameter::ScriptedControlAudioParameter (ScriptComponent& c, Processor& scriptProcessor,
                                                              int index, int parameterIndex)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (c.getName().toString(), 1), getParameterNameOf (c)),
      KobuPluginParameterBase (scriptProcessor.getMainController(), parameterIndex),
      range (createRange (c)),
      type (getTypeOf (c)),
      processor (&scriptProcessor),
      componentIndex (index),
      group (c.getPropertyValueByIndex (ScriptComponent::pluginParameterGroup).toString()),
      converter (c.getValueToTextConverter()),
      attributeListener (scriptProcessor.getMainController()->getRootDispatcher(), *this,
                         [this] (dispatch::library::Processor* source, uint16_t code) { onConnectedAttributeChange (source, code); })
{
    isMeta = (bool) c.getPropertyValueByIndex (ScriptComponent::isMetaParameter);

    if (type == Type::Slider)
    {
        static const juce::Identifier suffixProperty ("suffix");
        suffix = c.getPropertyValue (suffixProperty).toString();

        if (auto* slider = dynamic_cast<const Content::ScriptSlider*> (&c))
            textSource = slider->getValueTextSource();

        // The window's slider shows its value with the decimals its step needs and the suffix.
        sliderDecimalPlaces = ValueToTextHelpers::getSliderDecimalPlaces (range.interval, range.end - range.start);
    }

    if (auto* button = dynamic_cast<const Content::ScriptButton*> (&c); button != nullptr && button->getRadioGroup() != 0)
        isMeta = true;

    if (auto* combo = dynamic_cast<const Content::ScriptComboBox*> (&c))
        items = combo->getItemList();

    // The default that a host resets to: the default user preset's value of the control when
    // there is one, else the control's own default.
    defaultValue = scriptProcessor.getDefaultValue (componentIndex);

    if (auto* mc = scriptProcessor.getMainController())
    {
        float presetValue = 0.0f;

        if (findPresetValue (mc->getUserPresetHandler().getDefaultPresetManager().getDefaultPreset(), c.getName().toString(), presetValue))
            defaultValue = presetValue;
    }

    const auto current = scriptProcessor.getAttribute (componentIndex);
    hostValue.store (current);
    setLastNormalisedValue (normalise (current));

    if (juce::isPositiveAndBelow (componentIndex, 0x10000))
    {
        scriptProcessor.getDispatcher().addAttributeListener (attributeListener, { (uint16_t) componentIndex }, dispatch::dispatchSync);
        connected.store (true);
    }

    followComponent();
}

ScriptedControlAudioParameter::~ScriptedControlAudioParameter()
{
    masterReference.clear();
    disconnect();
}

std::vector<std::unique_ptr<ScriptedControlAudioParameter>> ScriptedControlAudioParameter::createForFrontInterface (MainController& mc, int firstIndex)
{
    std::vector<std::unique_ptr<ScriptedControlAudioParameter>> parameters;
    // A host thread that holds the message manager's lock may not take the iterator lock:
    // nothing else changes the tree while the plug-in is made, so the look-up walks it as it is.
    auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (&mc);

    auto* content = jmp != nullptr ? jmp->getScriptingContent() : nullptr;

    if (content == nullptr)
        return parameters;

    const auto components = content->getComponentsSnapshot();

    for (int i = 0; i < components.size(); ++i)
    {
        auto* c = components.getObjectPointerUnchecked (i);

        if (c == nullptr || ! c->isAutomatable() || ! (bool) c->getPropertyValueByIndex (ScriptComponent::isPluginParameter))
            continue;

        parameters.push_back (std::make_unique<ScriptedControlAudioParameter> (*c, *jmp, i, firstIndex + (int) parameters.size()));
    }

    return parameters;
}

ScriptedControlAudioParameter::Type ScriptedControlAudioParameter::getTypeOf (const ScriptComponent& c)
{
    if (dynamic_cast<const Content::ScriptSlider*> (&c) != nullptr)   return Type::Slider;
    if (dynamic_cast<const Content::ScriptButton*> (&c) != nullptr)   return Type::Button;
    if (dynamic_cast<const Content::ScriptComboBox*> (&c) != nullptr) return Type::ComboBox;
    if (dynamic_cast<const Content::ScriptPanel*> (&c) != nullptr)    return Type::Panel;
    return Type::Other;
}

juce::NormalisableRange<float> ScriptedControlAudioParameter::createRange (const ScriptComponent& c)
{
    const auto readNumber = [&c] (const juce::Identifier& id, double fallback)
    {
        const auto v = c.getPropertyValue (id);
        const auto d = v.isVoid() || v.isUndefined() ? fallback : (double) v;
        return std::isfinite (d) ? d : fallback;
    };

    // Looked up in JUCE's identifier pool once, not for every parameter.
    static const juce::Identifier minId ("min"), maxId ("max"), stepSizeId ("stepSize"), middlePositionId ("middlePosition");

    const auto start = (float) readNumber (minId, 0.0);
    const auto end = (float) readNumber (maxId, 1.0);

    juce::NormalisableRange<float> r;
    r.start = start;
    r.end = end;
    r.interval = 0.0f;
    r.skew = 1.0f;

    switch (getTypeOf (c))
    {
        case Type::Slider:
        {
            r.interval = juce::jmax (0.0f, (float) readNumber (stepSizeId, 0.0));

            const auto middle = (float) readNumber (middlePositionId, -1.0);

            if (start <= middle && middle < juce::jmax (end, start) && end > start)
            {
                const auto skew = (float) (std::log (0.5) / std::log ((double) (middle - start) / (double) (end - start)));
                r.skew = (std::isfinite (skew) && skew > 0.0f) ? skew : 1.0f;
            }

            break;
        }

        case Type::Button:
        case Type::ComboBox:
            r.interval = 1.0f;
            break;

        case Type::Panel:
            r.interval = juce::jmax (0.001f, (float) readNumber (stepSizeId, 0.0));
            break;

        case Type::Other:
            break;
    }

    return r;
}

//==============================================================================
float ScriptedControlAudioParameter::normalise (float value) const
{
    if (range.end <= range.start)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, value)));
}

float ScriptedControlAudioParameter::getSnappedValue (float normalised) const
{
    auto x = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, std::isfinite (normalised) ? normalised : 0.0f));

    if (range.interval > 0.0f)
        x = range.start + range.interval * std::floor ((x - range.start) / range.interval + 0.5f);

    return x <= range.start ? range.start : juce::jmin (x, juce::jmax (range.start, range.end));
}

float ScriptedControlAudioParameter::getValue() const
{
    // A value that the host set and the script thread has not applied yet is the value.
    if (pendingHostValue.load())
        return normalise (hostValue.load());

    auto* p = processor.get();
    return p != nullptr ? normalise (p->getAttribute (componentIndex)) : 0.0f;
}

float ScriptedControlAudioParameter::getDefaultValue() const
{
    return processor.get() != nullptr ? normalise (defaultValue) : 0.0f;
}

void ScriptedControlAudioParameter::setValue (float newNormalisedValue)
{
    if (isSendingOnThisThread() || ! connected.load() || processor.get() == nullptr)
        return;

    const auto x = getSnappedValue (newNormalisedValue);

    // The host knows this value: when the component takes it, it is not sent back.
    const auto number = takeHostSet (normalise (x));

    if (number == 0)
        return;

    hostValue.store (x);
    hostSetNumber.store (number);

    auto* mc = getMainController();
    const auto thread = mc != nullptr ? mc->getEngineLocks().classifyCurrentThread() : TargetThread::UnknownThread;

    // The message thread and the script thread apply it at once, and so does any other thread
    // that is not an audio thread while no audio runs (a host that sets its parameters before
    // it renders, as it restores a state then).
    const auto isAudioThread = thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread;
    const auto audioRuns = mc != nullptr && mc->getKillStateHandler().isAudioRunning();

    if (thread == TargetThread::MessageThread || thread == TargetThread::ScriptingThread || (! isAudioThread && ! audioRuns))
    {
        markHostValuePending (false);
        applyHostValue (x, number);
        confirmHostValueIfDue();
        return;
    }

    // An audio thread (or a thread that may be one) leaves the component to the script thread.
    // A value that the component holds already needs nothing applied: its number keeps an older
    // consequence of the host's from replacing it (the wrappers hand every value over, also one
    // that a host sends with every block).
    if (auto* p = processor.get(); ! pendingHostValue.load() && p != nullptr
            && std::abs (normalise (p->getAttribute (componentIndex)) - normalise (x)) < 1.0e-6f)
        return;

    if (! markHostValuePending (true))
        scheduleApply();
}

bool ScriptedControlAudioParameter::markHostValuePending (bool isPending) noexcept
{
    const auto wasPending = pendingHostValue.exchange (isPending);

    if (wasPending != isPending)
        if (auto* mc = getMainController())
            mc->countHostValueAwaitingScript (isPending);

    return wasPending;
}

void ScriptedControlAudioParameter::scheduleApply()
{
    auto* p = processor.get();
    auto* mc = getMainController();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (p == nullptr || pool == nullptr)
        return;

    // The task holds nothing: it applies whatever every parameter of the plug-in has waiting.
    pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, p, [] (Processor* target)
    {
        if (auto* mc = target != nullptr ? target->getMainController() : nullptr)
            if (auto* plugin = dynamic_cast<juce::AudioProcessor*> (mc))
                applyPendingHostValues (*plugin);

        return juce::Result::ok();
    });
}

void ScriptedControlAudioParameter::applyPendingHostValue()
{
    if (! pendingHostValue.load())
        return;

    // The value counts as waiting until the component has it: a change message of the
    // component that the message thread delivers meanwhile (another control's callback may
    // have set it before) must not tell the host an older value, which it would send back.
    const auto x = hostValue.load();
    applyHostValue (x, hostSetNumber.load());
    markHostValuePending (false);

    // A value that the host set while this one was applied waits for the next task.
    if (hostValue.load() != x && ! markHostValuePending (true))
        scheduleApply();

    confirmHostValueIfDue();
}

void ScriptedControlAudioParameter::applyPendingHostValues (juce::AudioProcessor& plugin)
{
    // In the order the host set them: what the callback of one value does to the controls
    // that the host set after it does not stay. The host goes on setting values on its own
    // threads meanwhile, so each parameter is sorted by the number it had when it was taken:
    // a comparison that read the live numbers could change its answer within one sort, and
    // the sort, which relies on a consistent order, then read past the end of its buffer.
    std::vector<std::pair<uint64_t, ScriptedControlAudioParameter*>> waiting;

    for (auto* p : plugin.getParameters())
        if (auto* sp = dynamic_cast<ScriptedControlAudioParameter*> (p); sp != nullptr && sp->hasPendingHostValue())
            waiting.emplace_back (sp->hostSetNumber.load(), sp);

    std::stable_sort (waiting.begin(), waiting.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (auto& entry : waiting)
        entry.second->applyPendingHostValue();
}

void ScriptedControlAudioParameter::applyHostValue (float x, uint64_t number)
{
    auto* p = processor.get();

    if (p == nullptr || ! connected.load())
        return;

    // A value that the component has already changes nothing and runs no callback. Hosts keep
    // normalised values in floats: a value that comes back from the host differs from the
    // component's own by a rounding at most, which leaves the component as it is.
    if (std::abs (normalise (p->getAttribute (componentIndex)) - normalise (x)) < 1.0e-6f)
        return;

    const auto wasNotifying = notifyHostOnChange.exchange (false);
    const juce::ScopeGuard restore { [this, wasNotifying] { notifyHostOnChange.store (wasNotifying); } };

    // What the control callback changes, here or on the script thread, is a consequence of
    // this host's set.
    const HostSetOrder::Scope cause (number);
    p->setInternalAttribute (componentIndex, x);

    if (! p->areAttributeMessagesSuppressed())
        p->getDispatcher().sendAttributeChange ((uint16_t) componentIndex, dispatch::dispatchAsync);
}

uint64_t ScriptedControlAudioParameter::getCauseOfSourceValue() const
{
    // The component's value is the source's: it knows which host's set gave it that value.
    if (auto* c = followedComponent.get())
        return c->getValueCause();

    return KobuPluginParameterBase::getCauseOfSourceValue();
}

void ScriptedControlAudioParameter::restoreLatestHostValue()
{
    // The component took an older consequence after the host's latest value: it gets the
    // host's value again, on the script thread, as if the host had set it now.
    auto* mc = getMainController();
    const auto thread = mc != nullptr ? mc->getEngineLocks().classifyCurrentThread() : TargetThread::UnknownThread;

    if (thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread)
        return;

    if (! markHostValuePending (true))
        scheduleApply();
}

void ScriptedControlAudioParameter::followComponent()
{
    if (! connected.load())
        return;

    auto* pwsc = dynamic_cast<ProcessorWithScriptingContent*> (processor.get());
    auto* content = pwsc != nullptr ? pwsc->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    if (auto c = content->getComponentPtr (componentIndex); c != nullptr && c->getName().toString() == getParameterID())
    {
        followedComponent = c.get();
        c->addChangeListener (&componentFollower);
    }
}

void ScriptedControlAudioParameter::onConnectedAttributeChange (dispatch::library::Processor*, uint16_t)
{
    if (auto* p = processor.get())
        onValueChange (componentIndex, p->getAttribute (componentIndex));
}

//==============================================================================
juce::String ScriptedControlAudioParameter::getLabel() const
{
    return type == Type::Slider ? suffix : juce::String();
}

int ScriptedControlAudioParameter::getNumSteps() const
{
    const auto span = (double) juce::jmax (range.end, range.start) - (double) range.start;

    switch (type)
    {
        case Type::Slider:
            // A slider without a step size is continuous.
            if (range.interval <= 0.0f)
                return 0x7FFFFFFF;

            return (int) juce::jmin (span / (double) range.interval, (double) 0x7FFFFFFF);

        case Type::Button:      return 2;
        case Type::ComboBox:    return items.size();
        case Type::Panel:       return (int) juce::jmin (span / (double) (range.interval > 0.0f ? range.interval : 1.0f), (double) 0x7FFFFFFF);
        case Type::Other:       break;
    }

    return 0x7FFFFFFF;
}

juce::String ScriptedControlAudioParameter::getText (float normalisedValue, int) const
{
    const auto v = juce::jlimit (0.0f, 1.0f, std::isfinite (normalisedValue) ? normalisedValue : 0.0f);

    if (auto given = textSource != nullptr ? textSource->getConverter() : nullptr)
        return given->valueToText ((double) range.convertFrom0to1 (v));

    if (converter.active)
    {
        auto x = range.convertFrom0to1 (v);

        if (type == Type::ComboBox)
            x -= 1.0f;

        return converter ((double) x);
    }

    switch (type)
    {
        case Type::Slider:  return ValueToTextHelpers::getSliderText ((double) getSnappedValue (v), sliderDecimalPlaces, suffix);
        case Type::Button:  return v > 0.5f ? "On" : "Off";
        case Type::ComboBox:
        {
            if (items.isEmpty())
                return {};

            return items[juce::jlimit (0, items.size() - 1, (int) std::floor ((float) items.size() * v))];
        }
        case Type::Panel:   return juce::String ((int) range.convertFrom0to1 (v));
        case Type::Other:   break;
    }

    return {};
}

float ScriptedControlAudioParameter::getValueForText (const juce::String& text) const
{
    // The wrappers (VST3's text-to-value among them) take the answer as a normalised value.
    if (auto given = textSource != nullptr ? textSource->getConverter() : nullptr)
    {
        const auto x = given->textToValue (text);
        return std::isfinite (x) ? normalise ((float) x) : getValue();
    }

    if (converter.active)
    {
        auto x = (float) converter.textToValue (text);

        if (type == Type::ComboBox)
            x += 1.0f;

        return normalise (x);
    }

    switch (type)
    {
        case Type::Slider:
        {
            // The number as the window reads it, with or without the suffix that it shows; a
            // text that is no number of that unit leaves the value as it is.
            auto t = text.trim();
            const auto unit = suffix.trim();

            if (unit.isNotEmpty() && t.endsWithIgnoreCase (unit))
                t = t.dropLastCharacters (unit.length()).trimEnd();

            while (t.startsWithChar ('+'))
                t = t.substring (1).trimStart();

            if (t.isEmpty() || ! t.containsOnly ("-.0123456789") || ! t.containsAnyOf ("0123456789"))
                return getValue();

            return normalise (t.getFloatValue());
        }

        case Type::Button:  return text.trim() == "On" ? 1.0f : 0.0f;
        case Type::ComboBox:
        {
            // The item of that text; a text that names none leaves the first item.
            const auto index = items.indexOf (text.trim());

            if (items.size() < 2 || index < 0)
                return 0.0f;

            // The middle of the item's share of 0 ... 1, which getText() reads back as the item.
            return normalise ((float) (index + 1));
        }
        case Type::Panel:   return normalise ((float) text.trim().getIntValue());
        case Type::Other:   break;
    }

    return 0.0f;
}

void ScriptedControlAudioParameter::disconnect()
{
    if (! connected.exchange (false))
        return;

    // Nothing applies a waiting value any more.
    markHostValuePending (false);

    if (auto* c = followedComponent.get())
        c->removeChangeListener (&componentFollower);

    followedComponent = nullptr;

    if (auto* p = processor.get())
        attributeListener.removeListener (p->getDispatcher());
}

} // namespace kobu
