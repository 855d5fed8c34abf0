// The sound display of a sampler: the shown sound's file with its four ranges (the loop and
// the modulation inside the played range, a reversed sound dragging its other ends), the
// map's crossfade gamma, the display gain, the release marker, and what keeps it bound to
// the sampler: the sound at a fixed index, the sound of the last started voice, and the order
// in which a dragged range is written into the sound.

#include "../SamplerVoiceTestHelpers.h"

#include "modules/sampler/ui/SamplerSoundWaveform.h"
#include "modules/sampler/ui/SamplerWaveformConnection.h"

#include <vector>

namespace kobu::test
{

using namespace sampler;

namespace
{
    /** Records the order of the sample-range writes to a sound's tree. */
    struct SamplerWaveformWriteOrder : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            for (auto* name : { "SampleStart", "SampleEnd", "LoopStart", "LoopEnd" })
                if (id == juce::Identifier (name))
                    ids.add (id.toString());
        }

        juce::StringArray ids;
    };
} // namespace

class SamplerSoundWaveformTest : public SamplerVoiceFixture
{
protected:
    /** Two sounds of 10,000 samples: "low.wav" on keys 0 ... 59, "high.wav" on 60 ... 127. */
    void loadTwoSounds (std::function<void (juce::ValueTree&)> editFirst = {})
    {
        auto low = makeGroupSample ("low.wav", 1, 0, 59);
        auto high = makeGroupSample ("high.wav", 1, 60, 127);

        if (editFirst)
            editFirst (low);

        getMap().loadFromTree (makeMap ("Two", { low, high }));
        waitForMapNews();
        ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    }

    std::unique_ptr<SamplerSoundWaveform> makeDisplay()
    {
        auto d = std::make_unique<SamplerSoundWaveform> (sampler.get());
        d->setSize (500, 100);
        return d;
    }

    juce::Range<int> rangeOf (SamplerSoundWaveform& d, int area) { return d.getArea (area).getSampleRange(); }

    /** Plays the note for one block, so that the sampler has a last started voice. */
    void playNote (int note)
    {
        render ({ noteOn (note, ++eventId) });
    }

    uint16_t eventId = 0;
};

TEST_F (SamplerSoundWaveformTest, TheAreasFollowTheSoundsRangesWithTheLoopAndModulationInsideThePlayedRange)
{
    loadTwoSounds ([] (juce::ValueTree& s)
    {
        s.setProperty ("SampleStart", 200, nullptr);
        s.setProperty ("SampleEnd", 9000, nullptr);
        s.setProperty ("SampleStartMod", 300, nullptr);
        s.setProperty ("LoopStart", 500, nullptr);
        s.setProperty ("LoopEnd", 8000, nullptr);
        s.setProperty ("LoopXFade", 100, nullptr);
    });

    auto d = makeDisplay();
    d->setSoundToDisplay (sampler->getSamplerSound (0));

    ASSERT_NE (d->getThumbnail().getMaterial(), nullptr);
    EXPECT_EQ (d->getThumbnail().getMaterial()->buffer.getNumSamples(), 10000) << "the whole file is shown";
    EXPECT_EQ (d->getSampleRate(), 44100.0);

    struct Case { int area; juce::Range<int> range; };
    const Case cases[] = { { SamplerSoundWaveform::PlayArea, { 200, 9000 } },
                           { SamplerSoundWaveform::SampleStartArea, { 200, 500 } },
                           { SamplerSoundWaveform::LoopArea, { 500, 8000 } },
                           { SamplerSoundWaveform::LoopCrossfadeArea, { 400, 500 } } };

    for (const auto& c : cases)
        EXPECT_EQ (rangeOf (*d, c.area), c.range) << "area " << c.area;

    // Areas 1 to 3 sit inside the played range and are placed relative to it.
    auto* play = &d->getArea (SamplerSoundWaveform::PlayArea);
    auto* loop = &d->getArea (SamplerSoundWaveform::LoopArea);
    EXPECT_EQ (loop->getParentComponent(), play);
    EXPECT_EQ (loop->getParentArea(), play);
    EXPECT_EQ (play->getX(), d->getXForSample (200));
    EXPECT_EQ (loop->getX(), d->getXForSample (500) - d->getXForSample (200));
    EXPECT_EQ (loop->getXInDisplay(), d->getXForSample (500));

    // The loop area shows while "LoopEnabled" is set.
    EXPECT_FALSE (loop->isVisible());
    sampler->getSamplerSound (0)->setSampleProperty ("LoopEnabled", true, false);
    d->updateRanges (nullptr);
    EXPECT_TRUE (loop->isVisible());

    // The forward sound drags the modulation's end and the crossfade's start.
    auto* mod = &d->getArea (SamplerSoundWaveform::SampleStartArea);
    auto* fade = &d->getArea (SamplerSoundWaveform::LoopCrossfadeArea);
    EXPECT_FALSE (mod->getLeftEdge().isVisible());
    EXPECT_TRUE (mod->getRightEdge().isVisible());
    EXPECT_TRUE (fade->getLeftEdge().isVisible());
    EXPECT_FALSE (fade->getRightEdge().isVisible());
}

