#pragma once

#include "scripting/graphics/DrawActions.h"
#include "scripting/graphics/RLottieAnimation.h"
#include "ui/widgets/MouseCallbackComponent.h"

#include <optional>

namespace kobu
{

/**
    The component of script panels. It paints one of four things, the first that applies:

    - while it shows a Lottie animation (setAnimation()), the animation's current frame over
      its whole area;
    - when its panel has a paint routine (setUsesPaintRoutine()), the draw actions that its
      handler published last, and nothing else: an opaque panel is filled black first, so
      that the pixels the routine leaves are defined;
    - under a style-sheet look-and-feel (or a scripted one that styles with CSS), when the
      nearest CSS root has a sheet for the panel, that sheet's background (and its "content"
      text when it has one);
    - else a vertical gradient from colour1 to colour2 and a border of borderSize pixels,
      both inset by half the border so that the line stays inside, and by a further 12 pixels
      on a panel shown as a pop-up.

    A panel shown as a pop-up has a close button in its top-right corner.

    @code
    DrawActions::Handler handler;
    BorderPanel panel (&handler);
    panel.setBorder (4.0f, 0.0f);
    panel.setSize (100, 50);       // fills and outlines (2, 2, 96, 46)
    @endcode
*/
class BorderPanel : public MouseCallbackComponent,
                    public juce::SettableTooltipClient,
                    public juce::Button::Listener,
                    public DrawActions::Handler::Listener
{
public:
    explicit BorderPanel (DrawActions::Handler* handler = nullptr);
    ~BorderPanel() override;

    void setColours (juce::Colour first, juce::Colour second, juce::Colour border);
    void setBorder (float newBorderSize, float newBorderRadius);

    /** Shows the close button (pop-up panels). */
    void setIsPopupPanel (bool shouldBePopup);
    bool isPopupPanel() const noexcept                      { return popupPanel; }

    /** Whether the panel has a paint routine (or shows a fixed picture through its draw
        actions): then the draw actions are all it paints.
    */
    void setUsesPaintRoutine (bool shouldUsePaintRoutine);
    bool isUsingPaintRoutine() const noexcept               { return usesPaintRoutine; }

    /** The animation shown instead of everything else (null: none). */
    void setAnimation (RLottieAnimation::Ptr newAnimation);
    RLottieAnimation* getAnimation() const noexcept         { return animation.get(); }

    /** The area that the background and the border are drawn in: the panel reduced by half
        the border size, and by 12 more pixels on every side for a pop-up (never below an
        empty size).
    */
    juce::Rectangle<float> getBorderArea() const;

    /** Called by the close button; hides the panel when empty. */
    std::function<void()> onClose;

    juce::ImageButton& getCloseButton() noexcept            { return closeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Takes the snapshot of the draw actions that the next paint() replays and returns the
        pixels that this replay paints in an opaque colour before anything else (see
        DrawActions::Handler::Iterator::getOpaquelyFilledArea()), in the panel's coordinates:
        all of them for an opaque panel, which is filled black first, and none for a panel
        without a paint routine, which replays nothing.
        A parent may leave them out of what it paints below the panel, since the panel's paint
        covers them whatever lies there; the panel then paints the list that was looked at,
        even if its handler publishes another one meanwhile. A parent that prepares panels
        calls dropPreparedSnapshot() for each after its children have painted, so that a
        panel that was not painted in that pass takes the current list next time.
    */
    juce::RectangleList<int> prepareOpaquelyPaintedArea();

    /** Lets go of the snapshot that prepareOpaquelyPaintedArea() took, if paint() did not use it. */
    void dropPreparedSnapshot()                             { preparedSnapshot.reset(); }

    /** For the paint() of a parent, before it paints what lies below its panels: takes from
        the clip of g the pixels that the parent's visible panels (children of this very class,
        painted as they are: no transform, buffer, effect or transparency of their own) paint in an
        opaque colour first. Nothing is taken where g does not map the parent's whole pixels
        onto whole pixels (a scale or a transform). Call dropPreparedSnapshots() from the
        parent's paintOverChildren().

        @code
        void paint (juce::Graphics& g) override
        {
            BorderPanel::excludeOpaquelyPaintedAreas (g, *this);
            g.fillAll (background);
        }

        void paintOverChildren (juce::Graphics&) override    { BorderPanel::dropPreparedSnapshots (*this); }
        @endcode
    */
    static void excludeOpaquelyPaintedAreas (juce::Graphics& g, juce::Component& parent);

    /** Drops the snapshots that excludeOpaquelyPaintedAreas() prepared for the parent's panels. */
    static void dropPreparedSnapshots (juce::Component& parent);
    void buttonClicked (juce::Button* b) override;
    void newPaintActionsAvailable() override                { repaint(); }

    /** The image of the close button: a white cross in a circle, 48 by 48 pixels. */
    static juce::Image createCloseButtonImage();

    juce::Colour colour1 { 0xffffffff };
    juce::Colour colour2 { 0xffffffff };
    juce::Colour borderColour { 0xff000000 };
    float borderRadius = 0.0f;
    float borderSize = 1.0f;

private:
    bool usesStyleSheet();
    bool paintStyleSheet (juce::Graphics& g);
    void paintPlainBackground (juce::Graphics& g);
    void paintDrawActions (juce::Graphics& g);

    juce::ImageButton closeButton;
    juce::WeakReference<DrawActions::Handler> drawHandler;
    std::optional<DrawActions::Handler::Iterator> preparedSnapshot;

    /** Set while the parent's area is pictured for a layer that draws on the parent: the
        panel's own paint inside that picture draws nothing.
    */
    bool picturingParent = false;
    RLottieAnimation::Ptr animation;
    bool popupPanel = false;
    bool usesPaintRoutine = false;

    JUCE_DECLARE_NON_COPYABLE (BorderPanel)
};

} // namespace kobu
