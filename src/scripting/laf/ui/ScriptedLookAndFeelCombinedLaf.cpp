/*
 * Chooses, part by part and at each paint, whether a script paint function or the style sheet
 * draws a widget. Most methods ask routesToScript for a function name, then hand the unchanged
 * arguments either to the inherited Laf drawing or to the cssLaf member; some go straight to
 * cssLaf. Both sides are built on the same script object. The factory at the end decides which
 * look-and-feel class a component gets, and it must prepare the component before reading the
 * property trees that the CSS side is built from.
 */
#include "scripting/laf/ui/ScriptedLookAndFeelCombinedLaf.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

// The script object goes to both the base class and the CSS member, so both sides work on the same
// object. The root, widget and trees are needed by the CSS side alone.
ScriptedLookAndFeel::CombinedLaf::CombinedLaf (ScriptedLookAndFeel* object, simple_css::CSSRootComponent* styleSheetRoot,
                                               juce::Component* widget, const juce::ValueTree& dataTree,
                                               const juce::ValueTree& styleSheetProperties)
    : LocalLaf (object),
      cssLaf (object, styleSheetRoot, widget, dataTree, styleSheetProperties)
{
}

ScriptedLookAndFeel::CombinedLaf::~CombinedLaf() = default;

bool ScriptedLookAndFeel::CombinedLaf::routesToScript (const char* functionName)
{
    // The name is looked up anew on every call and nothing is cached. It must match the name the
    // script registered the function under, which is not always the name of the C++ method that
    // asks.
    return functionDefined (juce::Identifier (functionName));
}

//==============================================================================
void ScriptedLookAndFeel::CombinedLaf::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                                      int height, bool isVertical, int thumbStart, int thumbSize,
                                                      bool isMouseOver, bool isMouseDown)
{
    // The qualified Laf:: call bypasses virtual dispatch. A plain drawScrollbar call would land in
    // this override again and recurse without end. The same holds for every Laf:: call below.
    if (routesToScript ("drawScrollbar"))
        Laf::drawScrollbar (g, bar, x, y, width, height, isVertical, thumbStart, thumbSize, isMouseOver, isMouseDown);
    else
        cssLaf.drawScrollbar (g, bar, x, y, width, height, isVertical, thumbStart, thumbSize, isMouseOver, isMouseDown);
}

void ScriptedLookAndFeel::CombinedLaf::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOver,
                                                       bool isButtonDown)
{
    // The order is reversed here: the CSS side tries first and draws the text as part of the test,
    // and a false result hands over to the inherited drawing. Calling it merely to check for a
    // sheet would paint the text.
    if (! cssLaf.drawButtonTextFromCSS (g, b))
        Laf::drawButtonText (g, b, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::CombinedLaf::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver,
                                                         bool isButtonDown)
{
    // Both branches get the same mouse flags, so a script function and a sheet can each show the
    // hover and pressed looks.
    if (routesToScript ("drawToggleButton"))
        Laf::drawToggleButton (g, b, isMouseOver, isButtonDown);
    else
        cssLaf.drawToggleButton (g, b, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::CombinedLaf::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                                        double progress, const juce::String& textToShow)
{
    // routesToScript is not asked here, so registering a script function does not move the
    // progress bar away from the sheet.
    cssLaf.drawProgressBar (g, bar, width, height, progress, textToShow);
}

void ScriptedLookAndFeel::CombinedLaf::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& e)
{
    cssLaf.fillTextEditorBackground (g, width, height, e);
}

void ScriptedLookAndFeel::CombinedLaf::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                           const juce::PopupMenu::Options& options)
{
    // Background, items, section headers, font and item sizes of a popup menu all come from
    // cssLaf, so that the measured sizes fit what is drawn.
    cssLaf.drawPopupMenuBackgroundWithOptions (g, width, height, options);
}

void ScriptedLookAndFeel::CombinedLaf::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                     bool isHighlighted, const juce::PopupMenu::Item& item,
                                                                     const juce::PopupMenu::Options& options)
{
    cssLaf.drawPopupMenuItemWithOptions (g, area, isHighlighted, item, options);
}

