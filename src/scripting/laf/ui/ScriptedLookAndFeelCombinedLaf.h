#pragma once

#include "scripting/laf/ui/ScriptedLookAndFeelCSSLaf.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"

namespace kobu::ScriptingObjects
{

/**
    The look-and-feel of a widget whose script look-and-feel object has both CSS and paint
    functions: each drawing method that a script can take over ("drawToggleButton",
    "drawComboBox", "drawRotarySlider", "drawTablePath" ...) is drawn by the script function
    of its name when the object has one at the moment of the call, and by the CSS member
    otherwise. Scroll-bar buttons, progress bars, text editors, popup menus, labels, combo-box
    texts, resizer bars, the waveform of a thumbnail and the editors' texts are always the
    style sheet's; button texts are the style sheet's wherever a sheet applies to the button.

    Every other method is LocalLaf's (the script function, else the framework's drawing); in
    particular the default scroll-bar width is the framework's 18, not the CSS member's 13.
    The editors (slider packs, tables, thumbnails, filter graphs) follow the same rule, part by
    part; the parts that the style sheet leaves to scripts (the table background) stay empty
    without a function.

    No decision is stored: registering a function on the object takes effect at the next
    paint; once the object is gone every routed method takes the style sheet.

    Message thread only.
*/
class ScriptedLookAndFeel::CombinedLaf : public ScriptedLookAndFeel::LocalLaf,
                                         public AudioDisplayComponent::SampleArea::AreaEdge::LookAndFeelMethods
{
public:
    /** As CSSLaf's constructor; the object must not be null. */
    CombinedLaf (ScriptedLookAndFeel* object, simple_css::CSSRootComponent* styleSheetRoot, juce::Component* widget,
                 const juce::ValueTree& dataTree, const juce::ValueTree& styleSheetProperties);
    ~CombinedLaf() override;

    juce::LookAndFeel* getStyleSheetLookAndFeel() override              { return &cssLaf; }
    CSSLaf& getCSSLookAndFeel() noexcept                                { return cssLaf; }

    //==============================================================================
    bool areScrollbarButtonsVisible() override                          { return cssLaf.areScrollbarButtonsVisible(); }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    juce::ImageEffectFilter* getScrollbarEffect() override              { return nullptr; }
    int getMinimumScrollbarThumbSize (juce::ScrollBar& bar) override    { return cssLaf.getMinimumScrollbarThumbSize (bar); }
    int getScrollbarButtonSize (juce::ScrollBar&) override              { return 0; }
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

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
    juce::Font getPopupMenuFont() override                              { return cssLaf.getPopupMenuFont(); }
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override               { return getPopupMenuFont(); }
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override {}

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override               { return cssLaf.getLabelFont (label); }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int w, int h, bool isVertical,
                                          bool isMouseOver, bool isMouseDragging) override;
    using LocalLaf::drawStretchableLayoutResizerBar;

    //==============================================================================
    void paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height) override;
    void paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;
    void paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;

    /** The preset browser: a part whose paint function the object defines is drawn by it,
        the others by the sheets; the tag font always comes from the sheets.
    */
    void drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser) override;
    void drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                               juce::Rectangle<int> listArea, const juce::String& emptyText) override;
    juce::Font getTagFont (juce::Component& tagButton) override            { return cssLaf.getTagFont (tagButton); }
    void drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                  bool value, bool selected, const juce::String& name, juce::Rectangle<int> position) override;
    void drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                              juce::Rectangle<int> labelArea, const juce::String& title, const juce::String& command) override;
    void drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                       const juce::String& itemName, juce::Rectangle<int> position,
                       bool rowIsSelected, bool deleteMode, bool hover) override;
    void drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area) override;

    void drawSliderPackBackground (juce::Graphics& g, SliderPack& pack) override;
    void drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> area,
                                     float intensity) override;
    void drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line) override;
    void drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text) override;

    void drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, double rulerPosition) override;
    void drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p, juce::Rectangle<float> area,
                        float lineThickness) override;
    void drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point, bool isEdge, bool isHover,
                         bool isDragged) override;
    void drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle, bool isHover,
                            bool isDragged) override;
    void drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, float lineThickness,
                         double rulerPosition) override;
    juce::RectangleList<int> getTableRulerRepaintArea (TableEditor& te, juce::Rectangle<float> area, float lineThickness,
                                                       double oldPosition, double newPosition) override;
    void drawTableValueLabel (juce::Graphics& g, TableEditor& te, juce::Font f, const juce::String& text,
                              juce::Rectangle<int> box) override;

    void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane) override;
    void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                            const juce::Path& p) override;
    void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                             int rangeIndex, juce::Colour rangeColour, bool rangeEnabled) override;
    void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition) override;
    void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                            juce::Rectangle<float> area) override;

    void drawFilterBackground (juce::Graphics& g, FilterGraph& graph) override;
    void drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;
    void drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;
    void drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                               const FilterDragOverlay::HandleState& state, juce::Rectangle<float> area) override;

private:
    /** True when the object has a callable paint function of that name now. */
    bool routesToScript (const char* functionName);

    CSSLaf cssLaf;

    JUCE_DECLARE_NON_COPYABLE (CombinedLaf)
};

} // namespace kobu::ScriptingObjects
