// The waveform's render options asked of a script look-and-feel: the object the function
// receives, the keys of its answer that replace options, answers that keep them, the
// sanitising of the two numbers, and a factor of 0.5 that passes the sanitising but leaves
// the thumbnail's step its own.

#include "../../components/ui/WrapperTestHelpers.h"

#include "complexdata/ui/KobuAudioThumbnail.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"

#include <cmath>

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

class ScriptedThumbnailOptionsTest : public WrapperTest
{
protected:
    /** The options a function of the given body answers for the default options. */
    KobuAudioThumbnail::RenderOptions answerOf (const juce::String& body)
    {
        build ("var seen = {};\n"
               "const var laf = Content.createLocalLookAndFeel();\n"
               "laf.registerFunction(\"getThumbnailRenderOptions\", function(obj) { seen.options = obj; " + body + " });\n");

        juce::Result r = juce::Result::ok();
        auto* o = dynamic_cast<ScriptedLookAndFeel*> (script->getScriptEngine()->evaluate ("laf", &r).getObject());
        EXPECT_NE (o, nullptr);

        if (o == nullptr)
            return {};

        ScriptedLookAndFeel::LocalLaf laf (o);
        KobuAudioThumbnail th;
        return laf.getThumbnailRenderOptions (th, KobuAudioThumbnail::RenderOptions());
    }

    juce::var seenOptions()
    {
        juce::Result r = juce::Result::ok();
        return script->getScriptEngine()->evaluate ("seen.options", &r);
    }
};

TEST_F (ScriptedThumbnailOptionsTest, TheFunctionSeesTheNineOptionsInOrder)
{
    answerOf ("return 0;");

    auto* seen = seenOptions().getDynamicObject();
    ASSERT_NE (seen, nullptr);

    juce::StringArray keys;

    for (const auto& p : seen->getProperties())
        keys.add (p.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "displayMode,manualDownSampleFactor,drawHorizontalLines,scaleVertically,"
                                          "displayGain,useRectList,forceSymmetry,multithreadThreshold,dynamicOptions");
    EXPECT_EQ ((double) seen->getProperty ("manualDownSampleFactor"), -1.0);
    EXPECT_EQ ((int) seen->getProperty ("multithreadThreshold"), 44100);
}

TEST_F (ScriptedThumbnailOptionsTest, KnownKeysOfAnObjectReplaceOptionsAndAnythingElseKeepsThem)
{
    const KobuAudioThumbnail::RenderOptions defaults;

    struct Case { const char* body; bool keepsAll; };
    const Case keeping[] = { { "return {};", true }, { "return 3;", true }, { "return \"x\";", true },
                             { "return [1, 2];", true }, { "obj.displayGain = 4.0;", true },
                             { "return { \"unknown\": 5 };", true } };

    for (const auto& c : keeping)
        EXPECT_TRUE (answerOf (c.body) == defaults) << c.body;

    // The received object, changed and returned, is applied.
    const auto changed = answerOf ("obj.displayGain = 2.0; return obj;");
    EXPECT_EQ (changed.displayGain, 2.0f);

    const auto two = answerOf ("return { \"forceSymmetry\": 2, \"dynamicOptions\": true };");
    auto expected = defaults;
    expected.forceSymmetry = 2;
    expected.dynamicOptions = true;
    EXPECT_TRUE (two == expected) << "only the two fields change";
}

TEST_F (ScriptedThumbnailOptionsTest, FactorsAndGainsThatAreNoNormalNumberBecomeZero)
{
    struct Case { const char* body; float factor; float gain; };
    const Case cases[] = { { "return { \"displayGain\": 0 };", -1.0f, 0.0f },
                           { "return { \"displayGain\": \"loud\" };", -1.0f, 0.0f },
                           { "return { \"manualDownSampleFactor\": 2.5 };", 2.5f, 1.0f },
                           { "return { \"manualDownSampleFactor\": 0.5 };", 0.5f, 1.0f },
                           { "return { \"manualDownSampleFactor\": 0 };", 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        const auto o = answerOf (c.body);
        EXPECT_EQ (o.manualDownSampleFactor, c.factor) << c.body;
        EXPECT_EQ (o.displayGain, c.gain) << c.body;
        EXPECT_FALSE (std::signbit (o.displayGain)) << c.body;
    }

    // 0.5 passes the sanitising; its integer part 0 makes the least step.
    EXPECT_EQ (answerOf ("return { \"manualDownSampleFactor\": 0.5 };").getStepFactor(), 0);
    EXPECT_EQ (answerOf ("return { \"manualDownSampleFactor\": 2.5 };").getStepFactor(), 2);
}

} // namespace kobu::test