void ScriptedLookAndFeel::CombinedLaf::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g,
                                                                              const juce::Rectangle<int>& area,
                                                                              const juce::String& sectionName,
                                                                              const juce::PopupMenu::Options& options)
{
    cssLaf.drawPopupMenuSectionHeaderWithOptions (g, area, sectionName, options);
}

void ScriptedLookAndFeel::CombinedLaf::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                             int standardMenuItemHeight, int& idealWidth,
                                                                             int& idealHeight,
                                                                             const juce::PopupMenu::Options& options)
{
    // The two ideal sizes are references that cssLaf fills in for the caller. Sending this to
    // another look-and-feel than the item drawing could leave rows too small for their styled
    // text.
    cssLaf.getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options);
}

void ScriptedLookAndFeel::CombinedLaf::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                                     int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The script can replace the box itself, but the text on it is still placed by
    // positionComboBoxText below and uses the sheet's popup menu font.
    if (routesToScript ("drawComboBox"))
        Laf::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    else
        cssLaf.drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

void ScriptedLookAndFeel::CombinedLaf::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    cssLaf.positionComboBoxText (box, label);
}

void ScriptedLookAndFeel::CombinedLaf::drawLabel (juce::Graphics& g, juce::Label& label)
{
    cssLaf.drawLabel (g, label);
}

void ScriptedLookAndFeel::CombinedLaf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // A script that defines drawLinearSlider but not drawRotarySlider draws the linear sliders
    // itself and leaves the rotary ones to the sheet, since each name is tested separately.
    if (routesToScript ("drawLinearSlider"))
        Laf::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        cssLaf.drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void ScriptedLookAndFeel::CombinedLaf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                         float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                         juce::Slider& slider)
{
    if (routesToScript ("drawRotarySlider"))
        Laf::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    else
        cssLaf.drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // There is no else branch: without a script function the header background stays unpainted,
    // and the columns are drawn over whatever lies behind. Removing the override would bring back
    // the inherited drawing.
    if (routesToScript ("drawTableHeaderBackground"))
        Laf::drawTableHeaderBackground (g, header);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                              const juce::String& columnName, int columnId, int width,
                                                              int height, bool isMouseOver, bool isMouseDown,
                                                              int columnFlags)
{
    // Columns are routed apart from the background above, so a script may supply either one
    // without the other.
    if (routesToScript ("drawTableHeaderColumn"))
        Laf::drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver, isMouseDown, columnFlags);
    else
        cssLaf.drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver, isMouseDown, columnFlags);
}

void ScriptedLookAndFeel::CombinedLaf::drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int w,
                                                                        int h, bool isVertical, bool isMouseOver,
                                                                        bool isMouseDragging)
{
    cssLaf.drawStretchableLayoutResizerBar (g, bar, w, h, isVertical, isMouseOver, isMouseDragging);
}

//==============================================================================
void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    // Three levels can apply to the browser. With no script function the call goes to cssLaf; if
    // that finds no sheet for the component, it passes the call on to the browser's built-in
    // drawing.
    if (routesToScript ("drawPresetBrowserBackground"))
        Laf::drawPresetBrowserBackground (g, browser);
    else
        cssLaf.drawPresetBrowserBackground (g, browser);
}

void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                                                            juce::Rectangle<int> listArea, const juce::String& emptyText)
{
    // A script function is the way to make use of the column index and list area when a sheet
    // exists, as the CSS drawing ignores both.
    if (routesToScript ("drawPresetBrowserColumnBackground"))
        Laf::drawPresetBrowserColumnBackground (g, column, columnIndex, listArea, emptyText);
    else
        cssLaf.drawPresetBrowserColumnBackground (g, column, columnIndex, listArea, emptyText);
}

void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                                               bool value, bool selected, const juce::String& name,
                                               juce::Rectangle<int> position)
{
    // The CSS side turns the four flags into pseudo-classes; the inherited drawing receives them
    // one by one together with the position.
    if (routesToScript ("drawPresetBrowserTag"))
        Laf::drawPresetBrowserTag (g, tagButton, hover, blinking, value, selected, name, position);
    else
        cssLaf.drawPresetBrowserTag (g, tagButton, hover, blinking, value, selected, name, position);
}

