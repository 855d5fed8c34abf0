// The fuzz target of the preset object that a pre-load function works on.
//
// runUserPresetObjectInput() reads the bytes as a text. As XML it is the preset being loaded:
// it becomes the object (with and without unpacking the stored data) and is written back from
// that object. As JSON it is what a script left in the object: it is written back into a small
// valid preset. Whatever the input, the written-back preset keeps its other children and ends
// with "Modules", "MidiAutomation" and "MPEData" in that order; a broken rule gives a non-zero
// result (the libFuzzer binary stops on it), and AddressSanitizer stops a read outside the
// data. The test run calls it over a corpus (UserPresetObjectFuzzTest.cpp); compiled with
// KOBU_USER_PRESET_OBJECT_FUZZER, this file also provides the entry point of a libFuzzer
// binary.

#include "scripting/api/ScriptUserPresetHandler.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace
{
    /** 0 when the tree ends with the three parts of a preset object, in order, and still holds
        the child "Kept".
    */
    int userPresetObjectFuzzCheck (const juce::ValueTree& written, bool keptExpected)
    {
        const auto n = written.getNumChildren();

        if (n < 3)
            return 10;

        const char* const parts[] = { "Modules", "MidiAutomation", "MPEData" };

        for (int i = 0; i < 3; ++i)
            if (! written.getChild (n - 3 + i).hasType (parts[i]))
                return 11 + i;

        if (keptExpected && ! written.getChildWithName ("Kept").isValid())
            return 14;

        return 0;
    }

    juce::ValueTree userPresetObjectFuzzPreset()
    {
        juce::ValueTree preset ("Preset", { { "Version", "1.0.0" } });
        juce::ValueTree content ("Content");
        content.appendChild (juce::ValueTree ("Control", { { "type", "ScriptSlider" }, { "id", "Knob1" }, { "value", 0.5 } }), nullptr);
        preset.appendChild (content, nullptr);
        preset.appendChild (juce::ValueTree ("Kept"), nullptr);
        return preset;
    }
} // namespace

int runUserPresetObjectInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);

    // The text as the preset that loads.
    if (auto xml = juce::XmlDocument::parse (text))
    {
        const auto preset = juce::ValueTree::fromXml (*xml);

        if (preset.isValid())
        {
            for (bool unpack : { false, true })
            {
                const auto object = ScriptUserPresetHandler::convertPresetToObject (preset, unpack);

                if (! object["Content"].isArray())
                    return 1;

                if (const auto r = userPresetObjectFuzzCheck (ScriptUserPresetHandler::applyPresetObject (preset, object, unpack), false); r != 0)
                    return r;
            }
        }
    }

    // The text as what a script left in the object.
    juce::var object;

    if (juce::JSON::parse (text, object).wasOk())
    {
        const auto preset = userPresetObjectFuzzPreset();

        for (bool unpack : { false, true })
            if (const auto r = userPresetObjectFuzzCheck (ScriptUserPresetHandler::applyPresetObject (preset, object, unpack), true); r != 0)
                return r + 20;
    }

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_USER_PRESET_OBJECT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runUserPresetObjectInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
