// The dialog-description fuzz target over a corpus of damaged descriptions: every key with
// every wrong kind of value, prefixes of a full description, hostile asset blocks (Base64 texts
// that claim huge or negative sizes, zstd frames that claim more than they hold) and
// self-referencing state values. Each must end in a dialog or a refused text without a crash
// (and, in the sanitizer build, without a memory error).

#include "multipage/Asset.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace kobu::fuzz
{
// The signature must match the definition exactly, namespace included, or the test does not link.
int runDialogDescriptionInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::multipage::test
{

namespace dialogDescriptionFuzzTests
{
    // A refused text has to return 0 just as an accepted one does, so this checks that the call
    // comes back normally, not that the text was understood.
    void run (const juce::String& text)
    {
        // Held in a local because the call below gets only a pointer into it and a length.
        const auto bytes = text.toStdString();
        EXPECT_EQ (fuzz::runDialogDescriptionInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0) << bytes;
    }

    // The parts refer to each other, so damage to one reaches the others: the Branch has the ID of
    // the state value "pick", and the last element names the asset "readme". The value "self"
    // contains itself twice, so replacing it without a limit would double it each round: 1, 2, 4,
    // 8 uses.
    const char* const fullDescription = R"({
        "StyleData": {"Font": "Lato", "FontSize": 16, "textColour": "0xffeeeeee"},
        "Properties": {"Header": "Setup", "Subtitle": "Step by step"},
        "LayoutData": {"DialogWidth": 640, "DialogHeight": 480, "ConfirmClose": false, "Style": "p { color: red; }"},
        "GlobalState": {"user": "Ann", "pick": 1, "self": "$self$self"},
        "Assets": [{"Type": 3, "ID": "readme", "Data": "12.dGhpcyBpcyBub3QgenN0ZA"}],
        "Children": [
            {"Type": "List", "Foldable": true, "Folded": true, "Text": "More", "Children": [
                {"Type": "TextInput", "ID": "name", "Text": "Name", "Required": true, "Value": "x"},
                {"Type": "Branch", "ID": "pick", "Children": [{"Type": "SimpleText", "Text": "a"}, {"Type": "MarkdownText", "Text": "Hi $self"}]},
                {"Type": "Column", "ID": "col", "UseChildState": true, "Children": [{"Type": "TextInput", "ID": "inner", "ParseArray": true, "Multiline": true}]},
                {"Type": "Spacer", "Visibility": "Placeholder"}]},
            {"Type": "MarkdownText", "Text": "${readme}"}
        ]})";
}

TEST (MultipageDescriptionFuzz, PrefixesOfAFullDescription)
{
    const juce::String full (dialogDescriptionFuzzTests::fullDescription);

    // Starts with the empty text and cuts every 7 characters, which lands inside keys, strings and
    // nested brackets alike.
    for (int length = 0; length <= full.length(); length += 7)
        dialogDescriptionFuzzTests::run (full.substring (0, length));

    // The loop reaches the whole text only if its length is a multiple of 7, so it is run once
    // more here.
    dialogDescriptionFuzzTests::run (full);
}

namespace dialogDescriptionFuzzTests
{
    // These are pieces of JSON pasted in unquoted, so the strings carry their own quotes. 1e308 is
    // a valid double far beyond any integer type. For some keys a value is of the right kind, such
    // as true for a switch; it is run all the same.
    const char* const wrongValues[] = { "null", "0", "-1", "1e308", "\"\"", "\"text\"", "[]", "[1, [2, {}]]", "{}", "true",
                                        "{\"Type\": \"List\"}", "[{\"Type\": \"List\"}]" };

    /** Every key that elements read, with every wrong kind of value, on elements of the types. */
    void runEveryPageKey (std::initializer_list<const char*> types, std::initializer_list<const char*> extraKeys = {})
    {
        // These 32 keys times the 12 values make 384 descriptions for each type, before any extra
        // keys. A key or value added here lengthens every test that calls this method.
        const char* const pageKeys[] = { "Type", "ID", "Children", "Value", "Class", "Style", "Help", "Text", "Visibility",
                                         "UseChildState", "Foldable", "Folded", "Items", "Multiline", "Height", "ParseArray",
                                         "NoLabel", "Enabled", "Code", "InitValue", "UseInitValue", "EventTrigger", "NumTodo",
                                         "WaitTime", "FailIndex", "SkipIfTrue", "EmptyText", "Columns", "ValueMode", "Directory",
                                         "SaveFile", "Wildcard" };

        juce::StringArray keys (pageKeys, (int) std::size (pageKeys));

        // Keys are appended without a check for duplicates, so an extra key that is already in the
        // list above runs twice.
        for (const auto* key : extraKeys)
            keys.add (key);

        // One run looks like {"Children": [{"Type": "List", "ID": "id", "Height": -1}]}. For the
        // keys "Type" and "ID" the object holds the name twice and the parser keeps the later
        // value, so there the wrong value replaces the good one.
        for (const auto* type : types)
            for (const auto& key : keys)
                for (const auto* value : wrongValues)
                    run (juce::String ("{\"Children\": [{\"Type\": \"") + type + "\", \"ID\": \"id\", \""
                         + key + "\": " + value + "}]}");
    }
}