TEST_F (SamplerSoundWaveformTest, AReversedSoundIsModulatedFromItsEndAndFadesAfterItsLoop)
{
    loadTwoSounds ([] (juce::ValueTree& s)
    {
        s.setProperty ("SampleEnd", 1000, nullptr);
        s.setProperty ("SampleStartMod", 200, nullptr);
        s.setProperty ("LoopStart", 300, nullptr);
        s.setProperty ("LoopEnd", 700, nullptr);
        s.setProperty ("LoopXFade", 50, nullptr);
    });

    auto* sound = sampler->getSamplerSound (0);
    sound->setReversed (true);

    auto d = makeDisplay();
    d->setSoundToDisplay (sound);

    EXPECT_EQ (rangeOf (*d, SamplerSoundWaveform::SampleStartArea), juce::Range<int> (800, 1000));
    EXPECT_EQ (rangeOf (*d, SamplerSoundWaveform::LoopCrossfadeArea), juce::Range<int> (700, 750));

    auto* mod = &d->getArea (SamplerSoundWaveform::SampleStartArea);
    EXPECT_TRUE (mod->getLeftEdge().isVisible());
    EXPECT_FALSE (mod->getRightEdge().isVisible());
    EXPECT_TRUE (d->getArea (SamplerSoundWaveform::LoopCrossfadeArea).isFalling());
}

TEST_F (SamplerSoundWaveformTest, GammaGainAndReleaseMarkerComeFromTheMapAndTheSound)
{
    loadTwoSounds ([] (juce::ValueTree& s)
    {
        s.setProperty ("Volume", -100, nullptr);
        s.setProperty ("ReleaseStart", 5000, nullptr);
    });

    auto d = makeDisplay();

    // A display that scales the waveform to its peak (as a look-and-feel may ask) stops
    // doing so for a sound that is shown with a gain.
    auto options = d->getThumbnail().getRenderOptions();
    options.scaleVertically = true;
    d->getThumbnail().setRenderOptions (options);

    d->setSoundToDisplay (sampler->getSamplerSound (0));
    EXPECT_FALSE (d->getThumbnail().getRenderOptions().scaleVertically);
    auto* fade = &d->getArea (SamplerSoundWaveform::LoopCrossfadeArea);

    struct Case { double gamma; float shown; };
    const Case cases[] = { { 32.0, 16.0f }, { 0.01, 0.125f }, { 2.0, 2.0f } };

    for (const auto& c : cases)
    {
        getMap().getValueTree().setProperty ("CrossfadeGamma", c.gamma, nullptr);
        EXPECT_FLOAT_EQ (fade->getGamma(), c.shown) << c.gamma;
    }

    EXPECT_EQ (d->getThumbnail().getRenderOptions().displayGain, 0.0f) << "-100 dB is silence";
    EXPECT_EQ (d->getReleaseStartX(), 250) << "half the sound at half the width";

    d->setSoundToDisplay (sampler->getSamplerSound (1));
    EXPECT_EQ (d->getReleaseStartX(), -1) << "no release start, no marker";
    EXPECT_EQ (d->getThumbnail().getRenderOptions().displayGain, 1.0f);
}

