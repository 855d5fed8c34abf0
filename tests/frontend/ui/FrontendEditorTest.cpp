// The front-end editor: its size follows the interface size and the scale factor, the logger
// strip covers the bottom of the interface, the processor counts the open editors, fonts of
// registered names are found while it is open (and, without fonts of its own, the typefaces it
// loaded stay for the next editor), fonts that name no face of their own draw in the embedded
// faces while it is open, the host's parameter queries; and, under a
// display, a real window whose screenshot is written as a PNG, the smaller scale it opens at
// when it would nearly fill the main display, and the question it asks
// before a user preset is saved over an existing file.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "frontend/OpenFileLimit.h"
#include "plugin/ui/DebugLoggerComponent.h"
#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/ModPlotter.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "identifiers/StaticTypefaces.h"
#include "modules/sampler/ModulatorSampler.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "ui/widgets/MessageBoxWindow.h"

#include "../FrontendHostStateTestHelpers.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "scripting/components/ScriptPanel.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "ui/laf/AlertWindowLookAndFeel.h"

#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kobu::test
{

namespace editorTestHelpers
{
    std::unique_ptr<FrontendProcessor> createProcessorForEditor()
    {
        return makeProcessor();
    }

    std::unique_ptr<FrontendProcessorEditor> openEditor (FrontendProcessor& fp)
    {
        // Not createEditorIfNeeded(): a host may open several editors of one processor.
        return std::make_unique<FrontendProcessorEditor> (fp);
    }

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
}

using namespace editorTestHelpers;

class FrontendEditor : public ::testing::Test
{
protected:
    std::unique_ptr<FrontendProcessor> fp = createProcessorForEditor();
};

TEST_F (FrontendEditor, OpensAtTheInterfaceSizeTimesTheScale)
{
    ASSERT_TRUE (fp->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    EXPECT_NE (dynamic_cast<FrontendProcessorEditor*> (created.get()), nullptr);
    created.reset();

    auto editor = openEditor (*fp);

    // The interface's default size until the interface script sets one.
    EXPECT_EQ (editor->getInterfaceWidth(), 600);
    EXPECT_EQ (editor->getInterfaceHeight(), 50);

    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 800, 600);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));

    editor->scaleFactorChanged (1.25f);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 750);

    // The holder stays in interface units and carries the scale; the strip covers its bottom.
    EXPECT_EQ (editor->getHolder()->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_EQ (editor->getLoggerStrip()->getBounds(), juce::Rectangle<int> (0, 510, 800, 90));
    EXPECT_EQ (editor->getInterfaceTile()->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_EQ (editor->getInterfaceTile()->getCurrentContent()->getTypeId(), juce::Identifier ("InterfacePanel"));
    EXPECT_EQ (editor->getHolder()->getScreenBounds().getWidth(), 1000);

    // The interface script changes its size: the editor follows at the current scale.
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 400, 200);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 250);
}

TEST (FrontendEditorInterfaceSize, FollowsTheInterfaceScriptsContentTimesTheScale)
{
    // The product's module tree holds the interface script processor "Interface".
    auto fp = makeProcessor (readProductModuleTree());
    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (fp.get());
    ASSERT_NE (script, nullptr);
    auto* content = script->getScriptingContent();
    ASSERT_NE (content, nullptr);

    content->makeFrontInterface (900, 600);
    dispatchPendingMessages();

    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    auto editor = openEditor (*fp);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600)) << "not the processor's stand-in of 600 x 50";

    editor->scaleFactorChanged (1.5f);
    EXPECT_EQ (editor->getWidth(), 1350);
    EXPECT_EQ (editor->getHeight(), 900);

    struct Case { std::function<void()> change; int width, height; };
    const Case cases[] = { { [content] { content->setWidth (700); }, 1050, 900 },
                           { [content] { content->setHeight (500); }, 1050, 750 } };

    for (const auto& c : cases)
    {
        c.change();
        EXPECT_TRUE (runMessageLoopUntil ("the editor to follow the interface size", [&]
        {
            return editor->getWidth() == c.width && editor->getHeight() == c.height;
        })) << editor->getBounds().toString();
    }

    EXPECT_EQ (editor->getHolder()->getBounds(), juce::Rectangle<int> (0, 0, 700, 500)) << "in interface units";
}

