// The button: its defaults and hidden properties, the choices it offers, its popup data with
// the script error of a damaged position, its default value and its radio group.

#include "ComponentTestHelpers.h"

#include "../../resources/PoolTestHelpers.h"
#include "resources/handlers/FrontendHandler.h"

#include <limits>

namespace kobu::test
{

// Checks a script button from both sides: C++ reads and sets its properties directly, and scripts
// compiled by runInit() or run() use it as an interface author would. Tests that need no script
// create the button with make(), the others let the script add it and then look it up by name.
// Expected values mostly sit in tables whose rows run against the same button, so a row has to
// bring it to a known state before it checks anything.
TEST_F (ContentTest, ANewButtonHasItsDefaults)
{
    auto* b = make<ScriptButton> ("Button", 4, 5);

    struct Case { const char* id; juce::var expected; };

    const Case cases[] = {
        { "width",           128 },
        { "height",          28 },
        { "numStrips",       "2" },
        { "mouseCursor",     "ParentCursor" },
        { "radioGroup",      0 },
        { "isMomentary",     0 },
        { "isVertical",      true },
        { "enableMidiLearn", true },
        { "setValueOnClick", false },
        { "filmstripImage",  "" },
        { "visible",         true },
        { "processorId",     " " },
        { "macroControl",    -1 },
    };

    for (const auto& c : cases)
    {
        const auto v = b->getPropertyValue (c.id);
        // Two vars compare equal when a number matches its text, so the string check is needed to
        // tell "2" from 2. A number and a bool are not told apart: 0 would also match false.
        EXPECT_TRUE (v == c.expected && v.isString() == c.expected.isString()) << c.id << ": " << v.toString();
    }

    // Ids are looked up by their position, so a property inserted ahead of one of these would
    // shift it and fail here.
    EXPECT_EQ (b->getIdFor (29), juce::Identifier ("filmstripImage"));
    EXPECT_EQ (b->getIdFor (37), juce::Identifier ("mouseCursor"));
    EXPECT_EQ (b->getIdFor (18), juce::Identifier ("isPluginParameter"));

    // The range is fixed, but a button can be a host parameter.
    for (auto* hidden : { "min", "max" })
        EXPECT_FALSE (b->getAllPropertyNames().contains (hidden)) << hidden;

    EXPECT_TRUE (b->getAllPropertyNames().contains ("isPluginParameter"));

    // The converter turns the two values of a button into the words a host or label can show: 0.0
    // reads "Off" and 1.0 reads "On".
    const auto converter = b->getValueToTextConverter();
    EXPECT_TRUE (converter.active);
    EXPECT_EQ (converter (0.0), "Off");
    EXPECT_EQ (converter (1.0), "On");
}

TEST_F (ContentTest, PopupDataNeedsAPositionOfFourNumbers)
{
    runInit ("const var Button = Content.addButton(\"Button\", 0, 0);\nconst var data = { \"Type\": \"Panel\" };");
    auto* b = button ("Button");
    ASSERT_NE (b, nullptr);

    struct Case { const char* position; bool fails; juce::Rectangle<int> expected; };

    // Fractions are cut off, so 10.7 and 20.2 become 10 and 20. Elements must be numbers already:
    // the text "300" is refused although it could be converted, and so are three elements or a
    // string in place of the array.
    const Case cases[] = {
        { "[10, 20, 300, 200]",   false, { 10, 20, 300, 200 } },
        { "[10.7, 20.2, 30, 40]", false, { 10, 20, 30, 40 } },
        { "[10, 20, 300]",        true,  {} },
        { "\"10, 20, 300, 200\"", true,  {} },
        { "[\"a\", \"b\", \"c\", \"d\"]", true,  {} },
        { "[10, 20, \"300\", 200]", true,  {} },
        { "[10, 20, {}, 200]",    true,  {} },
    };

    for (const auto& c : cases)
    {
        // A good position first, so that a refused one shows that it clears it.
        ASSERT_TRUE (run ("Button.setPopupData(data, [1, 2, 3, 4]);").wasOk());
        // The position is pasted in as script source, so the quoted rows arrive in the call as
        // script strings.
        const auto r = run ("Button.setPopupData(data, " + juce::String (c.position) + ");");
        EXPECT_EQ (r.failed(), c.fails) << c.position;

        if (c.fails)
        {
            EXPECT_TRUE (r.getErrorMessage().contains ("position must be an array with this structure: [x, y, w, h]")) << r.getErrorMessage();
        }

        // A refused position leaves an empty rectangle, not the [1, 2, 3, 4] set just before. The
        // data from the same call is kept all the same.
        EXPECT_EQ (b->getPopupPosition(), c.expected) << c.position;
        EXPECT_EQ (b->getPopupData()["Type"].toString(), "Panel") << "the data is kept: " << c.position;
    }
}

TEST_F (ContentTest, AScriptSeesThePluginParameterSwitchOfAButtonButNoRange)
{
    // The script answers the questions itself and stores the results in constants, which are read
    // back after the compile. This tests what a script sees, where the first test asks the C++
    // object.
    runInit ("const var Button = Content.addButton(\"Button\", 0, 0);\n"
             "const var names = Button.getAllProperties();\n"
             "Button.set(\"isPluginParameter\", true);\n"
             "const var asParameter = Button.get(\"isPluginParameter\");\n"
             "const var listed = names.contains(\"isPluginParameter\");\n"
             "const var ranged = names.contains(\"min\") || names.contains(\"max\");");

    EXPECT_TRUE ((bool) get ("listed"));
    EXPECT_FALSE ((bool) get ("ranged"));
    EXPECT_TRUE ((bool) get ("asParameter"));
}

TEST_F (ContentTest, TheButtonOffersItsFilmstripsAndCursors)
{
    juce::Image strip (juce::Image::ARGB, 8, 16, true);
    strip.setPixelAt (1, 1, juce::Colours::red);
    auto& pool = mc.getSampleManager().getProjectHandler()->getPoolCollection()->getImagePool();
    // The picture has to be in the pool before the script runs, because the script names it by its
    // reference and the list of choices is built from the pool.
    const auto embedded = embedImagesInPool (pool, { { "{PROJECT_FOLDER}strip.png", strip } });
    ASSERT_TRUE (embedded.wasOk()) << embedded.getErrorMessage();

    runInit ("const var Button = Content.addButton(\"Button\", 0, 0);\n"
             "Button.set(\"filmstripImage\", \"{PROJECT_FOLDER}strip.png\");");
    auto* b = button ("Button");
    ASSERT_NE (b, nullptr);
    ASSERT_NE (b->getFilmstripImage().getData(), nullptr) << "the button shows the pool's picture";

    // The two fixed choices come first and the pool's pictures follow.
    EXPECT_EQ (b->getOptionsForProperty ("filmstripImage").joinIntoString (" | "),
               "Load new File | Use default skin | {PROJECT_FOLDER}strip.png");

    const auto cursors = b->getOptionsForProperty ("mouseCursor");
    // The count is settled first, so that index 19 is known to be the last entry; the checks then
    // sample the start, the middle and the end.
    ASSERT_EQ (cursors.size(), 20);
    EXPECT_EQ (cursors[0], "ParentCursor");
    EXPECT_EQ (cursors[7], "PointingHandCursor");
    EXPECT_EQ (cursors[19], "BottomRightCornerResizeCursor");

    // The default skin lets the picture go and is what the property then holds.
    ASSERT_TRUE (run ("Button.set(\"filmstripImage\", \"Use default skin\");").wasOk());
    // An image without pixel data is a null image, so the button no longer holds the picture, even
    // though the pool was not touched.
    EXPECT_EQ (b->getFilmstripImage().getData(), nullptr);
    EXPECT_EQ (b->getPropertyValue ("filmstripImage").toString(), "Use default skin");
}

TEST_F (ContentTest, AButtonReturnsToItsDefaultAndKeepsItsRadioGroup)
{
    auto* b = make<ScriptButton> ("Button");

    // The default is read as a whole number.
    struct DefaultCase { juce::var defaultValue; double expected; };
    // The fraction is dropped, not rounded: 0.7 gives 0 and 1.9 gives 1. Text is converted first,
    // and a value that is not a number ends as 0 instead of reaching the button.
    const DefaultCase defaults[] = { { 1, 1.0 }, { 0.7, 0.0 }, { 1.9, 1.0 }, { "1", 1.0 },
                                     { std::numeric_limits<double>::quiet_NaN(), 0.0 } };

    for (const auto& c : defaults)
    {
        b->setScriptObjectPropertyWithChangeMessage ("defaultValue", c.defaultValue);
        // Moves the value away from any expected result. Without this the row for "1" would pass
        // on the 1.0 left behind by the row for 1.9, even if the reset did nothing.
        b->setValue (0.5);
        b->resetValueToDefault();
        EXPECT_DOUBLE_EQ ((double) b->getValue(), c.expected) << c.defaultValue.toString();
    }

    struct Case { juce::var group; int expected; };
    // The group may come as text, and the last row shows that a button in group 5 can go back to
    // 0, the value a new button has.
    const Case cases[] = { { 3, 3 }, { "5", 5 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        b->setScriptObjectPropertyWithChangeMessage ("radioGroup", c.group);
        EXPECT_EQ (b->getRadioGroup(), c.expected) << c.group.toString();
    }
}

} // namespace kobu::test