TEST_F (SamplerSoundWaveformTest, ASoundWithoutItsFileOrNoSoundShowsNothing)
{
    // The second sound names a file that is not there.
    getMap().loadFromTree (makeMap ("Missing", { makeGroupSample ("low.wav", 1, 0, 59),
                                                 makeSample ("{PROJECT_FOLDER}gone.wav", 60, 127) }));
    waitForMapNews();
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    auto d = makeDisplay();
    d->setSoundToDisplay (sampler->getSamplerSound (0));
    ASSERT_NE (d->getThumbnail().getMaterial(), nullptr);

    for (auto* sound : { sampler->getSamplerSound (1), (ModulatorSamplerSound*) nullptr })
    {
        d->setSoundToDisplay (sampler->getSamplerSound (0));
        d->setSoundToDisplay (sound);

        EXPECT_EQ (d->getCurrentSound(), nullptr);
        EXPECT_EQ (d->getThumbnail().getMaterial(), nullptr);
        EXPECT_TRUE (rangeOf (*d, SamplerSoundWaveform::PlayArea).isEmpty());
        EXPECT_EQ (d->getSampleRate(), -1.0);
    }
}

TEST_F (SamplerSoundWaveformTest, TheConnectionShowsAFixedSoundOrFollowsThePlayedOne)
{
    loadTwoSounds();

    auto d = makeDisplay();
    SamplerWaveformConnection connection (*sampler, *d);
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (0)) << "nothing played yet: the first sound";

    // Following: each started voice's sound.
    connection.setSoundIndex (-1);
    playNote (72);
    connection.followPlayedSound();
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (1));

    playNote (40);
    connection.followPlayedSound();
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (0));

    // A fixed index: played notes do not move it; an index beyond the sounds shows none.
    connection.setSoundIndex (1);
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (1));
    playNote (40);
    connection.followPlayedSound();
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (1));

    connection.setSoundIndex (5);
    EXPECT_EQ (d->getCurrentSound(), nullptr);

    // A new map reloads the fixed sound.
    connection.setSoundIndex (0);
    getMap().loadFromTree (makeMap ("Other", { makeGroupSample ("other.wav", 1) }));
    waitForMapNews();
    EXPECT_EQ (d->getCurrentSound(), sampler->getSamplerSound (0));
    EXPECT_EQ (d->getCurrentSound()->getSampleProperty ("FileName").toString(), "{PROJECT_FOLDER}other.wav");

    // Following again after the map changed: its first sound, until a note plays.
    getMap().loadFromTree (makeMap ("Third", { makeGroupSample ("third.wav", 1) }));
    waitForMapNews();
    connection.setSoundIndex (-1);
    EXPECT_EQ (d->getCurrentSound()->getSampleProperty ("FileName").toString(), "{PROJECT_FOLDER}third.wav");
}

TEST_F (SamplerSoundWaveformTest, APlayingVoiceMarksItsSampleStartOffsetInTheModulationArea)
{
    loadTwoSounds ([] (juce::ValueTree& s)
    {
        s.setProperty ("SampleStart", 200, nullptr);
        s.setProperty ("SampleEnd", 9000, nullptr);
        s.setProperty ("SampleStartMod", 300, nullptr);
    });

    auto d = makeDisplay();
    d->setSoundToDisplay (sampler->getSamplerSound (0));

    const auto paintOwn = [&d]
    {
        juce::Image image (juce::Image::ARGB, d->getWidth(), d->getHeight(), true);
        juce::Graphics g (image);
        d->paint (g);
        return image;
    };

    // Nothing played yet: only the background.
    d->timerCallback();
    EXPECT_EQ (d->getStartOffsetPosition(), -1.0);
    EXPECT_EQ (d->getStartOffsetX(), -1);

    // A note started 150 samples into the 300 of its modulation range: the mark halfway
    // across the modulation area, which lies inside the played range.
    auto e = noteOn (40, ++eventId);
    e.setStartOffset (150);
    render ({ e });
    d->timerCallback();
    EXPECT_DOUBLE_EQ (d->getStartOffsetPosition(), 0.5);

    auto& play = d->getArea (SamplerSoundWaveform::PlayArea);
    auto& mod = d->getArea (SamplerSoundWaveform::SampleStartArea);
    const int x = play.getX() + mod.getX() + mod.getWidth() / 2;
    ASSERT_EQ (d->getStartOffsetX(), x);

    const auto image = paintOwn();
    const auto line = image.getPixelAt (x, 50);
    EXPECT_GT (line.getGreen(), line.getRed()) << "the green offset line";
    EXPECT_GT (line.getGreen(), line.getBlue());
    EXPECT_NE (image.getPixelAt (x + 3, 50), image.getPixelAt (x + 30, 50)) << "with its glow 5 pixels either side";
    EXPECT_EQ (image.getPixelAt (x, 0), image.getPixelAt (x + 30, 0)) << "from y 1";
    EXPECT_GT (d->getPlaybackPosition(), 0.0) << "the voice's position passed to the ruler";
}

