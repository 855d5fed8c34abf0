/*
 * Shows one sampler sound as a waveform with areas for its play range, start modulation, loop and
 * loop crossfade. Choosing a sound reads its audio into a new buffer for the thumbnail, sets the
 * displayed gain and then derives the area ranges from the sound's properties. A timer polls the
 * sampler for the playback position and the start offset, while a value-tree listener keeps the
 * crossfade curve in step with the sample map's gamma. The sampler is held weakly and may go
 * first, so code that needs it fetches it again and checks for null. Without a sound, properties
 * read as 0 and the sample rate as -1.
 */
#include "modules/sampler/ui/SamplerSoundWaveform.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "streaming/codec/MavoSampleBuffer.h"
#include "streaming/loader/StreamingSamplerSound.h"

#include <cmath>

namespace kobu
{

namespace
{
    // Longer files are shown up to this many samples (about ten minutes at 48 kHz).
    constexpr juce::int64 samplerWaveformMaxSamples = 30000000;

    const juce::Identifier samplerWaveformGammaId ("CrossfadeGamma");
} // namespace

SamplerSoundWaveform::SamplerSoundWaveform (ModulatorSampler* s)
    : samplerProcessor (s)
{
    setColour (bgColourId, juce::Colour (0xff383838));
    setOpaque (true);

    // The area ids are the areas' types, which give their colours and the crossfade's curve.
    auto* play = addArea (PlayArea);
    // The play area has to exist first, because the other three are added with it as their parent.
    areaList = { play, addArea (SampleStartArea, play), addArea (LoopArea, play), addArea (LoopCrossfadeArea, play) };

    for (int i = 0; i < numAreas; ++i)
        getArea (i).setAreaEnabled (false);

    if (s != nullptr)
        s->addDeleteListener (this);

    // Polls every 30 ms, about 33 times a second; timerCallback() repaints only when something it
    // shows has changed.
    startTimer (30);
    setName ("Sample Editor");
    getArea (PlayArea).setAreaEnabled (true);
}

SamplerSoundWaveform::~SamplerSoundWaveform()
{
    stopTimer();

    // The weak reference is null when the sampler was deleted first, and then there is no listener
    // left to remove.
    if (auto* s = samplerProcessor.get())
        s->removeDeleteListener (this);

    if (mapTree.isValid())
        mapTree.removeListener (&gammaWatcher);

    sound = nullptr;
}

void SamplerSoundWaveform::processorDeleted (Processor*)
{
    // Polling ends here for good, and the sound is released along with the sampler it came from.
    // The map listener stays registered until the destructor removes it, which works because
    // mapTree keeps its tree alive.
    stopTimer();
    sound = nullptr;
    getThumbnail().clear();
}

ModulatorSampler* SamplerSoundWaveform::getSampler() const noexcept
{
    return dynamic_cast<ModulatorSampler*> (samplerProcessor.get());
}

int SamplerSoundWaveform::property (const juce::Identifier& id) const
{
    return sound != nullptr ? sound->getPropertyValueWithDefault (id) : 0;
}

void SamplerSoundWaveform::setGamma (const juce::var& value)
{
    getArea (LoopCrossfadeArea).setGamma ((float) (double) value);
}

void SamplerSoundWaveform::GammaWatcher::valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id)
{
    // A value tree also reports changes in its children to its listeners, so the tree is compared
    // too: a gamma property on a child must not alter the curve.
    if (id == samplerWaveformGammaId && t == owner.mapTree)
        owner.setGamma (t.getProperty (id, 1.0));
}

