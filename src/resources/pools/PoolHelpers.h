#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include "resources/pools/PoolBase.h"
#include "resources/pools/SharedFileReference.h"

namespace kobu::PoolHelpers
{

/** The identifier of the pool table of a data type: "AudioFilePool", "ImagePool",
    "SampleMapPool", "MidiFilePool".
*/
template <typename DataType> juce::Identifier getPoolId();

template <> juce::Identifier getPoolId<juce::AudioSampleBuffer>();
template <> juce::Identifier getPoolId<juce::Image>();
template <> juce::Identifier getPoolId<juce::ValueTree>();
template <> juce::Identifier getPoolId<SharedFileReference<juce::MidiFile>>();

//==============================================================================
/** Reads an audio file into the buffer through the first format of the manager that accepts
    the stream, and fills the property set: "SampleRate", "LoopEnabled", "LoopStart",
    "LoopEnd". Takes ownership of the stream. When no format accepts it, buffer and
    properties stay as they are.
*/
void readAudioFile (juce::AudioFormatManager& afm, juce::InputStream* input,
                    juce::AudioSampleBuffer& buffer, juce::var& additionalData);

/** Sets "LoopEnabled", "LoopStart" and "LoopEnd" from the metadata of a WAV or AIFF reader
    (other sources leave them). Loop points are clamped into 0 to the length.
*/
void readLoopPoints (const juce::StringPairArray& metadata, int lengthInSamples, juce::DynamicObject& properties);

/** Reads a sample map: the XML of a file stream (the whole file), else the value-tree stream
    format; then fills the property set with its summary ("ID", "Round Robin Groups",
    "Sample Mode", "Mic Positions", "Samples"). Takes ownership of the stream. A file that does
    not parse leaves the tree as it was.
*/
void readSampleMap (juce::InputStream* input, juce::ValueTree& data, juce::var& additionalData);

/** The root element of an XML file; null when the file is missing or is no complete XML
    document in UTF-8 (or UTF-16 with its byte-order mark) that XmlTextValidator passes.
*/
std::unique_ptr<juce::XmlElement> parseXmlStrictly (const juce::File& file);

/** The root element of an XML document in memory, by the rules of the file form. */
std::unique_ptr<juce::XmlElement> parseXmlStrictly (const void* data, size_t numBytes);

/** Fills the summary of a sample map into the property set (made when the var holds none). */
void fillSampleMapData (const juce::ValueTree& data, juce::var& additionalData);

/** Sets "ID" of the property set to the MIDI file's id. */
void fillMidiFileData (const SharedFileReference<juce::MidiFile>& data, juce::var& additionalData);

/** The properties stored with an embedded item, without "ID" and "HashCode"; void when the
    provider has no item with the reference's text.
*/
juce::var getEmbeddedItemData (const PoolBase::DataProvider& provider, const Reference& r);

/** Sets "Size" (and, for even sizes, "Non-retina size: ") of an image's property set. */
void fillImageData (const juce::Image& image, juce::var& additionalData);

/** The grey placeholder with the text "Missing" for an image that cannot be found. */
juce::Image createMissingImage (int width, int height);

/** A new stream over its own copy of the bytes (the empty block gives an empty stream). */
juce::MemoryInputStream* createStreamWithCopy (const juce::MemoryBlock& bytes);

/** The property set of a var: the one it holds, or a new one that it holds from now on. */
juce::DynamicObject& getOrCreatePropertySet (juce::var& v);

} // namespace kobu::PoolHelpers
