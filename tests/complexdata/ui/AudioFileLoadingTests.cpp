// The audio-file display loads by drop, drag description, browser and double click, each load
// one undoable step of the buffer's own (which keeps the buffer alive in the history); it names the loaded file, marks a loop inside the played range and says
// how to load a file while it is empty. The multi-sample editor switches the buffer between
// the single-file mode and its providers.

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include "DarkBackdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kobu
{

namespace
{
    /** Loads every reference as a stereo sine of a fixed length. */
    struct AnyReferenceProvider : public MultiChannelAudioBuffer::DataProvider
    {
        explicit AnyReferenceProvider (int length = 4000, juce::Range<int> loop = {}) : numSamples (length), loopRange (loop) {}

        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            r.reference = reference;
            r.buffer.setSize (2, numSamples);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    r.buffer.setSample (ch, i, 0.8f * std::sin ((float) i * (ch == 0 ? 0.01f : 0.013f)));

            r.sampleRate = 44100.0;
            r.loopRange = loopRange;
            r.ok = true;
            return r;
        }

        int numSamples;
        juce::Range<int> loopRange;
    };

    /** A buffer with a provider and an updater whose events the test delivers. */
    struct AudioFileLoadingFixture
    {
        explicit AudioFileLoadingFixture (int length = 4000, juce::Range<int> loop = {})
        {
            audio->setGlobalUIUpdater (&updater);
            audio->setProvider (new AnyReferenceProvider (length, loop));
            display.getThumbnail().setMultithreadThreshold (1 << 30);
            display.setSize (400, 100);
            display.setComplexDataUIBase (audio.get());
        }

        ~AudioFileLoadingFixture()   { display.setComplexDataUIBase (nullptr); }

        void deliver()      { updater.timerCallback(); }

        PooledUIUpdater updater;
        MultiChannelAudioBuffer::Ptr audio { new MultiChannelAudioBuffer() };
        MultiChannelAudioBufferDisplay display;
    };

    juce::MouseEvent pressWith (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 10.0f, 10.0f }, now, 2, false);
    }
} // namespace

TEST (AudioFileDisplayName, TheLastPartOfTheReferenceIsShown)
{
    struct Case { const char* reference; const char* expected; };

    const Case cases[] = {
        { "/samples/drums/kick.wav",           "kick.wav" },
        { "C:\\Samples\\Drums\\snare.wav",     "snare.wav" },
        { "{PROJECT_FOLDER}loops/funk.aif",    "funk.aif" },
        { "{PROJECT_FOLDER}pad.wav",           "pad.wav" },
        { "plain",                             "plain" },
        { "-1",                                "" },
    };

    for (const auto& c : cases)
    {
        AudioFileLoadingFixture f;
        ASSERT_TRUE (f.audio->fromBase64String (c.reference));
        EXPECT_EQ (f.display.getFileNameText(), juce::String (c.expected)) << c.reference;
    }

    AudioFileLoadingFixture empty;
    EXPECT_EQ (empty.display.getFileNameText(), juce::String());
}

