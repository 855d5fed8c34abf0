#include "plugin/PluginParameters.h"

#include "core/presets/AutomationRanges.h"
#include "frontend/controller/HostSetOrder.h"

#include <cmath>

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
    clearLinks();
    cancelPendingUpdate();
}

int KobuPluginParameterBase::compareParameterIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b)
{
    const auto ia = a->getParameterListIndex();
    const auto ib = b->getParameterListIndex();
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

namespace
{
    /** The parameter whose value this thread hands to the host now, null when none. */
    thread_local const KobuPluginParameterBase* parameterSentOnThisThread = nullptr;

    /** Whether two normalised values are the same one: a value that comes back from a host
        (through its own range and floats) differs by a rounding at most.
    */
    bool isSameValue (float a, float b) noexcept
    {
        return std::abs (a - b) < 1.0e-6f;
    }
}

bool KobuPluginParameterBase::isSendingOnThisThread() const noexcept
{
    return parameterSentOnThisThread == this;
}

uint64_t KobuPluginParameterBase::getCauseOfSourceValue() const
{
    return HostSetOrder::getCurrentCause();
}

uint64_t KobuPluginParameterBase::getCauseSinceLastRestore() const
{
    // A set from before a restored state replaced the values is no cause any more: what the
    // source holds now is the restored state's (a control keeps the cause of its last change
    // until it is given another).
    const auto cause = getCauseOfSourceValue();

    if (auto* controller = getMainController(); cause != 0 && controller != nullptr && cause < controller->getStateReplacedAt())
        return 0;

    return cause;
}

bool KobuPluginParameterBase::hasOlderConsequenceThanLatestHostSet() const
{
    // The change itself is heard on the message thread, after whatever runs there now (a save
    // of the host's state among them).
    return ! hasPendingHostValue() && ! isSameValue (getNormalisedValue(), lastValue.load())
        && isOlderThanLatestHostSet (getCauseSinceLastRestore());
}

bool KobuPluginParameterBase::takeBackLatestHostValue()
{
    if (! hasOlderConsequenceThanLatestHostSet())
        return false;

    restoreLatestHostValue();
    return hasPendingHostValue();
}

void KobuPluginParameterBase::onValueChange (int, float value)
{
    const auto range = getParameterRange();
    const auto normalised = AutomationRanges::normalise (range, AutomationRanges::sanitise (value));

    if (normalised == lastValue.load() || hasPendingHostValue())
        return;

    // A consequence of a host's set that the host has set this parameter again after: the
    // host's later value is the one that counts, and the older one is not reported.
    const auto cause = getCauseSinceLastRestore();

    if (isOlderThanLatestHostSet (cause))
    {
        restoreLatestHostValue();
        return;
    }

    lastValue.store (normalised);
    changeDate.store (cause != 0 ? cause : HostSetOrder::getLatest());

    // A value that the host set is not sent back to it.
    if (! notifyHostOnChange.load())
        return;

    auto* mc = getMainController();

    if (mc == nullptr || ! mc->areHostNotificationsEnabled())
        return;

    // A thread that calls the host already leaves this one for after its call.
    if (isOnMessageThread() && ! mc->isControlCallbackActive() && parameterSentOnThisThread == nullptr)
        sendValueToHost();
    else
        triggerAsyncUpdate();
}

uint64_t KobuPluginParameterBase::takeHostSet (float normalisedValue) noexcept
{
    // A report that a value of the host's crossed, handed back by the host (a VST3 host passes
    // the edits that the plug-in reports on to its processor, with its next process call)
    // before it has the confirmation of its later value: the later value stands. What the host
    // sets on its message thread is its own (its window's, its automation's): the reports it
    // hands back arrive with the blocks, and a host that renders no block meanwhile would
    // otherwise lose every later set of the crossed value.
    if (crossingOpen.load())
    {
        if (isSameValue (normalisedValue, crossedReportValue.load()) && ! isConfirmationTaken() && ! isOnMessageThread())
            return 0;

        crossingOpen.store (false);
    }

    // The plug-in's last report handed back (a VST3 host hands it to the edit controller at
    // once and to its processor with its next block): the echo of the plug-in's own value, not
    // the host's word. Taken as a set, it would be newer than every host set before it, also
    // one whose consequences are still to come: a knob that a second choice of network gives
    // its start value, before or after the echo arrives, would get the first network's back,
    // and the host would never hear the second's.
    // The report has reached the host then: no later set of the host's can be replaced by it.
    if (! isOnMessageThread() && isLastReportRecent() && isSameValue (normalisedValue, reportedValue.load()))
    {
        reportAwaitsHost.store (false);
        return 0;
    }

    const auto number = HostSetOrder::takeNext();

    // Host sets on two threads may get here in another order than they took their numbers.
    for (auto latest = latestHostSet.load(); latest < number && ! latestHostSet.compare_exchange_weak (latest, number);)
    {
    }

    lastValue.store (normalisedValue);

    // A report that the host may take after this value would replace it there: the host hears
    // its own value once more. The reported value handed back is that report arriving.
    const auto onItsWay = isReportOnItsWay();
    reportAwaitsHost.store (false);

    if (const auto reported = reportedValue.load(); onItsWay && ! isSameValue (normalisedValue, reported))
    {
        crossedReportValue.store (reported);
        confirmationHanded.store (false);
        crossingOpen.store (true);
        confirmationDue.store (true);
    }

    return number;
}

bool KobuPluginParameterBase::hasChangeOnItsWay() const
{
    if (hasPendingHostValue() || isUpdatePending() || confirmationDue.load() || callsToHost.load() > 0)
        return true;

    // The source's value as the host would hear it: what it last passed toward the host.
    return ! isSameValue (getNormalisedValue(), lastValue.load());
}

bool KobuPluginParameterBase::isConfirmationTaken() const noexcept
{
    auto* mc = getMainController();
    return confirmationHanded.load() && mc != nullptr && mc->getNumRenderedBlocks() > confirmationHandedAtBlock.load() + 1;
}

bool KobuPluginParameterBase::isOnMessageThread() noexcept
{
    auto* mc = getMainController();
    return mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == TargetThread::MessageThread;
}

bool KobuPluginParameterBase::isLastReportRecent() const noexcept
{
    if (callsToHost.load() > 0)
        return true;

    auto* mc = getMainController();
    return reportMade.load() && mc != nullptr && mc->getNumRenderedBlocks() <= reportHandedAtBlock.load() + 1;
}

bool KobuPluginParameterBase::isReportOnItsWay() const noexcept
{
    if (callsToHost.load() > 0)
        return true;

    if (! reportAwaitsHost.load())
        return false;

    auto* mc = getMainController();
    return mc != nullptr && mc->getNumRenderedBlocks() <= reportHandedAtBlock.load() + 1;
}

void KobuPluginParameterBase::confirmHostValueIfDue()
{
    if (confirmationDue.load())
        triggerAsyncUpdate();
}

void KobuPluginParameterBase::sendValueToHost()
{
    auto* parameter = dynamic_cast<juce::AudioProcessorParameter*> (this);

    if (parameter == nullptr || getMainController() == nullptr)
        return;

    const auto confirming = confirmationDue.exchange (false);

    // A change that the host has set the parameter after: the host knows the newer value.
    if (! confirming && latestHostSet.load() > changeDate.load())
        return;

    callHost (*parameter, confirming);

    // A value that the host set while the call ran (or before it, while an earlier report was
    // on its way) may have been replaced in the host by this report: it hears its own again.
    while (confirmationDue.exchange (false))
        callHost (*parameter, true);
}

void KobuPluginParameterBase::callHost (juce::AudioProcessorParameter& parameter, bool isConfirmation)
{
    auto* mc = getMainController();
    const auto* wasSent = parameterSentOnThisThread;

    // Counted before the value is read: a host's set that stores its value after the read
    // sees the call on its way.
    callsToHost.fetch_add (1);
    parameterSentOnThisThread = this;
    bool called = false;

    const juce::ScopeGuard restore { [this, wasSent, mc, isConfirmation, &called]
    {
        parameterSentOnThisThread = wasSent;

        // A report waits for the block that hands it over, or for the host's next value of
        // the parameter; so does a confirmation, for a crossed report that the host hands back.
        if (called && isConfirmation)
        {
            confirmationHandedAtBlock.store (mc->getNumRenderedBlocks());
            confirmationHanded.store (true);
        }
        else if (called)
        {
            reportHandedAtBlock.store (mc->getNumRenderedBlocks());
            reportAwaitsHost.store (true);
            reportMade.store (true);
        }

        callsToHost.fetch_sub (1);
    } };

    const auto value = lastValue.load();

    // A host's set that came after the caller looked: the host knows the newer value.
    if (! isConfirmation && latestHostSet.load() > changeDate.load())
        return;

    reportedValue.store (value);
    called = true;
    parameter.setValueNotifyingHost (value);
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
    if (isSendingOnThisThread() || automationData == nullptr)
        return;

    const auto value = automationData->range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newNormalisedValue));
    const auto number = takeHostSet (AutomationRanges::normalise (automationData->range, value));

    if (number == 0)
        return;

    {
        const auto wasNotifying = notifyHostOnChange.exchange (false);
        const juce::ScopeGuard restore { [this, wasNotifying] { notifyHostOnChange.store (wasNotifying); } };
        const HostSetOrder::Scope cause (number);

        automationData->setValue (value, dispatch::dispatchSync);
    }

    // A confirmation posts a message, which an audio thread does not; a later report carries
    // the value then.
    if (auto* mc = getMainController())
    {
        const auto thread = mc->getEngineLocks().classifyCurrentThread();

        if (thread != TargetThread::AudioThread && thread != TargetThread::AudioExportThread)
            confirmHostValueIfDue();
    }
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
