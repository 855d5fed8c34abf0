// The script methods that take a pattern, with a runaway pattern: "(a+)+$" on 10,000 "a" and
// a "b" ends with a script error that names the pattern (the search used to run for ever, a
// native call the interpreter's time-out cannot stop), on the script's thread with the
// ordinary budget and on an audio thread with the Engine's small one; the look-ups of
// components and modules by pattern end the same way. On an audio thread getRegexMatches
// makes no array of matches: a match there is a script error. Patterns are read in the
// ECMAScript grammar there too.

#include "ScriptApiTestHelpers.h"

#include "../objects/ModuleHandleTestHelpers.h"
#include "../ScriptTestProcessor.h"

#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

namespace
{
    /** A script whose "onNoteOn" runs the expression given as its first argument's text, with
        "longText" holding 10,000 "a" and a "b".
    */
    constexpr const char* runawayScript = "reg longText = '';\n"
                                          "for (var i = 0; i < 10000; i++) longText += 'a';\n"
                                          "longText += 'b';\n"
                                          "reg outcome = 0;\n"
                                          "function onNoteOn(a, b) { outcome = a == 0 ? Engine.getRegexMatches(longText, '(a+)+$')\n"
                                          "                                           : Engine.matchesRegex(longText, '(a+)+$'); }\n";

    /** An engine with the Engine object of a script module of the controller, running the
        script (by default the runaway one).
    */
    struct EngineWithApi
    {
        explicit EngineWithApi (MainController& mc, const char* script = runawayScript) : processor (&mc)
        {
            auto& e = processor.createScriptEngine();
            e.registerApiObject (new ScriptingApi::Engine (&processor));
            e.getRootObject()->getSpecialData().callbacks.add (new KobuJavascriptEngine::RootObject::Callback ("onNoteOn", 2, 10.0));
            const auto r = e.execute (script);
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        }

        juce::Result run (int method)
        {
            const juce::var args[] = { method, 0 };
            return processor.getScriptEngine()->runRootCallback (0, args, 2);
        }

        ScriptTestProcessor processor;
    };
}

TEST (ScriptRegex, ARunawayPatternIsAScriptErrorThatNamesItOnEveryThread)
{
    MainController mc;
    EngineWithApi script (mc);

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    struct Case { const char* method; int index; bool onAudioThread; const char* budget; };

    // 10,001 bytes: the ordinary budget and the audio thread's.
    const Case cases[] = {
        { "getRegexMatches", 0, false, "660016 steps" },
        { "matchesRegex",    1, false, "660016 steps" },
        { "getRegexMatches", 0, true,  "30002 steps" },
        { "matchesRegex",    1, true,  "30002 steps" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + (c.onAudioThread ? " on the audio thread" : " on the script's thread"));

        auto result = juce::Result::ok();

        if (c.onAudioThread)
            ASSERT_TRUE (audioThread.call ([&] { result = script.run (c.index); }));
        else
            result = script.run (c.index);

        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("The regular expression (a+)+$ was stopped: it needs more than "
                                                        + juce::String (c.budget) + " for this text"))
            << result.getErrorMessage();
    }

    // The Engine's searcher serves the next search as before.
    juce::Result r = juce::Result::ok();
    EXPECT_TRUE ((bool) script.processor.getScriptEngine()->evaluate ("Engine.matchesRegex(longText, 'a+b$')", &r));
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

