#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** Reads a stored network ("Network" tree) from outside data and checks it before anything is
    built from it: a network file (XML text or the binary value-tree form), an embedded tree,
    a pasted text.

    The XML is parsed strictly (a parse error, trailing text or a cut-off document is an
    error; its nesting, and a processing instruction inside an element, on which JUCE's
    parser would never return, are checked before the parser sees it); the binary form passes
    kobu::ValueTreeStreamValidator first, which checks every count and size against the bytes
    that are left, and must hold its whole tree (a cut-off one is an error). Then validate()
    checks the tree:

    - the root is a "Network" with an "ID" and exactly one "Node" child;
    - every "Node" has a "FactoryPath"; nodes nest at most maxNodeDepth deep, a network has at
      most maxNodes nodes, a tree at most maxTrees trees;
    - numbers that size or select something are whole numbers in their range: channel counts
      ("CompileChannelAmount", any "...Channel..." number) 1 (0 for properties) to maxChannels,
      other counts ("Num..." properties, "Index" of complex data) up to maxCount;
      "ModulationBlockSize" 0 to 8192;
    - parameter numbers ("MinValue", "MaxValue", "StepSize", "SkewFactor", "Value",
      "DefaultValue") are finite; the skew is above 0 and the step not negative;
    - "EmbeddedData" of tables and slider packs is empty, "-1", or a Base64 text whose stated
      size its characters can hold (never trusted before it is checked).

    Every error is a failed result with a one-line text that names what is wrong (and, from
    readFile(), the file).
*/
struct NetworkFile
{
    static constexpr int maxNodeDepth = 32;
    static constexpr int maxTreeDepth = 2 * maxNodeDepth + 12;
    static constexpr int maxNodes = 4096;
    static constexpr int maxTrees = 100000;
    static constexpr int maxChannels = 16;
    static constexpr int maxCount = 1024;
    static constexpr juce::int64 maxFileSize = 32 * 1024 * 1024;

    /** Reads and checks a network file (XML when its first non-blank byte is "<", else the
        binary form); every error names the file.
    */
    static juce::Result readFile (const juce::File& file, juce::ValueTree& result);

    /** Whether bytes of a network are its XML text (a UTF-8 byte order mark, or "<" as the
        first byte that is not blank) rather than the binary form.
    */
    static bool isXmlData (const void* data, size_t numBytes);

    /** Reads and checks the bytes of a network (XML or binary, as readFile()). */
    static juce::Result readData (const void* data, size_t numBytes, juce::ValueTree& result);

    /** Parses and checks an XML text. */
    static juce::Result readXml (const juce::String& text, juce::ValueTree& result);

    /** Reads and checks the binary value-tree form (JUCE's ValueTree::writeToStream()). */
    static juce::Result readBinary (const void* data, size_t numBytes, juce::ValueTree& result);

    /** Checks a tree (see the class comment); it is not changed. */
    static juce::Result validate (const juce::ValueTree& networkTree);
};

} // namespace vantra
