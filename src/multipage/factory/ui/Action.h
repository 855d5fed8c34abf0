#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** The base of elements that do something instead of showing a value.

    "EventTrigger" says when the action runs: at once when its page is built ("OnPageLoad",
    the default), just after ("OnPageLoadAsync"), when the page is checked before the dialog
    leaves it ("OnSubmit", a failure then keeps the page), or only when perform() is called
    ("OnCall"). The value under the action's "ID" switches it on and off ("SkipIfTrue"
    inverts it). The result of the last run is what the page check returns.
*/
class Action : public Dialog::PageBase
{
public:
    enum class TriggerType
    {
        OnPageLoad,
        OnPageLoadAsync,
        OnSubmit,
        OnCall
    };

    Action (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Action() override;

    void paint (juce::Graphics& g) override;
    void postInit() override;
    juce::Result checkGlobalState (juce::var globalState) override;

    /** A short text of what the action does, for its drawing and the log. */
    virtual juce::String getDescription() const = 0;

    /** Called with whether the action's condition lets it run. */
    virtual void setActive (bool) {}

    /** Whether the value under "ID" switches the action on and off. */
    virtual bool usesStateAsCondition() const             { return true; }

    /** Runs the action once: its condition, the log line and the work. */
    void perform();

    /** The trigger of an "EventTrigger" text (OnPageLoad for anything unknown). */
    static TriggerType getTriggerType (const juce::String& text);
    static juce::String getTriggerText (TriggerType t);

    juce::Result r = juce::Result::ok();
    std::function<juce::Result (Dialog::PageBase*, juce::var)> action;
    TriggerType triggerType = TriggerType::OnPageLoad;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Action)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Action)
};

} // namespace kobu::multipage::factory
