// The audio-file display hands its thumbnail the buffer's own channels at every load (no
// copy): each channel value keeps the loaded data alive, so the thumbnail's computation never
// reads samples that the next load frees; the waveform looks as it did when the thumbnail got
// a copy. Its area shows the buffer's range, a drag of an edge sets it, and the display
// position moves the ruler.

#include "complexdata/SampleBufferValue.h"
#include "complexdata/ui/BufferDisplayFixture.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu
{

TEST (AudioBufferDisplay, EachLoadHandsTheThumbnailTheBuffersOwnSamples)
{
    test::ConnectedBufferDisplay connected (402, 102);
    auto& [updater, audio, display] = connected;
    auto& thumbnail = display.getThumbnail();

    juce::AudioSampleBuffer first (2, 60000);
    first.clear();
    first.setSample (1, 100, 1.0f);
    audio->setFromAudioBuffer (first, 44100.0, {});
    updater.timerCallback();

    auto shown = thumbnail.getMaterial();
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->buffer.getNumChannels(), 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (shown->buffer.getReadPointer (ch), audio->getBuffer().getReadPointer (ch)) << "channel " << ch << " is not a copy";
        EXPECT_EQ (shown->buffer.getNumSamples(), 60000);
    }

    int n = 0;
    EXPECT_EQ (SampleBufferValue::samplesOf (shown->left, n), audio->getBuffer().getReadPointer (0)) << "handed as buffer values";
    EXPECT_EQ (SampleBufferValue::samplesOf (shown->right, n), audio->getBuffer().getReadPointer (1));

    // The next load at once: the samples the thumbnail (and its running computation) refers
    // to stay as they were until it lets them go.
    juce::AudioSampleBuffer second (1, 1000);
    second.clear();
    second.setSample (0, 500, 0.5f);
    audio->setFromAudioBuffer (second, 22050.0, {});
    EXPECT_NE (shown->buffer.getReadPointer (1), audio->getBuffer().getReadPointer (0));
    EXPECT_EQ (shown->buffer.getSample (1, 100), 1.0f) << "the replaced samples are still alive";
    shown = nullptr;
    updater.timerCallback();

    ASSERT_TRUE (test::runMessageLoopUntil ("the second load shown", [&]
    {
        auto m = thumbnail.getMaterial();
        return thumbnail.isUpToDate() && m != nullptr && m->buffer.getNumChannels() == 1;
    }));

    EXPECT_EQ (thumbnail.getMaterial()->buffer.getReadPointer (0), audio->getBuffer().getReadPointer (0));
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 1000);
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getSample (0, 500), 0.5f);
    EXPECT_TRUE (thumbnail.getMaterial()->right.isVoid()) << "mono: no right value";
    EXPECT_DOUBLE_EQ (thumbnail.getLengthInSeconds(), 1000.0 / 22050.0) << "counted at the buffer's rate";
    EXPECT_EQ (thumbnail.getBounds(), display.getLocalBounds()) << "the thumbnail covers the display";

    // A display position moves no waveform: the material stays the same object.
    auto* before = thumbnail.getMaterial().get();
    audio->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5, juce::sendNotificationSync, true);
    EXPECT_EQ (thumbnail.getMaterial().get(), before);

    display.setComplexDataUIBase (nullptr);
    EXPECT_EQ (thumbnail.getMaterial(), nullptr);
}

/** The waveform of a stereo and of a mono load, with the play range set, painted pixel for
    pixel as the display painted it when it gave its thumbnail a copy of the samples (the
    references are those pictures).
*/
TEST (AudioBufferDisplay, TheWaveformLooksAsItDidWithACopy)
{
    struct Case
    {
        int numChannels;
        juce::Range<int> range;
        const char* name;
    };

    const Case cases[] = {
        { 2, { 3000, 15000 }, "audio-file-display-stereo-waveform" },
        { 1, { 0, 20000 }, "audio-file-display-mono-waveform" },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        test::ConnectedBufferDisplay connected (302, 82, 1 << 30);
        auto& [updater, audio, display] = connected;

        // A decaying tone on the left, a slower one at half level on the right.
        juce::AudioSampleBuffer b (tc.numChannels, 20000);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto decay = std::exp (-(float) i / 6000.0f);
            b.setSample (0, i, decay * std::sin ((float) i * 0.02f));

            if (tc.numChannels > 1)
                b.setSample (1, i, 0.5f * std::sin ((float) i * 0.003f));
        }

        audio->setFromAudioBuffer (b, 44100.0, {});
        audio->setRange (tc.range);
        updater.timerCallback();

        // Every pixel as before, but for the rounding of the thumbnail's cached image, which
        // is drawn over the display (at most 1 off in a channel of the outline's edges).
        test::ImageTolerance samePixels;
        samePixels.channel = 1;
        samePixels.share = 0.0;
        EXPECT_TRUE (test::matchesReferenceImages (display, tc.name, samePixels));
    }
}

