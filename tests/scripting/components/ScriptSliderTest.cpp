// The slider: its defaults, modes with their ranges, styles, the middle position, the clamped
// default value, the "Range" style's two values, the normalised value, the modifiers object,
// its saved state and the filmstrip choices.

#include "ComponentTestHelpers.h"

#include "../../resources/PoolTestHelpers.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu::test
{

TEST_F (ContentTest, ANewSliderHasItsDefaults)
{
    auto* s = make<ScriptSlider> ("Knob", 7, 9);

    struct Case { const char* id; juce::var expected; };

    // The type of an expected value counts as well as its number: 128 is an int and 0.0 a double.
    // An unset processorId is one space, while an unset matrixTargetId is an empty string.
    const Case cases[] = {
        { "mode",             "Linear" },
        { "style",            "Knob" },
        { "min",              0.0 },
        { "max",              1.0 },
        { "stepSize",         0.01 },
        { "middlePosition",   -1.0 },
        { "width",            128 },
        { "height",           48 },
        { "x",                7 },
        { "y",                9 },
        { "defaultValue",     0.0 },
        { "filmstripImage",   "Use default skin" },
        { "numStrips",        0 },
        { "dragDirection",    "Diagonal" },
        { "showValuePopup",   "No" },
        { "matrixTargetId",   "" },
        { "visible",          true },
        { "processorId",      " " },
        { "macroControl",     -1 },
    };

    for (const auto& c : cases)
    {
        const auto v = s->getPropertyValue (c.id);
        // A juce::var compares loosely, so an int 0 equals a double 0.0. The texts, "0" and "0.0",
        // tell the two apart, so a default that changes its number type fails here.
        EXPECT_TRUE (v == c.expected && v.toString() == c.expected.toString()) << c.id << ": " << v.toString();
    }

    // These two indexes pin the order of the property list: a property inserted before "mode" or
    // between the two shifts at least one of them.
    EXPECT_EQ (s->getIdFor (29), juce::Identifier ("mode"));
    EXPECT_EQ (s->getIdFor (45), juce::Identifier ("matrixTargetId"));
    EXPECT_EQ (s->getModeIndex(), 4);
    EXPECT_EQ (s->getStyleId(), (int) ScriptSlider::rotaryHorizontalVerticalDragStyle);
    EXPECT_TRUE (s->isAutomatable());
}

// A mode brings its range and suffix along only while the slider still has the range of its
// previous mode. Once the range differs, setMode() changes the mode's name and leaves the numbers
// alone.
TEST_F (ContentTest, AModeTakesItsRangeOnlyFromTheOldModesOwnRange)
{
    struct Case
    {
        const char* what;
        // The text begins without "s.", which the loop puts in front of it; a second call in the
        // same row has to name the slider itself.
        const char* calls;
        double min, max, step, middle;
        const char* suffix;
        const char* mode;
    };

    // Traced for the second row: "Frequency" finds the untouched 0 to 1 of "Linear" and puts 20 to
    // 20000 with the middle 1500. Going back to "Linear" then changes the mode only, so even the
    // suffix " Hz" stays. In the third row 0 to 10 is not the range of "Linear", so "Decibel"
    // brings neither range nor suffix.
    const Case cases[] = {
        { "a new slider takes the mode's range",     "setMode(\"Frequency\")",                     20, 20000, 1, 1500, " Hz", "Frequency" },
        { "a skewed range stays",                    "setMode(\"Frequency\"); s.setMode(\"Linear\")", 20, 20000, 1, 1500, " Hz", "Linear" },
        { "a range set by the script stays",         "setRange(0, 10, 1); s.setMode(\"Decibel\")", 0, 10, 1, -1, "", "Decibel" },
        { "pan names the side of the value",         "setMode(\"Pan\")",                           -100, 100, 1, 0, "L", "Pan" },
        { "an unknown mode changes nothing",         "setMode(\"Sideways\")",                      0, 1, 0.01, -1, "", "Linear" },
        { "time",                                    "setMode(\"Time\")",                          0, 20000, 1, 1000, " ms", "Time" },
        { "the mode it has already puts its centre as the middle", "set(\"mode\", \"Linear\"); s.setMode(\"Linear\")", 0, 1, 0.01, 0.5, "", "Linear" },
    };

    for (const auto& c : cases)
    {
        // The row's position in the table makes the name, S0, S1 and so on, so each row checks a
        // slider that no other row has named.
        const auto name = juce::String ("S") + juce::String (&c - cases);
        setCallback (Callback::onInit, "const var s = Content.addKnob(\"" + name + "\", 0, 0);\ns." + c.calls + ";");
        ASSERT_TRUE (compile().r.wasOk()) << c.what;

        auto* s = dynamic_cast<ScriptSlider*> (content().getComponent (name));
        ASSERT_NE (s, nullptr);

        EXPECT_NEAR ((double) s->getPropertyValue ("min"), c.min, 1e-9) << c.what;
        EXPECT_NEAR ((double) s->getPropertyValue ("max"), c.max, 1e-9) << c.what;
        EXPECT_NEAR ((double) s->getPropertyValue ("stepSize"), c.step, 1e-9) << c.what;
        EXPECT_NEAR ((double) s->getPropertyValue ("middlePosition"), c.middle, 1e-6) << c.what;
        EXPECT_EQ (s->getPropertyValue ("suffix").toString(), juce::String (c.suffix)) << c.what;
        EXPECT_EQ (s->getPropertyValue ("mode").toString(), juce::String (c.mode)) << c.what;
    }
}

TEST_F (ContentTest, APriorityModeIsAppliedBeforeTheRangeOfTheSameObject)
{
    // The object names "mode" last and "max" before "min", yet the given 2 and 50 must come out,
    // not the 20 and 20000 that "Frequency" gives a new slider.
    runInit ("const var s = Content.addKnob(\"Knob\", 0, 0);\n"
             "s.set(\"min\", 5);\n"
             "Content.setPropertiesFromJSON(\"Knob\", { \"max\": 50, \"min\": 2, \"mode\": \"Frequency\" });");

    auto* s = slider ("Knob");
    EXPECT_EQ (s->getPropertyValue ("mode").toString(), "Frequency");
    EXPECT_DOUBLE_EQ ((double) s->getPropertyValue ("min"), 2.0);
    EXPECT_DOUBLE_EQ ((double) s->getPropertyValue ("max"), 50.0);
}

TEST_F (ContentTest, TheStyleMiddleAndDefaultValueAreRuled)
{
    auto* s = make<ScriptSlider> ("Knob");

    struct StyleCase { const char* name; int expectedStyle; };
    // The rows share one slider, so their order matters: "Sideways" is no known style and keeps
    // the id 2 that "Horizontal" left. Placed after "Vertical" it would have to expect 3. The
    // property takes the unknown name all the same.
    const StyleCase styles[] = { { "Horizontal", 2 }, { "Sideways", 2 }, { "Vertical", 3 }, { "Range", 9 }, { "Knob", 7 } };

    for (const auto& c : styles)
    {
        s->setStyle (c.name);
        EXPECT_EQ (s->getStyleId(), c.expectedStyle) << c.name;
        EXPECT_EQ (s->getPropertyValue ("style").toString(), juce::String (c.name)) << "the property takes the name";
    }

    struct MiddleCase { double value; double expected; };
    // The slider's range is 0 to 1 here. A middle has to lie strictly inside it, so 5.0 and also
    // the two ends 0.0 and 1.0 become the centre 0.5. The value -1.0 stands for no middle and is
    // kept as it is.
    const MiddleCase middles[] = { { 5.0, 0.5 }, { -1.0, -1.0 }, { 0.25, 0.25 }, { 0.0, 0.5 }, { 1.0, 0.5 } };

    for (const auto& c : middles)
    {
        s->setMidPoint (c.value);
        EXPECT_DOUBLE_EQ ((double) s->getPropertyValue ("middlePosition"), c.expected) << c.value;
    }

    struct DefaultCase { juce::var value; double expected; };
    // The default is clamped to the range and passes through a float: 7 becomes 1.0, -3 becomes
    // 0.0, and 0.3 comes back as the nearest float, which is why the exact comparison expects
    // 0.3f. 1e-40 is below the smallest normal float and must end as 0.0.
    const DefaultCase defaults[] = { { 7, 1.0 }, { -3, 0.0 }, { 0.3, (double) 0.3f }, { 1e-40, 0.0 } };

    for (const auto& c : defaults)
    {
        s->setScriptObjectPropertyWithChangeMessage ("defaultValue", c.value);
        EXPECT_EQ ((double) s->getPropertyValue ("defaultValue"), c.expected) << c.value.toString();
    }

    // The reset uses the default that the last row left, 0.0.
    s->resetValueToDefault();
    EXPECT_DOUBLE_EQ ((double) s->getValue(), 0.0);
}

TEST_F (ContentTest, TheRangeStylesTwoValuesWorkOnlyInThatStyle)
{
    // In the "Knob" style setMinValue(0.3) has no effect: the getters give the slider's whole
    // range and contains() is false even for 0.5. In the "Range" style both ends belong to the
    // span, so 0.2 and 0.6 are contained and 0.61 is not.
    runInit ("const var s = Content.addKnob(\"Knob\", 0, 0);\n"
             "s.setMinValue(0.3);\n"
             "var knobValues = [s.getMinValue(), s.getMaxValue(), s.contains(0.5)];\n"
             "s.setStyle(\"Range\");\ns.setMinValue(0.2);\ns.setMaxValue(0.6);\n"
             "var rangeValues = [s.getMinValue(), s.getMaxValue(), s.contains(0.2), s.contains(0.6), s.contains(0.61)];");

    EXPECT_EQ (juce::JSON::toString (get ("knobValues"), true), "[0.0, 1.0, false]");
    EXPECT_EQ (juce::JSON::toString (get ("rangeValues"), true), "[0.2, 0.6, true, true, false]");

    // The saved state keeps the two values while the style is "Range".
    auto* s = slider ("Knob");
    const auto stored = s->exportAsValueTree();
    EXPECT_DOUBLE_EQ ((double) stored["rangeMin"], 0.2);
    EXPECT_DOUBLE_EQ ((double) stored["rangeMax"], 0.6);

    juce::ValueTree withoutRange ("Control");
    withoutRange.setProperty ("value", 0.5, nullptr);
    // A state without the two values must not leave the old 0.2 and 0.6 in place: they fall back
    // to the ends of the slider's range.
    s->restoreFromValueTree (withoutRange);
    EXPECT_DOUBLE_EQ (s->getMinValue(), 0.0);
    EXPECT_DOUBLE_EQ (s->getMaxValue(), 1.0);

    s->setStyle ("Knob");
    EXPECT_FALSE (s->exportAsValueTree().hasProperty ("rangeMin"));
}

TEST_F (ContentTest, TheNormalisedValueFollowsTheMiddlePosition)
{
    auto* s = make<ScriptSlider> ("Knob");

    // The middle is the value that lands on 0.5, as 0.25 does in 0 to 1. With no middle inside the
    // range the mapping is linear.
    struct Case { double min, max, middle, value; double expectedNormalised; };

    // In the third row -1.0 is also the lower end of the range, which still means no middle: 0.0
    // in -1 to 1 gives (0 + 1) / 2 = 0.5. The last row has an empty range, where a division by its
    // length would be one by zero; 0.0 is expected.
    const Case cases[] = {
        { 0.0,  1.0,  0.25, 0.25, 0.5 },
        { 0.0,  1.0,  -1.0, 0.3,  0.3 },
        { -1.0, 1.0,  -1.0, 0.0,  0.5 },
        { 0.0, 20000.0, 1000.0, 1000.0, 0.5 },
        { 5.0,  5.0,  -1.0, 5.0,  0.0 },
    };

    for (const auto& c : cases)
    {
        // The range is set first because a row's middle and value can lie outside the range of the
        // row before: 1000 is far outside -1 to 1.
        s->setRange (c.min, c.max, 0.01);
        s->setPropertyValueByIndex (ScriptSlider::middlePosition, c.middle);
        s->setValue (c.value);
        EXPECT_NEAR (s->getValueNormalized(), c.expectedNormalised, 1e-9) << c.min << " " << c.max << " " << c.middle;
    }

    s->setRange (0.0, 1.0, 0.01);
    s->setMidPoint (0.25);
    // The way back through the same middle: 0.5 must give the value 0.25, where a linear mapping
    // would give 0.5.
    s->setValueNormalized (0.5);
    EXPECT_NEAR ((double) s->getValue(), 0.25, 1e-9);

    // Without a middle inside the range the setter leaves the value.
    s->setMidPoint (-1.0);
    // Getter and setter differ here. The getter reads a slider without a middle linearly, 0.3 as
    // 0.3 in the table above, but the setter ignores the 0.9, so the 0.25 of the step before
    // remains.
    s->setValueNormalized (0.9);
    EXPECT_NEAR ((double) s->getValue(), 0.25, 1e-9);
}

TEST_F (ContentTest, TheModifiersObjectNamesTheActionsAndFlags)
{
    // An action such as TextInput is a string that serves as the key in the stored object, while
    // the flags are numbers. The two setModifiers() calls name different actions, so the second
    // must not replace the first.
    runInit ("const var s = Content.addKnob(\"Knob\", 0, 0);\nconst var m = s.createModifiers();\n"
             "var constants = [m.TextInput, m.doubleClick, m.noKeyModifier, m.rightClick, m.disabled];\n"
             "s.setModifiers(m.TextInput, [m.shiftDown, m.doubleClick]);\ns.setModifiers(m.ResetToDefault, m.doubleClick);\n"
             "s.setValuePopupFunction(function(v) { return v; });");

    EXPECT_EQ (juce::JSON::toString (get ("constants"), true), "[\"TextInput\", 512, 1024, 32, 0]");

    const auto modifiers = slider ("Knob")->getModifiers();
    // A list of flags is stored as a list, 1 for shiftDown and 512 for doubleClick, not combined
    // into 513. A single flag is stored as a bare number.
    EXPECT_EQ (juce::JSON::toString (modifiers["TextInput"], true), "[1, 512]");
    EXPECT_EQ ((int) modifiers["ResetToDefault"], 512) << "both members stay in one object";
    EXPECT_TRUE (slider ("Knob")->getValuePopupFunction().isObject());
}

TEST_F (ContentTest, ASliderLinksItsModeAndRangeFirst)
{
    const auto list = make<ScriptSlider> ("Knob")->getLinkProperties();

    juce::StringArray names;

    for (auto& [id, v] : list)
        names.add (id.toString());

    // The joined text checks the order along with the names: "mode" comes before "min" and "max",
    // since a mode can bring a range of its own that the linked one has to replace.
    EXPECT_EQ (names.joinIntoString (" "), "mode min max saveInPreset macroControl isPluginParameter pluginParameterName "
                                           "isMetaParameter processorId parameterId middlePosition stepSize suffix defaultValue matrixTargetId");
}

TEST_F (ContentTest, AStoredModeIsAppliedBeforeTheStoredRange)
{
    // The stored component has a "min" but no "max". Its 100 must win over the 20 that the mode
    // "Frequency" brings.
    content().getPropertyTree().appendChild (juce::ValueTree::fromXml (
        "<Component type=\"ScriptSlider\" id=\"Cutoff\" x=\"1\" y=\"2\" mode=\"Frequency\" min=\"100\" style=\"Range\"/>"), nullptr);
    content().rebuildComponentsFromPropertyTree();

    auto* s = slider ("Cutoff");
    ASSERT_NE (s, nullptr);
    EXPECT_DOUBLE_EQ ((double) s->getPropertyValue ("min"), 100.0);
    EXPECT_EQ (s->getPropertyValue ("mode").toString(), "Frequency");
    EXPECT_EQ (s->getModeIndex(), 0);
    EXPECT_TRUE (s->isRangeStyle());
}


TEST_F (ContentTest, ANewSliderStoresTheValuesItWasMadeWith)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 10, 20);");
    // A ValueTree refers to shared data, so this one also shows what the script changes further
    // down and need not be fetched again.
    auto tree = slider ("Knob")->getPropertyValueTree();

    struct Case { const char* id; juce::var stored; };

    const Case cases[] = {
        { "style",           "Knob" },
        { "middlePosition",  -1.0 },
        { "stepSize",        0.01 },
        { "min",             0.0 },
        { "max",             1.0 },
        { "filmstripImage",  "Use default skin" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (tree.hasProperty (c.id)) << c.id << " is stored although it has its default";
        EXPECT_EQ (tree[c.id].toString(), c.stored.toString()) << c.id;
    }

    EXPECT_FALSE (tree.hasProperty ("mode")) << "a slider without a stored mode only marks it";

    // Once made, a value equal to its default leaves the tree again.
    ASSERT_TRUE (run ("Knob.set(\"stepSize\", 0.5);\nKnob.set(\"stepSize\", 0.01);").wasOk());
    // The detour over 0.5 makes the last call a real change back to the default. That removes the
    // property, although the same 0.01 was stored when the slider was made.
    EXPECT_FALSE (tree.hasProperty ("stepSize"));
}

