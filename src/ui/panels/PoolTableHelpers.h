#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/pools/SharedFileReference.h"
#include "ui/laf/PathFactory.h"

namespace kobu::PoolTableHelpers
{

/** The icons of the pool tables: "preview" (an eye) and "reload" (a circular arrow). */
class Factory : public PathFactory
{
public:
    juce::String getId() const override                      { return "Pool Table Icons"; }
    juce::Path createPath (const juce::String& name) const override;
};

//==============================================================================
/** The preview images of pool entries at a width (whole pixels; the fraction is dropped).
    A null data pointer gives the "Missing" image at width x 150.

    | data        | image                                                                 |
    |-------------|-----------------------------------------------------------------------|
    | sample map  | width x 128: every zone's key and velocity range, white at alpha 0x33 |
    | audio file  | width x 150: the outline of each channel in its own lane              |
    | MIDI file   | width x 200: the notes of the first track in white                    |
    | image       | scaled to the width when wider, else a strip's top two squares, else  |
    |             | scaled to at most 500 pixels high                                     |
*/
juce::Image createPreviewImage (const juce::ValueTree* sampleMap, float width);
juce::Image createPreviewImage (const juce::AudioSampleBuffer* buffer, float width);
juce::Image createPreviewImage (const SharedFileReference<juce::MidiFile>* midiFile, float width);
juce::Image createPreviewImage (const juce::Image* image, float width);

/** The rectangle of one sample-map zone in a preview of the width (see the source). */
juce::Rectangle<int> getZoneRectangle (const juce::ValueTree& sample, int width);

} // namespace kobu::PoolTableHelpers