TEST_F (FrontendEditor, FollowsTheScaleFactorOfTheGlobalSettings)
{
    // Set before the editor opens: it opens scaled.
    fp->setGlobalScaleFactor (1.5, juce::dontSendNotification);
    auto editor = openEditor (*fp);
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 400, 200);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 300);

    // Changed while it is open: the editor hears of it.
    fp->setGlobalScaleFactor (2.0, juce::sendNotificationSync);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 400);

    // A closed editor is no longer told.
    editor.reset();
    fp->setGlobalScaleFactor (1.0, juce::sendNotificationSync);
}

TEST_F (FrontendEditor, IgnoresScalesOfTwoTenthsOrLess)
{
    auto editor = openEditor (*fp);
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 800, 600);

    struct Case { float scale; int expectedWidth; };
    const Case cases[] = { { 0.2f, 800 }, { 0.0f, 800 }, { -1.0f, 800 }, { 0.5f, 400 }, { 2.0f, 1600 } };

    for (const auto& c : cases)
    {
        editor->scaleFactorChanged (c.scale);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.scale;
    }

    // The same scale again changes nothing, unless forced.
    editor->setSize (10, 10);
    editor->setScale (false, 2.0f);
    EXPECT_EQ (editor->getWidth(), 10);
    editor->setScale (true, 2.0f);
    EXPECT_EQ (editor->getWidth(), 1600);
}

TEST (FrontendEditorOnTheMainDisplay, OpensAtEightyFivePercentWhenItLeavesLessThanFortyPixels)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to measure the main display";

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display->scale != 1.0 || display->userArea.getHeight() < 200)
        GTEST_SKIP() << "the rule is for a main display of scale 1 (this one: " << display->scale << ")";

    // The interface script's height against the height of the main display's user area.
    struct Case { int pixelsLeft; float scale; };
    const Case cases[] = { { 20, 0.85f }, { 39, 0.85f }, { 40, 1.0f }, { 100, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pixelsLeft);
        auto fp = makeProcessor (readProductModuleTree());
        auto* script = JavascriptMidiProcessor::findFirstInModuleTree (fp.get());
        ASSERT_NE (script, nullptr);

        const int height = display->userArea.getHeight() - c.pixelsLeft;
        script->getScriptingContent()->makeFrontInterface (900, height);
        dispatchPendingMessages();
        fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

        auto editor = openEditor (*fp);
        EXPECT_FLOAT_EQ (editor->getScale(), c.scale);
        EXPECT_EQ (editor->getHeight(), (int) ((float) height * c.scale));
        EXPECT_EQ (editor->getHolder()->getBounds(), juce::Rectangle<int> (0, 0, 900, height)) << "in interface units";
    }
}

TEST_F (FrontendEditor, KeepsTheProcessorsCountOfOpenEditors)
{
    EXPECT_TRUE (fp->areTimersSuspended());

    auto first = openEditor (*fp);
    auto second = openEditor (*fp);

    EXPECT_EQ (fp->getNumOpenEditors(), 2);
    EXPECT_FALSE (fp->areTimersSuspended());
    EXPECT_FALSE (fp->getGlobalUIUpdater()->isSuspended());

    first.reset();
    EXPECT_EQ (fp->getNumOpenEditors(), 1);
    EXPECT_FALSE (fp->areTimersSuspended());

    second.reset();
    EXPECT_EQ (fp->getNumOpenEditors(), 0);
    EXPECT_TRUE (fp->areTimersSuspended());
    EXPECT_TRUE (runMessageLoopUntil ("the interface updater to be suspended", [this] { return fp->getGlobalUIUpdater()->isSuspended(); }));
}

TEST_F (FrontendEditor, TheMainControllerKeepsTheRootTileOfTheLastEditorOpened)
{
    auto& link = fp->getEditorRootLink();
    EXPECT_EQ (link.getRootComponent(), nullptr);

    auto first = openEditor (*fp);
    EXPECT_EQ (link.getRootComponent(), first->getInterfaceTile());

    auto second = openEditor (*fp);
    EXPECT_EQ (link.getRootComponent(), second->getInterfaceTile());

    first.reset();
    EXPECT_EQ (link.getRootComponent(), second->getInterfaceTile()) << "closing another editor keeps the link";

    second.reset();
    EXPECT_EQ (link.getRootComponent(), nullptr);
}

