/*
 * Provides the shared pieces of a modulation matrix view: header, rows with intensity sliders, a
 * search bar and CSS painting helpers. A row resolves its target id to a matrix modulator or a
 * script slider and gives its sliders text converters, so that intensities read in terms of the
 * target. The search bar waits for a pause in typing, then walks the component tree, lets each row
 * show or hide itself and lays the matrix out again. Styling comes from the CSS root above a
 * component, and most painting and measuring code has a fallback for when there is no root or
 * sheet.
 */
#include "modules/modulators/ui/mpe/MatrixBase.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/modulation/Modulation.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/components/ScriptSliderMatrixConnectionBase.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"

#include <cmath>

namespace kobu
{

namespace
{
    /** The text form of a path: its data as a memory block in JUCE's base-64 form. */
    juce::String toPathData (const juce::Path& p)
    {
        juce::MemoryOutputStream out;
        p.writePathToStream (out);
        return out.getMemoryBlock().toBase64Encoding();
    }

    // Reverses toPathData. Text that does not decode, or decodes to nothing, gives an empty path,
    // which callers have to expect.
    juce::Path fromPathData (const juce::String& text)
    {
        juce::Path p;
        juce::MemoryBlock mb;

        if (ComplexDataBase64::decode (text, mb) && mb.getSize() > 0)
            p.loadPathFromData (mb.getData(), mb.getSize());

        return p;
    }

    // Null when the component has no CSS root above it or the root has no sheet for it, so callers
    // need a fallback.
    simple_css::StyleSheet::Ptr sheetOf (juce::Component* c)
    {
        if (auto* root = simple_css::CSSRootComponent::find (c))
            return root->css.getForComponent (c);

        return nullptr;
    }
} // namespace

//==============================================================================
juce::String MatrixBase::createSearchIconData()
{
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 70.0f, 70.0f);
    p.addEllipse (10.0f, 10.0f, 50.0f, 50.0f);
    // Both circles are centred on (35, 35), with radii 35 and 25. Even-odd filling leaves the
    // inner one open and makes a ring of width 10; with non-zero winding the lens would be a solid
    // disc.
    p.setUsingNonZeroWinding (false);

    juce::Path handle;
    handle.addRoundedRectangle (-6.0f, 0.0f, 12.0f, 42.0f, 4.0f);
    // The handle is built hanging down from the origin, turned by 45 degrees towards the lower
    // right and moved to (62, 62), just outside the ring, whose edge on that diagonal is near
    // (59.7, 59.7).
    handle.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi * 0.25f).translated (62.0f, 62.0f));
    p.addPath (handle);
    return toPathData (p);
}

juce::String MatrixBase::createClearIconData()
{
    juce::Path p;
    p.addRoundedRectangle (-5.0f, -50.0f, 10.0f, 100.0f, 3.0f);
    p.addRoundedRectangle (-50.0f, -5.0f, 100.0f, 10.0f, 3.0f);
    // An upright and a level bar, both centred on the origin, form a plus sign; the turn by 45
    // degrees makes it a cross. The path keeps its default non-zero winding, so the overlap in the
    // middle stays filled.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f));
    return toPathData (p);
}

//==============================================================================
MatrixBase::HeaderBase::HeaderBase()
    : FlexboxComponent (simple_css::Selector (simple_css::ElementType::TableHeader))
{
    textElementType = simple_css::ElementType::TableCell;
    simple_css::setInlineStyle (this, "padding: 0px 10px;padding-bottom: 10px;gap: 10px;background:rgba(0,0,0,0.1);"
                                      "border-radius:3px;margin:1px;display:flex;");
}

void MatrixBase::HeaderBase::setCSS (simple_css::StyleSheet::Collection& collection)
{
    // The header is styled once: further calls return here, even with another collection.
    if (cssApplied)
        return;

    // Visibility is settled from the display property before the base class applies the sheet.
    // Without a sheet the visibility stays as it was.
    if (auto sheet = collection.getForComponent (this))
        setVisible (sheet->getPropertyValueString ({ "display", simple_css::PseudoState (0) }) != "none");

    FlexboxComponent::setCSS (collection);
    cssApplied = true;
}

