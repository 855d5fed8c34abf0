#include "plugin/PluginParameters.h"

#include "core/presets/AutomationRanges.h"

namespace kobu
{

KobuPluginParameterBase::KobuPluginParameterBase (MainController* mc, int index)
    : ControlledObject (mc),
      valueListener (mc->getRootDispatcher(), *this),
      parameterIndex (index)
{
    valueListener.setCallback ([this] (int i, float v) { onValueChange (i, v); });
}

KobuPluginParameterBase::~KobuPluginParameterBase()
{
    masterReference.clear();
    cancelPendingUpdate();
}

int KobuPluginParameterBase::compareParameterIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b)
{
    const auto ia = a->getParameterListIndex();
    const auto ib = b->getParameterListIndex();
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

void KobuPluginParameterBase::onValueChange (int, float value)
{
    const auto range = getParameterRange();
    const auto normalised = AutomationRanges::normalise (range, AutomationRanges::sanitise (value));

    if (normalised == lastValue.load() || hasPendingHostValue())
        return;

    lastValue.store (normalised);

    // A value that the host set is not sent back to it.
    if (! notifyHostOnChange.load())
        return;

    auto* mc = getMainController();

    if (mc == nullptr || ! mc->areHostNotificationsEnabled())
        return;

    const auto onMessageThread = mc->getEngineLocks().classifyCurrentThread() == TargetThread::MessageThread;

    if (onMessageThread && ! mc->isControlCallbackActive())
        sendValueToHost();
    else
        triggerAsyncUpdate();
}

void KobuPluginParameterBase::sendValueToHost()
{
    auto* parameter = dynamic_cast<juce::AudioProcessorParameter*> (this);
    auto* mc = getMainController();

    if (parameter == nullptr || mc == nullptr)
        return;

    const auto wasSending = sendingToHost.exchange (true);
    mc->setHostNotificationsEnabled (false);

    const juce::ScopeGuard restore { [this, mc, wasSending]
    {
        mc->setHostNotificationsEnabled (true);
        sendingToHost.store (wasSending);
    } };

    parameter->setValueNotifyingHost (lastValue.load());
}

//==============================================================================
CustomAutomationParameter::CustomAutomationParameter (CustomAutomationData::Ptr slot, int index)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (slot->id, 1), slot->id),
      KobuPluginParameterBase (slot->getMainController(), index),
      automationData (slot)
{
    setLastNormalisedValue (getValue());
    valueListener.attachToSource (automationData->getValueSource(), dispatch::dispatchSync);
}

CustomAutomationParameter::~CustomAutomationParameter()
{
    masterReference.clear();
    disconnect();
}

std::vector<std::unique_ptr<CustomAutomationParameter>> CustomAutomationParameter::createForAllSlots (MainController& mc)
{
    std::vector<std::unique_ptr<CustomAutomationParameter>> parameters;
    auto& handler = mc.getUserPresetHandler();

    if (! handler.isUsingCustomDataModel())
        return parameters;

    for (int i = 0; i < handler.getNumCustomAutomationData(); ++i)
        if (auto slot = handler.getCustomAutomationData (i); slot != nullptr && slot->allowHostAutomation)
            parameters.push_back (std::make_unique<CustomAutomationParameter> (slot, (int) parameters.size()));

    return parameters;
}

juce::NormalisableRange<float> CustomAutomationParameter::getParameterRange() const
{
    return automationData != nullptr ? automationData->range : juce::NormalisableRange<float>();
}

float CustomAutomationParameter::getValue() const
{
    if (automationData == nullptr)
        return 0.0f;

    return AutomationRanges::normalise (automationData->range, automationData->getLastValue());
}

float CustomAutomationParameter::getDefaultValue() const
{
    if (automationData == nullptr)
        return 0.0f;

    return AutomationRanges::normalise (automationData->range, automationData->defaultValue);
}

void CustomAutomationParameter::setValue (float newNormalisedValue)
{
    if (sendingToHost.load() || automationData == nullptr)
        return;

    const auto wasNotifying = notifyHostOnChange.exchange (false);
    const juce::ScopeGuard restore { [this, wasNotifying] { notifyHostOnChange.store (wasNotifying); } };

    const auto value = automationData->range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newNormalisedValue));
    automationData->setValue (value, dispatch::dispatchSync);
}

juce::String CustomAutomationParameter::getText (float normalisedValue, int) const
{
    if (automationData == nullptr)
        return {};

    return automationData->converter ((double) automationData->range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
}

float CustomAutomationParameter::getValueForText (const juce::String& text) const
{
    if (automationData == nullptr)
        return 0.0f;

    // The wrappers (VST3's text-to-value among them) take the answer as a normalised value.
    const auto value = (float) automationData->converter.textToValue (text);
    return AutomationRanges::normalise (automationData->range, AutomationRanges::sanitise (value));
}

bool CustomAutomationParameter::isMetaParameter() const
{
    return automationData != nullptr && automationData->isMetaParameter();
}

int CustomAutomationParameter::getDataIndex() const
{
    return automationData != nullptr ? automationData->index : -1;
}

ValueToTextConverter CustomAutomationParameter::getValueToTextConverter() const
{
    return automationData != nullptr ? automationData->converter : ValueToTextConverter();
}

juce::String CustomAutomationParameter::getParameterGroup() const
{
    return automationData != nullptr ? automationData->pluginParameterGroup : juce::String();
}

void CustomAutomationParameter::disconnect()
{
    if (automationData == nullptr)
        return;

    valueListener.removeListener (automationData->getValueSource(), dispatch::dispatchSync);
    automationData = nullptr;
}

} // namespace kobu
