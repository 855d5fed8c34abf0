#include "update/ValueTreeStreamValidator.h"

namespace kobu
{

namespace ValueTreeValidation
{

/** A cursor over the bytes that mirrors what JUCE's stream reader consumes. */
class Cursor
{
public:
    Cursor (const void* d, size_t n) : data (static_cast<const juce::uint8*> (d)), size (n) {}

    size_t remaining() const noexcept               { return size - position; }

    /** True once a read wanted more bytes than were left (the reader sees zeros there). */
    bool ranPastTheEnd() const noexcept             { return overrun; }

    /** True once a text (a type or property name, a text value) was not valid UTF-8: a
        juce::String made of it reads past its own end.
    */
    bool hasInvalidText() const noexcept            { return invalidText; }

    /** Checks the text in the next numBytes bytes (up to a zero byte), without moving. */
    void checkText (size_t numBytes) noexcept
    {
        const auto n = juce::jmin (numBytes, remaining());

        if (n > 0 && ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + position), (int) juce::jmin (n, (size_t) std::numeric_limits<int>::max())))
            invalidText = true;
    }

    juce::uint8 readByte() noexcept
    {
        if (position < size)
            return data[position++];

        overrun = true;
        return 0;
    }

    void skip (size_t numBytes) noexcept
    {
        if (numBytes > remaining())
            overrun = true;

        position += juce::jmin (numBytes, remaining());
    }

    /** JUCE's compressed int; false when the value is one that JUCE cannot negate. */
    bool readCompressedInt (int& result) noexcept
    {
        result = 0;
        auto sizeByte = readByte();

        if (sizeByte == 0)
            return true;

        auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4)
            return true;

        if (remaining() < numBytes)
        {
            position = size;
            overrun = true;
            return true;
        }

        juce::uint32 value = 0;

        for (size_t i = 0; i < numBytes; ++i)
            value |= (juce::uint32) data[position++] << (8 * i);

        const auto asInt = (int) value;

        if ((sizeByte & 0x80) != 0)
        {
            if (asInt == std::numeric_limits<int>::min())
                return false;

            result = -asInt;
        }
        else
        {
            result = asInt;
        }

        return true;
    }

    /** Skips a zero-terminated text; true when it was not empty. */
    bool readString() noexcept
    {
        checkText (remaining());
        size_t length = 0;

        while (position < size)
        {
            if (data[position++] == 0)
                return length > 0;

            ++length;
        }

        overrun = true;
        return length > 0;
    }

private:
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
    bool overrun = false;
    bool invalidText = false;
};

enum class Outcome
{
    valid,      // a tree was read
    noTree,     // the reader stops here (an empty type name)
    unsafe
};

/** What the walk found short of a whole tree: a child list that stopped before its count, or
    a property count the reader gives up on.
*/
struct Shortfall
{
    bool found = false;
};

bool checkVar (Cursor& c, int depth)
{
    if (depth > ValueTreeStreamValidator::maxDepth)
        return false;

    int numBytes = 0;

    if (! c.readCompressedInt (numBytes))
        return false;

    if (numBytes <= 0)
        return true;

    switch (c.readByte())
    {
        case 1:  c.skip (4); return true;                  // int
        case 6:  c.skip (8); return true;                  // int64
        case 2:
        case 3:  return true;                              // bools
        case 4:  c.skip (8); return true;                  // double
        case 5:                                            // text, read up to the end
            c.checkText ((size_t) numBytes - 1);
            c.skip ((size_t) numBytes - 1);
            return true;

        case 8:                                            // binary: reserves its size
            if ((size_t) numBytes - 1 > c.remaining())
                return false;

            c.skip ((size_t) numBytes - 1);
            return true;

        case 7:                                            // array
        {
            int numElements = 0;

            if (! c.readCompressedInt (numElements))
                return false;

            if (numElements > 0 && (size_t) numElements > c.remaining())
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! checkVar (c, depth + 1))
                    return false;

            return true;
        }

        default:
            c.skip ((size_t) numBytes - 1);
            return true;
    }
}

Outcome checkTree (Cursor& c, int depth, Shortfall& shortfall)
{
    if (depth > ValueTreeStreamValidator::maxDepth)
        return Outcome::unsafe;

    if (! c.readString())
        return Outcome::noTree;

    int numProperties = 0;

    if (! c.readCompressedInt (numProperties))
        return Outcome::unsafe;

    if (numProperties < 0)
    {
        shortfall.found = true;
        return Outcome::valid;     // the reader gives up on the rest
    }

    if ((size_t) numProperties > c.remaining() || numProperties > ValueTreeStreamValidator::maxPropertiesPerTree)
        return Outcome::unsafe;

    for (int i = 0; i < numProperties; ++i)
    {
        // The reader skips the value of a property without a name.
        if (c.readString() && ! checkVar (c, depth + 1))
            return Outcome::unsafe;
    }

    int numChildren = 0;

    if (! c.readCompressedInt (numChildren))
        return Outcome::unsafe;

    if (numChildren > 0 && (size_t) numChildren > c.remaining())
        return Outcome::unsafe;

    for (int i = 0; i < numChildren; ++i)
    {
        auto childOutcome = checkTree (c, depth + 1, shortfall);

        if (childOutcome == Outcome::unsafe)
            return Outcome::unsafe;

        if (childOutcome == Outcome::noTree)
        {
            shortfall.found = true;
            break;
        }
    }

    return Outcome::valid;
}

} // namespace ValueTreeValidation

bool ValueTreeStreamValidator::isSafeToRead (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return numBytes == 0;

    ValueTreeValidation::Cursor c (data, numBytes);
    ValueTreeValidation::Shortfall shortfall;
    return ValueTreeValidation::checkTree (c, 0, shortfall) != ValueTreeValidation::Outcome::unsafe && ! c.hasInvalidText();
}

bool ValueTreeStreamValidator::isComplete (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    ValueTreeValidation::Cursor c (data, numBytes);
    ValueTreeValidation::Shortfall shortfall;

    return ValueTreeValidation::checkTree (c, 0, shortfall) == ValueTreeValidation::Outcome::valid
           && ! shortfall.found && ! c.ranPastTheEnd() && ! c.hasInvalidText();
}

juce::ValueTree ValueTreeStreamValidator::readSafely (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! isSafeToRead (data, numBytes))
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}

juce::ValueTree ValueTreeStreamValidator::readSafely (juce::InputStream& input, size_t maxBytes)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock (block, (ssize_t) maxBytes);
    return readSafely (block.getData(), block.getSize());
}

} // namespace kobu
