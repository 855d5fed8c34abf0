// The preset object that the pre-load function works on, over damaged presets and damaged
// objects: hostile Base64 counts, broken JSON values, wrong member types and missing parts.
// Nothing may throw, read past the data or claim more than the text holds.

#include "scripting/api/ScriptUserPresetHandler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{
// The signature and namespace must match the definition exactly, or the link fails. The size
// counts bytes, not characters, and the last test expects 0 back for each input.
int runUserPresetObjectInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // Type, value and data go in as they come, so an empty type, a void value or a number reaches
    // the reader unchanged. The tree has one control and none of the three state parts, which the
    // tests below rely on when they count children.
    juce::ValueTree damagedPresetWith (const juce::String& type, const juce::var& value, const juce::var& data)
    {
        juce::ValueTree preset ("Preset");
        juce::ValueTree content ("Content");
        juce::ValueTree control ("Control");
        control.setProperty ("type", type, nullptr);
        control.setProperty ("id", "C1", nullptr);
        control.setProperty ("value", value, nullptr);
        control.setProperty ("data", data, nullptr);
        content.appendChild (control, nullptr);
        preset.appendChild (content, nullptr);
        return preset;
    }
} // namespace

TEST (UserPresetObjectFuzz, DamagedStoredDataNeverClaimsMoreThanItsText)
{
    // The number before the point is the byte count that JUCE's Base64 text claims. 3000000000
    // does not fit a signed 32-bit integer, 18446744073709551615 is the largest unsigned 64-bit
    // one, and "12." claims bytes without giving any text.
    const juce::StringArray dataTexts { "-1.abc", "3000000000.abc", "18446744073709551615.AAAA", "12.", "4.@@@@",
                                        "4..AAA", ".", "0.", "x.AAAA", "100.AAAA", "8.AAAAAAAAAAAA",
                                        juce::String::repeatedString ("9", 400) + ".A", "JSON{", "\xef\xbb\xbf" };
    const juce::StringArray types { "ScriptTable", "ScriptSliderPack", "ScriptAudioWaveform", "ScriptPanel", "" };
    // With 5 types, 14 texts and 7 values this makes 490 presets, each read and written back
    // packed and unpacked.
    const juce::Array<juce::var> values { "JSON{broken", "JSON", "JSON[1, 2", "JSON[]", 0.5, juce::var(), "" };

    for (const auto& type : types)
    {
        for (const auto& text : dataTexts)
        {
            for (const auto& value : values)
            {
                const auto preset = damagedPresetWith (type, value, text);

                for (bool unpack : { false, true })
                {
                    juce::var object;
                    ASSERT_NO_THROW (object = ScriptUserPresetHandler::convertPresetToObject (preset, unpack)) << type << " " << text;

                    // Data that is no array makes getArray() null, so the size check below applies
                    // only where a block was decoded.
                    const auto data = object["Content"][0]["data"];

                    // A decoded block holds at most 3 bytes per 4 characters of its text.
                    if (auto* decoded = data.getArray())
                    {
                        // An element of a pack is one float of 4 bytes, so size * 4 is its byte
                        // count. "100.AAAA" has 8 characters and the limit is 8 * 3 / 4 + 12 = 18;
                        // believing the claimed 100 bytes would give 25 floats and fail.
                        EXPECT_LE (decoded->size() * 4, text.length() * 3 / 4 + 12) << type << " " << text;
                    }

                    juce::ValueTree back;
                    ASSERT_NO_THROW (back = ScriptUserPresetHandler::applyPresetObject (preset, object, unpack)) << type << " " << text;
                    EXPECT_EQ (back.getChildWithName ("Content").getNumChildren(), 1);
                }
            }
        }
    }
}

