#pragma once

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "scripting/components/dynamic/ui/WrapperBase.h"

namespace kobu::dyncomp
{

/** The markdown display of a text box, named after the node's "id" like every inner component. */
struct NamedMarkdownDisplay : public SimpleMarkdownDisplay
{
    explicit NamedMarkdownDisplay (const juce::String& name)    { setName (name); }
};

/** A markdown text ("TextBox") that takes the height its "text" needs at its width and writes
    that height into its node, so that the parent lays it out at that height. Text that
    arrives while the widget has no size is shown at the first resize that gives it one.
*/
class TextBox : public WrapperBase<NamedMarkdownDisplay>
{
public:
    TextBox (Data::Ptr data, const juce::ValueTree& node);

    void updateValue (const juce::var&) override        {}
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;
    void resized() override;

    bool isWaitingForASize() const noexcept             { return pendingUpdate; }

private:
    void applyText (const juce::String& text);

    bool pendingUpdate = false;

    JUCE_DECLARE_NON_COPYABLE (TextBox)
};

} // namespace kobu::dyncomp
