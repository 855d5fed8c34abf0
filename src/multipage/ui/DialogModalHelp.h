#pragma once

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "multipage/ui/DialogPageBase.h"
#include "ui/laf/KobuShapeButton.h"

namespace kobu::multipage
{

/** The small popup that shows an element's help text, or the message of its failed check, as
    markdown next to the element, with a close button.

    The element owns it (Dialog::PageBase::setModalHelp() makes and closes it); it is a child of
    the element's top-level window, or of the topmost component above the element, so that it
    may stick out of the element's page. One window shows at most one of them.
*/
class Dialog::PageBase::ModalHelp : public simple_css::FlexboxComponent
{
public:
    ModalHelp (const juce::String& text, PageBase& owner);
    ~ModalHelp() override;

    /** The smallest width of the popup on screen. */
    static constexpr int minimumWidth = 500;

    /** How far the popup overlaps the lower edge of its element. */
    static constexpr int overlap = 6;

    /** Lays the parts out for a popup width by the popup's flex rules and returns the popup
        height they need.
    */
    int layOutForWidth (int width);

    /** The popup's bounds in the coordinates of top for an element's bounds there: centred
        below the element, overlapping its lower edge, kept inside top.
    */
    static juce::Rectangle<int> getPlacement (juce::Rectangle<int> elementArea, juce::Rectangle<int> popupSize,
                                              juce::Rectangle<int> topBounds);

    const juce::String text;
    SimpleMarkdownDisplay display;
    KobuShapeButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalHelp)
};

} // namespace kobu::multipage
