// Values in the binary value-stream form with objects: JUCE's own form for everything JUCE
// writes (so JUCE's reader takes it back), dynamic objects in frames of their own, and a
// reader that refuses bytes that are not such a value instead of reading past their end.

#include "update/json/ValueStream.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    // Returns the bytes even when writing fails. The expectation marks the test as failed but does
    // not end it, since an ASSERT cannot be used in a function that returns a value.
    juce::MemoryBlock written (const juce::var& v)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (ValueStream::write (out, v).wasOk());
        return out.getMemoryBlock();
    }

    // A caller that passes no result does not see a refusal as such; it shows up as a void value
    // where another one was expected.
    juce::var readBack (const juce::MemoryBlock& bytes, juce::Result* result = nullptr)
    {
        juce::var v;
        const auto r = ValueStream::read (bytes.getData(), bytes.getSize(), v);

        if (result != nullptr)
            *result = r;

        return v;
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        // The object is reference counted and the var returned below takes hold of it, so it is
        // deleted with the last var that refers to it.
        auto* o = new juce::DynamicObject();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o);
    }
} // namespace

TEST (ValueStream, WritesWhatJuceWritesAsJuceDoes)
{
    // The cast applies before the shift, so 1 << 40 is computed in 64 bits. The value does not fit
    // an int and must travel as a 64-bit one.
    const juce::var values[] = {
        juce::var(), juce::var::undefined(), 42, (juce::int64) 1 << 40, 2.5, true, false, "text with ümlauts",
        juce::MemoryBlock ("\0\1\2", 3), juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } },
    };

    for (const auto& v : values)
    {
        SCOPED_TRACE (juce::JSON::toString (v, true));
        juce::MemoryOutputStream juceForm;
        v.writeToStream (juceForm);

        const auto bytes = written (v);
        // Compared byte by byte: a value that merely reads back the same would not prove that the
        // form is JUCE's.
        EXPECT_EQ (bytes, juceForm.getMemoryBlock());

        juce::Result r = juce::Result::ok();
        const auto back = readBack (bytes, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        // The text below cannot tell an int from an int64 of the same number, so the type is
        // checked separately.
        EXPECT_TRUE (back.hasSameTypeAs (v));
        EXPECT_EQ (juce::JSON::toString (back, true), juce::JSON::toString (v, true));
    }
}

TEST (ValueStream, ObjectsTravelInFramesJuceCanSkip)
{
    const auto nested = object ({ { "name", "x" },
                                  { "list", juce::Array<juce::var> { juce::var::undefined(), object ({ { "deep", 2 } }) } },
                                  { "empty", object ({}) } });

    const auto back = readBack (written (nested));
    ASSERT_NE (back.getDynamicObject(), nullptr);
    EXPECT_EQ (back["name"].toString(), "x");
    EXPECT_TRUE (back["list"][0].isUndefined());
    EXPECT_EQ ((int) back["list"][1]["deep"], 2);
    // An object without properties must come back as an object and not as void.
    EXPECT_NE (back["empty"].getDynamicObject(), nullptr);
    EXPECT_EQ (back["empty"].getDynamicObject()->getProperties().size(), 0);

    // JUCE's reader passes over the object's frame and reads the value after it.
    const auto bytes = written (juce::Array<juce::var> { nested, 7 });
    juce::MemoryInputStream in (bytes, false);
    const auto withJuce = juce::var::readFromStream (in);
    ASSERT_TRUE (withJuce.isArray());
    EXPECT_EQ ((int) withJuce[1], 7);

    // An object that is neither dynamic nor writes itself travels as void.
    struct Native : public juce::ReferenceCountedObject {};
    EXPECT_TRUE (readBack (written (juce::var (new Native()))).isVoid());
}

TEST (ValueStream, AValueThatRefersToItselfIsRefused)
{
    auto* o = new juce::DynamicObject();
    juce::var self (o);
    // The object now holds a reference to itself, so a writer that simply followed the properties
    // would never finish.
    o->setProperty ("me", self);

    juce::MemoryOutputStream out;
    EXPECT_TRUE (ValueStream::write (out, self).failed());
    // Breaks the circle. Otherwise the object's reference to itself would keep it from being
    // deleted when `self` goes.
    o->removeProperty ("me");
}