TEST (MultipageDescriptionFuzz, EveryTopLevelKeyWithEveryWrongKindOfValue)
{
    // Each key stands alone in its description, so these 72 runs also cover the absence of the
    // other five.
    for (const auto* key : { "StyleData", "Properties", "LayoutData", "GlobalState", "Assets", "Children" })
        for (const auto* value : dialogDescriptionFuzzTests::wrongValues)
            dialogDescriptionFuzzTests::run (juce::String ("{\"") + key + "\": " + value + "}");
}

// One test per family of elements, the larger families in parts of two or three types, so that
// none takes much more than a minute and a half in the sanitizer build (where the leg cannot end
// before its longest test).
TEST (MultipageDescriptionFuzz, ListAndColumnElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "List", "Column" });
}

TEST (MultipageDescriptionFuzz, BranchAndSpacerElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "Branch", "Spacer" });
}

TEST (MultipageDescriptionFuzz, TextElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "SimpleText", "MarkdownText" });
}

TEST (MultipageDescriptionFuzz, TextAndFileInputElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "TextInput", "FileSelector" }, { "FilterFunction" });
}

TEST (MultipageDescriptionFuzz, TableAndTagListInputElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "Table", "TagList" }, { "FilterFunction" });
}

TEST (MultipageDescriptionFuzz, ChoiceElementsWithEveryWrongKindOfValue)
{
    // Five extra keys bring the list to 37, so the three types make 3 * 37 * 12 = 1332 runs.
    dialogDescriptionFuzzTests::runEveryPageKey ({ "Button", "Choice", "ColourChooser" },
                                                 { "ButtonType", "Icon", "Trigger", "Required", "Custom" });
}

TEST (MultipageDescriptionFuzz, ImageEditorAndPlaceholderElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "Image", "CodeEditor", "Placeholder" }, { "Source", "ContentType", "Syntax" });
}

TEST (MultipageDescriptionFuzz, IconsWithHostilePathData)
{
    // Counts that the text cannot hold, bytes that are no path, and a path of non-finite points.
    juce::MemoryOutputStream nanPath;
    // Written in the binary form that juce::Path loads: a marker byte, then its coordinates as
    // floats. 'm' starts a sub-path at a point, here the non-finite one.
    nanPath.writeByte ('m');
    nanPath.writeFloat (std::numeric_limits<float>::quiet_NaN());
    nanPath.writeFloat (std::numeric_limits<float>::infinity());
    // 'l' adds a line to a finite point, so the path has a segment that starts at the non-finite
    // one.
    nanPath.writeByte ('l');
    nanPath.writeFloat (1.0f);
    nanPath.writeFloat (2.0f);
    // 'e' ends the path data.
    nanPath.writeByte ('e');

    // JUCE's Base64 text is a byte count, a dot and the characters. The first two counts are
    // negative and too large for an int. The encoded path has a correct count, so it gets through
    // decoding and the bad points reach the path itself. The last entry names an asset, and this
    // description has none.
    for (const auto& icon : { juce::String ("-1.abc"), juce::String ("99999999999.AAAA"), juce::String ("4.AAAAAAAA"),
                              nanPath.getMemoryBlock().toBase64Encoding(), juce::String ("${missing}") })
        dialogDescriptionFuzzTests::run (R"({"Children": [{"Type": "Button", "ButtonType": "Icon", "ID": "b", "Icon": ")" + icon + "\"}]}");
}

TEST (MultipageDescriptionFuzz, TasksWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "DummyWait" });
}

TEST (MultipageDescriptionFuzz, CoalescedTasksWithEveryWrongKindOfValue)
{
    // The type is spelled as descriptions spell it. Correcting it here would not fail the test,
    // since unknown types also return 0, but the element would no longer be exercised.
    dialogDescriptionFuzzTests::runEveryPageKey ({ "CoallascatedTask" });
}

namespace dialogDescriptionFuzzTests
{
    // The state is sandboxed: these elements only say what they would do.
    const std::initializer_list<const char*> installerKeys { "Source", "Target", "ActionType", "SimulateFileAction", "Args", "Function",
                                                             "Filename", "Items", "ParseJSON", "UseProject", "UseChildState",
                                                             "SkipFirstFolder", "DecodeFlac", "Cleanup", "Parameters", "ExtraHeaders",
                                                             "UsePost", "CheckSubmit", "Wildcard", "RelativePath" };
}

TEST (MultipageDescriptionFuzz, ArchiveInstallerTasksWithEveryWrongKindOfValue)
{
    // The installer keys add 20 to the 32, so each type takes 52 * 12 = 624 runs and this pair
    // 1248. "Items", "UseChildState" and "Wildcard" are in both lists and run twice.
    dialogDescriptionFuzzTests::runEveryPageKey ({ "UnzipTask", "MavoDecoder" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, CommandAndRequestInstallerTasksWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "CommandLineTask", "HttpRequest" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, DownloadAndCopyInstallerTasksWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "DownloadTask", "CopySiblingFile" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, AssetAndLambdaInstallerTasksWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "CopyAsset", "LambdaTask" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, FileAndLaunchInstallerActionsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "FileAction", "Launch" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, SkipAndOperatingSystemInstallerActionsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "Skip", "OperatingSystem" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, FolderAndProjectInstallerConstantsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "PluginDirectories", "ProjectInfo" }, dialogDescriptionFuzzTests::installerKeys);
}

