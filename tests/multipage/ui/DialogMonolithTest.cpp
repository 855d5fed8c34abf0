// The dialog monolith: its markers and frames, the assets it carries and leaves out, and
// failures that must leave nothing half-written.

#include "multipage/DialogMonolith.h"
#include "multipage/ui/Dialog.h"
#include "resources/zstd/ZCompressor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    struct MonolithFixture
    {
        // No page is shown here, but the dialog has to exist all the same, since the export
        // refuses a state without one.
        explicit MonolithFixture (const juce::String& json)
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
        }

        ~MonolithFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    juce::String embedded (const char* text)
    {
        // Only the bytes of the text are taken, without the closing zero. The result is in JUCE's
        // own format, which puts the byte count in front and is not standard Base64.
        juce::MemoryBlock b (text, strlen (text));
        return b.toBase64Encoding();
    }

    /** Reads one block: its start marker, its size and its frame expanded, and its end marker. */
    juce::MemoryBlock readBlock (juce::MemoryInputStream& in, int start, int end)
    {
        // A block is a 4-byte marker, an 8-byte size, the frame and another 4-byte marker, so it
        // takes 16 bytes more than its frame. The stream is left right behind it, so calls can
        // follow one another. EXPECT is used because ASSERT cannot leave a function that returns a
        // value; after a mismatch the reading goes on, and further failures may only follow from
        // the first.
        EXPECT_EQ (in.readInt(), start);
        const auto size = in.readInt64();
        EXPECT_GT (size, 0);
        juce::MemoryBlock frame;
        in.readIntoMemoryBlock (frame, (ssize_t) size);
        EXPECT_EQ (in.readInt(), end);

        juce::MemoryBlock content;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        EXPECT_TRUE (compressor.expand (frame, content).wasOk());
        return content;
    }
}

TEST (MultipageMonolith, AStateWithoutAssets)
{
    MonolithFixture f (R"({"GlobalState": {"a": 1}, "Children": [{"Type": "List", "ID": "page"}]})");
    juce::MemoryOutputStream out;
    ASSERT_TRUE (exportMonolith (*f.state, out).wasOk());

    // The stream reads from the memory of "out" without copying it, so "out" has to stay alive and
    // unchanged meanwhile.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);

    // Five 4-byte integers open the data, 20 bytes in all; the later tests skip them with
    // setPosition (5 * 4).
    for (const auto expected : { 9133, 1, 0, 0, 9134 })
        EXPECT_EQ (in.readInt(), expected);

    const auto json = juce::JSON::parse (readBlock (in, 9124, 9125).toString());
    EXPECT_EQ (json["Children"][0]["ID"].toString(), "page");
    EXPECT_FALSE (json.hasProperty ("GlobalState"));
    EXPECT_FALSE (json.hasProperty ("Assets"));

    // The blocks of an asset stand between these two markers, so finding them next to each other
    // means that no asset was written.
    EXPECT_EQ (in.readInt(), 9126);
    EXPECT_EQ (in.readInt(), 9132);
    EXPECT_TRUE (in.isExhausted());
}

TEST (MultipageMonolith, OnlyAssetsOfThisSystemAreWritten)
{
    MonolithFixture f (R"({"Assets": [{"Type": 3, "ID": "readme", "Data": ")" + embedded ("# Hello")
                       + R"("}, {"Type": 1, "ID": "other", "Data": ")" + embedded ("x") + R"("}]})");
    // Both assets are in the state, so one that is missing from the output was left out by the
    // export and not by the loading.
    ASSERT_EQ (f.state->assets.size(), 2);
    const auto other = f.state->assets[1];
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->targetOS, 4) << "a one-byte block stands for an asset of another system";

    juce::MemoryOutputStream out;
    ASSERT_TRUE (exportMonolith (*f.state, out).wasOk());

    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    in.setPosition (5 * 4);
    readBlock (in, 9124, 9125);
    EXPECT_EQ (in.readInt(), 9126);

    // An asset takes two blocks, first its description and then its data. The 9132 right after the
    // data of "readme" shows that "other" left no trace.
    const auto assetJson = juce::JSON::parse (readBlock (in, 9127, 9128).toString());
    EXPECT_EQ (assetJson["ID"].toString(), "readme");
    EXPECT_EQ ((int) assetJson["Type"], 3);
    EXPECT_EQ (readBlock (in, 9130, 9131).toString(), "# Hello");
    EXPECT_EQ (in.readInt(), 9132);
    EXPECT_TRUE (in.isExhausted());
}

