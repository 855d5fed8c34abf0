#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/KobuShapeButton.h"

#include <memory>

namespace kobu
{

/** A popup over the root floating tile that shows a component (its content) next to a point
    of another component (the attached component): a value popup, an editor opened from a
    panel, a help text.

    The popup draws nothing itself: the user sees the content, a round close button in the
    top-right corner and, when the content has a name, a move button in a 22-pixel title line
    above it. The popup follows its attached component while it is attached; the move button
    detaches it (the tile keeps it in its list of detached popups), after which the user drags
    it around and it stays when other popups are shown. Closing (the close button, Escape, the
    attached component going away) always goes through updatePosition(), and the tile then
    deletes the popup with its content.

    With the content's width cw and height ch the popup is (cw + 40) x (ch + t + 40), t the
    title height, and the content sits at (20, 20 + t). The root tile creates, places, replaces
    and closes popups (FloatingTile::showComponentInPopup()).
*/
class FloatingTilePopup : public juce::Component,
                          private juce::Button::Listener,
                          private juce::ComponentListener
{
public:
    /** Colour ids that the tile sets: the background of a tile shown in a popup and the item
        colour.
    */
    enum ColourIds
    {
        backgroundColourId = 0,
        itemColourId = 0x1001700
    };

    /** The round close button of the popup. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();

        void resized() override;
        void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    private:
        juce::Path crossPath;
    };

    /** The icons of the popup: the move icon for every name. */
    class Factory : public PathFactory
    {
    public:
        juce::Path createPath (const juce::String& id) const override;
    };

    /** Takes the content (owned); the attached component may be null. */
    FloatingTilePopup (std::unique_ptr<juce::Component> content, juce::Component* attachedComponent,
                       juce::Point<int> attachPoint);

    ~FloatingTilePopup() override;

    /** Places the popup next to its attached component; closes it when that is gone. */
    void updatePosition();

    /** 22 when the content's name holds something other than white space, else 0. */
    int getTitleHeight() const;

    juce::Component* getContent() const noexcept                     { return content.get(); }
    juce::Component* getAttachedComponent() const noexcept           { return attachedComponent.getComponent(); }
    juce::Point<int> getAttachPoint() const noexcept                 { return attachPoint; }

    /** Detached (by the move button) or attached. */
    bool isDetached() const noexcept                                 { return moveButton.getToggleState(); }

    /** What the close button does: drops the attached component and lets the tile close the
        popup (which deletes it).
    */
    void closeByUser();

    juce::Button& getCloseButton() noexcept                          { return closeButton; }
    KobuShapeButton& getMoveButton() noexcept                        { return moveButton; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override                            {}
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* b) override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& c) override;

    /** (cw + 40) x (ch + t + 40), none below 0. */
    juce::Point<int> getFullSize() const;

    bool dragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    Factory iconFactory;
    juce::Component::SafePointer<juce::Component> attachedComponent;
    juce::Point<int> attachPoint;
    std::unique_ptr<juce::Component> content;
    CloseButton closeButton;
    KobuShapeButton moveButton;

    JUCE_DECLARE_NON_COPYABLE (FloatingTilePopup)
};

} // namespace kobu
