// The widget of the audio waveform: a display of the file that the component shows (a
// module's here), which follows the component's source and settings, writes a dragged range
// into the file, shows the script's playback position, and its look with a loaded file.

#include "WrapperTestHelpers.h"

#include "modules/generators/AudioLooper.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/components/ui/AudioWaveformWrapper.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include <cmath>

namespace kobu::test
{

using ScriptCreatedComponentWrappers::AudioWaveformWrapper;

namespace
{
    /** Whether the left (or right) edge of the display's range area takes clicks. */
    bool waveformEdgeTakesClicks (MultiChannelAudioBufferDisplay& d, bool left)
    {
        auto* area = d.getRangeArea();

        if (area == nullptr)
            return false;

        bool self = false, children = false;
        (left ? area->getLeftEdge() : area->getRightEdge()).getInterceptsMouseClicks (self, children);
        return self;
    }
} // namespace

class AudioWaveformWrapperTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        looper = new AudioLooper (&mc, "Looper", 8);
        root->getHandler()->add (looper, nullptr);

        // Two seconds of a decaying tone at 1 kHz in two channels, the second quieter.
        juce::AudioSampleBuffer tone (2, 88200);

        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            const auto t = (double) i / 44100.0;
            const auto v = (float) (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t) * std::exp (-1.5 * t));
            tone.setSample (0, i, 0.9f * v);
            tone.setSample (1, i, 0.5f * v);
        }

        looper->getAudioFileSlot()->setFromAudioBuffer (tone, 44100.0, {});
        looper->getAudioFileSlot()->setRange ({ 22050, 66150 });
    }

    MultiChannelAudioBufferDisplay* display()
    {
        return widgetOf<AudioWaveformWrapper> ("W", &AudioWaveformWrapper::getDisplay);
    }

    /** Waits until the display shows the module's whole file, with its outline computed. */
    void waitForTheWaveform()
    {
        ASSERT_TRUE (runMessageLoopUntil ("the display to show the file", [this]
        {
            auto* d = display();
            auto m = d != nullptr ? d->getThumbnail().getMaterial() : nullptr;
            return m != nullptr && m->buffer.getNumSamples() == 88200 && d->getThumbnail().isUpToDate();
        }));
    }

    ScriptingApi::Content::ScriptAudioWaveform* waveformComponent()
    {
        return dynamic_cast<ScriptingApi::Content::ScriptAudioWaveform*> (component ("W"));
    }

    AudioLooper* looper = nullptr;
};

