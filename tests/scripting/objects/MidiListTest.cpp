// The "MidiList" object: its 128 values and their count of set values through every method
// and the index syntax, ranges at the list's end, the Base64 text and its debug entries.

#include "../api/ScriptApiTestHelpers.h"

#include "tools/debug/DebugInformationBase.h"
#include "scripting/objects/MidiList.h"

namespace kobu::test
{

using ScriptingObjects::MidiList;

// The number of set values has to change just when a value moves between -1, which means "not
// set", and something else. Setting 60 to 3 and then to 4 counts once, and setting it back to -1
// takes the count to 0. Method calls and the index syntax follow the same rule, and an index
// outside 0..127 changes nothing.
TEST_F (ScriptApiObjectTest, AMidiListKeepsItsValuesAndTheirCount)
{
    // Ranges leave out their end and are cut to the list: 120 to 200 sets 120..127, which is 8
    // values, and -5 to 3 sets 0..2. The row that reads both borders packs four values into one
    // number: -1 * 1000 + 1 * 100 + 1 * 10 - 1 = -891.
    struct Case { const char* code; const char* expression; int expected; };

    // Each case starts with a new list "l".
    const Case cases[] = {
        { "",                                   "l.getValue(5)",          -1 },
        { "",                                   "l.getValueAmount(-1)",   128 },
        { "",                                   "l.getIndex(-1)",         -1 },
        { "",                                   "l.isEmpty() ? 1 : 0",    1 },
        { "l.setValue(60, 3);",                 "l.getNumSetValues()",    1 },
        { "l.setValue(60, 3); l.setValue(60, -1);", "l.getNumSetValues()", 0 },
        { "l.setValue(60, 3); l.setValue(60, 4);", "l.getNumSetValues()", 1 },
        { "l.setValue(128, 3); l.setValue(-1, 3);", "l.getNumSetValues()", 0 },
        { "l.fill(0);",                         "l.getNumSetValues()",    128 },
        { "l.fill(0); l.fill(-1);",             "l.getNumSetValues()",    0 },
        { "l.fill(7);",                         "l.getValueAmount(7)",    128 },
        { "l.setValue(9, 2); l.setValue(90, 2);", "l.getIndex(2)",        9 },
        { "l.setRange(10, 20, 1);",             "l.getNumSetValues()",    10 },
        { "l.setRange(10, 20, 1);",             "l.getValue(9) * 1000 + l.getValue(10) * 100 + l.getValue(19) * 10 + l.getValue(20)", -1000 + 100 + 10 - 1 },
        { "l.setRange(100, 120, 1);",           "l.getNumSetValues()",    20 },
        { "l.setRange(120, 200, 1);",           "l.getValue(127)",        1 },
        { "l.setRange(120, 200, 1);",           "l.getNumSetValues()",    8 },
        { "l.setRange(-5, 3, 4);",              "l.getNumSetValues()",    3 },
        { "l.setRange(50, 40, 1);",             "l.getNumSetValues()",    0 },
        { "",                                   "l.getValue(128)",        -1 },
        { "",                                   "l.getValue(-1)",         -1 },
        { "l[60] = 5;",                         "l.getNumSetValues()",    1 },
        { "l[60] = 5; l[60] = 7;",              "l.getNumSetValues()",    1 },
        { "l[60] = 5; l[60] = -1;",             "l.getNumSetValues()",    0 },
        { "l[128] = 5; l[-1] = 5;",             "l.getNumSetValues()",    0 },
        { "",                                   "l[128]",                 -1 },
        { "l[3] = 2.7;",                        "l[3]",                   2 },
    };

    for (const auto& c : cases)
    {
        // A new list per row keeps the expected counts independent of the rows before.
        run ("var l = Engine.createMidiList();\n" + juce::String (c.code));
        EXPECT_EQ ((int) eval (c.expression), c.expected) << c.code << " then " << c.expression;
    }
}

TEST_F (ScriptApiObjectTest, AMidiListsBase64TextRestoresItsValuesAndCount)
{
    // The list mixes a filled range, a negative value other than -1 and a large one, so a text
    // that kept only small or positive values would fail.
    run ("var a = Engine.createMidiList(); a.setRange(0, 40, 3); a.setValue(100, -7); a.setValue(127, 123456789);"
         "var text = a.getBase64String();"
         "var b = Engine.createMidiList(); b.restoreFromBase64String(text);");

    const auto text = eval ("text").toString();
    // 128 values of 4 bytes are 512 bytes. That is 170 groups of three and 2 bytes over, so 171 *
    // 4 = 684 characters with a single "=" at the end.
    EXPECT_EQ (text.length(), 684);
    EXPECT_TRUE (text.endsWith ("=") && ! text.endsWith ("=="));

    // Each expression is evaluated on both lists by swapping the variable's name. 39 is the last
    // index of the range and 40 the first one after it, which is still -1.
    for (auto* e : { "b.getNumSetValues()", "b.getValue(39)", "b.getValue(40)", "b.getValue(100)", "b.getValue(127)" })
        EXPECT_EQ ((int) eval (juce::String (e)), (int) eval (juce::String (e).replace ("b.", "a."))) << e;

    // Four bytes: value 0 only; the others keep what they had.
    MidiList list (nullptr);
    // Filling the list first makes the values that a short text does not reach recognisable.
    list.fill (9);
    // One value in little-endian order: the bytes 5, 0, 0, 0 are the integer 5.
    const uint8_t one[] = { 5, 0, 0, 0 };
    EXPECT_TRUE (list.restoreFromBase64String (juce::Base64::toBase64 (one, 4)));
    EXPECT_EQ (list.getValue (0), 5);
    EXPECT_EQ (list.getValue (1), 9);
    // Value 0 went from 9 to 5, both set values, so the count stays at 128.
    EXPECT_EQ (list.getNumSetValues(), 128);

    // A text that is no Base64 changes nothing.
    for (auto* bad : { "AAAA$AAA", "AA=A", "AAAA AAAA" })
    {
        // The three texts have a character outside the alphabet, padding before the end and a
        // space. The return value reports the refusal, and value 0 still being 5 shows that
        // nothing was written.
        EXPECT_FALSE (list.restoreFromBase64String (bad)) << bad;
        EXPECT_EQ (list.getValue (0), 5) << bad;
    }
}

TEST (MidiListDebug, EntriesShowTheCurrentValueAndVoidOnceTheListIsGone)
{
    // The list is held by a counted pointer so that the test can end its life by clearing that
    // pointer.
    juce::ReferenceCountedObjectPtr<MidiList> list (new MidiList (nullptr));
    EXPECT_EQ (list->getNumChildElements(), 128);

    // The entries are taken before the value changes, so the later checks show that they read the
    // list on each request and hold no copy.
    auto entry = list->getChildElement (10);
    // An index past the 128 values still gives an entry, which shows -1 just as getValue does
    // outside the list.
    auto outside = list->getChildElement (200);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getTextForName(), "%PARENT%[10]");
    EXPECT_EQ (entry->getTextForValue(), "-1");
    EXPECT_EQ (outside->getTextForValue(), "-1");

    list->setValue (10, 42);
    EXPECT_EQ (entry->getTextForValue(), "42") << "the entry follows the list";

    // This drops the test's reference; the entry must not keep the list alive or read from it
    // afterwards.
    list = nullptr;
    EXPECT_EQ (entry->getTextForValue(), juce::var().toString()) << "a void value";
}

} // namespace kobu::test