TEST_F (FrontendEditor, WithASamplerInTheTreeItChecksTheSamplesWhenItOpens)
{
    // The sample folder's redirect file and the samples-found mark as the editor finds them,
    // and the overlay state it leaves (both raised: the later one, the missing samples).
    struct Case { const char* name; bool withSampler, linkFile, samplesFound; int expectedState; };

    constexpr int unchanged = -1;
    const Case cases[] = {
        { "no redirect file",               true,  false, true,  OverlayMessageBroadcaster::SamplesNotInstalled },
        { "samples not found",              true,  true,  false, OverlayMessageBroadcaster::SamplesNotFound },
        { "neither",                        true,  false, false, OverlayMessageBroadcaster::SamplesNotFound },
        { "both in place",                  true,  true,  true,  unchanged },
        { "no sampler, nothing is checked", false, false, false, unchanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();

        if (c.withSampler)
            processor->getRootChain()->getHandler()->add (new ModulatorSampler (processor.get(), "Sampler", 8), nullptr);

        const auto link = FrontendHandler::getAppDataDirectory().getChildFile ("LinkOSX");

        if (c.linkFile)
            ASSERT_TRUE (link.replaceWithText (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()));
        else
            ASSERT_TRUE (link.deleteFile());

        processor->getSampleManager().getProjectHandler()->setSamplesFound (c.samplesFound);
        const auto before = processor->getCurrentOverlayState();

        auto editor = openEditor (*processor);
        EXPECT_EQ (processor->getCurrentOverlayState(), c.expectedState == unchanged ? before : c.expectedState);
    }
}

TEST_F (FrontendEditor, PanelsOfPlainRingsShowTheModulationPlotterOnceAnEditorOpened)
{
    auto editor = openEditor (*fp);

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ModPlotterPropertyObject::install (*ring);

    EXPECT_NE (dynamic_cast<ModPlotter*> (RingBufferDisplayFactory::createDisplay (ring.get()).get()), nullptr);
    EXPECT_EQ (RingBufferDisplayFactory::createDisplay (ring.get(), RingBufferDisplayFactory::LookUp::kindDisplaysOnly), nullptr)
        << "node slots keep their own display";
}

TEST_F (FrontendEditor, RegisteredFontsAreFoundByNameWhileOpen)
{
    juce::MemoryBlock data;
    juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf").loadFileAsData (data);
    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    fp->addCustomTypeface (typeface, "Quill Editor Face");

    {
        auto editor = openEditor (*fp);
        EXPECT_EQ (juce::Font ("Quill Editor Face", 16.0f, juce::Font::plain).getTypefacePtr(), typeface);
    }

    // Closed, the look-and-feel is no longer the default one.
    EXPECT_NE (juce::Font ("Quill Editor Face", 16.0f, juce::Font::plain).getTypefacePtr(), typeface);
}

TEST_F (FrontendEditor, WithoutFontsOfItsOwnTheNextEditorFindsTheTypefacesTheLastOneLoaded)
{
    // A system family: each look-up that misses JUCE's typeface cache loads the face again
    // (a new typeface object, whose glyphs are rendered again on the first paint).
    ASSERT_TRUE (fp->getCustomTypefaces().empty());

    juce::Typeface::Ptr first;
    {
        auto editor = openEditor (*fp);
        first = juce::Font ("DejaVu Sans", 16.0f, juce::Font::plain).getTypefacePtr();
    }

    ASSERT_NE (first, nullptr);

    auto next = openEditor (*fp);
    EXPECT_EQ (juce::Font ("DejaVu Sans", 16.0f, juce::Font::plain).getTypefacePtr(), first);
}

TEST_F (FrontendEditor, FontsThatNameNoFaceOfTheirOwnDrawInTheEmbeddedFacesWhileOpen)
{
    using Face = StaticTypefaces::Face;

    // Each case makes its font afresh: a font (and its copies) keeps the face it found first.
    struct Case
    {
        const char* what;
        std::function<juce::Font()> make;
        juce::Typeface::Ptr face;
    };

    const auto& mono = juce::Font::getDefaultMonospacedFontName();
    const Case cases[] = {
        { "juce::Font()", [] { return juce::Font(); }, StaticTypefaces::getRegular() },
        { "juce::Font (14)", [] { return juce::Font (14.0f); }, StaticTypefaces::getRegular() },
        { "juce::Font (14, bold)", [] { return juce::Font (14.0f, juce::Font::bold); }, StaticTypefaces::getBold() },
        { "default serif", [] { return juce::Font (juce::Font::getDefaultSerifFontName(), 14.0f, juce::Font::plain); }, StaticTypefaces::getRegular() },
        { "default monospaced", [&mono] { return juce::Font (mono, 14.0f, juce::Font::plain); }, StaticTypefaces::get (Face::monospace) },
        { "default monospaced, bold", [&mono] { return juce::Font (mono, 14.0f, juce::Font::bold); }, StaticTypefaces::get (Face::monospaceBold) },
    };

    // Found before the editor opens, through JUCE's own look-and-feel (as a host's window
    // would): the system's face is what JUCE keeps for each name and style. juce::Font() itself
    // is left out, so that only those kept faces stand for what was found before.
    juce::Typeface::clearTypefaceCache();

    for (const auto& c : cases)
    {
        if (c.make() != juce::Font())
        {
            ASSERT_NE (c.make().getTypefacePtr(), c.face) << c.what << ": the system's face is the embedded one";
        }
    }

    auto editor = openEditor (*fp);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto face = c.make().getTypefacePtr();
        EXPECT_EQ (face, c.face) << face->getName();
    }

    // A named family that no embedded face has stays the system's.
    const auto system = juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain).getTypefacePtr();
    EXPECT_EQ (system->getName(), "DejaVu Sans");
    EXPECT_EQ (StaticTypefaces::findEmbeddedFace (juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain)), nullptr);

    // A text editor without a font of its own, painted in the window, looks like one set in Lato.
    const auto paintEditor = [] (std::optional<juce::Font> font)
    {
        juce::TextEditor text;
        text.setSize (240, 32);

        if (font)
            text.setFont (*font);

        text.setText ("Quill 0.5 dB", juce::dontSendNotification);
        return paintIntoImage (text);
    };

    const auto plain = paintEditor ({});
    const auto lato = paintEditor (juce::Font (StaticTypefaces::getRegular()).withHeight (juce::TextEditor().getFont().getHeight()));
    EXPECT_TRUE (imagesMatch (plain, lato, { 0, 0.0 }));
    EXPECT_GT (maxBrightness (plain), 0.0f);
}

