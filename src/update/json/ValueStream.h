#pragma once

#include "update/ObjectWithJSONConverter.h"

namespace kobu
{

/** Values in JUCE's binary value-stream form (juce::var::writeToStream), extended so that
    objects travel too: the form in which script values go through global cable data.

    Every value is a JUCE compressed integer (the number of bytes that follow) and, unless it
    is void, a marker byte and its data. Numbers, texts, booleans, undefined, binary blocks and
    arrays are written exactly as juce::var writes them, so juce::var::readFromStream reads
    such a stream back. An object that implements juce::ObjectWithJSONConverter is asked to
    write itself (its type byte, then what the reader of that type takes back); a dynamic
    object that writes nothing of its own is written with type 1: its property count, then
    each name as a text and each value in this form. Such an object goes into a frame of its
    own: the count (which includes the marker), the marker objectMarker and the bytes.

    @code
    juce::MemoryOutputStream out;
    ValueStream::write (out, value);                      // a failed result names the reason
    juce::var back;
    ValueStream::read (out.getData(), out.getDataSize(), back);
    @endcode

    An object type other than 1 is read back by the reader registered for its type byte
    (registerObjectReader()): script buffers, type 3, register theirs; fixed-layout records
    and arrays, types 4 and 5, write only their type byte and read back as empty objects. Objects of other kinds,
    and objects that write nothing, are written as void. Values nest
    at most maxDepth levels: a deeper (or cyclic) value is refused instead of recursing
    without end.

    Reading takes nothing on trust: a count that points past the end of the data, a marker or
    an object type it does not know, or nesting beyond maxDepth fails the read, which then
    gives void. So bytes that some other writer put into a block are refused, never read
    beyond their end, and never make the reader allocate more than the block holds.
*/
class ValueStream
{
public:
    static constexpr int maxDepth = 256;

    /** The marker byte of an object's frame (after JUCE's own markers 1 to 9). */
    static constexpr uint8_t objectMarker = 10;

    /** The type byte of a dynamic object's form. */
    static constexpr uint8_t dynamicObjectType = 1;

    /** Appends the value; a failure says why it could not be written (the stream then holds
        part of it).
    */
    static juce::Result write (juce::OutputStream& out, const juce::var& value);

    /** Reads one value from the start of the data; a failure (with the value void) says why
        the data is not a value of this form. Bytes after the value are ignored.
    */
    static juce::Result read (const void* data, size_t numBytes, juce::var& value);

    /** Writes what an object that implements juce::ObjectWithJSONConverter writes for itself
        when it travels as a plain object: the type byte dynamicObjectType, then the
        properties of the dynamic object in this form. False (and nothing written) when the
        value is no dynamic object or cannot be written. Called while this form writes the
        object, it counts the depth on from the object's place, and a refusal fails that
        write.
    */
    static bool writeAsDynamicObject (juce::OutputStream& out, const juce::var& object);

    /** Reads an object of one type from the bytes after its type byte (a stream over its
        frame); void when the bytes are not such an object.
    */
    using ObjectReader = juce::var (*) (juce::InputStream&);

    /** The reader of the objects of a type byte (not 0 and not dynamicObjectType). A type
        that has a reader keeps it; at most maxObjectReaders types have one. Any thread.
    */
    static void registerObjectReader (uint8_t type, ObjectReader reader) noexcept;

    static constexpr int maxObjectReaders = 16;

private:
    struct Writer;
    struct Reader;

    static ObjectReader findObjectReader (uint8_t type) noexcept;
};

} // namespace kobu
