// The "ComplexGroupManager" object as scripts use it on a sampler with two custom layers:
// layers by id and index, layer properties, active groups, note maps, gain tracking, the
// start values of a group's voices (and what a fade-in to silence renders), the volume of a
// group in a gain layer, fading out the voices of a group, and group start callbacks that live
// as long as the object.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "../../modules/sampler/SamplerVoiceTestHelpers.h"

#include "update/events/KobuEventBuffer.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "scripting/objects/ScriptingComplexGroupManager.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "support/TemporaryFolder.h"

#include <cmath>
#include <vector>

namespace kobu::test
{

using sampler::rampValue;

/** A sampler "Sampler" beside the sine, with the layers "Articulation" (a, b, c: bits 0-1)
    and "Dynamics" (p, f: bits 2-3) and three ramp sounds:

    | file  | keys   | Articulation | Dynamics | scale |
    |-------|--------|--------------|----------|-------|
    | a.wav | 60-62  | a            | p        | 1     |
    | b.wav | 64-65  | b            | f        | 2     |
    | c.wav | 70     | a            | none     | 4     |

    The script's onInit holds the object as `gm`.
*/
class GroupManagerScript : public ScriptProcessorTest
{
protected:
    // Builds the sampler, loads the map and then compiles the script. That order matters: onInit
    // looks the sampler up by name and takes its group manager, so both have to exist by then. A
    // fatal failure in here makes gtest skip the test body.
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        samplerModule = new ModulatorSampler (&mc, "Sampler", 8);
        // The module is handed to the root's handler; samplerModule stays a plain pointer for the
        // tests to use.
        root->getHandler()->add (samplerModule, nullptr);

        sampler::setUpPlainSampler (*samplerModule);

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Layered", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        // The mask packs one value for each layer, counted from 1, with 0 for no group. a.wav has
        // 1 | (1 << 2) = 5, which is group a and group p; b.wav has 2 | (2 << 2) = 10, which is b
        // and f; c.wav has 1, so its Dynamics bits are 0.
        map.appendChild (makeSound ("a.wav", 60, 62, 1 | (1 << 2), 1.0f), nullptr);
        map.appendChild (makeSound ("b.wav", 64, 65, 2 | (2 << 2), 2.0f), nullptr);
        map.appendChild (makeSound ("c.wav", 70, 70, 1, 4.0f), nullptr);

        // The order of the children gives the layer indices (Articulation 0, Dynamics 1) and the
        // bit positions that the masks above rely on.
        juce::ValueTree layers ("Layers");
        layers.appendChild (makeLayer ("Articulation", "a,b,c"), nullptr);
        layers.appendChild (makeLayer ("Dynamics", "p,f"), nullptr);
        map.appendChild (layers, nullptr);

        samplerModule->getSampleMap()->loadFromTree (map);
        ASSERT_NE (manager(), nullptr);
        ASSERT_EQ (manager()->getNumLayers(), 2);
        ASSERT_EQ (samplerModule->getNumSamplerSounds(), 3);

        // The callbacks leave different marks in `starts`: onStart the plain group, onStartToo the
        // group plus 100, notInline -1, so a test can tell which one ran. `ofRoot` and `other` are
        // a manager asked from the wrong module and a second object for the same sampler.
        setCallback (Callback::onInit, "const var gm = Synth.getSampler(\"Sampler\").getComplexGroupManager();\n"
                                       "var starts = [];\n"
                                       "inline function onStart(group) { starts.push(group); }\n"
                                       "inline function onStartToo(group) { starts.push(100 + group); }\n"
                                       "function notInline(group) { starts.push(-1); }\n"
                                       "const var s = Synth.getSampler(\"Sampler\");\n"
                                       "const var ofRoot = Sampler.getComplexGroupManager();\n"
                                       "const var other = s.getComplexGroupManager();\n");
        ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    }

    void TearDown() override
    {
        // The pointer is cleared before the base class takes the module tree down, so it never
        // dangles. The folder with the ramp files is a member and outlives this method.
        samplerModule = nullptr;
        ScriptProcessorTest::TearDown();
    }

