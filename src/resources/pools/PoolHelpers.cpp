/*
 * Loads audio and sample maps from streams and describes each kind of pool data by a set of named
 * properties in a var. The read functions own the stream they are given and return without an
 * error when the data is unusable, so a caller has to look at the output arguments. The fill
 * functions get their set from getOrCreatePropertySet(), which reuses an existing object and so
 * keeps its unrelated properties. In the other direction, getEmbeddedItemData() turns an item of a
 * provider's index back into such a set.
 */
#include "resources/pools/PoolHelpers.h"
#include "update/ValueTreeXmlValidator.h"

#include "identifiers/SharedIdentifiers.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "update/ValueTreeStreamValidator.h"
#include "update/XmlTextValidator.h"

#include <limits>

namespace kobu::PoolHelpers
{

template <> juce::Identifier getPoolId<juce::AudioSampleBuffer>()
{
    // Built on the first call instead of at program start, so static initialisers elsewhere can
    // call this in any order.
    static const juce::Identifier id ("AudioFilePool");
    return id;
}

template <> juce::Identifier getPoolId<juce::Image>()
{
    static const juce::Identifier id ("ImagePool");
    return id;
}

template <> juce::Identifier getPoolId<juce::ValueTree>()
{
    static const juce::Identifier id ("SampleMapPool");
    return id;
}

template <> juce::Identifier getPoolId<SharedFileReference<juce::MidiFile>>()
{
    static const juce::Identifier id ("MidiFilePool");
    return id;
}

juce::MemoryInputStream* createStreamWithCopy (const juce::MemoryBlock& bytes)
{
    // JUCE's copy of an empty block passes a null pointer to memcpy: it needs none.
    if (bytes.isEmpty())
        return new juce::MemoryInputStream (nullptr, 0, false);

    // The flag makes the stream copy the bytes; createInputStream() passes a local block that dies
    // before the stream does.
    return new juce::MemoryInputStream (bytes, true);
}

juce::DynamicObject& getOrCreatePropertySet (juce::var& v)
{
    if (auto* obj = v.getDynamicObject())
        return *obj;

    // A var that holds something else, such as a number or a string, loses it here. The var then
    // keeps the object alive, so the returned reference is good only while v or a copy of it still
    // holds that object.
    auto* obj = new juce::DynamicObject();
    v = juce::var (obj);
    return *obj;
}

//==============================================================================
namespace AudioMetadata
{
    /** Leading white space, an optional sign and decimal digits; 0 when there are none. */
    juce::int64 parseNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        // Either sign is consumed, but only a minus is remembered.
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        juce::int64 value = 0;

        while (p.isDigit())
        {
            // Capping after each digit keeps the next multiplication by 10 well within 64 bits,
            // however long the text is: "99999999999" ends as 2147483647. Parsing stops at the
            // first other character, so "12abc" gives 12.
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (p.getAndAdvance() - '0'));
        }

        return negative ? -value : value;
    }

    int clampToLength (const juce::String& text, int length)
    {
        // For a length of 1000, "-3" gives 0, "250" gives 250 and "5000" gives 1000. A negative
        // length counts as 0.
        auto x = parseNumber (text);
        return x < 0 ? 0 : (int) juce::jmin (x, (juce::int64) juce::jmax (0, length));
    }
} // namespace AudioMetadata

