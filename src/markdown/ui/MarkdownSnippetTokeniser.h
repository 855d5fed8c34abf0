#pragma once

#include "markdown/ui/MarkdownParser.h"
#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** The colouring of "snippet" code blocks: a line that starts with "{" (the stored data of a
    snippet) is dimmed, every other character is plain text.
*/
class MarkdownParser::SnippetTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        normal = 0,
        content
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

} // namespace kobu