    // Writes the ramp file and describes it as a sample of the map. The root is the lowest key, so
    // notes 60 and 64 play a.wav and b.wav at their original pitch, and the rendered samples can
    // be compared with rampValue directly.
    juce::ValueTree makeSound (const juce::String& name, int loKey, int hiKey, int bitmask, float scale)
    {
        const auto file = sampler::writeRampFile (folder.getChildFile (name), 44100, scale);
        juce::ValueTree s ("sample");
        s.setProperty ("FileName", file.getFullPathName(), nullptr);
        s.setProperty ("LoKey", loKey, nullptr);
        s.setProperty ("HiKey", hiKey, nullptr);
        s.setProperty ("Root", loKey, nullptr);
        s.setProperty ("LoVel", 0, nullptr);
        s.setProperty ("HiVel", 127, nullptr);
        // The layer mask travels in the RRGroup property.
        s.setProperty ("RRGroup", bitmask, nullptr);
        return s;
    }

    static juce::ValueTree makeLayer (const juce::String& id, const juce::String& tokens)
    {
        juce::ValueTree l ("Layer");
        l.setProperty ("type", "Custom", nullptr);
        l.setProperty ("id", id, nullptr);
        l.setProperty ("tokens", tokens, nullptr);
        return l;
    }

    // Asked from the sampler on each call and not kept, since tests load another map or change
    // layers. It needs samplerModule to be set.
    ComplexGroupManager* manager() const { return samplerModule->getComplexGroupManager(); }

    // Reads a script variable and casts it to the C++ object behind it; the result is null if the
    // variable holds something else, such as undefined.
    ScriptingObjects::ScriptingComplexGroupManager* object (const juce::String& name = "gm")
    {
        return dynamic_cast<ScriptingObjects::ScriptingComplexGroupManager*> (get (name).getObject());
    }

    // Looks at `gm` only, so a diagnostic raised through `other` would not show up here. Without
    // an object the fixed text makes the comparison fail readably instead of crashing.
    juce::String lastDiagnostic() { return object() != nullptr ? object()->getLastDiagnostic() : juce::String ("no object"); }

    // The event id is set by hand so that voiceOf() and the script's getCurrentPeak() can find the
    // voice of exactly this note.
    static KobuEvent noteOn (int note, uint16_t eventId)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) note, 100);
        e.setEventId (eventId);
        return e;
    }

    // Renders one block with the given events and returns its audio. Voices carry on from call to
    // call, so a call without events yields the next block of the notes already playing: a note
    // started at the ramp's beginning is at position voiceTestBlockSize when the second block
    // starts.
    juce::AudioBuffer<float> render (std::vector<KobuEvent> events = {})
    {
        KobuEventBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e);

        juce::AudioBuffer<float> out (2, sampler::voiceTestBlockSize);
        out.clear();
        samplerModule->renderWithModulators (out, buffer);
        // The clock moves on by the block's length in seconds, after the block has been rendered.
        mc.advanceUptime ((double) sampler::voiceTestBlockSize / sampler::voiceTestRate);
        return out;
    }

    // Finds the active voice that plays the event. Null means that the note started no sound, or
    // that its voice has ended.
    ModulatorSynthVoice* voiceOf (uint16_t eventId) const
    {
        for (int i = 0; i < samplerModule->getNumVoices(); ++i)
            if (auto* v = samplerModule->getVoiceAt (i); v != nullptr && v->isActive() && v->getCurrentEvent().getEventId() == eventId)
                return v;

        return nullptr;
    }

    // Values are compared as one-line text, so arrays match by content. Tests send the expected
    // text through the parser and this method too, which keeps spacing out of the comparison.
    static juce::String json (const juce::var& v) { return juce::JSON::toString (v, true); }

    ModulatorSampler* samplerModule = nullptr;
    TemporaryFolder folder;
};

