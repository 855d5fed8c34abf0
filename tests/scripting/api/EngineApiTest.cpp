// The "Engine" object: its whole method table, the conversions at a known tempo and rate, the
// host and project queries and the settings they change, note names, macros and the keyboard,
// system queries, JSON files, regular expressions, sorting, the clipboard and compressed JSON.

#include "ScriptApiTestHelpers.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "identifiers/StaticTypefaces.h"
#include "update/PresetHandler.h"
#include "scripting/engine/RootObject.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/engine/EngineEncodedData.h"
#include "support/ScopedCommaLocale.h"
#include "scripting/api/engine/EngineHostQueries.h"
#include "scripting/api/engine/EngineSystemQueries.h"
#include "scripting/api/engine/EngineTextHelpers.h"
#include "support/AllocationCounter.h"
#include "update/PatternSearch.h"

#include <clocale>
#include <cmath>
#include <map>
#include <set>

namespace kobu::test
{

namespace
{
    /** How many methods the object has for each number of arguments. */
    std::map<int, int> countMethodsByArguments (const ApiClass& object)
    {
        juce::Array<juce::Identifier> names;
        object.addMethodNames (names);

        std::map<int, int> counts;

        // The table is asked by name, the way a caller finds a method, so a name that led to the
        // wrong slot could shift these counts.
        for (const auto& n : names)
            ++counts[object.findMethod (n).numArguments];

        return counts;
    }

    // Numbers match within 1e-9 once either side is a double, so an int result may meet a double
    // expectation. Other values are compared by their JSON text: arrays and objects match by
    // content, and the text "5" differs from the number 5.
    bool isSameEngineValue (const juce::var& a, const juce::var& b)
    {
        if (a.isDouble() || b.isDouble())
            return std::abs ((double) a - (double) b) < 1.0e-9;

        return juce::JSON::toString (a) == juce::JSON::toString (b);
    }
} // namespace

//==============================================================================
TEST (EngineApiTable, RegistersEveryMethodByItsArgumentsAndAllocatesNothingPerMethod)
{
    // The first Engine of the process makes the method names.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> first (new ScriptingApi::Engine (nullptr));

    // The counts add up to 143 methods. Adding a method to the object, or changing its number of
    // arguments, means changing this map.
    const std::map<int, int> expected { { 0, 59 }, { 1, 61 }, { 2, 18 }, { 3, 4 }, { 4, 1 } };
    EXPECT_EQ (countMethodsByArguments (*first), expected);

    // As many heap calls as an object with a single method makes (its method table) and the
    // searcher of its audio-thread pattern searches: none for the further 142 methods.
    struct Bare : public ScriptingApi::PlaceholderApiObject
    {
        // The smallest object with a method table, used as the yardstick for the heap calls of a
        // full one.
        Bare() : PlaceholderApiObject (nullptr, 0)
        {
            registerMethod0 ("only", [] (ApiClass*) { return juce::var(); });
        }

        juce::Identifier getObjectName() const override { return "Bare"; }
    };

    // The object is made and destroyed inside `make()`, while the counter is in scope. Both sides
    // of the comparison are measured in this same way.
    auto countHeapCalls = [] (auto make)
    {
        ScopedAllocationCounter heapCalls;
        make();
        return heapCalls.getCount();
    };

    // Its method's name is made by the first one, as the Engine's by the first Engine.
    {
        const Bare first;
    }

    // Measured with the same two limits as the searcher inside the Engine, so its share can be
    // added to the yardstick below.
    const auto searcherCalls = countHeapCalls ([] { auto s = std::make_unique<PatternSearch> (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes); });
    // Even one allocation per method would put the left side 142 above the right, so the equality
    // holds just while registering costs nothing on the heap.
    EXPECT_EQ (countHeapCalls ([] { ScriptingApi::Engine e (nullptr); }), countHeapCalls ([] { Bare b; }) + searcherCalls);

    KobuJavascriptEngine engine;
    engine.registerApiObject (new ScriptingApi::Engine (nullptr));

    // Without a module tree there is no wavetable generator: a void value and no error.
    juce::Result r = juce::Result::ok();
    // A void value alone would not show that the evaluation succeeded, so the result is checked
    // beside it.
    EXPECT_TRUE (engine.evaluate ("Engine.getWavetableList()", &r).isVoid());
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

    // Without a processor every query answers its neutral value.
    EXPECT_EQ ((double) engine.evaluate ("Engine.getSampleRate()"), -1.0);
    // The tempo has a usable default of 120, whereas rate and block size answer -1 for "not
    // known".
    EXPECT_EQ ((double) engine.evaluate ("Engine.getHostBpm()"), 120.0);
    EXPECT_EQ ((int) engine.evaluate ("Engine.getBufferSize()"), -1);
    EXPECT_TRUE (engine.evaluate ("Engine.loadFontAs(1, 2)").isUndefined());
}

//==============================================================================
TEST_F (ScriptApiObjectTest, ConversionsUseTheCurrentTempoAndTheRootsSampleRate)
{
    // Before the host prepares the plug-in there is no sample rate.
    EXPECT_EQ ((double) eval ("Engine.getSampleRate()"), -1.0);
    // One second at a rate of -1 is -1 samples, so a script that converts before the host has
    // prepared gets a negative count and no error.
    EXPECT_EQ ((double) eval ("Engine.getSamplesForMilliSeconds(1000)"), -1.0);
    EXPECT_EQ ((int) eval ("Engine.getBufferSize()"), -1);

    mc.prepareToPlay (44100.0, 512);
    // An assertion, because the expectations below rest on it: at 120 beats per minute and 44100
    // Hz a quarter lasts 500 ms or 22050 samples.
    ASSERT_EQ (mc.getCurrentBpm(), 120.0);

    struct Case { const char* expression; juce::var expected; };

    // Tempo index 25 has no name, yet converts like index 5, a quarter of 500 ms. A given tempo of
    // 0 falls back on the current 120, while -60 is used as it is and gives a negative length.
    // Note 69.7 sounds as 69, and gains of zero or nearly zero stop at -100 dB. The semitone query
    // answers in cents: a ratio of 2 gives 1200.
    const Case cases[] = {
        { "Engine.getTempoName(5)",                                 "1/4" },
        { "Engine.getTempoName(18)",                                "1/64T" },
        { "Engine.getTempoName(19)",                                "Invalid" },
        { "Engine.getTempoName(-1)",                                "Invalid" },
        { "Engine.getMilliSecondsForTempo(5)",                      500.0 },
        { "Engine.getMilliSecondsForTempo(0)",                      2000.0 },
        { "Engine.getMilliSecondsForTempo(25)",                     500.0 },
        { "Engine.getSamplesForQuarterBeats(1)",                    22050.0 },
        { "Engine.getQuarterBeatsForSamples(22050)",                1.0 },
        { "Engine.getMilliSecondsForQuarterBeats(2)",               1000.0 },
        { "Engine.getQuarterBeatsForMilliSeconds(250)",             0.5 },
        { "Engine.getSamplesForMilliSeconds(1000)",                 44100.0 },
        { "Engine.getMilliSecondsForSamples(441)",                  10.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, 0)",        22050.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, 60)",       44100.0 },
        { "Engine.getSamplesForQuarterBeatsWithTempo(1, -60)",      -44100.0 },
        { "Engine.getQuarterBeatsForSamplesWithTempo(44100, 240)",  4.0 },
        { "Engine.getMilliSecondsForQuarterBeatsWithTempo(1, 60)",  1000.0 },
        { "Engine.getQuarterBeatsForMilliSecondsWithTempo(500, 60)", 0.5 },
        { "Engine.getGainFactorForDecibels(0)",                     1.0 },
        { "Engine.getGainFactorForDecibels(-100)",                  0.0 },
        { "Engine.getDecibelsForGainFactor(0)",                     -100.0 },
        { "Engine.getDecibelsForGainFactor(0.000000001)",           -100.0 },
        { "Engine.getDecibelsForGainFactor(1)",                     0.0 },
        { "Engine.getFrequencyForMidiNoteNumber(69)",               440.0 },
        { "Engine.getFrequencyForMidiNoteNumber(69.7)",             440.0 },
        { "Engine.getFrequencyForMidiNoteNumber(81)",               880.0 },
        { "Engine.getPitchRatioFromSemitones(12)",                  2.0 },
        { "Engine.getSemitonesFromPitchRatio(2)",                   1200.0 },
        { "Engine.getSampleRate()",                                 44100.0 },
    };

