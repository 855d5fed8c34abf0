#pragma once

#include "markdown/ui/MarkdownRenderer.h"

namespace kobu
{

/** A small "?" button beside another component (its owner) that shows a markdown help text in
    a call-out box pointing at it.

    It follows its owner: it moves with it, shows and hides with it and deletes itself when the
    owner is deleted. A second click, or a click into the popup, closes the popup. Popups open
    only inside a TopLevelWindowWithOptionalOpenGL; help taller than 700 pixels scrolls.

    @code
    auto* help = new MarkdownHelpButton (&knob);   // deletes itself with the knob
    help->setHelpText ("# Gain\n\nThe output level.");
    @endcode
*/
class MarkdownHelpButton : public juce::ShapeButton,
                           private juce::Button::Listener,
                           private juce::ComponentListener
{
public:
    /** Where the button sits relative to its owner. */
    enum Placement
    {
        Centred = 0,
        LeftEdge,
        RightEdge,
        TopRight,
        Left,
        FromProperties      ///< the owner's "helpOffsetX" and "helpOffsetY" properties
    };

    /** Makes the button for the owner and adds it to the owner's parent when it has one. */
    explicit MarkdownHelpButton (juce::Component* ownerToFollow, int placementToUse = TopRight);
    ~MarkdownHelpButton() override;

    /** A button for the component with the help text that the caller owns.

        Unlike a button made with new, it does not delete itself with the component: when the
        component goes, the button leaves the component's parent and hides, and lives on until
        the caller lets go of it. (A button that deleted itself would leave the caller's pointer
        dangling, and the caller would delete it a second time.)
    */
    static std::unique_ptr<MarkdownHelpButton> createAndAttachToComponent (juce::Component* componentToAttachTo,
                                                                          const juce::String& markdownText);

    void setHelpText (const juce::String& markdownText);

    /** The component the button follows; null once it has been deleted. */
    juce::Component* getOwner() const noexcept          { return owner.getComponent(); }

    /** The popup that is open, or null. */
    juce::Component* getCurrentPopup() const noexcept   { return currentPopup.getComponent(); }

    /** The help in the popup: the renderer's elements on a dark grey box. */
    class MarkdownHelp : public juce::Component
    {
    public:
        explicit MarkdownHelp (MarkdownRenderer* r);

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

        juce::WeakReference<MarkdownRenderer> renderer;
    };

    /** The content a help text of that height opens in: the help alone, or a 700-pixel-high
        viewport for a taller one.
    */
    static std::unique_ptr<juce::Component> createPopupContent (MarkdownRenderer* r, int popupWidth);

    MarkdownLayout::StyleData styleData;
    bool ignoreKeyboardFocus = false;
    int popupWidth = 400;

    static constexpr int maxPopupHeight = 700;

private:
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    static juce::Path createQuestionMark();

    juce::Component::SafePointer<juce::Component> currentPopup;
    std::unique_ptr<MarkdownRenderer> renderer;
    juce::Component::SafePointer<juce::Component> owner;
    int placement = TopRight;
    bool deletesItselfWithOwner = true;
};

} // namespace kobu
