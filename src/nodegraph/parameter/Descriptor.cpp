/*
 * Converts parameter descriptions between three forms: records in a byte stream, Descriptor values
 * and parameter trees. readAll() walks a stream with a reader that checks every byte against the
 * size, while fromValueTree() and toValueTree() pass the range through RangeHelpers with the same
 * id set, so what one stores the other can find. Each text enters its fixed char field through
 * copyIfFits(), which keeps it whole or not at all.
 */
#include "nodegraph/parameter/Descriptor.h"

#include "nodegraph/ranges/RangeHelpers.h"

#include <cstring>

namespace vantra::parameter
{

namespace
{
    /** Reads the stream's fields; past the end every byte reads as 0. */
    struct DescriptorStreamReader
    {
        const uint8_t* data;
        size_t size;
        size_t pos = 0;

        bool atEnd() const noexcept       { return pos >= size; }
        uint8_t readByte() noexcept        { return pos < size ? data[pos++] : (uint8_t) 0; }

        uint32_t readWord() noexcept
        {
            uint32_t v = 0;

            // Built byte by byte, so the result does not depend on the host's byte order: 01 02 00
            // 00 gives 0x0201 = 513. The cast comes before the shift so that a high byte of 0x80
            // or more does not shift into a sign bit.
            for (int i = 0; i < 4; ++i)
                v |= (uint32_t) readByte() << (8 * i);

            return v;
        }

        float readFloat() noexcept
        {
            const auto w = readWord();
            float f;
            std::memcpy (&f, &w, sizeof (f));
            return f;
        }

        /** The text up to the next 0 byte (or the end), as UTF-8. */
        juce::String readText()
        {
            const auto start = pos;

            while (pos < size && data[pos] != 0)
                ++pos;

            const auto length = pos - start;

            // Steps over the terminator, which length leaves out; a text cut off by the end has
            // none to skip.
            if (pos < size)
                ++pos;

            return juce::String::fromUTF8 (reinterpret_cast<const char*> (data + start), (int) length);
        }
    };

    /** Copies the text's UTF-8 bytes into a zeroed field when they fit with the terminator. */
    template <size_t N>
    bool copyIfFits (char (&field)[N], const juce::String& text) noexcept
    {
        std::memset (field, 0, N);
        const auto numBytes = text.getNumBytesAsUTF8();

        // The byte count leaves out the terminator, so N itself is already too long: with N = 32,
        // 31 bytes fit and 32 do not. The field is cleared by then, so a refused text also erases
        // the one held before.
        if (numBytes >= N)
            return false;

        std::memcpy (field, text.toRawUTF8(), numBytes);
        return true;
    }
} // namespace

const juce::StringArray& Descriptor::getTextConverterModeNames()
{
    static const juce::StringArray names { "Undefined", "Frequency", "Time", "TempoSync", "Pan",
                                           "NormalizedPercentage", "Decibel", "Undefined" };
    return names;
}

juce::String Descriptor::getTextConverterModeName (int index)
{
    return getTextConverterModeNames()[index];
}

int Descriptor::getTextConverterModeIndex (const juce::String& name)
{
    return getTextConverterModeNames().indexOf (name);
}

bool Descriptor::setId (const juce::String& newId) noexcept
{
    idValid = copyIfFits (id, newId);
    return idValid;
}

void Descriptor::setGroupText (char (&field)[groupSize], const juce::String& text) noexcept
{
    copyIfFits (field, text);
}

juce::Array<Descriptor> Descriptor::readAll (const void* data, size_t numBytes)
{
    // A copy of its own, so that the caller's block may go away while records are read.
    juce::MemoryBlock copy (data, numBytes);
    DescriptorStreamReader in { static_cast<const uint8_t*> (copy.getData()), copy.getSize() };
    juce::Array<Descriptor> result;

    while (! in.atEnd())
    {
        // The marker only counts between records; inside one, a 0x5C is read as plain data.
        if (in.readByte() != marker)
            continue;

        Descriptor d;
        d.textConverterMode = in.readByte();
        d.index = (int32_t) in.readWord();
        d.setId (in.readText());

        // The two halves are tested separately: 0x10 brings a page only, 0x01 a sub group only,
        // 0x11 both, page first. A text too long for its field is still consumed, which keeps the
        // floats after it aligned.
        const auto presence = in.readByte();

        if (presence >= 0x10)
            setGroupText (d.page, in.readText());

        if ((presence & 0x0F) != 0)
            setGroupText (d.subGroup, in.readText());

        d.min = in.readFloat();
        d.max = in.readFloat();
        d.defaultValue = in.readFloat();
        d.skew = in.readFloat();
        d.step = in.readFloat();

        // Tested only after the last field is read, so a record dropped for its id leaves the
        // reader at the next record instead of inside this one.
        if (d.idValid)
            result.add (d);
    }

    return result;
}

Descriptor Descriptor::fromValueTree (const juce::ValueTree& t)
{
    Descriptor d;
    const auto parent = t.getParent();
    // The position is not stored in the tree, so moving a parameter among its siblings changes its
    // index; without a parent it is -1. An id that does not fit still returns a descriptor, with
    // idValid false.
    d.index = parent.isValid() ? parent.indexOf (t) : -1;
    d.setId (t.getProperty ("ID").toString());
    setGroupText (d.page, t.getProperty ("Page").toString());
    setGroupText (d.subGroup, t.getProperty ("SubGroup").toString());

    const auto r = RangeHelpers::getDoubleRange (t, RangeHelpers::IdSet::KobuNode);
    d.min = (float) r.range.start;
    d.max = (float) r.range.end;
    d.skew = (float) r.range.skew;
    d.step = (float) r.range.interval;
    d.inverted = r.inverted;
    d.defaultValue = (float) (double) t.getProperty ("Value", 0.0);

    const auto mode = getTextConverterModeIndex (t.getProperty ("TextToValueConverter").toString());

    // An unknown name gives -1, which would wrap to 255 in the byte; mode 0 stays instead.
    // "Undefined" stands at 0 and 7 and the first match wins, so a mode 7 written to a tree comes
    // back as 0.
    if (mode >= 0 && t.hasProperty ("TextToValueConverter"))
        d.textConverterMode = (uint8_t) mode;

    return d;
}

juce::ValueTree Descriptor::toValueTree() const
{
    juce::ValueTree t ("Parameter");

    ParameterRange r;
    r.range.start = min;
    r.range.end = max;
    r.range.interval = step;
    r.range.skew = skew;
    r.inverted = inverted;
    r.checkIfIdentity();
    RangeHelpers::storeDoubleRange (t, r, nullptr, RangeHelpers::IdSet::KobuNode);

    t.setProperty ("ID", getId(), nullptr);
    t.setProperty ("TextToValueConverter", getTextConverterModeName (textConverterMode), nullptr);
    t.setProperty ("Page", getPage(), nullptr);
    t.setProperty ("SubGroup", getSubGroup(), nullptr);
    // fromValueTree() takes its default from this property, not from DefaultValue.
    t.setProperty ("Value", defaultValue, nullptr);
    t.setProperty ("DefaultValue", defaultValue, nullptr);
    return t;
}

} // namespace vantra::parameter