TEST_F (FrontendEditor, AnswersTheHostsParameterQueries)
{
    fp->addParameter (new juce::AudioParameterFloat ("a", "A", 0.0f, 1.0f, 0.5f));
    fp->addParameter (new juce::AudioParameterFloat ("b", "B", 0.0f, 1.0f, 0.5f));
    fp->addParameter (new juce::AudioParameterFloat ("c", "C", 0.0f, 1.0f, 0.5f));
    fp->addParameter (new juce::AudioParameterFloat ("d", "D", 0.0f, 1.0f, 0.5f));

    auto editor = openEditor (*fp);

    struct Case { juce::var property; int expected; };
    const Case cases[] = { { juce::var(), -1 }, { 3, 3 }, { -5, 0 }, { 99, 4 } };

    for (const auto& c : cases)
    {
        juce::Component component;

        if (! c.property.isVoid())
            component.getProperties().set ("AAXPluginParameterIndex", c.property);

        EXPECT_EQ (editor->getControlParameterIndex (component), c.expected) << c.property.toString();
    }

    // Highlighting finds the component of the index inside the editor.
    juce::Component control;
    control.getProperties().set ("AAXPluginParameterIndex", 2);
    editor->getInterfaceTile()->addAndMakeVisible (control);

    editor->setControlHighlight ({ 2, true, juce::Colour (0xff112233) });
    EXPECT_EQ ((juce::int64) control.getProperties()["AAXPluginParameterColour"], (juce::int64) 0xff112233);

    editor->setControlHighlight ({ 2, false, juce::Colour (0xff112233) });
    EXPECT_EQ ((juce::int64) control.getProperties()["AAXPluginParameterColour"], 0);

    // An index that no component carries changes nothing.
    editor->setControlHighlight ({ 1, true, juce::Colours::red });
    EXPECT_EQ ((juce::int64) control.getProperties()["AAXPluginParameterColour"], 0);

    editor->getInterfaceTile()->removeChildComponent (&control);
}