TEST (AudioFileDisplayLoop, MarkersShowALoopInsideThePlayedRange)
{
    struct Case
    {
        juce::Range<int> loop, played;
        bool shown;
        float startX, endX;
    };

    // 4,000 samples on 400 pixels: ten samples a pixel.
    const Case cases[] = {
        { { 1000, 2000 }, { 0, 4000 },    true,  100.0f, 200.0f },
        { {},             { 0, 4000 },    false, 0.0f,   0.0f },
        { { 0, 4000 },    { 0, 4000 },    false, 0.0f,   0.0f },   // covers the whole range
        { { 3000, 3500 }, { 0, 2000 },    false, 0.0f,   0.0f },   // starts after the range
        { { 1500, 3000 }, { 0, 2000 },    true,  150.0f, 200.0f }, // clipped to the range
        { { 500, 1500 },  { 1000, 3000 }, true,  100.0f, 150.0f },
    };

    for (const auto& c : cases)
    {
        AudioFileLoadingFixture f (4000, c.loop);
        ASSERT_TRUE (f.audio->fromBase64String ("/any.wav"));
        f.audio->setLoopRange (c.loop);
        f.audio->setRange (c.played);
        f.deliver();

        EXPECT_EQ (f.display.isShowingLoop(), c.shown) << c.loop.getStart() << "-" << c.loop.getEnd();

        if (c.shown)
        {
            juce::Image image (juce::Image::ARGB, 400, 100, true);
            juce::Graphics g (image);
            f.display.paintEntireComponent (g, false);

            EXPECT_FLOAT_EQ (f.display.getLoopMarkerRange().getStart(), c.startX);
            EXPECT_FLOAT_EQ (f.display.getLoopMarkerRange().getEnd(), c.endX);
            // The marker line is a bright column one pixel wide.
            EXPECT_GT (image.getPixelAt ((int) c.endX, 60).getBrightness(), 0.5f);
        }
    }
}

TEST (AudioFileDisplayLoop, AnOwnerMayShowTheMarkersUntilTheNextLoadDecides)
{
    // A loop over the whole range is not marked by the buffer's load; an owner can still show
    // its markers (at the ends of the range), and the next load takes them away again.
    AudioFileLoadingFixture f (4000, { 0, 4000 });
    ASSERT_TRUE (f.audio->fromBase64String ("/any.wav"));
    f.deliver();
    ASSERT_FALSE (f.display.isShowingLoop());

    f.display.setShowLoop (true);
    EXPECT_TRUE (f.display.isShowingLoop());

    juce::Image image (juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g (image);
        f.display.paintEntireComponent (g, false);
    }

    EXPECT_FLOAT_EQ (f.display.getLoopMarkerRange().getEnd(), 400.0f);
    EXPECT_GT (image.getPixelAt (0, 60).getBrightness(), 0.5f) << "the start marker";

    ASSERT_TRUE (f.audio->fromBase64String ("/other.wav"));
    f.deliver();
    EXPECT_FALSE (f.display.isShowingLoop());
}

TEST (AudioFileDisplay, OnlyAnAudioBufferIsShown)
{
    AudioFileLoadingFixture f;
    ASSERT_TRUE (f.audio->fromBase64String ("/any.wav"));
    f.deliver();
    ASSERT_GT (f.display.getNumSamplesShown(), 0);

    // Showing the same buffer again keeps what is shown; another kind of data, or none, leaves
    // the display empty.
    f.display.setAudioFile (f.audio.get());
    EXPECT_EQ (f.display.getNumSamplesShown(), 4000);

    SliderPackData notAudio;
    f.display.setComplexDataUIBase (&notAudio);
    f.deliver();
    EXPECT_EQ (f.display.getNumSamplesShown(), 0);
    EXPECT_EQ (f.display.getFileNameText(), "");

    f.display.setComplexDataUIBase (f.audio.get());
    f.deliver();
    EXPECT_EQ (f.display.getNumSamplesShown(), 4000);
    EXPECT_EQ (f.display.getFileNameText(), "any.wav");
}

