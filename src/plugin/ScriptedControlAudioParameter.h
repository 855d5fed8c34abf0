#pragma once

#include "complexdata/ValueTextSource.h"
#include "plugin/PluginParameters.h"
#include "scripting/components/ScriptingApiContent.h"
#include "update/SafeChangeBroadcaster.h"
#include "update/dispatch/ProcessorDispatch.h"

#include <atomic>
#include <memory>
#include <vector>

namespace kobu
{

class Processor;

/** The host parameter of one component of the front interface's script.

    It stands for the script processor's attribute of the component's index: the host's value
    becomes the component's value, and a change of the component's value (the interface, the
    script, a restored state) comes back to the host once, de-duplicated and normalised by the
    parameter's range.

    The range follows the component's kind:

    | kind      | range                | interval              | skew                                |
    |-----------|----------------------|-----------------------|-------------------------------------|
    | slider    | "min" ... "max"      | "stepSize"            | from "middlePosition" (see below)   |
    | button    | "min" ... "max"      | 1                     | 1                                   |
    | combo box | "min" ... "max"      | 1                     | 1                                   |
    | panel     | "min" ... "max"      | "stepSize", >= 0.001  | 1                                   |

    The host hears of the component's value through the processor's attribute messages (the
    widgets send them) and through the component's own change messages (which a script's
    setValue() and a restored state send as well), once per new value.

    A slider whose middle m lies in [min, max) of a range with max > min gets the skew
    log (0.5) / log ((m - min) / (max - min)), so that the host's 0.5 is the middle.

    The host calls setValue() on its own threads, the audio thread among them. There the value
    is only stored (no lock, no allocation) and the component is set on the script thread,
    where its control callback runs; so it is on any thread that may be an audio thread while
    the audio runs. The callback is script code, which never runs on an audio thread (it
    allocates and takes the script lock), and a value set there at once would run ahead of
    it: the callback of an earlier set, run later on the script thread, would then overwrite
    the host's later value (a chosen effect's callback giving a knob its default after the
    host set the knob in the same block), and an offline block would no longer wait for the
    change the host gave it. The value and its callback therefore go together, in the host's
    order. On the message thread and the script thread, and on the host's other
    threads before it renders, the value is applied at once, and the control callback runs as
    the interface's own changes run it. A state that the host restores before the script
    thread applied a waiting value replaces it (see discardPendingHostValue()). Waiting values
    are applied in the order the host set them, and what their control callbacks change dates
    from their host's set (see KobuPluginParameterBase): a control that such a callback gives
    an older value than the host's latest set of it gets the host's value again.
*/
class ScriptedControlAudioParameter : public juce::AudioProcessorParameterWithID,
                                      public KobuPluginParameterBase
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** The kind of the component, which chooses the range, the steps and the texts. */
    enum class Type
    {
        Slider = 0,
        Button,
        ComboBox,
        Panel,
        Other
    };

    /** A parameter for the component at that index of the processor's content. */
    ScriptedControlAudioParameter (ScriptComponent& component, Processor& scriptProcessor,
                                   int componentIndex, int parameterIndex);

    ~ScriptedControlAudioParameter() override;

    /** One parameter for each component of the front interface whose "isPluginParameter" is
        set and whose kind the host can automate, in the content's order, numbered from the
        index. Nothing without a front interface.
    */
    static std::vector<std::unique_ptr<ScriptedControlAudioParameter>> createForFrontInterface (MainController& mc, int firstIndex);

    /** The kind of a component. */
    static Type getTypeOf (const ScriptComponent& c);

    /** The host range of a component (see the class description). */
    static juce::NormalisableRange<float> createRange (const ScriptComponent& c);

    //==============================================================================
    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;

    juce::String getLabel() const override;

    /** Sliders: (max - min) / stepSize, continuous (0x7FFFFFFF) for a step size of 0; buttons
        2; combo boxes the number of items; panels (max - min) / interval.
    */
    int getNumSteps() const override;

    /** The text of a value, as the window shows it, with its unit. A slider whose texts another
        object gives (an effect slot's knob, see ScriptSlider::getValueTextSource()) reads for
        whatever the knob shows now; the texts come from that object's thread-safe converter,
        never from the script engine, so any host thread may ask. A plain slider reads with the
        decimals its step needs and its suffix ("-6.0 dB"), as the window's slider does
        (ValueToTextHelpers::getSliderText()).
    */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** The normalised value of a text, as the plug-in wrappers expect it. For a slider whose
        texts another object gives, the value that the text names; for a plain slider the number,
        with or without its suffix ("-6 dB", "-6"). A text that names no value leaves the
        parameter's value as it is.
    */
    float getValueForText (const juce::String& text) const override;

