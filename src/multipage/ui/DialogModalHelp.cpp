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

    // Placed by resized(): the popup's own sheet draws only its box.
    addAndMakeVisible (display);
    addAndMakeVisible (closeButton);
}

Dialog::PageBase::ModalHelp::~ModalHelp() = default;

int Dialog::PageBase::ModalHelp::layOutForWidth (int width)
{
    display.setSize (juce::jmax (1, width - 2 * padding - closeSize - padding), 1);
    display.setText (text);
    return juce::jmax (closeSize, display.getHeight()) + 2 * padding;
}

void Dialog::PageBase::ModalHelp::resized()
{
    auto area = getLocalBounds().reduced (padding);
    const auto closeArea = area.removeFromRight (closeSize).removeFromTop (closeSize);

    // A sheet that places the close button itself ("position: absolute") puts it where it says.
    if (auto sheet = getChildSheet (&closeButton); sheet != nullptr && sheet->getPositionType (simple_css::PseudoState (0)) == 2)
        closeButton.setBounds (sheet->getBounds (getLocalBounds().toFloat(), simple_css::PseudoState (0)).toNearestInt());
    else
        closeButton.setBounds (closeArea);
    area.removeFromRight (padding);
    display.setBounds (area.withHeight (juce::jmin (area.getHeight(), juce::jmax (1, display.getHeight()))));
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
