#pragma once

#include "ui/css/ScopedRenderTargetSetter.h"
#include "ui/css/StateWatcher.h"

namespace kobu::simple_css
{

/** The painter of the CSS engine: made on the stack for one paint of a component (or of one
    of its numbered parts), it draws the CSS box of the element and its pseudo-elements
    (drawBackground()), a text inside the box (renderText()) and an image in the box
    (drawImage()).

    While it lives, its target is the current target of the root's animator, so that every
    value the sheet resolves follows the transitions that run for this target. Each drawing
    call paints the state that the component is in (its hover, active, focus, disabled,
    checked, first- and last-child bits and its "manualPseudoState"), or the forced state.

    @code
    void paint (juce::Graphics& g) override
    {
        if (auto* root = CSSRootComponent::find (this))
            if (auto sheet = root->css.getForComponent (this))
            {
                Renderer r (this, &root->stateWatcher);
                root->stateWatcher.checkChanges ({ this }, sheet, Renderer::getPseudoClassState (this));
                r.drawBackground (g, getLocalBounds().toFloat(), sheet);
                r.renderText (g, getLocalBounds().toFloat(), text, sheet);
            }
    }
    @endcode

    Message thread only.
*/
class Renderer
{
public:
    /** A renderer for a component (or none), with the root's state watcher (for the shadow
        caches; may be null) and the index of the painted part (-1 for the component).
    */
    Renderer (juce::Component* c, StateWatcher* stateWatcherToUse, int subComponentIndex = -1);
    ~Renderer();

    /** The pseudo-class bits of a component: "manualPseudoState", Checked for a toggled
        button, First and Last from "first-child" and "last-child", then Disabled when it or a
        parent is disabled, or else Hover (mouse over it or a child), Active (a button down on
        it) and Focus (it has the keyboard focus). 0 for null.
    */
    static int getPseudoClassState (juce::Component* c);

    /** Sets a colour property as the brush of the graphics: its flat colour or gradient laid
        out in the area, weakened by the sheet's opacity for the key's state. Nothing for a
        null sheet.
    */
    static void setCurrentBrush (juce::Graphics& g, StyleSheet::Ptr ss, juce::Rectangle<float> area,
                                 const PropertyKey& key, juce::Colour defaultColour);

    /** The bits that the drawing calls paint: the component's, or the forced ones. */
    int getStateToPaint() const;

    /** Paints the CSS box of the element (or of a pseudo-element) into the area: unless its
        "display" is "none", the margin is taken off (when applyMargin is set), the transform
        added to the graphics (and left there), and then a url() background image, or drop
        shadows, background, inset shadows and border in this order; for the element, its
        pseudo-elements follow with their "content" texts.
    */
    void drawBackground (juce::Graphics& g, juce::Rectangle<float> area, StyleSheet::Ptr ss,
                         PseudoElementType type = PseudoElementType::None);

    /** Paints a text on one line inside the box's margin and padding (and beside the
        pseudo-elements when truncate is set): its shown form, font, text shadows and colour.
        A justification of 0 takes the sheet's (centred by default).
    */
    void renderText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, StyleSheet::Ptr ss,
                     PseudoElementType type = PseudoElementType::None, int justification = 0, bool truncate = true);

    /** Paints an image in the box by "object-fit" (isContent, for an image component) or
        "background-size" (a box background): cut by the box's outline, with its shadows,
        border, opacity and transform; an image component's pseudo-elements follow.
    */
    void drawImage (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> area, StyleSheet::Ptr ss,
                    bool isContent);

    /** The rectangle of an image of the given size placed in the area by the keyword index of
        "object-fit" / "background-size" (fill, contain, cover, none, scale-down).
    */
    static juce::Rectangle<float> getImageBounds (juce::Rectangle<float> area, int imageWidth, int imageHeight, int fit);

    ScopedRenderTargetSetter scopedSetter;
    bool drawPseudoElements = true;
    bool drawPseudoElementText = true;
    bool applyMargin = true;
    bool forcePseudoClassState = false;
    int pseudoClassState = 0;
    PseudoElementType currentPseudoElement = PseudoElementType::None;
    Animator::RenderTarget target;
    StateWatcher* stateWatcher = nullptr;

private:
    void drawShadows (juce::Graphics& g, const juce::Path& outline, const std::vector<ShadowParameters>& shadows, bool inset);

    JUCE_DECLARE_NON_COPYABLE (Renderer)
};

} // namespace kobu::simple_css