void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog,
                                                           juce::Rectangle<int> area, juce::Rectangle<int> labelArea,
                                                           const juce::String& title, const juce::String& command)
{
    // One function takes over the whole dialog, box, title and text together. Without it, the CSS
    // side styles these three with separate sheets.
    if (routesToScript ("drawPresetBrowserDialog"))
        Laf::drawPresetBrowserDialog (g, dialog, area, labelArea, title, command);
    else
        cssLaf.drawPresetBrowserDialog (g, dialog, area, labelArea, title, command);
}

void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                                                    const juce::String& itemName, juce::Rectangle<int> position,
                                                    bool rowIsSelected, bool deleteMode, bool hover)
{
    // deleteMode has no effect on a row drawn from a sheet, so a look that depends on it needs the
    // script function or the built-in drawing.
    if (routesToScript ("drawPresetBrowserListItem"))
        Laf::drawPresetBrowserListItem (g, list, columnIndex, rowIndex, itemName, position, rowIsSelected, deleteMode, hover);
    else
        cssLaf.drawPresetBrowserListItem (g, list, columnIndex, rowIndex, itemName, position, rowIsSelected, deleteMode, hover);
}

void ScriptedLookAndFeel::CombinedLaf::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area)
{
    // When neither a script function nor a sheet for the editor exists, the call ends in the
    // browser's built-in search bar.
    if (routesToScript ("drawPresetBrowserSearchBar"))
        Laf::drawPresetBrowserSearchBar (g, editor, area);
    else
        cssLaf.drawPresetBrowserSearchBar (g, editor, area);
}

//==============================================================================
void ScriptedLookAndFeel::CombinedLaf::paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width,
                                                                int height)
{
    // The script name differs from the method name: scripts register "drawKeyboardBackground"
    // while the method is paintKeyboardBackground. Testing for the method's own name would miss
    // the script's function.
    if (routesToScript ("drawKeyboardBackground"))
        Laf::paintKeyboardBackground (g, keyboard, width, height);
    else
        cssLaf.paintKeyboardBackground (g, keyboard, width, height);
}

void ScriptedLookAndFeel::CombinedLaf::paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard,
                                                      int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                                                      bool isDown, bool isOver)
{
    // White and black keys are looked up under "drawWhiteNote" and "drawBlackNote", again unlike
    // the method names. A script with just the first draws the white keys and leaves the black
    // ones to the sheet.
    if (routesToScript ("drawWhiteNote"))
        Laf::paintWhiteKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
    else
        cssLaf.paintWhiteKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

void ScriptedLookAndFeel::CombinedLaf::paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard,
                                                      int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                                                      bool isDown, bool isOver)
{
    if (routesToScript ("drawBlackNote"))
        Laf::paintBlackKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
    else
        cssLaf.paintBlackKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

//==============================================================================
// The editors: a part with a paint function of its name is the script's, else the sheet's
// (the table background, which the sheet leaves to scripts, stays empty without one).

void ScriptedLookAndFeel::CombinedLaf::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    // The four slider pack parts are tested one by one, so a script can replace the background and
    // still get the flash overlay, the right-click line and the text popup from the sheet.
    if (routesToScript ("drawSliderPackBackground"))
        Laf::drawSliderPackBackground (g, pack);
    else
        cssLaf.drawSliderPackBackground (g, pack);
}

void ScriptedLookAndFeel::CombinedLaf::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index,
                                                                   juce::Rectangle<int> area, float intensity)
{
    // The index, area and intensity are passed on untouched, so either side decides for itself how
    // the flash fades.
    if (routesToScript ("drawSliderPackFlashOverlay"))
        Laf::drawSliderPackFlashOverlay (g, pack, index, area, intensity);
    else
        cssLaf.drawSliderPackFlashOverlay (g, pack, index, area, intensity);
}

void ScriptedLookAndFeel::CombinedLaf::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line)
{
    if (routesToScript ("drawSliderPackRightClickLine"))
        Laf::drawSliderPackRightClickLine (g, pack, line);
    else
        cssLaf.drawSliderPackRightClickLine (g, pack, line);
}

