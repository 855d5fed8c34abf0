#pragma once

#include "ui/css/CSSRootComponent.h"
#include "modules/modulators/ui/mpe/MatrixBase.h"
#include "ui/widgets/ScrollbarFader.h"
#include "update/ValueTreeChildListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The table editor of the modulation matrix: one row of widgets per connection of the global
    modulator container's matrix data, under a header of column captions and the search bar,
    in a scrolling viewport.

    Rows follow the data tree whoever changes it (the rows themselves, the matrix controller,
    scripts, undo): connections reach the table through a queued child listener, so no row
    exists right after construction. With a target filter, only the connections of that target
    get rows. Without a CSS root the rows lie 58 pixels apart and the table paints nothing.

    @code
    MatrixContent table (mc, {});          // every connection
    MatrixContent filtered (mc, "Filter"); // the connections of "Filter"
    @endcode

    Message thread only.
*/
class MatrixContent : public MatrixBase
{
public:
    class Row;
    class Controller;

    /** The caption row. */
    class Header : public MatrixBase::HeaderBase
    {
    public:
        Header() = default;
        ~Header() override = default;

        /** Adds a caption shown through the CSS "content" of a "td" cell with the id "#id". */
        juce::Component* addColumnLabel (const juce::Identifier& id, const juce::String& caption);
    };

    /** The CSS root meant to host matrix editors. */
    class Parent : public simple_css::CSSRootComponent
    {
    };

    MatrixContent (MainController* mc, const juce::String& targetFilter);
    ~MatrixContent() override;

    juce::String getMatrixTypeId() const override           { return "TableMatrix"; }
    void setSliderStyle (int newStyle) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The callback of the child listener. */
    void onConnectionAddedOrRemoved (juce::ValueTree connection, bool wasAdded);

    /** The matrix properties in column order. */
    static const juce::Array<juce::Identifier>& getPropertyIds();

    int getNumRows() const noexcept                         { return rows.size(); }
    Row* getRow (int index) const noexcept                  { jassert (juce::isPositiveAndBelow (index, rows.size())); return rows.getUnchecked (index); }
    juce::Component& getContent() noexcept                  { return content; }
    Header& getHeader() noexcept                            { return header; }
    juce::Viewport& getViewport() noexcept                  { return viewport; }

    static constexpr int scrollBarThickness = 12;

private:
    ScrollbarFader fader;
    juce::Viewport viewport;
    juce::Component content;
    Header header;
    juce::OwnedArray<Row> rows;
    juce::ValueTree matrixData;
    valuetree::ChildListener childListener;
    juce::String targetFilter;

    JUCE_DECLARE_NON_COPYABLE (MatrixContent)
};

} // namespace kobu
