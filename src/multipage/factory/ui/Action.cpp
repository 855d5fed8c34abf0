#include "multipage/factory/ui/Action.h"
#include "identifiers/StaticTypefaces.h"

namespace kobu::multipage::factory
{

namespace actionHelpers
{
    const char* const triggerTexts[] = { "OnPageLoad", "OnPageLoadAsync", "OnSubmit", "OnCall" };
}

Action::Action (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    if (auto* obj = info.getDynamicObject(); obj != nullptr && ! obj->hasProperty ("EventTrigger"))
        obj->setProperty ("EventTrigger", "OnPageLoad");
}

Action::~Action()
{
    masterReference.clear();
}

Action::TriggerType Action::getTriggerType (const juce::String& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == actionHelpers::triggerTexts[i])
            return (TriggerType) i;

    return TriggerType::OnPageLoad;
}

juce::String Action::getTriggerText (TriggerType t)
{
    return actionHelpers::triggerTexts[(int) t];
}

void Action::postInit()
{
    if (auto* obj = infoObject.getDynamicObject(); obj != nullptr && obj->hasProperty ("CallOnNext"))
    {
        triggerType = (bool) infoObject["ManualAction"] ? TriggerType::OnCall
                      : (bool) infoObject["CallOnNext"] ? TriggerType::OnSubmit
                                                        : TriggerType::OnPageLoad;
        obj->removeProperty ("CallOnNext");
        obj->removeProperty ("ManualAction");
        obj->setProperty ("EventTrigger", getTriggerText (triggerType));
    }
    else
    {
        triggerType = getTriggerType (infoObject["EventTrigger"].toString());
    }

    init();

    if (triggerType == TriggerType::OnPageLoadAsync)
    {
        juce::MessageManager::callAsync ([ref = juce::WeakReference<Action> (this)]
        {
            if (auto* a = ref.get())
                a->perform();
        });
    }
    else if (triggerType == TriggerType::OnPageLoad)
    {
        perform();
    }
}

void Action::perform()
{
    auto& state = rootDialog.getState();

    if (triggerType == TriggerType::OnCall || ! usesStateAsCondition())
    {
        setActive (true);
    }
    else
    {
        const auto value = id.isNull() ? true : (bool) getValueFromGlobalState (true);
        const auto skip = (bool) infoObject["SkipIfTrue"];
        setActive (value != skip);

        if (value == skip)
        {
            state.log (MessageType::ActionEvent, "Skip deactivated action: " + getDescription());
            return;
        }
    }

    state.log (MessageType::ActionEvent, "Perform " + getDescription());

    if (action)
        r = action (this, state.globalState);
}

juce::Result Action::checkGlobalState (juce::var)
{
    if (triggerType == TriggerType::OnSubmit)
        perform();

    return r;
}

void Action::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRoundedRectangle (getLocalBounds().reduced (3).toFloat(), 5.0f);

    const auto idText = infoObject["ID"].toString();
    const auto text = "Action: " + (idText.isNotEmpty() ? "if (" + idText + ") { " + getDescription() + "; }" : getDescription());

    g.setColour (Dialog::getDefaultFont (*this).second.withAlpha ((juce::uint8) 0x80));
    g.setFont (StaticTypefaces::getMonospaceFont (14.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

} // namespace kobu::multipage::factory
