#pragma once

#include "markdown/MarkdownTextIterator.h"

namespace kobu
{

/** The front matter of a markdown page: the lines of keys and values between a "---" at the
    very start of the text and the next "---".

    @code
    ---
    keywords: First Steps
    summary: How to begin
    tags:
    - intro
    - basics
    ---
    @endcode

    A line with a ":" starts an entry (the key before the first ":", the value after it, both
    trimmed; an empty value adds none), a line that starts with "-" adds its text to the last
    entry. Keys keep their spelling and are compared exactly; a look-up takes the first entry
    of a key.
*/
class MarkdownYamlHeader
{
public:
    struct Entry
    {
        juce::String key;
        juce::StringArray values;
    };

    /** Reads the front matter at the iterator, which stands on its opening "---", and leaves
        it after the closing "---" and its line feed. The entries are replaced before the
        closing line is checked, so that they stay when only that is wrong.

        Throws the error text: "Error at YAML Header parsing: no value" for a "-" line without
        a value, "Error at YAML Header parsing: no item for list" for a "-" line before any key,
        or the iterator's match error when the "---" lines are not followed by line feeds.
    */
    void read (MarkdownTextIterator& iterator);

    /** The front matter at the start of a text (empty when the text has none), as far as it
        could be read. Lines may end in "\r\n" or "\r" as well as in "\n".
    */
    static MarkdownYamlHeader fromText (const juce::String& text);

    /** The first value of the key "keywords", the page's title; empty when there is none. */
    juce::String getTitle() const                           { return getFirstValue ("keywords"); }

    /** The first value of the key; empty when the key is missing or has no values. */
    juce::String getFirstValue (const juce::String& key) const;

    /** The values of the first entry of the key. */
    juce::StringArray getValues (const juce::String& key) const;

    void clear()                                            { items.clearQuick(); }

    juce::Array<Entry> items;
};

} // namespace kobu
