#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kobu
{

/**
    Checks XML text from outside (presets, settings, sample maps, network files, a host's
    state) before JUCE's XML parser sees it, and parses what passes.

    JUCE 7.0.5's XmlDocument has three ways to fail on damaged text that its own error
    reporting does not cover: it recurses once per nesting level, so a deeply nested text runs
    the stack out; a processing instruction ("<?x?>") followed by text inside an element makes
    it loop for ever; and it returns an element, sometimes without an error text, for some
    documents that are cut off. Its string code also reads a damaged multi-byte sequence whole,
    past the end of the text. The validator refuses text that is not valid UTF-8 (bytes may
    also be UTF-16 with a byte-order mark, which JUCE decodes itself), that nests deeper than
    the given depth, that has a processing instruction inside an element, or that does not end
    with ">"; then JUCE parses it, and a parse error refuses it too.

    Text that passes parses in time proportional to its length. Every document the framework
    writes passes.
*/
struct XmlTextValidator
{
    /** The deepest nesting of elements accepted unless a caller asks for less. */
    static constexpr int defaultMaxDepth = 256;

    /** Ok when JUCE's parser can be given the text; otherwise says why not. */
    static juce::Result check (const juce::String& text, int maxDepth = defaultMaxDepth);

    /** The document element of the text, or null with the reason in the result. */
    static std::unique_ptr<juce::XmlElement> parseSafely (const juce::String& text,
                                                          juce::Result* result = nullptr,
                                                          int maxDepth = defaultMaxDepth);

    /** The same for bytes: UTF-8 (with or without a byte-order mark) or UTF-16 with its mark. */
    static std::unique_ptr<juce::XmlElement> parseSafely (const void* data, size_t numBytes,
                                                          juce::Result* result = nullptr,
                                                          int maxDepth = defaultMaxDepth);

    /** The same for a file's whole content; a missing or unreadable file gives null. */
    static std::unique_ptr<juce::XmlElement> parseSafely (const juce::File& file,
                                                          juce::Result* result = nullptr,
                                                          int maxDepth = defaultMaxDepth);
};

} // namespace kobu
