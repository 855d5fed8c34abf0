// The installer fuzz target over a corpus of archives (well-formed ones with hostile entry names,
// every prefix of a valid archive, archives with flipped bytes, FLAC entries that hold no FLAC
// data) and of damaged settings files in both forms. Each must end without a crash and without a file outside the
// target folder (and, in the sanitizer build, without a memory error).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kobu::fuzz
{
int runInstallerArchiveInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::multipage::test
{

namespace installerArchiveFuzzTests
{
    // The result is the fuzz target's input layout: one switch byte, then a zip archive. Names are
    // stored as given, so an entry called "../evil" keeps its dots.
    juce::MemoryBlock makeArchive (std::uint8_t switches, const std::vector<std::pair<const char*, const char*>>& entries)
    {
        juce::ZipFile::Builder builder;

        // The builder takes ownership of the stream, and `true` makes the stream copy the content.
        // The default Time gives the entries a constant date, so the same entries give the same
        // bytes whatever the clock says.
        for (auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content, strlen (content), true), 9, name, juce::Time());

        juce::MemoryOutputStream out;
        out.writeByte ((char) switches);
        // The builder counts its offsets from the stream's current position, so the switch byte in
        // front does not shift the archive's directory.
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    int run (const juce::MemoryBlock& input)
    {
        return fuzz::runInstallerArchiveInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }
}

TEST (MultipageInstallerArchiveFuzz, HostileNamesNeverLeaveTheTarget)
{
    using namespace installerArchiveFuzzTests;

    // The names climb out in different ways. "a/b/../../../evil" goes two folders down and three
    // up, so it would land one level above the target. Others use a backslash, an absolute path, a
    // home folder, a doubled slash, a repeated name or no name.
    const std::vector<std::vector<std::pair<const char*, const char*>>> archives {
        { { "Top/a.txt", "a" }, { "Top/sub/b.txt", "b" } },
        { { "../evil", "x" } },
        { { "ok.txt", "ok" }, { "../../evil", "x" } },
        { { "Top/../evil", "x" } },
        { { "a/b/../../../evil", "x" } },
        { { "..\\evil", "x" } },
        { { "/tmp/evil-from-archive", "x" } },
        { { "~/evil", "x" } },
        { { "x//evil", "x" } },
        { { "Top/", "" }, { "Top/Contents/MacOS/app", "#!" } },
        { { "sound.flac", "not flac" }, { "Top/other.flac", "fLaC but short" } },
        { { "same.txt", "1" }, { "same.txt", "2" } },
        { { "", "empty name" } },
    };

    for (std::uint8_t switches = 0; switches < 8; ++switches)
        for (auto& entries : archives)
            EXPECT_EQ (run (makeArchive (switches, entries)), 0) << entries.front().first << " with switches " << (int) switches;
}

TEST (MultipageInstallerArchiveFuzz, DamagedArchivesEndWithoutACrash)
{
    using namespace installerArchiveFuzzTests;

    const auto valid = makeArchive (1, { { "Top/a.txt", "some text to compress, some text to compress" }, { "Top/b.bin", "0123456789" } });

    // Length 1 is the switch byte with no archive behind it; the later lengths cut the archive at
    // every third byte.
    for (size_t length = 1; length <= valid.getSize(); length += 3)
        EXPECT_EQ (run (juce::MemoryBlock (valid.getData(), length)), 0) << length;

    // The fixed seed repeats the same damage on each run, so the index printed by a failure
    // identifies the input.
    juce::Random random (107);

    for (int i = 0; i < 200; ++i)
    {
        // Each round starts from a fresh copy, so damage does not pile up.
        auto damaged = valid;
        auto* bytes = static_cast<std::uint8_t*> (damaged.getData());

        // Offsets start at 1 to keep the switch byte intact. The mask lies between 1 and 255, so a
        // single step does change its byte, though two steps may hit the same one.
        for (int flips = 0; flips < 4; ++flips)
            bytes[1 + random.nextInt ((int) damaged.getSize() - 1)] ^= (std::uint8_t) (1 + random.nextInt (255));

        EXPECT_EQ (run (damaged), 0) << i;
    }
}

TEST (MultipageInstallerSettingsFuzz, DamagedSettingsFilesAreReadAndWrittenWithoutACrash)
{
    const char* const files[] = { R"({"a": 2, "b": "x"})", R"({"a": [1, {"deep": null}], "": 1})", "[1, 2]", "{\"a\": ", "\"just text\"",
                                  R"(<?xml version="1.0"?><Settings a="1" b="two"/>)", R"(<Settings><a value="1"/><b/><c value="x">t</c></Settings>)",
                                  "<Settings a=\"1\"", "<a><b><c></c></b>", "<!DOCTYPE x [<!ENTITY e \"&e;\">]><x>&e;</x>", "", "\xff\xfe\x00" };

    // Values 8 to 11 have bit 3 set, which the archive tests above leave clear.
    for (std::uint8_t switches = 8; switches < 12; ++switches)
    {
        for (const auto* text : files)
        {
            juce::MemoryOutputStream out;
            out.writeByte ((char) switches);
            // strlen() ends at the first zero byte, so the last text contributes two bytes and the
            // empty one leaves the switch byte alone.
            out.write (text, strlen (text));
            EXPECT_EQ (installerArchiveFuzzTests::run (out.getMemoryBlock()), 0) << text;
        }
    }
}

} // namespace kobu::multipage::test
