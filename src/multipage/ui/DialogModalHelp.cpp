#include "multipage/ui/DialogModalHelp.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage
{

Dialog::PageBase::ModalHelp::ModalHelp (const juce::String& helpText, PageBase& owner)
    : simple_css::FlexboxComponent (simple_css::Selector (".help-popup")),
      text (helpText),
      closeButton ("close", nullptr, owner.rootDialog, {})
{
    simple_css::setComponentClasses (&display, { simple_css::Selector (".help-text") }, false);
    simple_css::setInlineStyle (&display, "width: 100%;");
    display.resizeToFit = true;
    display.bgColour = juce::Colours::transparentBlack;
    display.renderer.setStyleData (owner.rootDialog.getStyleData());

    simple_css::setComponentClasses (&closeButton, { simple_css::Selector (".help-close") }, false);
    closeButton.setWantsKeyboardFocus (false);

    // Closing deletes the popup and with it the button: not inside the button's own click.
    closeButton.onClick = [ref = juce::WeakReference<PageBase> (&owner)]
    {
        juce::MessageManager::callAsync ([ref]
        {
            if (auto* p = ref.get())
                p->setModalHelp ({});
        });
    };

    // The text and the button lie where the popup's flex rules put them.
    addFlexItem (display);
    addFlexItem (closeButton);
}

Dialog::PageBase::ModalHelp::~ModalHelp() = default;

int Dialog::PageBase::ModalHelp::layOutForWidth (int width)
{
    setSize (width, juce::jmax (1, getHeight()));
    display.setSize (width, 1);
    display.setText (text);

    auto height = juce::roundToInt (calculateLayoutSize ((float) width));
    setSize (width, height);

    // The text was measured at the width its sheet gives it; beside the close button it may be
    // narrower and need more lines. A sheet's "max-height" still holds (the text then scrolls).
    if (auto sheet = getChildSheet (&display))
    {
        const auto item = Positioner::createFlexItem (sheet, &display, getLocalBounds().toFloat());
        auto needed = display.getHeightForWidth ((float) display.getWidth());

        if (item.maxHeight > 0.0f)
            needed = juce::jmin (needed, item.maxHeight);

        if (const auto missing = juce::roundToInt (needed) - display.getHeight(); missing > 0)
        {
            height += missing;
            setSize (width, height);
        }
    }

    return height;
}

juce::Rectangle<int> Dialog::PageBase::ModalHelp::getPlacement (juce::Rectangle<int> a, juce::Rectangle<int> popupSize,
                                                                juce::Rectangle<int> top)
{
    const auto w = juce::jmax (popupSize.getWidth(), minimumWidth);
    const auto h = popupSize.getHeight();

    const auto x = juce::jlimit (0, juce::jmax (top.getWidth() - w, 0), a.getX() + (a.getWidth() - w) / 2);
    const auto y = juce::jlimit (0, juce::jmax (top.getHeight() - h, 0), a.getBottom() - overlap);

    return { x, y, juce::jmin (w, top.getWidth()), juce::jmin (h, top.getHeight()) };
}

} // namespace kobu::multipage