TEST (ValueStream, AnObjectThatWritesItselfAsADynamicObjectCountsItsDepthFromItsPlace)
{
    // As a script's handle does: it writes the plain object it stands for.
    struct Handle : public juce::ReferenceCountedObject,
                    public juce::ObjectWithJSONConverter
    {
        explicit Handle (juce::var standsFor) : plain (std::move (standsFor)) {}

        void writeAsJSON (juce::OutputStream&, int, bool, int) override {}
        // Gets nothing but the stream, so no depth is handed on here. The result is returned as it
        // is, which lets a refusal inside reach the write that called this.
        bool writeToStream (juce::OutputStream& out) override   { return ValueStream::writeAsDynamicObject (out, plain); }

        juce::var plain;
    };

    // Wraps the leaf object `levels` times: chain (3) is child, child, child, leaf, that is four
    // objects in each other.
    const auto chain = [] (int levels)
    {
        auto v = object ({ { "leaf", 1 } });

        for (int i = 0; i < levels; ++i)
            v = object ({ { "child", v } });

        return v;
    };

    const auto inArrays = [] (juce::var v, int levels)
    {
        for (int i = 0; i < levels; ++i)
            v = juce::Array<juce::var> { v };

        return v;
    };

    const juce::var shallow (new Handle (chain (3)));
    const auto back = readBack (written (inArrays (shallow, 2)));
    // Two steps through the arrays, three through "child", then the leaf: the handle has become
    // the plain object it stands for.
    EXPECT_EQ ((int) back[0][0]["child"]["child"]["child"]["leaf"], 1);

    // Each part fits the depth alone; together they are deeper than a reader takes.
    const auto half = ValueStream::maxDepth / 2 + 10;
    juce::MemoryOutputStream out;
    const auto r = ValueStream::write (out, inArrays (juce::var (new Handle (chain (half))), half));
    EXPECT_TRUE (r.failed()) << "a refusal inside the handle's own form fails the whole write";
    // The reason is checked too, so that a failure from some other cause does not pass for this
    // one.
    EXPECT_TRUE (r.getErrorMessage().contains ("deeper")) << r.getErrorMessage();
}

TEST (ValueStream, BytesThatAreNoValueAreRefused)
{
    const auto valid = written (object ({ { "a", juce::Array<juce::var> { 1, 2.5, "three" } } }));

    auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;

        // Appends the first byte of the int in memory, which on a little-endian machine is its low
        // byte, so 0xff becomes the single byte ff.
        for (auto v : values)
            b.append (&v, 1);

        return b;
    };

    // Arrays in arrays, each frame whole, deeper than any value the writer makes.
    auto deep = written (juce::Array<juce::var>());

    // Built by hand because the writer refuses such depth. Each pass puts the bytes so far into
    // one more array, ending 10 passes beyond the limit.
    for (int i = 0; i < ValueStream::maxDepth + 10; ++i)
    {
        juce::MemoryOutputStream content, frame;
        // The content of the new array: a count of one element, followed by that element's
        // complete bytes.
        content.writeCompressedInt (1);
        content << deep;
        // The length covers the marker byte as well as the content, hence the 1. Each frame is
        // correct in itself, so depth is the one thing left to refuse.
        frame.writeCompressedInt (1 + (int) content.getDataSize());
        frame.writeByte (7);
        frame << content.getMemoryBlock();
        deep = frame.getMemoryBlock();
    }

    // Each row is one way for the bytes to be wrong. "cut short" takes a valid value and drops its
    // last byte, so the lengths inside promise one byte more than there is.
    const struct { juce::MemoryBlock data; const char* what; } cases[] = {
        { {}, "empty" },
        { juce::MemoryBlock (valid.getData(), valid.getSize() - 1), "cut short" },
        { bytes ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 5 }), "a count far beyond the end" },
        { bytes ({ 0x81, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00 }), "a negative count" },
        { bytes ({ 0x85, 0x01, 0x00, 0x00, 0x00, 0x00 }), "a count of five bytes" },
        { bytes ({ 0x01, 0x06, 0x08, 0x01, 0x02, 0x03 }), "a frame longer than the bytes" },
        { bytes ({ 0x01, 0x03, 0x01, 0x05, 0x06 }), "an integer cut short" },
        { bytes ({ 0x01, 0x05, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f }), "an array of more elements than bytes" },
        { bytes ({ 0x01, 0x03, 0x0a, 0x09, 0x00 }), "an object of an unknown type" },
        { bytes ({ 0x01, 0x05, 0x0a, 0x01, 0x01, 'a', 'b' }), "a property name without its end" },
        { bytes ({ 0x01, 0x02, 0x2a, 0x00 }), "an unknown marker" },
        { deep, "nested deeper than the reader goes" },
    };

    for (const auto& c : cases)
    {
        juce::Result r = juce::Result::ok();
        const auto v = readBack (c.data, &r);
        EXPECT_TRUE (r.failed()) << c.what;
        // A refused read must not hand back the part it had already read: the caller gets void and
        // no half-built array or object.
        EXPECT_TRUE (v.isVoid()) << c.what;
    }
}

} // namespace kobu
