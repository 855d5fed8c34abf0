#pragma once

#include "ui/css/Renderer.h"
#include "ui/css/Selector.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu::simple_css
{

class CSSRootComponent;

/** Draws JUCE's built-in widgets from the style sheets of a CSS root: every drawing call looks
    up the widget's sheet in the root's collection, reports the widget's pseudo-class state to
    the root's state watcher (so that transitions run) and paints the CSS box and text with a
    Renderer. Without a sheet (or, for buttons, combo boxes and sliders, with a sheet that sets
    nothing to paint) the framework's own drawing is used.

    Sliders and progress bars hand their position to the sheet as the variables "value"
    (0..1, four decimals) and "progress" (a percentage), so that a rule can size a
    pseudo-element with var(--value) or var(--progress).

    The root must outlive the look-and-feel. Message thread only.
*/
class StyleSheetLookAndFeel : public GlobalKobuLookAndFeel
{
public:
    explicit StyleSheetLookAndFeel (CSSRootComponent& rootToUse);
    ~StyleSheetLookAndFeel() override;

    bool areScrollbarButtonsVisible() override                          { return false; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override              { return nullptr; }
    int getMinimumScrollbarThumbSize (juce::ScrollBar& bar) override;
    int getDefaultScrollbarWidth() override                             { return 13; }
    int getScrollbarButtonSize (juce::ScrollBar&) override              { return 0; }

    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& colour, bool isMouseOver,
                               bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool isButtonDown) override;

    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                          const juce::String& textToShow) override;
    bool isProgressBarOpaque (juce::ProgressBar&) override              { return false; }

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& e) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options& options) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override               { return getPopupMenuFont(); }
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override {}

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override {}
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** Paints a text button's caption from its sheet; false (nothing painted) when the button
        is under no CSS root or has no sheet.
    */
    bool drawButtonTextFromCSS (juce::Graphics& g, juce::TextButton& b);

    /** Paints one popup-menu item (or separator) of the "popup-item" rule in the given state. */
    void drawPopupItem (juce::Graphics& g, juce::Rectangle<float> area, int stateFlags, const juce::String& text,
                        bool isSeparator);

    CSSRootComponent& root;

private:
    /** The sheet of a widget when it has a CSS root among its parents, or null. */
    StyleSheet::Ptr getSheetUnderParentRoot (juce::Component& c, bool requirePaintProperties);

    /** The box (and the text, when given) of a widget in its state. */
    void paintWidget (juce::Graphics& g, juce::Component& c, StyleSheet::Ptr sheet, int stateFlags,
                      const juce::String* text, bool forceState);

    void drawSlider (juce::Graphics& g, juce::Slider& slider, double proportion);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleSheetLookAndFeel)
};

} // namespace kobu::simple_css