TEST_F (AudioWaveformWrapperTest, TheDisplayShowsTheModulesFileAndFollowsTheSettings)
{
    build ("const var W = Content.addAudioWaveform(\"W\", 10, 20);\nW.set(\"processorId\", \"Looper\");\n"
           "W.set(\"width\", 441);\n");

    auto* d = display();
    ASSERT_NE (d, nullptr) << "the registry makes an audio waveform wrapper";
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (10, 20, 441, 100));
    EXPECT_EQ (d->getComplexData(), looper->getAudioFileSlot());
    waitForTheWaveform();
    auto* area = d->getRangeArea();
    ASSERT_NE (area, nullptr);
    EXPECT_EQ (area->getBounds().getX(), 110);

    struct Case { const char* statement; std::function<bool (MultiChannelAudioBufferDisplay&)> holds; };

    const std::vector<Case> cases {
        { "W.set(\"enableRange\", false);", [] (auto& x) { return ! waveformEdgeTakesClicks (x, true); } },
        { "W.set(\"enableRange\", true);",  [] (auto& x) { return waveformEdgeTakesClicks (x, false); } },
        // "enabled" disables the area as a component and leaves its range switch alone.
        { "W.set(\"enabled\", false);", [] (auto& x) { return ! x.getRangeArea()->isEnabled() && x.getRangeArea()->isAreaEnabled(); } },
        { "W.set(\"enabled\", true);",  [] (auto& x) { return x.getRangeArea()->isEnabled(); } },
        { "W.set(\"showFileName\", false);", [] (auto& x) { return ! x.showFileName; } },
        { "W.set(\"loadWithLeftClick\", true);", [] (auto& x) { return x.loadWithLeftClick; } },
        { "W.set(\"opaque\", false);", [] (auto& x) { return ! x.isOpaque(); } },
        { "W.set(\"showLines\", true);", [] (auto& x) { return x.getThumbnail().getRenderOptions().drawHorizontalLines; } },
        { "W.set(\"tooltip\", \"Drop a file\");", [] (auto& x) { return x.getTooltip() == "Drop a file"; } },
        { "W.set(\"bgColour\", 0xFF102030);", [] (auto& x) { return x.findColour (AudioDisplayComponent::bgColourId) == juce::Colour (0xff102030); } },
        // The first item colour outlines the waveform, the second fills it; the text colour
        // is the thumbnail's colour 3.
        { "W.set(\"itemColour\", 0xFF336699);", [] (auto& x) { return x.getThumbnail().findColour (KobuAudioThumbnail::textColour) == juce::Colour (0xff336699); } },
        { "W.set(\"itemColour2\", 0xFF996633);", [] (auto& x) { return x.getThumbnail().findColour (KobuAudioThumbnail::itemColour) == juce::Colour (0xff996633); } },
        { "W.set(\"textColour\", 0xFF445566);", [] (auto& x) { return x.getThumbnail().findColour (3) == juce::Colour (0xff445566); } },
        // "itemColour3" is not shown: it leaves every colour as the properties give it.
        { "W.set(\"itemColour3\", 0x80FF0000);", [] (auto& x)
          {
              auto& t = x.getThumbnail();
              return x.findColour (AudioDisplayComponent::bgColourId) == juce::Colour (0xff102030)
                  && t.findColour (KobuAudioThumbnail::textColour) == juce::Colour (0xff336699)
                  && t.findColour (KobuAudioThumbnail::itemColour) == juce::Colour (0xff996633)
                  && t.findColour (3) == juce::Colour (0xff445566);
          } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_TRUE (c.holds (*d)) << c.statement;
    }

    // A sampler named after the widget was made: its sounds need the sampler's display, which
    // only a rebuilt interface makes, so the file display keeps the file it shows.
    root->getHandler()->add (new ModulatorSampler (&mc, "Sampler", 8), nullptr);
    ASSERT_TRUE (run ("W.set(\"processorId\", \"Sampler\");").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (d->getComplexData(), looper->getAudioFileSlot());

    // Back to its own, empty file.
    ASSERT_TRUE (run ("W.set(\"processorId\", \"\");").wasOk());
    deliverPropertyChanges();
    auto* w = waveformComponent();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (d->getComplexData(), w->getOwnData());
}

TEST_F (AudioWaveformWrapperTest, ADraggedRangeReachesTheFileAndThePositionTheRuler)
{
    build ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\nW.set(\"processorId\", \"Looper\");\n"
           "W.set(\"width\", 441);\n");
    waitForTheWaveform();

    auto* d = display();
    ASSERT_NE (d, nullptr);
    auto* area = d->getRangeArea();
    ASSERT_NE (area, nullptr);
    const auto press = mouseEventOn (area->getLeftEdge(), { 1.0f, 1.0f });

    // The left edge dragged from 110 to 220 pixels: the range starts at 44000 (100 samples a pixel, of 441 pixels).
    area->mouseDown (press);
    area->setBounds (220, 0, area->getRight() - 220, area->getHeight());
    area->mouseUp (press);

    EXPECT_EQ (looper->getAudioFileSlot()->getCurrentRange(), juce::Range<int> (44000, 66150));
    EXPECT_EQ ((int) get ("W.getRangeStart()"), 44000);

    // Half of the range from the script: 11075 samples into it, sample 55075, at 275 pixels.
    ASSERT_TRUE (run ("W.setPlaybackPosition(0.5);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the ruler at 275 pixels", [d] { return std::abs (d->getPlaybackRulerX() - 275) <= 1; }));
}

TEST_F (AudioWaveformWrapperTest, AWaveformWithARangeLooksAsBefore)
{
    build ("Content.makeFrontInterface(460, 140);\n"
           "const var W = Content.addAudioWaveform(\"W\", 10, 10);\nW.set(\"processorId\", \"Looper\");\n"
           "W.set(\"width\", 440);\nW.set(\"height\", 120);\nW.set(\"itemColour\", 0xFF88BBEE);\nW.set(\"showLines\", true);\n");
    waitForTheWaveform();
    ASSERT_TRUE (run ("W.setPlaybackPosition(0.25);").wasOk());
    // A quarter of the range (22050 to 66150) is sample 33075, at 165 of 440 pixels.
    ASSERT_TRUE (runMessageLoopUntil ("the ruler at 165 pixels", [this] { return std::abs (display()->getPlaybackRulerX() - 165) <= 1; }));
    deliverPropertyChanges();

    shown->setBounds (0, 0, 460, 140);
    EXPECT_MATCHES_REFERENCE_IMAGES (*shown, "audio-waveform");
}

TEST_F (AudioWaveformWrapperTest, AScriptLookAndFeelDrawsTheWaveformAndHearsWhichPartIsEnabled)
{
    // The component's own look first: a global object stays registered with the controller.
    struct Case { const char* setUp; };
    const Case cases[] = {
        { "const var laf = Content.createLocalLookAndFeel();\nW.setLocalLookAndFeel(laf);\n" },
        { "const var laf = Engine.createGlobalScriptLookAndFeel();\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setUp);
        build (juce::String ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\nW.set(\"processorId\", \"Looper\");\n"
                             "W.set(\"width\", 440);\nW.set(\"height\", 120);\nvar lanes = [];\n")
               + c.setUp
               + "laf.registerFunction(\"drawThumbnailBackground\", function(g, obj) { lanes.push([obj.enabled, obj.area]); });\n"
                 "laf.registerFunction(\"drawThumbnailPath\", function(g, obj) { g.fillAll(obj.enabled ? 0xffff0000 : 0xff00ff00); });\n");
        waitForTheWaveform();

        auto* d = display();
        ASSERT_NE (d, nullptr);
        ASSERT_NE (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&d->getThumbnail().getLookAndFeel()), nullptr)
            << "the thumbnail draws with the script's look";

        const auto image = d->getThumbnail().createComponentSnapshot (d->getThumbnail().getLocalBounds(), true, 1.0f);

        // The played range (22050 to 66150 of 88200 samples) lies at 110 to 330 pixels.
        EXPECT_EQ (image.getPixelAt (200, 30).getARGB(), 0xffff0000u) << "inside the range, enabled";
        EXPECT_EQ (image.getPixelAt (50, 30).getARGB(), 0xff00ff00u) << "before the range, disabled";
        EXPECT_EQ (image.getPixelAt (400, 90).getARGB(), 0xff00ff00u) << "after the range, disabled";

        // Each lane's background (the upper one takes an odd height's extra pixel), once for
        // the enabled part and once for the rest.
        const int w = image.getWidth(), h = image.getHeight(), lower = h / 2;
        const auto lane = [&] (bool enabled, bool top)
        {
            return juce::String ("[") + (enabled ? "true" : "false") + ", [0.0, " + juce::String (top ? 0 : h - lower) + ".0, "
                 + juce::String (w) + ".0, " + juce::String (top ? h - lower : lower) + ".0]]";
        };

        EXPECT_EQ (juce::JSON::toString (get ("lanes"), true),
                   "[" + lane (true, true) + ", " + lane (true, false) + ", " + lane (false, true) + ", " + lane (false, false) + "]");
        shown.reset();
    }
}

TEST_F (AudioWaveformWrapperTest, AStyleSheetLookDrawsTheRangeEdges)
{
    // The areas draw their own edges; a style sheet of the component's own reaches them, the
    // left edge as the first child and the right one as the last.
    build ("Content.makeFrontInterface(460, 140);\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".waveformedge { background-color: #0000ff; } "
           ".waveformedge:first-child { background-color: #00ff00; }\");\n"
           "const var W = Content.addAudioWaveform(\"W\", 10, 10);\nW.set(\"processorId\", \"Looper\");\n"
           "W.set(\"width\", 440);\nW.set(\"height\", 120);\nW.setLocalLookAndFeel(laf);\n");
    waitForTheWaveform();
    shown->setBounds (0, 0, 460, 140);

    auto* area = display()->getRangeArea();
    ASSERT_NE (area, nullptr);
    ASSERT_EQ (area->getBounds(), juce::Rectangle<int> (110, 0, 220, 120));

    const auto image = shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);

    // The edges are 8 pixels wide at the borders of the range (110 to 330, the display at 10).
    const auto is = [&image] (int x, int y, juce::Colour c)
    {
        const auto p = image.getPixelAt (x, y);
        return std::abs ((int) p.getRed() - (int) c.getRed()) <= 2 && std::abs ((int) p.getGreen() - (int) c.getGreen()) <= 2
            && std::abs ((int) p.getBlue() - (int) c.getBlue()) <= 2;
    };

    const juce::Colour green (0xff00ff00), blue (0xff0000ff);

    for (const int y : { 12, 70, 128 })
    {
        for (const int x : { 121, 126 })
            EXPECT_TRUE (is (x, y, green)) << "left edge " << x << ", " << y << ": " << image.getPixelAt (x, y).toString();

        for (const int x : { 333, 338 })
            EXPECT_TRUE (is (x, y, blue)) << "right edge " << x << ", " << y << ": " << image.getPixelAt (x, y).toString();
    }

    EXPECT_FALSE (is (200, 12, blue) || is (200, 12, green)) << "inside the range, no edge";
}

TEST_F (AudioWaveformWrapperTest, TheRangeOutlineStaysOnThePixelGridOfAZoomedInterface)
{
    // The interface zoomed as the plug-in's editor zooms it, or drawn at a display's scale
    // (a snapshot's here) without a zoom. The waveform at x 12 draws its
    // thumbnail over its whole width; the range from sample 22250 starts 111 pixels into the
    // display and ends 219 pixels later, so its sides stand at 123 and 342 interface pixels,
    // which a zoom or a scale puts between physical pixels: at 150 % the left side at 184.5,
    // rounded (ties to even) to 184. Each side of the outline is then one pixel column, drawn
    // inside the area: the left one at the rounded left, the right one just before the rounded
    // right. The range's fill covers what the outline encloses and not a column more, although
    // the clip of a zoomed area is rounded outwards to whole pixels.
    looper->getAudioFileSlot()->setRange ({ 22250, 66150 });
    build ("Content.makeFrontInterface(480, 150);\n"
           "const var W = Content.addAudioWaveform(\"W\", 12, 10);\nW.set(\"processorId\", \"Looper\");\n"
           "W.set(\"width\", 440);\nW.set(\"height\", 120);\n");
    waitForTheWaveform();
    ASSERT_EQ (display()->getRangeArea()->getBounds(), juce::Rectangle<int> (111, 0, 219, 120));

    // The background under the range's fill, and the outline over that.
    const auto white = juce::Colours::white;
    const auto background = juce::Colour (0xff555555);
    const auto fill = background.overlaidWith (white.withAlpha ((juce::uint8) 0x1a));
    const auto outline = fill.overlaidWith (white.withAlpha ((juce::uint8) 0x4c));
    const auto near = [] (juce::Colour a, juce::Colour b) { return std::abs ((int) a.getRed() - (int) b.getRed()) <= 2; };

    struct Zoom { float zoom, displayScale; int leftColumn, rightColumn; };
    const Zoom zooms[] = { { 1.0f, 1.0f, 123, 341 }, { 1.25f, 1.0f, 154, 427 }, { 1.5f, 1.0f, 184, 512 },
                           { 1.75f, 1.0f, 215, 597 }, { 2.0f, 1.0f, 246, 683 }, { 1.0f, 1.25f, 154, 427 },
                           { 1.0f, 1.5f, 184, 512 }, { 1.0f, 2.0f, 246, 683 } };

    for (const auto& z : zooms)
    {
        const auto scale = z.zoom * z.displayScale;
        SCOPED_TRACE ("zoom " + std::to_string (z.zoom) + ", display scale " + std::to_string (z.displayScale));

        juce::Component window, holder;
        // A height in fours, so that a display's scale stretches both sides alike.
        window.setBounds (0, 0, (int) std::ceil (480.0f * z.zoom), 4 * (int) std::ceil (150.0f * z.zoom / 4.0f));
        window.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 480, 150);
        holder.setTransform (juce::AffineTransform::scale (z.zoom));
        holder.addAndMakeVisible (*shown);
        shown->setBounds (0, 0, 480, 150);

        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, z.displayScale);
        holder.removeChildComponent (shown.get());

        const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

        // Near the top of the upper lane, below the outline's top side and above the waveform.
        for (const int y : { (int) (13.0f * scale), (int) (16.0f * scale) })
        {
            const auto where = [y] (int x) { return "column " + std::to_string (x) + ", row " + std::to_string (y) + ": "; };

            EXPECT_TRUE (near (at (z.leftColumn - 1, y), background)) << where (z.leftColumn - 1) << at (z.leftColumn - 1, y).toString();
            EXPECT_TRUE (near (at (z.leftColumn, y), outline)) << where (z.leftColumn) << at (z.leftColumn, y).toString();
            EXPECT_TRUE (near (at (z.leftColumn + 1, y), fill)) << where (z.leftColumn + 1) << at (z.leftColumn + 1, y).toString();
            EXPECT_TRUE (near (at (z.leftColumn + 5, y), fill)) << where (z.leftColumn + 5) << at (z.leftColumn + 5, y).toString();
            EXPECT_TRUE (near (at (z.rightColumn - 1, y), fill)) << where (z.rightColumn - 1) << at (z.rightColumn - 1, y).toString();
            EXPECT_TRUE (near (at (z.rightColumn, y), outline)) << where (z.rightColumn) << at (z.rightColumn, y).toString();
            EXPECT_TRUE (near (at (z.rightColumn + 1, y), background)) << where (z.rightColumn + 1) << at (z.rightColumn + 1, y).toString();
        }
    }
}

} // namespace kobu::test