    bool isAutomatable() const override                     { return true; }

    /** Combo boxes and buttons: the wrappers then offer their texts as the host's choices. */
    bool isDiscrete() const override                        { return type == Type::ComboBox || type == Type::Button; }
    bool isMetaParameter() const override                   { return isMeta; }

    //==============================================================================
    int getParameterType() const override                   { return 2; }
    juce::NormalisableRange<float> getParameterRange() const override { return range; }
    int getDataIndex() const override                       { return componentIndex; }
    ValueToTextConverter getValueToTextConverter() const override { return converter; }
    juce::String getParameterName() const override          { return getName (10000); }
    juce::String getParameterGroup() const override         { return group; }
    float getNormalisedValue() const override               { return getValue(); }

    void disconnect() override;

    //==============================================================================
    Type getType() const noexcept                           { return type; }
    int getComponentIndex() const noexcept                  { return componentIndex; }
    const juce::StringArray& getItems() const noexcept      { return items; }

    /** True while a value that the host set waits for the script thread, until the component
        has taken it.
    */
    bool hasPendingHostValue() const noexcept override      { return pendingHostValue.load(); }

    /** The waiting value is not applied, and getValue() reads the component's again. */
    void discardPendingHostValue() override                 { markHostValuePending (false); }

    /** Gives the component the value that the host set last, if it is still waiting. */
    void applyPendingHostValue();

    /** Applies the waiting host values of every such parameter of the processor, in the order
        the host set them.
    */
    static void applyPendingHostValues (juce::AudioProcessor& processor);

private:
    /** The value in the component's units: range, snapping and limits applied. */
    float getSnappedValue (float normalised) const;

    /** Sets the processor's attribute and announces it; the host is not told. The control
        callback runs as a consequence of the host's set of that number (HostSetOrder).
    */
    void applyHostValue (float value, uint64_t hostSetNumber);

    uint64_t getCauseOfSourceValue() const override;
    void restoreLatestHostValue() override;

    /** Asks the script thread to apply the waiting value (audio threads: no lock, no heap). */
    void scheduleApply();

    /** Sets whether a value of the host's waits for the script thread, counted by the main
        controller while it does (AutomationSwitches::getNumHostValuesAwaitingScript()).
        Returns whether one waited before. Lock-free: any thread.
    */
    bool markHostValuePending (bool isPending) noexcept;

    float normalise (float value) const;

    /** Hands the module's attribute at the parameter's own index to the host (nothing once
        the module is gone). The source and the code of the message are not consulted.
    */
    void onConnectedAttributeChange (dispatch::library::Processor* source, uint16_t attributeCode);

    /** Listens to the component of the index. */
    void followComponent();

    struct ComponentFollower : public SafeChangeListener
    {
        explicit ComponentFollower (ScriptedControlAudioParameter& p) : parameter (p) {}
        void changeListenerCallback (SafeChangeBroadcaster*) override   { parameter.onConnectedAttributeChange (nullptr, 0); }
        ScriptedControlAudioParameter& parameter;
    };


    juce::NormalisableRange<float> range;
    const Type type;
    juce::WeakReference<Processor> processor;
    juce::String suffix;
    juce::StringArray items;
    bool isMeta = false;
    const int componentIndex;
    juce::String group;
    ValueToTextConverter converter;
    ValueTextSource::Ptr textSource;
    int sliderDecimalPlaces = 1;
    float defaultValue = 0.0f;

    std::atomic<float> hostValue { 0.0f };
    std::atomic<uint64_t> hostSetNumber { 0 };
    std::atomic<bool> pendingHostValue { false };

    dispatch::library::ProcessorHandler::AttributeListener attributeListener;
    std::atomic<bool> connected { false };

    ComponentFollower componentFollower { *this };
    juce::WeakReference<ScriptComponent> followedComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedControlAudioParameter)
    JUCE_DECLARE_NON_COPYABLE (ScriptedControlAudioParameter)
};

} // namespace kobu
