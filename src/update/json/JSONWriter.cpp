/*
 * Turns a juce::var tree into JSON text by recursion: write() builds a Writer around the stream,
 * and writeValue() picks a form by the kind of value and calls itself for elements and property
 * values. Text goes straight to the stream once checkRoomFor() has measured it against a fixed end
 * position. Too much depth or length is thrown as an empty struct from wherever it is found, and
 * write() turns it into a failed result; what was written up to then stays in the stream.
 */
#include "update/json/JSONWriter.h"

#include <cmath>
#include <cstring>

namespace kobu
{

/** One run of the writer: the stream, the layout and the position the text may not pass. */
struct JSONWriter::Writer
{
    juce::OutputStream& out;
    bool allOnOneLine;
    int decimals;
    juce::int64 end;   // negative: no limit

    static constexpr int indentStep = 2;

    /** Throws when writing that many more bytes would pass the end. */
    void checkRoomFor (juce::int64 numBytes) const
    {
        // Reaching the end exactly is allowed: with end 10 and position 8, two more bytes pass and
        // three throw.
        if (end >= 0 && out.getPosition() + numBytes > end)
            throw LengthExceeded();
    }

    void writeNewLine (int indent)
    {
        if (allOnOneLine)
            return;

        // Two bytes for the line break, the rest for the spaces.
        checkRoomFor (indent + 2);
        out << juce::newLine;
        out.writeRepeatedByte (' ', (size_t) indent);
    }

    // runStart is the first byte not yet written. For the text a"b the first check asks for 5
    // bytes; then a and the two-byte escape go out, runStart becomes 2, and the second check asks
    // for 2 more, b and the closing quote.
    void writeString (const juce::String& s)
    {
        const auto* bytes = s.toRawUTF8();
        const auto numBytes = std::strlen (bytes);

        // Runs of bytes that need no escape are written as they are. Escapes make the text
        // longer than its bytes: after each one the room for the rest is checked again.
        checkRoomFor ((juce::int64) numBytes + 2);
        out << '"';

        size_t runStart = 0;

        for (size_t i = 0; i < numBytes; ++i)
        {
            // Unsigned, so that the bytes of multi-byte UTF-8 characters count as 128 and up and
            // are copied; as negative chars they would be taken for control characters.
            const auto c = (unsigned char) bytes[i];

            if (c >= 32 && c != '"' && c != '\\')
                continue;

            out.write (bytes + runStart, i - runStart);
            runStart = i + 1;

            switch (c)
            {
                case '"':   out << "\\\""; break;
                case '\\':  out << "\\\\"; break;
                case '\n':  out << "\\n"; break;
                case '\r':  out << "\\r"; break;
                case '\t':  out << "\\t"; break;
                case '\b':  out << "\\b"; break;
                case '\f':  out << "\\f"; break;
                default:    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4); break;
            }

            checkRoomFor ((juce::int64) (numBytes - runStart) + 1);
        }

        out.write (bytes + runStart, numBytes - runStart);
        out << '"';
    }

    void writeText (const juce::String& text)
    {
        checkRoomFor ((juce::int64) text.getNumBytesAsUTF8());
        out << text;
    }

    void writeText (const char* text)
    {
        const auto numBytes = std::strlen (text);
        checkRoomFor ((juce::int64) numBytes);
        out.write (text, numBytes);
    }

    void writeValue (const juce::var& v, int indent, int depth)
    {
        // The outermost value has depth 0 and each array or object adds one, so a value at depth
        // 256 is still written.
        if (depth > maxDepth)
            throw DepthExceeded();

        if (v.isString())
        {
            writeString (v.toString());
        }
        else if (v.isBool())
        {
            writeText ((bool) v ? "true" : "false");
        }
        else if (v.isInt() || v.isInt64())
        {
            writeText (juce::String ((juce::int64) v));
        }
        else if (v.isDouble())
        {
            const auto d = (double) v;

            // JUCE's own form, which always has a point or an exponent ("3.0", "1.0e40"), so
            // that the text reads back as a double and not as an integer.
            if (std::isfinite (d))
                writeText (juce::var (d).toString());
            else
                writeText ("null");
        }
        else if (auto* array = v.getArray())
        {
            writeText ("[");

            for (int i = 0; i < array->size(); ++i)
            {
                if (i > 0)
                    writeText (allOnOneLine ? ", " : ",");

                writeNewLine (indent + indentStep);
                writeValue (array->getReference (i), indent + indentStep, depth + 1);
            }

            // An empty array stays [] without a line break; otherwise the closing bracket returns
            // to the column of the line that opened it.
            if (! array->isEmpty())
                writeNewLine (indent);

            writeText ("]");
        }
        else if (auto* converter = dynamic_cast<juce::ObjectWithJSONConverter*> (v.getObject()))
        {
            // Tested before the dynamic object, since an object can be both and its own form has
            // to win. It writes to the stream directly, so its length can be compared with the end
            // only afterwards.
            converter->writeAsJSON (out, indent, allOnOneLine, decimals);
            checkRoomFor (0);
        }
        else if (auto* o = v.getDynamicObject())
        {
            const auto& properties = o->getProperties();
            writeText ("{");

            for (int i = 0; i < properties.size(); ++i)
            {
                if (i > 0)
                    writeText (allOnOneLine ? ", " : ",");

                writeNewLine (indent + indentStep);
                writeString (properties.getName (i).toString());
                writeText (": ");
                writeValue (properties.getValueAt (i), indent + indentStep, depth + 1);
            }

            if (properties.size() > 0)
                writeNewLine (indent);

            writeText ("}");
        }
        else
        {
            writeText ("null");
        }
    }
};

juce::Result JSONWriter::write (juce::OutputStream& out, const juce::var& value, bool allOnOneLine,
                                int maximumDecimalPlaces, juce::int64 maximumLength, int indentLevel)
{
    // The maximum counts from where the stream stands now: at position 100, a maximum of 50 gives
    // the end 150.
    Writer writer { out, allOnOneLine, maximumDecimalPlaces, maximumLength < 0 ? -1 : out.getPosition() + maximumLength };

    try
    {
        writer.writeValue (value, juce::jmax (0, indentLevel), 0);
        return juce::Result::ok();
    }
    catch (const DepthExceeded&)
    {
        return juce::Result::fail ("The value nests deeper than " + juce::String (maxDepth)
                                   + " levels (or refers to itself) and cannot be written as JSON");
    }
    catch (const LengthExceeded&)
    {
        return juce::Result::fail ("The JSON text of the value would be longer than "
                                   + juce::String (maximumLength) + " bytes");
    }
}

juce::String JSONWriter::toString (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces,
                                   juce::Result* result, juce::int64 maximumLength)
{
    juce::MemoryOutputStream out;
    const auto r = write (out, value, allOnOneLine, maximumDecimalPlaces, maximumLength);

    // Without a result pointer the caller cannot tell a text that was cut short from a whole one.
    if (result != nullptr)
        *result = r;

    return out.toString();
}

} // namespace kobu
