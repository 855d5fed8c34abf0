// Knobs and envelope graphs drawn by script on the message thread while another thread
// compiles: it holds the drawing lock's write side again and again and replaces the object's
// style sheet (which drops the graphics objects). Every paint returns, shows the widget's last
// recording or its new one, and the paint function never runs while the lock is written.

#include "../../components/ComponentTestHelpers.h"

#include "core/midi/MidiPlayer.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"
#include "ui/midi/MidiFileDragAndDropper.h"
#include "support/MessageLoop.h"
#include "support/RunningAudio.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

class ScriptedLookAndFeelStress : public ContentTest
{
};

TEST_F (ScriptedLookAndFeelStress, KnobsPaintWhileScriptsCompile)
{
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "reg calls = 0;\n"
             "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { calls = calls + 1; g.fillAll(0xffff0000); });\n");
    ASSERT_FALSE (HasFatalFailure());

    auto lafValue = script->getScriptEngine()->evaluate ("laf");
    auto* object = dynamic_cast<ScriptedLookAndFeel*> (lafValue.getObject());
    ASSERT_NE (object, nullptr);

    constexpr int numKnobs = 8, numFrames = 300;
    std::vector<std::unique_ptr<ScriptedLookAndFeel::LocalLaf>> lafs;
    std::vector<std::unique_ptr<juce::Slider>> knobs;

    for (int i = 0; i < numKnobs; ++i)
    {
        lafs.push_back (std::make_unique<ScriptedLookAndFeel::LocalLaf> (object));
        knobs.push_back (std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
        knobs.back()->setSize (24, 24);
        knobs.back()->setLookAndFeel (lafs.back().get());
    }

    auto& lock = mc.getJavascriptThreadPool().getDrawingLock();
    std::atomic<bool> done { false };
    std::atomic<int> writes { 0 };

    std::thread compiler ([&]
    {
        int n = 0;

        while (! done.load() || n < 50)
        {
            {
                const ReadWriteSpinLock::ScopedWriteLock sl (lock);
                object->setInlineStyleSheet ("button { color: red; } /* " + juce::String (n++) + " */");
                writes.fetch_add (1);
            }

            std::this_thread::yield();
        }
    });

    int wrongPixels = 0;
    juce::Image image (juce::Image::ARGB, 24, 24, true);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (auto& k : knobs)
        {
            image.clear (image.getBounds());

            {
                juce::Graphics g (image);
                const auto& p = k->getRotaryParameters();
                k->getLookAndFeel().drawRotarySlider (g, 0, 0, 24, 24, 0.5f, p.startAngleRadians, p.endAngleRadians, *k);
            }

            // The new recording, or the last one (nothing yet for a graphics object made anew).
            const auto pixel = image.getPixelAt (12, 12).getARGB();

            if (pixel != 0xffff0000u && pixel != 0u)
                ++wrongPixels;
        }
    }

    done = true;
    compiler.join();

    EXPECT_EQ (wrongPixels, 0);
    EXPECT_GT (writes.load(), 0);
    EXPECT_LE ((int) script->getScriptEngine()->evaluate ("calls"), numKnobs * numFrames);
    EXPECT_TRUE (object->getLastResult().wasOk());

    for (auto& k : knobs)
        k->setLookAndFeel (nullptr);

    knobs.clear();
    lafs.clear();
    EXPECT_EQ (object->getNumGraphicsCacheEntries(), 0);
}

