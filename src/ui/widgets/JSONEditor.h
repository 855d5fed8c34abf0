#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The watch table's JSON popup: a value as indented JSON text under a title.

    The title is the component's own (setTitle): the popup shows it above the text. The text
    can be selected and copied; it is not written back to the value.
*/
class JSONEditor : public juce::Component
{
public:
    static constexpr int defaultWidth = 500;
    static constexpr int defaultHeight = 500;
    static constexpr int titleHeight = 24;

    explicit JSONEditor (const juce::var& value);

    /** The JSON text shown. */
    juce::String getText() const                    { return editor.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE (JSONEditor)
};

} // namespace kobu