    for (const auto& c : cases)
    {
        const auto v = eval (c.expression);
        // The message names the expression and the value it gave, since one loop covers the whole
        // table.
        EXPECT_TRUE (isSameEngineValue (v, c.expected)) << c.expression << " gave " << describe (v);
    }
}

TEST_F (ScriptApiObjectTest, HostQueriesAndTheSettingsTheyChange)
{
    mc.prepareToPlay (44100.0, 512);

    // 700 is cut to 512, 8 is raised to 16, and 64 lies between the two and is kept.
    run ("Engine.setMaximumBlockSize(700);");
    EXPECT_EQ (mc.getMaximumBlockSize(), 512);
    run ("Engine.setMaximumBlockSize(8);");
    EXPECT_EQ (mc.getMaximumBlockSize(), 16);
    run ("Engine.setMaximumBlockSize(64);");
    EXPECT_EQ (mc.getMaximumBlockSize(), 64);

    // The rate is held between 1 and 384000, both shown by values outside the range.
    run ("Engine.setMinimumSampleRate(0);");
    EXPECT_EQ (mc.getMinimumSampleRate(), 1.0);
    run ("Engine.setMinimumSampleRate(1000000);");
    EXPECT_EQ (mc.getMinimumSampleRate(), 384000.0);
    // Back to the lowest limit, so that the huge minimum rate does not stay for the rest of the
    // test.
    run ("Engine.setMinimumSampleRate(1);");

    // The global tempo is stored as it is; the tempo selection ignores 0 and below.
    run ("Engine.setHostBpm(-5);");
    EXPECT_EQ (mc.getBpmOverride(), -5.0);
    EXPECT_EQ (mc.globalBPM, -5.0);
    // The -5 is stored in both places, but the tempo in use stays at the default of 120.
    EXPECT_EQ ((double) eval ("Engine.getHostBpm()"), 120.0);

    run ("Engine.allNotesOff();");
    // What is checked is the request that the script leaves with the controller, not that voices
    // have ended.
    EXPECT_TRUE (mc.isAllNotesOffRequested());

    EXPECT_EQ ((int) eval ("Engine.getNumPluginChannels()"), 2);
    EXPECT_EQ ((int) eval ("Engine.getNumVoices()"), 0);
    EXPECT_EQ ((double) eval ("Engine.getMemoryUsage()"), 0.0);
    EXPECT_EQ ((double) eval ("Engine.getUptime()"), mc.getUptime()) << "outside an event: the running time alone";

    // The value is kept in a variable because it owns the object; the pointer taken from a
    // temporary would dangle.
    const auto infoValue = eval ("Engine.getProjectInfo()");
    auto* info = infoValue.getDynamicObject();
    ASSERT_NE (info, nullptr);

    juce::StringArray keys;

    for (const auto& p : info->getProperties())
        keys.add (p.name.toString());

    // Joined in the object's own order, so a renamed, missing or moved key fails here.
    EXPECT_EQ (keys.joinIntoString (" "), "Company CompanyURL CompanyCopyright ProjectName ProjectVersion KOBUBuild BuildDate");
    EXPECT_EQ (info->getProperty ("ProjectName").toString(), "Quillmere");
    // The input has the form of the `__DATE__` macro, which pads a one-digit day with a second
    // space. That space must not reach the result.
    EXPECT_EQ (ScriptingApi::EngineHostQueries::formatBuildDate ("Mar  5 2024"), "5 Mar 2024");
    EXPECT_EQ (ScriptingApi::EngineHostQueries::formatBuildDate ("Dec 24 2023"), "24 Dec 2023");
}

