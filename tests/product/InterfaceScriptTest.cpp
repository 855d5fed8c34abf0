// The product's interface script in an instance made from the embedded data: it compiles at
// start-up and makes its module the front interface; a damaged script fails with its line and
// column on the console while the audio goes on; the host's state brings the control values
// back.

#include "plugin/FrontendProcessor.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "plugin/PluginCreation.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "PluginHostTestHelpers.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace kobu::test
{

// Makes whole plug-in instances, edits or recompiles the script of their front interface, and
// checks the outcome through the component values, the console and the rendered audio. The tests
// of this fixture work in-process: they change a callback's text, run compile(), which pumps the
// message loop until the result arrives, and read the messages with takeConsole(). The
// parameterised suite further down covers the built bundles instead. It edits the control values
// inside a saved state file and lets the command-line host load and save it again.
class InterfaceScript : public ProductHomeTest
{
protected:
    static juce::String takeConsole (FrontendProcessor& fp)
    {
        juce::String all;
        fp.getConsoleHandler().takeMessages ([&all] (const MainController::CodeHandler::ConsoleMessage& m) { all << m.text << "\n"; });
        return all;
    }

    // The result comes through a callback, so the message loop runs until the optional is filled.
    // The wait is checked with EXPECT because GoogleTest's ASSERT macros only work in functions
    // that return void. When no result comes, the caller still gets a failed one, with -1 as its
    // callback.
    static JavascriptProcessor::SnippetResult compile (JavascriptMidiProcessor& p)
    {
        std::optional<JavascriptProcessor::SnippetResult> outcome;
        p.compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
        EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
        return outcome.value_or (JavascriptProcessor::SnippetResult { juce::Result::fail ("no outcome"), -1 });
    }

};

TEST_F (InterfaceScript, StartUpCompilesTheEmbeddedScriptIntoTheFrontInterface)
{
    auto fp = createProduct();
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());

    ASSERT_NE (interface, nullptr);
    EXPECT_EQ (interface->getId(), "Interface");
    EXPECT_TRUE (interface->isCompiledOK());
    EXPECT_EQ (interface->getExternalFileReference(), "Interface.js");
    EXPECT_EQ (interface->getScriptingContent()->getContentWidth(), 900);
    EXPECT_EQ (interface->getScriptingContent()->getContentHeight(), 600);

    // Read from the source tree, not from the instance, so the embedded copy has to match the file
    // on disk.
    const auto shipped = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("Scripts/Interface.js").loadFileAsString();
    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    // The onInit text is everything before the first "function onNoteOn(", compared character by
    // character: "var a;\nfunction onNoteOn()" would give "var a;\n". Blank lines and comments
    // ahead of that function count too.
    EXPECT_EQ (onInit->getCurrentText(),
               shipped.upToFirstOccurrenceOf ("function onNoteOn(", false, false));

    // The script lists the audio files of the embedded pool, as the pool itself does.
    juce::Result r = juce::Result::ok();
    const auto listed = interface->getScriptEngine()->evaluate ("audioFiles", &r);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // getArray() gives null for a var that is not an array, and it is dereferenced below, so the
    // test has to stop here.
    ASSERT_TRUE (listed.isArray());

    juce::StringArray inPool;

    auto* pools = fp->getSampleManager().getProjectHandler()->getPoolCollection();
    ASSERT_NE (pools, nullptr);

    for (const auto& ref : pools->getAudioSampleBufferPool().collectAllReferences())
        inPool.add (ref.getReferenceString());

    // StringArray compares element by element, so the order of the files has to agree as well as
    // their names.
    EXPECT_EQ (juce::StringArray (*listed.getArray()), inPool);
}

TEST_F (InterfaceScript, ADamagedScriptFailsWithItsPlaceWhileTheAudioGoesOn)
{
    auto fp = createProduct();
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    // Drops what start-up printed, so that the console text checked below comes from the failed
    // compile.
    takeConsole (*fp);

    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    const auto good = onInit->getCurrentText();
    // The leading newline puts the bad statement on a line of its own even if the good text ends
    // in a comment. An assignment with nothing after "=" cannot be parsed.
    onInit->replaceContentWithoutUndo (good + "\nvar broken = ;\n");

    const auto r = compile (*interface);
    ASSERT_TRUE (r.r.failed());
    EXPECT_EQ (r.c, (int) JavascriptMidiProcessor::onInit);

    const auto console = takeConsole (*fp);
    EXPECT_TRUE (console.contains ("Line")) << console;
    EXPECT_TRUE (console.contains ("column")) << console;

    // The audio goes on: a note still sounds. Rendered offline, the first block waits for the
    // sampler's map to load.
    fp->setNonRealtime (true);
    fp->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;

    // Eight blocks of 512 samples are 4096 samples, about 93 ms at 44.1 kHz. The note starts in
    // the first block and is never released, and the peak is kept over all blocks, so a slow
    // attack does not matter.
    for (int block = 0; block < 8; ++block)
    {
        // The same buffer carries input and output, so without this the last block's output would
        // be fed back in as input.
        buffer.clear();
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        fp->processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
    }

    EXPECT_GT (peak, 0.001f);
    fp->releaseResources();

    // The same instance must compile again once the good text is back, which shows that the
    // failure left nothing behind that blocks it.
    onInit->replaceContentWithoutUndo (good);
    EXPECT_TRUE (compile (*interface).r.wasOk());
}

