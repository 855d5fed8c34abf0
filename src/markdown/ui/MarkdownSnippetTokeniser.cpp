/*
 * Reads one character per call as plain text, except that a "{" takes the rest of its line with
 * it.
 */
#include "markdown/ui/MarkdownSnippetTokeniser.h"

namespace kobu
{

//==============================================================================
int MarkdownParser::SnippetTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    if (source.nextChar() == '{')
    {
        source.skipToEndOfLine();
        return content;
    }

    return normal;
}

// Token numbers index this list, so the entries must stay in the order of TokenType.
juce::CodeEditorComponent::ColourScheme MarkdownParser::SnippetTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("normal", juce::Colour (0xffaaaaaa));
    scheme.set ("content", juce::Colour (0xff555555));
    return scheme;
}

} // namespace kobu
