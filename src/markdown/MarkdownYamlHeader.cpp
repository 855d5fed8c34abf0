/*
 * Reads front matter in two passes: it first gathers the trimmed lines up to the closing "---",
 * then turns them into entries. Errors leave read() as thrown strings; fromText() catches them and
 * returns the entries made so far.
 */
#include "markdown/MarkdownYamlHeader.h"

namespace kobu
{

void MarkdownYamlHeader::read (MarkdownTextIterator& iterator)
{
    // Skips three characters unchecked; the caller has to make sure that they are the opening
    // "---".
    iterator.advance (3);
    iterator.match ('\n');

    juce::StringArray lines;

    while (! iterator.isAtEnd() && ! iterator.startsWith ("---"))
    {
        const auto line = iterator.readLine().trim();

        // A blank line ends the gathering too; the matches below then throw unless "---" or the
        // end of the text follows.
        if (line.isEmpty())
            break;

        lines.add (line);
    }

    items.clearQuick();

    for (const auto& line : lines)
    {
        if (line.containsChar (':') && ! line.trim().startsWithChar ('-'))
        {
            Entry e;
            e.key = line.upToFirstOccurrenceOf (":", false, false).trim();

            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

            if (value.isNotEmpty())
                e.values.add (value);

            items.add (std::move (e));
        }
        else
        {
            // A line such as "- a: b" also comes here and gives the value "a: b". A line without
            // ":" and "-" gives an empty value and throws.
            const auto value = line.fromFirstOccurrenceOf ("-", false, false).trim();

            if (value.isEmpty())
                throw juce::String ("Error at YAML Header parsing: no value");

            if (items.isEmpty())
                throw juce::String ("Error at YAML Header parsing: no item for list");

            items.getReference (items.size() - 1).values.add (value);
        }
    }

    iterator.match ('-');
    iterator.match ('-');
    iterator.match ('-');
    iterator.match ('\n');
}

MarkdownYamlHeader MarkdownYamlHeader::fromText (const juce::String& text)
{
    MarkdownYamlHeader header;

    if (text.startsWith ("---"))
    {
        // Lines may end in "\r\n" (or a lone "\r"): read as "\n".
        const auto lines = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
        MarkdownTextIterator iterator (lines);

        try
        {
            header.read (iterator);
        }
        catch (const juce::String&)
        {
            // What was read before the error stays.
        }
    }

    return header;
}

juce::String MarkdownYamlHeader::getFirstValue (const juce::String& key) const
{
    // An index past the end of a StringArray gives an empty string, so a missing key needs no
    // check.
    return getValues (key)[0];
}

juce::StringArray MarkdownYamlHeader::getValues (const juce::String& key) const
{
    for (const auto& e : items)
        if (e.key == key)
            return e.values;

    return {};
}

} // namespace kobu
