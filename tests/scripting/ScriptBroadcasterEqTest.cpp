// Broadcasters that follow equalisers: which event types each list forwards, band changes that
// reach the broadcaster on the thread that made them, the reports of unknown types, of modules
// that are no equalisers and of a broadcaster with the wrong number of arguments, late targets,
// and a removed source that goes quiet.

#include "processors/ScriptProcessorTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/CurveEq.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/EqListener.h"

#include <stdexcept>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

/** Two equalisers, "EQ" with two bands and "EQ2" with none, in the root's effect chain. The
    script's broadcaster "bc" (eventType, value) notes each message in "got".
*/
class ScriptBroadcasterEqTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        for (auto* id : { "EQ", "EQ2" })
        {
            auto* e = new CurveEq (&mc, id);
            root->getEffectChain()->getHandler()->add (e, nullptr);
            (juce::String (id) == "EQ" ? eq : eq2) = e;
        }

        eq->addBand (-1, 200.0, 1.0);
        eq->addBand (-1, 2000.0, 1.0);
        dispatchPendingMessages();
    }

    /** Compiles a script with the recorder and the attach call. */
    void attach (const juce::String& attachCall, const char* args = "[\"eventType\", \"value\"]")
    {
        setCallback (Callback::onInit,
                     juce::String ("var got = [];\n"
                                   "var late = [];\n"
                                   "const var bc = Engine.createBroadcaster({\"id\": \"eqs\", \"args\": ") + args + "});\n"
                     "bc.addListener(0, \"rec\", function(t, v) { got.push(t + \":\" + v); });\n"
                     + attachCall + "\n");
        ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    }

    /** Runs the change, lets the equaliser's events and the broadcaster's messages through,
        and answers what arrived meanwhile. The expected count ends the wait early.
    */
    template <typename Change>
    juce::String step (Change&& change, int expected)
    {
        get ("got = []");
        change();

        if (expected > 0)
            EXPECT_TRUE (runMessageLoopUntil ("the broadcaster's messages", [&] { return (int) get ("got.length") >= expected; }));
        else
            for (int i = 0; i < 5; ++i)
            {
                dispatchPendingMessages();
                waitForScriptThread();
            }

        return get ("got.join(\",\")").toString();
    }

    ScriptBroadcaster& broadcaster()
    {
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get ("bc").getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster");
    }

    /** An event as the filter editor sends it (band selection, analyser switch). */
    void editorEvent (CurveEq* e, const char* type, const juce::var& value)
    {
        e->getFilterStatistics()->eventBroadcaster.sendMessage (juce::sendNotificationAsync, type, value);
    }

    CurveEq* eq = nullptr;
    CurveEq* eq2 = nullptr;
};

