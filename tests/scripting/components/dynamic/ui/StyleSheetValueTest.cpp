// The texts that script values become as style-sheet variables: colours as "#AARRGGBB", paths
// as the Base64 text of their stream, and everything else as it is.

#include "scripting/components/dynamic/ui/Base.h"
#include "scripting/graphics/PathObject.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (StyleSheetValue, ColoursAndPathsBecomeTheirSheetTextsAndOtherValuesStay)
{
    juce::var path (new ScriptingObjects::PathObject (nullptr));
    auto& p = dynamic_cast<ScriptingObjects::PathObject*> (path.getObject())->getPath();
    p.addRectangle (1.0f, 2.0f, 30.0f, 40.0f);
    p.addEllipse (5.0f, 5.0f, 10.0f, 10.0f);

    // The path's stream as the memory block's own Base64 form ("<size>.<characters>").
    juce::MemoryOutputStream stream;
    p.writePathToStream (stream);
    const auto pathText = stream.getMemoryBlock().toBase64Encoding();
    ASSERT_TRUE (pathText.startsWith (juce::String ((int) stream.getDataSize()) + "."));

    struct Case { const char* what; juce::var value; const char* kind; juce::var expected; };
    const Case cases[] = {
        { "a path", path, "path", pathText },
        { "a number as a path", 12, "path", 12 },
        { "a text as a path", "M 0 0", "path", "M 0 0" },
        { "a colour number", (juce::int64) 0xff1a2b3c, "color", "#FF1A2B3C" },
        { "a colour text in hexadecimal", "0x801a2b3c", "color", "#801A2B3C" },
        { "a transparent colour", 0, "color", "#00000000" },
        { "a path of another kind", path, "number", path },
        { "a number of no kind", 7.5, "", 7.5 },
    };

    for (const auto& c : cases)
    {
        const auto result = getStyleSheetValueFromVar (c.value, c.kind);

        if (c.expected.isObject())
            EXPECT_EQ (result.getObject(), c.expected.getObject()) << c.what;
        else
            EXPECT_EQ (result.toString(), c.expected.toString()) << c.what;
    }
}

} // namespace kobu
