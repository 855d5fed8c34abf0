#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vesk
{

/** The code editor's completion popup. The editor opens it while the user types and closes
    it with TextEditor::closeAutocomplete(), which inserts the accepted entry.
*/
class Autocomplete : public juce::Component
{
public:
    /** One placeholder range inside inserted code; its positions move with the edits. */
    struct ParameterSelection : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ParameterSelection>;

        ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex);

        juce::CodeDocument::Position startPosition, endPosition;
        juce::String initialText;
    };

    Autocomplete() = default;
    ~Autocomplete() override = default;

    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colour (0xff333333)); }

    JUCE_DECLARE_NON_COPYABLE (Autocomplete)
};

} // namespace vesk