TEST_F (ScriptedLookAndFeelStress, EnvelopeGraphsHandPathsToScriptsWhileScriptsCompile)
{
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    // Every paint makes path objects for the segments and the whole envelope.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "reg widths = 0;\n"
             "laf.registerFunction(\"drawFlexAhdsrSegment\", function(g, obj) { widths = widths + obj.path.getBounds(1.0)[2]; });\n"
             "laf.registerFunction(\"drawFlexAhdsrFullPath\", function(g, obj) { g.fillAll(0xffff0000); });\n");
    ASSERT_FALSE (HasFatalFailure());

    auto lafValue = script->getScriptEngine()->evaluate ("laf");
    auto* object = dynamic_cast<ScriptedLookAndFeel*> (lafValue.getObject());
    ASSERT_NE (object, nullptr);

    constexpr int numGraphs = 4, numFrames = 200;
    std::vector<std::unique_ptr<ScriptedLookAndFeel::LocalLaf>> lafs;
    std::vector<std::unique_ptr<vantra::envelope::ui::flex_ahdsr_graph>> graphs;

    for (int i = 0; i < numGraphs; ++i)
    {
        lafs.push_back (std::make_unique<ScriptedLookAndFeel::LocalLaf> (object));
        graphs.push_back (std::make_unique<vantra::envelope::ui::flex_ahdsr_graph>());
        graphs.back()->setSize (40, 24);
        graphs.back()->setLookAndFeel (lafs.back().get());
    }

    auto& lock = mc.getJavascriptThreadPool().getDrawingLock();
    std::atomic<bool> done { false };
    std::atomic<int> writes { 0 };

    std::thread compiler ([&]
    {
        int n = 0;

        while (! done.load() || n < 50)
        {
            {
                const ReadWriteSpinLock::ScopedWriteLock sl (lock);
                object->setInlineStyleSheet ("button { color: red; } /* " + juce::String (n++) + " */");
                writes.fetch_add (1);
            }

            std::this_thread::yield();
        }
    });

    int wrongPixels = 0;
    juce::uint32 firstWrongPixel = 0;
    juce::Image image (juce::Image::ARGB, 40, 24, true);
    const auto background = graphs.front()->getGraphColour (vantra::envelope::ui::flex_ahdsr_graph::backgroundColourId).getARGB();

    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (auto& graph : graphs)
        {
            image.clear (image.getBounds());

            {
                juce::Graphics g (image);
                graph->paintEntireComponent (g, false);
            }

            // The full path's new or last recording over the graph's own background, the
            // background alone while no recording exists yet, or nothing: a first paint while
            // the lock is busy cannot know that no background function exists.
            const auto pixel = image.getPixelAt (20, 12).getARGB();

            if (pixel != 0xffff0000u && pixel != background && pixel != 0u)
            {
                if (wrongPixels == 0)
                    firstWrongPixel = pixel;

                ++wrongPixels;
            }
        }
    }

    done = true;
    compiler.join();

    EXPECT_EQ (wrongPixels, 0) << "first: " << juce::String::toHexString ((juce::int64) firstWrongPixel);
    EXPECT_GT (writes.load(), 0);
    EXPECT_TRUE (object->getLastResult().wasOk()) << object->getLastResult().getErrorMessage();

    for (auto& graph : graphs)
        graph->setLookAndFeel (nullptr);

    graphs.clear();
    lafs.clear();
    EXPECT_EQ (object->getNumGraphicsCacheEntries(), 0);
}

// The global look-and-feel object of a script goes with the engine that made it, each time the
// script compiles again on the script thread. Meanwhile the message thread paints a MIDI drop
// area that follows it, and asks for it as the panels do when they are built: no read finds an
// object that is gone, and every paint shows what the script drew, its last drawing, or the
// framework's look while no object is there.
TEST_F (ScriptedLookAndFeelStress, TheGlobalObjectIsReadOnTheMessageThreadWhileItsScriptCompilesAgainAndAgain)
{
    runInit ("const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n"
             "globalLaf.registerFunction(\"drawMidiDropper\", function(g, obj) { g.fillAll(0xff00ff00); });\n");
    ASSERT_FALSE (HasFatalFailure());

    auto* player = new MidiPlayer (&mc, "Player");
    player->setOwnerSynth (sine);
    sine->getMidiProcessorChain()->getHandler()->add (player, nullptr);

    const auto paintCorner = [] (MidiFileDragAndDropper& d)
    {
        juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);

        {
            juce::Graphics g (image);
            d.paintEntireComponent (g, false);
        }

        return image.getPixelAt (2, 2).getARGB();
    };

    MidiFileDragAndDropper plain (nullptr);
    plain.setSize (160, 40);
    const auto framework = paintCorner (plain);

    MidiFileDragAndDropper dropper (player);
    dropper.setSize (160, 40);
    ASSERT_EQ (paintCorner (dropper), 0xff00ff00u);

    constexpr int numCompiles = 40;
    int compiled = 0, failedCompiles = 0, paints = 0, wrongPixels = 0;
    juce::uint32 firstWrongPixel = 0;

    {
        // With audio running, each compile goes to the script thread.
        RunningAudio audio (mc);

        for (int i = 0; i < numCompiles; ++i)
        {
            script->compileScript ([&] (const SnippetResult& r)
            {
                failedCompiles += r.r.wasOk() ? 0 : 1;
                ++compiled;
            });

            ASSERT_TRUE (runMessageLoopUntil ("compile " + std::to_string (i + 1) + " to end", [&]
            {
                ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (&mc);

                // A paint that comes while the compile holds the drawing lock and the area made
                // its look-and-feel anew has no drawing to show yet.
                const auto pixel = paintCorner (dropper);
                ++paints;

                if (pixel != 0xff00ff00u && pixel != framework && pixel != 0u && wrongPixels++ == 0)
                    firstWrongPixel = pixel;

                return compiled > i;
            }));
        }
    }

    dispatchPendingMessages();

    EXPECT_EQ (failedCompiles, 0);
    EXPECT_EQ (wrongPixels, 0) << "of " << paints << " paints, first: " << juce::String::toHexString ((juce::int64) firstWrongPixel);
    EXPECT_EQ (paintCorner (dropper), 0xff00ff00u) << "the last compile's object draws";
}

} // namespace kobu::test
