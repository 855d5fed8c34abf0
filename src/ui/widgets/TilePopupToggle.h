#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

//==============================================================================
/**
    The floating-tile popup that a clickable widget opens from a layout of its own: a toggle
    button or a script panel given popup data by its script.

    The layout (a floating-tile JSON object) is shown in a popup of the root tile that holds
    the widget, at the area's size and pointing at the area's position relative to the widget;
    the next toggle() closes it again. Data that is not an object opens nothing, and neither
    does a widget that sits inside a popup itself or outside any tile.

    Message thread only.
*/
class TilePopupToggle
{
public:
    TilePopupToggle() = default;

    /** The layout and the popup's area (position relative to the widget, and size). */
    void setPopupData (const juce::var& layoutData, juce::Rectangle<int> area);

    bool hasPopupData() const                                   { return popupData.isObject(); }
    const juce::var& getPopupData() const noexcept              { return popupData; }
    juce::Rectangle<int> getPopupArea() const noexcept          { return popupArea; }

    /** Opens the popup for the widget, or closes it when the one it opened last is still
        shown; false when nothing could be opened.
    */
    bool toggle (juce::Component& widget, MainController* mc);

    /** The popup opened last, while it is shown. */
    juce::Component* getOpenPopup() const noexcept              { return openPopup.getComponent(); }

private:
    juce::var popupData;
    juce::Rectangle<int> popupArea;
    juce::Component::SafePointer<juce::Component> openPopup;

    JUCE_DECLARE_NON_COPYABLE (TilePopupToggle)
};

} // namespace kobu