TEST (AudioFileDisplayUndo, EachLoadIsOneUndoableStep)
{
    AudioFileLoadingFixture f;
    auto um = std::make_unique<juce::UndoManager>();
    f.audio->setUndoManager (um.get());

    ASSERT_TRUE (f.display.loadReference ("/first.wav"));
    ASSERT_TRUE (f.display.loadReference ("/second.wav"));
    EXPECT_EQ (f.audio->toBase64String(), "/second.wav");

    ASSERT_TRUE (um->undo());
    EXPECT_EQ (f.audio->toBase64String(), "/first.wav") << "choosing a file and undoing restores the previous reference";

    // A double click empties the buffer; undo brings the file back.
    f.display.mouseDoubleClick (pressWith (f.display, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (f.audio->toBase64String(), "");
    EXPECT_EQ (f.audio->getBuffer().getNumSamples(), 0);

    ASSERT_TRUE (um->undo());
    EXPECT_EQ (f.audio->toBase64String(), "/first.wav");
    EXPECT_EQ (f.audio->getBuffer().getNumSamples(), 4000);

    ASSERT_TRUE (um->redo());
    EXPECT_EQ (f.audio->toBase64String(), "");

    // The same reference again is a step of its own, whose load changes nothing: undoing it
    // leaves the file, the next undo goes back before it.
    ASSERT_TRUE (f.display.loadReference ("/third.wav"));
    ASSERT_TRUE (f.display.loadReference ("/third.wav"));
    ASSERT_TRUE (um->undo());
    EXPECT_EQ (f.audio->toBase64String(), "/third.wav");
    ASSERT_TRUE (um->undo());
    EXPECT_EQ (f.audio->toBase64String(), "");
    ASSERT_TRUE (um->redo());
    EXPECT_FALSE (f.audio->isUsingUndoManager()) << "the display leaves the buffer's flag as it was";

    // The steps keep the buffer alive after its display and owner let it go: undo still
    // reaches it, and it goes with the undo manager.
    juce::WeakReference<ComplexDataUIBase> kept (f.audio.get());
    f.display.setComplexDataUIBase (nullptr);
    f.audio = nullptr;
    ASSERT_NE (kept.get(), nullptr);
    ASSERT_TRUE (um->undo());
    EXPECT_EQ (kept->toBase64String(), "");
    um = nullptr;
    EXPECT_EQ (kept.get(), nullptr);
}

TEST (AudioFileDisplayUndo, WithoutAnUndoManagerTheLoadIsDirect)
{
    AudioFileLoadingFixture f;
    EXPECT_TRUE (f.display.loadReference ("/direct.wav"));
    EXPECT_EQ (f.audio->toBase64String(), "/direct.wav");

    MultiChannelAudioBufferDisplay unconnected;
    EXPECT_FALSE (unconnected.loadReference ("/direct.wav"));
}

TEST (AudioFileDisplayDrop, OnlyOneExistingAudioFileIsAccepted)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());

    auto make = [&folder] (const char* name) { auto f = folder.getChildFile (name); f.create(); return f.getFullPathName(); };

    const auto wav = make ("kick.wav"), aiff = make ("pad.aiff"), flac = make ("bass.flac"),
               mavo = make ("piano.mavo"), text = make ("notes.txt");
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());

    struct Case { juce::String path; bool accepted; };

    const Case cases[] = {
        { wav, true }, { aiff, true }, { flac, true }, { mavo, true },
        { text, false },                                              // no format reads it
        { folder.getChildFile ("folder.wav").getFullPathName(), false }, // a directory
        { folder.getChildFile ("missing.wav").getFullPathName(), false },
        { "kick.wav", false },                                        // relative
        { "", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MultiChannelAudioBufferDisplay::isAudioFile (c.path), c.accepted) << c.path;
        EXPECT_EQ (MultiChannelAudioBufferDisplay().isInterestedInFileDrag (juce::StringArray (c.path)), c.accepted) << c.path;
    }

    AudioFileLoadingFixture f;
    EXPECT_FALSE (f.display.isInterestedInFileDrag (juce::StringArray (wav, aiff))) << "two files at once are refused";

    f.display.filesDropped (juce::StringArray (wav, aiff), 0, 0);
    EXPECT_EQ (f.audio->toBase64String(), "");

    f.display.filesDropped (juce::StringArray (mavo), 0, 0);
    EXPECT_EQ (f.audio->toBase64String(), mavo);

    // A drag inside the interface carries the path as its description.
    juce::Component source;
    f.display.itemDragEnter ({ text, &source, {} });
    EXPECT_FALSE (f.display.isDragOver());
    f.display.itemDragEnter ({ wav, &source, {} });
    EXPECT_TRUE (f.display.isDragOver());
    f.display.itemDragExit ({ wav, &source, {} });
    EXPECT_FALSE (f.display.isDragOver());

    f.display.itemDropped ({ text, &source, {} });
    EXPECT_EQ (f.audio->toBase64String(), mavo) << "a description that is no audio file loads nothing";
    f.display.itemDropped ({ wav, &source, {} });
    EXPECT_EQ (f.audio->toBase64String(), wav);

    // The browser opens in the loaded file's folder, else in the provider's root (this
    // provider has none: the home folder).
    EXPECT_EQ (f.display.getBrowseDirectory(), folder);
    ASSERT_TRUE (f.audio->fromBase64String ("/nowhere/gone.wav"));
    EXPECT_EQ (f.display.getBrowseDirectory(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    folder.deleteRecursively();
}

TEST (AudioFileDisplayBrowse, WhichPressesOpenTheBrowser)
{
    using M = juce::ModifierKeys;

    struct Case { int mods; bool leftClickLoads; bool opens; };

    const Case cases[] = {
        { M::rightButtonModifier,                   false, true },
        { M::leftButtonModifier | M::ctrlModifier,  false, true },
        { M::leftButtonModifier,                    false, false },
        { M::leftButtonModifier,                    true,  true },
        { M::middleButtonModifier,                  true,  false },
    };

    for (const auto& c : cases)
    {
        MultiChannelAudioBufferDisplay display;
        display.loadWithLeftClick = c.leftClickLoads;
        EXPECT_EQ (display.opensBrowserFor (M (c.mods)), c.opens) << c.mods << " " << c.leftClickLoads;
    }
}

namespace
{
    /** A provider's own editor: a component that remembers the buffer it was given. */
    struct ProviderEditor : public ComplexDataEditorComponent
    {
    };

    struct NamedProvider : public MultiChannelAudioBuffer::XYZProviderBase
    {
        NamedProvider (const char* providerId, bool makesEditor) : XYZProviderBase (nullptr), id (providerId), hasEditor (makesEditor) {}

        juce::Identifier getId() const override                             { return id; }
        bool parse (const juce::String&, MultiChannelAudioBuffer::XYZItemList&) override { return false; }
        MultiChannelAudioBuffer::DataProvider* getDataProvider() override   { return nullptr; }
        ComplexDataUIBase::EditorBase* createEditor() override              { return hasEditor ? new ProviderEditor() : nullptr; }

        juce::Identifier id;
        bool hasEditor;
    };

    struct MultiSampleEditorFixture
    {
        MultiSampleEditorFixture()
        {
            registry->registerXYZProvider ("SampleMap", [] { return new NamedProvider ("SampleMap", true); });
            registry->registerXYZProvider ("SFZ", [] { return new NamedProvider ("SFZ", false); });
            audio->setMultiSampleRegistry (registry.get());
            audio->setProvider (new AnyReferenceProvider());
            editor.setSize (301, 200);
        }

        juce::StringArray buttonNames() const
        {
            juce::StringArray names;

            for (int i = 0; i < editor.getNumButtons(); ++i)
                names.add (editor.getButton (i)->getButtonText() + (editor.getButton (i)->getToggleState() ? "*" : ""));

            return names;
        }

        MultiChannelAudioBuffer::MultiSampleRegistry::Ptr registry { new MultiChannelAudioBuffer::MultiSampleRegistry() };
        MultiChannelAudioBuffer::Ptr audio { new MultiChannelAudioBuffer() };
        XYZMultiChannelAudioBufferEditor editor;
    };
} // namespace

TEST (MultiSampleEditor, OneButtonPerModeAboveTheModesEditor)
{
    MultiSampleEditorFixture f;
    f.editor.setComplexDataUIBase (f.audio.get());

    EXPECT_EQ (f.buttonNames(), juce::StringArray ("Single Sample*", "SampleMap", "SFZ"));
    EXPECT_NE (dynamic_cast<MultiChannelAudioBufferDisplay*> (f.editor.getContentEditor()), nullptr);

    // 301 pixels for three buttons: 100 each, the last pixel stays empty.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.editor.getButton (i)->getBounds(), juce::Rectangle<int> (i * 100, 0, 100, 24));

    EXPECT_EQ (f.editor.getContentEditor()->getBounds(), juce::Rectangle<int> (0, 24, 301, 176));

    // Objects that are not audio buffers change nothing.
    SliderPackData notAudio;
    f.editor.setComplexDataUIBase (&notAudio);
    EXPECT_EQ (f.editor.getComplexData(), f.audio.get());
}

TEST (MultiSampleEditor, ExcludedProvidersLeaveOnlyTheSingleSampleMode)
{
    MultiSampleEditorFixture f;
    f.audio->setExcludedProviderIds ({ "SampleMap", "SFZ" });
    f.editor.setComplexDataUIBase (f.audio.get());

    EXPECT_EQ (f.buttonNames(), juce::StringArray ("Single Sample*"));
    EXPECT_NE (dynamic_cast<MultiChannelAudioBufferDisplay*> (f.editor.getContentEditor()), nullptr);
    EXPECT_EQ (f.editor.getButton (0)->getBounds(), juce::Rectangle<int> (0, 0, 301, 24));
}

TEST (MultiSampleEditor, AButtonSwitchesTheModeAndLoadsNothing)
{
    MultiSampleEditorFixture f;
    ASSERT_TRUE (f.audio->fromBase64String ("/kept.wav"));
    f.audio->setXYZProvider ("SampleMap");
    f.editor.setComplexDataUIBase (f.audio.get());

    EXPECT_EQ (f.buttonNames(), juce::StringArray ("Single Sample", "SampleMap*", "SFZ")) << "the active provider starts toggled on";

    auto* providerEditor = dynamic_cast<ProviderEditor*> (f.editor.getContentEditor());
    ASSERT_NE (providerEditor, nullptr) << "the provider's own editor";
    EXPECT_EQ (providerEditor->getComplexData(), f.audio.get());

    f.editor.getButton (0)->triggerClick();
    ASSERT_TRUE (test::runMessageLoopUntil ("the single-sample mode", [&] { return f.audio->getCurrentXYZProvider() == nullptr; }));

    EXPECT_EQ (f.audio->getCurrentXYZProvider(), nullptr);
    EXPECT_NE (dynamic_cast<MultiChannelAudioBufferDisplay*> (f.editor.getContentEditor()), nullptr);
    EXPECT_EQ (f.audio->toBase64String(), "/kept.wav") << "the reference stays as it was";
    EXPECT_EQ (f.buttonNames(), juce::StringArray ("Single Sample*", "SampleMap", "SFZ"));

    // A provider without an editor of its own shows nothing under the buttons.
    f.editor.getButton (2)->triggerClick();
    ASSERT_TRUE (test::runMessageLoopUntil ("the SFZ mode", [&] { return f.audio->getCurrentXYZProvider() != nullptr; }));
    ASSERT_NE (f.audio->getCurrentXYZProvider(), nullptr);
    EXPECT_EQ (f.audio->getCurrentXYZProvider()->getId(), juce::Identifier ("SFZ"));
    EXPECT_EQ (f.editor.getContentEditor(), nullptr);
}

TEST (AudioFileDisplayLook, ALoopedStereoFileWithItsName)
{
    AudioFileLoadingFixture f (4000, {});
    f.display.setSize (300, 100);
    ASSERT_TRUE (f.audio->fromBase64String ("/samples/strings/legato.wav"));
    f.audio->setLoopRange ({ 1000, 3000 });
    f.audio->setRange ({ 400, 3600 });
    f.deliver();
    ASSERT_TRUE (f.display.isShowingLoop());
    ASSERT_TRUE (f.display.getThumbnail().isUpToDate());

    test::DarkBackdrop backdrop (f.display);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "audio-file-display-loop");
}

