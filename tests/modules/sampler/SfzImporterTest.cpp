// The SFZ importer: opcode values, header structure, value inheritance, paths, round robin and
// the errors with their text form. Every SFZ file is written into a temporary folder.

#include "modules/sampler/import/SfzImporter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kobu::test
{

// Feeds short SFZ texts to SfzImporter and compares the sample map it returns, or the
// SfzParsingError it throws, with tables of expected values. Most tests call import, which stores
// the text through write and runs a new importer on that file; importError takes the same way for
// texts that have to fail. The map holds full path names, so expected names are written relative
// to the folder and completed by path. The samples named in the texts are never created, so an
// import must not depend on their presence.
class SfzImporterTest : public ::testing::Test
{
protected:
    // The default name makes a second call in the same test overwrite the first file, so a
    // returned File is only good for its text until the next write or import. The check is an
    // EXPECT because a GoogleTest ASSERT returns without a value and does not compile in a
    // function that returns one.
    juce::File write (const juce::String& text, const juce::String& name = "instrument.sfz")
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        // The explicit "\n" keeps the line breaks as the test wrote them; JUCE would otherwise
        // store "\r\n". The two false arguments select UTF-8 without leading marker bytes.
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    juce::ValueTree import (const juce::String& text)
    {
        return SfzImporter (write (text)).createSampleMap();
    }

    /** The error that importing the text raises; none fails the test. */
    SfzImporter::SfzParsingError importError (const juce::String& text)
    {
        // Only SfzParsingError is caught. Another exception type passes through and GoogleTest
        // reports it as a failure of the running test.
        try
        {
            const auto map = import (text);
            // Reached only when import did not throw. ADD_FAILURE does not leave the function, so
            // control goes on to the default error at the end and the caller's comparisons still
            // run.
            ADD_FAILURE() << "no error for:\n" << text << "\nresult:\n" << map.toXmlString();
        }
        catch (const SfzImporter::SfzParsingError& e)
        {
            return e;
        }

        return {};
    }

    juce::String path (const juce::String& relative) const
    {
        return folder.getChildFile (relative).getFullPathName();
    }

    // GoogleTest builds a new fixture object for each test, so tests do not see one another's
    // files, while the imports within one test share this folder.
    TemporaryFolder folder;
};

//==============================================================================
TEST_F (SfzImporterTest, OpcodeLinesSetTheSampleProperties)
{
    // The note cases fit (octave + 2) * 12 + semitone: c#3 gives 5 * 12 + 1 = 61, c-1 gives 12 and
    // g8 gives 127. The random cases fit lorand / (hirand - lorand) + 1, rounded down and kept
    // within 1 to 255: 0.75 / 0.25 + 1 = 4, and 0.2 / 0.4 + 1 = 1.5 becomes 1. A range of zero
    // width leaves the choice to the sequence opcodes, and a seq_position without seq_length has
    // no effect.
    struct Case
    {
        const char* line;
        const char* property;
        // For FileName this is a path relative to the temporary folder, for other properties the
        // stored value itself. juce::var compares numbers by value, so an expected 1 also matches
        // a stored true.
        juce::var expected;
    };

    // Each line stands alone in a region of its own.
    const Case cases[] =
    {
        // Notes: names with middle C in octave 3, numbers, and values that hold no note name.
        { "lokey=c#3", "LoKey", 61 },
        { "lokey=C3", "LoKey", 60 },
        { "lokey=c4", "LoKey", 72 },
        { "hikey=g8", "HiKey", 127 },
        { "lokey=c-1", "LoKey", 12 },
        { "lokey=60", "LoKey", 60 },
        { "pitch_keycenter=b#3", "Root", -1 },
        { "lokey=h3", "LoKey", 0 },
        { "pitch_keycenter=a2", "Root", 57 },
        // "key" is an integer only, and sets all three keys.
        { "key=c4", "Root", 0 },
        { "key=62", "LoKey", 62 },
        { "key=62", "HiKey", 62 },
        // Velocities, ranges and loops pass through as integers.
        { "lovel=20", "LoVel", 20 },
        { "hivel=100", "HiVel", 100 },
        { "offset=300", "SampleStart", 300 },
        { "end=9000", "SampleEnd", 9000 },
        { "loop_start=100", "LoopStart", 100 },
        { "loop_end=  800xyz", "LoopEnd", 800 },
        { "loop_mode=loop_continuous", "LoopEnabled", 1 },
        { "loop_mode=loop_sustain", "LoopEnabled", 0 },
        { "loop_mode=one_shot", "LoopEnabled", 0 },
        { "tune=-12", "Pitch", -12 },
        { "pan=+40", "Pan", 40 },
        // Volumes: decibels as integers, 0 when absent.
        { "volume=-6.5", "Volume", -6 },
        { "volume=3", "Volume", 3 },
        { "group_volume=-4", "Volume", -4 },
        { "tune=1", "Volume", 0 },
        { "volume=99999999999999", "Volume", 2147483647 },
        // Defaults of every sample.
        { "tune=1", "LoVel", 0 },
        { "tune=1", "HiVel", 127 },
        { "tune=1", "ID", 1 },
        // Round robin of a single group.
        { "seq_length=4 seq_position=3", "RRGroup", 3 },
        { "seq_position=3", "RRGroup", 1 },
        { "lorand=0.2 hirand=0.6", "RRGroup", 1 },
        { "lorand=0.75 hirand=1", "RRGroup", 4 },
        { "lorand=-1 hirand=0 seq_length=2 seq_position=2", "RRGroup", 1 },
        { "lorand=0.5 hirand=0.5 seq_length=2 seq_position=2", "RRGroup", 2 },
        // Groups beyond the last a sampler can hold are taken as the last.
        { "lorand=1000 hirand=1000.5", "RRGroup", 255 },
        { "seq_length=1 seq_position=100000", "RRGroup", 255 },
        { "lorand=1e308 hirand=1.0000001e308", "RRGroup", 255 },
        // Paths, below the SFZ file's folder.
        { "sample=My Piano C4.wav lokey=60", "FileName", "My Piano C4.wav" },
        { "sample=piano\\c4.wav default_path=samples\\", "FileName", "samples/piano/c4.wav" },
        { "sample=/c4.wav", "FileName", "c4.wav" },
        { "sample=a.wav default_path=samples", "FileName", "samples/a.wav" },
        { "sample=../shared/a.wav", "FileName", "../shared/a.wav" },
        { "sample=a.wav // the first layer", "FileName", "a.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);

        // The space after the header matters: with a tab there, the opcode behind it would be
        // lost.
        const auto map = import ("<region> " + juce::String (c.line));
        // An ASSERT ends the whole test, not just this case, because the lines below need the
        // child to exist. The trace above names the opcode line at fault.
        ASSERT_EQ (map.getNumChildren(), 1);
        const auto sample = map.getChild (0);
        // Tells a property that was never stored from one with a wrong value, and prints the
        // sample's XML for the former.
        ASSERT_TRUE (sample.hasProperty (c.property)) << sample.toXmlString();

        if (juce::String (c.property) == "FileName")
            EXPECT_EQ (sample[c.property].toString(), path (c.expected.toString()));
        else
            EXPECT_EQ (sample[c.property], c.expected);
    }
}

TEST_F (SfzImporterTest, ASingleRegionGetsAnImplicitGlobalAndGroup)
{
    // Uses write directly instead of import, because the File is needed below: the map's own
    // FileName is the SFZ file, while a child's FileName is its sample.
    const auto file = write ("<region> sample=a.wav");
    const auto map = SfzImporter (file).createSampleMap();

    EXPECT_EQ (map.getType(), juce::Identifier ("samplemap"));
    EXPECT_EQ (map["RelativePath"], juce::var (0));
    EXPECT_EQ (map["FileName"].toString(), file.getFullPathName());
    EXPECT_EQ (map["SaveMode"], juce::var (1));
    EXPECT_EQ (map["RRGroupAmount"], juce::var (1));

    ASSERT_EQ (map.getNumChildren(), 1);
    EXPECT_EQ (map.getChild (0)["ID"], juce::var (1));
    EXPECT_EQ (map.getChild (0)["RRGroup"], juce::var (1));
    EXPECT_EQ (map.getChild (0)["FileName"].toString(), path ("a.wav"));
}

TEST_F (SfzImporterTest, RoundRobinGroupsComeFromGroupsRandomRangesOrSequences)
{
    struct Case
    {
        const char* name;
        const char* text;
        // The RRGroup of each region in map order, so both the number of regions and their order
        // are checked.
        std::vector<int> groups;
        // In these cases the amount equals the highest group number, even where a lower group
        // holds no sample: two groups with the first one empty give { 2 } and 2.
        int amount;
    };

    const Case cases[] =
    {
        { "three plain groups",
          "<group>\n<region> sample=a.wav\n<group>\n<region> sample=b.wav\n<region> sample=c.wav\n<group>\n<region> sample=d.wav",
          { 1, 2, 2, 3 }, 3 },
        { "four random ranges of one group",
          "<group>\n<region> sample=a.wav lorand=0 hirand=0.25\n<region> sample=b.wav lorand=0.25 hirand=0.5\n"
          "<region> sample=c.wav lorand=0.5 hirand=0.75\n<region> sample=d.wav lorand=0.75 hirand=1",
          { 1, 2, 3, 4 }, 4 },
        { "a sequence raises the amount",
          "<group>\n<region> sample=a.wav seq_length=5 seq_position=5",
          { 5 }, 5 },
        { "an empty group still counts",
          "<group>\n<group>\n<region> sample=a.wav",
          { 2 }, 2 },
        { "random opcodes inherited from the group",
          "<group> lorand=0.5 hirand=1\n<region> sample=a.wav",
          { 2 }, 2 },
    };

    for (const auto& c : cases)
    {
        // Traced for the inherited range: lorand 0.5 and hirand 1 come from the group, so its
        // region lands in 0.5 / 0.5 + 1 = 2, although the file has a single group.
        SCOPED_TRACE (c.name);
        const auto map = import (c.text);

        std::vector<int> groups;

        for (const auto& s : map)
            groups.push_back ((int) s["RRGroup"]);

        EXPECT_EQ (groups, c.groups);
        EXPECT_EQ (map["RRGroupAmount"], juce::var (c.amount));
    }

    // IDs count across the groups.
    const auto map = import (cases[0].text);
    // The first text has one, two and one regions in its three groups. Their groups are 1, 2, 2, 3
    // but their IDs 1, 2, 3, 4, so numbering does not restart at a group.
    ASSERT_EQ (map.getNumChildren(), 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (map.getChild (i)["ID"], juce::var (i + 1));
}

TEST_F (SfzImporterTest, HeaderValuesReachTheRegionsAndTheNearestPrevails)
{
    // Volume is the one property here that adds up: -3 from the group and -6 from the region give
    // -9. For the others one value wins, the region's before the group's and the group's before
    // the global's.
    struct Case
    {
        const char* name;
        const char* text;
        const char* property;
        juce::var expected;
    };

    const Case cases[] =
    {
        { "group volume adds to the region's volume",
          "<group> group_volume=-3\n<region> sample=a.wav volume=-6", "Volume", -9 },
        { "a group's keys reach its regions",
          "<group> lokey=40 hikey=50\n<region> sample=a.wav", "HiKey", 50 },
        { "the region's own value prevails over its group's",
          "<group> lokey=40\n<region> sample=a.wav lokey=45", "LoKey", 45 },
        { "the group prevails over the global",
          "<global> tune=10\n<group> tune=20\n<region> sample=a.wav", "Pitch", 20 },
        { "a global value reaches the region",
          "<global> pan=-30\n<group>\n<region> sample=a.wav", "Pan", -30 },
        { "key prevails over lokey, hikey and pitch_keycenter",
          "<region> sample=a.wav lokey=60 hikey=64 pitch_keycenter=61 key=62", "LoKey", 62 },
        { "a later value of the same opcode replaces the earlier one",
          "<region> sample=a.wav tune=5\ntune=7", "Pitch", 7 },
        { "a default path of a leading control reaches the regions",
          "<control> default_path=lib/\n<group>\n<region> sample=a.wav", "FileName", "lib/a.wav" },
        { "a default path of a control above a global reaches the regions",
          "<control> default_path=lib/\n<global>\n<group>\n<region> sample=a.wav", "FileName", "lib/a.wav" },
        { "a region's own default path prevails over the control's",
          "<control> default_path=lib/\n<group>\n<region> sample=a.wav default_path=own", "FileName", "own/a.wav" },
        { "the opcodes of an unknown header go to the current target",
          "<group>\n<master> tune=9\n<region> sample=a.wav", "Pitch", 9 },
        { "a header in other letter case is no header",
          "<group>\n<region> sample=a.wav\n<REGION> tune=4", "Pitch", 4 },
        { "opcodes outside the table are ignored",
          "<region> sample=a.wav amp_veltrack=100 transpose=12 tune=3", "Pitch", 3 },
        { "a tab after a header hides the opcode behind it",
          "<region>\tsample=a.wav tune=2", "Pitch", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto map = import (c.text);
        // The count matters for the odd headers too: <master> and <REGION> must not open a region
        // of their own. The opcodes after them land on the group or region that is open at that
        // point.
        ASSERT_EQ (map.getNumChildren(), 1) << map.toXmlString();
        const auto sample = map.getChild (0);

        if (juce::String (c.property) == "FileName")
            EXPECT_EQ (sample[c.property].toString(), path (c.expected.toString()));
        else
            EXPECT_EQ (sample[c.property], c.expected) << sample.toXmlString();
    }

    // The tab case stores no file name at all.
    EXPECT_FALSE (import ("<region>\tsample=a.wav tune=2").getChild (0).hasProperty ("FileName"));
}

TEST_F (SfzImporterTest, OnlyTheLastTopLevelGlobalSectionIsImported)
{
    const auto map = import ("<global>\n<group>\n<region> sample=first.wav\n"
                             "<global>\n<group>\n<region> sample=second.wav");

    // One child shows that the second top-level <global> replaces the first instead of joining it.
    // The next test has a <control> above both, and there the two sections are kept.
    ASSERT_EQ (map.getNumChildren(), 1);
    EXPECT_EQ (map.getChild (0)["FileName"].toString(), path ("second.wav"));
}

TEST_F (SfzImporterTest, GlobalSectionsBelowAControlAllImportWithTheirOwnValues)
{
    const auto map = import ("<control> default_path=lib/\n"
                             "<global> tune=3\n<group>\n<region> sample=a.wav\n"
                             "<global> tune=5\n<group>\n<region> sample=b.wav");

    ASSERT_EQ (map.getNumChildren(), 2);

    // Each region has to show the tune of its own <global>, 3 or 5, while the path of the shared
    // <control> reaches both.
    const std::pair<const char*, int> expected[] = { { "lib/a.wav", 3 }, { "lib/b.wav", 5 } };

    for (int i = 0; i < 2; ++i)
    {
        const auto s = map.getChild (i);
        EXPECT_EQ (s["FileName"].toString(), path (expected[i].first));
        EXPECT_EQ (s["Pitch"], juce::var (expected[i].second));
        // Group numbers run on across the sections: the second section's only group is 2, not 1
        // again.
        EXPECT_EQ (s["RRGroup"], juce::var (i + 1));
    }

    EXPECT_EQ (map["RRGroupAmount"], juce::var (2));
}

TEST_F (SfzImporterTest, SamplePathsNeverLeaveTheFolderAsAbsolutePaths)
{
    // Absolute names, doubled slashes and the home folder all stay below the SFZ file's folder.
    const char* lines[] =
    {
        "<region> sample=/etc/passwd",
        "<region> sample=\\\\\\etc/passwd",
        "<region> sample=\\\\etc\\passwd",
        "<region> sample=passwd default_path=\\\\etc\\",
        "<region> sample=~/secret.wav",
        "<region> sample=secret.wav default_path=~",
    };

    // The closing slash keeps a sibling folder from matching: without it, "/tmp/a" would also be a
    // prefix of "/tmp/ab/x.wav".
    const auto base = folder.getFolder().getFullPathName() + "/";

    for (auto* line : lines)
    {
        SCOPED_TRACE (line);
        const auto map = import (line);
        ASSERT_EQ (map.getNumChildren(), 1);
        const auto name = map.getChild (0)["FileName"].toString();
        EXPECT_TRUE (name.startsWith (base)) << name;
        // The prefix check alone would accept a name that starts with the folder and then climbs
        // out of it through "..", so such steps are ruled out separately.
        EXPECT_FALSE (name.contains ("/../")) << name;
    }

    // The C++ literal stands for \\etc\passwd: the leading backslashes are dropped and the inner
    // one becomes a slash.
    EXPECT_EQ (import ("<region> sample=\\\\etc\\passwd").getChild (0)["FileName"].toString(), path ("etc/passwd"));

    // "//" starts a comment even inside a value: the name is cut off.
    EXPECT_EQ (import ("<region> sample=//etc/passwd").getChild (0)["FileName"].toString(), folder.getFolder().getFullPathName());
    // Joined as text rather than through path, because juce::File takes a child name that starts
    // with "~" as an absolute one and would resolve it to the home folder.
    EXPECT_EQ (import ("<region> sample=~/secret.wav").getChild (0)["FileName"].toString(), base + "~/secret.wav");
}

TEST_F (SfzImporterTest, ErrorsCarryTheirLineAndTextForm)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* message;
        int line;
    };

    const Case cases[] =
    {
        { "a word without = starts a line", "<region> sample=a.wav\n#define $X 1", "Invalid token!", 2 },
        { "an opcode before any header", "sample=a.wav\n<region>", "No Region for opcode", 1 },
        { "a group label in a region", "<region> sample=a.wav\ngroup_label=Soft", "type mismatch", 0 },
        { "a group label before any header", "group_label=Soft", "type mismatch", 0 },
        { "two opcodes joined by a tab", "<region> lokey=60\thikey=62", "No opcode found", 1 },
        { "two = in a token", "<region> sample=a=b.wav", "No opcode found", 1 },
        { "a region right after a global", "<global>\n<region> sample=a.wav", "No Group for region", 2 },
        { "a region right after a control", "// comment\n<control>\n<region> sample=a.wav", "No Group for region", 3 },
        { "a group that ends the file", "<region> sample=a.wav\n\n<group>", "Empty Group", 3 },
        { "a control inside a group", "<group>\n<control>\n<region> sample=a.wav", "type mismatch", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto e = importError (c.text);
        EXPECT_EQ (e.message, c.message);
        EXPECT_EQ (e.lineNumber, c.line);
        EXPECT_EQ (e.toString(), "Line " + juce::String (c.line) + ": " + c.message);
    }

    // A group followed by a line break ends nothing: a last, empty line follows it.
    for (auto* text : { "<group>\n", "<group>\n\n\n" })
    {
        const auto map = import (text);
        // No regions is a valid result here, and the one empty group still counts in the amount
        // below.
        EXPECT_EQ (map.getNumChildren(), 0);
        EXPECT_EQ (map["RRGroupAmount"], juce::var (1));
    }
}

TEST_F (SfzImporterTest, AFileWithoutAnyHeaderRaisesAnError)
{
    struct Case
    {
        const char* name;
        std::optional<juce::String> text;   // none: the file does not exist
    };

    const Case cases[] =
    {
        { "empty", juce::String() },
        { "only comments and blank lines", juce::String ("// nothing\n\n   \n// here") },
        { "missing", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Nothing in this test writes missing.sfz, and the folder is new, so the importer gets a
        // File without a file behind it.
        const auto file = c.text.has_value() ? write (*c.text) : folder.getChildFile ("missing.sfz");

        try
        {
            SfzImporter (file).createSampleMap();
            ADD_FAILURE() << "no error";
        }
        catch (const SfzImporter::SfzParsingError& e)
        {
            // Without a header there is no line to blame, so the number is 0. The message only has
            // to be present; its wording is left open.
            EXPECT_EQ (e.lineNumber, 0);
            EXPECT_FALSE (e.message.isEmpty());
        }
    }

    // A folder (no regular file) reads as an empty file instead of blocking or failing oddly.
    EXPECT_THROW (SfzImporter (folder.getFolder()).createSampleMap(), SfzImporter::SfzParsingError);
}

TEST_F (SfzImporterTest, DeeplyNestedHeadersImportWithoutExhaustingTheStack)
{
    // Each <control> hangs below the <global> before it, and each <global> below that control.
    std::string text;

    // 200000 rounds of two headers nest 400000 levels deep, so code that recursed once per level
    // would need as many stack frames. The text is built in a std::string, which knows its length
    // and need not search for its end at each append.
    for (int i = 0; i < 200000; ++i)
        text += "<control>\n<global>\n";

    // The <group> is required: a region directly below a <global> raises "No Group for region".
    text += "<group>\n<region> sample=deep.wav";

    const auto map = import (juce::String (text));
    ASSERT_EQ (map.getNumChildren(), 1);
    EXPECT_EQ (map.getChild (0)["FileName"].toString(), path ("deep.wav"));
}

TEST_F (SfzImporterTest, OpcodeIndicesFollowTheTable)
{
    // The numbers are positions in the importer's opcode table, so an opcode inserted there shifts
    // the later ones and these values with them. Names match with their letter case, hence -1 for
    // "Sample".
    const std::pair<const char*, int> cases[] =
    {
        { "sample", 0 }, { "lokey", 1 }, { "loop_mode", 7 }, { "group_label", 15 }, { "key", 16 },
        { "seq_position", 21 }, { "Sample", -1 }, { "amp_veltrack", -1 }, { "", -1 }
    };

    for (const auto& [name, index] : cases)
        EXPECT_EQ (SfzImporter::getOpcodeIndex (name), index) << name;
}

} // namespace kobu::test
