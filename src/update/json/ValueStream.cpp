/*
 * Writes juce::var trees as nested, counted binary frames and reads them back. Writer collects the
 * content of each array or object in memory, because its count must come first, and then frames
 * it; Reader walks the bytes with one position and an end that narrows to the frame of the
 * container being read. Both recurse with a depth count and throw a reason, which write() and
 * read() turn into a failed result. Objects of other types are read through a process-wide table
 * of functions, so a type has to be registered before data that holds it is read.
 */
#include "update/json/ValueStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace kobu
{

namespace
{
    // JUCE's markers of the value stream.
    enum Marker : uint8_t
    {
        // These numbers are part of the stored form: changing one breaks the match with juce::var
        // and with data already written.
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
        undefinedMarker = 9
    };

    /** The readers of object types, in the order they were registered; a slot is free while
        its type is 0, and it is written once.
    */
    struct ObjectReaderSlot
    {
        std::atomic<uint8_t> type { 0 };
        std::atomic<ValueStream::ObjectReader> reader { nullptr };
    };

    ObjectReaderSlot (&objectReaders() noexcept)[ValueStream::maxObjectReaders]
    {
        // A function static exists from its first use on, so readers can be registered during
        // static initialisation too. Returning a reference to the array keeps its length for the
        // range-based loops.
        static ObjectReaderSlot slots[ValueStream::maxObjectReaders];
        return slots;
    }

    /** A frame's count: the marker and the bytes that follow it. */
    void writeFrame (juce::OutputStream& out, uint8_t marker, const juce::MemoryOutputStream& content)
    {
        // The count includes the marker. An array holding just true has the content 01 01 01 01 02
        // (its size, then the frame of true) and goes out as 01 06 07 followed by those five
        // bytes.
        out.writeCompressedInt (1 + (int) content.getDataSize());
        out.writeByte ((char) marker);
        out << content;
    }
} // namespace

//==============================================================================
struct ValueStream::Writer
{
    struct Refused
    {
        juce::String reason;
    };

    // Arrays and objects are taken apart here instead of being left to juce::var, so that an
    // object at any depth inside them gets a frame of its own.
    static void writeValue (juce::OutputStream& out, const juce::var& v, int depth)
    {
        if (depth > maxDepth)
            throw Refused { "The value nests deeper than " + juce::String (maxDepth) + " levels (or refers to itself)" };

        if (auto* array = v.getArray())
        {
            // The refusal of an element throws before a byte of this array has reached the outer
            // stream.
            juce::MemoryOutputStream content;
            content.writeCompressedInt (array->size());

            for (const auto& element : *array)
                writeValue (content, element, depth + 1);

            writeFrame (out, arrayMarker, content);
            return;
        }

        if (v.isObject())
        {
            writeObject (out, v, depth);
            return;
        }

        if (v.isMethod())
        {
            // A count of zero takes a single byte and has no marker after it.
            out.writeCompressedInt (0);         // as void
            return;
        }

        v.writeToStream (out);                  // numbers, texts, booleans, undefined, binary, void
    }

    /** The type byte and the properties of a dynamic object; false for any other value. */
    static bool writeDynamicObject (juce::OutputStream& content, const juce::var& v, int depth)
    {
        auto* o = v.getDynamicObject();

        if (o == nullptr)
            return false;

        const auto& properties = o->getProperties();
        // An object with the one property a = true gives 01 (type), 01 01 (property count), 61 00
        // (the name with its zero byte) and 01 01 02 (the value).
        content.writeByte ((char) dynamicObjectType);
        content.writeCompressedInt (properties.size());

        for (const auto& p : properties)
        {
            content.writeString (p.name.toString());
            writeValue (content, p.value, depth + 1);
        }

        return true;
    }

    /** While an object's converter writes it on this thread: the depth of that object and
        what refused a part of it, so that the converter's own call of writeAsDynamicObject()
        goes on counting from there and a refusal inside it fails the whole write.
    */
    struct ConverterFrame
    {
        // The frames form a stack for each thread, linked through previous: an object written
        // inside another one's converter puts its frame on top, and the destructor uncovers the
        // outer frame again, also when an exception passes.
        explicit ConverterFrame (int depthOfObject) noexcept
            : depth (depthOfObject), previous (current)
        {
            current = this;
        }

        ~ConverterFrame()                               { current = previous; }

        const int depth;
        juce::String refusal;
        ConverterFrame* const previous;

        static inline thread_local ConverterFrame* current = nullptr;
    };

    static void writeObject (juce::OutputStream& out, const juce::var& v, int depth)
    {
        juce::MemoryOutputStream content;
        bool written = false;

        if (auto* converter = dynamic_cast<juce::ObjectWithJSONConverter*> (v.getObject()))
        {
            // The frame has to be in place before the converter runs, because
            // writeAsDynamicObject() takes the depth from it. A converter's false can simply mean
            // that it has no form of its own, so a refusal is told apart by its text and thrown
            // again from here, whatever the converter returned.
            ConverterFrame frame (depth);
            written = converter->writeToStream (content);

            if (frame.refusal.isNotEmpty())
                throw Refused { frame.refusal };
        }

        // A converter that declines leaves its object to the plain form, which exists for dynamic
        // objects only.
        if (! written)
            written = writeDynamicObject (content, v, depth);

        if (! written || content.getDataSize() == 0)
        {
            out.writeCompressedInt (0);         // an object without a form of its own: void
            return;
        }

        writeFrame (out, objectMarker, content);
    }
};

bool ValueStream::writeAsDynamicObject (juce::OutputStream& out, const juce::var& object)
{
    // Written apart first: a refusal halfway leaves the stream as it was.
    juce::MemoryOutputStream content;
    // Null when no converter is running on this thread; the object then counts as the outermost
    // value, at depth 0.
    auto* frame = Writer::ConverterFrame::current;

    try
    {
        if (! Writer::writeDynamicObject (content, object, frame != nullptr ? frame->depth : 0))
            return false;
    }
    catch (const Writer::Refused& r)
    {
        // The exception ends here and does not pass through the converter. writeObject() finds the
        // reason in the frame and throws it anew, so nested converters are left one level at a
        // time until write() reports it.
        if (frame != nullptr)
            frame->refusal = r.reason;

        return false;
    }

    return out.write (content.getData(), content.getDataSize());
}

juce::Result ValueStream::write (juce::OutputStream& out, const juce::var& value)
{
    try
    {
        Writer::writeValue (out, value, 0);
        return juce::Result::ok();
    }
    catch (const Writer::Refused& r)
    {
        return juce::Result::fail (r.reason);
    }
}

//==============================================================================
struct ValueStream::Reader
{
    struct Malformed
    {
        juce::String reason;
    };

    Reader (const uint8_t* d, size_t n) noexcept : data (d), end (d + n), position (d) {}

    size_t remaining() const noexcept                   { return (size_t) (end - position); }

    void need (size_t n) const
    {
        if (n > remaining())
            throw Malformed { "The data ends inside a value" };
    }

    uint8_t readByte()
    {
        need (1);
        return *position++;
    }

    /** JUCE's compressed integer: a byte with the count of little-endian bytes (and the sign
        in its top bit), then the bytes.
    */
    int readCompressedInt()
    {
        // For example, the bytes 82 00 01 mean two bytes with the sign bit set: n is 0x0100 and
        // the result -256. A size byte of 0 gives 0.
        const auto sizeByte = readByte();
        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4)
            throw Malformed { "A count of the data is not a number" };

        need ((size_t) numBytes);
        juce::uint32 n = 0;

        for (int i = 0; i < numBytes; ++i)
            n |= (juce::uint32) position[i] << (8 * i);

        position += numBytes;

        // Checked before the sign is applied, so that the cast and the negation stay within the
        // range of int.
        if (n > (juce::uint32) std::numeric_limits<int>::max())
            throw Malformed { "A count of the data is too large" };

        return (sizeByte & 0x80) != 0 ? -(int) n : (int) n;
    }

    template <typename T>
    T readLittleEndian()
    {
        need (sizeof (T));
        T v;
        // Copied, since position can stand at an address that is not aligned for T.
        std::memcpy (&v, position, sizeof (T));
        position += sizeof (T);
        return juce::ByteOrder::swapIfBigEndian (v);
    }

    /** A text that ends with a zero byte inside the given size (or the size's end). */
    juce::String readText (size_t size)
    {
        need (size);
        const auto* text = reinterpret_cast<const char*> (position);
        // The text stops at its first zero byte, but position moves on by the whole size.
        const auto length = std::find (text, text + size, '\0') - text;
        position += size;
        return juce::String::fromUTF8 (text, (int) length);
    }

    juce::var readValue (int depth)
    {
        if (depth > maxDepth)
            throw Malformed { "The data nests deeper than " + juce::String (maxDepth) + " levels" };

        const int count = readCompressedInt();

        if (count < 0)
            throw Malformed { "A count of the data is negative" };

        if (count == 0)
            return {};

        // Comes before frameEnd is formed, so that the pointer does not land beyond the current
        // end.
        need ((size_t) count);
        const auto* frameEnd = position + count;
        const auto marker = readByte();
        const auto contentSize = (size_t) count - 1;
        juce::var result;

        switch (marker)
        {
            case intMarker:         result = readLittleEndian<juce::int32>(); break;
            case int64Marker:       result = readLittleEndian<juce::int64>(); break;
            case boolTrueMarker:    result = true; break;
            case boolFalseMarker:   result = false; break;
            case undefinedMarker:   result = juce::var::undefined(); break;

            case doubleMarker:
            {
                // Read as an integer first, so that the byte order is put right before the bits
                // become a double.
                const auto bits = readLittleEndian<juce::uint64>();
                double d;
                std::memcpy (&d, &bits, sizeof (d));
                result = d;
                break;
            }

            case stringMarker:      result = readText (contentSize); break;

            case binaryMarker:
            {
                need (contentSize);
                result = juce::MemoryBlock (position, contentSize);
                position += contentSize;
                break;
            }

            case arrayMarker:
            {
                const int numElements = readCompressedInt();

                // Every element takes one byte at least: a larger count cannot be true.
                if (numElements < 0 || (size_t) numElements > (size_t) (frameEnd - position))
                    throw Malformed { "An array counts more elements than its data holds" };

                juce::Array<juce::var> elements;
                elements.ensureStorageAllocated (numElements);

                for (int i = 0; i < numElements; ++i)
                    elements.add (readFrameValue (frameEnd, depth + 1));

                result = std::move (elements);
                break;
            }

            case objectMarker:      result = readObject (frameEnd, depth); break;

            default:
                throw Malformed { "The data holds a value of an unknown kind (" + juce::String ((int) marker) + ")" };
        }

        // Numbers are read at their own width, whatever the count says: a count of 2 before an int
        // marker leaves position 3 bytes past the frame, which fails here.
        if (position > frameEnd)
            throw Malformed { "A value runs past the end of its frame" };

        // Content that the value did not use is skipped: a true with a count of 3 passes over two
        // bytes, and the next value starts where the frame ends.
        position = frameEnd;
        return result;
    }

    /** A value that must end inside the frame of its container. */
    juce::var readFrameValue (const uint8_t* frameEnd, int depth)
    {
        const auto* outerEnd = end;
        end = frameEnd;
        auto v = readValue (depth);
        // Not reached when readValue() throws, which does no harm: the exception ends the whole
        // read, and the reader is not used again.
        end = outerEnd;
        return v;
    }

    /** An object that the reader registered for its type reads from the rest of its frame. */
    juce::var readObjectOfType (uint8_t type, const uint8_t* frameEnd)
    {
        auto reader = findObjectReader (type);

        if (reader == nullptr)
            throw Malformed { "The data holds an object of an unknown type (" + juce::String ((int) type) + ")" };

        juce::MemoryInputStream in (position, (size_t) (frameEnd - position), false);
        auto object = reader (in);

        // A registered reader reports bytes it cannot use by returning void, and that fails the
        // whole read, not just this object.
        if (object.isVoid() || in.getPosition() > (juce::int64) (frameEnd - position))
            throw Malformed { "The data holds an object of type " + juce::String ((int) type) + " that cannot be read" };

        position += (size_t) in.getPosition();
        return object;
    }

    juce::var readObject (const uint8_t* frameEnd, int depth)
    {
        const auto type = readByte();

        if (type != dynamicObjectType)
            return readObjectOfType (type, frameEnd);

        const int numProperties = readCompressedInt();

        if (numProperties < 0 || (size_t) numProperties > (size_t) (frameEnd - position))
            throw Malformed { "An object counts more properties than its data holds" };

        // The Ptr owns the object while it is being filled, so a throw from a later property
        // releases it.
        juce::DynamicObject::Ptr object (new juce::DynamicObject());

        for (int i = 0; i < numProperties; ++i)
        {
            // Tested before each name, as std::find needs a start that does not lie behind its
            // end.
            if (position >= frameEnd)
                throw Malformed { "The data ends inside an object" };

            const auto* text = reinterpret_cast<const char*> (position);
            const auto* textEnd = std::find (text, reinterpret_cast<const char*> (frameEnd), '\0');

            if (textEnd == reinterpret_cast<const char*> (frameEnd))
                throw Malformed { "A property name runs past the end of its object" };

            const auto name = juce::String::fromUTF8 (text, (int) (textEnd - text));
            position = reinterpret_cast<const uint8_t*> (textEnd) + 1;

            // The name becomes a juce::Identifier, which must not be empty.
            if (name.isEmpty())
                throw Malformed { "A property has no name" };

            // A name that occurs twice keeps its last value, because setProperty() replaces the
            // earlier one.
            object->setProperty (name, readFrameValue (frameEnd, depth + 1));
        }

        return juce::var (object.get());
    }

    const uint8_t* data;
    // The limit that need() measures against; readFrameValue() moves it to the container's frame
    // end for the time of one value.
    const uint8_t* end;
    const uint8_t* position;
};

