#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace kobu
{

//==============================================================================
/** A small text builder that keeps short texts inline.

    Up to 63 bytes of text (and the terminating zero) live inside the object; longer texts
    move into a heap block. Copies copy the text. The text is always zero-terminated UTF-8.
*/
class StringBuilder
{
public:
    static constexpr size_t inlineCapacity = 64;

    StringBuilder() noexcept;
    explicit StringBuilder (const char* text);
    ~StringBuilder() = default;

    StringBuilder (const StringBuilder& other);
    StringBuilder& operator= (const StringBuilder& other);

    /** Appends the first numBytes bytes of the text. */
    StringBuilder& append (const char* text, size_t numBytes);

    StringBuilder& operator<< (const char* text);
    StringBuilder& operator<< (const juce::String& text);

    /** Removes the text (a heap block already in use is kept for reuse). */
    void clear() noexcept;

    const char* get() const noexcept              { return text; }
    size_t length() const noexcept                { return numBytes; }
    bool isEmpty() const noexcept                 { return numBytes == 0; }

    /** True when the text has outgrown the inline storage. */
    bool isUsingHeap() const noexcept             { return text != inlineData; }

    juce::String toString() const                 { return juce::String::fromUTF8 (text, (int) numBytes); }

private:
    void ensureCapacity (size_t bytesNeeded);

    char* text;
    size_t capacity = inlineCapacity;
    char inlineData[inlineCapacity];
    juce::HeapBlock<char> heapData;
    size_t numBytes = 0;
};

} // namespace kobu