void readLoopPoints (const juce::StringPairArray& metadata, int length, juce::DynamicObject& properties)
{
    using namespace PoolAudioMetadataIds;

    const auto source = metadata.getValue ("MetaDataSource", {});

    if (source == "WAV")
    {
        // A missing key yields an empty text and thus 0; with both missing, start and end are
        // equal and the loop stays off.
        const int start = AudioMetadata::clampToLength (metadata.getValue ("Loop0Start", {}), length);
        const int end = AudioMetadata::clampToLength (metadata.getValue ("Loop0End", {}), length);

        properties.setProperty (LoopStart, start);
        properties.setProperty (LoopEnd, end);
        properties.setProperty (LoopEnabled, start != end && end != 0);
    }
    else if (source == "AIFF")
    {
        const auto loopType = metadata.getValue ("Loop0Type", "0");
        properties.setProperty (LoopEnabled, loopType.isEmpty() || loopType == "0");

        // An AIFF loop names its ends by cue identifiers, not by positions. The defaults -1 here
        // and -2 for the cue labels differ, so a loop without identifiers cannot match a cue
        // without a label.
        const auto startId = AudioMetadata::parseNumber (metadata.getValue ("Loop0StartIdentifier", "-1"));
        const auto endId = AudioMetadata::parseNumber (metadata.getValue ("Loop0EndIdentifier", "-1"));
        const auto numCues = AudioMetadata::parseNumber (metadata.getValue ("NumCuePoints", "0"));

        for (juce::int64 i = 0; i < numCues; ++i)
        {
            const auto index = juce::String (i);
            const auto labelId = AudioMetadata::parseNumber (metadata.getValue ("CueLabel" + index + "Identifier", "-2"));
            const auto offset = metadata.getValue ("Cue" + index + "Offset", {});

            // With a start id of 1, an end id of 2 and a length of 44100, a cue labelled 1 at 4410
            // sets "LoopStart" to 4410, and a cue labelled 2 at 88200 sets "LoopEnd" to 44100.
            if (labelId == startId)
                properties.setProperty (LoopStart, AudioMetadata::clampToLength (offset, length));
            else if (labelId == endId)
                properties.setProperty (LoopEnd, AudioMetadata::clampToLength (offset, length));
        }

        // Compares what the set holds now, including values from before the call. readAudioFile()
        // puts both at 0 first, so a file without matching cues ends with the loop off.
        if (properties.getProperty (LoopStart) == properties.getProperty (LoopEnd))
            properties.setProperty (LoopEnabled, false);
    }
}

void readAudioFile (juce::AudioFormatManager& afm, juce::InputStream* inputToUse,
                    juce::AudioSampleBuffer& buffer, juce::var& additionalData)
{
    std::unique_ptr<juce::InputStream> input (inputToUse);

    if (input == nullptr)
        return;

    // A format that refuses the stream may have read part of it, so each attempt has to begin at
    // this position again.
    const auto start = input->getPosition();
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (auto* format : afm)
    {
        // With false the format does not delete a stream it refuses, which the next format in the
        // loop still needs.
        reader.reset (format->createReaderFor (input.get(), false));

        if (reader != nullptr)
        {
            input.release();   // owned by the reader now
            break;
        }

        input->setPosition (start);
    }

    if (reader == nullptr)
        return;

    // The length comes from the file's header; never more than the file could hold.
    const auto maxLength = juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                       (juce::jmax ((juce::int64) 0, reader->input->getTotalLength()) + 1024) * 8192);

    // Refused before setSize() can allocate for it. A 1000-byte stream allows (1000 + 1024) * 8192
    // = 16580608 samples; an unknown total length counts as 0. The cap at the largest int also
    // makes the cast below lossless.
    if (reader->lengthInSamples < 0 || reader->lengthInSamples > maxLength)
        return;

    const auto length = (int) reader->lengthInSamples;
    buffer.setSize ((int) reader->numChannels, length);
    reader->read (&buffer, 0, length, 0, true, true);

    auto& properties = getOrCreatePropertySet (additionalData);

    // These defaults have to come before readLoopPoints(), which may set none of the loop values;
    // a reused property set would otherwise keep the loop of an earlier file.
    properties.setProperty (PoolAudioMetadataIds::SampleRate, reader->sampleRate);
    properties.setProperty (PoolAudioMetadataIds::LoopEnabled, false);
    properties.setProperty (PoolAudioMetadataIds::LoopStart, 0);
    properties.setProperty (PoolAudioMetadataIds::LoopEnd, 0);

    readLoopPoints (reader->metadataValues, length, properties);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> parseXmlStrictly (const void* data, size_t numBytes)
{
    return XmlTextValidator::parseSafely (data, numBytes);
}

