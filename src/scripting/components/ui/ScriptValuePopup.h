#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/ScriptValuePopupProperties.h"

namespace kobu
{

//==============================================================================
/**
    The small floating box that shows a widget's value while the user drags it.

    The wrapper base owns the popup (openValuePopup()) and its closing timer; the concrete
    wrapper decides the text (getValuePopupText()) and the place (getValuePopupLocation()).
    The popup sits in the content component, always on top, refreshes its text every 30 ms
    and resizes only when the text changes. Its look comes from the content component's
    Properties, one object per build of the interface; without one it keeps its empty size
    and draws nothing.

    Message thread only.
*/
class ScriptCreatedComponentWrapper::ValuePopup : public juce::Component,
                                                  private juce::Timer
{
public:
    /** The look of the value popups of one interface (see ScriptValuePopupProperties). */
    using Properties = ScriptValuePopupProperties;

    //==============================================================================
    /** A look-and-feel that draws value popups from its style sheet (a script's CSS look).

        A popup whose widget has such a look asks it first: while the look gives a size above
        0 by 0 for the text, the popup has no drop shadow, takes that size on every refresh and
        lets the look paint it; otherwise it is a plain popup drawn from the Properties.
    */
    struct StyleSheetLook
    {
        virtual ~StyleSheetLook() = default;

        /** The popup's size for the text (0 by 0 when the sheet has no rule for popups). */
        virtual juce::Point<int> getValuePopupSize (juce::Component& widget, const juce::String& text) = 0;

        /** Paints the popup of the widget with the text. */
        virtual void drawValuePopup (juce::Graphics& g, juce::Component& popup, juce::Component& widget, const juce::String& text) = 0;
    };

    //==============================================================================
    /** An empty popup of the wrapper, with its drop shadow. */
    explicit ValuePopup (ScriptCreatedComponentWrapper& parent);
    ~ValuePopup() override;

    /** Takes the wrapper's text; resizes (keeping the position) and repaints when it changed. */
    void refreshText();

    void paint (juce::Graphics& g) override;

    const juce::String& getText() const noexcept                    { return text; }

    bool hasDropShadow() const noexcept                             { return shadow != nullptr; }

    /** True while the widget's style sheet draws the popup. */
    bool isDrawnByStyleSheet() const noexcept                       { return styleSheetDrawn; }

    /** The item, item 2, text and border colours that override the Properties' (the slider
        wrapper sets them when it opens the popup); unset colours keep the Properties' own.
    */
    void setColours (juce::Colour item, juce::Colour item2, juce::Colour textColour, juce::Colour border);

private:
    void timerCallback() override                                   { refreshText(); }

    Properties* getProperties() const;

    /** The widget and its look when that look draws popups from a style sheet. */
    StyleSheetLook* getStyleSheetLook (juce::Component*& widget) const;

    juce::String text;
    ScriptCreatedComponentWrapper& parentWrapper;
    std::unique_ptr<juce::DropShadower> shadow;
    bool hasOwnColours = false;
    bool styleSheetDrawn = false;
    juce::Colour itemColour, itemColour2, textColour, borderColour;

    JUCE_DECLARE_NON_COPYABLE (ValuePopup)
};

} // namespace kobu