void SamplerSoundWaveform::setSoundToDisplay (ModulatorSamplerSound* newSound, int)
{
    using namespace SamplePropertyIds;

    if (getPlaybackPosition() != 0.0)
        setPlaybackPosition (0.0);

    sound = newSound;
    // Stays at -1 until a reader has delivered a length, so getSampleRate() does not report the
    // previous sound's rate if loading stops early.
    soundSampleRate = -1.0;

    // The crossfade follows the map's gamma.
    auto* s = getSampler();
    const auto tree = s != nullptr && s->getSampleMap() != nullptr ? s->getSampleMap()->getValueTree() : juce::ValueTree();

    // Trees compare by identity, not content. Choosing another sound of the same map therefore
    // leaves the listener alone, while a change of map moves it from the old tree to the new one.
    if (tree != mapTree)
    {
        if (mapTree.isValid())
            mapTree.removeListener (&gammaWatcher);

        mapTree = tree;

        if (mapTree.isValid())
            mapTree.addListener (&gammaWatcher);
    }

    // An invalid tree returns the default too, so without a map the gamma is 1.
    setGamma (mapTree.getProperty (samplerWaveformGammaId, 1.0));

    auto* first = sound != nullptr ? sound->getReferenceToSound (0) : nullptr;
    // A sound is shown only as a whole: one missing file among its multi-mic samples, or a purged
    // state, clears the display even if the first sample could be read.
    bool playable = first != nullptr && ! sound->isPurged() && sound->allFilesExist();

    for (int i = 0; playable && sound != nullptr && i < sound->getNumMultiMicSamples(); ++i)
        if (auto* mic = sound->getReferenceToSound (i); mic == nullptr || mic->isMissing())
            playable = false;

    if (! playable || s == nullptr)
    {
        // Dropping the sound first makes property() return 0 and timerCallback() treat nothing as
        // playing, in line with the empty ranges set below.
        sound = nullptr;

        for (int i = 0; i < numAreas; ++i)
            getArea (i).setSampleRange ({});

        getThumbnail().clear();
        refreshSampleAreaBounds (nullptr);
        repaint();
        return;
    }

    // The ends that may be dragged: a reversed sound is modulated from its end.
    const bool reversed = first->isReversed();
    getArea (SampleStartArea).setEdgesVisible (reversed, ! reversed);
    getArea (LoopCrossfadeArea).setEdgesVisible (! reversed, reversed);

    // Read through the sound's own reader: a file of its own or its part of a monolith.
    auto& fileReader = first->getFileReader();
    fileReader.openReaders();
    // The limit is applied in 64 bits before the cast, so a very long file cannot overflow the
    // int. It also bounds the memory: 30000000 stereo frames of 4-byte floats take 240 MB.
    const auto length = (int) juce::jmin (fileReader.getReaderLength(), samplerWaveformMaxSamples);

    // Without a reader the waveform stays as it was and so do the ranges.
    if (length <= 0)
        return;

    soundSampleRate = first->getSampleRate();

    const int channels = fileReader.isStereo() ? 2 : 1;
    KobuAudioThumbnail::Material::Ptr material (new KobuAudioThumbnail::Material());
    material->buffer.setSize (channels, length);
    material->buffer.clear();

    {
        // With one channel both pointers address channel 0, so the view has two valid pointers in
        // either case.
        float* pointers[2] = { material->buffer.getWritePointer (0), material->buffer.getWritePointer (channels - 1) };
        mavo::MavoSampleBuffer view (pointers, channels, length);

        // A reversed sound reads backwards from its end: read up to the end, then turn it round
        // again, so that the file shows as it is.
        const int n = reversed ? juce::jlimit (0, length, first->getSampleEnd()) : length;
        // For example, with a length of 48000 and a sample end of 1000, a reversed sound fills
        // frames 0 to 999 with file frames 999 down to 0, and reverse() puts them back in file
        // order. The other 47000 frames keep the silence written by clear().
        fileReader.readFromDisk (view, 0, n, 0, false);

        if (reversed && n > 0)
            material->buffer.reverse (0, n);
    }

    // The shown gain: normalisation and the sound's volume (-100 dB and below is silence).
    float gain = 1.0f;

    // A stored peak of -1 stands for no value, and the gain then stays at 1 even though
    // normalisation is on.
    if (sound->isNormalizedEnabled() && sound->getNormalizedPeak() != -1.0f)
        gain = sound->getNormalizedPeak();

    const auto volume = (double) sound->getSampleProperty (Volume);
    // The volume multiplies the normalisation gain: a gain of 2 with a volume of -6 dB gives 2 *
    // 0.501, about 1.0.
    gain *= volume > -100.0 ? (float) std::pow (10.0, volume / 20.0) : 0.0f;

    // A waveform scaled to its own peak would hide the gain.
    auto options = getThumbnail().getRenderOptions();
    options.displayGain = gain;

    if (gain != 1.0f)
        options.scaleVertically = false;

    getThumbnail().setRenderOptions (options);
    getThumbnail().setMaterial (material);

    updateRanges (nullptr);
}

double SamplerSoundWaveform::getSampleRate() const
{
    return sound != nullptr ? soundSampleRate : -1.0;
}

