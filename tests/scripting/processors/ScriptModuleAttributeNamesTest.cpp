// The attributes of every kind of script module are named after its interface controls, and a
// name finds its attribute again: stored mappings (MIDI learn, custom automation, macros) name
// the attribute, and a restore finds it by that name.

#include "ScriptAudioModuleTestHelpers.h"

#include "modules/generators/JavascriptSynthesiser.h"
#include "support/ScriptControls.h"

#include <functional>
#include <memory>

namespace kobu::test
{

TEST_F (ScriptAudioModuleTest, EveryScriptModuleFindsItsControlsByName)
{
    struct Case
    {
        const char* type;
        std::function<Processor* (MainController*)> create;
        int firstControl;  // the attributes before the controls (the module's own)
    };

    const Case cases[] =
    {
        { "ScriptProcessor",            [] (MainController* m) -> Processor* { return new JavascriptMidiProcessor (m, "P"); }, 0 },
        { "ScriptFX",                   [] (MainController* m) -> Processor* { return new JavascriptMasterEffect (m, "P"); }, 0 },
        { "PolyScriptFX",               [] (MainController* m) -> Processor* { return new JavascriptPolyphonicEffect (m, "P", 8); }, 0 },
        { "ScriptSynth",                [] (MainController* m) -> Processor* { return new JavascriptSynthesiser (m, "P", 8); }, 4 },
        { "ScriptVoiceStartModulator",  [] (MainController* m) -> Processor* { return new JavascriptVoiceStartModulator (m, "P", 8, Modulation::Gain); }, 0 },
        { "ScriptTimeVariantModulator", [] (MainController* m) -> Processor* { return new JavascriptTimeVariantModulator (m, "P", Modulation::Gain); }, 0 },
        { "ScriptEnvelopeModulator",    [] (MainController* m) -> Processor* { return new JavascriptEnvelopeModulator (m, "P", 8, Modulation::Gain); }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        std::unique_ptr<Processor> p (c.create (&mc));
        auto* content = dynamic_cast<ProcessorWithScriptingContent&> (*p).getScriptingContent();
        ASSERT_NE (content, nullptr);

        kobu::test::addControl (*content, "ScriptSlider", "Knob1", 0.5);
        kobu::test::addControl (*content, "ScriptButton", "Button1", 0.0);

        const auto button = p->getAttributeIndex ("Button1");
        EXPECT_EQ (button, c.firstControl + 1);
        EXPECT_EQ (p->getAttributeIndex ("Knob1"), c.firstControl);
        EXPECT_EQ (p->getAttributeId (button).toString(), "Button1");
        EXPECT_EQ (p->getAttributeIndex ("Missing"), -1);

        // The index that the name gives is the one that drives the control.
        p->setAttribute (button, 1.0f, dispatch::dontDispatch);
        EXPECT_EQ ((double) content->getComponentValue ("Button1"), 1.0);
    }
}

} // namespace kobu::test
