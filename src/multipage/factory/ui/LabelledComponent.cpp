#include "multipage/factory/ui/LabelledComponent.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

LabelledComponent::LabelledComponent (Dialog& d, int width, const juce::var& info, juce::Component* inner)
    : Dialog::PageBase (d, width, info),
      component (inner)
{
    showLabel = ! (bool) info["NoLabel"];

    if (! showLabel)
    {
        addFlexItem (*component);
        wrapContent();
        updateStyleSheetInfo (true);
        simple_css::setInlineStyle (component.get(), "flex-grow: 1; height: 32px;width: 100%;");
        toggleCssClass (*this, simple_css::Selector (".no-label"), true);
    }
    else
    {
        simple_css::setInlineStyle (this, "display: flex; flex-direction: row; width: 100%; height: auto; gap: 10px;");
        label = info["Text"].toString();
        textElementType = simple_css::ElementType::Label;
        auto* display = addTextElement ({}, label);
        childInfo[display] = { false, label.isEmpty(), false };
        addFlexItem (*component);
        simple_css::setInlineStyle (component.get(), "flex-grow: 1; height: 32px;");
    }

    if (auto* obj = info.getDynamicObject(); obj != nullptr && ! obj->hasProperty ("Enabled"))
        obj->setProperty ("Enabled", true);

    required = (bool) info["Required"];
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (false);
    setSize (width, 32);
}

LabelledComponent::~LabelledComponent()
{
    removeFlexItem (*component);
}

void LabelledComponent::postInit()
{
    if (infoObject.hasProperty ("Enabled"))
        enabled = (bool) infoObject["Enabled"];

    loadFromInfo (infoObject);

    if ((initValue.isVoid() || initValue.isUndefined()) && (bool) infoObject["UseInitValue"])
        if (getValueFromGlobalState().isVoid())
            initValue = infoObject["InitValue"];

    if (auto* obj = infoObject.getDynamicObject(); obj != nullptr && ! obj->hasProperty ("Code"))
        obj->setProperty ("Code", "");

    init();
    component->setEnabled (enabled);
    repaint();
}

juce::Result LabelledComponent::loadFromInfo (const juce::var& info)
{
    label = info["Text"].toString();

    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (component.get()))
        if (info.hasProperty ("Tooltip"))
            tooltipClient->setTooltip (info["Tooltip"].toString());

    if (showLabel)
    {
        for (auto* c : getChildren())
        {
            if (auto* display = dynamic_cast<SimpleTextDisplay*> (c))
            {
                if (display->text != label)
                    display->setText (label);

                childInfo[display] = { false, label.isEmpty(), false };
                break;
            }
        }
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