TEST_F (ScriptBroadcasterEqTest, TheEventTypesChooseWhatIsForwarded)
{
    const struct
    {
        const char* name;
        const char* types;
        bool added, removed, selected, fft;
    } cases[] = {
        { "band additions only",        "\"BandAdded\"",                         true,  false, false, false },
        { "an empty list: all four",    "[]",                                    true,  true,  true,  true },
        { "undefined: all four",        "undefined",                             true,  true,  true,  true },
        { "an empty text: all four",    "\"\"",                                  true,  true,  true,  true },
        { "two of them",                "[\"BandRemoved\", \"FFTEnabled\"]",     false, true,  false, true },
        { "an unknown one beside",      "[\"BandAdded\", \"Foo\"]",              true,  false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        attach (juce::String ("bc.attachToEqEvents(\"EQ\", ") + c.types + ", \"eq\");");
        ASSERT_EQ (broadcaster().getNumSources(), 1);
        EXPECT_EQ (broadcaster().getSource (0)->getItemTypeId(), juce::Identifier ("EqListener"));
        EXPECT_EQ (get ("got.length"), juce::var (0)) << "no message at attach";

        // Appending to two bands reports index 2; a removal the removed index.
        EXPECT_EQ (step ([this] { eq->addBand (-1, 5000.0, 0.5); }, c.added ? 1 : 0), c.added ? "BandAdded:2" : "");
        EXPECT_EQ (step ([this] { eq->removeBand (0); }, c.removed ? 1 : 0), c.removed ? "BandRemoved:0" : "");
        EXPECT_EQ (step ([this] { editorEvent (eq, "BandSelected", 1); }, c.selected ? 1 : 0), c.selected ? "BandSelected:1" : "");
        EXPECT_EQ (step ([this] { editorEvent (eq, "FFTEnabled", true); }, c.fft ? 1 : 0), c.fft ? "FFTEnabled:1" : "");

        // The other equaliser is not watched.
        EXPECT_EQ (step ([this] { eq2->addBand (-1, 100.0, 1.0); }, 0), "");

        eq2->removeBand (0);
        dispatchPendingMessages();
    }
}

TEST_F (ScriptBroadcasterEqTest, BandChangesReachTheBroadcasterBeforeTheChangeReturns)
{
    attach ("bc.attachToEqEvents(\"EQ\", [\"BandAdded\", \"BandRemoved\"], \"\");");

    // The filter editor changes the bands on the message thread: the broadcaster holds the
    // event as soon as the change returns, before any message of the thread runs.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto lastValues = [this] { return juce::JSON::toString (juce::var (broadcaster().getLastValues()), true); };

    eq->addBand (-1, 5000.0, 0.5);
    EXPECT_EQ (lastValues(), juce::String ("[\"BandAdded\", 2]"));

    eq->removeBand (0);
    EXPECT_EQ (lastValues(), juce::String ("[\"BandRemoved\", 0]"));

    // The targets still hear them in order, asynchronously.
    EXPECT_TRUE (runMessageLoopUntil ("the broadcaster's messages", [&] { return (int) get ("got.length") >= 1; }));
}

TEST_F (ScriptBroadcasterEqTest, BadModulesTypesAndArgumentCountsAreReported)
{
    const struct
    {
        const char* name;
        const char* call;
        const char* args;
        const char* report;
        const char* sentOnAdd;
    } cases[] = {
        { "an unknown type",
          "bc.attachToEqEvents(\"EQ\", [\"BandAdded\", \"Foo\"], \"eq\");", "[\"eventType\", \"value\"]",
          "Foo is not a valid EQ event type. Supported Types: BandAdded, BandRemoved, BandSelected, FFTEnabled", "BandAdded:2" },
        { "only unknown types",
          "bc.attachToEqEvents(\"EQ\", \"Foo\", \"eq\");", "[\"eventType\", \"value\"]",
          "Foo is not a valid EQ event type.", "" },
        { "a module that is no EQ",
          "bc.attachToEqEvents(\"Sine\", \"BandAdded\", \"eq\");", "[\"eventType\", \"value\"]",
          "Sine is not an EQ", "" },
        { "a module that is none",
          "bc.attachToEqEvents([\"Nothing\", \"EQ\"], \"BandAdded\", \"eq\");", "[\"eventType\", \"value\"]",
          "Nothing is not an EQ", "BandAdded:2" },
        { "three arguments",
          "bc.attachToEqEvents(\"EQ\", \"BandAdded\", \"eq\");", "[\"a\", \"b\", \"c\"]",
          "If you want to attach a broadcaster to an EQ, it needs two parameters (eventType, value)", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        takeConsole();
        attach (c.call, c.args);
        EXPECT_TRUE (takeConsole().contains (c.report));
        EXPECT_EQ (broadcaster().getNumSources(), 1) << "attached with what it resolved";

        const bool sends = juce::String (c.sentOnAdd).isNotEmpty();
        EXPECT_EQ (step ([this] { eq->addBand (-1, 5000.0, 0.5); }, sends ? 1 : 0), juce::String (c.sentOnAdd));

        eq->removeBand (2);
        dispatchPendingMessages();
    }
}

TEST_F (ScriptBroadcasterEqTest, ALateTargetIsNotCalledAndARemovedSourceGoesQuiet)
{
    attach ("bc.attachToEqEvents([\"EQ\", \"EQ2\"], \"BandAdded\", \"eq\");");
    ASSERT_EQ (step ([this] { eq2->addBand (-1, 100.0, 1.0); }, 1), "BandAdded:0");

    // The source hands a target added later nothing.
    get ("bc.addListener(1, \"late\", function(t, v) { late.push(t + \":\" + v); })");
    waitForScriptThread();
    EXPECT_EQ (get ("late.length"), juce::var (0));

    ASSERT_TRUE ((bool) get ("bc.removeSource(\"eq\")"));
    EXPECT_EQ (broadcaster().getNumSources(), 0);
    EXPECT_EQ (step ([this] { eq->addBand (-1, 5000.0, 0.5); eq2->addBand (-1, 100.0, 1.0); }, 0), "");
    EXPECT_EQ (eq->getFilterStatistics()->eventBroadcaster.getNumListeners(), 0) << "its listener items went with it";
}

} // namespace kobu::test
