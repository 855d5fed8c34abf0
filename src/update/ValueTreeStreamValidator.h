#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/**
    Checks bytes in JUCE's binary value-tree format before JUCE's reader sees them.

    JUCE's reader trusts the counts in the data: a damaged or hostile count makes it reserve
    gigabytes, loop for billions of steps, or recurse until the stack runs out; and it makes
    strings of texts that are not UTF-8, which read past their own end later. The validator
    walks the bytes exactly as the reader would, without allocating, and refuses data in which
    a count exceeds the bytes that remain, the nesting is deeper than maxDepth, or a text (a
    type or property name, a text value) is not valid UTF-8. Data that passes reads with JUCE's
    reader in time and memory proportional to its size.
*/
struct ValueTreeStreamValidator
{
    /** The deepest nesting of trees and arrays that is accepted. */
    static constexpr int maxDepth = 128;

    /** The most properties a tree may have (JUCE sets them one by one, each after a search of
        those already set).
    */
    static constexpr int maxPropertiesPerTree = 4096;

    /** True when JUCE's reader can read the bytes safely. */
    static bool isSafeToRead (const void* data, size_t numBytes);

    /** True when the bytes are safe to read and hold the whole tree they begin: every text,
        value, property and child that the tree's counts announce lies within the bytes.
        isSafeToRead() also accepts data that is cut off anywhere, which JUCE's reader reads as
        the part before the cut (a smaller tree), as it does a child list that stops before its
        count; here either makes the tree incomplete. Bytes after the tree are not looked at.
    */
    static bool isComplete (const void* data, size_t numBytes);

    /** The tree in the bytes, or an invalid tree when there is none or the bytes are unsafe. */
    static juce::ValueTree readSafely (const void* data, size_t numBytes);

    /** Reads the rest of the stream (at most maxBytes) and then the tree in it, safely. */
    static juce::ValueTree readSafely (juce::InputStream& input, size_t maxBytes = 256 * 1024 * 1024);
};

} // namespace kobu