TEST (ScriptRegex, OnTheAudioThreadGetRegexMatchesMakesNoArrayOfMatches)
{
    MainController mc;
    EngineWithApi script (mc, "reg name = 'Piano_C3_vel127_rr2.wav';\n"
                              "reg groups = 0; reg none = 0;\n"
                              "function onNoteOn(a, b) { none = Engine.getRegexMatches(name, '^[0-9]+');\n"
                              "                          groups = Engine.getRegexMatches(name, '_vel([0-9]+)_'); }\n");
    auto& processor = script.processor;

    HostAudioThread audioThread;
    auto result = juce::Result::ok();

    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        result = script.run (0);
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    // Finding nothing needs no array; a match is the script error, which ends the callback.
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (ScriptingApi::ScriptRegex::audioThreadMatchesError)) << result.getErrorMessage();
    EXPECT_TRUE (processor.evaluate ("none").isVoid());
    EXPECT_EQ ((int) processor.evaluate ("groups"), 0);

    // The script's thread gets the groups.
    result = script.run (0);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto groups = processor.evaluate ("groups");
    ASSERT_EQ (groups.size(), 2);
    EXPECT_EQ (groups[0].toString(), "_vel127_");
    EXPECT_EQ (groups[1].toString(), "127");
}

TEST (ScriptRegex, PatternsAreReadInTheECMAScriptGrammarOnEveryThread)
{
    // Each pattern reads differently in PCRE2's own syntax: a flag, a comment, a count without
    // its minimum, a lookbehind, anchors and quoting, a letter that PCRE2 takes as a class.
    struct Case { const char* pattern; const char* text; bool found; };

    const Case cases[] = {
        { "(?i)abc",    "ABC",      false },
        { "(?#c)x",     "x",        false },
        { "a{,3}",      "a{,3}",    false },
        { "(?<=x)a",    "xa",       false },
        { "\\Aa",       "a",        false },
        { "a\\z",       "a",        false },
        { "\\Qa.b\\E",  "a.b",      false },
        { "\\h",        "h",        true },
        { "\\Qa.b\\E",  "Qa-bE",    true },
    };

    juce::Array<juce::var> list;

    for (const auto& c : cases)
        list.add (juce::Array<juce::var> { c.text, c.pattern });

    const auto script = "reg cases = " + juce::JSON::toString (list, true) + ";\n"
                        "reg found = -1;\n"
                        "function onNoteOn(a, b) { found = Engine.matchesRegex(cases[a][0], cases[a][1]); }\n";

    MainController mc;
    EngineWithApi engine (mc, script.toRawUTF8());

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        for (const auto onAudioThread : { false, true })
        {
            SCOPED_TRACE (juce::String (cases[i].pattern) + (onAudioThread ? " on the audio thread" : " on the script's thread"));
            auto result = juce::Result::ok();

            if (onAudioThread)
                ASSERT_TRUE (audioThread.call ([&] { result = engine.run (i); }));
            else
                result = engine.run (i);

            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ ((bool) engine.processor.evaluate ("found"), cases[i].found);
        }
    }

    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

//==============================================================================
TEST_F (ScriptApiObjectTest, AComponentLookUpByARunawayPatternIsAScriptError)
{
    setCallback (Callback::onInit, "Content.addKnob('aaaaaaaaaaaaaaaaaaaaaaaaab', 0, 0);\nContent.addKnob('Gain', 0, 50);");
    ASSERT_TRUE (compile().r.wasOk());

    juce::String error;
    eval ("Content.getAllComponents('(a+)+$')", &error);
    EXPECT_TRUE (error.contains ("The regular expression (a+)+$ was stopped")) << error;

    EXPECT_EQ (eval ("Content.getAllComponents('^G')").size(), 1) << "an ordinary pattern finds as before";
}

TEST_F (ModuleHandleTest, AModuleListByARunawayPatternIsAScriptError)
{
    lfo->setId ("aaaaaaaaaaaaaaaaaaaaaaaaab");
    gain->setId ("aaaaaaaaaaaaaaaaaaaaaaaaab");
    compileOnInit ("");

    juce::String error;
    eval ("Synth.getAllModulators('(a+)+$')", &error);
    EXPECT_TRUE (error.contains ("The regular expression (a+)+$ was stopped")) << error;

    // In onInit, where the effects are listed.
    setCallback (Callback::onInit, "const var effects = Synth.getAllEffects('(a+)+$');");
    const auto r = compile().r;
    EXPECT_TRUE (r.getErrorMessage().contains ("The regular expression (a+)+$ was stopped")) << r.getErrorMessage();
}

} // namespace kobu::test
