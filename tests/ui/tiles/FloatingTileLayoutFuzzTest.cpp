// The layout fuzz target run over a corpus of damaged layouts: texts the parser refuses,
// values of every wrong kind in every key, deep and wide trees, numbers out of any range,
// random mutations of valid layouts. Each builds a tile tree or is refused, without a crash
// (and, in the sanitizer build, without a memory error); a tree that was built is written
// back the same way twice.

#include "ui/tiles/FloatingTile.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
// The name, namespace and parameter types must match the definition of the fuzz target, or the
// tests will not link.
int runFloatingTileLayoutInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    // The byte count leaves out the terminating zero, so the target has to go by the size. The
    // bytes belong to text, which outlives the call.
    int run (const juce::String& text)
    {
        return fuzz::runFloatingTileLayoutInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    /** Written, read and written again: the two texts agree. */
    void expectStableWriting (const juce::String& text)
    {
        juce::var description;

        // A refused text has nothing to write back, so callers may pass damaged ones; the refusal
        // itself is not judged here.
        if (FloatingTile::parseLayoutText (text, description).failed())
            return;

        FloatingTile first (nullptr, nullptr, description);
        first.setSize (300, 200);
        // The comparison starts from this first writing and not from the input, because reading
        // may normalise: a colour given as "0xff333333" is written as "ff333333".
        const auto written = FloatingTile::toLayoutText (first.getCurrentContent()->toDynamicObject());

        juce::var again;
        // A failed ASSERT leaves only this helper; the calling loop goes on with its next text.
        ASSERT_TRUE (FloatingTile::parseLayoutText (written, again).wasOk()) << written;

        FloatingTile second (nullptr, nullptr, again);
        second.setSize (300, 200);
        EXPECT_EQ (FloatingTile::toLayoutText (second.getCurrentContent()->toDynamicObject()), written) << text;
    }

    const char* const seeds[] = {
        R"({"Type": "HorizontalTile", "Content": [{"Type": "Tabs", "Content": [{"Type": "Note", "Text": "x"}, {}]}, {"Type": "Note", "LayoutData": {"Folded": 1}}]})",
        R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{"Type": "VisibilityToggleBar", "IconIds": ["a", "b"]}, {"Type": "Spacer", "LayoutData": {"ID": "a"}}, {"Type": "Keyboard", "LayoutData": {"ID": "b", "Size": 40}}]})",
        R"({"Type": "Tabs", "CurrentTab": 1, "CycleKeyPress": "ctrl + T", "Content": [{"Type": "HorizontalTile", "Content": [{}, {}, {}]}, {"Type": "RLottieDevPanel"}]})",
        R"({"Type": "InterfacePanel", "ColourData": {"bgColour": "0xff333333", "textColour": 255, "itemColour1": "#12"}, "Font": "Oxygen Bold", "FontSize": 18})",
        R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"Size": 10, "MinSize": 50, "ForceShowTitle": 2, "FoldKeyPress": "F2"}}, {"Type": "Empty"}]})",
    };

    // These are pieces of JSON source to be spliced in after a key, which is why the strings carry
    // their own quotes. 2147483648 is one more than a 32-bit int holds, and the two longest
    // numbers are the ends of the 64-bit range.
    const char* const wrongValues[] = {
        "null", "true", "-1", "0", "1e308", "-1e308", "2147483648", "9223372036854775807", "-9223372036854775808",
        "\"\"", "\"abc\"", "\"0x\"", "[]", "[1, [2]]", "{}", "{\"Type\": \"Tabs\"}", "0.5", "-0.0000001",
    };

    const char* const keys[] = {
        "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize", "Dynamic", "Content", "CurrentTab",
        "CycleKeyPress", "Text", "Alignment", "IconIds",
    };

    const char* const layoutKeys[] = {
        "ID", "Size", "Folded", "Visible", "ForceFoldButton", "ForceShowTitle", "MinSize", "FocusKeyPress", "FoldKeyPress",
    };

    const char* const containers[] = { "HorizontalTile", "VerticalTile", "Tabs" };
}

