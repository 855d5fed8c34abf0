#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"

#include "complexdata/MultiChannelAudioBuffer.h"

#include <vector>

namespace kobu
{

MultiChannelAudioBufferDisplay::MultiChannelAudioBufferDisplay()
{
    thumbnail.setColour (KobuAudioThumbnail::fillColour, juce::Colours::white.withAlpha (0.7f));
    thumbnail.setColour (KobuAudioThumbnail::outlineColour, juce::Colours::transparentBlack);
    addAndMakeVisible (thumbnail);
    setSize (defaultWidth, defaultHeight);
}

MultiChannelAudioBufferDisplay::~MultiChannelAudioBufferDisplay() = default;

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
    thumbnail.setBounds (getLocalBounds().reduced (1));
}

void MultiChannelAudioBufferDisplay::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    contentDirty = true;
    ComplexDataEditorComponent::setComplexDataUIBase (newData);
}

void MultiChannelAudioBufferDisplay::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Display positions move the playback marker only; the waveform stays.
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        contentDirty = true;

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

void MultiChannelAudioBufferDisplay::refreshContent()
{
    if (! contentDirty.exchange (false))
        return;

    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
    {
        thumbnail.clear();
        return;
    }

    KobuAudioThumbnail::Material::Ptr copy (new KobuAudioThumbnail::Material());

    {
        ReadWriteSpinLock::ScopedTryReadLock sl (audio->getDataLock());

        // A load holds the buffer: its own event brings the new content.
        if (! sl.isLocked())
        {
            contentDirty = true;
            return;
        }

        const auto& buffer = audio->getBuffer();
        auto range = audio->getCurrentRange().getIntersectionWith ({ 0, buffer.getNumSamples() });

        if (range.isEmpty())
            range = { 0, buffer.getNumSamples() };

        const int numChannels = juce::jmin (2, buffer.getNumChannels());

        if (numChannels == 0 || range.isEmpty())
        {
            thumbnail.clear();
            return;
        }

        copy->buffer.setSize (numChannels, range.getLength());

        for (int ch = 0; ch < numChannels; ++ch)
            copy->buffer.copyFrom (ch, 0, buffer, ch, range.getStart(), range.getLength());
    }

    thumbnail.setMaterial (copy);
}

} // namespace kobu
