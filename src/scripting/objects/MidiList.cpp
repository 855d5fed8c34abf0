/*
 * Stores 128 integers together with a count of those that differ from -1, and offers them to
 * scripts. Small free functions convert the script's arguments and forward them to the list; the
 * constructor registers them by name. Whatever writes values must keep numSet in step: fill sets
 * it outright, setValue adjusts it by the difference, and restoreFromBase64String recounts. The
 * look-ups trust that count and skip their scan when it is zero.
 */
#include "scripting/objects/MidiList.h"

#include "scripting/api/LambdaValueInformation.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked. It relies on these functions being registered by MidiList's
    // constructor alone, so that the object they are called with is a MidiList.
    MidiList& listOf (ApiClass* o) noexcept                 { return static_cast<MidiList&> (*o); }

    namespace midiListMethods
    {
        juce::var fill (ApiClass* o, V v)                   { listOf (o).fill ((int) v); return juce::var::undefined(); }
        juce::var clear (ApiClass* o)                       { listOf (o).clear(); return juce::var::undefined(); }
        juce::var getValue (ApiClass* o, V i)               { return listOf (o).getValue ((int) i); }
        juce::var getValueAmount (ApiClass* o, V v)         { return listOf (o).getValueAmount ((int) v); }
        juce::var getIndex (ApiClass* o, V v)               { return listOf (o).getIndex ((int) v); }
        juce::var isEmpty (ApiClass* o)                     { return listOf (o).isEmpty(); }
        juce::var getNumSetValues (ApiClass* o)             { return listOf (o).getNumSetValues(); }
        juce::var getBase64String (ApiClass* o)             { return listOf (o).getBase64String(); }

        juce::var setRange (ApiClass* o, V start, V end, V value)
        {
            listOf (o).setRange ((int) start, (int) end, (int) value);
            return juce::var::undefined();
        }

        juce::var setValue (ApiClass* o, V i, V v)
        {
            listOf (o).setValue ((int) i, (int) v);
            return juce::var::undefined();
        }

        juce::var restoreFromBase64String (ApiClass* o, V text)
        {
            // The bool answer is for C++ callers; a script gets undefined for accepted and refused
            // texts alike.
            listOf (o).restoreFromBase64String (text.toString());
            return juce::var::undefined();
        }
    } // namespace midiListMethods

    /** The 6-bit value of a character of the standard alphabet, or -1. */
    int base64Digit (juce::juce_wchar c) noexcept
    {
        // Each range continues where the previous one ends: 'A' to 'Z' give 0 to 25, 'a' to 'z' 26
        // to 51, '0' to '9' 52 to 61. The padding sign '=' gives -1, so the decoder has to handle
        // it before asking here.
        if (c >= 'A' && c <= 'Z')   return (int) (c - 'A');
        if (c >= 'a' && c <= 'z')   return (int) (c - 'a') + 26;
        if (c >= '0' && c <= '9')   return (int) (c - '0') + 52;
        if (c == '+')               return 62;
        if (c == '/')               return 63;
        return -1;
    }
} // namespace

//==============================================================================
MidiList::MidiList (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    // The array has no initialiser, so this gives it its first defined contents. Zeroing would not
    // do, since 0 counts as a set value.
    clear();

    using namespace midiListMethods;

    registerMethod1 ("fill", midiListMethods::fill);
    registerMethod0 ("clear", midiListMethods::clear);
    registerMethod1 ("getValue", midiListMethods::getValue);
    registerMethod1 ("getValueAmount", midiListMethods::getValueAmount);
    registerMethod1 ("getIndex", midiListMethods::getIndex);
    registerMethod0 ("isEmpty", midiListMethods::isEmpty);
    registerMethod3 ("setRange", midiListMethods::setRange);
    registerMethod0 ("getNumSetValues", midiListMethods::getNumSetValues);
    registerMethod2 ("setValue", midiListMethods::setValue);
    registerMethod1 ("restoreFromBase64String", midiListMethods::restoreFromBase64String);
    registerMethod0 ("getBase64String", midiListMethods::getBase64String);
}

MidiList::~MidiList() = default;

juce::Identifier MidiList::getObjectName() const
{
    static const juce::Identifier name ("MidiList");
    return name;
}

//==============================================================================
void MidiList::fill (int value) noexcept
{
    for (auto& v : values)
        v = value;

    // Any value but -1, 0 included, makes all 128 entries count as set.
    numSet = value == -1 ? 0 : numValues;
}

