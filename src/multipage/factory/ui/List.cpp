#include "multipage/factory/ui/List.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

List::List (Dialog& d, int width, const juce::var& info)
    : Container (d, width, info)
{
    simple_css::setInlineStyle (this, "display:flex; flex-direction: column; flex-wrap: nowrap;height: auto;width:100%; gap: 10px;");

    foldable = (bool) info["Foldable"];
    folded = (bool) info["Folded"];
    title = info["Text"].toString();

    if (foldable)
    {
        foldButton = std::make_unique<juce::TextButton> (title);
        foldButton->setClickingTogglesState (true);
        foldButton->setWantsKeyboardFocus (false);
        foldButton->onClick = [this] { refreshFold(); };
        simple_css::setComponentSelectors (foldButton.get(), { ".fold-bar" });
        addFlexItem (*foldButton);
    }

    setSize (width, 0);
}

List::~List()
{
    if (foldButton != nullptr)
        removeFlexItem (*foldButton);
}

void List::postInit()
{
    Container::postInit();

    if (foldable)
    {
        foldButton->setToggleState (folded, juce::dontSendNotification);
        refreshFold();
    }
}

juce::NamedValueSet List::getDefaultProperties() const
{
    return { { "Text", "Title" }, { "Foldable", false }, { "Folded", false } };
}

void List::refreshFold()
{
    if (! foldable)
        return;

    const auto hide = foldButton->getToggleState();

    // The list's own buttons stay: a help button comes ahead of the fold button, which must
    // remain to unfold the list again.
    for (auto* c : getChildren())
        if (c != foldButton.get() && c != helpButton.get())
            childInfo[c] = { false, hide, false };

    rebuildLayout();
    setSize (getWidth(), (int) calculateLayoutSize ((float) getWidth()));
    rebuildLayout();

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* fc = dynamic_cast<simple_css::FlexboxContainer*> (p))
            fc->rebuildLayout();
}

} // namespace kobu::multipage::factory
