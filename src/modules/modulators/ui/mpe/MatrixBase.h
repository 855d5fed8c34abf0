#pragma once

#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/ui/IntensityTextConverter.h"
#include "frontend/controller/ControlledObject.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/StyleSheetCollection.h"
#include "ui/widgets/SliderWithShiftTextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kobu
{

class MainController;
class MatrixModulator;

//==============================================================================
/** The common base of the two editors of the modulation matrix: the table of connections
    (MatrixContent) and the grid of sliders (SliderMatrix).

    It owns the search bar that filters the rows, and defines the header and row bases and the
    intensity slider that both editors build on. Everything is styled through the nearest
    simple_css::CSSRootComponent: the classes give themselves selectors and inline styles and
    leave colours, fonts and icons to its style sheet. Without a root (or a sheet) they fall
    back to fixed sizes and plain drawing.

    Message thread only.
*/
class MatrixBase : public juce::Component,
                   public ControlledObject
{
public:
    //==============================================================================
    /** The caption row: a flex box of the type "th" whose text cells are "td" elements. It
        takes its style sheets once; a sheet whose "display" is "none" hides it for good.
    */
    class HeaderBase : public simple_css::FlexboxComponent
    {
    public:
        HeaderBase();

        void setCSS (simple_css::StyleSheet::Collection& collection) override;

        bool cssApplied = false;
    };

    //==============================================================================
    /** The slider that shows the intensity of one connection: -1 ... 1 (or 0 ... 1 in the
        scale mode), a double click returns it to 0, its text is a percentage unless a row
        gives it the converter of its target.
    */
    class IntensitySlider : public juce::Slider,
                            public SliderWithShiftTextBox
    {
    public:
        explicit IntensitySlider (const juce::Identifier& id);

        /** Brings the slider in line with a connection: with updateRange, the range of the mode
            (0 ... 1 for scale, -1 ... 1 otherwise) and the intensity (0 when not connected or
            not a normal number); always the mode's class (".scaled", ".unipolar",
            ".bipolar") and the ":empty" pseudo-class while not connected.
        */
        static void updateFromConnection (IntensitySlider* slider, bool connected, const juce::ValueTree& connection,
                                          bool updateRange);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;

        int pseudoState = 0;

        /** The mode whose class the slider shows: 0 scale, 1 unipolar, 2 bipolar; 4 for none. */
        int displayedMode = 4;

        ValueToTextConverter textConverter;

        /** True while the user holds the slider down. */
        bool isMouseDown = false;

        /** Called for the modifier click (the right button by default); does nothing unless set. */
        std::function<void (const juce::MouseEvent&)> onModifierClick;
    };

    //==============================================================================
    /** A row of a matrix editor: a flex box of the type "tr" with one or more intensity
        sliders that stand for connections of one target.
    */
    class RowBase : public simple_css::FlexboxComponent,
                    public ControlledObject
    {
    public:
        explicit RowBase (MainController* mc);
        ~RowBase() override;

        void setCSS (simple_css::StyleSheet::Collection& collection) override;

        /** Gives every slider the value-to-text converter of the matrix modulator. */
        virtual void setTargetModulator (MatrixModulator* modulator);

        virtual juce::String getTargetId() const = 0;

        /** Shows the row exactly when it matched; the rows override it. */
        virtual void applySearch (bool matches, const juce::String& searchText);

        virtual int getNumSliders() const = 0;
        virtual IntensitySlider* getSlider (int index) = 0;
        virtual int getSourceIndex (int index) const = 0;
        virtual int getSliderMode (int index) const = 0;

        /** The row's height in pixels when it is laid out without style sheets. */
        virtual int getDefaultHeight() const = 0;

        /** Gives the sliders the converters of the row's target: a matrix modulator's, or
            those of the interface script's controls that carry the target id.
        */
        void updateTarget();

        /** The items of a choice column: "Scale", "Unipolar", "Bipolar" for "Mode";
            "No connection" then the sources ("SourceIndex", "AuxIndex") or the targets
            ("TargetId"); "No connection" alone for any other id.
        */
        juce::StringArray getItemList (const juce::Identifier& columnId);

        bool cssApplied = false;

        /** One converter per intensity slider (each holds its shared intensity converter). */
        std::vector<ValueToTextConverter> intensityConverters;

    protected:
        /** Builds a converter for the slider, keeps it and makes it the slider's text. */
        void installConverter (IntensitySlider& slider, MatrixIds::Helpers::IntensityTextConverter::ConstructData data);
    };

    //==============================================================================
    /** The search field above the rows: typing filters the rows by their target id after
        300 ms without a keystroke; the clear button (shown after an edit that left a text)
        shows every row again.
    */
    class SearchBar : public juce::Label,
                      public juce::Label::Listener,
                      public juce::Timer
    {
    public:
        /** The cross that empties the search. */
        class ClearButton : public juce::Button
        {
        public:
            ClearButton();

            void resized() override;
            void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

            const juce::String pathData;
            juce::Path icon;
        };

        SearchBar();
        ~SearchBar() override;

        /** The height the matrix gives the bar: 32 without a sheet, 0 for "display: none",
            else the height of a line of text under the sheet.
        */
        int getPreferredHeight();

        /** Tells every row of the enclosing matrix whether its target id holds the text
            (ignoring case) and lays the matrix out again.
        */
        void updateSearch (const juce::String& text);

        void resized() override;
        void textEditorTextChanged (juce::TextEditor& editor) override;
        void timerCallback() override;

        // The label's own editor callback stays visible beside the listener's.
        using juce::Label::editorShown;
        void editorShown (juce::Label* label, juce::TextEditor& editor) override;
        void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
        void labelTextChanged (juce::Label*) override {}

        /** Empties the field without keeping an open editor's text and shows every row. */
        void clearSearch();

        static constexpr int searchDelayMilliseconds = 300;

        juce::String searchText;
        ClearButton clearButton;
        const juce::String searchIcon;
    };

    //==============================================================================
    explicit MatrixBase (MainController* mc);
    ~MatrixBase() override;

    /** "TableMatrix" or "SliderMatrix": what the matrix tile stores as its "MatrixStyle". */
    virtual juce::String getMatrixTypeId() const = 0;

    /** Stores the JUCE slider style of the intensity sliders; the matrices apply it. */
    virtual void setSliderStyle (int newStyle);

    /** Gives an intensity slider the style: other styles than the knob lose the text box. */
    static void applySliderStyle (juce::Slider& s, int style);

    /** The area inside the margin and padding that the component's style sheet in the root
        gives it; the whole area without a sheet.
    */
    static juce::Rectangle<int> getAreaInsideMarginAndPadding (simple_css::CSSRootComponent& root, juce::Component& c,
                                                              juce::Rectangle<int> area);

    /** Paints the component's style-sheet background from its CSS root and, when the text is
        not empty, the text over it in the sheet's font; without a root or a sheet nothing.
    */
    static void paintStyledBackground (juce::Component& c, juce::Graphics& g, const juce::String& text);

    /** Stacks the visible rows from the top at the width: a row styled by its sheets takes the
        height of its flex layout, an unstyled one its default height and 10 pixels. No row
        reaches beyond 100,000 pixels in all. Returns the height of the stack.
    */
    template <typename RowType>
    static int stackRows (const juce::OwnedArray<RowType>& rows, int rowWidth)
    {
        int y = 0;
        int budget = 100000;

        for (auto* r : rows)
        {
            if (! r->isVisible())
                continue;

            const auto h = r->cssApplied ? (int) r->calculateLayoutSize ((float) rowWidth) : r->getDefaultHeight() + 10;
            const auto capped = juce::jlimit (0, juce::jmax (0, budget), h);
            r->setBounds (0, y, rowWidth, capped);
            budget -= capped;
            y += h;
        }

        return y;
    }

    /** The knob style, dragged horizontally or vertically. */
    static constexpr int knobStyle = (int) juce::Slider::RotaryHorizontalVerticalDrag;

    int sliderStyle = knobStyle;
    SearchBar searchBar;

protected:
    /** The sheet of the nearest root for this component, or null. */
    simple_css::StyleSheet::Ptr getOwnSheet();

    /** The stored path data of the icons, as the CSS engine reads them. */
    static juce::String createSearchIconData();
    static juce::String createClearIconData();

    JUCE_DECLARE_NON_COPYABLE (MatrixBase)
};

} // namespace kobu