void MidiList::clear() noexcept
{
    fill (-1);
}

int MidiList::getValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numValues) ? values[index] : -1;
}

int MidiList::getValueAmount (int value) const noexcept
{
    // With nothing set, every entry is -1, so the answer is known without a scan: 128 for -1 and 0
    // for any other value.
    if (numSet == 0)
        return value == -1 ? numValues : 0;

    int n = 0;

    for (auto v : values)
        n += v == value ? 1 : 0;

    return n;
}

int MidiList::getIndex (int value) const noexcept
{
    if (numSet == 0)
        return -1;

    // The lowest index wins: with 60 stored at 3 and 7, the answer is 3.
    for (int i = 0; i < numValues; ++i)
        if (values[i] == value)
            return i;

    return -1;
}

void MidiList::setValue (int index, int value) noexcept
{
    if (! juce::isPositiveAndBelow (index, numValues))
        return;

    // Reads the old value, so it must come before the write. Going from -1 to 100 adds 1, from 100
    // to -1 takes 1 away, and from 100 to 90 or from -1 to -1 changes nothing.
    numSet += (values[index] == -1 ? 1 : 0) - (value == -1 ? 1 : 0);
    values[index] = value;
}

void MidiList::setRange (int start, int end, int value) noexcept
{
    // Limits both ends before the loop: (-5, 3, v) writes entries 0 to 2, and (120, 200, v) writes
    // 120 to 127. An end at or below the limited start writes nothing.
    start = juce::jlimit (0, numValues - 1, start);
    end = juce::jmin (end, numValues);

    for (int i = start; i < end; ++i)
        setValue (i, value);
}

//==============================================================================
bool MidiList::restoreFromBase64String (const juce::String& text)
{
    uint8_t bytes[numBytes];
    int numDecoded = 0;
    uint32_t bits = 0;
    int numBits = 0;
    bool padding = false;

    // Decoded into a copy first: a text that turns out to be no Base64 changes nothing.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && numDecoded < numBytes; ++p)
    {
        const auto c = *p;

        // Padding may only be followed by more padding; a digit after it makes the text invalid.
        // An empty text never enters the loop and is accepted with nothing changed.
        if (c == '=')
        {
            padding = true;
            continue;
        }

        const auto digit = base64Digit (c);

        if (digit < 0 || padding)
            return false;

        // Collects 6 bits per digit and gives off a byte once 8 are there. For "TW" the digits are
        // 19 and 22: bits becomes 1238 with 12 bits held, the byte is 1238 >> 4 = 77, and 4 bits
        // wait for the next digit. Older bits shifted out at the top have been used already.
        bits = (bits << 6) | (uint32_t) digit;
        numBits += 6;

        if (numBits >= 8)
        {
            numBits -= 8;
            bytes[numDecoded++] = (uint8_t) ((bits >> numBits) & 0xFF);
        }
    }

    for (int i = 0; i < numDecoded; ++i)
    {
        // Byte i belongs to value i / 4, lowest byte first: byte 5 goes to bits 8 to 15 of value
        // 1. Only those bits are replaced, so a text that ends inside a value leaves its upper
        // bytes as they were.
        const auto shift = 8 * (i % 4);
        auto& v = reinterpret_cast<uint32_t&> (values[i / 4]);
        v = (v & ~(0xFFu << shift)) | ((uint32_t) bytes[i] << shift);
    }

    // The bytes were written past setValue, so the count has to be made anew.
    numSet = 0;

    for (auto v : values)
        numSet += v != -1 ? 1 : 0;

    return true;
}

juce::String MidiList::getBase64String() const
{
    uint8_t bytes[numBytes];

    for (int i = 0; i < numBytes; ++i)
        bytes[i] = (uint8_t) (((uint32_t) values[i / 4] >> (8 * (i % 4))) & 0xFF);

    return juce::Base64::toBase64 (bytes, (size_t) numBytes);
}

//==============================================================================
juce::ReferenceCountedObjectPtr<DebugInformationBase> MidiList::getChildElement (int index)
{
    // Made from the list and the index; no value is read here.
    return new LambdaValueInformation (AssignableObject::IndexedValue (*this, index),
                                       juce::Identifier ("%PARENT%[" + juce::String (index) + "]"),
                                       {}, (int) DebugInformation::Constant, {});
}

} // namespace kobu::ScriptingObjects