void ScriptedLookAndFeel::CombinedLaf::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    if (routesToScript ("drawSliderPackTextPopup"))
        Laf::drawSliderPackTextPopup (g, pack, text);
    else
        cssLaf.drawSliderPackTextPopup (g, pack, text);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area,
                                                            double rulerPosition)
{
    // A script background receives the ruler position and may draw something that moves with it;
    // getTableRulerRepaintArea takes this into account.
    if (routesToScript ("drawTableBackground"))
        Laf::drawTableBackground (g, te, area, rulerPosition);
}

void ScriptedLookAndFeel::CombinedLaf::drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p,
                                                      juce::Rectangle<float> area, float lineThickness)
{
    // The path is passed by non-const reference, so the side that draws it is able to change the
    // caller's path.
    if (routesToScript ("drawTablePath"))
        Laf::drawTablePath (g, te, p, area, lineThickness);
    else
        cssLaf.drawTablePath (g, te, p, area, lineThickness);
}

void ScriptedLookAndFeel::CombinedLaf::drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point,
                                                       bool isEdge, bool isHover, bool isDragged)
{
    // Edge, hover and drag states arrive as separate flags on both sides. The curve handles
    // between points have a function name of their own, tested in drawTableMidPoint.
    if (routesToScript ("drawTablePoint"))
        Laf::drawTablePoint (g, te, point, isEdge, isHover, isDragged);
    else
        cssLaf.drawTablePoint (g, te, point, isEdge, isHover, isDragged);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle,
                                                          bool isHover, bool isDragged)
{
    if (routesToScript ("drawTableMidPoint"))
        Laf::drawTableMidPoint (g, te, handle, isHover, isDragged);
    else
        cssLaf.drawTableMidPoint (g, te, handle, isHover, isDragged);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area,
                                                       float lineThickness, double rulerPosition)
{
    // Any change to this routing, or to that of the table background, must be matched in
    // getTableRulerRepaintArea, which tests the same two names.
    if (routesToScript ("drawTableRuler"))
        Laf::drawTableRuler (g, te, area, lineThickness, rulerPosition);
    else
        cssLaf.drawTableRuler (g, te, area, lineThickness, rulerPosition);
}

juce::RectangleList<int> ScriptedLookAndFeel::CombinedLaf::getTableRulerRepaintArea (TableEditor& te, juce::Rectangle<float> area,
                                                                                      float lineThickness, double oldPosition,
                                                                                      double newPosition)
{
    // A script may draw anywhere in the editor when the ruler moves, so the whole editor is
    // repainted; a smaller area could leave old pixels behind. Both functions count because both
    // are given the ruler position. A script with just "drawTablePath" does not trigger this.
    if (routesToScript ("drawTableRuler") || routesToScript ("drawTableBackground"))
        return juce::RectangleList<int> (te.getLocalBounds());

    // Here the sheet draws the ruler and no script background depends on it, so the CSS side can
    // work out the area from the old and new positions.
    return cssLaf.getTableRulerRepaintArea (te, area, lineThickness, oldPosition, newPosition);
}

void ScriptedLookAndFeel::CombinedLaf::drawTableValueLabel (juce::Graphics& g, TableEditor& te, juce::Font f,
                                                            const juce::String& text, juce::Rectangle<int> box)
{
    // The value label bypasses the script test, even when the script draws every other part of the
    // table.
    cssLaf.drawTableValueLabel (g, te, f, text, box);
}

void ScriptedLookAndFeel::CombinedLaf::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                                                                juce::Rectangle<int> lane)
{
    // A script background can lie behind a waveform drawn by the sheet, because drawThumbnailPath
    // does not look for a script function.
    if (routesToScript ("drawThumbnailBackground"))
        Laf::drawThumbnailBackground (g, th, areaIsEnabled, lane);
    else
        cssLaf.drawThumbnailBackground (g, th, areaIsEnabled, lane);
}

void ScriptedLookAndFeel::CombinedLaf::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p)
{
    // The waveform is the display's sheet's, whatever functions the object has.
    cssLaf.drawThumbnailPath (g, th, areaIsEnabled, p);
}

