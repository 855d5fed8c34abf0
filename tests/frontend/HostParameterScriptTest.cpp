// The interface script shapes the plug-in's host parameters through its user preset handler:
// the order they are built in (a script comparison), and host gestures that it starts and
// ends itself or hears about.

#include "ScriptedParameterTestHelpers.h"

#include "update/threading/LockHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptEngineGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::test
{

namespace
{
    /** The interface script with the code at the end of onInit. */
    juce::String interfaceScriptWith (const juce::String& initCode)
    {
        return "Content.makeFrontInterface(900, 600);\n"
               "const var uph = Engine.createUserPresetHandler();\n" + initCode + "\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n}\n";
    }

    /** The ids of the host parameters, in the host's order. */
    juce::StringArray hostParameterIds (juce::AudioProcessor& p)
    {
        juce::StringArray ids;

        for (auto* parameter : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->getParameterID());

        return ids;
    }

    juce::var evaluateInInterface (FrontendProcessor& fp, const juce::String& expression)
    {
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (&fp);

        if (interface == nullptr)
        {
            ADD_FAILURE() << "no interface script";
            return {};
        }

        const LockHelpers::ScopedLock sl (fp.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (interface->getEngineGuard());
        auto r = juce::Result::ok();
        auto result = interface->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();
        return result;
    }

    /** The gestures that the host learns. */
    struct GestureRecorder : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override                {}
        void parameterGestureChanged (int index, bool starting) override { gestures.push_back ({ index, starting }); }

        std::vector<std::pair<int, bool>> gestures;
    };
} // namespace

TEST (HostParameterScript, TheScriptComparisonOrdersTheParametersWhenTheyAreBuilt)
{
    // Made in component order: Freq (0), Switch (1), Amount (2); a group stands where its
    // first parameter comes.
    const struct { const char* code; juce::StringArray expected; } cases[] =
    {
        { "", { "Freq", "Amount", "Switch" } },
        { "uph.setPluginParameterSortFunction(function(a, b) { return b.parameterIndex - a.parameterIndex; });",
          { "Amount", "Freq", "Switch" } },
        { "uph.setPluginParameterSortFunction(function(a, b) { return a.group == b.group ? 0 : (a.group == \"\" ? -1 : 1); });",
          { "Switch", "Freq", "Amount" } },
        { "uph.setPluginParameterSortFunction(function(a, b) { return a.name < b.name ? -1 : 1; });",   // "Power" is the switch
          { "Amount", "Freq", "Switch" } },
        // No answer, or a failing function: the parameter index decides.
        { "uph.setPluginParameterSortFunction(function(a, b) { return undefined; });", { "Freq", "Amount", "Switch" } },
        { "uph.setPluginParameterSortFunction(function(a, b) { return a.missing.value; });", { "Freq", "Amount", "Switch" } },
        // A value that is no function puts the index order back.
        { "uph.setPluginParameterSortFunction(function(a, b) { return b.parameterIndex - a.parameterIndex; });\n"
          "uph.setPluginParameterSortFunction(0);", { "Freq", "Amount", "Switch" } },
        // Different answers for the same pair each time: any order, but every parameter once.
        { "var calls = 0;\n"
          "uph.setPluginParameterSortFunction(function(a, b) { calls++; return calls % 2 == 0 ? -1 : 1; });",
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto fp = makeProcessor (scriptedParameterTest::makeTree (interfaceScriptWith (c.code)));
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());

        const auto ids = hostParameterIds (*fp);

        if (c.expected.isEmpty())
        {
            auto sorted = ids;
            sorted.sort (false);
            EXPECT_EQ (sorted, juce::StringArray ({ "Amount", "Freq", "Switch" })) << ids.joinIntoString (", ");
        }
        else
        {
            EXPECT_EQ (ids, c.expected) << ids.joinIntoString (", ");
        }

        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ (scriptedParameterTest::findParameter (*fp, ids[i]).getParameterListIndex(), i);

        fp.reset();
        dispatchPendingMessages();
    }
}

TEST (HostParameterScript, TheComparisonSeesEveryParameterAsOneObjectOfFiveMembers)
{
    auto fp = makeProcessor (scriptedParameterTest::makeTree (interfaceScriptWith (
        "var seen = [];\n"
        "uph.setPluginParameterSortFunction(function(a, b) {\n"
        "    seen.push([a.type, a.typeIndex, a.parameterIndex, a.name, a.group]);\n"
        "    lastArgument = a;\n"
        "    return 0;\n"
        "});\n"
        "var lastArgument = 0;")));

    // The members come in one order, whatever the script reads first.
    auto* last = evaluateInInterface (*fp, "lastArgument").getDynamicObject();
    ASSERT_NE (last, nullptr);
    juce::StringArray names;

    for (const auto& nv : last->getProperties())
        names.add (nv.name.toString());

    EXPECT_EQ (names, juce::StringArray ({ "type", "parameterIndex", "typeIndex", "name", "group" }));

    const auto seen = juce::JSON::toString (evaluateInInterface (*fp, "seen"), true);
    EXPECT_TRUE (seen.contains (R"([2, 4, 2, "Amount", "Tone"])")) << seen;
    EXPECT_TRUE (seen.contains (R"([2, 2, 1, "Power", ""])")) << seen;

    fp.reset();
    dispatchPendingMessages();
}

TEST (HostParameterScript, GesturesFromTheScriptAndTheEditorReachTheHostAndTheCallback)
{
    auto fp = makeProcessor (scriptedParameterTest::makeTree (interfaceScriptWith (
        "var heard = [];\n"
        "uph.setParameterGestureCallback(function(type, index, starts) { heard.push([type, index, starts]); });\n"
        "uph.setParameterGestureCallback(5);\n"     // ignored: the function stays
        "uph.setUseCustomUserPresetModel(function(o) {}, function(n) { return {}; }, false);\n"
        "uph.setCustomAutomation([ { \"ID\": \"Cutoff\", \"min\": 0, \"max\": 1 } ]);")));

    ASSERT_EQ (hostParameterIds (*fp), juce::StringArray ({ "Cutoff", "Freq", "Amount", "Switch" }));

    GestureRecorder host;

    for (auto* p : fp->getParameters())
        p->addListener (&host);

    const struct { const char* call; bool sent; int hostIndex; } cases[] =
    {
        { "uph.sendParameterGesture(1, 0, true)", true, 0 },     // the custom automation slot
        { "uph.sendParameterGesture(1, 0, false)", true, 0 },
        { "uph.sendParameterGesture(2, 4, true)", true, 2 },     // "Amount", the fifth component
        { "uph.sendParameterGesture(2, 1, true)", false, -1 },   // "Plain" is no host parameter
        { "uph.sendParameterGesture(1, 3, true)", false, -1 },
        { "uph.sendParameterGesture(3, 0, true)", false, -1 },
    };

    juce::String expectedHeard;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        host.gestures.clear();
        EXPECT_EQ (evaluateInInterface (*fp, c.call), juce::var (c.sent));

        if (! c.sent)
        {
            EXPECT_TRUE (host.gestures.empty());
            continue;
        }

        ASSERT_EQ (host.gestures.size(), 1u);
        EXPECT_EQ (host.gestures[0].first, c.hostIndex);
    }

    EXPECT_EQ (juce::JSON::toString (evaluateInInterface (*fp, "heard"), true),
               "[[1, 0, true], [1, 0, false], [2, 4, true]]");

    // A gesture that the editor starts on a parameter reaches the callback too.
    evaluateInInterface (*fp, "heard = []");
    scriptedParameterTest::findParameter (*fp, "Freq").beginChangeGesture();
    scriptedParameterTest::findParameter (*fp, "Freq").endChangeGesture();
    EXPECT_EQ (juce::JSON::toString (evaluateInInterface (*fp, "heard"), true), "[[2, 0, true], [2, 0, false]]");

    for (auto* p : fp->getParameters())
        p->removeListener (&host);

    fp.reset();
    dispatchPendingMessages();
}

} // namespace kobu::test
