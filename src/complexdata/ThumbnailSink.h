#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu
{

/** The side of a waveform thumbnail that the engine sees: it is handed a reader of the sample
    to show and reads it itself. The thumbnail component implements it; engine objects that
    show their sample (a sound's envelope tables) hold it by weak reference, so engine code
    never needs the component itself.
*/
class ThumbnailSink
{
public:
    virtual ~ThumbnailSink()                            { masterReference.clear(); }

    /** Takes the reader, owned from here on; actualNumSamples (when not -1) is the length to
        show instead of the reader's own. Null shows nothing. Message thread.
    */
    virtual void setReader (juce::AudioFormatReader* newReader, juce::int64 actualNumSamples = -1) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ThumbnailSink)
};

} // namespace kobu
