// The package-metadata fuzz target run over a corpus of damaged metadata blocks: cut off at
// every byte, with wrong flags, without the end of the text, with text that is no UTF-8,
// nested without end and with names that try to leave the expansion folder. Each must be
// handled without a crash (and, in the sanitizer builds, without a memory error).

#include "resources/expansions/ExpansionHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kobu::fuzz
{
int runPackageMetadataInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    juce::MemoryBlock makePackageMetadataBlock (int beginFlag, const juce::String& text, int endFlag, bool terminate = true)
    {
        juce::MemoryOutputStream out;
        out.writeInt (beginFlag);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + (terminate ? 1 : 0));
        out.writeInt (endFlag);
        return out.getMemoryBlock();
    }

    juce::var readPackageMetadataBlock (const juce::MemoryBlock& block)
    {
        juce::MemoryInputStream in (block, false);
        return ExpansionHandler::readPackageMetadata (in);
    }

    int runPackageMetadataBlock (const juce::MemoryBlock& block)
    {
        return fuzz::runPackageMetadataInput (static_cast<const std::uint8_t*> (block.getData()), block.getSize());
    }
} // namespace

TEST (PackageMetadataFuzzTest, EveryCutOfAValidBlockIsRefused)
{
    const auto valid = makePackageMetadataBlock (0, "{\"KxiName\":\"MyPack\",\"Version\":\"1.0\"}", 1);
    ASSERT_EQ (readPackageMetadataBlock (valid).getProperty ("KxiName", {}).toString(), "MyPack");

    for (size_t n = 0; n < valid.getSize(); ++n)
    {
        const juce::MemoryBlock cut (valid.getData(), n);
        EXPECT_FALSE (readPackageMetadataBlock (cut).isObject()) << n << " bytes";
        EXPECT_EQ (runPackageMetadataBlock (cut), 0);
    }
}

TEST (PackageMetadataFuzzTest, DamagedBlocksGiveNoMetadata)
{
    juce::String deep;

    for (int i = 0; i < 200000; ++i)
        deep << "[";

    juce::MemoryBlock noUtf8;
    noUtf8.append ("\0\0\0\0", 4);
    noUtf8.append ("{\"KxiName\":\"\xff\xfe\"}", 16);
    noUtf8.append ("\0\1\0\0\0", 5);

    juce::MemoryOutputStream unterminated;
    unterminated.writeInt (0);

    for (int i = 0; i < 1100000; ++i)
        unterminated.writeByte ('a');

    struct Case { const char* what; juce::MemoryBlock block; };

    const std::vector<Case> cases = {
        { "wrong begin flag",            makePackageMetadataBlock (13, "{\"KxiName\":\"MyPack\"}", 1) },
        { "wrong end flag",              makePackageMetadataBlock (0, "{\"KxiName\":\"MyPack\"}", 12) },
        { "text without its end",        makePackageMetadataBlock (0, "{\"KxiName\":\"MyPack\"}", 1, false) },
        { "a text of more than 1 MB",    unterminated.getMemoryBlock() },
        { "no UTF-8",                    noUtf8 },
        { "nested without end",          makePackageMetadataBlock (0, deep, 1) },
        { "nested and closed",           makePackageMetadataBlock (0, "{\"a\":" + deep + juce::String::repeatedString ("]", 200000) + "}", 1) },
        { "empty",                       {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (readPackageMetadataBlock (c.block).isObject());
        EXPECT_EQ (runPackageMetadataBlock (c.block), 0);
    }
}

TEST (PackageMetadataFuzzTest, NamesThatTryToLeaveTheFolderAreHandled)
{
    for (const auto* name : { "../x", "..", ".", "/etc", "a/b", "..\\\\x", "C:x", "", "MyPack", "\\\\server" })
    {
        SCOPED_TRACE (name);
        const auto block = makePackageMetadataBlock (0, "{\"KxiName\":\"" + juce::String (name) + "\"}", 1);
        EXPECT_TRUE (readPackageMetadataBlock (block).isObject());
        EXPECT_EQ (runPackageMetadataBlock (block), 0);
    }

    // Strings may hold brackets: they do not count as nesting.
    const auto brackets = makePackageMetadataBlock (0, "{\"KxiName\":\"" + juce::String::repeatedString ("[{", 500) + "\"}", 1);
    EXPECT_TRUE (readPackageMetadataBlock (brackets).isObject());
}

} // namespace kobu::test
