#pragma once

#include "markdown/MarkdownLayout.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "scripting/components/dynamic/ui/WrapperBase.h"
#include "ui/css/StyleSheet.h"

namespace kobu::dyncomp
{

/** The markdown display of a text box, named after the node's "id" like every inner component. */
struct NamedMarkdownDisplay : public SimpleMarkdownDisplay
{
    explicit NamedMarkdownDisplay (const juce::String& name)    { setName (name); }
};

/** A markdown text ("TextBox", CSS type "p") that takes the height its "text" needs at its
    width and writes that height into its node, so that the parent lays it out at that height.

    Text that arrives while the widget has no size is shown at the first resize that gives it
    one; that resize also takes the display's style from the CSS root above the widget (the
    markdown look of MarkdownLayout::StyleData::fromStyleSheet(), as a dialog's markdown text
    gets it from the same sheets; the sheet's margin and padding are kept around the display
    from then on). Text that always arrives with a size keeps the
    markdown's default style.
*/
class TextBox : public WrapperBase<NamedMarkdownDisplay>
{
public:
    TextBox (Data::Ptr data, const juce::ValueTree& node);

    void updateValue (const juce::var&) override        {}
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;
    void resized() override;

    bool isWaitingForASize() const noexcept             { return pendingUpdate; }

    /** The sheet the display took from the CSS root, or null. */
    simple_css::StyleSheet::Ptr getDisplaySheet() const { return displaySheet; }

private:
    /** Lays the text out and writes the display's height into the node. */
    void applyText (const juce::String& text);

    /** Takes the display's sheet and markdown style from the CSS root above, if any. */
    void takeStyleFromCSS();

    simple_css::StyleSheet::Ptr displaySheet;
    bool pendingUpdate = false;

    JUCE_DECLARE_NON_COPYABLE (TextBox)
};

} // namespace kobu::dyncomp
