#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The clipboard, encoded value trees and compressed JSON of "Engine".

    - "getClipboardContent" and "copyToClipboard" (text): the system clipboard, through
      DesktopServices (empty, and taking nothing, where no desktop is installed);
    - "decodeBase64ValueTree" (text): the XML text of a value tree given as the text form of
      a memory block of JUCE's binary value-tree format, or as a dictionary-less zstd frame
      of one; "" when nothing can be decoded;
    - "compressJSON" (value): the value as one-line JSON (15 decimals), compressed into one
      zstd frame without a dictionary, as the text form of a memory block;
      "uncompressJSON" (text) reads it back, an empty value when the text is not that.

    Every text is read through the checked Base64 reader (ComplexDataBase64), so that a
    damaged count before the "." gives an empty result instead of a huge allocation; a
    frame may expand to at most maxExpandedSize bytes, and trees are read only when JUCE's
    reader can read them safely.
*/
struct EngineEncodedData
{
    using V = const juce::var&;

    /** The most bytes that a compressed text may expand to (64 MB). */
    static constexpr size_t maxExpandedSize = 64u * 1024u * 1024u;

    static juce::String compressJSON (const juce::var& value);
    static juce::var uncompressJSON (const juce::String& text);
    static juce::String decodeBase64ValueTree (const juce::String& text);

    static juce::var getClipboardContent (ApiClass*);
    static juce::var copyToClipboard (ApiClass*, V text);
    static juce::var decodeBase64ValueTree (ApiClass*, V text);
    static juce::var compressJSON (ApiClass*, V value);
    static juce::var uncompressJSON (ApiClass*, V text);
};

} // namespace kobu::ScriptingApi