namespace openFileLimitTests
{
    /** Whether this process may raise its hard limits (CAP_SYS_RESOURCE in its effective set). */
    bool mayRaiseHardLimits()
    {
        for (auto line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
            if (line.startsWith ("CapEff:"))
                return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() & (1ll << 24)) != 0;

        return false;
    }
}

TEST (OpenFileLimit, TheBinarySetsBothLimitsTo200000WhereTheSystemLetsIt)
{
    const bool privileged = openFileLimitTests::mayRaiseHardLimits();

    // Loading the binary set the soft and the hard limit; a system that refused kept the
    // limits it had, which are then below the wanted number.
    const auto loaded = OpenFileLimit::getLimits();
    ASSERT_NE (loaded.hard, 0);

    if (loaded.hard >= 0 && loaded.hard < OpenFileLimit::wantedNumFiles)
    {
        EXPECT_FALSE (privileged) << "the system let the limit be raised, but the hard limit is " << loaded.hard;
    }
    else
    {
        EXPECT_EQ (loaded.soft, OpenFileLimit::wantedNumFiles) << loaded.soft << " of " << loaded.hard;
    }

    if (privileged)
    {
        EXPECT_EQ (loaded.hard, OpenFileLimit::wantedNumFiles);
    }

    // From other limits, in a child process (the limits are the process's): higher ones are
    // lowered, lower ones raised where the process may raise them, and left alone where not.
    struct Case
    {
        const char* name;
        rlim_t soft, hard;
        bool needsPrivilege;
    };

    const Case cases[] = {
        { "higher limits", 250000, 300000, true },
        { "a low soft limit", 256, 20000, false },
        { "low limits", 256, 1000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.needsPrivilege && ! privileged)
            continue;

        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            rlimit limit { c.soft, c.hard };

            if (setrlimit (RLIMIT_NOFILE, &limit) != 0)
                _exit (2);

            const auto after = OpenFileLimit::setLimits();

            // Without the privilege the process may not raise its hard limit: both stay.
            const bool mayRaise = privileged || (juce::int64) c.hard >= OpenFileLimit::wantedNumFiles;
            const auto expectedSoft = mayRaise ? OpenFileLimit::wantedNumFiles : (juce::int64) c.soft;
            const auto expectedHard = mayRaise ? OpenFileLimit::wantedNumFiles : (juce::int64) c.hard;

            _exit (after.soft == expectedSoft && after.hard == expectedHard ? 0 : 1);
        }

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0) << "2: the child could not set its limits, 1: other limits than expected";
    }
}

TEST (FrontendEditorLogStrip, TheStripsControlsTakeTheInterfaceScriptsLookAndFeel)
{
    // An interface script that makes a global look-and-feel draws the log strip's buttons and
    // selector too ("drawDialogButton" for the buttons); without one they take the framework's
    // dialog look-and-feel.
    struct Case
    {
        const char* name;
        const char* script;
        bool scripted;
    };

    const Case cases[] = {
        { "script look-and-feel",
          "Content.makeFrontInterface(600, 400);\n"
          "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
          "laf.registerFunction(\"drawDialogButton\", function(g, obj) { g.fillAll(0xFFFF0000); });\n",
          true },
        { "no script look-and-feel", "Content.makeFrontInterface(600, 400);\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto fp = hostStateTest::makeInstance();
        auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (jmp, nullptr);

        jmp->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (c.script);

        juce::Result result = juce::Result::fail ("not compiled");
        bool done = false;
        jmp->compileScript ([&] (const JavascriptProcessor::SnippetResult& r) { result = r.r; done = true; });
        ASSERT_TRUE (runMessageLoopUntil ("the interface to compile", [&] { return done; }));
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        fp->getDebugLogger().startLogging();
        auto editor = openEditor (*fp);
        auto* strip = editor->getLoggerStrip();
        ASSERT_NE (strip, nullptr);
        const auto button = strip->getStopButton().getBounds();
        ASSERT_FALSE (button.isEmpty());

        auto& laf = strip->getStopButton().getLookAndFeel();
        EXPECT_EQ (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&laf) != nullptr, c.scripted);
        EXPECT_NE (dynamic_cast<AlertWindowLookAndFeel*> (&laf), nullptr);
        EXPECT_EQ (&strip->getFolderButton().getLookAndFeel(), &laf);
        EXPECT_EQ (&strip->getLevelSelector().getLookAndFeel(), &laf);

        // The script's button background, in the middle of the stop button.
        const auto image = paintIntoImage (*strip);
        const auto pixel = image.getPixelAt (button.getX() + 3, button.getY() + 3);
        EXPECT_EQ (pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getBlue() < 60, c.scripted) << pixel.toDisplayString (true);

        editor.reset();
        fp->getDebugLogger().stopLogging();
    }
}