TEST (MultipageMonolith, AFailedCompressionWritesNothing)
{
    MonolithFixture f (R"({"Assets": [{"Type": 3, "ID": "readme", "Data": ")" + embedded ("# Hello") + R"("}]})");

    // The second compressor reports success but gives no frame, so the writer must look at the
    // frame's size as well as the result.
    const struct { const char* what; DialogMonolith::Compressor compressor; } cases[] =
    {
        { "a compressor error", [] (const juce::MemoryBlock&, juce::MemoryBlock&) { return juce::Result::fail ("out of memory"); } },
        { "an empty frame", [] (const juce::MemoryBlock&, juce::MemoryBlock& frame) { frame.reset(); return juce::Result::ok(); } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        const auto r = DialogMonolith::write (*f.state, out, c.compressor);
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().startsWith ("Error compressing")) << r.getErrorMessage();
        // The 20 bytes of the opening integers are missing too, so compression has to be finished
        // before the first byte is written.
        EXPECT_EQ (out.getDataSize(), (size_t) 0) << c.what;
    }

    const auto fail = cases[0].compressor;
    // A non-const reference cannot bind to a temporary, so the stream is made on the heap and
    // dereferenced; it lives until the whole expression ends.
    const auto firstMessage = DialogMonolith::write (*f.state, *std::make_unique<juce::MemoryOutputStream>(), fail).getErrorMessage();
    EXPECT_TRUE (firstMessage.contains ("out of memory")) << "the compressor's message is passed on";

    // A file that exists keeps its contents, and no temporary file is left beside it.
    kobu::test::TemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("dialog.dat");
    ASSERT_TRUE (target.replaceWithText ("old"));
    EXPECT_TRUE (DialogMonolith::write (*f.state, target, fail).failed());
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (DialogMonolith::write (*f.state, target).wasOk());
    EXPECT_GT (target.getSize(), (juce::int64) 40);
}

TEST (MultipageMonolith, ATargetThatRefusesAnAssetNamesIt)
{
    /** Takes the bytes up to a limit and refuses any write that would go past it. */
    struct LimitedStream : public juce::OutputStream
    {
        explicit LimitedStream (size_t l) : limit (l) {}

        bool write (const void* data, size_t numBytes) override
        {
            // A write that does not fit is refused whole, so no part of it lands in the target.
            // The size may equal the limit exactly, which the roomy stream below relies on.
            if (written.getDataSize() + numBytes > limit)
                return false;

            return written.write (data, numBytes);
        }

        void flush() override                    { ++flushes; }
        juce::int64 getPosition() override      { return (juce::int64) written.getDataSize(); }
        bool setPosition (juce::int64) override  { return false; }

        size_t limit;
        juce::MemoryOutputStream written;
        int flushes = 0;
    };

    MonolithFixture f (R"({"Assets": [{"Type": 3, "ID": "readme", "Data": ")" + embedded ("# Hello")
                       + R"("}, {"Type": 3, "ID": "notes", "Data": ")" + embedded ("## Notes") + R"("}]})");

    juce::MemoryOutputStream whole;
    ASSERT_TRUE (exportMonolith (*f.state, whole).wasOk());

    // Where the blocks of the second asset begin in a complete file.
    juce::MemoryInputStream in (whole.getData(), whole.getDataSize(), false);
    in.setPosition (5 * 4);
    readBlock (in, 9124, 9125);
    in.readInt();
    const auto firstAsset = (size_t) in.getPosition();
    readBlock (in, 9127, 9128);
    readBlock (in, 9130, 9131);
    const auto secondAsset = (size_t) in.getPosition();

    // With a limit of firstAsset - 1 the marker before the assets does not fit, so no asset is
    // named. With 4 bytes more than an asset's start, its first marker fits and the size after it
    // does not, so the error names that asset. One byte short of the whole, the final marker
    // fails, again outside the assets.
    const struct { size_t limit; const char* error; } cases[] =
    {
        { firstAsset - 1, "Error writing the monolith" },
        { firstAsset + 4, "Error writing asset readme" },
        { secondAsset + 4, "Error writing asset notes" },
        { whole.getDataSize() - 1, "Error writing the monolith" },
    };

    for (const auto& c : cases)
    {
        LimitedStream target (c.limit);
        const auto r = exportMonolith (*f.state, target);

        EXPECT_EQ (r.getErrorMessage(), c.error) << "limit " << c.limit;
        EXPECT_EQ (target.flushes, 0) << "a refused file is not flushed";
    }

    LimitedStream roomy (whole.getDataSize());
    EXPECT_TRUE (exportMonolith (*f.state, roomy).wasOk());
    EXPECT_EQ (roomy.written.getMemoryBlock(), whole.getMemoryBlock());
    EXPECT_EQ (roomy.flushes, 1);
}

TEST (MultipageMonolith, AStateThatNoDialogShowsIsRefused)
{
    State::Ptr state (new State ({}));
    juce::MemoryOutputStream out;
    EXPECT_TRUE (exportMonolith (*state, out).failed());
    EXPECT_EQ (out.getDataSize(), (size_t) 0);
}

} // namespace kobu::multipage::test