//==============================================================================
MatrixBase::IntensitySlider::IntensitySlider (const juce::Identifier& id)
    : juce::Slider (id.toString()),
      textConverter (ValueToTextConverter::createForMode ("NormalizedPercentage"))
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The full range holds until updateFromConnection narrows it to the connection's mode. The
    // slider's own skew is passed through so that setting a range does not reset it.
    setNormalisableRange ({ -1.0, 1.0, 0.0, getSkewFactor() });
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);

    // The lambda reads textConverter when it is called. RowBase::installConverter later replaces
    // both functions with ones for the row's target.
    textFromValueFunction = [this] (double v) { return textConverter (v); };
    valueFromTextFunction = [this] (const juce::String& t) { return textConverter.textToValue (t); };

    // The callback is looked up at the time of the click, so onModifierClick may be set after
    // construction or left empty.
    contextMenuCallback = [this] (const juce::MouseEvent& e)
    {
        if (onModifierClick)
            onModifierClick (e);
    };
}

// Brings a slider in line with its connection without sending a notification. Properties missing
// from the tree read as 0, so an invalid tree gives mode 0 and intensity 0. Range and value change
// only when updateRange is set; classes and pseudo state are compared with the last ones shown in
// either case.
void MatrixBase::IntensitySlider::updateFromConnection (IntensitySlider* slider, bool connected,
                                                        const juce::ValueTree& connection, bool updateRange)
{
    jassert (slider != nullptr);

    auto value = (double) connection[MatrixIds::Intensity];
    const auto mode = (int) connection[MatrixIds::Mode];
    const auto state = connected ? 0 : (int) simple_css::PseudoClassType::Empty;

    if (updateRange)
    {
        // isnormal rejects NaN, infinities and subnormal numbers, as well as 0 itself, which stays
        // 0. An unconnected slider also rests at 0.
        if (! connected || ! std::isnormal (value))
            value = 0.0;

        // Mode 0 scales and runs from 0 to 1; the other modes run from -1 to 1. The range must
        // come before the value: an intensity of -0.5 would be limited to 0 if the range of mode 0
        // were still in place.
        slider->setNormalisableRange ({ mode != 0 ? -1.0 : 0.0, 1.0, 0.0, slider->getSkewFactor() });
        slider->setValue (value, juce::dontSendNotification);
    }

    bool changed = false;

    if (mode != slider->displayedMode)
    {
        slider->displayedMode = mode;

        static const char* const classes[] = { ".scaled", ".unipolar", ".bipolar" };
        juce::StringArray selectors { ".slider" };

        // The mode is the index into the class list, so mode 2 yields ".slider" and ".bipolar". A
        // mode outside 0 to 2 gets ".slider" alone and does not read past the array.
        if (juce::isPositiveAndBelow (mode, 3))
            selectors.add (classes[mode]);

        // The writer appends nothing of its own: the class list is replaced.
        slider->getProperties().remove (simple_css::ComponentPropertyIds::class_);
        simple_css::setComponentSelectors (slider, selectors);
        changed = true;
    }

    if (state != slider->pseudoState)
    {
        slider->pseudoState = state;
        slider->getProperties().set ("manualPseudoState", state);
        changed = true;
    }

    // Cache clearing and repainting happen only after a real change, which keeps repeated updates
    // cheap. The cached style was made for the old classes or state and has to go before the
    // repaint.
    if (changed)
    {
        if (auto* root = simple_css::CSSRootComponent::find (slider))
            root->css.clearCache (slider);

        slider->repaint();
    }
}

void MatrixBase::IntensitySlider::mouseDown (const juce::MouseEvent& e)
{
    // Modifier actions come first in all four mouse handlers; one that is handled does not reach
    // juce::Slider, so it cannot also start a drag. The two flags mark a double click and a mouse
    // down.
    if (performModifierAction (e, false, true))
        return;

    isMouseDown = true;
    juce::Slider::mouseDown (e);
}