//==============================================================================
TEST_F (GroupManagerScript, LayersAreFoundByIdOrIndexAndOtherArgumentsAreRefused)
{
    const struct { const char* expression; const char* expected; } cases[] =
    {
        { "gm.getLayerIndex(\"Dynamics\")", "1" },
        { "gm.getLayerIndex(\"Nothing\")", "-1" },
        { "gm.getLayerIndex(1)", "-1" },                                 // looks for the id "1"
        { "gm.getNumGroupsInLayer(0)", "3" },
        { "gm.getNumGroupsInLayer(1)", "2" },
        { "gm.getNumGroupsInLayer(5)", "0" },
        { "gm.getLayerProperty(\"Dynamics\", \"type\")", "\"Custom\"" },
        { "gm.getLayerProperty(0, \"id\")", "\"Articulation\"" },
        { "gm.getLayerProperty(\"Nothing\", \"type\")", "undefined" },
        { "gm.IgnoreFlag", "255" },
    };

    for (const auto& c : cases)
    {
        const auto v = get (c.expression);
        // Void and undefined count as the same answer here. Texts come out of json() with their
        // quotes, hence the escaped quotes in the expected column.
        EXPECT_EQ (v.isVoid() || v.isUndefined() ? juce::String ("undefined") : json (v), c.expected) << c.expression;
    }

    // 1.5 has to be refused as it stands; cut to a whole number it would quietly address layer 1.
    const struct { const char* argument; const char* diagnostic; } refused[] =
    {
        { "5", "Illegal layer index 5" },
        { "-1", "Illegal layer index -1" },
        { "1.5", "Illegal layer index 1.5" },
    };

    for (const auto& r : refused)
    {
        EXPECT_TRUE (get (juce::String ("gm.getLayerProperty(") + r.argument + ", \"type\")").isVoid()) << r.argument;
        // Each refused argument leaves its own text, so a stale diagnostic from the row before
        // would not match.
        EXPECT_EQ (lastDiagnostic(), r.diagnostic);
    }

    // An unknown property is named in the diagnostic; the read goes on.
    EXPECT_TRUE (get ("gm.getLayerProperty(0, \"volume\")").isVoid());
    EXPECT_EQ (lastDiagnostic(), "Illegal property volume");

    // The script's own Sampler belongs to the root chain, which is no sampler: no object.
    EXPECT_TRUE (get ("ofRoot").isVoid());
}

TEST_F (GroupManagerScript, MatrixStringsAndTokensTravelAsArraysBothWays)
{
    // Looks the layer up again on each call because a change of the tokens re-creates the layers;
    // a layer pointer kept across such a call would dangle.
    auto tree = [this] (int i) { return manager()->getLayer (i)->layerTree; };

    get ("gm.setLayerProperty(0, \"matrixString\", [255, 0, 3, 12])");
    // Each number becomes one character: 255 is written as X, 0 and 3 as digits, and 12, which
    // does not fit in one digit, is left out. Reading it back therefore gives three elements, not
    // four.
    EXPECT_EQ (tree (0)["matrixString"].toString(), "X03");
    EXPECT_EQ (json (get ("gm.getLayerProperty(0, \"matrixString\")")), json (juce::JSON::parse ("[255, 0, 3]")));

    // Text is stored as it is and read character by character.
    get ("gm.setLayerProperty(\"Articulation\", \"matrixString\", \"1X-2\")");
    EXPECT_EQ (tree (0)["matrixString"].toString(), "1X-2");
    // The '-' stays in the stored text but yields no element when read, so four characters give
    // three numbers.
    EXPECT_EQ (json (get ("gm.getLayerProperty(0, \"matrixString\")")), json (juce::JSON::parse ("[1, 255, 2]")));

    // Tokens: each text with a comma; reading trims and drops empty ones. The new tokens
    // re-create the layers.
    get ("gm.setLayerProperty(1, \"tokens\", [\"soft\", \"loud\"])");
    // The stored text keeps a comma after the last token as well; it adds no empty third group, as
    // the checks below show.
    EXPECT_EQ (tree (1)["tokens"].toString(), "soft,loud,");
    EXPECT_EQ (json (get ("gm.getLayerProperty(1, \"tokens\")")), json (juce::JSON::parse ("[\"soft\", \"loud\"]")));
    EXPECT_EQ (manager()->getLayer (1)->tokens, juce::StringArray ({ "soft", "loud" }));

    get ("gm.setLayerProperty(1, \"tokens\", \" p , mf,, f\")");
    EXPECT_EQ (json (get ("gm.getLayerProperty(1, \"tokens\")")), json (juce::JSON::parse ("[\"p\", \"mf\", \"f\"]")));
    // " p , mf,, f" holds four pieces, one of them empty, so three groups remain.
    EXPECT_EQ ((int) get ("gm.getNumGroupsInLayer(1)"), 3);

    get ("gm.setLayerProperty(0, \"fadeTime\", 20)");
    EXPECT_EQ ((double) get ("gm.getLayerProperty(0, \"fadeTime\")"), 20.0);

    // A bad layer changes nothing.
    get ("gm.setLayerProperty(7, \"fadeTime\", 99)");
    EXPECT_EQ ((double) tree (0)["fadeTime"], 20.0);
}

