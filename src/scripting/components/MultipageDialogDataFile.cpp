#include "scripting/components/MultipageDialogDataFile.h"

#include "resources/zstd/ZCompressor.h"

namespace kobu
{

namespace dataFileHelpers
{
    constexpr size_t headerSize = 4 + 8;

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail ("The dialog data file can't be read: " + message);
    }
} // namespace dataFileHelpers

juce::Result MultipageDialogDataFile::read (const juce::File& file, juce::var& description)
{
    if (! file.existsAsFile())
        return dataFileHelpers::fail ("the file " + file.getFullPathName() + " does not exist");

    if (file.getSize() > maxFileSize)
        return dataFileHelpers::fail ("the file is larger than " + juce::String (maxFileSize / (1024 * 1024)) + " MB");

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return dataFileHelpers::fail ("the file can't be opened");

    return readFromMemory (bytes.getData(), bytes.getSize(), description);
}

juce::Result MultipageDialogDataFile::readFromMemory (const void* data, size_t numBytes, juce::var& description)
{
    namespace H = dataFileHelpers;

    description = juce::var();

    if (data == nullptr || numBytes < H::headerSize)
        return H::fail ("it is too short");

    auto* bytes = static_cast<const uint8_t*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != (juce::uint32) magicNumber)
        return H::fail ("it is no dialog data file");

    const auto declared = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + 4);
    const auto available = (juce::int64) (numBytes - H::headerSize);

    // The stated length never drives a read: it must be what the file holds.
    if (declared <= 0 || declared > available)
        return juce::Result::fail ("Failed to read " + juce::String (declared) + " bytes");

    juce::String text;

    try
    {
        const auto* frame = bytes + H::headerSize;

        if (zstd::Helpers::getDecompressedSize (frame, (size_t) declared) > maxExpandedSize)
            return H::fail ("its content is larger than " + juce::String ((juce::int64) (maxExpandedSize / (1024 * 1024))) + " MB");

        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        const auto content = compressor.expandBlock (juce::MemoryBlock (frame, (size_t) declared));

        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (content.getData()), (int) content.getSize()))
            return H::fail ("its content is no UTF-8 text");

        text = juce::String::fromUTF8 (static_cast<const char*> (content.getData()), (int) content.getSize());
    }
    catch (const juce::String& error)
    {
        return H::fail ("its content can't be expanded (" + error + ")");
    }

    juce::var parsed;
    const auto r = juce::JSON::parse (text, parsed);

    if (r.failed())
        return juce::Result::fail (r.getErrorMessage());

    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return H::fail ("its content is no JSON object");

    for (auto* key : { "Properties", "LayoutData", "StyleData" })
        if (object->getProperty (key).getDynamicObject() == nullptr)
            object->setProperty (key, juce::var (new juce::DynamicObject()));

    description = parsed;
    return juce::Result::ok();
}

juce::MemoryBlock MultipageDialogDataFile::createFileData (const juce::var& description)
{
    const auto json = juce::JSON::toString (description, true);
    juce::MemoryBlock text (json.toRawUTF8(), json.getNumBytesAsUTF8());

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    const auto frame = compressor.compressBlock (text);

    juce::MemoryOutputStream out;
    out.writeInt (magicNumber);
    out.writeInt64 ((juce::int64) frame.getSize());
    out.write (frame.getData(), frame.getSize());
    return out.getMemoryBlock();
}

} // namespace kobu
