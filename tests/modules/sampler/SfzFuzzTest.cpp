// The SFZ fuzz target run over a corpus of damaged SFZ files: broken encodings, NUL bytes,
// huge and odd numbers, headers in every order, deep nesting, long lines and random
// mutations of a valid file. Each must import or raise the importer's error, never crash or
// name a file outside the folder (and, in the sanitizer builds, never touch memory wrongly).

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace kobu::fuzz
{
// Declared by hand instead of through a header, so the parameters and namespace must match the
// definition, or the test fails to link.
int runSfzInput (const std::uint8_t* data, std::size_t size, const juce::File& folder);
}

namespace kobu::test
{

class SfzFuzzTest : public ::testing::Test
{
protected:
    // Passes the pointer together with the size, so a NUL inside the bytes does not cut the input
    // short, and an empty string arrives as size 0.
    int run (const std::string& bytes)
    {
        return fuzz::runSfzInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size(), folder.getFolder());
    }

    // Serves twice: the first damaged-files case expects it to import, and the mutation test
    // starts each round from it. Keep it importable, or the mutations no longer begin from a valid
    // file.
    static constexpr const char* validFile =
        "// a small instrument\n"
        "<control> default_path=samples\\\n"
        "<global> volume=-3 amp_veltrack=100\n"
        "<group> group_label=Soft lovel=0 hivel=63 seq_length=2\n"
        "<region> sample=piano C3.wav lokey=c3 hikey=d3 pitch_keycenter=c3 seq_position=1\n"
        "<region> sample=piano D3.wav key=62 seq_position=2 loop_mode=loop_continuous loop_start=10 loop_end=900\n"
        "<group> lovel=64 hivel=127 group_volume=2\n"
        "<region> sample=/loud.wav lorand=0 hirand=0.5 offset=4 end=1000 tune=-7 pan=20\n"
        "<region> sample=loud2.wav lorand=0.5 hirand=1\n";

    // GoogleTest builds a new fixture for each TEST_F, so tests do not share this folder, but all
    // runs inside one test do.
    TemporaryFolder folder;
};

TEST_F (SfzFuzzTest, DamagedFilesImportOrRaiseTheError)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int expected;       // 1: a map, 0: the importer's error, -1: either
    };

    // The NUL case gives its length because a plain literal would end at the NUL: 17 characters
    // before it, the NUL and 5 after make 23. Change the text and the count must follow.
    const Case cases[] =
    {
        { "the valid file", validFile, 1 },
        { "empty", "", 0 },
        { "a single NUL", std::string (1, '\0'), 0 },
        { "NUL inside a line", std::string ("<region> sample=a\0b.wav", 23), 1 },
        { "invalid UTF-8", "<region> sample=\xff\xfe\xc3(\xa0\xe2\x82.wav lokey=\xf0\x28\x8c\x28", 1 },
        { "a UTF-16 byte-order mark and an odd length", "\xff\xfe<\0r\0e\0", -1 },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf<region> sample=a.wav", 1 },
        { "only a header's opening", "<", 0 },
        { "huge numbers", "<region> lokey=99999999999999999999 offset=-99999999999999999 volume=2147483647 group_volume=2147483647", 1 },
        { "huge random ranges", "<region> lorand=1e308 hirand=1.0000001e308\n<region> lorand=-1e308 hirand=1e308\n<region> lorand=-inf hirand=inf", 1 },
        { "not-a-number ranges", "<region> lorand=nan hirand=nan\n<region> lorand=0 hirand=nan", 1 },
        { "a tiny random range", "<region> lorand=1000 hirand=1000.0000001", 1 },
        { "negative sequences", "<region> seq_length=-1 seq_position=-2147483648", 1 },
        { "every header without opcodes", "<control>\n<global>\n<group>\n<region>\n<control>\n<group>\n<region>", -1 },
        { "headers in reverse", "<region>\n<group>\n<global>\n<control>", -1 },
        { "a control inside a region", "<region> sample=a.wav\n<control> default_path=x\n<global>\n<group>\n<region> sample=b.wav", -1 },
        { "equals signs only", "<region> ==\n= =\n", 0 },
        { "an empty opcode name and value", "<region> =", 1 },
        { "a header glued to an opcode", "<region>sample=a.wav<region>lokey=3", 0 },
        { "angle brackets in values", "<region> sample=<region>.wav", 1 },
        { "carriage returns only", "<group>\r<region> sample=a.wav\r\r", 1 },
        { "note names everywhere", "<region> lokey=C#-2G8A#4 hikey=#-9 pitch_keycenter=g#9", 1 },
        { "absolute and home paths", "<region> sample=///etc/passwd default_path=////\n<region> sample=~root/.ssh/key\n<region> sample=C:\\x.wav", 1 },
        { "a region label", "<region>\ngroup_label=x", 0 },
        { "a group at the very end", "<group>", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = run (c.bytes);

        // A case marked -1 has still been run, so a crash would show; only its result is left
        // uncompared.
        if (c.expected >= 0)
        {
            EXPECT_EQ (result, c.expected);
        }
    }
}