//==============================================================================
TEST_F (ScriptApiObjectTest, NoteNamesMacrosAndTheKeyboard)
{
    struct Case { const char* expression; juce::var expected; };

    // Note 60 is C3, so the octave is the note divided by 12, less 2: 127 / 12 is 10 with 7 left,
    // which gives G8. Names are matched exactly: flats and lower-case letters give -1. Macros
    // count from 1 to 8, and numbers outside that give "Undefined".
    const Case cases[] = {
        { "Engine.getMidiNoteName(60)",         "C3" },
        { "Engine.getMidiNoteName(0)",          "C-2" },
        { "Engine.getMidiNoteName(127)",        "G8" },
        { "Engine.getMidiNoteName(128)",        "" },
        { "Engine.getMidiNoteName(-1)",         "" },
        { "Engine.getMidiNoteFromName(\"C#3\")", 61 },
        { "Engine.getMidiNoteFromName(\"Db3\")", -1 },
        { "Engine.getMidiNoteFromName(\"c3\")",  -1 },
        { "Engine.getMidiNoteFromName(\"G8\")",  127 },
        { "Engine.getMacroName(1)",             "Macro 1" },
        { "Engine.getMacroName(0)",             "Undefined" },
        { "Engine.getMacroName(9)",             "Undefined" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (isSameEngineValue (eval (c.expression), c.expected)) << c.expression << " gave " << describe (eval (c.expression));

    // Joined with bars so that empty names remain visible: eight names have seven bars between
    // them.
    auto names = [this]
    {
        juce::StringArray n;

        for (int i = 1; i <= 8; ++i)
            n.add (eval ("Engine.getMacroName(" + juce::String (i) + ")").toString());

        return n.joinIntoString ("|");
    };

    // A short list names the first macros and empties the remaining five; "Macro 4" and its
    // followers do not survive.
    run ("Engine.setFrontendMacros([\"A\", \"B\", \"C\"]);");
    EXPECT_TRUE (mc.areFrontendMacrosEnabled());
    EXPECT_EQ (names(), "A|B|C|||||");

    // A value that is no list switches the macros off and leaves the names alone, unlike the empty
    // list further down, which clears them too.
    run ("Engine.setFrontendMacros(\"not a list\");");
    EXPECT_FALSE (mc.areFrontendMacrosEnabled());
    EXPECT_EQ (names(), "A|B|C|||||") << "the names stay";

    // The ninth name has no macro to go to and is dropped.
    run ("Engine.setFrontendMacros([\"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", \"9\"]);");
    EXPECT_EQ (names(), "1|2|3|4|5|6|7|8");

    run ("Engine.setFrontendMacros([]);");
    EXPECT_FALSE (mc.areFrontendMacrosEnabled());
    EXPECT_EQ (names(), "|||||||");

    // Key 128 is one past the last. Key 127 is read afterwards to show that the colour was not
    // moved onto the nearest valid key. The lowest key is kept at -3 without being limited.
    run ("Engine.setKeyColour(60, 0xFF00FF00); Engine.setKeyColour(128, 0xFFFF0000); Engine.setLowestKeyToDisplay(-3);");
    EXPECT_EQ (mc.getKeyboardState().getColourForKey (60).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (mc.getKeyboardState().getColourForKey (127).getARGB(), 0u);
    EXPECT_EQ (mc.getKeyboardState().getLowestKey(), -3);
}

//==============================================================================
TEST_F (ScriptApiObjectTest, SystemDeviceAndPreloadQueries)
{
    // The expected name ties this test to a Linux build.
    EXPECT_EQ (eval ("Engine.getOS()").toString(), "LINUX");
    EXPECT_EQ (eval ("Engine.getDeviceType()").toString(), "Desktop");
    EXPECT_TRUE ((bool) eval ("Engine.isPlugin()"));
    EXPECT_EQ (eval ("Engine.getName()").toString(), "Quillmere");
    EXPECT_TRUE (eval ("Engine.getSettingsWindowObject()").isVoid());

    // New values on every call, which a script may change freely.
    run ("var r = Engine.getDeviceResolution(); r[0] = 5; var s = Engine.getSystemStats(); s.NumCpus = -1;");
    // Had the first call's array been shared, its first element would now be 5. The same goes for
    // the CPU count below, which the script set to -1.
    EXPECT_EQ (juce::JSON::toString (eval ("Engine.getDeviceResolution()"), true), "[0, 0, 1024, 768]");
    EXPECT_EQ ((int) eval ("Engine.getSystemStats().NumCpus"), juce::SystemStats::getNumCpus());

    // Holds the object alive while `stats` points into it.
    const auto statsValue = eval ("Engine.getSystemStats()");
    auto* stats = statsValue.getDynamicObject();
    ASSERT_NE (stats, nullptr);
    EXPECT_EQ (stats->getProperties().size(), 15);
    EXPECT_EQ (stats->getProperty ("MemorySizeInMegabytes").toString(), juce::String (juce::SystemStats::getMemorySizeInMegabytes()));

    {
        FakeDesktop desktop;
        EXPECT_TRUE ((bool) eval ("Engine.getSystemStats().isDarkMode"));
    }

    // One ".local" is taken from the end, in either case of letters. In "a.local.b.local" the
    // inner one stays.
    for (auto [host, name] : { std::pair { "box.local", "box" }, { "Box.LOCAL", "Box" }, { "a.local.b.local", "a.local.b" },
                               { "plain", "plain" }, { "", "" } })
        EXPECT_EQ (ScriptingApi::EngineSystemQueries::getComputerName (host), name) << host;

    // The level meter reads the root's displayed output levels.
    root->setDisplayValue (1, 0.25f);
    root->setDisplayValue (3, 0.5f);

    // Channel 0 reads display value 1, and the other numbers, 2 and -1 included, read display
    // value 3. An odd channel number gives the right level rather than an error.
    for (auto [channel, level] : { std::pair { 0, 0.25 }, { 1, 0.5 }, { 2, 0.5 }, { -1, 0.5 } })
        EXPECT_EQ ((double) eval ("Engine.getMasterPeakLevel(" + juce::String (channel) + ")"), level) << channel;

    run ("Engine.setPreloadMessage(\"Loading drums\");");
    EXPECT_EQ (eval ("Engine.getPreloadMessage()").toString(), "Loading drums");

    // The deprecated zoom and disk-mode forwards still work.
    run ("Engine.setZoomLevel(3);");
    // The zoom is held between 0.25 and 2: a 3 becomes 2, and 0.1 becomes 0.25.
    EXPECT_EQ (mc.getGlobalScaleFactor(), 2.0);
    run ("Engine.setZoomLevel(0.1);");
    EXPECT_EQ (mc.getGlobalScaleFactor(), 0.25);
    run ("Engine.setZoomLevel(1.1);");
    // The factor is stored as a float, so the script reads back the float nearest to 1.1, which is
    // not the double 1.1.
    EXPECT_EQ ((double) eval ("Engine.getZoomLevel()"), (double) 1.1f);
    run ("Engine.setDiskMode(1);");
    EXPECT_EQ (mc.diskMode, 1);
    EXPECT_TRUE (mc.getSampleManager().isUsingDiskMode());
    // Disk mode goes back to 0, so the changed setting ends with this test.
    run ("Engine.setDiskMode(0);");
}

TEST_F (ScriptApiObjectTest, GlobalPitchFactorIsSetInSemitonesWithinAnOctaveAndKeptAsARatio)
{
    // Each setting in turn: the ratio the voices multiply their pitch by, and the semitones
    // the script reads back.
    struct Case { const char* semitones; double ratio; double readBack; };

    // The rows share one controller and depend on their order: the last two expect the ratio that
    // "0.5" left behind. The ratio is 2 to the power of semitones / 12, so 12 gives 2 and -30,
    // limited to -12, gives 0.5. Infinity is not limited to 12 like 24; it is ignored, as NaN is.
    const Case cases[] = {
        { "0",        1.0,                           0.0 },
        { "12",       2.0,                           12.0 },
        { "24",       2.0,                           12.0 },
        { "-7",       std::pow (2.0, -7.0 / 12.0),   -7.0 },
        { "-30",      0.5,                           -12.0 },
        { "0.5",      std::pow (2.0, 0.5 / 12.0),    0.5 },
        { "Math.sqrt(-1)", std::pow (2.0, 0.5 / 12.0), 0.5 },   // no number: the last ratio stays
        { "1 / 0",    std::pow (2.0, 0.5 / 12.0),    0.5 },
    };

    // No setting has been made yet, so this is the start value: 0 semitones, the ratio 1.
    EXPECT_EQ ((double) eval ("Engine.getGlobalPitchFactor()"), 0.0);

    for (const auto& c : cases)
    {
        run (juce::String ("Engine.setGlobalPitchFactor(") + c.semitones + ");");
        EXPECT_NEAR (mc.getGlobalPitchFactor(), c.ratio, 1.0e-12) << c.semitones;
        // A wider tolerance than for the ratio, since this value has gone from semitones to a
        // ratio and back.
        EXPECT_NEAR ((double) eval ("Engine.getGlobalPitchFactor()"), c.readBack, 1.0e-9) << c.semitones;
    }
}

TEST_F (ScriptApiObjectTest, ControllerUsedByAutomationGivesTheMappingsIndex)
{
    auto& automation = mc.getMidiControllerAutomationHandler();
    // Without mappings the answer is -1. It cannot be 0, because 0 is the index of the first
    // mapping.
    EXPECT_EQ ((int) eval ("Engine.isControllerUsedByAutomation(7)"), -1);

    for (auto controller : { 7, 11 })
    {
        // The target has to be pending before the learn step can complete. Both controllers learn
        // the same parameter of `sine`, and the index 1 below shows that the second mapping joined
        // the first instead of replacing it.
        automation.setPendingLearnTarget (sine, 0, { 0.0, 1.0 });
        ASSERT_TRUE (automation.completeMidiLearn ({ -1, (int16_t) controller }));
    }

    struct Case { const char* expression; int expected; };

    // The answer is a place in the list of mappings, not a yes or no. For a pair the second number
    // decides in both rows: [3, 11] answers like 11, and [3, 12] like 12.
    const Case cases[] = {
        { "Engine.isControllerUsedByAutomation(7)",       0 },
        { "Engine.isControllerUsedByAutomation(11)",      1 },
        { "Engine.isControllerUsedByAutomation(12)",      -1 },
        { "Engine.isControllerUsedByAutomation([3, 11])", 1 },
        { "Engine.isControllerUsedByAutomation([3, 12])", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((int) eval (c.expression), c.expected) << c.expression;
}

//==============================================================================
TEST_F (ScriptApiObjectTest, NumberTextsRegularExpressionsAndFilterModes)
{
    struct Case { const char* expression; juce::var expected; };

    // Hexadecimal works on 32 bits, so -1 is eight f's. A negative number of decimal places counts
    // as none, and the exact tie -0.125 goes to the even digit, "-0.12". Regex matches come in one
    // flat list, the whole match followed by its groups. A group that took no part is an empty
    // text, so the positions stay regular.
    const Case cases[] = {
        { "Engine.intToHexString(255)",                          "ff" },
        { "Engine.intToHexString(0)",                            "0" },
        { "Engine.intToHexString(-1)",                           "ffffffff" },
        { "Engine.doubleToString(3.14159, 2)",                   "3.14" },
        { "Engine.doubleToString(1e20, 0)",                      "100000000000000000000" },
        { "Engine.doubleToString(2.25, -3)",                     "2" },
        { "Engine.doubleToString(-0.125, 2)",                    "-0.12" },
        { "Engine.matchesRegex(\"abc\", \"b\")",                 true },
        { "Engine.matchesRegex(\"abc\", \"^b\")",                false },
        { "Engine.matchesRegex(\"abc\", \"(\")",                 false },
        { "Engine.getRegexMatches(\"a1b2\", \"([a-z])([0-9])\")", juce::Array<juce::var> { "a1", "a", "1", "b2", "b", "2" } },
        { "Engine.getRegexMatches(\"x\", \"(a)|(x)\")",          juce::Array<juce::var> { "x", "", "x" } },
        { "Engine.getRegexMatches(\"äöü\", \"ö\")",              juce::Array<juce::var> { "ö" } },
        { "Engine.getFilterModeList().LowPass",                  0 },
        { "Engine.getFilterModeList().RingMod",                  17 },
        { "Engine.getFilterModeList().StateVariableNotch",       12 },
        { "Engine.getValueForText(\"1 kHz\", \"Frequency\")",    1000.0 },
        { "Engine.getValueForText(\"30L\", \"Pan\")",            -30.0 },
        { "Engine.getValueForText(\"30l\", \"Pan\")",            30.0 },     // only an upper-case L is left
    };

    for (const auto& c : cases)
    {
        const auto v = eval (c.expression);
        EXPECT_TRUE (isSameEngineValue (v, c.expected)) << c.expression << " gave " << describe (v);
    }

    // The two failures differ: a valid pattern without a match gives void, a broken pattern gives
    // undefined.
    EXPECT_TRUE (eval ("Engine.getRegexMatches(\"abc\", \"z\")").isVoid()) << "no match: an empty value";
    EXPECT_TRUE (eval ("Engine.getRegexMatches(\"abc\", \"(\")").isUndefined()) << "a pattern that is not valid";
    // An empty pattern matches without moving forward, so the count shows the limit at work and
    // not the two characters of "ab". Without it this search would not end.
    EXPECT_EQ (eval ("Engine.getRegexMatches(\"ab\", \"\")").size(), 99999) << "an empty match ends at the limit";

    // Objects are compared by identity here, so equal contents do not make them equal.
    EXPECT_FALSE ((bool) eval ("Engine.getFilterModeList() == Engine.getFilterModeList()")) << "a new object every call";
    // The expected text comes from the same converter the script call relies on, which ties the
    // two together without fixing the wording here.
    EXPECT_EQ (eval ("Engine.getTextForValue(1000, \"Frequency\")").toString(),
               ValueToTextConverter::createForMode ("Frequency") (1000.0));
}

TEST_F (ScriptApiObjectTest, NumbersAsTextKeepTheirPointWhateverTheHostsLocale)
{
    // A host may switch the C library to the user's locale, where the decimal mark is a comma.
    const ScopedCommaLocale comma;

    if (! comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";

    // The three cases cover a fraction, a negative fraction and a number without a decimal mark,
    // evaluated while the comma locale is in force.
    const juce::String results[] = { eval ("Engine.doubleToString(3.14159, 2)").toString(),
                                      eval ("Engine.doubleToString(-0.5, 1)").toString(),
                                      eval ("Engine.doubleToString(1e20, 0)").toString() };

    EXPECT_EQ (results[0], "3.14") << comma.getName();
    EXPECT_EQ (results[1], "-0.5") << comma.getName();
    EXPECT_EQ (results[2], "100000000000000000000") << comma.getName();
}

TEST_F (ScriptApiObjectTest, SortWithFunctionIsStableAndStaysInTheArray)
{
    // 7i mod 5 spreads forty pairs over five keys, eight to a key, and `order` records where each
    // began. Among equal keys `order` must still rise; otherwise the sort has swapped equals. The
    // loop compares neighbours, which is enough to prove the whole order.
    run ("var pairs = [];"
         "for (var i = 0; i < 40; i++) pairs.push({ key: (i * 7) % 5, order: i });"
         "var sorted = Engine.sortWithFunction(pairs, function(a, b) { return a.key - b.key; });"
         "var stable = true;"
         "for (var i = 1; i < pairs.length; i++)"
         "    if (pairs[i - 1].key > pairs[i].key || (pairs[i - 1].key == pairs[i].key && pairs[i - 1].order > pairs[i].order)) stable = false;");

    EXPECT_TRUE ((bool) eval ("sorted"));
    EXPECT_TRUE ((bool) eval ("stable"));

    struct Case { const char* code; const char* result; bool expected; };

    // A comparator answering 0 for all pairs keeps the order and still counts as a sort. Without a
    // function, or without an array, the answer is false and the first argument is unchanged.
    const Case cases[] = {
        { "var a = [3, 1, 2]; var r = Engine.sortWithFunction(a, function(x, y) { return 0; });",        "[3, 1, 2]", true },
        { "var a = [3, 1, 2, 3, 0]; var r = Engine.sortWithFunction(a, function(x, y) { return x - y; });", "[0, 1, 2, 3, 3]", true },
        { "var a = [3, 1, 2]; var r = Engine.sortWithFunction(a, 5);",                                    "[3, 1, 2]", false },
        { "var a = 7; var r = Engine.sortWithFunction(a, function(x, y) { return x - y; });",             "7", false },
    };

    for (const auto& c : cases)
    {
        run (c.code);
        EXPECT_EQ (juce::JSON::toString (eval ("a"), true), c.result) << c.code;
        EXPECT_EQ ((bool) eval ("r"), c.expected) << c.code;
    }

    // A comparator that answers at random still leaves a permutation of the values.
    run ("var many = []; for (var i = 0; i < 300; i++) many.push(i);"
         "Engine.sortWithFunction(many, function(x, y) { return Math.random() - 0.5; });"
         "var sum = 0; for (var i = 0; i < many.length; i++) sum += many[i];");

    // Length and sum together reveal a value lost, doubled or read from outside the array: 0 to
    // 299 add up to 44850. The order itself is not checked, as a random comparator defines none.
    EXPECT_EQ ((int) eval ("many.length"), 300);
    EXPECT_EQ ((int) eval ("sum"), 300 * 299 / 2);
}

TEST_F (ScriptApiObjectTest, JsonFilesLiveInTheUserPresetFolderOrAtAnAbsolutePath)
{
    const auto folder = FrontendHandler::getUserPresetDirectory();
    // The base folder is made first, so the missing "Sub" is what stops the write that follows.
    folder.createDirectory();

    run ("Engine.dumpAsJSON({ a: 1, b: [2, \"x\"], c: 0.123456789012 }, \"Sub/data.json\");");
    const auto file = folder.getChildFile ("Sub/data.json");
    ASSERT_FALSE (file.existsAsFile()) << "the folder is not made for the script";

    folder.getChildFile ("Sub").createDirectory();
    // The same call as before, now with its folder in place, so the folder alone explains the
    // different outcome.
    run ("Engine.dumpAsJSON({ a: 1, b: [2, \"x\"], c: 0.123456789012 }, \"Sub/data.json\");");
    ASSERT_TRUE (file.existsAsFile());
    // Lines end with a plain line feed.
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\r'));
    // Doubles are written as juce::JSON writes them, every digit kept (it applies no decimal
    // places to doubles), so that a value read back is the value written.
    EXPECT_EQ (juce::JSON::toString (eval ("Engine.loadFromJSON(\"Sub/data.json\")"), true), "{\"a\": 1, \"b\": [2, \"x\"], \"c\": 0.123456789012}");
    // The absolute path names the file just read by its relative one, so both ways must lead to
    // the same content.
    EXPECT_EQ ((int) eval ("Engine.loadFromJSON(\"" + file.getFullPathName() + "\").a"), 1);

    // An array is no object; a name that climbs out of the folder reads and writes nothing.
    run ("Engine.dumpAsJSON([1, 2], \"array.json\"); Engine.dumpAsJSON({ a: 1 }, \"../outside.json\");");
    EXPECT_FALSE (folder.getChildFile ("array.json").exists());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("outside.json").exists());

    // A missing file, a folder, a path that leaves the base folder and an empty name: none of them
    // is an error for the script, which must test for void.
    for (auto* name : { "missing.json", "Sub", "../outside.json", "" })
        EXPECT_TRUE (eval ("Engine.loadFromJSON(\"" + juce::String (name) + "\")").isVoid()) << name;

    // Cut off inside the array. The file exists and can be read, so it is the parser that turns it
    // away.
    file.replaceWithText ("{ \"a\": [1, 2");
    EXPECT_TRUE (eval ("Engine.loadFromJSON(\"Sub/data.json\")").isVoid()) << "text that is no JSON";
}

//==============================================================================
TEST_F (ScriptApiObjectTest, CompressedJsonComesBackAsTheSameValue)
{
    // Covers the kinds of JSON value, with a very small double, text beyond ASCII and deep nesting
    // among them.
    const char* const values[] = { "{}", "[]", "0", "-17", "0.1", "1.0e-300", "\"text äöü €\"", "true", "null",
                                   "{\"a\": 1, \"b\": [1, 2.5, \"x\", false, {\"c\": {}}]}",
                                   "[[[[[[1]]]]]]" };

    for (auto* text : values)
    {
        const auto value = juce::JSON::fromString (text);
        // The parser returns void both for bad text and for "null", so the literal is excused by
        // its spelling and a typing error in the table still stops the test.
        ASSERT_TRUE (! value.isVoid() || juce::String (text) == "null") << text;
        const auto packed = ScriptingApi::EngineEncodedData::compressJSON (value);

        // The packed form begins with a decimal number up to the first point, and the encoded data
        // follows.
        EXPECT_TRUE (packed.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")) << packed;
        EXPECT_TRUE (isSameEngineValue (ScriptingApi::EngineEncodedData::uncompressJSON (packed), value)) << text << " -> " << packed;
    }

    // The same round trip through the script calls, with the source value evaluated again to show
    // that it is intact.
    run ("var v = { list: [1, 2, 3], name: \"n\" }; var back = Engine.uncompressJSON(Engine.compressJSON(v));");
    EXPECT_EQ (juce::JSON::toString (eval ("back"), true), juce::JSON::toString (eval ("v"), true));

    // Bad texts of different kinds: no point, a negative size, one beyond 32 bits, data that does
    // not unpack, and a size near a thousand million with a single character behind it. Each must
    // give void.
    for (auto* bad : { "", "abc", "12", "-1.abc", "3000000000.abc", "4.AAAA", "999999999.A" })
        EXPECT_TRUE (ScriptingApi::EngineEncodedData::uncompressJSON (bad).isVoid()) << bad;
}

TEST_F (ScriptApiObjectTest, EncodedValueTreesBecomeXml)
{
    // One property and one child are enough to see attributes and nesting in the XML.
    juce::ValueTree tree ("Preset");
    tree.setProperty ("Name", "Soft Pad", nullptr);
    tree.addChild (juce::ValueTree ("Module"), -1, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    // JUCE's own Base64 form, which puts the byte count and a point before the characters.
    // Standard Base64 text lacks that prefix.
    const auto encoded = out.getMemoryBlock().toBase64Encoding();

    const auto xml = eval ("Engine.decodeBase64ValueTree(\"" + encoded + "\")").toString();
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml;
    EXPECT_TRUE (xml.contains ("<Preset Name=\"Soft Pad\">")) << xml;
    EXPECT_TRUE (xml.contains ("<Module/>")) << xml;

    // The second reader takes the same text, so both must agree on the format.
    EXPECT_EQ (valueTreeFromBase64String (encoded).getProperty ("Name").toString(), "Soft Pad");

    // Unreadable input ends as an empty text in one reader and as an invalid tree in the other, so
    // callers have to test for those.
    for (auto* bad : { "", "some text", "-1.abc", "3000000000.abc", "5.AA" })
    {
        EXPECT_EQ (ScriptingApi::EngineEncodedData::decodeBase64ValueTree (bad), "") << bad;
        EXPECT_FALSE (valueTreeFromBase64String (bad).isValid()) << bad;
    }
}

TEST_F (ScriptApiObjectTest, TheClipboardIsTheDesktops)
{
    run ("Engine.copyToClipboard(\"nobody\");");
    EXPECT_EQ (eval ("Engine.getClipboardContent()").toString(), "") << "no desktop: an empty clipboard";

    FakeDesktop desktop;

    // The empty text comes last, when the clipboard still holds the one before it, so this row
    // shows that copying nothing really clears it.
    for (auto* text : { "plain", "äöü € 中文", "" })
    {
        // Writing the text as JSON adds the quotes and escapes that make it a valid string literal
        // in the script.
        run ("Engine.copyToClipboard(" + juce::JSON::toString (juce::String::fromUTF8 (text)) + ");");
        EXPECT_EQ (desktop.clipboard, juce::String::fromUTF8 (text));
        EXPECT_EQ (eval ("Engine.getClipboardContent()").toString(), juce::String::fromUTF8 (text));
    }
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptApiObjectTest, TheAnswersThatDescribeTheBuildAndTheSystemTime)
{
    EXPECT_FALSE ((bool) eval ("Engine.isKOBU()"));
    EXPECT_EQ ((double) eval ("Engine.getControlRateDownsamplingFactor()"), 8.0);
    // The script and this test go on after the call, which answers undefined.
    EXPECT_TRUE (eval ("Engine.quit()").isUndefined());
    EXPECT_TRUE (eval ("Engine.getExtraDefinitionsInBackend()").isVoid());

    // "2026-12-19T23:05:00.000+01:00" and "20261219T230500.000+0100".
    const auto withDividers = eval ("Engine.getSystemTime(true)").toString();
    // The clock may move between the two calls, so the texts are checked for their shape and not
    // against each other. With dividers the "T" stands at index 10, after "2026-12-19"; without
    // them at 8, after "20261219".
    const auto without = eval ("Engine.getSystemTime(false)").toString();
    EXPECT_EQ (withDividers.substring (4, 5), "-") << withDividers;
    EXPECT_EQ (withDividers.substring (10, 11), "T") << withDividers;
    EXPECT_FALSE (without.substring (0, 8).containsChar ('-')) << without;
    EXPECT_EQ (without.substring (8, 9), "T") << without;
}

//==============================================================================
TEST (EngineApiWithoutProcessor, LatencyAndFontCallsAnswerWithoutAProcessor)
{
    // An Engine object can outlive the script processor that made it (a script value kept
    // elsewhere): the calls that reach the processor's controller then do nothing.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engine (new ScriptingApi::Engine (nullptr));

    // Calls a method straight through the object's table, with no script engine involved. The name
    // has to exist, since the index found for it is used for the call.
    auto call = [&] (const char* name, juce::Array<juce::var> args)
    {
        const auto method = engine->findMethod (juce::Identifier (name));
        EXPECT_TRUE (method.exists()) << name;
        return engine->callFunction (method.index, args.getRawDataPointer(), args.size());
    };

    EXPECT_TRUE (call ("setLatencySamples", { 128 }).isUndefined());
    // A latency of 0 is the neutral answer, although 128 was set just before: there was no
    // controller to keep it.
    EXPECT_EQ ((int) call ("getLatencySamples", {}), 0);
    EXPECT_TRUE (call ("setGlobalFont", { "Default" }).isUndefined());
}

//==============================================================================
TEST_F (ScriptApiObjectTest, LatencyFontAndTimeOutSettings)
{
    run ("Engine.setLatencySamples(128);");
    // Read from the controller as well as through the script, which shows that the value has left
    // the Engine object.
    EXPECT_EQ (mc.getReportedLatencySamples(), 128);
    EXPECT_EQ ((int) eval ("Engine.getLatencySamples()"), 128);

    // An empty name is the framework's default typeface, the embedded bold one, at 13;
    // "Default" keeps the typeface at 14, the height of every font that a name sets.
    run ("Engine.setGlobalFont('');");
    EXPECT_EQ (mc.getGlobalFont().getHeight(), 13.0f);
    EXPECT_EQ (mc.getGlobalFont().getTypefacePtr(), StaticTypefaces::getBold());
    run ("Engine.setGlobalFont('Default');");
    EXPECT_EQ (mc.getGlobalFont().getHeight(), 14.0f);
    EXPECT_EQ (mc.getGlobalFont().getTypefacePtr(), StaticTypefaces::getBold());

    // The running evaluation's deadline moves by the milliseconds.
    auto* root = script->getScriptEngine()->getRootObject();
    // The clock is read on both sides of the run because its exact start is unknown. A run that
    // starts at t gets the deadline t + span + 1000, and t lies between `before` and `after`,
    // which gives the two bounds below.
    const auto before = KobuJavascriptEngine::RootObject::getTimeLimitClock();
    run ("Engine.extendTimeOut(1000);");
    const auto after = KobuJavascriptEngine::RootObject::getTimeLimitClock();
    const auto span = root->getMaximumExecutionTime().inMilliseconds();
    EXPECT_GE (root->getTimeLimit(), before + span + 1000);
    EXPECT_LE (root->getTimeLimit(), after + span + 1000);
}

TEST_F (ScriptApiObjectTest, MessageBoxesShowOnTheMessageThreadAndAnswersReachTheFunction)
{
    // Records the dialogs in the order they are shown, in place of real windows.
    struct Dialogs : public PresetHandler::DialogHandler
    {
        void showMessage (const juce::String& title, const juce::String& text, int icon) override
        {
            shown.add (title + "|" + text + "|" + juce::String (icon));
        }

        void askYesNo (const juce::String& title, const juce::String&, int icon, PresetHandler::Answer onAnswer) override
        {
            // The text is left out and a "?" marks the entry as a question, so it cannot be
            // mistaken for a message.
            shown.add (title + "|?|" + juce::String (icon));
            // Answers no at once, from inside the call, so the reply still has to find its way to
            // the script's function.
            onAnswer (false);
        }

        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override   { onChosen ({}); }

        juce::StringArray shown;
    } dialogs;

    // Registered by address while `dialogs` lives on the stack, so it must be removed again before
    // the test ends.
    PresetHandler::addDialogHandler (&dialogs);
    // `answer` starts as the number -1. The wait can then look for a bool, which tells an answer
    // of false from no answer yet.
    run ("var answer = -1;\n"
         "Engine.showMessageBox('Title', '**Text**', 1);\n"
         "Engine.showYesNoWindow('Sure?', 'Go on', function(ok) { answer = ok; });\n");

    // Messages are dispatched by hand in each round, as the boxes are shown from the message
    // thread. This is an expectation and not an assertion, so a timeout still reaches the removal
    // at the end.
    EXPECT_TRUE (waitUntil ("the answer to reach the script", [&]
    {
        dispatchPendingMessages();
        return eval ("answer").isBool();
    }));

    // The message keeps its markup and the icon number 1 that the script gave. The question, for
    // which the script gives no icon, arrives with 2.
    EXPECT_EQ (dialogs.shown, juce::StringArray ({ "Title|**Text**|1", "Sure?|?|2" }));
    EXPECT_FALSE ((bool) eval ("answer"));
    PresetHandler::removeDialogHandler (&dialogs);
}

} // namespace kobu::test