TEST (AudioFileDisplayLook, TheHintAndTheNameAreSetInTheBoldFaceOnAnOutlinedBox)
{
    // The hint of an empty display and the name of a loaded file, the same whatever fonts the
    // system has.
    for (const bool loaded : { false, true })
    {
        SCOPED_TRACE (loaded ? "the name" : "the hint");
        EXPECT_TRUE (test::drawsTextOnlyInEmbeddedFaces ([loaded]
        {
            AudioFileLoadingFixture f;

            if (loaded)
            {
                f.audio->fromBase64String ("/samples/strings/legato.wav");
                f.deliver();
            }

            juce::Image image (juce::Image::ARGB, 400, 100, true);
            juce::Graphics g (image);
            f.display.paintEntireComponent (g, true);
            return image;
        }));
    }

    // The hint's box, 20 high in the middle: black at alpha 0x80 over the grey background
    // (0x55), and a one-pixel outline of white at alpha 0x80 over that.
    AudioFileLoadingFixture f;
    juce::Image image (juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g (image);
        f.display.paintEntireComponent (g, true);
    }

    int left = 0;

    while (left < 400 && image.getPixelAt (left, 50) == image.getPixelAt (0, 50))
        ++left;

    ASSERT_LT (left, 200) << "no box";
    EXPECT_NEAR ((int) image.getPixelAt (left, 50).getRed(), 149, 2) << "its outline";
    EXPECT_NEAR ((int) image.getPixelAt (left + 2, 50).getRed(), 42, 2) << "its inside";
    EXPECT_NEAR ((int) image.getPixelAt (left + 2, 40).getRed(), 149, 2) << "its top, at (100 - 20) / 2";
    EXPECT_NEAR ((int) image.getPixelAt (left + 2, 39).getRed(), 0x55, 1);
}

