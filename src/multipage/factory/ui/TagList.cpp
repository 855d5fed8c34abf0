#include "multipage/factory/ui/TagList.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

TagList::TagList (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    simple_css::setInlineStyle (this, "display:flex;width:100%;height:auto;flex-wrap:wrap;");
    simple_css::setComponentClasses (this, { simple_css::Selector (".tag-list") }, true);
}

TagList::~TagList()
{
    deleteButtons();
}

void TagList::deleteButtons()
{
    for (auto* b : buttons)
    {
        b->removeListener (this);
        removeFlexItem (*b);
    }

    buttons.clear();
}

void TagList::postInit()
{
    init();
    deleteButtons();

    const auto value = getValueFromGlobalState (juce::Array<juce::var>());

    for (const auto& item : getItemsAsStringArray())
    {
        auto* b = buttons.add (new juce::TextButton (item));
        b->setClickingTogglesState (true);

        if (auto* list = value.getArray())
            b->setToggleState (list->contains (juce::var (item)), juce::dontSendNotification);

        simple_css::setComponentClasses (b, { simple_css::Selector (".tag-button") }, true);
        b->addListener (this);
        addFlexItem (*b);
    }

    resized();
}

void TagList::buttonClicked (juce::Button*)
{
    juce::Array<juce::var> on;

    for (auto* b : buttons)
        if (b->getToggleState())
            on.add (b->getButtonText());

    writeState (on);
    callOnValueChange ("click");
}

} // namespace kobu::multipage::factory
