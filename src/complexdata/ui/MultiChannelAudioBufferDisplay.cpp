#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"

#include "complexdata/MultiChannelAudioBuffer.h"

#include <cmath>
#include <vector>

namespace kobu
{

MultiChannelAudioBufferDisplay::MultiChannelAudioBufferDisplay()
{
    auto& thumbnail = getThumbnail();
    thumbnail.setColour (KobuAudioThumbnail::fillColour, juce::Colours::white.withAlpha (0.7f));
    thumbnail.setColour (KobuAudioThumbnail::outlineColour, juce::Colours::transparentBlack);
    thumbnail.setInterceptsMouseClicks (false, false);

    auto* area = addArea (0);
    area->setAreaEnabled (true);
    area->setInterceptsMouseClicks (false, true);     // only the edges take the mouse
    area->setVisible (false);

    addAreaListener (this);
    setSize (defaultWidth, defaultHeight);
}

MultiChannelAudioBufferDisplay::~MultiChannelAudioBufferDisplay()
{
    removeAreaListener (this);
    masterReference.clear();
}

juce::Path MultiChannelAudioBufferDisplay::createOutline (const float* samples, int length, juce::Rectangle<float> area)
{
    juce::Path p;

    if (samples == nullptr || length <= 0 || area.isEmpty())
        return p;

    const int numColumns = juce::jmax (1, juce::roundToInt (area.getWidth()));
    std::vector<float> peaks ((size_t) numColumns), troughs ((size_t) numColumns);

    for (int c = 0; c < numColumns; ++c)
    {
        const int start = (int) ((juce::int64) c * length / numColumns);
        const int end = juce::jmax (start + 1, (int) ((juce::int64) (c + 1) * length / numColumns));
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples + start, juce::jmin (end, length) - start);

        peaks[(size_t) c] = juce::jlimit (-1.0f, 1.0f, range.getEnd());
        troughs[(size_t) c] = juce::jlimit (-1.0f, 1.0f, range.getStart());
    }

    const float centre = area.getCentreY();
    const float half = area.getHeight() * 0.5f;
    const float step = area.getWidth() / (float) numColumns;

    p.startNewSubPath (area.getX(), centre - peaks[0] * half);

    for (int c = 0; c < numColumns; ++c)
        p.lineTo (area.getX() + step * ((float) c + 0.5f), centre - peaks[(size_t) c] * half);

    for (int c = numColumns; --c >= 0;)
        p.lineTo (area.getX() + step * ((float) c + 0.5f), centre - troughs[(size_t) c] * half);

    p.closeSubPath();
    return p;
}

void MultiChannelAudioBufferDisplay::resized()
{
    AudioDisplayComponent::resized();
    getThumbnail().setBounds (getLocalBounds().reduced (1));
}

void MultiChannelAudioBufferDisplay::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    contentDirty = true;
    positionSent = false;
    AudioDisplayComponent::setComplexDataUIBase (newData);
}

void MultiChannelAudioBufferDisplay::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Display positions move the playback marker only; the waveform stays.
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        contentDirty = true;
    else
        positionSent = true;

    AudioDisplayComponent::onComplexDataEvent (type, value);
}

double MultiChannelAudioBufferDisplay::getSampleRate() const
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();
    return audio != nullptr ? audio->getSampleRate() : 0.0;
}

void MultiChannelAudioBufferDisplay::updateRanges (SampleArea* areaToSkip)
{
    if (auto* area = getRangeArea())
    {
        area->setVisible (getNumSamplesShown() > 0);

        if (area != areaToSkip)
            area->setSampleRange (shownRange);
    }

    refreshSampleAreaBounds (areaToSkip);
}

void MultiChannelAudioBufferDisplay::rangeChanged (AudioDisplayComponent*, int areaIndex)
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();
    auto* area = getRangeArea();

    if (audio == nullptr || area == nullptr || areaIndex != 0)
        return;

    shownRange = area->getSampleRange();
    audio->setRange (shownRange);
}

void MultiChannelAudioBufferDisplay::refreshContent()
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
    {
        getThumbnail().clear();
        shownRange = {};
        setPlaybackPosition (-1.0);
        updateRanges (nullptr);
        return;
    }

    if (contentDirty.exchange (false))
    {
        KobuAudioThumbnail::Material::Ptr copy;

        {
            ReadWriteSpinLock::ScopedTryReadLock sl (audio->getDataLock());

            // A load holds the buffer: its own event brings the new content.
            if (! sl.isLocked())
            {
                contentDirty = true;
                return;
            }

            const auto& buffer = audio->getBuffer();
            const int numChannels = juce::jmin (2, buffer.getNumChannels());
            shownRange = audio->getCurrentRange().getIntersectionWith ({ 0, buffer.getNumSamples() });

            if (numChannels > 0 && buffer.getNumSamples() > 0)
            {
                copy = new KobuAudioThumbnail::Material();
                copy->buffer.setSize (numChannels, buffer.getNumSamples());

                for (int ch = 0; ch < numChannels; ++ch)
                    copy->buffer.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
            }
        }

        if (copy != nullptr)
            getThumbnail().setMaterial (copy);
        else
            getThumbnail().clear();

        updateRanges (nullptr);
    }

    // The display position counts from the range start.
    const int numSamples = getNumSamplesShown();

    if (numSamples > 1 && positionSent)
        setPlaybackPosition (((double) shownRange.getStart() + (double) audio->getLastDisplayIndex()) / (double) (numSamples - 1));
    else
        setPlaybackPosition (-1.0);
}

juce::String MultiChannelAudioBufferDisplay::getFileNameText() const
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
        return {};

    const auto reference = audio->toBase64String();

    if (reference == MultiChannelAudioBuffer::internalReference)
        return {};

    return reference.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("}", false, false);
}

void MultiChannelAudioBufferDisplay::paintOverChildren (juce::Graphics& g)
{
    AudioDisplayComponent::paintOverChildren (g);

    if (! showFileName)
        return;

    const auto name = getFileNameText();

    if (name.isEmpty())
        return;

    g.setColour (findColour (textColourId));
    g.setFont (juce::Font (13.0f));
    g.drawText (name, getLocalBounds().reduced (5).removeFromTop (16), juce::Justification::topRight, true);
}

bool MultiChannelAudioBufferDisplay::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("wav;aif;aiff;flac;ogg;mp3")
        && getDataAs<MultiChannelAudioBuffer>() != nullptr;
}

void MultiChannelAudioBufferDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        loadFile (juce::File (files[0]));
}

void MultiChannelAudioBufferDisplay::loadFile (const juce::File& f)
{
    if (auto* audio = getDataAs<MultiChannelAudioBuffer>())
        audio->fromBase64String (f.getFullPathName());
}

void MultiChannelAudioBufferDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (! loadWithLeftClick || ! e.mods.isLeftButtonDown() || getDataAs<MultiChannelAudioBuffer>() == nullptr)
        return;

    chooser = std::make_unique<juce::FileChooser> ("Load audio file", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");
    juce::WeakReference<MultiChannelAudioBufferDisplay> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
    {
        auto* self = safe.get();
        const auto chosen = fc.getResult();

        if (self != nullptr && chosen.existsAsFile())
            self->loadFile (chosen);
    });
}

} // namespace kobu