TEST_F (InterfaceScript, TheHostStateBringsTheControlValuesBack)
{
    // Declared outside the block so that it outlives the first instance. That one is destroyed
    // before the second is made, and the bytes here are all that passes between them.
    juce::MemoryBlock state;

    {
        auto a = createProduct();
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (a.get());
        ASSERT_NE (interface, nullptr);

        auto* gain = interface->getScriptingContent()->getComponent ("Gain");
        ASSERT_NE (gain, nullptr) << "the interface has the Gain knob";
        // The value set below has to differ from the default, or a restore that did nothing would
        // pass.
        EXPECT_DOUBLE_EQ ((double) gain->getValue(), 0.0) << "its default";

        gain->setValue (-6.0);
        a->getStateInformation (state);
    }

    auto b = createProduct();
    b->setStateInformation (state.getData(), (int) state.getSize());
    // Runs whatever the restore has posted to the message thread before the value is read.
    dispatchPendingMessages();

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (b.get());
    ASSERT_NE (interface, nullptr);
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Gain"), -6.0f);

    // A recompile keeps it, and so does a failed one followed by a good one.
    ASSERT_TRUE (compile (*interface).r.wasOk());
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Gain"), -6.0f);

    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    const auto good = onInit->getCurrentText();
    onInit->replaceContentWithoutUndo (good + "\nvar broken = ;\n");
    ASSERT_TRUE (compile (*interface).r.failed());
    onInit->replaceContentWithoutUndo (good);
    ASSERT_TRUE (compile (*interface).r.wasOk());
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Gain"), -6.0f);
}

//==============================================================================
// The built plug-ins, as a host loads them: the state that the host keeps holds the values of
// the controls the compiled interface script made, and brings them back.

namespace
{
    /** The "Gain" control of the interface's "Content" values in a state's processor bytes. */
    juce::ValueTree findGainControl (const juce::ValueTree& controlData)
    {
        juce::ValueTree found;

        // A std::function, because the lambda has to call itself. The search goes depth first and
        // stops at the first match; a tree without one, or an invalid tree, gives an invalid
        // result.
        std::function<void (const juce::ValueTree&)> search = [&] (const juce::ValueTree& v)
        {
            // A ValueTree is a reference to shared data, so the result is the node inside the
            // searched tree and not a copy. Changing a property of it changes that tree.
            if (v.hasType ("Control") && v["id"].toString() == "Gain")
                found = v;

            for (const auto& child : v)
                if (! found.isValid())
                    search (child);
        };

        search (controlData);
        return found;
    }
} // namespace

class InterfaceScriptInPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    TemporaryFolder folder;
};

// The parameter is the path of a bundle. The state is saved, changed and loaded in separate steps,
// so the value has to survive the format's own wrapping in both directions.
TEST_P (InterfaceScriptInPlugin, TheHostsStateKeepsTheScriptsControlValues)
{
    using namespace quillmere::test;

    const auto saved = saveState (folder, GetParam());
    const auto formatState = FormatState::read (saved);
    auto tree = juce::ValueTree::readFromData (formatState.payload.getData(), formatState.payload.getSize());
    auto gain = findGainControl (tree);

    ASSERT_TRUE (gain.isValid()) << "the interface has the Gain knob: " << tree.toXmlString();
    EXPECT_DOUBLE_EQ ((double) gain["value"], 0.0);

    // This edits the tree itself, as gain refers to a node in it; writing the tree out below
    // therefore includes the new value.
    gain.setProperty ("value", -6.0, nullptr);
    juce::MemoryOutputStream changed;
    tree.writeToStream (changed);

    const auto stateIn = folder.getChildFile ("in.state");
    const auto stateOut = folder.getChildFile ("out.state");
    // Only the processor's bytes are replaced; they go back into the wrapping of the format they
    // were read from.
    const auto wrapped = formatState.withPayload (changed.getMemoryBlock());
    ASSERT_TRUE (stateIn.replaceWithData (wrapped.getData(), wrapped.getSize()));

    const auto host = runHost ({ "--plugin", GetParam(), "--rate", "48000", "--block", "512", "--tail", "0.2",
                                 "--state-in", stateIn.getFullPathName(), "--state-out", stateOut.getFullPathName() });
    ASSERT_EQ (host.summaries.size(), 1) << host.output;
    EXPECT_GT ((double) host.summaries[0]["peak"], 0.01) << "the demo phrase is heard";

    juce::MemoryBlock after;
    ASSERT_TRUE (stateOut.loadFileAsData (after));
    const auto afterState = FormatState::read (after);
    // The tree read here is a temporary, but the node found in it is reference-counted and stays
    // valid.
    const auto restored = findGainControl (juce::ValueTree::readFromData (afterState.payload.getData(), afterState.payload.getSize()));
    ASSERT_TRUE (restored.isValid());
    EXPECT_FLOAT_EQ ((float) (double) restored["value"], -6.0f);
}

// The names come from formatName() since GoogleTest allows only letters, digits and underscores in
// them, which rules out the bundle paths. Each bundle needs a different name.
INSTANTIATE_TEST_SUITE_P (Formats, InterfaceScriptInPlugin,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return quillmere::test::formatName (info.param).toStdString(); });

} // namespace kobu::test