TEST_F (ContentTest, TheFilmstripChoicesListTheImagesOfTheProjectPool)
{
    // The project's pool holds a picture, as an exported product embeds it.
    juce::Image strip (juce::Image::ARGB, 8, 16, true);
    strip.setPixelAt (1, 1, juce::Colours::red);
    auto& pool = mc.getSampleManager().getProjectHandler()->getPoolCollection()->getImagePool();
    // The picture has to be in the pool before the script runs, because the script refers to it by
    // this same reference string.
    const auto embedded = embedImagesInPool (pool, { { "{PROJECT_FOLDER}strip.png", strip } });
    ASSERT_TRUE (embedded.wasOk()) << embedded.getErrorMessage();

    runInit ("const var a = Content.addKnob(\"A\", 0, 0);\n"
             "a.set(\"filmstripImage\", \"{PROJECT_FOLDER}strip.png\");");
    ASSERT_NE (slider ("A")->getFilmstripImage().getData(), nullptr) << "the slider shows the pool's picture";

    // The two fixed choices, then the pool's picture, which a slider can be given.
    const auto options = slider ("A")->getOptionsForProperty ("filmstripImage");
    // The whole list is compared, so the order counts, and a further image in the pool would fail
    // this check.
    EXPECT_EQ (options.joinIntoString (" | "), "Load new File | Use default skin | {PROJECT_FOLDER}strip.png");
}

} // namespace kobu::test