TEST (FrontendEditorWindow, ScreenshotOfTheOpenEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProcessorForEditor();
    auto editor = openEditor (*fp);
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 640, 400);
    editor->scaleFactorChanged (1.25f);

    editor->addToDesktop (0);
    editor->setVisible (true);

    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

    // The window system answers in its own time; on a busy machine that may be a while.
    EXPECT_TRUE (runMessageLoopUntil ("the window to take the scaled size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 800 && editor->getPeer()->getBounds().getHeight() == 500;
    })) << editor->getPeer()->getBounds().toString();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 800);
    EXPECT_EQ (image.getHeight(), 500);
    // No interface script: the root tile's grey around the interface panel's Refresh button.
    EXPECT_EQ (image.getPixelAt (400, 400), juce::Colour (0xff666666));

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("editor.png");

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    const auto reread = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (reread.getWidth(), 800);
    EXPECT_EQ (reread.getHeight(), 500);

    if (auto keep = juce::SystemStats::getEnvironmentVariable ("KOBU_KEEP_SCREENSHOT", {}); keep.isNotEmpty())
        file.copyFileTo (juce::File (keep));

    editor->removeFromDesktop();
}

TEST (FrontendEditorWindow, ShowsTheDebugLogStripWhileLogging)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProcessorForEditor();
    fp->getDebugLogger().startLogging();

    auto editor = openEditor (*fp);
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 640, 400);

    editor->addToDesktop (0);
    editor->setVisible (true);

    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

    auto* strip = editor->getLoggerStrip();
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->isShowing());

    const auto area = editor->getLocalArea (strip, strip->getLocalBounds());
    EXPECT_TRUE (matchesReferenceImage (editor->createComponentSnapshot (area), "editor-debug-log-strip.png"));

    // Stopped from its own button, the strip goes; the logger's file stays.
    const auto previousReveal = DebugLoggerComponent::getRevealFunction();
    DebugLoggerComponent::getRevealFunction() = [] (const juce::File&) {};
    strip->getStopButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ("the strip to hide", [&] { return ! strip->isShowing(); }));
    EXPECT_TRUE (fp->getDebugLogger().getLogFile().existsAsFile());

    editor->removeFromDesktop();
    DebugLoggerComponent::getRevealFunction() = previousReveal;
}

TEST (FrontendEditorWindow, TheRootTileShowsALayoutOfTiles)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProcessorForEditor();
    auto editor = openEditor (*fp);
    fp->getInterfaceSizeBroadcaster().sendMessage (juce::sendNotificationSync, 900, 600);
    editor->scaleFactorChanged (1.0f);

    // A horizontal tile of a tab container, a note and a folded note, in the root tile.
    juce::var layout;
    ASSERT_TRUE (FloatingTile::parseLayoutText (R"({"Type": "HorizontalTile", "Title": "Session", "Content": [
        {"Type": "Tabs", "CurrentTab": 0, "LayoutData": {"Size": -0.7}, "Content": [
            {"Type": "Note", "Title": "Lyrics", "Text": "Verse 1: the night train leaves at nine"},
            {"Type": "Note", "Title": "Chords", "Text": "Am F C G"}]},
        {"Type": "Note", "Title": "Mix notes", "Text": "Lift the strings in the bridge", "LayoutData": {"Size": -0.3}},
        {"Type": "Note", "Title": "Archive", "LayoutData": {"Folded": 1}}]})", layout).wasOk());

    auto* root = editor->getInterfaceTile();
    root->setContent (layout);

    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_TRUE (runMessageLoopUntil ("the window to take its size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 900 && editor->getPeer()->getBounds().getHeight() == 600;
    })) << editor->getPeer()->getBounds().toString();

    // The current tab's panel asked for the keyboard focus; the picture is taken without it
    // (a focused note draws an outline and a blinking caret).
    dispatchPendingMessages();
    juce::Component::unfocusAllComponents();

    EXPECT_EQ (root->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    auto* split = dynamic_cast<FloatingTileContainer*> (root->getCurrentContent());
    ASSERT_NE (split, nullptr);
    ASSERT_EQ (split->getNumComponents(), 3);
    EXPECT_EQ (split->getTile (2).getHeight(), 16) << "the folded tile";

    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (matchesReferenceImage (screenshot, "editor-tile-layout.png"));

    editor->removeFromDesktop();
}