TEST (AudioFileDisplayLook, TheHintShowsWhileThePlayedRangeHoldsNoSamples)
{
    // Silent content, so that nothing but the hint's box darkens the display above its middle
    // line: a played range of no samples asks for a file as an empty buffer does.
    struct Case { juce::Range<int> range; bool hint; };
    const Case cases[] = { { { 0, 4000 }, false }, { { 1000, 3000 }, false }, { { 1000, 1000 }, true } };

    for (const auto& c : cases)
    {
        AudioFileLoadingFixture f;
        juce::AudioSampleBuffer silence (2, 4000);
        silence.clear();
        f.audio->setFromAudioBuffer (silence, 44100.0, {});
        f.audio->setRange (c.range);
        f.deliver();

        juce::Image image (juce::Image::ARGB, 400, 100, true);
        {
            juce::Graphics g (image);
            f.display.paintEntireComponent (g, true);
        }

        // Inside the box (its top at (100 - 20) / 2), above the text.
        const int red = image.getPixelAt (200, 41).getRed();

        if (c.hint)
            EXPECT_NEAR (red, 42, 2) << c.range.getStart() << " ... " << c.range.getEnd();
        else
            EXPECT_GT (red, 60) << c.range.getStart() << " ... " << c.range.getEnd();
    }
}

TEST (AudioFileDisplayLook, AnEmptyMultiSampleEditorShowsTheHint)
{
    MultiSampleEditorFixture f;
    f.editor.setSize (360, 110);
    f.editor.setComplexDataUIBase (f.audio.get());

    test::DarkBackdrop backdrop (f.editor);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "multi-sample-editor-empty");

    // Too narrow for the hint: nothing is drawn in the middle.
    MultiChannelAudioBufferDisplay narrow;
    narrow.setSize (200, 60);
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        narrow.paintEntireComponent (g, false);
    }
    const auto centre = image.getPixelAt (100, 30);

    for (int x = 20; x < 180; x += 7)
        EXPECT_EQ (image.getPixelAt (x, 30), centre) << x;
}

} // namespace kobu
