#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "identifiers/KobuColourIds.h"

namespace kobu
{

/** Paints the framework's standard widget box: a vertical gradient of the component's two
    item colours (or the defaults without a component), brighter when pressed, with a 1-pixel
    outline. The gradient points do not follow x and y.
*/
void fillComponentBackground (juce::Graphics& g, int x, int y, int width, int height,
                              juce::Component* component, bool isDown);

/** The root of the framework's own look-and-feels: the dark, flat drawing of popup menus,
    menu bars, combo boxes, tooltips and the property-component layout.

    The alert-window look-and-feel derives from it, the global look-and-feel from that, and
    most panels use one of them or derive their own.
*/
class PopupLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PopupLookAndFeel();
    ~PopupLookAndFeel() override = default;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;

    juce::Font getPopupMenuFont() override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;

    void drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;

    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override    { return true; }

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override                       { return comboBoxFont; }
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The label column is a third of the row, at most 200 pixels; the content ends a square
        of the row's height (plus 2 pixels) before the right edge.
    */
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent& component) override;

    /** The font of combo-box texts; derived classes replace it. */
    juce::Font comboBoxFont;

private:
    static juce::Rectangle<int> getComboBoxTextArea (juce::ComboBox& box);

    JUCE_DECLARE_NON_COPYABLE (PopupLookAndFeel)
};

} // namespace kobu