void MatrixBase::IntensitySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (performModifierAction (e, false, false))
        return;

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void MatrixBase::IntensitySlider::mouseUp (const juce::MouseEvent& e)
{
    if (performModifierAction (e, false, false))
        return;

    isMouseDown = false;
    juce::Slider::mouseUp (e);
}

void MatrixBase::IntensitySlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (performModifierAction (e, true, false))
        return;

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
MatrixBase::RowBase::RowBase (MainController* mc)
    : FlexboxComponent (simple_css::Selector (simple_css::ElementType::TableRow)),
      ControlledObject (mc)
{
}

MatrixBase::RowBase::~RowBase()
{
    // The converters go before the sliders they refer to (weakly) and before the row.
    while (! intensityConverters.empty())
        intensityConverters.pop_back();
}

void MatrixBase::RowBase::setCSS (simple_css::StyleSheet::Collection& collection)
{
    // Unlike the header, a row applies a collection on each call, so it can be styled again.
    FlexboxComponent::setCSS (collection);
    cssApplied = true;
}

// The default reaction to a search is to hide the whole row when it does not match; the text
// itself is not used here.
void MatrixBase::RowBase::applySearch (bool matches, const juce::String&)
{
    setVisible (matches);
}

void MatrixBase::RowBase::installConverter (IntensitySlider& slider, MatrixIds::Helpers::IntensityTextConverter::ConstructData data)
{
    // The data is passed by value, so the slider can be filled in here while the caller reuses its
    // own copy for the next one.
    data.slider = &slider;
    auto converter = ValueToTextConverter::createForCustomConverter (new MatrixIds::Helpers::IntensityTextConverter (data));
    intensityConverters.push_back (converter);

    // Each function holds its own copy of the converter, so the slider keeps working when the
    // row's list is emptied before a new target is installed.
    slider.textFromValueFunction = [converter] (double v) { return converter (v); };
    slider.valueFromTextFunction = [converter] (const juce::String& t) { return converter.textToValue (t); };
    // The value has not changed, just the way it is written, so the text has to be refreshed
    // explicitly.
    slider.updateText();
    slider.repaint();
}

// Null leaves the present converters in place. Otherwise the whole set is rebuilt, with target,
// text mode and input range shared by the sliders and the intensity mode set for each one.
void MatrixBase::RowBase::setTargetModulator (MatrixModulator* modulator)
{
    if (modulator == nullptr)
        return;

    MatrixIds::Helpers::IntensityTextConverter::ConstructData data;
    data.modulatedModule = modulator;
    data.targetAttribute = MatrixModulator::Value;
    data.converterModeName = modulator->getTargetData().textMode;
    data.targetRange = modulator->getTargetData().inputRange;

    // The old entries must go first, or the list would grow with each change of target.
    while (! intensityConverters.empty())
        intensityConverters.pop_back();

    // Each slider shows its intensity as its connection's mode says: a scaling one as a
    // percentage, an adding one in the target's unit.
    for (int i = 0; i < getNumSliders(); ++i)
    {
        if (auto* s = getSlider (i))
        {
            data.intensityMode = getSliderMode (i);
            installConverter (*s, data);
        }
    }
}

