// The stored-script fuzz target run over a corpus: merged scripts with missing, repeated and
// commented heads, damaged compressed scripts and damaged module trees, and mutations of them.

#include "../fuzz/ScriptMutation.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kobu::fuzz
{
// Builds inputs of one form byte followed by UTF-8 text, hands them to runStoredScriptInput and
// expects 0 back for each. The first test sends a fixed table of broken texts through run(). The
// second damages one seed text per form with mutateScriptBytes and calls the target directly,
// since mutated bytes need not be valid text.
int runStoredScriptInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // The byte count leaves out the terminating null, so the target must work from the size alone.
    // An empty text still gives an input of one byte, the form.
    int run (int form, const juce::String& text)
    {
        juce::MemoryBlock bytes;
        // Copies just the first byte of the int, which equals the form on a little-endian machine
        // for the values 0 to 2 used here.
        bytes.append (&form, 1);
        bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return fuzz::runStoredScriptInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    const juce::String wholeScript = "var a = 1;\nfunction onNoteOn()\n{\n\ta++;\n}\nfunction onNoteOff()\n{\n}\n"
                                     "function onController()\n{\n}\nfunction onTimer()\n{\n}\n"
                                     "function onControl(number, value)\n{\n\ta = value;\n}\n";
} // namespace

TEST (StoredScriptFuzzTest, DamagedStoredScriptsEndWithoutHarm)
{
    struct Case { int form; juce::String text; };

    // Form 1 covers numbers before the dot that are negative, absent, larger than the text behind
    // them, or, as with 3000000000, beyond a signed 32-bit int. The thousand repeated heads make
    // 19000 characters, which is why the failure message is cut to 80.
    const Case cases[] = {
        { 0, wholeScript },
        { 0, wholeScript.replace ("function onTimer(", "") },
        { 0, "// function onControl( function onTimer( function onController( function onNoteOff( function onNoteOn(" },
        { 0, wholeScript + wholeScript },
        { 0, "function onControl(function onTimer(function onController(function onNoteOff(function onNoteOn(" },
        { 0, juce::String::repeatedString ("function onControl(", 1000) },
        { 0, juce::String() },
        { 1, "-1.abc" },
        { 1, "3000000000.abc" },
        { 1, "999999999.A" },
        { 1, "8.AAAAAAAAAAAAAAAAAAAA" },
        { 1, "." },
        { 2, "<Processor Script=\"{EXTERNAL_SCRIPT}missing.cjs\"/>" },
        { 2, "<Processor Script=\"{EXTERNAL_SCRIPT}\"><UIData/><ContentProperties x=\"1e-300\"/></Processor>" },
        { 2, "<Processor><UIData><ContentProperties DeviceType=\"Phone\" min=\"nan\"/></UIData></Processor>" },
        { 2, "<Processor Script=\"" + juce::String::repeatedString ("function onNoteOn(", 50) + "\"/>" },
        { 2, "<Processor" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (run (c.form, c.text), 0) << c.form << ": " << c.text.substring (0, 80);
}

TEST (StoredScriptFuzzTest, MutatedStoredScriptsEndWithoutHarm)
{
    // The fixed seed makes each run produce the same inputs. The generator's state carries over
    // between rounds, so input 200 can be repeated only by running the rounds before it too.
    juce::Random random (38);

    for (int i = 0; i < 300; ++i)
    {
        const auto form = i % 3;
        const auto seed = form == 0 ? wholeScript
                        : form == 1 ? juce::String ("120.") + juce::String::repeatedString ("Ab.9", 40)
                                    : "<Processor Script=\"var x;\"><UIData><ContentProperties DeviceType=\"Desktop\" x=\"3\"/></UIData></Processor>";

        juce::MemoryBlock bytes;
        bytes.append (&form, 1);
        bytes.append (seed.toRawUTF8(), seed.getNumBytesAsUTF8());

        // Skips the form byte, so that mutations cannot turn one form into another and each form
        // keeps its 100 of the 300 rounds.
        juce::MemoryBlock text (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1);
        mutateScriptBytes (random, text, "function onNoteOn(function onControl({}\"<>/.=");

        juce::MemoryBlock input;
        input.append (&form, 1);
        input.append (text.getData(), text.getSize());

        EXPECT_EQ (fuzz::runStoredScriptInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize()), 0)
            << "input " << i;
    }
}

} // namespace kobu::test