/** The display's own repaints (the ruler moving with the played position) draw the thumbnail
    from its image: its waveform is drawn again only when it changes.
*/
TEST (AudioBufferDisplay, TheRulerMovesOverTheThumbnailsImage)
{
    test::CountingThumbnailLaf laf;
    test::ConnectedBufferDisplay connected (202, 62, 1 << 30);
    auto& [updater, audio, display] = connected;
    display.getThumbnail().setLookAndFeel (&laf);

    juce::AudioSampleBuffer b (1, 5000);

    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, std::sin ((float) i * 0.01f));

    audio->setFromAudioBuffer (b, 44100.0, {});
    updater.timerCallback();

    juce::Image image (juce::Image::ARGB, 202, 62, true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
    };

    paint();
    ASSERT_EQ (laf.paths, 1);

    for (const double position : { 1000.0, 2000.0, 3000.0 })
    {
        audio->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, position, juce::sendNotificationSync, true);
        paint();
    }

    EXPECT_EQ (laf.paths, 1) << "the ruler moved over the same image";

    // A new load rebuilds the waveform, and it is drawn again.
    b.applyGain (0.5f);
    audio->setFromAudioBuffer (b, 44100.0, {});
    updater.timerCallback();
    paint();
    EXPECT_EQ (laf.paths, 2);
    display.getThumbnail().setLookAndFeel (nullptr);
}

namespace
{
    struct BufferDisplayEvents : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override  { types.add ((int) type); }
        juce::Array<int> types;
    };

    juce::MouseEvent bufferDisplayPress (juce::Component& edge, juce::Component& area)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &area, &edge, now, {}, now, 1, false);
    }
} // namespace

TEST (AudioBufferDisplay, TheThumbnailDrawsWithTheLookAndFeelTheDisplayIsGiven)
{
    // A look whose texts are red boxes: the empty display's hint shows which look drew it.
    struct RedTextLaf : public juce::LookAndFeel_V4,
                        public KobuAudioThumbnail::LookAndFeelMethods
    {
        void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail&, const juce::String&, juce::Rectangle<float> area) override
        {
            g.setColour (juce::Colours::red);
            g.fillRect (area);
        }
    };

    enum class Given { nothing, asEditorLook, asComponentLook, givenThenTakenBack };

    struct Case { Given given; bool red; };
    const Case cases[] = {
        { Given::nothing,            false },
        { Given::asEditorLook,       true },
        { Given::asComponentLook,    false },   // the display's own look, not its thumbnail's
        { Given::givenThenTakenBack, false },
    };

    for (const auto& c : cases)
    {
        RedTextLaf laf;
        MultiChannelAudioBufferDisplay display;
        display.setSize (500, 80);

        if (c.given == Given::asEditorLook || c.given == Given::givenThenTakenBack)
            display.setSpecialLookAndFeel (&laf, false);

        if (c.given == Given::givenThenTakenBack)
            display.setSpecialLookAndFeel (nullptr, false);

        if (c.given == Given::asComponentLook)
            display.setLookAndFeel (&laf);

        const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (250, 40) == juce::Colours::red, c.red) << (int) c.given;

        if (c.given == Given::nothing || c.given == Given::givenThenTakenBack)
        {
            EXPECT_NE (dynamic_cast<MultiChannelAudioBufferDisplay::BufferLookAndFeel*> (&display.getThumbnail().getLookAndFeel()),
                       nullptr) << "the display's own look";
        }

        display.setSpecialLookAndFeel (nullptr, false);
        display.setLookAndFeel (nullptr);
    }
}

TEST (AudioBufferDisplay, TheAreaShowsTheRangeAndADragSetsIt)
{
    test::ConnectedBufferDisplay connected (1000, 80, 1 << 30);
    auto& [updater, audio, display] = connected;

    auto* area = display.getRangeArea();
    ASSERT_NE (area, nullptr);
    EXPECT_FALSE (area->isVisible()) << "no file, no range";

    juce::AudioSampleBuffer b (1, 10001);
    b.clear();
    audio->setFromAudioBuffer (b, 44100.0, {});
    audio->setRange ({ 2000, 8000 });
    updater.timerCallback();

    EXPECT_TRUE (area->isVisible());
    EXPECT_EQ (display.getThumbnail().getMaterial()->buffer.getNumSamples(), 10001) << "the whole file is drawn";
    EXPECT_EQ (area->getBounds(), juce::Rectangle<int> (200, 0, 600, 80));

    // The right edge dragged to 900: the buffer's range ends there and its listeners hear it.
    BufferDisplayEvents events;
    audio->addEventListener (&events);
    area->mouseDown (bufferDisplayPress (area->getRightEdge(), *area));
    area->setBounds (200, 0, 700, 80);
    area->mouseUp (bufferDisplayPress (area->getRightEdge(), *area));
    updater.timerCallback();

    EXPECT_EQ (audio->getCurrentRange(), juce::Range<int> (2000, 9000));
    EXPECT_TRUE (events.types.contains ((int) ComplexDataUIUpdaterBase::EventType::ContentReplaced));

    // A display position counts from the range start: 3000 into (2000, 9000) is sample 5000.
    audio->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3000.0, juce::sendNotificationSync, true);
    EXPECT_EQ (display.getPlaybackRulerX(), 500);

    // A disabled area's edges take no clicks.
    area->setAreaEnabled (false);
    area->mouseDown (bufferDisplayPress (area->getLeftEdge(), *area));
    area->setBounds (100, 0, 800, 80);
    area->mouseUp (bufferDisplayPress (area->getLeftEdge(), *area));
    EXPECT_EQ (audio->getCurrentRange(), juce::Range<int> (2000, 9000));

    audio->removeEventListener (&events);
    display.setComplexDataUIBase (nullptr);
}