TEST_F (GroupManagerScript, AChangeThatWouldCostALayerIsTakenBackAndReportedToTheScript)
{
    // Builds "t0,t1,...,t299,". The comma at the end adds no token, so the error names 300 groups,
    // above the limit of 255.
    const auto manyTokens = [] { juce::String t; for (int i = 0; i < 300; ++i) t << "t" << i << ","; return t; }();

    struct Case { juce::String call; const char* error; };
    // In the first case the layer accepts `ignorable`, and it is the combination with `cached`
    // that is refused. The second case breaks the limit on groups and addresses its layer by id.
    const Case cases[] = {
        { "gm.setLayerProperty(0, \"ignorable\", true);\ngm.setLayerProperty(0, \"cached\", true);",
          "layer Articulation: Can't bypass & cache groups" },
        { "gm.setLayerProperty(\"Dynamics\", \"tokens\", \"" + manyTokens + "\");",
          "layer Dynamics: Layer Dynamics has 300 groups (at most 255)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        // The result is dropped on purpose: the console check below should see the output of this
        // compile alone.
        takeConsole();
        // The call runs inside onInit, so the refusal surfaces as a failed compile and not just as
        // a diagnostic on the object.
        setCallback (Callback::onInit, "const var gm = Synth.getSampler(\"Sampler\").getComplexGroupManager();\n" + c.call + "\n");

        const auto r = compile().r;
        EXPECT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << r.getErrorMessage();
        EXPECT_TRUE (takeConsole().contains (c.error));

        // Both layers are still there, as they were before the refused change.
        ASSERT_EQ (manager()->getNumLayers(), 2);
        EXPECT_EQ (manager()->getLayer (0)->groupId.toString(), "Articulation");
        EXPECT_EQ (manager()->getLayer (1)->groupId.toString(), "Dynamics");
        // The refused property must not stay behind in the layer's tree, and the 300 tokens must
        // not have replaced p and f.
        EXPECT_FALSE (manager()->getLayer (0)->layerTree.hasProperty ("cached"));
        EXPECT_EQ (manager()->getLayer (1)->tokens, juce::StringArray ({ "p", "f" }));
    }
}

TEST_F (GroupManagerScript, TheActiveGroupChoosesWhichSoundsANoteStarts)
{
    get ("gm.setActiveGroup(0, 2)");
    // Scripts count groups from 0, the layer counts from 1 because 0 means no group: group 2 is
    // stored as 3.
    EXPECT_EQ (manager()->getLayer (0)->getCurrentValue(), 3);

    get ("gm.setActiveGroup(0, gm.IgnoreFlag)");
    // The flag is stored as 255 without the added 1, and the call still leaves a diagnostic.
    EXPECT_EQ (manager()->getLayer (0)->getCurrentValue(), 255);
    EXPECT_EQ (lastDiagnostic(), "cannot use IgnoreFlag here");

    get ("gm.setActiveGroup(9, 1)");    // no such layer: ignored

    // Group "a" of the articulation: the sound of group "b" stays silent.
    get ("gm.setActiveGroup(0, 0)");
    // Both notes arrive in the same block with group a active. Note 60 belongs to a.wav in group
    // a, note 64 to b.wav in group b, so only the first gets a voice.
    render ({ noteOn (60, 1), noteOn (64, 2) });
    EXPECT_NE (voiceOf (1), nullptr);
    EXPECT_EQ (voiceOf (2), nullptr);

    get ("gm.setActiveGroup(0, 1)");
    render ({ noteOn (64, 3) });
    EXPECT_NE (voiceOf (3), nullptr);
}

TEST_F (GroupManagerScript, NoteMapsHoldTheKeysOfTheSoundsWithAGroupInTheLayer)
{
    // Without a map the answer is false even for key 60, which does have a sound; the diagnostic
    // is what separates this case from an unmapped key.
    EXPECT_FALSE ((bool) get ("gm.isNoteNumberMapped(0, 60)"));
    EXPECT_EQ (lastDiagnostic(), "You need to call createNoteMap() with the given layer index before using this method");

    // One map is made by layer id and one by index; both are then queried by index.
    get ("gm.createNoteMap(\"Articulation\")");
    get ("gm.createNoteMap(1)");

    // Key 63 lies in the gap between a.wav and b.wav. Notes 128 and -1 lie outside the MIDI range
    // and must answer false instead of reading past the map. Key 70 differs between the layers
    // because c.wav has 0 in its Dynamics bits.
    const struct { int layer, note; bool mapped; } cases[] =
    {
        { 0, 59, false }, { 0, 60, true }, { 0, 62, true }, { 0, 63, false }, { 0, 64, true }, { 0, 65, true },
        { 0, 70, true }, { 0, 128, false }, { 0, -1, false },
        { 1, 60, true }, { 1, 65, true }, { 1, 70, false },    // c.wav has no dynamics group
    };

    for (const auto& c : cases)
        EXPECT_EQ ((bool) get ("gm.isNoteNumberMapped(" + juce::String (c.layer) + ", " + juce::String (c.note) + ")"), c.mapped)
            << c.layer << " " << c.note;

    // A new object starts without note maps.
    EXPECT_FALSE ((bool) get ("other.isNoteNumberMapped(0, 60)"));
}

TEST_F (GroupManagerScript, GainTrackingFollowsThePeakOfTheGroupsVoices)
{
    // Tells whether gain tracking has prepared a sound: its first mic must have the forced flag
    // and the release start data as well. A missing sound or mic counts as not forced.
    auto forced = [this] (int soundIndex)
    {
        auto* sound = samplerModule->getSamplerSound (soundIndex);
        auto* mic = sound != nullptr ? sound->getReferenceToSound (0) : nullptr;
        return mic != nullptr && mic->isReleaseStartForced() && mic->getReleaseStartData() != nullptr;
    };

    // Group 0 of Articulation is a, which holds sounds 0 and 2 (a.wav and c.wav); b.wav at index 1
    // has to stay untouched.
    get ("gm.setEnableGainTracking(0, 0, true)");
    EXPECT_TRUE (forced (0));
    EXPECT_FALSE (forced (1));
    EXPECT_TRUE (forced (2));

    // The note is rendered for two blocks, which sets the upper bound of the peak below: a rising
    // ramp cannot have passed its value at 2 * voiceTestBlockSize.
    render ({ noteOn (60, 7) });
    render();
    ASSERT_NE (voiceOf (7), nullptr);

    // The arguments are layer, group and event id. If the event or the group does not match a
    // playing voice, the answer is 0.
    const double peak = (double) get ("gm.getCurrentPeak(0, 0, 7)");
    EXPECT_GT (peak, 0.0);
    EXPECT_LE (peak, (double) rampValue (2 * sampler::voiceTestBlockSize));
    EXPECT_EQ ((double) get ("gm.getCurrentPeak(0, 0, 99)"), 0.0) << "no voice plays that event";
    EXPECT_EQ ((double) get ("gm.getCurrentPeak(0, 1, 7)"), 0.0) << "the voice is not of group b";

    // Tracking was switched on for layer 0 only, so a query on layer 1 leaves a diagnostic.
    get ("gm.getCurrentPeak(1, 1, 7)");
    EXPECT_EQ (lastDiagnostic(), "You must call setEnableGainTracking with a matching layer & group index");

    get ("gm.setEnableGainTracking(0, gm.IgnoreFlag, true)");
    EXPECT_EQ (lastDiagnostic(), "Can't use this function with the ignore flag");

    // Switched on by index and off by id: both forms reach the same layer.
    get ("gm.setEnableGainTracking(\"Articulation\", 0, false)");
    EXPECT_FALSE (forced (0));
    // forced() is also false when the sound or its mic is missing, so the pointers are checked
    // here before the release data is shown to be gone.
    auto* first = samplerModule->getSamplerSound (0);
    ASSERT_NE (first, nullptr);
    auto* mic = first->getReferenceToSound (0);
    ASSERT_NE (mic, nullptr);
    EXPECT_EQ (mic->getReleaseStartData(), nullptr);
}

TEST_F (GroupManagerScript, GroupEventValuesAreStoredForTheGroup)
{
    using M = ComplexGroupManager;

    // Four calls for the same layer and group fill four fields of a single entry, which is why one
    // entry is expected below.
    get ("gm.delayGroupEvent(0, 1, 100)");
    get ("gm.addGroupEventStartOffset(0, 1, 50)");
    get ("gm.setFixedGroupEventLength(0, 1, 2000)");
    get ("gm.fadeInGroupEvent(0, 1, 200, 0)");

    ASSERT_EQ (manager()->getNumGroupStartEntries(), 1);
    const auto& entry = manager()->getGroupStartEntry (0);
    EXPECT_EQ (entry.layerIndex, 0);
    // The entry holds the group as the sounds' masks do, counted from 1: script group 1 is value
    // 2.
    EXPECT_EQ (entry.groupValue, 2);
    EXPECT_DOUBLE_EQ (entry.values[M::DelayIndex], 100.0);
    EXPECT_DOUBLE_EQ (entry.values[M::StartOffsetIndex], 50.0);
    EXPECT_DOUBLE_EQ (entry.values[M::FixedLengthIndex], 2000.0);
    // Scripts give the fade time in milliseconds and the entry keeps seconds: 200 becomes 0.2.
    EXPECT_DOUBLE_EQ (entry.values[M::FadeInIndex], 0.2);
    EXPECT_DOUBLE_EQ (entry.values[M::GainIndex], 0.0) << "unity is stored as 0";

    // The start record of the group's sound reads the stored gain back as a factor.
    const struct { double db; double factor; } gains[] = { { 0.0, 1.0 }, { -100.0, 0.0 }, { -120.0, 0.0 }, { -6.0, std::pow (10.0, -0.3) } };

    for (const auto& g : gains)
    {
        get ("gm.fadeInGroupEvent(0, 1, 200, " + juce::String (g.db) + ")");
        // Note 64 and sound 1 (b.wav) belong to group b, the group whose entry was filled above.
        const auto data = manager()->getVoiceStartData (noteOn (64, 1), samplerModule->getSamplerSound (1));
        EXPECT_NEAR (data.targetGain, g.factor, 1.0e-9) << g.db;
    }

    // An entry whose values are all 0 again goes; the silent gain keeps one.
    get ("gm.delayGroupEvent(0, 1, 0)");
    get ("gm.addGroupEventStartOffset(0, 1, 0)");
    get ("gm.setFixedGroupEventLength(0, 1, 0)");
    // 0 dB is stored as 0, so this call clears the gain left by the last row as well as the fade
    // time.
    get ("gm.fadeInGroupEvent(0, 1, 0, 0)");
    EXPECT_EQ (manager()->getNumGroupStartEntries(), 0);

    // Silence needs a stored value other than 0, because 0 reads back as unity. That value alone
    // keeps the entry alive although the fade time is 0.
    get ("gm.fadeInGroupEvent(0, 1, 0, -100)");
    EXPECT_EQ (manager()->getNumGroupStartEntries(), 1);
}

TEST_F (GroupManagerScript, AFadeInToMinus100DecibelsEndsInSilenceAndOneTo0DecibelsAtUnity)
{
    // -6.0206 dB is 20 * log10(0.5), so the target factor is one half.
    const struct { double db; float gain; } cases[] = { { -100.0, 0.0f }, { 0.0, 1.0f }, { -6.0206, 0.5f } };
    uint16_t eventId = 1;

    for (const auto& c : cases)
    {
        get ("gm.fadeInGroupEvent(0, 0, 5, " + juce::String (c.db) + ")");   // 220 samples
        // The 220 samples of the fade run out within this first block, whose audio is not checked.
        // Even the fade to silence must start a voice.
        render ({ noteOn (60, eventId) });
        ASSERT_NE (voiceOf (eventId), nullptr) << c.db;

        // The second block has the target gain throughout. Its sample i is at ramp position
        // voiceTestBlockSize + i, the value expected below.
        const auto out = render();

        for (int i = 0; i < sampler::voiceTestBlockSize; i += 64)
            EXPECT_NEAR (out.getSample (0, i), c.gain * rampValue (sampler::voiceTestBlockSize + i), 1.0e-5f) << c.db << " at " << i;

        // Ends the note and renders another block before the next row; a voice still sounding
        // would add to the next row's samples.
        render ({ KobuEvent::createEngineAllNotesOff() });
        render();
        ++eventId;
    }
}

TEST_F (GroupManagerScript, AGroupVolumeScalesTheVoicesOfItsGroupInACustomGainLayer)
{
    // "Articulation" modulates the gain of its voices; a volume outside its groups, or set on
    // the layer beside it, changes nothing of what a note of group a sounds.
    get ("gm.setLayerProperty(0, \"gainMod\", true)");

    // The rows build on each other: the 0.5 set by the first stays in force through the next
    // three, whose calls must not disturb it, until the last row sets 1.0.
    const struct { const char* call; float gain; } cases[] = {
        { "gm.setGroupVolume(0, 0, 0.5)",  0.5f },
        { "gm.setGroupVolume(0, 1, 0.25)", 0.5f },     // group b: a keeps its own
        { "gm.setGroupVolume(0, 3, 0.1)",  0.5f },     // the layer has three groups only
        { "gm.setGroupVolume(1, 0, 0.1)",  0.5f },     // "Dynamics" is no gain layer here
        { "gm.setGroupVolume(0, 0, 1.0)",  1.0f },
    };

    uint16_t eventId = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        get (c.call);
        // Each row starts a new note after its call, so the volume is in place when the voice
        // starts.
        render ({ noteOn (60, eventId) });
        ASSERT_NE (voiceOf (eventId), nullptr);

        // As in the fade-in test, the second block is measured, at ramp positions from
        // voiceTestBlockSize on.
        const auto out = render();

        for (int i = 0; i < sampler::voiceTestBlockSize; i += 64)
            EXPECT_NEAR (out.getSample (0, i), c.gain * rampValue (sampler::voiceTestBlockSize + i), 1.0e-5f) << " at " << i;

        render ({ KobuEvent::createEngineAllNotesOff() });
        render();
        ++eventId;
    }
}