void ScriptedLookAndFeel::CombinedLaf::drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th,
                                                           juce::Rectangle<float> area, int rangeIndex,
                                                           juce::Colour rangeColour, bool rangeEnabled)
{
    // The range index, colour and enabled flag reach both sides, so a script can treat each range
    // differently.
    if (routesToScript ("drawThumbnailRange"))
        Laf::drawThumbnailRange (g, th, area, rangeIndex, rangeColour, rangeEnabled);
    else
        cssLaf.drawThumbnailRange (g, th, area, rangeIndex, rangeColour, rangeEnabled);
}

void ScriptedLookAndFeel::CombinedLaf::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    if (routesToScript ("drawThumbnailRuler"))
        Laf::drawThumbnailRuler (g, th, xPosition);
    else
        cssLaf.drawThumbnailRuler (g, th, xPosition);
}

void ScriptedLookAndFeel::CombinedLaf::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    // Background, path, grid lines and drag handles of the filter graph are four separate choices;
    // a script that defines one of them leaves the other three with the sheet.
    if (routesToScript ("drawFilterBackground"))
        Laf::drawFilterBackground (g, graph);
    else
        cssLaf.drawFilterBackground (g, graph);
}

void ScriptedLookAndFeel::CombinedLaf::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    if (routesToScript ("drawFilterPath"))
        Laf::drawFilterPath (g, graph, p);
    else
        cssLaf.drawFilterPath (g, graph, p);
}

void ScriptedLookAndFeel::CombinedLaf::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    if (routesToScript ("drawFilterGridLines"))
        Laf::drawFilterGridLines (g, graph, p);
    else
        cssLaf.drawFilterGridLines (g, graph, p);
}

void ScriptedLookAndFeel::CombinedLaf::drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                                                             const FilterDragOverlay::HandleState& state,
                                                             juce::Rectangle<float> area)
{
    // The handle state is passed by reference as one object instead of separate flags, and the
    // same object serves either side.
    if (routesToScript ("drawFilterDragHandle"))
        Laf::drawFilterDragHandle (g, overlay, index, state, area);
    else
        cssLaf.drawFilterDragHandle (g, overlay, index, state, area);
}

void ScriptedLookAndFeel::CombinedLaf::drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                                                          juce::Rectangle<float> area)
{
    // The text shown on a thumbnail can be taken over by a script, unlike the waveform of the same
    // display.
    if (routesToScript ("drawThumbnailText"))
        Laf::drawThumbnailText (g, th, text, area);
    else
        cssLaf.drawThumbnailText (g, th, text, area);
}

//==============================================================================
std::shared_ptr<juce::LookAndFeel> ScriptedLookAndFeel::createCombinedLaf (ScriptingApi::Content::ScriptComponent* component,
                                                                          simple_css::CSSRootComponent* styleSheetRoot,
                                                                          juce::Component* widget)
{
    // A null result means that there is no scripted look-and-feel to use; callers must be ready
    // for it.
    if (component == nullptr)
        return nullptr;

    // The cast gives null both when the component has no local look-and-feel object and when the
    // object is of another type, so one check below covers both cases.
    auto* object = dynamic_cast<ScriptedLookAndFeel*> (component->getLocalLookAndFeel().getObject());

    if (object == nullptr)
        return nullptr;

    // CSS drawing needs all three: style sheet code, a root and a widget. If one is missing, the
    // object still gets a LocalLaf, so its script functions keep working without CSS.
    if (object->getStyleSheetCode().isEmpty() || styleSheetRoot == nullptr || widget == nullptr)
        return std::make_unique<LocalLaf> (object);

    // This has to come before the two reads below, so that the trees handed to the look-and-feel
    // are taken from a prepared component.
    component->prepareForStyleSheets();

    const auto dataTree = component->getPropertyValueTree();
    const auto sheetProperties = component->getStyleSheetProperties();

    // The class is picked from what is registered at this moment: with sheet code and at least one
    // function the result is a CombinedLaf, which then tests each function name again at every
    // paint.
    if (object->hasRegisteredFunctions())
        return std::make_unique<CombinedLaf> (object, styleSheetRoot, widget, dataTree, sheetProperties);

    // With sheet code but no functions there is nothing to route, so the CSS look-and-feel is used
    // directly, built from the same arguments.
    return std::make_unique<CSSLaf> (object, styleSheetRoot, widget, dataTree, sheetProperties);
}

} // namespace kobu::ScriptingObjects
