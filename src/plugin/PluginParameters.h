#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/presets/CustomAutomationData.h"
#include "frontend/controller/LinkableHostParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kobu
{

/** The base of every host parameter of the plug-in.

    It keeps the host and a value source in step in both directions without echo: a value
    that the host sets goes into the source; a change of the source (made by a script, a
    macro, MIDI automation, the interface, a preset or a consequence of another host value)
    comes back to the host once, normalised, de-duplicated and on the message thread.

    The host's latest set of a parameter is the last word on it (see the rule in
    docs/hosts-and-formats.md, "A value the host sets is the value the plug-in keeps"):
    - A value that the host sets is taken on any thread, whatever another thread tells the
      host meanwhile: only the echo that comes back on the thread that calls the host is
      skipped (isSendingOnThisThread()).
    - Every value that the host sets is numbered (HostSetOrder). A change of the source dates
      from the host's set whose consequences made it (getCauseOfSourceValue()), or else from
      the moment it is made; a change older than the host's latest set of the parameter is
      not reported (the host's later value stands, restoreLatestHostValue()), and a report
      that waited for the message thread is dropped once the host has set the parameter after
      the change it carries. A state that the host restores is its word on every parameter:
      no set from before it counts as the cause of a change after it (getStateReplacedAt()).
    - A report is on its way from its call until the host has certainly taken it: the end of
      the call (the VST3 wrapper hands it over there) or the end of the block after it (the
      LV2 wrapper hands it over with the next block it renders). A value that the host sets
      meanwhile, other than the reported one, may be taken by the host before the report and
      be replaced by it there: the plug-in then reports the host's value once more (a
      confirmation), so that the host's last word from the plug-in is its own value.

    A derived class is also a juce::AudioProcessorParameter and connects valueListener to its
    value source. Its setValue() skips the echo, calls takeHostSet() before it applies the
    value and confirmHostValueIfDue() once it may post a message (not on an audio thread).
*/
class KobuPluginParameterBase : public ControlledObject,
                                public LinkableHostParameter,
                                public dispatch::ListenerOwner,
                                private juce::AsyncUpdater
{
public:
    KobuPluginParameterBase (MainController* mc, int parameterIndex);
    ~KobuPluginParameterBase() override;

    /** The range that values are normalised with. */
    virtual juce::NormalisableRange<float> getParameterRange() const = 0;

    virtual ValueToTextConverter getValueToTextConverter() const = 0;
    virtual juce::String getParameterName() const = 0;
    virtual juce::String getParameterGroup() const = 0;
    virtual float getNormalisedValue() const = 0;

    /** Calls the host with lastValue, unless the host has set the parameter after the change
        that lastValue holds; then again while the host set another value during the call, or
        a confirmation became due. On the calling thread the parameter's own setValue() is
        skipped meanwhile and no parameter calls the host until the call returns (their
        changes wait for the message thread).
    */
    virtual void sendValueToHost();

    /** Stops listening to the value source; nothing calls the parameter afterwards. */
    virtual void disconnect()                               {}

    /** Forgets a value that the host set and that waits to be applied, if any (a state that
        is restored replaces it). Called under the script lock.
    */
    virtual void discardPendingHostValue()                  {}

    /** True while a value that the host set waits to be applied. The host knows that value
        and the source takes it: what the source shows meanwhile (a value that another
        control's callback gave it) is not passed to the host, which would set it back.
    */
    virtual bool hasPendingHostValue() const noexcept       { return false; }

    /** The callback of valueListener: normalises the value and, when it changed, no host value
        waits, the change is not older than the host's latest set and the host may be told,
        tells it (at once on the message thread, else asynchronously).
    */
    void onValueChange (int index, float value);

    int getParameterListIndex() const noexcept              { return parameterIndex.load(); }
    void setParameterListIndex (int newIndex) noexcept      { parameterIndex.store (newIndex); }

    /** The last normalised value passed toward the host. */
    float getLastNormalisedValue() const noexcept           { return lastValue.load(); }

    /** Takes the source's value as the one the host knows, without telling it (after a state
        restore, which hosts follow by reading every parameter).
    */
    void takeValueAsKnownToHost()                           { lastValue.store (getNormalisedValue()); }

    void setFreeOfMacroControl (bool isFree) noexcept override  { freeOfMacroControl.store (isFree); }
    bool isFreeOfMacroControl() const noexcept              { return freeOfMacroControl.load(); }

    /** -1, 0 or 1 as a's parameter index is below, equal to or above b's. */
    static int compareParameterIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b);

    /** When the source holds a consequence of a host's set that is older than the host's
        latest set of this parameter, and so another value than the host's latest, gives the
        source the host's value again (restoreLatestHostValue()), as onValueChange() does once
        it hears of the change; a caller that cannot wait for that (a save of the host's state)
        calls this first. Returns true when the host's value waits to be applied then. Under
        the script lock.
    */
    bool takeBackLatestHostValue();

    /** True when the source holds a consequence of a host's set that is older than the host's
        latest set of this parameter, with another value than the host's latest, and no value
        of the host's waits (see takeBackLatestHostValue()). Without the script lock (the
        first look of a save, on the thread the host saves on) the answer may already be out
        of date; takeBackLatestHostValue() asks again under the lock before it acts.
    */
    bool hasOlderConsequenceThanLatestHostSet() const;

    /** The number (HostSetOrder) of the host's latest set of the parameter, 0 before the first. */
    uint64_t getLatestHostSet() const noexcept              { return latestHostSet.load(); }

    /** True while a confirmation of the host's value waits to be sent. */
    bool isConfirmationDue() const noexcept                 { return confirmationDue.load(); }

    /** True while something that the parameter passes between the host and the plug-in has not
        arrived: a value that the host set waits to be applied, the source holds a value that has
        not been passed toward the host yet (its change not yet heard, or its report waiting for
        the message thread), or a call to the host is under way. A host that reads its copy of
        the parameters once this is false for all of them reads what the plug-in holds (for a
        host that takes reports with its blocks, once a block has taken them). Any thread.
    */
    bool hasChangeOnItsWay() const;

protected:
    /** Sets the value without telling anyone (the starting value of a new parameter). */
    void setLastNormalisedValue (float newValue) noexcept   { lastValue.store (newValue); }

    /** True while this thread calls the host with this parameter's value: what the host's
        wrapper hands back to setValue() in that call is the plug-in's own value.
    */
    bool isSendingOnThisThread() const noexcept;

    /** Takes a value that the host sets (normalised) as the one the host knows, numbers it and
        makes a confirmation due when a report of another value may not have reached the host
        yet. Returns the number, or 0 for a crossed report that the host hands back before it
        has the confirmation of its later value, and for the plug-in's last report that the
        host hands back with a block: such a value is not to be applied.
        Lock-free: any thread.
    */
    uint64_t takeHostSet (float normalisedValue) noexcept;

    /** Asks the message thread to send a confirmation that is due. Not on an audio thread
        (it posts a message).
    */
    void confirmHostValueIfDue();

    /** The number of the host's set whose consequences gave the source its current value, 0
        when none did. The base takes the calling thread's current cause.
    */
    virtual uint64_t getCauseOfSourceValue() const;

    /** Called when the source took a consequence of a host's set that is older than the host's
        latest set of this parameter (the source then holds another value than the host's
        latest): the base does nothing; a derived class may give the source the host's value
        again.
    */
    virtual void restoreLatestHostValue()                   {}

    std::atomic<bool> notifyHostOnChange { true };
    dispatch::SingleValueSource<float>::Listener valueListener;

private:
    void handleAsyncUpdate() override                       { sendValueToHost(); }

    /** The cause of the source's value (getCauseOfSourceValue()), or 0 when it came before
        the last restored state.
    */
    uint64_t getCauseSinceLastRestore() const;

    /** True for the number of a host's set (a cause, 0 for none) that came before the host's
        latest set of this parameter.
    */
    bool isOlderThanLatestHostSet (uint64_t cause) const noexcept  { return cause != 0 && cause < latestHostSet.load(); }

    /** Calls the host once with lastValue, this thread marked as sending. */
    void callHost (juce::AudioProcessorParameter& parameter, bool isConfirmation);

    /** Whether a report (not a confirmation) may not have reached the host yet. */
    bool isReportOnItsWay() const noexcept;

    /** Whether the host may still hand the last report back: from its call until the end of
        the block after it, whatever the host set meanwhile.
    */
    bool isLastReportRecent() const noexcept;

    /** Whether the host has certainly taken the last confirmation (two blocks after it). */
    bool isConfirmationTaken() const noexcept;

    /** Whether the calling thread is the message thread (a host's own sets come from it). */
    bool isOnMessageThread() noexcept;

    std::atomic<int> parameterIndex;
    std::atomic<float> lastValue { 0.0f };
    std::atomic<bool> freeOfMacroControl { true };

    // The host's sets and the plug-in's reports (see the class description).
    std::atomic<uint64_t> latestHostSet { 0 };
    std::atomic<uint64_t> changeDate { 0 };
    std::atomic<int> callsToHost { 0 };
    std::atomic<bool> reportAwaitsHost { false };
    std::atomic<bool> reportMade { false };
    std::atomic<uint64_t> reportHandedAtBlock { 0 };
    std::atomic<float> reportedValue { 0.0f };
    std::atomic<bool> crossingOpen { false };
    std::atomic<float> crossedReportValue { 0.0f };
    std::atomic<bool> confirmationHanded { false };
    std::atomic<uint64_t> confirmationHandedAtBlock { 0 };
    std::atomic<bool> confirmationDue { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (KobuPluginParameterBase)
    JUCE_DECLARE_NON_COPYABLE (KobuPluginParameterBase)
};

//==============================================================================
/** The host parameter of a custom automation slot that allows host automation.

    The slot's id is the parameter's id and name; its range normalises the values, and its
    converter gives the texts. A value that the host sets reaches the slot (and its
    connections) at once and is not sent back to the host.
*/
class CustomAutomationParameter : public juce::AudioProcessorParameterWithID,
                                  public KobuPluginParameterBase
{
public:
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

    CustomAutomationParameter (CustomAutomationData::Ptr slot, int parameterIndex);
    ~CustomAutomationParameter() override;

    /** One parameter per slot that allows host automation, in slot order, numbered without
        gaps. Nothing without the custom data model.
    */
    static std::vector<std::unique_ptr<CustomAutomationParameter>> createForAllSlots (MainController& mc);

    //==============================================================================
    float getValue() const override;
    float getDefaultValue() const override;
    void setValue (float newNormalisedValue) override;

    /** The converter's text of the value; the whole text, whatever the length. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** The converter's value of the text, normalised by the slot's range. */
    float getValueForText (const juce::String& text) const override;

    /** True when a connection drives a slot that has its own host parameter. */
    bool isMetaParameter() const override;

    //==============================================================================
    int getParameterType() const override                   { return 1; }
    juce::NormalisableRange<float> getParameterRange() const override;
    int getDataIndex() const override;
    ValueToTextConverter getValueToTextConverter() const override;
    juce::String getParameterName() const override          { return getName (10000); }
    juce::String getParameterGroup() const override;
    float getNormalisedValue() const override               { return getValue(); }

    void disconnect() override;

    CustomAutomationData* getAutomationData() const noexcept { return automationData.get(); }

private:
    CustomAutomationData::Ptr automationData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomAutomationParameter)
    JUCE_DECLARE_NON_COPYABLE (CustomAutomationParameter)
};

} // namespace kobu