TEST_F (GroupManagerScript, FadingOutAGroupFadesOnlyItsPlayingVoices)
{
    // At 44.1 kHz, 10 ms are 441 samples; 0 ms leaves nothing to count down.
    const struct { double ms; int remaining; } cases[] = { { 0.0, 0 }, { 10.0, 441 } };
    uint16_t eventId = 1;

    for (const auto& c : cases)
    {
        // Two ids for each round, so both voices can be found separately although they start in
        // the same block.
        const auto a = eventId++, b = eventId++;
        render ({ noteOn (60, a), noteOn (64, b) });
        auto* va = voiceOf (a);
        auto* vb = voiceOf (b);
        ASSERT_NE (va, nullptr);
        ASSERT_NE (vb, nullptr);

        // Nothing is rendered between this call and the checks, as a block would already have
        // counted the 441 samples down.
        get ("gm.fadeOutGroupEvent(0, 0, " + juce::String (c.ms) + ")");
        EXPECT_EQ (va->getVolumeFade().target, 0.0f) << c.ms;
        EXPECT_EQ (va->getVolumeFade().remaining, c.remaining) << c.ms;
        EXPECT_EQ (vb->getVolumeFade().target, 1.0f) << "group b plays on";

        if (c.ms == 0.0)
        {
            // Silent at once: what sounds is b.wav alone (scale 2).
            const auto out = render();
            // With a.wav still sounding, the sample would be three times the plain ramp value
            // instead of twice.
            EXPECT_NEAR (out.getSample (0, 100), rampValue (sampler::voiceTestBlockSize + 100, 2.0f), 1.0e-5f);
        }

        render ({ KobuEvent::createEngineAllNotesOff() });
        render();
    }
}