void MatrixBase::RowBase::updateTarget()
{
    const auto t = getTargetId();
    auto* mc = getMainController();

    if (MatrixIds::Helpers::getTargetState (mc, t) == 1)
    {
        // A matrix modulator may carry a custom target id: look for it by that id too.
        auto* module = ModuleTreeWalk::findById (mc->getMainSynthChain(), t);

        // A module whose own id equals the target but which is no matrix modulator is discarded,
        // and the custom target ids are searched instead. The loop has no early exit, so with
        // several equal ids the last modulator in the tree order is taken.
        if (dynamic_cast<MatrixModulator*> (module) == nullptr)
        {
            module = nullptr;

            for (const auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
                if (auto* m = dynamic_cast<MatrixModulator*> (p.get()); m != nullptr && m->getTargetId() == t)
                    module = m;
        }

        // If neither search finds a matrix modulator, the converters stay as they are.
        if (auto* m = dynamic_cast<MatrixModulator*> (module))
            setTargetModulator (m);

        return;
    }

    // Any other target is a control of the interface script: the controls that carry the id
    // give the converters, each source its own; of several such controls the last one wins.
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;

    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (mc);
    auto* content = script != nullptr ? script->getScriptingContent() : nullptr;

    // Without a script processor or its content there are no controls to look through, and the
    // existing converters remain.
    if (content == nullptr)
        return;

    for (auto* c : content->getComponentsSnapshot())
    {
        auto* s = dynamic_cast<ScriptSlider*> (c);

        if (s == nullptr || s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString() != t)
            continue;

        // Emptying the list for each matching control is what lets the last match win: its
        // converters replace those of the one before.
        while (! intensityConverters.empty())
            intensityConverters.pop_back();

        auto* connection = s->getMatrixConnection();

        for (int i = 0; i < getNumSliders(); ++i)
        {
            auto* slider = getSlider (i);

            if (slider == nullptr)
                continue;

            MatrixIds::Helpers::IntensityTextConverter::ConstructData data;

            // A control without a connection still gets converters, made from default data apart
            // from the slider itself.
            if (connection != nullptr)
            {
                const auto target = connection->getTargetData (getSourceIndex (i));
                data.modulatedModule = target.processor;
                data.targetAttribute = target.index;
                data.converterModeName = target.textMode;
                data.targetRange = target.range.range;
                data.intensityMode = target.mode;
            }

            installConverter (*slider, data);
        }
    }
}

juce::StringArray MatrixBase::RowBase::getItemList (const juce::Identifier& columnId)
{
    // The order is the numeric mode: index 0 is Scale, 1 Unipolar and 2 Bipolar, the same
    // numbering updateFromConnection uses for its ranges and class names.
    if (columnId == MatrixIds::Mode)
        return { "Scale", "Unipolar", "Bipolar" };

    // The remaining lists start with the "no connection" entry, and a column id that is not
    // handled below returns that entry alone.
    juce::StringArray items { MatrixIds::noConnection };

    if (columnId == MatrixIds::SourceIndex || columnId == MatrixIds::AuxIndex)
    {
        MatrixIds::Helpers::fillModSourceList (getMainController(), items);
    }
    else if (columnId == MatrixIds::TargetId)
    {
        juce::StringArray targets;
        MatrixIds::Helpers::fillModTargetList (getMainController(), targets, MatrixIds::Helpers::AllTargets);
        // The entry already stands first in items, so it is removed from the targets to keep it
        // from appearing twice.
        targets.removeString (MatrixIds::noConnection);
        items.addArray (targets);
    }

    return items;
}

//==============================================================================
MatrixBase::SearchBar::ClearButton::ClearButton()
    : juce::Button ("clear"),
      pathData (createClearIconData()),
      icon (fromPathData (pathData))
{
    simple_css::setComponentSelectors (this, { "#clearsearch" });
    simple_css::setInlineStyle (this, "background-image:var(--icon);background-color:#666;margin:5px;");

    onClick = [this]
    {
        // The bar is looked up on each click, so the button does nothing when it is not inside a
        // search bar.
        if (auto* bar = findParentComponentOfClass<SearchBar>())
            bar->clearSearch();
    };
}

void MatrixBase::SearchBar::ClearButton::resized()
{
    const auto pathBounds = icon.getBounds();
    const auto area = getLocalBounds().toFloat().reduced (4.0f);

    const auto finite = [] (juce::Rectangle<float> r)
    {
        return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
    };

    // The icon is transformed in place, so a bad scale would stay in the path and spoil later
    // calls. A button less than 8 pixels wide or high leaves an empty area after the margin of 4
    // and is skipped as well.
    if (! finite (pathBounds) || ! finite (area) || pathBounds.isEmpty() || area.isEmpty())
        return;

    // The scale is worked out from the icon's current bounds, so repeated resizing does not add
    // up: a 32 by 32 button fits it into 24 by 24, whatever size it had before.
    icon.applyTransform (icon.getTransformToScaleToFit (area, true));
}

void MatrixBase::SearchBar::ClearButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (auto* root = simple_css::CSSRootComponent::find (this))
    {
        if (auto sheet = root->css.getForComponent (this))
        {
            // The inline style set in the constructor draws its background image from this
            // variable, so it has to be set before drawBackground.
            sheet->setPropertyVariable ("icon", pathData);
            simple_css::Renderer r (this, &root->stateWatcher);
            root->stateWatcher.checkChanges ({ this }, sheet, r.getStateToPaint());
            r.drawBackground (g, getLocalBounds().toFloat(), sheet);
            return;
        }
    }

    // Without a root or a sheet the path is filled directly, in white at about 50 percent opacity
    // under the mouse and 40 percent otherwise.
    g.setColour (juce::Colour (isMouseOver ? 0x80FFFFFFu : 0x66FFFFFFu));
    g.fillPath (icon);
}