TEST (MultipageDescriptionFuzz, SettingsScannerAndClipboardInstallerConstantsWithEveryWrongKindOfValue)
{
    // Three types with the installer keys make 1872 runs, the longest of these tests by count.
    dialogDescriptionFuzzTests::runEveryPageKey ({ "PersistentSettings", "DirectoryScanner", "ClipboardLoader" },
                                                 dialogDescriptionFuzzTests::installerKeys);
}

namespace dialogDescriptionFuzzTests
{
    // At namespace scope the array behind the list lives as long as the program, so the list can
    // be passed by value. Returned from a function, it would point to an array that is gone.
    const std::initializer_list<const char*> loggerKeys { "Filename", "SpecialLocation", "RelativePath", "Required", "Target", "Code" };
}

TEST (MultipageDescriptionFuzz, LoggersWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "EventLogger", "FileLogger" }, dialogDescriptionFuzzTests::loggerKeys);
}

TEST (MultipageDescriptionFuzz, LinksAndScriptActionsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "JavascriptFunction", "AppDataFileWriter", "RelativeFileLoader" },
                                                 dialogDescriptionFuzzTests::loggerKeys);
}

TEST (MultipageDescriptionFuzz, HtmlElementsWithEveryWrongKindOfValue)
{
    dialogDescriptionFuzzTests::runEveryPageKey ({ "HtmlElement" });
}

TEST (MultipageDescriptionFuzz, HostileAssetBlocksAreRefusedBeforeDecoding)
{
    // The counts are negative, above the int limit of 2147483647, beyond 64 bits, missing, or more
    // than the characters hold: "5.AAAA" claims 5 bytes, but four characters of 6 bits make only
    // 3, and "1.A" has 6 of the 8 bits it needs.
    const char* const blocks[] = { "-1.abc", "3000000000.abc", "99999999999999999999.x", "4.", ".", "5.AAAA", "0.", "1.A" };

    for (const auto* block : blocks)
    {
        // First the whole path through the fuzz target, then the asset alone, whose data can be
        // measured.
        dialogDescriptionFuzzTests::run (juce::String (R"({"Assets": [{"Type": 3, "ID": "a", "Data": ")") + block + "\"}]}");

        const auto asset = Asset::fromJSON (juce::JSON::parse (juce::String (R"({"Type": 3, "ID": "a", "Data": ")") + block + "\"}"), {});
        // Leaves room for a block that honours a small count, at most 5 here, and fails for one
        // sized by a huge claim.
        EXPECT_LE (asset->data.getSize(), (size_t) 8) << block;
    }

    // A zstd frame header that claims a huge content size, then nothing.
    juce::MemoryBlock frame;
    const unsigned char header[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xa4, 0xff, 0xff, 0xff, 0xff, 0x00 };
    frame.append (header, sizeof (header));
    // The encoding gives the right count for these ten bytes, so the block passes the Base64 step
    // and only the expansion can fail.
    const auto text = frame.toBase64Encoding();
    const auto asset = Asset::fromJSON (juce::JSON::parse (R"({"Type": 1, "ID": "z", "Data": ")" + text + "\"}"), {});
    EXPECT_EQ (asset->data, frame) << "a frame that does not expand is kept as it is";
}

TEST (MultipageDescriptionFuzz, RandomMutationsOfTheFullDescription)
{
    const juce::String full (dialogDescriptionFuzzTests::fullDescription);
    // The fixed seed gives the same mutations on each run, so a failure can be repeated. Another
    // draw added to the loop changes all the texts after it.
    juce::Random random (87);
    // Mostly characters that carry structure: brackets, quotes, separators, the escape and the $
    // of a variable.
    const char replacements[] = "{}[]\":,0$\\ ";

    for (int i = 0; i < 150; ++i)
    {
        // Each round starts from the undamaged text, so at most three characters differ and the
        // damage does not pile up over the 150 rounds.
        auto mutated = full;

        for (int k = 0; k < 3; ++k)
        {
            const auto pos = random.nextInt (mutated.length());
            // sizeof counts the closing zero of the literal; without the - 1 it could be drawn
            // too. The 11 characters have the indices 0 to 10.
            const auto c = juce::String::charToString ((juce::juce_wchar) replacements[random.nextInt ((int) sizeof (replacements) - 1)]);
            // One character replaces one, so the length stays the same and the next position is
            // drawn from the same range. At the last position the tail is simply empty.
            mutated = mutated.substring (0, pos) + c + mutated.substring (pos + 1);
        }

        dialogDescriptionFuzzTests::run (mutated);
    }
}

} // namespace kobu::multipage::test