TEST_F (GroupManagerScript, GroupStartCallbacksRunForCustomLayersAndEndWithTheObject)
{
    // Registered by id. Note 60 starts group a and note 64 group b, so the callback sees 0 and 1,
    // the groups as scripts count them.
    get ("gm.registerGroupStartCallback(\"Articulation\", onStart)");
    render ({ noteOn (60, 1) });
    render ({ noteOn (64, 2) });
    EXPECT_EQ (json (get ("starts")), json (juce::JSON::parse ("[0, 1]")));

    // A second registration for the layer replaces the first.
    get ("starts = []");
    // Index 0 is the layer that was addressed by id above. c.wav on key 70 is in group a, so
    // onStartToo adds 100; if the first callback were still there, a plain 0 would appear as well.
    get ("gm.registerGroupStartCallback(0, onStartToo)");
    render ({ noteOn (70, 3) });
    EXPECT_EQ (json (get ("starts")), json (juce::JSON::parse ("[100]")));

    // A function that is no inline function is refused with a diagnostic but kept.
    get ("gm.registerGroupStartCallback(1, notInline)");
    EXPECT_EQ (lastDiagnostic(), "This function only works with callable objects that are realtime safe");

    // A value that is no function registers nothing; a bad layer keeps the slots.
    get ("gm.registerGroupStartCallback(0, 5)");
    // The callback registered before stays in its slot: the 5 neither replaces nor clears it.
    EXPECT_NE (manager()->getGroupStartCallback (0), nullptr);

    // The callbacks of an object end with it.
    setCallback (Callback::onInit, "var temporary = Synth.getSampler(\"Sampler\").getComplexGroupManager();\n"
                                   "var starts = [];\n"
                                   "inline function onStart(group) { starts.push(group); }\n"
                                   "temporary.registerGroupStartCallback(\"Dynamics\", onStart);\n");
    // Compiling replaces the script's variables. `gm` held the earlier callbacks, so slot 0 is
    // empty afterwards, while the new object has filled slot 1.
    ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    EXPECT_NE (manager()->getGroupStartCallback (1), nullptr);
    EXPECT_EQ (manager()->getGroupStartCallback (0), nullptr) << "the recompiled script dropped the old object";

    // Overwriting the variable drops the last reference to the object, and its callback has to
    // leave the manager at once, without another compile.
    get ("temporary = 0");
    EXPECT_EQ (manager()->getGroupStartCallback (1), nullptr);
    // a.wav has group p in Dynamics, so a callback left behind in slot 1 would have pushed a 0.
    render ({ noteOn (60, 4) });
    EXPECT_EQ (json (get ("starts")), "[]");
}

