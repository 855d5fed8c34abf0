#pragma once

#include "complexdata/ui/AudioDisplayComponent.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"
#include "ui/css/StyleSheetCollection.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/panels/FilterDragOverlay.h"
#include "update/ValueTreePropertyListeners.h"

namespace kobu::ScriptingObjects
{

/**
    The look-and-feel of a widget whose script look-and-feel object carries CSS
    (setInlineStyleSheet / setStyleSheet).

    JUCE's own widgets are drawn by the style-sheet look-and-feel of the content component's
    CSS root; the framework's editors (slider packs, table editors, waveform displays with
    their range edges, keyboards, filter graphs and their band handles) are drawn here from
    the same sheets, each through one painting sequence: find the sheet, make a painter for the
    part, tell the root's state watcher the state, set the variables and paint the box.

    The constructor ties the widget to the object's CSS: the root collection is switched to
    per-component sheets and answers every look-up below the widget from a copy of the
    object's sheets; the widget gets the script component's "id" and "class" as its
    selectors, and the properties of the object's style-sheet property tree and of the
    component's "ComponentStyleSheetProperties" tree as CSS variables. Listeners keep the
    variables, the class and the four colours ("bgColour", "itemColour", "itemColour2",
    "textColour", as "#AARRGGBB") up to date afterwards, on the message thread. A widget for
    which the CSS holds no sheet at construction gets no variables and no listeners.

    The CSS of the object is copied when the instance is made: a later change of the object's
    style sheet reaches the widget only when its wrapper makes a new look-and-feel.

    Message thread only. The content component must outlive the instance.
*/
class ScriptedLookAndFeel::CSSLaf : public simple_css::StyleSheetLookAndFeel,
                                    public PresetBrowserLookAndFeelMethods,
                                    public SliderPack::LookAndFeelMethods,
                                    public TableEditor::LookAndFeelMethods,
                                    public KobuAudioThumbnail::LookAndFeelMethods,
                                    public CustomKeyboardState::LookAndFeelBase,
                                    public FilterGraph::LookAndFeelMethods,
                                    public FilterDragOverlay::LookAndFeelMethods,
                                    public AudioDisplayComponent::SampleArea::AreaEdge::LookAndFeelMethods,
                                    public ScriptedLookAndFeel::LafBase,
                                    public simple_css::StyleSheet::Collection::DataProvider,
                                    public ScriptCreatedComponentWrapper::ValuePopup::StyleSheetLook
{
public:
    /** The style-sheet root (the content component) and the widget must not be null; the
        object may be.
    */
    CSSLaf (ScriptedLookAndFeel* object, simple_css::CSSRootComponent* styleSheetRoot, juce::Component* widget,
            const juce::ValueTree& dataTree, const juce::ValueTree& styleSheetProperties);
    ~CSSLaf() override;

    ScriptedLookAndFeel* get() override;
    juce::LookAndFeel* getStyleSheetLookAndFeel() override          { return this; }

    /** A typeface loaded into the object's main controller under that name, else the
        default font; the url is not used.
    */
    juce::Font loadFont (const juce::String& fontName, const juce::String& url) override;

    /** Nothing can be imported, and no image loaded, by a script's style sheet. */
    juce::String importStyleSheet (const juce::String& url) override;
    juce::Image loadImage (const juce::String& url) override;

    //==============================================================================
    /** Sets the variable to "0x" and the component's own colour of the id as eight
        upper-case hexadecimal digits (alpha first), or to "transparent" when the component
        has no colour of that id set on itself (a parent's colour does not count).
    */
    static void setColourVariable (simple_css::StyleSheet::Ptr sheet, const juce::Identifier& name,
                                   juce::Component& c, int colourId);

    /** Sets the variables "bgColour", "itemColour", "itemColour2" and "textColour" from the
        component's colours 0x400, 0x402, 0x401 and 0x403.
    */
    static void setColourVariables (simple_css::StyleSheet::Ptr sheet, juce::Component& c);

    /** Sets the variable to the path in JUCE's path stream format, as memory-block text
        ("<bytes>.<data>"); a sheet draws it as a shape.
    */
    static void setPathVariable (simple_css::StyleSheet::Ptr sheet, const juce::Path& p, const juce::Identifier& name);

    /** Copies the variables of one sheet into another: all of them into a sheet that has
        none yet, else each one by name, keeping the others of the target.
    */
    static void copyVariables (simple_css::StyleSheet::Ptr source, simple_css::StyleSheet::Ptr target);

    /** Copies the slider pack's variables into the sheet of each of its child components
        that has one.
    */
    static void copySliderPackVariables (simple_css::CSSRootComponent& root, juce::Component& pack);

    /** The box of a text placed in the component's bounds (less the sheet's margin) by the
        sheet's alignment, horizontally centred unless the sheet says otherwise.
    */
    static juce::Rectangle<float> getTextBoxForLabel (simple_css::StyleSheet::Ptr sheet, juce::Component& c,
                                                      const juce::String& text);

    /** Paints the ".playhead" sheet of the component over the area, with the variable
        "playhead" (four decimals) and the colour variables; false when there is no sheet.
    */
    bool drawCSSPlayhead (juce::Graphics& g, juce::Component& c, double position, juce::Rectangle<float> area);

    /** Paints the text with the component's `label` sheet, in a box fitted to the text or
        over the whole component; false when there is no sheet.
    */
    bool drawCSSLabel (juce::Graphics& g, juce::Component& c, juce::Component& lookupComponent,
                       const juce::String& text, bool fitToText);

    /** The texts the handle variables get: "440 Hz", "2.5 kHz" / "+3.5 dB", "-INF dB". */
    static juce::String getFrequencyText (double frequency);
    static juce::String getGainText (double gainDecibels);

    //==============================================================================
    /** The value popup of a widget is drawn by the ".value-popup" rule of the widget's CSS:
        as large as the text needs under the rule (padding and margin included), its box and
        then its text. 0 by 0 when the CSS has no such rule.
    */
    juce::Point<int> getValuePopupSize (juce::Component& widget, const juce::String& text) override;
    void drawValuePopup (juce::Graphics& g, juce::Component& popup, juce::Component& widget, const juce::String& text) override;

    //==============================================================================
    void drawSliderPackBackground (juce::Graphics& g, SliderPack& pack) override;
    /** A slider of a slider pack is drawn by the ".packslider" rule over the slider, with
        "value" (its proportion of the range) and "flash" (its flash) set for it and the
        pack's variables, hovered and active while the mouse is over or presses it in the
        pack; every other slider as a style-sheet slider.
    */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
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

    /** The display's texts (its hint and the file name): the thumbnail's "label" rule, fitted
        to the text; the thumbnail's own text box without the rule.
    */
    void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                            juce::Rectangle<float> area) override;