TEST_F (SfzFuzzTest, LargeAndDeepFilesImport)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // Text without a line break: 17 characters plus 200000 times 5 give a single line of 1000017
    // bytes.
    std::string longLine = "<region> sample=a";
    std::string manyRegions = "<group>\n";
    std::string deep;
    std::string manyControls;

    // The modulo keeps lokey within 0 to 127 while each sample name stays unique: i = 130 writes
    // r130.wav with lokey=2.
    for (int i = 0; i < 200000; ++i)
    {
        longLine += " word";
        manyRegions += "<region> sample=r" + std::to_string (i) + ".wav lokey=" + std::to_string (i % 128) + "\n";
        deep += "<control>\n<global>\n";
        manyControls += "<control>\n";
    }

    // The last two inputs consist of headers alone until a group and a region with a sample are
    // appended, which gives the importer something to map.
    const Case cases[] =
    {
        { "a line of 200000 words", longLine },
        { "200000 regions", manyRegions },
        { "200000 nested sections", deep + "<group>\n<region> sample=x.wav" },
        { "200000 nested controls", manyControls + "<group>\n<region> sample=x.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (run (c.bytes), 1);
    }
}

TEST_F (SfzFuzzTest, MutationsOfAValidFileNeverCrash)
{
    // Deterministic: the same mutations on every run.
    juce::Random random (4402);
    const std::string original (validFile);
    const char alphabet[] = "<>=/\\ \t\n\r#-.0123456789abcdgklnoprstuvCDG~";

    for (int round = 0; round < 1500; ++round)
    {
        // Each round starts again from the valid text, so damage never builds up beyond the 1 to 8
        // edits drawn here.
        auto bytes = original;
        const auto numEdits = 1 + random.nextInt (8);

        // Erasing can leave nothing, and the position draw below needs a range above zero, so the
        // edits stop at an empty string.
        for (int e = 0; e < numEdits && ! bytes.empty(); ++e)
        {
            const auto pos = (size_t) random.nextInt ((int) bytes.size());

            // All draws share one seeded generator, so adding or removing a draw changes every
            // later mutation. A new kind of edit also needs a larger range here.
            switch (random.nextInt (4))
            {
                // Removes 0 to 11 bytes; erase stops at the end of the string by itself.
                case 0:  bytes.erase (pos, (size_t) random.nextInt (12)); break;
                // The minus one leaves out the literal's terminating NUL, so inserted characters
                // come only from the listed ones.
                case 1:  bytes.insert (pos, 1, alphabet[random.nextInt ((int) sizeof (alphabet) - 1)]); break;
                case 2:  bytes[pos] = (char) random.nextInt (256); break;
                // Duplicates up to 39 bytes from elsewhere in the text. substr returns a separate
                // copy and clamps at the end: with 500 bytes, a start of 490 and a length of 30
                // copy 10.
                default: bytes.insert (pos, bytes.substr ((size_t) random.nextInt ((int) bytes.size()), (size_t) random.nextInt (40))); break;
            }
        }

        SCOPED_TRACE (round);
        // The result is ignored because a mutated file may rightly import or be refused.
        run (bytes);
    }
}

} // namespace kobu::test