std::unique_ptr<juce::XmlElement> parseXmlStrictly (const juce::File& file)
{
    return XmlTextValidator::parseSafely (file);
}

void fillSampleMapData (const juce::ValueTree& data, juce::var& additionalData)
{
    auto& properties = getOrCreatePropertySet (additionalData);

    properties.setProperty ("ID", data.getProperty ("ID"));
    properties.setProperty ("Round Robin Groups", data.getProperty ("RRGroupAmount"));
    // Only the value 2 means a monolith; a missing "SaveMode" converts to 0 and gives "Single
    // files".
    properties.setProperty ("Sample Mode", (int) data.getProperty ("SaveMode") == 2 ? "Monolith" : "Single files");
    properties.setProperty ("Mic Positions", data.getProperty ("MicPositions"));
    properties.setProperty ("Samples", data.isValid() ? data.getNumChildren() : 0);
}

void readSampleMap (juce::InputStream* inputToUse, juce::ValueTree& data, juce::var& additionalData)
{
    std::unique_ptr<juce::InputStream> input (inputToUse);

    if (input == nullptr)
        return;

    // The file is read again by its path, so the stream's current position does not matter here,
    // while the other branch reads on from it. That branch also replaces the tree whatever the
    // outcome.
    if (auto* fis = dynamic_cast<juce::FileInputStream*> (input.get()))
    {
        if (auto xml = parseXmlStrictly (fis->getFile()))
            data = kobu::ValueTreeXmlValidator::readSafely (*xml);
    }
    else
    {
        data = ValueTreeStreamValidator::readSafely (*input);
    }

    // Runs even after a file failed to parse; the summary then describes the tree as it was.
    fillSampleMapData (data, additionalData);
}

void fillMidiFileData (const SharedFileReference<juce::MidiFile>& data, juce::var& additionalData)
{
    getOrCreatePropertySet (additionalData).setProperty ("ID", data.getId());
}

juce::var getEmbeddedItemData (const PoolBase::DataProvider& provider, const Reference& r)
{
    const auto& index = provider.getIndexTree();

    for (const auto& item : index)
    {
        // Takes the first item with this text, as createInputStream() does, so with duplicate
        // names the properties and the bytes come from the same item.
        if (item.getProperty ("ID").toString() == r.getReferenceString())
        {
            juce::var result (new juce::DynamicObject());
            valueTreeToScriptObject (result, item);

            if (auto* obj = result.getDynamicObject())
            {
                // writePool() sets both anew from the reference, so the additional data need not
                // carry them.
                obj->removeProperty ("ID");
                obj->removeProperty ("HashCode");
            }

            return result;
        }
    }

    return {};
}

//==============================================================================
void fillImageData (const juce::Image& image, juce::var& additionalData)
{
    auto& properties = getOrCreatePropertySet (additionalData);

    const int w = image.isValid() ? image.getWidth() : 0;
    const int h = image.isValid() ? image.getHeight() : 0;

    properties.setProperty ("Size", juce::String (w) + " px x " + juce::String (h) + " px");

    // Only even sizes halve exactly: 200 x 100 gives "100 px x 50 px", while 201 x 100 sets no
    // such property. The colon and the space at the end belong to the key.
    if (! image.isValid() || (w % 2 == 0 && h % 2 == 0))
        properties.setProperty ("Non-retina size: ", juce::String (w / 2) + " px x " + juce::String (h / 2) + " px");
}

juce::Image createMissingImage (int width, int height)
{
    // An image needs at least one pixel each way, so a zero or negative size still gives a usable
    // one.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);

    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    // One pixel is left out on each side to keep the text off the border.
    g.drawText ("Missing", juce::Rectangle<int> (1, 1, width - 2, height - 2), juce::Justification::centred, true);

    return image;
}

} // namespace kobu::PoolHelpers