/** The waveform and its highlighted range are drawn where the area stands: the thumbnail covers
    the whole display, so a pixel of the display is a pixel of the waveform. Outside the area the
    outline is drawn at its fainter alpha, inside at its full one.
*/
TEST (AudioBufferDisplay, TheWaveformIsHighlightedExactlyUnderTheArea)
{
    test::ConnectedBufferDisplay connected (1000, 80, 1 << 30);
    auto& [updater, audio, display] = connected;

    // Full scale all along: the outline fills the lane from top to bottom.
    juce::AudioSampleBuffer b (1, 10001);

    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, (i % 2) == 0 ? 1.0f : -1.0f);

    audio->setFromAudioBuffer (b, 44100.0, {});
    audio->setRange ({ 2000, 8000 });
    updater.timerCallback();

    ASSERT_TRUE (test::runMessageLoopUntil ("the waveform computed", [&] { return display.getThumbnail().isUpToDate(); }));
    ASSERT_EQ (display.getRangeArea()->getBounds(), juce::Rectangle<int> (200, 0, 600, 80));

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    const auto brightness = [&image] (int x) { return (int) image.getPixelAt (x, 40).getGreen(); };

    // Inside the area (past its one-pixel outline) the fill is bright, outside it is faint.
    struct Column { int x; bool highlighted; };
    const Column columns[] = { { 150, false }, { 198, false }, { 199, false }, { 201, true }, { 500, true },
                               { 798, true }, { 800, false }, { 801, false }, { 900, false } };

    for (const auto& c : columns)
    {
        SCOPED_TRACE ("column " + std::to_string (c.x) + " brightness " + std::to_string (brightness (c.x)));

        if (c.highlighted)
            EXPECT_GT (brightness (c.x), 0xb0);
        else
            EXPECT_LT (brightness (c.x), 0x90);
    }

    display.setComplexDataUIBase (nullptr);
}

/** An audio buffer's listeners hear new content, edited content and the played sample; the
    audio-file display is one of them.
*/
TEST (AudioBufferListener, HearsLoadsEditsAndThePlayedSampleUntilItLeaves)
{
    struct Recorder : public MultiChannelAudioBuffer::Listener
    {
        void bufferWasLoaded() override                 { calls.add ("loaded"); }
        void bufferWasModified() override               { calls.add ("modified"); }
        void sampleIndexChanged (int index) override    { calls.add ("index " + juce::String (index)); }
        juce::StringArray calls;
    };

    MultiChannelAudioBuffer::Ptr audio (new MultiChannelAudioBuffer());
    Recorder recorder;
    recorder.listenTo (audio.get());

    {
        MultiChannelAudioBufferDisplay display;
        display.setSize (402, 102);
        MultiChannelAudioBuffer::Listener& displayAsListener = display;
        juce::ignoreUnused (displayAsListener);
        display.setComplexDataUIBase (audio.get());
        EXPECT_EQ (audio->getNumEventListeners(), 2);

        juce::AudioSampleBuffer content (1, 1000);
        content.clear();
        audio->setFromAudioBuffer (content, 44100.0, {});
        audio->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 0, juce::sendNotificationSync, true);
        audio->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 250.0, juce::sendNotificationSync, true);

        // The display's marker follows the played sample, as its share of the range.
        EXPECT_DOUBLE_EQ (display.getPlaybackPosition(), 0.25);
    }

    EXPECT_EQ (audio->getNumEventListeners(), 1) << "the display left the buffer";

    // Every other event sent at once is followed by the last display position.
    const juce::StringArray expected { "loaded", "index 1", "modified", "index 1", "index 250" };
    EXPECT_EQ (recorder.calls, expected) << recorder.calls.joinIntoString (", ");

    recorder.stopListeningTo (audio.get());
    EXPECT_EQ (audio->getNumEventListeners(), 0);
    audio->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 0, juce::sendNotificationSync, true);
    EXPECT_EQ (recorder.calls.size(), expected.size());
}

} // namespace kobu