TEST (UserPresetObjectFuzz, DamagedObjectsWriteBackWithoutLosingTheTree)
{
    // A ValueTree is a handle to shared data, so const does not stop a callee from changing the
    // tree. The checks after the loop therefore count its children again.
    const auto preset = damagedPresetWith ("ScriptTable", 0, "0.");

    const juce::StringArray objects
    {
        "{}", "[]", "5", "\"text\"",
        R"({ "Content": 5, "Modules": [1, 2], "MidiAutomation": "x", "MPEData": null })",
        R"({ "Content": [ 1, "two", [3], null, { "type": 4, "data": { "x": 1 } } ] })",
        R"({ "Content": [ { "type": "ScriptTable", "data": [ 1, [ ], [ "a", null, { } ], [ 1, 2, 3, 4, 5 ] ] } ] })",
        R"({ "Content": [ { "type": "ScriptSliderPack", "data": [ "x", null, [ 1 ], 1e400 ] } ] })",
        R"({ "Modules": { "ChildId": "Processor", "Children": [ 1, "x", { "ID": "Sine" } ] } })",
        R"({ "Modules": { "ChildId": "", "Children": 5 } })",
    };

    for (const auto& text : objects)
    {
        // Text that JSON::parse refuses comes back as a void var, and that is then written back
        // like the others.
        const auto object = juce::JSON::parse (text);

        for (bool unpack : { false, true })
        {
            juce::ValueTree back;
            ASSERT_NO_THROW (back = ScriptUserPresetHandler::applyPresetObject (preset, object, unpack)) << text;
            ASSERT_TRUE (back.hasType ("Preset")) << text;

            // The three parts are always there, last and in order.
            const int n = back.getNumChildren();
            // This has to stop the test: with fewer than three children the indices below would be
            // negative and name no child.
            ASSERT_GE (n, 3) << text;
            EXPECT_TRUE (back.getChild (n - 3).hasType ("Modules")) << text;
            EXPECT_TRUE (back.getChild (n - 2).hasType ("MidiAutomation")) << text;
            EXPECT_TRUE (back.getChild (n - 1).hasType ("MPEData")) << text;
        }
    }

    // The original never changes.
    EXPECT_EQ (preset.getChildWithName ("Content").getNumChildren(), 1);
    EXPECT_EQ (preset.getNumChildren(), 1);
}

TEST (UserPresetObjectFuzz, TheFuzzTargetKeepsItsRulesOverACorpus)
{
    // Damaged presets (as XML) and damaged objects (as JSON), as the libFuzzer binary gets them.
    const juce::StringArray corpus
    {
        "", "<", "<Preset", "<Preset/>", "<Preset><Content/></Preset>",
        R"(<Preset Version="1.2.0"><Content><Control type="ScriptTable" id="T" value="0" data="-1.abc"/></Content></Preset>)",
        R"(<Preset><Content><Control type="ScriptSliderPack" id="S" data="3000000000.AAAA" value="JSON[1,"/></Content>)"
            R"(<MPEData Enabled="1"/><Modules/><MidiAutomation/></Preset>)",
        R"(<ControlData><InterfaceData><Content><Control id="x" value="JSON{"/></Content></InterfaceData></ControlData>)",
        R"(<Content><Control/><Control type=""/></Content>)",
        "{}", "[]", "null", "5", R"("text")",
        R"({ "Content": [ { "type": "ScriptTable", "data": [ [1, 2], "x", null ] }, 3, [] ], "Modules": [] })",
        R"({ "Content": { "type": 1 }, "Modules": { "ChildId": 5, "Children": [ null ] }, "MPEData": 1e400 })",
        R"({ "MidiAutomation": { "Children": [ { "Children": [ { "Children": [] } ] } ] } })",
        juce::String::repeatedString ("[", 200),
        juce::String::repeatedString ("<a>", 100),
    };

    // The byte count leaves out the terminating zero, so the first entry is an input of size 0.
    // The message is cut to 120 characters because the nested entries are up to 300 long.
    for (const auto& text : corpus)
        EXPECT_EQ (fuzz::runUserPresetObjectInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8()), 0)
            << text.substring (0, 120);
}

} // namespace kobu::test