TEST (FrontendEditorWindow, AnInterfaceOfAGradientPanelAChildPanelAndATileLooksAsBefore)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = hostStateTest::makeInstance();
    auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (jmp, nullptr);

    // Only the components of this script: the product's own interface goes first.
    auto* content = jmp->getScriptingContent();
    content->removeAllComponents();
    content->getPropertyTree().removeAllChildren (nullptr);

    jmp->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (
        "Content.makeFrontInterface(400, 200);\n"
        "const var P = Content.addPanel(\"P\", 10, 10);\nP.set(\"width\", 220);\nP.set(\"height\", 180);\n"
        "P.set(\"itemColour\", 0xFF203040);\nP.set(\"itemColour2\", 0xFF8090A0);\n"
        // A panel with a routine shows the routine alone: this one paints its own gradient.
        "P.setPaintRoutine(function(g) { g.setGradientFill([0xFF203040, 0, 0, 0xFF8090A0, 0, 180]);\n"
        "    g.fillRoundedRectangle([0, 0, 220, 180], 6);\n"
        "    g.setColour(0xFFFFFFFF); g.drawLine(10, 210, 160, 160, 3); });\n"
        "const var C = P.addChildPanel();\nC.set(\"x\", 20);\nC.set(\"y\", 20);\nC.set(\"width\", 120);\nC.set(\"height\", 110);\n"
        "C.setPaintRoutine(function(g) { g.setColour(0xFFF0C040); g.fillEllipse([10, 10, 90, 90]); });\n"
        "const var T = Content.addFloatingTile(\"T\", 240, 10);\nT.set(\"width\", 150);\nT.set(\"height\", 180);\n"
        "T.setContentData({ \"Type\": \"Note\", \"Text\": \"A tile in the interface\" });\n");

    juce::Result result = juce::Result::fail ("not compiled");
    bool done = false;
    jmp->compileScript ([&] (const JavascriptProcessor::SnippetResult& r) { result = r.r; done = true; });
    ASSERT_TRUE (runMessageLoopUntil ("the interface to compile", [&] { return done; }));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (jmp->getScriptingContent()->getComponent ("P"));
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->getChildPanels().size(), 1);
    auto* child = panel->getChildPanels().getObjectPointerUnchecked (0);

    auto editor = openEditor (*fp);
    editor->scaleFactorChanged (1.0f);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface's size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 400 && editor->getPeer()->getBounds().getHeight() == 200;
    })) << editor->getPeer()->getBounds().toString();

    ASSERT_TRUE (runMessageLoopUntil ("both routines to paint for the widgets", [&]
    {
        return panel->getNumPaintRoutineCalls() > 0 && child->getNumPaintRoutineCalls() > 0;
    }));

    dispatchPendingMessages();
    juce::Component::unfocusAllComponents();

    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    keepScreenshotIfAsked (screenshot, "editor-script-panels.png");
    EXPECT_TRUE (matchesReferenceImage (screenshot, "editor-script-panels.png"));

    editor->removeFromDesktop();
}