TEST_F (SamplerSoundWaveformTest, APlayingPreviewShowsTheSamplersPositionWithoutAVoice)
{
    loadTwoSounds();
    auto d = makeDisplay();
    d->setSoundToDisplay (sampler->getSamplerSound (0));
    ASSERT_EQ (sampler->getLastStartedVoice(), nullptr) << "no note played";

    // The sampler reports half of its played range; without a voice or a preview the
    // waveform does not take it.
    sampler->setDisplayedPosition (0.5);
    sampler->setDisplayedSampleStartOffset (0.25);
    d->timerCallback();
    EXPECT_EQ (d->getPlaybackPosition(), 0.0);
    EXPECT_EQ (d->getStartOffsetPosition(), -1.0);

    // A preview buffer that has started playing counts as playing the shown sound: the
    // position, a share of the played range, goes to the ruler as it is.
    static_cast<MainController&> (mc).prepareToPlay (voiceTestRate, voiceTestBlockSize);
    juce::AudioBuffer<float> preview (2, 20000);
    preview.clear();
    mc.setBufferToPlay (preview, voiceTestRate);
    juce::AudioBuffer<float> block (2, voiceTestBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    block.clear();
    mc.processAudioBlock (block, midi);
    ASSERT_GT ((int) mc.getPreviewPosition(), 0) << "the preview has played a block";

    d->timerCallback();
    EXPECT_DOUBLE_EQ (d->getPlaybackPosition(), 0.5);
    EXPECT_DOUBLE_EQ (d->getStartOffsetPosition(), 0.25);

    // Once it stops, with still no voice, the waveform keeps what it last showed.
    mc.stopBufferToPlay();

    for (int i = 0; i < 100 && mc.isPreviewPlaying(); ++i)
    {
        block.clear();
        mc.processAudioBlock (block, midi);
    }

    ASSERT_FALSE (mc.isPreviewPlaying());
    sampler->setDisplayedPosition (0.75);
    d->timerCallback();
    EXPECT_DOUBLE_EQ (d->getPlaybackPosition(), 0.5);
}

TEST_F (SamplerSoundWaveformTest, ADraggedRangeMovesTheLoopInsideItBeforeTheSampleRange)
{
    loadTwoSounds ([] (juce::ValueTree& s)
    {
        s.setProperty ("SampleStart", 0, nullptr);
        s.setProperty ("SampleEnd", 10000, nullptr);
        s.setProperty ("LoopEnabled", true, nullptr);
        s.setProperty ("LoopStart", 1000, nullptr);
        s.setProperty ("LoopEnd", 9000, nullptr);
    });

    auto d = makeDisplay();
    SamplerWaveformConnection connection (*sampler, *d);
    connection.setSoundIndex (0);

    auto* sound = sampler->getSamplerSound (0);
    SamplerWaveformWriteOrder order;
    auto tree = sound->getData();
    tree.addListener (&order);

    d->getArea (SamplerSoundWaveform::PlayArea).setSampleRange ({ 2000, 8000 });
    connection.rangeChanged (d.get(), SamplerSoundWaveform::PlayArea);
    tree.removeListener (&order);

    EXPECT_EQ (order.ids.joinIntoString (","), "LoopStart,LoopEnd,SampleStart,SampleEnd");

    struct Case { const char* id; int value; };
    const Case cases[] = { { "LoopStart", 2000 }, { "LoopEnd", 8000 }, { "SampleStart", 2000 }, { "SampleEnd", 8000 } };

    for (const auto& c : cases)
        EXPECT_EQ ((int) sound->getSampleProperty (c.id), c.value) << c.id;

    EXPECT_EQ (rangeOf (*d, SamplerSoundWaveform::PlayArea), juce::Range<int> (2000, 8000));

    // A drag with no sound shown writes nothing.
    connection.setSoundIndex (7);
    connection.rangeChanged (d.get(), SamplerSoundWaveform::PlayArea);
    EXPECT_EQ ((int) sound->getSampleProperty ("SampleEnd"), 8000);
}

} // namespace kobu::test
