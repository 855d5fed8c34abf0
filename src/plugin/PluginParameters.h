#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/presets/CustomAutomationData.h"

#include <atomic>
#include <memory>
#include <vector>

namespace kobu
{

/** The base of every host parameter of the plug-in.

    It keeps the host and a value source in step in both directions without echo: a value
    that the host sets goes into the source; a change of the source (made by a script, a
    macro, MIDI automation or the host itself) comes back to the host once, normalised,
    de-duplicated and on the message thread.

    A derived class is also a juce::AudioProcessorParameter and connects valueListener to its
    value source.
*/
class KobuPluginParameterBase : public ControlledObject,
                                public dispatch::ListenerOwner,
                                private juce::AsyncUpdater
{
public:
    KobuPluginParameterBase (MainController* mc, int parameterIndex);
    ~KobuPluginParameterBase() override;

    /** 1 for a custom automation parameter, 2 for a scripted control parameter. */
    virtual int getParameterType() const = 0;

    /** The range that values are normalised with. */
    virtual juce::NormalisableRange<float> getParameterRange() const = 0;

    /** The index of the backing data (a custom automation slot's index). */
    virtual int getDataIndex() const = 0;

    virtual ValueToTextConverter getValueToTextConverter() const = 0;
    virtual juce::String getParameterName() const = 0;
    virtual juce::String getParameterGroup() const = 0;
    virtual float getNormalisedValue() const = 0;

    /** Calls the host with lastValue: the parameter's own setValue() is skipped meanwhile and
        no parameter passes a change on to the host until the call returns.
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
        waits and the host may be told, tells it (at once on the message thread, else
        asynchronously).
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

    /** Set by the interface widget bound to the same target: false while a macro drives it. */
    void setFreeOfMacroControl (bool isFree) noexcept       { freeOfMacroControl.store (isFree); }
    bool isFreeOfMacroControl() const noexcept              { return freeOfMacroControl.load(); }

    /** -1, 0 or 1 as a's parameter index is below, equal to or above b's. */
    static int compareParameterIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b);

protected:
    /** Sets the value without telling anyone (the starting value of a new parameter). */
    void setLastNormalisedValue (float newValue) noexcept   { lastValue.store (newValue); }

    std::atomic<bool> notifyHostOnChange { true };
    std::atomic<bool> sendingToHost { false };
    dispatch::SingleValueSource<float>::Listener valueListener;

private:
    void handleAsyncUpdate() override                       { sendValueToHost(); }

    std::atomic<int> parameterIndex;
    std::atomic<float> lastValue { 0.0f };
    std::atomic<bool> freeOfMacroControl { true };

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
