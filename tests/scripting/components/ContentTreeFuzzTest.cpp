// The stored-interface fuzz target run over a corpus: descriptions with unknown types, missing
// and repeated ids, parents that name themselves, their children or nodes further on, links
// in a circle, numbers that are no numbers, and value trees that do not fit the components;
// and mutations of them, as XML and in the binary form.

#include "../fuzz/ScriptMutation.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace kobu::fuzz
{
// The tests here hand byte blocks to runContentTreeInput() and pass when it returns 0; they check
// nothing about the interface that comes out. An input is one leading byte that picks the form,
// followed by the payload: 0 for a description as XML, 1 for the same in binary, 2 for a tree of
// control values as XML. The runContentInput() helpers put that byte in front, so callers pass a
// plain payload. Two tests use fixed tables of damaged trees, the third mutates good ones from a
// fixed seed.
int runContentTreeInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // Builds the input in a block of its own, one byte longer than the payload, so the caller's
    // data stays untouched.
    int runContentInput (int form, const void* data, size_t size)
    {
        juce::MemoryBlock bytes;
        // Takes the first byte in memory of the int, which on a little-endian machine is its low
        // byte: form 2 becomes the single byte 2.
        bytes.append (&form, 1);
        bytes.append (data, size);
        return fuzz::runContentTreeInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    int runContentInput (int form, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the payload ends with the last
        // character of the text.
        return runContentInput (form, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // An undamaged description: B sits inside P and links to A, which comes earlier. It is the
    // first fixed case and the start of the mutations in forms 0 and 1.
    const juce::String seedDescription =
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" x=\"10\" mode=\"Decibel\" min=\"-50\"/>"
        "<Component type=\"ScriptButton\" id=\"P\" radioGroup=\"2\"><Component type=\"ScriptSlider\" id=\"B\" linkedTo=\"A\"/>"
        "</Component></ContentProperties>";
} // namespace

TEST (ContentTreeFuzzTest, DamagedDescriptionsEndWithoutHarm)
{
    const juce::String cases[] = {
        seedDescription,
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" parentComponent=\"A\"/></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" parentComponent=\"B\"/>"
        "<Component type=\"ScriptSlider\" id=\"B\"><Component type=\"ScriptButton\" id=\"C\" parentComponent=\"A\"/></Component></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"P\"><Component type=\"ScriptSlider\" id=\"Q\"/></Component>"
        "<Component type=\"ScriptSlider\" id=\"R\" parentComponent=\"Q\"/></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" linkedTo=\"B\"/><Component type=\"ScriptSlider\" id=\"B\" linkedTo=\"A\"/>"
        "<Component type=\"ScriptSlider\" id=\"C\" linkedTo=\"C\"/></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\"/><Component type=\"ScriptButton\" id=\"A\"/>"
        "<Component type=\"ScriptSlider\"/><Component id=\"NoType\"/></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" x=\"nan\" min=\"inf\" max=\"-inf\" middlePosition=\"1e-40\""
        " stepSize=\"-3\" defaultValue=\"text\" mode=\"Nowhere\" style=\"Range\" macroControl=\"Macro 99\""
        " processorId=\"GlobalCable\" parameterId=\"\" automationID=\"Missing\"/></ContentProperties>",
        "<ContentProperties><Component type=\"ScriptFancy\" id=\"X\">" + juce::String::repeatedString ("<Component type=\"ScriptButton\" id=\"Deep\">", 60)
            + juce::String::repeatedString ("</Component>", 60) + "</Component></ContentProperties>",
        "<Anything><Component/></Anything>",
        "<ContentProperties",
    };

    for (const auto& c : cases)
        EXPECT_EQ (runContentInput (0, c), 0) << c.substring (0, 120);

    // The same descriptions in the binary form, whole and cut short.
    for (const auto& c : cases)
    {
        // Text that does not parse gives an invalid tree with nothing to serialise, so it is
        // skipped here; the loop above has already run it as XML.
        const auto tree = juce::ValueTree::fromXml (c);

        if (! tree.isValid())
            continue;

        juce::MemoryOutputStream out;
        tree.writeToStream (out);

        EXPECT_EQ (runContentInput (1, out.getData(), out.getDataSize()), 0) << c.substring (0, 80);
        // Half the length ends the stream while the tree is still being described: of 200 bytes
        // the first 100 are passed. A cut stream must also return 0.
        EXPECT_EQ (runContentInput (1, out.getData(), out.getDataSize() / 2), 0) << c.substring (0, 80);
    }
}

TEST (ContentTreeFuzzTest, DamagedValueTreesEndWithoutHarm)
{
    // The values fail at different depths: a JSON text without its closing bracket, an object
    // where a slider has a number, a range whose start 0.9 lies above its end 0.1, and a root of
    // another type.
    const juce::String cases[] = {
        "<Content><Control type=\"ScriptSlider\" id=\"Knob\" value=\"JSON[1, 2\"/></Content>",
        "<Content><Control type=\"ScriptSlider\" id=\"Knob\" value=\"JSON{&quot;a&quot;: [1]}\"/><Control id=\"Button\" value=\"1\"/></Content>",
        "<Content><Control type=\"ScriptButton\" id=\"Follower\" value=\"nan\" rangeMin=\"x\" rangeMax=\"1e400\"/></Content>",
        "<Content><Control type=\"ScriptSlider\" id=\"Inner\" value=\"0.5\" rangeMin=\"0.9\" rangeMax=\"0.1\"/><Nothing/></Content>",
        "<Other><Control type=\"\" id=\"\" value=\"\"/></Other>",
    };

    for (const auto& c : cases)
        EXPECT_EQ (runContentInput (2, c), 0) << c;
}

TEST (ContentTreeFuzzTest, MutatedDescriptionsEndWithoutHarm)
{
    // The fixed seed repeats the same sequence on each run. One generator serves the whole loop,
    // so reproducing a reported input means running the loop from its start.
    juce::Random random (61);

    for (int i = 0; i < 300; ++i)
    {
        // The forms take turns, so 300 rounds give 100 inputs of each.
        const auto form = i % 3;
        juce::MemoryBlock bytes;

        if (form == 1)
        {
            // The tree is serialised before it is mutated, so the damage hits the binary encoding
            // itself and not the XML it came from.
            juce::MemoryOutputStream out;
            juce::ValueTree::fromXml (seedDescription).writeToStream (out);
            bytes = out.getMemoryBlock();
        }
        else
        {
            const auto seed = form == 0 ? seedDescription
                                        : juce::String ("<Content><Control type=\"ScriptSlider\" id=\"Knob\" value=\"0.5\"/>"
                                                        "<Control type=\"ScriptButton\" id=\"Button\" value=\"JSON[1]\"/></Content>");
            bytes.append (seed.toRawUTF8(), seed.getNumBytesAsUTF8());
        }

        // The fragment repeats the id A and names P and B of the seed. As B already links to A
        // there, the fragment read whole beside it would also close a circle of links.
        mutateScriptBytes (random, bytes, "<Component type=\"ScriptSlider\" id=\"A\" parentComponent=\"P\" linkedTo=\"B\"/>");
        EXPECT_EQ (runContentInput (form, bytes.getData(), bytes.getSize()), 0) << "input " << i;
    }
}

} // namespace kobu::test