TEST_F (GroupManagerScript, ACallbackOnALayerThatIsNotCustomIsKeptButNeverCalled)
{
    // The same sounds with a round-robin layer "Cycle" of one group (bits 4-5) beside the two
    // custom layers: every note starts its sound, and only custom layers call their callbacks.
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Cycled", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    // The mask is 1 | 4 | 16 = 21: group a, group p and the one group of Cycle. c.wav has 1 | 16 =
    // 17, again without Dynamics.
    map.appendChild (makeSound ("a.wav", 60, 62, 1 | (1 << 2) | (1 << 4), 1.0f), nullptr);
    map.appendChild (makeSound ("c.wav", 70, 70, 1 | (1 << 4), 4.0f), nullptr);

    // Built by hand because makeLayer() always writes the type Custom.
    juce::ValueTree cycle ("Layer");
    cycle.setProperty ("type", "RR", nullptr);
    cycle.setProperty ("id", "Cycle", nullptr);
    cycle.setProperty ("tokens", "1", nullptr);

    juce::ValueTree layers ("Layers");
    layers.appendChild (makeLayer ("Articulation", "a,b,c"), nullptr);
    layers.appendChild (makeLayer ("Dynamics", "p,f"), nullptr);
    layers.appendChild (cycle, nullptr);
    map.appendChild (layers, nullptr);

    // The map is replaced under the running script. `gm` from onInit is used on below and has to
    // reach the new layers, among them Cycle at index 2.
    samplerModule->getSampleMap()->loadFromTree (map);
    ASSERT_NE (manager(), nullptr);
    ASSERT_EQ (manager()->getNumLayers(), 3);

    get ("gm.registerGroupStartCallback(\"Cycle\", onStart)");
    EXPECT_NE (manager()->getGroupStartCallback (2), nullptr);

    render ({ noteOn (60, 1) });
    EXPECT_NE (voiceOf (1), nullptr) << "the round-robin layer lets its group's sound start";
    // Key 61 belongs to a.wav too, so this is a second start in the same group of the cycle, and
    // still without a callback.
    render ({ noteOn (61, 2) });
    EXPECT_EQ (json (get ("starts")), "[]");

    // A custom layer calls its callback beside it.
    get ("gm.registerGroupStartCallback(\"Articulation\", onStart)");
    render ({ noteOn (70, 3) });
    EXPECT_NE (voiceOf (3), nullptr);
    // A single 0 comes from the Articulation callback; a second element would mean that Cycle had
    // called onStart as well.
    EXPECT_EQ (json (get ("starts")), json (juce::JSON::parse ("[0]")));
}

TEST_F (GroupManagerScript, ARemovedSamplerGivesNoObject)
{
    // The script's objects `s` and `gm` outlive the sampler here.
    root->getHandler()->remove (samplerModule, true);
    // After the removal the pointer must not be used; render(), voiceOf() and manager() go through
    // it, so the rest of the test works with script calls alone.
    samplerModule = nullptr;

    EXPECT_TRUE (get ("s.getComplexGroupManager()").isVoid());

    // The object made before keeps answering neutrally.
    EXPECT_EQ ((int) get ("gm.getLayerIndex(\"Dynamics\")"), -1);
    // The answers are the ones for a layer that does not exist: -1 for the index and nothing for
    // the property.
    EXPECT_TRUE (get ("gm.getLayerProperty(0, \"type\")").isVoid());
    // These three calls have no result to compare. The test is that they return although their
    // sampler is gone.
    get ("gm.fadeOutGroupEvent(0, 0, 0)");
    get ("gm.setActiveGroup(0, 0)");
    get ("gm.createNoteMap(0)");
}

} // namespace kobu::test
