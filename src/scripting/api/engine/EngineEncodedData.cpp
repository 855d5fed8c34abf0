#include "scripting/api/engine/EngineEncodedData.h"

#include "complexdata/ComplexDataBase64.h"
#include "update/json/JSONWriter.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/api/DesktopServices.h"
#include "update/JSONReader.h"
#include "update/ValueTreeStreamValidator.h"

namespace kobu::ScriptingApi
{

namespace
{
    using EncodedDataCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

    /** The content of one frame, or false when the bytes are no frame, claim more than the
        limit or fail to expand.
    */
    bool encodedDataExpandFrame (const juce::MemoryBlock& frame, juce::MemoryBlock& content)
    {
        try
        {
            const auto size = zstd::Helpers::getDecompressedSize (frame.getData(), frame.getSize());

            if (size > EngineEncodedData::maxExpandedSize)
                return false;

            EncodedDataCompressor compressor;
            content = compressor.expandBlock (frame);
            return true;
        }
        catch (const juce::String&)
        {
            return false;
        }
    }
} // namespace

juce::String EngineEncodedData::compressJSON (const juce::var& value)
{
    const auto json = JSONWriter::toString (value, true, 15);

    EncodedDataCompressor compressor;
    juce::MemoryBlock frame;

    if (compressor.compress (json, frame).failed())
        return {};

    return ComplexDataBase64::encode (frame);
}

juce::var EngineEncodedData::uncompressJSON (const juce::String& text)
{
    juce::MemoryBlock frame, content;

    if (! ComplexDataBase64::decode (text, frame) || ! encodedDataExpandFrame (frame, content))
        return {};

    // The text ends at its zero byte, or with the block.
    const auto* bytes = static_cast<const char*> (content.getData());
    size_t length = 0;

    while (length < content.getSize() && bytes[length] != 0)
        ++length;

    // JUCE's string of bytes that are no valid UTF-8 can end past its buffer: such content
    // is no JSON text.
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return {};

    return JSONReader::parse (juce::String::fromUTF8 (bytes, (int) length));
}

juce::String EngineEncodedData::decodeBase64ValueTree (const juce::String& text)
{
    // The text form of a block of a binary tree.
    auto tree = valueTreeFromBase64String (text);

    // Else the text itself (with its zero byte) as a zstd frame of one.
    if (! tree.isValid())
    {
        const juce::MemoryBlock frame (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        juce::MemoryBlock content;

        if (encodedDataExpandFrame (frame, content))
            tree = ValueTreeStreamValidator::readSafely (content.getData(), content.getSize());
    }

    if (! tree.isValid())
        return {};

    auto xml = tree.createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

//==============================================================================
juce::var EngineEncodedData::getClipboardContent (ApiClass*)
{
    return DesktopServices::getClipboardText();
}

juce::var EngineEncodedData::copyToClipboard (ApiClass*, V text)
{
    DesktopServices::setClipboardText (text.toString());
    return juce::var::undefined();
}

juce::var EngineEncodedData::decodeBase64ValueTree (ApiClass*, V text)
{
    return decodeBase64ValueTree (text.toString());
}

juce::var EngineEncodedData::compressJSON (ApiClass*, V value)
{
    return compressJSON (value);
}

juce::var EngineEncodedData::uncompressJSON (ApiClass*, V text)
{
    return uncompressJSON (text.toString());
}

} // namespace kobu::ScriptingApi
