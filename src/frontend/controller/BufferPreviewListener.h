#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Told when a buffer preview starts (true) or stops (false), on the thread that started or
    stopped it, or on the audio thread when a preview ends by itself.
*/
class BufferPreviewListener
{
public:
    virtual ~BufferPreviewListener()                                { masterReference.clear(); }

    virtual void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& currentPreview) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BufferPreviewListener)
};

} // namespace kobu
