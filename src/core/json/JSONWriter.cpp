/*
 * Writes a value as JSON by walking it recursively: writeValue() picks the form by type and calls
 * itself for array elements and object properties, with the indent and the depth growing at each
 * level. Exceeding the depth throws a private type that write() turns into a failed result, so no
 * exception for it reaches the caller.
 */
#include "core/json/JSONWriter.h"

#include <cmath>

namespace kobu
{

juce::Result JSONWriter::write (juce::OutputStream& out, const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    try
    {
        writeValue (out, value, 0, allOnOneLine, maximumDecimalPlaces, 0);
        return juce::Result::ok();
    }
    catch (const DepthExceeded&)
    {
        // What was written before the failure stays in the stream.
        return juce::Result::fail ("The value nests deeper than " + juce::String (maxDepth)
                                   + " levels (or refers to itself) and cannot be written as JSON");
    }
}

juce::String JSONWriter::toString (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces, juce::Result* result)
{
    juce::MemoryOutputStream out;
    const auto r = write (out, value, allOnOneLine, maximumDecimalPlaces);

    // The result pointer is optional; on failure the returned text is the part written so far.
    if (result != nullptr)
        *result = r;

    return out.toString();
}

void JSONWriter::writeNewLine (juce::OutputStream& out, int indent, bool allOnOneLine)
{
    if (allOnOneLine)
        return;

    out << juce::newLine;
    out.writeRepeatedByte (' ', (size_t) indent);
}

void JSONWriter::writeString (juce::OutputStream& out, const juce::String& s)
{
    out << '"';

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':   out << "\\\""; break;
            case '\\':  out << "\\\\"; break;
            case '\n':  out << "\\n"; break;
            case '\r':  out << "\\r"; break;
            case '\t':  out << "\\t"; break;
            case '\b':  out << "\\b"; break;
            case '\f':  out << "\\f"; break;

            default:
                if (c < 32)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);

                break;
        }
    }

    out << '"';
}

void JSONWriter::writeValue (juce::OutputStream& out, const juce::var& v, int indent, bool allOnOneLine, int decimals, int depth)
{
    // The outermost value has depth 0, so depth 256 is still written and 257 throws. A cyclic
    // value ends here too.
    if (depth > maxDepth)
        throw DepthExceeded();

    constexpr int indentStep = 2;

    if (v.isString())
    {
        writeString (out, v.toString());
    }
    else if (v.isBool())
    {
        out << ((bool) v ? "true" : "false");
    }
    else if (v.isInt() || v.isInt64())
    {
        out << juce::String ((juce::int64) v);
    }
    else if (v.isDouble())
    {
        const auto d = (double) v;

        // JUCE's own form, which always has a point or an exponent ("3.0", "1.0e40"), so
        // that the text reads back as a double and not as an integer.
        if (std::isfinite (d))
            out << juce::var (d).toString();
        else
            out << "null";
    }
    else if (auto* array = v.getArray())
    {
        out << '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << (allOnOneLine ? ", " : ",");

            writeNewLine (out, indent + indentStep, allOnOneLine);
            writeValue (out, array->getReference (i), indent + indentStep, allOnOneLine, decimals, depth + 1);
        }

        // The closing bracket gets its own line only when there were elements; an empty array is
        // written as [] in either layout.
        if (! array->isEmpty())
            writeNewLine (out, indent, allOnOneLine);

        // Converters are tried before plain dynamic objects, since an object that is both must
        // write itself. The cast gives null for values that hold no object, which then fall
        // through.
        out << ']';
    }
    else if (auto* converter = dynamic_cast<juce::ObjectWithJSONConverter*> (v.getObject()))
    {
        converter->writeAsJSON (out, indent, allOnOneLine, decimals);
    }
    else if (auto* o = v.getDynamicObject())
    {
        const auto& properties = o->getProperties();
        out << '{';

        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out << (allOnOneLine ? ", " : ",");

            // The element is indented two spaces more than its brackets, which return to the
            // indent of the value itself.
            writeNewLine (out, indent + indentStep, allOnOneLine);
            writeString (out, properties.getName (i).toString());
            out << ": ";
            writeValue (out, properties.getValueAt (i), indent + indentStep, allOnOneLine, decimals, depth + 1);
        }

        if (properties.size() > 0)
            writeNewLine (out, indent, allOnOneLine);

        out << '}';
    }
    else
    {
        out << "null";
    }
}

} // namespace kobu
