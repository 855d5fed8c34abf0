// Value trees from XML that came from outside: binary blocks whose size their text cannot
// back are left out instead of being reserved, and everything else is read as JUCE reads it.

#include "update/ValueTreeXmlValidator.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ValueTreeXmlValidator, ABlockIsDamagedWhenItsSizeIsNoCountItsTextCanFill)
{
    juce::MemoryBlock four ("abcd", 4);
    const auto encoded = four.toBase64Encoding();

    const struct { const char* name; juce::String text; bool damaged; } cases[] = {
        { "base64:Data", encoded, false },                          // as JUCE writes it
        { "base64:Data", "0.", false },                             // an empty block
        { "base64:Data", "3000000000.abc", true },                  // beyond the int range
        { "base64:Data", "2000000000.abc", true },                  // more than three characters hold
        { "base64:Data", "100.abcdef", true },                      // eight bytes at most
        { "base64:Data", "-4.abc", true },
        { "base64:Data", "4x.abcdef", true },
        { "base64:Data", ".abcdef", true },
        { "base64:Data", "no dot at all", false },                  // JUCE keeps it as a text
        { "Data", "3000000000.abc", false },                        // no binary block
    };

    for (const auto& c : cases)
        EXPECT_EQ (ValueTreeXmlValidator::isDamagedBinaryAttribute (c.name, c.text), c.damaged) << c.name << "=" << c.text;
}

TEST (ValueTreeXmlValidator, DamagedBlocksAreLeftOutAtEveryDepthAndTheDocumentStaysAsItIs)
{
    juce::MemoryBlock data ("xyz", 3);

    const auto document = juce::parseXML ("<Root a=\"1\" base64:Bad=\"3000000000.abc\">"
                                          "<Child base64:Good=\"" + data.toBase64Encoding() + "\" base64:Worse=\"-1.a\" b=\"2\"/>"
                                          "</Root>");
    ASSERT_NE (document, nullptr);
    EXPECT_FALSE (ValueTreeXmlValidator::isSafeToRead (*document));

    const auto tree = ValueTreeXmlValidator::readSafely (*document);
    EXPECT_EQ (tree.getType().toString(), "Root");
    EXPECT_EQ (tree["a"].toString(), "1");
    EXPECT_FALSE (tree.hasProperty ("Bad"));

    const auto child = tree.getChild (0);
    ASSERT_TRUE (child.isValid());
    ASSERT_NE (child["Good"].getBinaryData(), nullptr);
    EXPECT_EQ (*child["Good"].getBinaryData(), data);
    EXPECT_FALSE (child.hasProperty ("Worse"));
    EXPECT_EQ (child["b"].toString(), "2");

    EXPECT_TRUE (document->hasAttribute ("base64:Bad")) << "the document is read, not changed";

    // A safe document reads as JUCE reads it.
    const auto safe = juce::parseXML ("<Root a=\"1\"><Child base64:Good=\"" + data.toBase64Encoding() + "\"/></Root>");
    ASSERT_NE (safe, nullptr);
    EXPECT_TRUE (ValueTreeXmlValidator::isSafeToRead (*safe));
    EXPECT_TRUE (ValueTreeXmlValidator::readSafely (*safe).isEquivalentTo (juce::ValueTree::fromXml (*safe)));
}

} // namespace kobu::test
