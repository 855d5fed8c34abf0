// The "Colours" object: named constants as unsigned values, methods that return signed 32-bit
// colours, the argument forms, the HSB, HSL and vector conversions, and constant folding.

#include "../ScriptTestHelpers.h"

#include "scripting/api/ScriptingApiColours.h"

namespace kobu::test
{

// ScriptTest supplies the engine; this fixture adds a Colours object to it before each test, so
// the expressions given to evaluate() can name `Colours`.
class ColoursTest : public ScriptTest
{
protected:
    void SetUp() override   { engine.registerApiObject (new ScriptingApi::Colours()); }

    // The cast keeps the 32 bits and reads them as signed: 0xFFFF0000 becomes -65536, while the
    // constant Colours.red is the 64-bit value 4294901760. Colours with an alpha below 0x80 are
    // the same number in both forms.
    static juce::var colour (juce::uint32 argb)    { return juce::var ((int) argb); }
};

TEST_F (ColoursTest, ConstantsHoldUnsignedColoursAndMethodsReturnSignedOnes)
{
    struct Case { const char* expression; juce::var expected; };

    // The rows pin down rounding and range rules. Alpha 0.5 becomes 0x80 (127.5 rounded up;
    // -2130771968 is 0x80FF0000), but a half mix of black and white becomes 0x7F (cut off). Alpha
    // outside 0 to 1 is clamped, while hue 7 wraps round to 0. fromVec4 does not clamp: 1.5 * 255
    // is 382, whose low byte is 0x7E. Mixing weighs by alpha, so the transparent red leaves no red
    // in the blue. Arrays of the wrong length, or no array at all, give 0.
    const Case cases[] = {
        { "Colours.red",                                    (juce::int64) 0xFFFF0000 },
        { "Colours.white",                                  (juce::int64) 4294967295 },
        { "Colours.transparentWhite",                       (juce::int64) 0x00FFFFFF },
        { "Colours.darkgrey",                               (juce::int64) 4283782485 },
        { "Colours.grey",                                   (juce::int64) 0xFF808080 },
        { "Colours.withAlpha(Colours.red, 0.5)",            -2130771968 },
        { "Colours.withAlpha(Colours.red, 2)",              colour (0xFFFF0000) },
        { "Colours.withAlpha(Colours.red, -1)",             colour (0x00FF0000) },
        { "Colours.withAlpha(\"0xFF0000\", 1)",             colour (0xFFFF0000) },
        { "Colours.withAlpha(\"0x80FF0000\", 1)",           colour (0xFFFF0000) },
        { "Colours.withAlpha(\"16711680\", 1)",             colour (0xFFFF0000) },
        { "Colours.withAlpha(4278190080.0, 1)",             colour (0xFF000000) },
        { "Colours.withMultipliedAlpha(Colours.white, 0.5)", colour (0x80FFFFFF) },
        { "Colours.withMultipliedAlpha(Colours.white, -2)", colour (0x00FFFFFF) },
        { "Colours.withHue(Colours.black, 0.5)",            colour (0xFF000000) },
        { "Colours.withSaturation(Colours.black, 1)",       colour (0xFF000000) },
        { "Colours.withHue(Colours.red, 1 / 3)",            colour (0xFF00FF00) },
        { "Colours.withHue(Colours.red, 7)",                colour (0xFFFF0000) },
        { "Colours.withBrightness(Colours.red, 0.5)",       colour (0xFF800000) },
        { "Colours.withSaturation(Colours.red, 0)",         colour (0xFFFFFFFF) },
        { "Colours.withMultipliedBrightness(Colours.white, 0.5)", colour (0xFF808080) },
        { "Colours.withMultipliedSaturation(Colours.red, -1)",    colour (0xFFFFFFFF) },
        { "Colours.mix(Colours.red, Colours.blue, 0)",      colour (0xFFFF0000) },
        { "Colours.mix(Colours.red, Colours.blue, 1)",      colour (0xFF0000FF) },
        { "Colours.mix(Colours.black, Colours.white, 0.5)", colour (0xFF7F7F7F) },
        { "Colours.mix(0x00FF0000, 0xFF0000FF, 0.5)",       colour (0x7F0000FF) },
        { "Colours.fromVec4([1, 0, 0, 1])",                 colour (0xFFFF0000) },
        { "Colours.fromVec4([1.5, 0, 0, 1])",               colour (0xFF7E0000) },
        { "Colours.fromVec4([1, 0, 0])",                    0 },
        { "Colours.fromVec4(5)",                            0 },
        { "Colours.fromHsl([0, 1, 0.5, 1])",                colour (0xFFFF0000) },
        { "Colours.fromHsl([1 / 3, 1, 0.5, 1])",            colour (0xFF00FF00) },
        { "Colours.fromHsl([0, 0, 1, 0.5])",                colour (0x80FFFFFF) },
        { "Colours.fromHsl([0.3, 1, 0, 1])",                colour (0xFF000000) },
        { "Colours.fromHsl([0, 1, 0.5])",                   0 },
    };

    for (const auto& c : cases)
    {
        const auto v = evaluate (c.expression);
        EXPECT_TRUE (isSameValue (v, c.expected)) << c.expression << " gave " << describe (v);
    }
}

TEST_F (ColoursTest, VectorsAndHslAreFractions)
{
    struct Case { const char* expression; const char* json; };

    // Both array forms put alpha last. The hue of blue is the float nearest to 2/3, widened to
    // double, which explains the digits after 0.66666668.
    const Case cases[] = {
        { "Colours.toVec4(Colours.transparentWhite)", "[1.0, 1.0, 1.0, 0.0]" },
        { "Colours.toVec4(Colours.red)",              "[1.0, 0.0, 0.0, 1.0]" },
        { "Colours.toHsl(Colours.black)",             "[0.0, 0.0, 0.0, 1.0]" },
        { "Colours.toHsl(Colours.white)",             "[0.0, 0.0, 1.0, 1.0]" },
        { "Colours.toHsl(Colours.red)",               "[0.0, 1.0, 0.5, 1.0]" },
        { "Colours.toHsl(Colours.blue)",              "[0.6666666865348816, 1.0, 0.5, 1.0]" },
    };

    // 17 decimal places are needed to print the widened float in full; a shorter limit would round
    // the hue of blue and the text would differ.
    for (const auto& c : cases)
        EXPECT_EQ (juce::JSON::toString (evaluate (c.expression), true, 17), c.json) << c.expression;

    // HSL and back gives the colour for the named colours.
    for (auto* name : { "red", "teal", "gold", "orchid", "navy", "darkgrey", "white", "black" })
    {
        const juce::String c ("Colours." + juce::String (name));
        // withAlpha(c, 1) leaves these opaque colours as they are but returns the signed form that
        // fromHsl returns too. Compared with the bare constant, red would be -65536 against
        // 4294901760.
        EXPECT_TRUE ((bool) evaluate ("Colours.fromHsl(Colours.toHsl(" + c + ")) == Colours.withAlpha(" + c + ", 1)")) << name;
    }
}

TEST_F (ColoursTest, TheTableHasEveryNamedColourOnceAndNoGraySpellings)
{
    // A separate object, outside the engine, gives direct access to the tables that the script
    // parser works with.
    ScriptingApi::Colours colours;
    juce::Array<juce::Identifier> names;
    colours.addConstantNames (names);

    EXPECT_EQ (names.size(), 139);
    EXPECT_EQ (names.getFirst().toString(), "transparentBlack");
    EXPECT_EQ (names.getLast().toString(), "yellowgreen");

    for (auto* missing : { "darkgray", "gray", "lightgray", "slategray", "ghostwhite", "lawngreen", "moccasin", "rebeccapurple" })
        EXPECT_EQ (colours.findConstant (missing), -1) << missing;

    // A name that is no constant is an error where the script is read.
    EXPECT_TRUE (errorOf ("var c = Colours.rebeccapurple;").toString().contains ("not found"));

    // The loop starts at 2 because the transparent entries at the front have alpha 0. The shift is
    // done in 64 bits, so it also proves the unsigned form: a constant stored as -65536 would
    // leave 0xFFFFFFFFFF here, not 0xFF.
    for (int i = 2; i < names.size(); ++i)
        EXPECT_EQ (((juce::uint64) (juce::int64) colours.getConstantValue (i)) >> 24, 0xFFu) << names[i].toString();

    // The twelve methods are pure: calls with constant arguments are constants themselves.
    for (auto* name : { "withAlpha", "withHue", "withBrightness", "withSaturation", "withMultipliedAlpha",
                        "withMultipliedBrightness", "withMultipliedSaturation", "mix", "toVec4", "fromVec4", "toHsl", "fromHsl" })
    {
        const auto slot = colours.findMethod (name);
        // Fatal, because the slot's index and argument count are used in the next check.
        ASSERT_TRUE (slot.exists()) << name;
        EXPECT_TRUE (colours.isConstantFoldable (slot.index, slot.numArguments)) << name;
    }
}

} // namespace kobu::test