//==============================================================================
MatrixBase::SearchBar::SearchBar()
    : juce::Label ("search", {}),
      searchIcon (createSearchIconData())
{
    // A single click opens the editor, a double click is not needed, and losing the focus keeps
    // the typed text.
    setEditable (true, false, false);
    simple_css::setComponentSelectors (this, { ".search" });
    simple_css::addInlineStyle (this, "color:white;padding:10px;text-align:left;");
    addListener (this);
    setRepaintsOnMouseActivity (true);
    addChildComponent (clearButton);
}

MatrixBase::SearchBar::~SearchBar()
{
    stopTimer();
    removeListener (this);
}

// Gives 32 without a sheet, 0 when the sheet hides the bar, and otherwise the sheet's text height
// for a sample word, cut to a whole number. It also hands the search icon to the sheet, so it does
// more than measure.
int MatrixBase::SearchBar::getPreferredHeight()
{
    auto sheet = sheetOf (this);

    if (sheet == nullptr)
        return 32;

    const auto area = sheet->getPreferredTextBounds ("test", simple_css::PseudoState (0));
    sheet->setPropertyVariable ("icon", searchIcon);

    if (sheet->getPropertyValueString ({ "display", simple_css::PseudoState (0) }) == "none")
        return 0;

    return (int) area.second;
}

// Expects lower-case text, because row ids are lowered before the comparison: "cut" finds a target
// called "Filter Cutoff", while "Cut" passed in directly would find nothing.
void MatrixBase::SearchBar::updateSearch (const juce::String& text)
{
    auto* matrix = findParentComponentOfClass<MatrixBase>();

    if (matrix == nullptr)
        return;

    std::function<void (juce::Component*)> visit = [&] (juce::Component* c)
    {
        if (auto* row = dynamic_cast<RowBase*> (c))
        {
            const auto rowText = row->getTargetId().toLowerCase();
            // An empty search shows all rows, including those without a target. Any other search
            // hides rows whose target id is empty.
            const auto matches = text.isEmpty() || (rowText.isNotEmpty() && rowText.contains (text));
            row->applySearch (matches, text);
        }

        // The walk goes on below rows too, so rows are found at any depth. It is a std::function
        // because the lambda has to call itself.
        for (auto* child : c->getChildren())
            visit (child);
    };

    visit (matrix);
    // Rows have changed their visibility, so the matrix is laid out again even though its size is
    // the same.
    matrix->resized();
}

void MatrixBase::SearchBar::resized()
{
    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (getLocalBounds());

    // The clear button takes a square at the right end: in a bar of 300 by 32 it starts at x 268
    // and is 32 wide.
    const auto s = juce::jmin (getWidth(), getHeight());
    clearButton.setBounds (getWidth() - s, 0, s, getHeight());
}

void MatrixBase::SearchBar::textEditorTextChanged (juce::TextEditor& editor)
{
    searchText = editor.getText().toLowerCase();
    // Each keystroke restarts the countdown, so the tree is searched once typing pauses instead of
    // after each letter.
    startTimer (searchDelayMilliseconds);
}