void SamplerSoundWaveform::updateRanges (SampleArea*)
{
    if (sound == nullptr)
    {
        refreshSampleAreaBounds (nullptr);
        return;
    }

    // Only the last call lays the areas out, so their bounds are computed once, after all four
    // ranges are up to date.
    refreshSampleArea (PlayArea, false);
    refreshSampleArea (SampleStartArea, false);
    refreshSampleArea (LoopArea, false);
    refreshSampleArea (LoopCrossfadeArea, true);
}

void SamplerSoundWaveform::refreshSampleArea (int index, bool rePlace)
{
    using namespace SamplePropertyIds;

    if (! juce::isPositiveAndBelow (index, (int) numAreas) || sound == nullptr)
        return;

    auto* area = &getArea (index);

    // An end before the start gives an empty range at the start.
    const auto setRange = [area] (int start, int end) { area->setSampleRange ({ start, juce::jmax (start, end) }); };
    const auto range = [this] (const juce::Identifier& id) { return sound->getPropertyRange (id); };
    auto* first = sound->getReferenceToSound (0);
    const bool reversed = first != nullptr && first->isReversed();

    switch (index)
    {
        case PlayArea:
            setRange (property (SampleStart), property (SampleEnd));
            area->setEdgeLimits (range (SampleStart), range (SampleEnd));
            break;

        case SampleStartArea:
        {
            // The modulation is a length, not a position. With a start of 1000 and a modulation of
            // 500 the area covers 1000 to 1500; reversed, with an end of 10000, it covers 9500 to
            // 10000. The forward limits of the right edge are shifted by the start for the same
            // reason.
            const int m = property (SampleStartMod);

            if (! reversed)
            {
                const int s = property (SampleStart);
                setRange (s, s + m);
                area->setEdgeLimits (range (SampleStart), range (SampleStartMod) + s);
            }
            else
            {
                const int e = property (SampleEnd);
                setRange (e - m, e);
                area->setEdgeLimits ({ 0, juce::jmax (0, e) }, range (SampleEnd));
            }
            break;
        }

        case LoopArea:
            area->setVisible ((bool) sound->getSampleProperty (LoopEnabled));
            setRange (property (LoopStart), property (LoopEnd));
            area->setEdgeLimits (range (LoopStart), range (LoopEnd));
            break;

        case LoopCrossfadeArea:
        {
            area->setFalling (reversed);
            // The fade leads into the loop in playing direction: a loop start of 2000 and a fade
            // of 500 give 1500 to 2000. A reversed sound enters the loop from its end, so a loop
            // end of 8000 gives 8000 to 8500.
            const int xfade = property (LoopXFade);

            if (! reversed)
                setRange (property (LoopStart) - xfade, property (LoopStart));
            else
                setRange (property (LoopEnd), property (LoopEnd) + xfade);
            break;
        }

        default:
            break;
    }

    area->repaint();

    if (rePlace)
        refreshSampleAreaBounds (nullptr);
}

void SamplerSoundWaveform::resized()
{
    AudioDisplayComponent::resized();

    for (auto* a : areaList)
        a->setVisible (a->isAreaEnabled());
}

int SamplerSoundWaveform::getReleaseStartX() const
{
    // A release start of 0 counts as none, and -1 tells paintOverChildren() to draw no marker.
    // Otherwise the frame is scaled to the width: frame 24000 of 96000 in 600 pixels gives x =
    // 150.
    const int r = property (SamplePropertyIds::ReleaseStart);
    const int n = getNumSamplesShown();

    if (sound == nullptr || r == 0 || n <= 0)
        return -1;

    return (int) std::nearbyint ((double) r * (double) getWidth() / (double) n);
}

int SamplerSoundWaveform::getStartOffsetX() const
{
    auto& startArea = getArea (SampleStartArea);

    // An offset position of -1 means that no position is known yet; timerCallback() replaces it
    // once the shown sound plays.
    if (getNumSamplesShown() == 0 || startArea.getSampleRange().isEmpty() || startOffsetPosition == -1.0)
        return -1;

    // The sample-start area lies inside the play area.
    const auto& playArea = getArea (PlayArea);
    return playArea.getX() + startArea.getX() + (int) ((double) startArea.getWidth() * startOffsetPosition);
}