TEST (FrontendEditorWindow, SavingOverAUserPresetAsksOnTheDarkBackdrop)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = hostStateTest::makeInstance();
    auto* content = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get())->getScriptingContent();
    ASSERT_NE (content, nullptr);

    // The editor follows the interface script's size.
    content->makeFrontInterface (800, 500);
    dispatchPendingMessages();

    auto editor = openEditor (*fp);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("Lead.preset");
    auto* root = fp->getMainSynthChain();

    // A new file is written without a question.
    content->setComponentValue ("Drive", 0.25);
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root, file, false).wasOk());
    EXPECT_EQ (editor->getDialogHandler().getCurrentBox(), nullptr);
    const auto first = file.loadFileAsString();
    ASSERT_TRUE (first.contains ("0.25"));

    const auto askToOverwrite = [&]() -> MessageBoxWindow*
    {
        content->setComponentValue ("Drive", 0.75);
        EXPECT_TRUE (UserPresetHelpers::saveUserPreset (root, file, false).wasOk());   // asked, not yet answered

        auto* box = dynamic_cast<MessageBoxWindow*> (editor->getDialogHandler().getCurrentBox());

        if (box == nullptr)
            return nullptr;

        EXPECT_EQ (box->getName(), "Confirm overwrite");
        EXPECT_EQ (box->getParentComponent(), editor->getHolder());
        EXPECT_NE (editor->getBackdrop(), nullptr);
        EXPECT_EQ (editor->getBackdrop()->getBounds(), editor->getHolder()->getLocalBounds());
        EXPECT_EQ (file.loadFileAsString(), first);   // nothing written while the box waits
        return box;
    };

    // Cancel keeps the file.
    auto* box = askToOverwrite();
    ASSERT_NE (box, nullptr);

    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (matchesReferenceImage (screenshot, "editor-confirm-overwrite.png"));

    box->getButton ("Cancel")->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the box to close", [&] { return editor->getDialogHandler().getCurrentBox() == nullptr; }));
    EXPECT_EQ (editor->getBackdrop(), nullptr);
    EXPECT_EQ (file.loadFileAsString(), first);

    // OK overwrites.
    box = askToOverwrite();
    ASSERT_NE (box, nullptr);
    box->getButton ("OK")->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the file to be overwritten", [&] { return file.loadFileAsString() != first; }));
    EXPECT_TRUE (file.loadFileAsString().contains ("0.75"));

    // A question the user never answered is answered with Cancel when the editor closes.
    content->setComponentValue ("Drive", 0.5);
    const auto second = file.loadFileAsString();
    UserPresetHelpers::saveUserPreset (root, file, false);
    ASSERT_NE (editor->getDialogHandler().getCurrentBox(), nullptr);
    editor->removeFromDesktop();
    editor.reset();
    EXPECT_EQ (file.loadFileAsString(), second);
    EXPECT_EQ (PresetHandler::getDialogHandler(), nullptr);
}

TEST (FrontendEditorDialogs, EachInstancesMessageBoxesTakeThatInstancesScriptLook)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    // The first instance's interface script makes a global look-and-feel that styles message
    // boxes; the second, made later (the process's newest controller), has none.
    auto first = hostStateTest::makeInstance();
    auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (first.get());
    ASSERT_NE (jmp, nullptr);

    auto* content = jmp->getScriptingContent();
    content->removeAllComponents();
    content->getPropertyTree().removeAllChildren (nullptr);

    jmp->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (
        "Content.makeFrontInterface(400, 200);\n"
        "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
        "laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { obj.fontSize = 19; return obj; });\n");

    juce::Result result = juce::Result::fail ("not compiled");
    bool done = false;
    jmp->compileScript ([&] (const JavascriptProcessor::SnippetResult& r) { result = r.r; done = true; });
    ASSERT_TRUE (runMessageLoopUntil ("the interface to compile", [&] { return done; }));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto second = hostStateTest::makeInstance();
    ASSERT_EQ (MainController::getCurrentMainController(), second.get());

    struct Case
    {
        FrontendProcessor* instance;
        float fontSize;
        const char* what;
    };

    const Case cases[] = {
        { first.get(), 19.0f, "the first instance: its script's style" },
        { second.get(), 14.0f, "the second instance: the framework's style" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto editor = openEditor (*c.instance);

        PresetHandler::showMessageWindow ("Saved", "The preset was saved.", PresetHandler::Info);
        ASSERT_TRUE (runMessageLoopUntil ("the box to be shown", [&] { return editor->getDialogHandler().getCurrentBox() != nullptr; }));

        auto* box = dynamic_cast<MessageBoxWindow*> (editor->getDialogHandler().getCurrentBox());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getParentComponent(), editor->getHolder());
        EXPECT_FLOAT_EQ (box->getMessageComponent().getStyle().fontSize, c.fontSize);

        // A box of an instance whose script made a global look draws with that instance's.
        if (auto* scripted = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&box->getLookAndFeel()))
            EXPECT_EQ (scripted->getMainController(), c.instance);
        else
            EXPECT_EQ (c.instance, second.get()) << "the first instance's box has the first instance's script look";

        box->answer (true);
        ASSERT_TRUE (runMessageLoopUntil ("the box to close", [&] { return editor->getDialogHandler().getCurrentBox() == nullptr; }));
        editor.reset();
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
