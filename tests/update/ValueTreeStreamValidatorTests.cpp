// The binary value-tree check: a whole tree is complete; the same bytes cut off anywhere are
// still safe for JUCE's reader (which reads the part before the cut) but not complete, and
// neither is a child list that stops before its count.

#include "update/ValueTreeStreamValidator.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    /** A tree with every kind of value the writer writes, and nested children. */
    juce::ValueTree makeTree()
    {
        juce::MemoryBlock binary ("\x01\x02\x03", 3);
        juce::Array<juce::var> list { 1, "two", 3.0 };

        juce::ValueTree child ("Node", { { "ID", "child" }, { "Count", 3 }, { "Big", (juce::int64) 1 << 40 } });
        child.appendChild (juce::ValueTree ("Leaf", { { "On", true }, { "Off", false } }), nullptr);

        juce::ValueTree tree ("Network", { { "ID", "whole" }, { "Gain", 0.5 }, { "Data", binary }, { "List", list } });
        tree.appendChild (child, nullptr);
        tree.appendChild (juce::ValueTree ("Empty"), nullptr);
        return tree;
    }
} // namespace

TEST (ValueTreeStreamValidator, OnlyTheWholeTreeIsComplete)
{
    const auto whole = makeTree();
    const auto bytes = bytesOf (whole);
    ASSERT_TRUE (ValueTreeStreamValidator::isComplete (bytes.getData(), bytes.getSize()));

    // Most cuts read as a smaller tree without complaint; none is complete.
    int numSmallerTrees = 0;

    for (size_t size = 1; size < bytes.getSize(); ++size)
    {
        EXPECT_FALSE (ValueTreeStreamValidator::isComplete (bytes.getData(), size)) << size;

        if (auto cut = ValueTreeStreamValidator::readSafely (bytes.getData(), size); cut.isValid() && ! cut.isEquivalentTo (whole))
            ++numSmallerTrees;
    }

    EXPECT_GT (numSmallerTrees, (int) bytes.getSize() / 2);

    EXPECT_FALSE (ValueTreeStreamValidator::isComplete (bytes.getData(), 0));
    EXPECT_FALSE (ValueTreeStreamValidator::isComplete (nullptr, 10));

    // Bytes after the tree are not part of it.
    auto longer = bytes;
    longer.append ("tail", 4);
    EXPECT_TRUE (ValueTreeStreamValidator::isComplete (longer.getData(), longer.getSize()));
}

TEST (ValueTreeStreamValidator, AChildListThatStopsBeforeItsCountIsNotComplete)
{
    // "Network", no properties, two children announced, then an empty type name.
    juce::MemoryOutputStream out;
    out.writeString ("Network");
    out.writeCompressedInt (0);
    out.writeCompressedInt (2);
    juce::ValueTree ("Node").writeToStream (out);
    out.writeByte (0);
    const auto bytes = out.getMemoryBlock();

    EXPECT_TRUE (ValueTreeStreamValidator::isSafeToRead (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (ValueTreeStreamValidator::readSafely (bytes.getData(), bytes.getSize()).getNumChildren(), 1) << "what JUCE reads";
    EXPECT_FALSE (ValueTreeStreamValidator::isComplete (bytes.getData(), bytes.getSize()));

    // A property count below 0 makes the reader give up as well.
    juce::MemoryOutputStream negative;
    negative.writeString ("Network");
    negative.writeCompressedInt (-1);
    const auto negativeBytes = negative.getMemoryBlock();
    EXPECT_TRUE (ValueTreeStreamValidator::isSafeToRead (negativeBytes.getData(), negativeBytes.getSize()));
    EXPECT_FALSE (ValueTreeStreamValidator::isComplete (negativeBytes.getData(), negativeBytes.getSize()));
}

TEST (ValueTreeStreamValidator, TextThatIsNotUtf8IsNotSafe)
{
    // A type name, a property name and a text value, each with a byte that starts no UTF-8
    // character: JUCE's strings of them read past their end.
    const auto withText = [] (const char* type, const char* name, const char* value)
    {
        juce::MemoryOutputStream out;
        out.write (type, strlen (type) + 1);
        out.writeCompressedInt (1);
        out.write (name, strlen (name) + 1);
        out.writeCompressedInt ((int) strlen (value) + 2);
        out.writeByte (5);
        out.write (value, strlen (value) + 1);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    };

    const auto valid = withText ("Node", "ID", "gr\xc3\xbc\xc3\x9f");
    EXPECT_TRUE (ValueTreeStreamValidator::isSafeToRead (valid.getData(), valid.getSize()));
    EXPECT_TRUE (ValueTreeStreamValidator::isComplete (valid.getData(), valid.getSize()));
    EXPECT_EQ (ValueTreeStreamValidator::readSafely (valid.getData(), valid.getSize())["ID"].toString(), juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f")));

    for (const auto& bytes : { withText ("No\xff" "de", "ID", "x"), withText ("Node", "I\xf8" "D", "x"), withText ("Node", "ID", "co\xff\xff\xffntainer") })
    {
        EXPECT_FALSE (ValueTreeStreamValidator::isSafeToRead (bytes.getData(), bytes.getSize()));
        EXPECT_FALSE (ValueTreeStreamValidator::readSafely (bytes.getData(), bytes.getSize()).isValid());
    }
}

} // namespace kobu
