// The handles' conversions and the getters that hand out "MidiPlayer" objects: a MIDI-processor
// handle becomes a player object only for a MIDI player, a modulator handle a table-processor
// handle only for a modulator with a table, and each routing-matrix call gives a new object.

#include "ScriptedMidiPlayerTestHelpers.h"

#include "core/modulation/ModulatorChain.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/TableEnvelope.h"
#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/objects/ScriptingTableProcessor.h"

namespace kobu::test
{

class HandleConversionTest : public ScriptedMidiPlayerTest
{
protected:
    void SetUp() override
    {
        ScriptedMidiPlayerTest::SetUp();
        sine->getGainChain()->getHandler()->add (new TableEnvelope (&mc, "Env", 8, Modulation::Gain), nullptr);
        sine->getGainChain()->getHandler()->add (new LfoModulator (&mc, "LFO", Modulation::Gain), nullptr);
    }

    /** "type:has module" of an expression's value ("void" for no object). */
    juce::String describe (const juce::String& expression)
    {
        const auto v = eval (expression);

        if (auto* o = dynamic_cast<ConstScriptingObject*> (v.getObject()))
            return o->getObjectName().toString() + ":" + (o->ensureObjectExists() ? "module" : "none");

        return v.isUndefined() ? "undefined" : "void";
    }
};

TEST_F (HandleConversionTest, EachConversionGivesItsKindOrNothing)
{
    compileOnInit ("const var viaSynth = Synth.getMidiPlayer('Player');\n"
                   "const var wrongKind = Synth.getMidiPlayer('Sine');\n"
                   "const var missing = Synth.getMidiPlayer('Nothing');\n"
                   "const var playerHandle = Synth.getMidiProcessor('Player');\n"
                   "const var scriptHandle = Synth.getMidiProcessor('Script');\n"
                   "const var noProcessor = Synth.getMidiProcessor('Nothing');\n"
                   "const var env = Synth.getModulator('Env');\n"
                   "const var lfo = Synth.getModulator('LFO');\n"
                   "const var noModulator = Synth.getModulator('Nothing');\n"
                   "const var b = Synth.createBuilder();\n"
                   "const var built = b.get(b.getExisting('Player'), b.InterfaceTypes.MidiPlayer);\n"
                   "const var builtWrong = b.get(b.getExisting('Script'), b.InterfaceTypes.MidiPlayer);\n"
                   "const var sineHandle = Synth.getChildSynth('Sine');\n");

    struct Case { const char* expression; const char* expected; };

    const Case cases[] = {
        { "viaSynth",                           "MidiPlayer:module" },
        { "wrongKind",                          "MidiPlayer:none" },
        { "missing",                            "MidiPlayer:none" },
        { "playerHandle.asMidiPlayer()",        "MidiPlayer:module" },
        { "scriptHandle.asMidiPlayer()",        "void" },
        { "noProcessor.asMidiPlayer()",         "void" },
        { "env.asTableProcessor()",             "TableProcessor:module" },
        { "lfo.asTableProcessor()",             "void" },          // a modulator without a table
        { "noModulator.asTableProcessor()",     "TableProcessor:none" },
        { "built",                              "MidiPlayer:module" },
        { "builtWrong",                         "void" },
        { "viaSynth.asMidiProcessor()",         "MidiProcessor:module" },
        { "sineHandle.getRoutingMatrix()",      "RoutingMatrix:module" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (c.expression), c.expected) << c.expression;

    // Every call makes a new object on the same module.
    run ("var a = sineHandle.getRoutingMatrix(); var b2 = sineHandle.getRoutingMatrix(); var p1 = playerHandle.asMidiPlayer(); var p2 = playerHandle.asMidiPlayer();");
    EXPECT_FALSE ((bool) eval ("a == b2"));
    EXPECT_FALSE ((bool) eval ("p1 == p2"));
    EXPECT_EQ (dynamic_cast<ScriptingObjects::ScriptedMidiPlayer*> (eval ("p1").getObject())->getPlayer(), player);
    EXPECT_EQ (dynamic_cast<ScriptingObjects::ScriptedMidiPlayer*> (eval ("p2").getObject())->getPlayer(), player);

    // The player object made later still works on the module.
    run ("p1.create(4, 4, 1);");
    EXPECT_EQ (player->getNumSequences(), 1);
}

} // namespace kobu::test
