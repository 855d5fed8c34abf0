#pragma once

#include "ui/laf/PathFactory.h"

namespace kobu
{

/** A button that shows a named icon of a PathFactory.

    It takes an "on" and an "off" shape from the factory (the off shape is the on shape when
    no off name is given), shows the one of its toggle state and tints it with the on or the
    off colour. Setting the toggle state directly leaves the shape as it is until
    refreshShape() or setToggleStateAndRefreshShape() runs; in self-toggle mode every click
    swaps it.
*/
class KobuShapeButton : public juce::ShapeButton,
                        public juce::Button::Listener
{
public:
    KobuShapeButton (const juce::String& name, juce::Button::Listener* listener,
                     const PathFactory& factory, const juce::String& offName = {});

    ~KobuShapeButton() override;

    /** Sets the three colours of the current toggle state. */
    void refreshButtonColours();

    /** Shows the shape of the current toggle state with its colours. */
    virtual void refreshShape();

    /** Sets the toggle state without notifying anyone and shows its shape; does nothing when
        the state is already that one, unless forced.
    */
    void setToggleStateAndRefreshShape (bool shouldBeOn, bool force = false);

    /** Clicks toggle the state and swap the shape. */
    void enableSelfToggle();

    void clicked (const juce::ModifierKeys& modifiers) override;
    using juce::ShapeButton::clicked;

    void buttonClicked (juce::Button*) override                     { refreshShape(); }

    juce::Colour onColour { 0xff90ffb1 };
    juce::Colour offColour { juce::Colours::white };
    juce::Path onShape, offShape;
    juce::ModifierKeys lastClickModifiers;

private:
    void showShapeOfState();

    bool listensToItself = false;

    JUCE_DECLARE_NON_COPYABLE (KobuShapeButton)
};

} // namespace kobu