    /** Ranges over a waveform are drawn by the sheet's edges and box, not here: nothing. */
    void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                             int rangeIndex, juce::Colour rangeColour, bool rangeEnabled) override;

    /** The playback ruler: the thumbnail's ".playhead" sheet over the thumbnail with
        "playhead" = x / width, else the thumbnail's own ruler.
    */
    void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition) override;

    /** A waveform display's range edge: the ".waveformedge" sheet in the edge's state
        (":first-child" for a left edge, ":last-child" for the others), or solid red when the
        CSS has no such rule.
    */
    void drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int w, int h, bool isVertical,
                                          bool isMouseOver, bool isMouseDragging) override;
    using simple_css::StyleSheetLookAndFeel::drawStretchableLayoutResizerBar;

    void paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height) override;
    void paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;
    void paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;

    void drawFilterBackground (juce::Graphics& g, FilterGraph& graph) override;
    void drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;
    void drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;

    void drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                               const FilterDragOverlay::HandleState& state, juce::Rectangle<float> area) override;

    /** The preset browser from its sheets (ScriptedLookAndFeelCSSLafPresetBrowser.cpp): the
        browser, a column, a tag button and the dialog from their own sheets, a row from the
        column's "tr", the tag font from ".tag-button", the dialog's title and text from
        "#modal-title" and "#modal-text"; a search bar with a sheet paints itself. Each part
        without its sheet is drawn as the browser draws it.
    */
    void drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser) override;
    void drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                               juce::Rectangle<int> listArea, const juce::String& emptyText) override;
    juce::Font getTagFont (juce::Component& tagButton) override;
    void drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                  bool value, bool selected, const juce::String& name, juce::Rectangle<int> position) override;
    void drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                              juce::Rectangle<int> labelArea, const juce::String& title, const juce::String& command) override;
    void drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                       const juce::String& itemName, juce::Rectangle<int> position,
                       bool rowIsSelected, bool deleteMode, bool hover) override;
    void drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area) override;

private:
    /** The nearest waveform display above the thumbnail (the thumbnail not counted). */
    static juce::Component* findDisplayOf (juce::Component& thumbnail);

    bool paintKey (const juce::String& className, bool isWhite, const CustomKeyboardState* state,
                   juce::Component* keyboard, int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                   bool isDown, bool isOver);

    /** The component's own sheet painted over its bounds in its one state (no pseudo-class),
        with the text when there is one. False when the component has no sheet.
    */
    bool paintPlainComponentBox (juce::Graphics& g, juce::Component& c, const juce::String& text);

    /** The component sheet painted over the component's bounds in its own state (told to
        the state watcher), after an optional path variable; false without a sheet. With
        spanComponent the path is handed on with the component's corners added, so that the
        sheet scales it to the component's bounds.
    */
    bool paintComponentSheet (juce::Graphics& g, juce::Component& c, const juce::Path* path,
                              const juce::Identifier& pathVariable, bool spanComponent = true);

    static void propertyChanged (juce::Component::SafePointer<juce::Component> c, const juce::Identifier& id,
                                 const juce::var& value);
    static void colourChanged (juce::Component::SafePointer<juce::Component> c, const juce::Identifier& id,
                               const juce::var& value);

    juce::WeakReference<ScriptedLookAndFeel> parent;
    juce::Component::SafePointer<juce::Component> component;
    juce::ValueTree dataTree;
    juce::ValueTree styleSheetProperties;
    valuetree::PropertyListener colourListener;
    valuetree::PropertyListener lafPropertyListener;
    valuetree::PropertyListener styleSheetPropertyListener;

    JUCE_DECLARE_NON_COPYABLE (CSSLaf)
};

} // namespace kobu::ScriptingObjects
