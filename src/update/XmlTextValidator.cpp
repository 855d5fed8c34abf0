#include "update/XmlTextValidator.h"

#include <limits>

namespace kobu
{

namespace
{
    /** Walks the tags as JUCE's parser would meet them, without parsing: the deepest nesting,
        and whether a processing instruction stands inside an element. Comments, CDATA
        sections, declarations and instructions are skipped whole.
    */
    struct TagWalk
    {
        int deepest = 0;
        bool instructionInside = false;
    };

    TagWalk walkTags (const juce::String& text)
    {
        TagWalk walk;
        auto p = text.getCharPointer();
        int depth = 0;

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (*p == '?' && depth > 0)
                walk.instructionInside = true;

            if (*p == '!' || *p == '?')
            {
                const bool isComment = p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0;
                const bool isCData = p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0;
                const char* terminator = isComment ? "-->" : (isCData ? "]]>" : ">");
                const int index = p.indexOf (juce::CharPointer_ASCII (terminator));

                if (index < 0)
                    break;

                p += index;
                continue;
            }

            if (*p == '/')
            {
                depth = juce::jmax (0, depth - 1);
                continue;
            }

            ++depth;
            walk.deepest = juce::jmax (walk.deepest, depth);

            // A self-closing tag ends before the next "<".
            auto q = p;
            juce::juce_wchar previous = 0;

            while (! q.isEmpty() && *q != '>' && *q != '<')
                previous = q.getAndAdvance();

            if (*q == '>' && previous == '/')
                --depth;

            p = q;
        }

        return walk;
    }

    std::unique_ptr<juce::XmlElement> refuse (juce::Result* result, const juce::String& reason)
    {
        if (result != nullptr)
            *result = juce::Result::fail (reason);

        return nullptr;
    }
}

juce::Result XmlTextValidator::check (const juce::String& text, int maxDepth)
{
    // JUCE's parser returns an element for some cut-off documents, sometimes without an error
    // text. Every complete document ends with ">".
    if (! text.trimEnd().endsWithChar ('>'))
        return juce::Result::fail ("the XML document is cut off");

    const auto walk = walkTags (text);

    if (walk.deepest > maxDepth)
        return juce::Result::fail ("the XML nests deeper than " + juce::String (maxDepth) + " levels");

    if (walk.instructionInside)
        return juce::Result::fail ("the XML has a processing instruction (\"<?\") inside an element");

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> XmlTextValidator::parseSafely (const juce::String& text,
                                                                 juce::Result* result, int maxDepth)
{
    if (auto r = check (text, maxDepth); r.failed())
        return refuse (result, r.getErrorMessage());

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return refuse (result, "it is not XML (" + (document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                                             : juce::String ("no document element")) + ")");

    if (result != nullptr)
        *result = juce::Result::ok();

    return xml;
}

std::unique_ptr<juce::XmlElement> XmlTextValidator::parseSafely (const void* data, size_t numBytes,
                                                                 juce::Result* result, int maxDepth)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || numBytes == 0)
        return refuse (result, "the XML text is empty");

    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return refuse (result, "the XML text is too large");

    // JUCE decodes UTF-16 (with its byte-order mark) itself. Everything else must be
    // well-formed UTF-8: JUCE's string and XML code read a multi-byte sequence whole, so a
    // damaged lead byte near the end would make the parser read past the text.
    const bool utf16 = numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));

    if (! utf16 && ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), (int) numBytes))
        return refuse (result, "the XML text is not valid UTF-8");

    return parseSafely (juce::String::createStringFromData (data, (int) numBytes), result, maxDepth);
}

std::unique_ptr<juce::XmlElement> XmlTextValidator::parseSafely (const juce::File& file,
                                                                 juce::Result* result, int maxDepth)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return refuse (result, "the file " + file.getFullPathName() + " cannot be read");

    return parseSafely (data.getData(), data.getSize(), result, maxDepth);
}

} // namespace kobu