TEST (FloatingTileLayoutFuzzTest, TextsThatAreNoLayoutAreRefusedOrBuildSomething)
{
    // The 60-fold containers open a brace and a bracket per level, 120 in all, which stays within
    // the 128 levels the parser accepts, so they are really built. The 100000 brackets and the
    // 20000 "Content" levels go far beyond that limit and must be refused without exhausting the
    // stack.
    const juce::String texts[] = {
        "", " ", "{", "}", "[", "]", "{\"Type\":", "{\"Type\": \"Tabs\", \"Content\": [", "\"Tabs\"", "42", "null",
        juce::String::repeatedString ("[", 100000),
        juce::String::repeatedString ("{\"Content\": [", 20000),
        juce::String::repeatedString ("{\"Type\": \"HorizontalTile\", \"Content\": [", 60) + juce::String::repeatedString ("]}", 60),
        juce::String::repeatedString ("{\"Type\": \"Tabs\", \"Content\": [", 60) + juce::String::repeatedString ("]}", 60),
        "{\"Type\": \"Tabs\", \"Content\": [" + juce::String::repeatedString ("{},", 500) + "{}]}",
        "{\"Type\": \"HorizontalTile\", \"Content\": [" + juce::String::repeatedString ("{\"LayoutData\": {\"Size\": 1e300}},", 100) + "{}]}",
        "{\"Type\": \"VerticalTile\", \"Content\": [" + juce::String::repeatedString ("{\"LayoutData\": {\"Size\": 0}},", 50) + "{}]}",
        R"({"Type": "Note", "Text": "\u0000\uffff\ud800"})",
        R"({"\u0000": 1, "": 2})",
        R"({"Type": "HorizontalTile", "Content": [{"Type": "HorizontalTile", "LayoutData": {"Folded": 1}, "Content": [{"LayoutData": {"Visible": false}}]}]})",
    };

    // The target returns 0 for a refused text as well as for a built one. The message is cut to 80
    // characters because some texts are very long.
    for (const auto& t : texts)
        EXPECT_EQ (run (t), 0) << t.substring (0, 80);

    for (const auto* s : seeds)
    {
        EXPECT_EQ (run (s), 0) << s;
        expectStableWriting (s);
    }
}

TEST (FloatingTileLayoutFuzzTest, EveryKeyWithEveryWrongKindOfValue)
{
    for (const auto* container : containers)
    {
        for (const auto* key : keys)
        {
            for (const auto* value : wrongValues)
            {
                const auto inner = "{\"Type\": \"Note\", \"" + juce::String (key) + "\": " + value + "}";
                // The key goes into the container and both children, so each kind of panel meets
                // the wrong value. For "Type" and "Content" the container then has the key twice,
                // once with the wrong value and once with the regular one.
                const auto text = "{\"Type\": \"" + juce::String (container) + "\", \"" + juce::String (key) + "\": " + value
                                  + ", \"Content\": [" + inner + ", {\"Type\": \"VisibilityToggleBar\", \"" + key + "\": " + value + "}]}";
                EXPECT_EQ (run (text), 0) << text;
                expectStableWriting (text);
            }
        }

        for (const auto* key : layoutKeys)
        {
            for (const auto* value : wrongValues)
            {
                // The same layout object serves the container, a child without a type and a note,
                // for example {"Size": "abc"} in all three.
                const auto layout = "{\"" + juce::String (key) + "\": " + value + "}";
                const auto text = "{\"Type\": \"" + juce::String (container) + "\", \"LayoutData\": " + layout
                                  + ", \"Content\": [{\"LayoutData\": " + layout + "}, {\"Type\": \"Note\", \"LayoutData\": " + layout + "}]}";
                EXPECT_EQ (run (text), 0) << text;
                expectStableWriting (text);
            }
        }
    }
}

TEST (FloatingTileLayoutFuzzTest, RandomMutationsOfValidLayouts)
{
    // The fixed seed gives the same sequence of mutations on each run, so a failure can be
    // repeated.
    juce::Random random (69);

    for (int round = 0; round < 300; ++round)
    {
        juce::String text (seeds[random.nextInt ((int) std::size (seeds))]);

        for (int m = random.nextInt (6) + 1; --m >= 0;)
        {
            // Earlier mutations can leave the text empty, and nextInt needs a range above 0; jmax
            // then gives position 0.
            const auto pos = random.nextInt (juce::jmax (1, text.length()));

            switch (random.nextInt (4))
            {
                // The cases remove 1 to 8 characters, insert one printable character (codes 32 to
                // 125), join the head to a tail from another position, or splice in a wrong value.
                // With "abcdef", position 4 and a tail from 2, the join gives "abcdcdef"; a tail
                // from further on drops characters instead.
                case 0:  text = text.substring (0, pos) + text.substring (pos + 1 + random.nextInt (8)); break;
                case 1:  text = text.substring (0, pos) + juce::String::charToString ((juce::juce_wchar) (random.nextInt (94) + 32)) + text.substring (pos); break;
                case 2:  text = text.substring (0, pos) + text.substring (random.nextInt (juce::jmax (1, text.length()))); break;
                default: text = text.substring (0, pos) + wrongValues[random.nextInt ((int) std::size (wrongValues))] + text.substring (pos); break;
            }
        }

        EXPECT_EQ (run (text), 0) << text;
    }
}

} // namespace kobu::test