juce::Result ValueStream::read (const void* data, size_t numBytes, juce::var& value)
{
    value = juce::var();

    if (data == nullptr || numBytes == 0)
        return juce::Result::fail ("The data is empty");

    Reader reader (static_cast<const uint8_t*> (data), numBytes);

    try
    {
        // A void stored in the data is a successful read too, so callers have to look at the
        // result and not at the value to notice a failure.
        value = reader.readValue (0);
        return juce::Result::ok();
    }
    catch (const Reader::Malformed& m)
    {
        value = juce::var();
        return juce::Result::fail (m.reason);
    }
}

//==============================================================================
void ValueStream::registerObjectReader (uint8_t type, ObjectReader reader) noexcept
{
    jassert (type != 0 && type != dynamicObjectType && reader != nullptr);

    // Repeats the assertion's test, since jassert does nothing in a release build. Type 0 would
    // look like a free slot, and dynamicObjectType is handled by readObject() before the table is
    // searched.
    if (type == 0 || type == dynamicObjectType || reader == nullptr)
        return;

    static juce::SpinLock registrationLock;
    // Keeps two registrations from taking the same free slot. Lookups do not take the lock; they
    // rely on the order of the two stores below.
    const juce::SpinLock::ScopedLockType sl (registrationLock);

    for (auto& slot : objectReaders())
    {
        const auto slotType = slot.type.load (std::memory_order_acquire);

        // The first reader of a type stays, so registering it again is harmless and uses up no
        // slot.
        if (slotType == type)
            return;

        // The reader goes in before the type that makes the slot visible to readers.
        if (slotType == 0)
        {
            slot.reader.store (reader, std::memory_order_release);
            slot.type.store (type, std::memory_order_release);
            return;
        }
    }

    jassertfalse;   // more object types than slots
}

ValueStream::ObjectReader ValueStream::findObjectReader (uint8_t type) noexcept
{
    for (auto& slot : objectReaders())
    {
        const auto slotType = slot.type.load (std::memory_order_acquire);

        // Slots are filled from the front and never freed, so the first free one ends the search.
        if (slotType == 0)
            return nullptr;

        if (slotType == type)
            return slot.reader.load (std::memory_order_acquire);
    }

    return nullptr;
}

} // namespace kobu