void SamplerSoundWaveform::paint (juce::Graphics& g)
{
    g.fillAll (findColour (bgColourId));

    const int x = getStartOffsetX();

    if (x < 0)
        return;

    const float h = (float) getHeight() - 2.0f;
    g.setColour (juce::Colour (0xff5e892f));
    g.fillRect ((float) x, 1.0f, 1.0f, h);
    g.setColour (juce::Colour (0x4c5e892f));
    // The band is 10 pixels wide around the line. Near the left border it is shifted rather than
    // cut: x = 2 gives 0 to 10.
    g.fillRect ((float) juce::jmax (0, x - 5), 1.0f, 10.0f, h);
}

void SamplerSoundWaveform::paintOverChildren (juce::Graphics& g)
{
    AudioDisplayComponent::paintOverChildren (g);

    const int x = getReleaseStartX();

    if (x < 0)
        return;

    const int n = getNumSamplesShown();
    const juce::Colour marker (0xb2944891);
    g.setColour (marker);
    g.drawVerticalLine (x, 0.0f, (float) getHeight());
    g.fillRect (x, 0, 30, 7);

    // These values apply when the sampler, its map or the map's release options are absent.
    int fadeTime = 4096;
    float gamma = 1.0f;

    if (auto* s = getSampler(); s != nullptr && s->getSampleMap() != nullptr)
    {
        if (auto options = s->getSampleMap()->getReleaseStartOptions())
        {
            fadeTime = options->releaseFadeTime;
            gamma = options->fadeGamma;
        }
    }

    // n is above 0 here, since getReleaseStartX() returns -1 otherwise. A fade of 4096 frames over
    // 600 pixels showing 96000 frames is 25.6 pixels, rounded to 26.
    const auto fw = (float) std::nearbyint ((double) fadeTime * (double) getWidth() / (double) n);
    const juce::Rectangle<float> fade ((float) x, 0.0f, fw, (float) getHeight());
    g.setColour (juce::Colour (0x33944891));
    g.fillRect (fade);

    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    // The curve is built in a unit square and then stretched over the fade. As y grows downwards,
    // it falls from full level to silence. Gamma 1 puts the control point at 0.5, a straight line;
    // gamma 2 puts it at 0.25, so the curve is only 0.375 down at half time.
    p.quadraticTo (0.5f, std::pow (2.0f, -gamma), 1.0f, 1.0f);

    if (! fade.isEmpty())
    {
        p.applyTransform (juce::AffineTransform::scale (fade.getWidth(), fade.getHeight()).translated (fade.getX(), 0.0f));
        g.setColour (marker);
        g.strokePath (p, juce::PathStrokeType (1.0f));
    }
}

void SamplerSoundWaveform::timerCallback()
{
    auto* s = getSampler();

    if (s == nullptr)
        return;

    // A buffer played as a preview counts as playing the shown sound.
    auto* mc = s->getMainController();
    const bool previewing = mc != nullptr && (int) mc->getPreviewPosition() > 0;

    if (previewing != previewPlaying)
    {
        previewPlaying = previewing;
        repaint();
    }

    // The voice object stays while the sampler lives; its sound pointer is only compared.
    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (s->getLastStartedVoice());

    if (! previewing && voice == nullptr)
        return;

    // The voice is read only when no preview runs, and the return above has then ruled out null;
    // during a preview it may be null. A voice playing another sound moves the cursor back to 0.
    if (sound == nullptr || (! previewing && (voice->getCurrentSamplerSound() != sound.get() || ! voice->isVoiceActive())))
    {
        if (getPlaybackPosition() > 0.0)
            setPlaybackPosition (0.0);

        return;
    }

    auto* first = sound->getReferenceToSound (0);
    const double offset = s->getDisplayedSampleStartOffset();
    // The offset is mirrored for a reversed sound, whose start area ends at the sample end: an
    // offset of 0.25 is drawn at 0.75 of the area's width.
    const double newOffsetPosition = first != nullptr && first->isReversed() ? 1.0 - offset : offset;

    if (newOffsetPosition != startOffsetPosition)
    {
        startOffsetPosition = newOffsetPosition;
        repaint();
    }

    // The sampler shows the position within the played range, the share of the first area
    // that the ruler takes.
    const auto position = s->getDisplayedPosition();

    if (position != getPlaybackPosition())
        setPlaybackPosition (position);
}

} // namespace kobu