void MatrixBase::SearchBar::timerCallback()
{
    updateSearch (searchText);
    // A JUCE timer repeats until stopped; this makes the delayed search run once.
    stopTimer();
}

void MatrixBase::SearchBar::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The label creates a new editor for each edit, so class, style and listener have to be set
    // each time one is shown. Sharing the ".search" class gives it the same rules as the label.
    simple_css::setComponentSelectors (&editor, { ".search" });

    auto* root = simple_css::CSSRootComponent::find (this);

    if (root != nullptr)
        root->css.clearCache (&editor);

    editor.addListener (this);
    // The clear button lies over the right end of the editor and is hidden while typing.
    clearButton.setVisible (false);

    if (root != nullptr)
    {
        if (auto sheet = root->css.getForComponent (&editor))
        {
            sheet->setPropertyVariable ("icon", searchIcon);
            sheet->applyToComponent (root, &editor, 0);
        }
    }

    // With the old text selected on focus, typing replaces the previous search.
    editor.setSelectAllWhenFocused (true);
}

void MatrixBase::SearchBar::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
    clearButton.setVisible (getText().isNotEmpty());
}

void MatrixBase::SearchBar::clearSearch()
{
    // The label is emptied first and the editor closed with its contents discarded, so the typed
    // text cannot be written back. The empty search then runs directly, without the typing delay.
    setText ({}, juce::dontSendNotification);
    hideEditor (true);
    updateSearch ({});
    clearButton.setVisible (false);
}

//==============================================================================
MatrixBase::MatrixBase (MainController* mc)
    : ControlledObject (mc)
{
}

MatrixBase::~MatrixBase() = default;

void MatrixBase::setSliderStyle (int newStyle)
{
    // This just stores the style; applySliderStyle is what puts a style on a slider.
    sliderStyle = newStyle;
}

void MatrixBase::applySliderStyle (juce::Slider& s, int style)
{
    // The number is cast unchecked, so it has to be a value of JUCE's SliderStyle enum.
    s.setSliderStyle ((juce::Slider::SliderStyle) style);

    // Styles other than the knob lose their text box and its outline; the knob keeps the text box
    // settings it has.
    if (style != knobStyle)
    {
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
}

juce::Rectangle<int> MatrixBase::getAreaInsideMarginAndPadding (simple_css::CSSRootComponent& root, juce::Component& c,
                                                                 juce::Rectangle<int> area)
{
    if (auto sheet = root.css.getForComponent (&c))
    {
        // The margin is taken off first and the padding from what remains: with 1 pixel of margin
        // and 10 of padding on all sides, 200 by 40 becomes 198 by 38 and then 178 by 18. Without
        // a sheet the area is returned unchanged.
        auto a = sheet->getArea (area.toFloat(), { "margin", simple_css::PseudoState (0) });
        a = sheet->getArea (a, { "padding", simple_css::PseudoState (0) });
        return a.toNearestInt();
    }

    return area;
}

void MatrixBase::paintStyledBackground (juce::Component& c, juce::Graphics& g, const juce::String& text)
{
    auto* root = simple_css::CSSRootComponent::find (&c);

    if (root == nullptr)
        return;

    if (auto sheet = root->css.getForComponent (&c))
    {
        simple_css::Renderer r (&c, &root->stateWatcher);
        // The watcher is told the state about to be painted before the background is drawn, in the
        // same order as in ClearButton::paintButton.
        root->stateWatcher.checkChanges ({ &c }, sheet, r.getStateToPaint());
        r.drawBackground (g, c.getLocalBounds().toFloat(), sheet);

        // Text needs an area of at least one pixel each way; the background is drawn regardless.
        if (text.isNotEmpty() && c.getWidth() >= 1 && c.getHeight() >= 1)
            r.renderText (g, c.getLocalBounds().toFloat(), text, sheet);
    }
}

simple_css::StyleSheet::Ptr MatrixBase::getOwnSheet()
{
    return sheetOf (this);
}

} // namespace kobu
