// The descriptor records of compiled parameters: their byte stream, their trees and the
// parameter list an opaque node keeps.

#include "DescriptorStreamBuilder.h"

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/parameter/Descriptor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantra::descriptor_tests
{

using parameter::Descriptor;

juce::Array<Descriptor> read (const DescriptorStreamBuilder& b)
{
    return Descriptor::readAll (b.bytes.data(), b.bytes.size());
}

TEST (DescriptorStream, RecordsAreFoundAmongStrayBytes)
{
    DescriptorStreamBuilder b;
    b.byte (1).byte (0xff).byte (0);
    // Index 3 is written before index 1 and the checks expect it back first: readAll() returns
    // records in stream order and does not sort them by index.
    b.record (3, "Gain", 0, {}, {}, 6, -100.0f, 0.0f, -12.0f);
    b.byte (7).byte (0).byte (0);
    b.record (1, "Mix");
    b.byte (0).byte (0).byte (0);

    const auto d = read (b);
    ASSERT_EQ (d.size(), 2);

    EXPECT_EQ (d[0].index, 3);
    EXPECT_EQ (d[0].getId(), "Gain");
    EXPECT_EQ (d[0].textConverterMode, 6);
    EXPECT_EQ (d[0].min, -100.0f);
    EXPECT_EQ (d[0].max, 0.0f);
    EXPECT_EQ (d[0].defaultValue, -12.0f);
    EXPECT_TRUE (d[0].idValid);
    EXPECT_FALSE (d[0].inverted);

    EXPECT_EQ (d[1].index, 1);
    EXPECT_EQ (d[1].getId(), "Mix");
}

TEST (DescriptorStream, PresenceByteAnnouncesPageAndSubGroup)
{
    struct Case { uint8_t presence; const char* page; const char* subGroup; };

    // Both texts are passed in each case and the builder leaves out the unannounced ones. 0x2F
    // shows that a half of the presence byte counts as soon as it is not zero, whatever its value.
    for (const auto& c : { Case { 0x11, "Page", "Group" }, Case { 0x10, "Page", "" },
                           Case { 0x01, "", "Group" }, Case { 0x00, "", "" }, Case { 0x2F, "Page", "Group" } })
    {
        SCOPED_TRACE ((int) c.presence);
        DescriptorStreamBuilder b;
        b.record (0, "P", c.presence, "Page", "Group", 0, 2.0f, 4.0f, 3.0f);

        const auto d = read (b);
        ASSERT_EQ (d.size(), 1);
        EXPECT_EQ (d[0].getPage(), c.page);
        EXPECT_EQ (d[0].getSubGroup(), c.subGroup);

        // The floats follow the texts.
        EXPECT_EQ (d[0].min, 2.0f);
        EXPECT_EQ (d[0].max, 4.0f);
        EXPECT_EQ (d[0].defaultValue, 3.0f);
    }
}

TEST (DescriptorStream, OverlongTextsDropTheirField)
{
    // With its closing zero an id of 31 characters fills 32 bytes and is still kept. One character
    // more drops the whole record, and the record after it must still be found. An overlong page
    // is milder: 16 characters leave only the page empty, while the sub-group of 15 behind it is
    // read as usual.
    const juce::String id31 = juce::String::repeatedString ("a", 31);
    const juce::String id32 = juce::String::repeatedString ("b", 32);

    DescriptorStreamBuilder b;
    b.record (0, id31);
    b.record (1, id32);
    b.record (2, "Paged", 0x11, juce::String::repeatedString ("p", 16), juce::String::repeatedString ("g", 15));

    const auto d = read (b);
    ASSERT_EQ (d.size(), 2);
    EXPECT_EQ (d[0].getId(), id31);
    EXPECT_EQ (d[1].getId(), "Paged");
    EXPECT_EQ (d[1].getPage(), "");
    EXPECT_EQ (d[1].getSubGroup(), juce::String::repeatedString ("g", 15));
}

TEST (DescriptorStream, ARecordCutOffAfterItsIdIsCompletedWithZeros)
{
    DescriptorStreamBuilder b;
    b.record (4, "Cut", 0, {}, {}, 0, 5.0f, 6.0f, 5.5f);
    // Five floats of four bytes end a record, so 6 of those 20 bytes remain. The default and the
    // step lie wholly in the cut part and must read as 0, not as the 5.5 and 1.0 that the builder
    // wrote.
    b.bytes.resize (b.bytes.size() - 14);   // keeps the minimum and half of the maximum

    const auto d = read (b);
    ASSERT_EQ (d.size(), 1);
    EXPECT_EQ (d[0].min, 5.0f);
    EXPECT_EQ (d[0].defaultValue, 0.0f);
    EXPECT_EQ (d[0].step, 0.0f);
}

TEST (DescriptorTree, ModesAndRangesConvert)
{
    juce::ValueTree parameters ("Parameters");

    // Each pass adds one more child to the same parent. The four children made here are the reason
    // why the parameter appended after the loop expects index 4. A missing converter name,
    // "Semitones" and "Undefined" all read as mode 0.
    for (const auto& [name, mode] : { std::pair<const char*, int> { nullptr, 0 }, { "Decibel", 6 }, { "Semitones", 0 }, { "Undefined", 0 } })
    {
        juce::ValueTree p ("Parameter");
        p.setProperty ("ID", "Volume", nullptr);

        if (name != nullptr)
            p.setProperty ("TextToValueConverter", name, nullptr);

        parameters.appendChild (p, nullptr);
        EXPECT_EQ (Descriptor::fromValueTree (p).textConverterMode, mode) << (name != nullptr ? name : "none");
    }

    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", "Time", nullptr);
    // The ends are given in falling order. The descriptor keeps them ascending, 10 to 100, and
    // remembers the swap in its inverted flag, from which toValueTree() writes 100 and 10 again.
    p.setProperty ("MinValue", 100.0, nullptr);
    p.setProperty ("MaxValue", 10.0, nullptr);
    p.setProperty ("StepSize", 0.5, nullptr);
    p.setProperty ("Value", 42.0, nullptr);
    p.setProperty ("Page", "Main", nullptr);
    parameters.appendChild (p, nullptr);

    const auto d = Descriptor::fromValueTree (p);
    EXPECT_EQ (d.index, 4);
    EXPECT_EQ (d.min, 10.0f);
    EXPECT_EQ (d.max, 100.0f);
    EXPECT_TRUE (d.inverted);
    EXPECT_EQ (d.step, 0.5f);
    EXPECT_EQ (d.defaultValue, 42.0f);
    EXPECT_EQ (d.getPage(), "Main");

    const auto back = d.toValueTree();
    EXPECT_EQ ((double) back["MinValue"], 100.0);
    EXPECT_EQ ((double) back["MaxValue"], 10.0);
    EXPECT_EQ (back["ID"].toString(), "Time");
    // The default was read from the property "Value" but is written under "DefaultValue", so the
    // two directions do not use the same name.
    EXPECT_EQ ((double) back["DefaultValue"], 42.0);

    EXPECT_EQ (Descriptor::fromValueTree (juce::ValueTree ("Parameter")).index, -1);

    // An id that does not fit is not shortened: it reads as empty and idValid turns false. The
    // caller still gets a descriptor here, whereas the stream reader leaves out such a record.
    juce::ValueTree longId ("Parameter");
    longId.setProperty ("ID", juce::String::repeatedString ("x", 40), nullptr);
    EXPECT_FALSE (Descriptor::fromValueTree (longId).idValid);
    EXPECT_EQ (Descriptor::fromValueTree (longId).getId(), "");

    // The modes are set by hand because reading cannot produce 7 from its name: "Undefined" reads
    // as 0 above, yet 7 is written as "Undefined". Mode 9 has no name and gives an empty text.
    Descriptor mode7, mode9;
    mode7.textConverterMode = 7;
    mode9.textConverterMode = 9;
    EXPECT_EQ (mode7.toValueTree()["TextToValueConverter"].toString(), "Undefined");
    EXPECT_EQ (mode9.toValueTree()["TextToValueConverter"].toString(), "");
}

namespace
{
    // Sets just the index and the id, the two values by which the list is ordered; the other
    // members keep their defaults.
    parameter::Definition definition (int index, const char* id)
    {
        parameter::Definition d;
        d.descriptor.index = index;
        d.descriptor.setId (id);
        return d;
    }
} // namespace

TEST (OpaqueNodeParameters, TheListIsSortedByIndexThenId)
{
    OpaqueNode node;
    // Two entries share index 0, so the id has to decide between them: "a" comes before "b"
    // although "b" was added first.
    juce::Array<parameter::Definition> list { definition (2, "c"), definition (0, "b"), definition (1, "x"), definition (0, "a") };
    node.fillParameterList (list);

    ASSERT_EQ (node.getNumParameters(), 4);
    const char* expected[] = { "a", "b", "x", "c" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (node.getParameterList()[i].descriptor.getId(), expected[i]);

    // The caller's list is sorted too.
    EXPECT_EQ (list[0].descriptor.getId(), "a");
}

// A compiled network lists one record per parameter in its order; a record whose descriptor was
// unusable keeps index -1 and the name "plainUnNamed". It stays at its parameter's place, so
// that the parameter at each position is still the one of that number.
TEST (OpaqueNodeParameters, ARecordWithoutAnIndexKeepsItsPlace)
{
    struct Case
    {
        std::vector<std::pair<int, const char*>> given;
        std::vector<const char*> expected;
    };

    // A plain sort by index would move -1 to the front. The first case would then give
    // "plainUnNamed", "Gain", "Mix", and position 0 would no longer hold parameter 0. The second
    // case looks the same under either rule; the first and the third tell them apart.
    const Case cases[] = {
        { { { 0, "Gain" }, { -1, "plainUnNamed" }, { 2, "Mix" } }, { "Gain", "plainUnNamed", "Mix" } },
        { { { -1, "plainUnNamed" }, { 1, "Time" }, { 2, "Mix" } }, { "plainUnNamed", "Time", "Mix" } },
        { { { 0, "Gain" }, { 1, "Time" }, { -1, "plainUnNamed" } }, { "Gain", "Time", "plainUnNamed" } },
    };

    for (const auto& c : cases)
    {
        juce::Array<parameter::Definition> list;

        for (const auto& [index, id] : c.given)
            list.add (definition (index, id));

        OpaqueNode node;
        node.fillParameterList (list);
        ASSERT_EQ (node.getNumParameters(), (int) c.expected.size());

        for (int i = 0; i < (int) c.expected.size(); ++i)
            EXPECT_EQ (node.getParameterList()[i].descriptor.getId(), c.expected[(size_t) i]) << "position " << i;
    }
}

} // namespace vantra::descriptor_tests
