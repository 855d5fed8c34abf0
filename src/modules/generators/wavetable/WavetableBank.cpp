/*
 * Loads wavetable trees from an indexed bank stream or from single files and finds where both are
 * kept. readEntry() relies on readHeader() to check the index and to leave the stream where the
 * data area can be located, then jumps to the entry and hands its bytes to readTree(), which
 * single files pass through as well. Damage is reported through a juce::Result, whereas a request
 * that merely names nothing yields an invalid tree with a successful result. Callers therefore
 * have to look at both.
 */
#include "modules/generators/wavetable/WavetableBank.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "update/ValueTreeStreamValidator.h"

namespace kobu
{

const char* const WavetableBank::bankFileName = "wavetables.kwm";

juce::Result WavetableBank::readHeader (juce::InputStream& input, const juce::String& productName, juce::Array<Entry>& entries)
{
    entries.clear();

    // Negative when the stream does not know its length; the checks against it are then skipped
    // and the short-read tests have to catch a truncated stream.
    const auto total = input.getTotalLength();
    // Every failure goes through here, so a caller never sees the entries read before the damage
    // was met.
    const auto fail = [&entries] (const juce::String& message)
    {
        entries.clear();
        return juce::Result::fail ("The wavetable bank is damaged: " + message);
    };

    // Ten bytes are the fixed part: eight for the index end, one for the flag and one for the name
    // length.
    if (total >= 0 && total - input.getPosition() < 10)
        return fail ("its header ends early");

    const auto indexEnd = input.readInt64();
    input.readByte();
    // Without the step through uint8 a byte of 200 could read as -56 and slip under the limit
    // below.
    const auto nameLength = (int) (juce::uint8) input.readByte();

    if (nameLength >= 128)
        return fail ("its name is " + juce::String (nameLength) + " bytes long (127 at most)");

    juce::HeapBlock<char> nameBytes ((size_t) nameLength + 1, true);

    if (input.read (nameBytes.get(), nameLength) != nameLength)
        return fail ("its name ends early");

    juce::String bankName;

    // Converted byte by byte as Latin-1, like the entry names below, so that no byte sequence can
    // be rejected as malformed UTF-8.
    for (int i = 0; i < nameLength; ++i)
        bankName += juce::String::charToString ((juce::juce_wchar) (juce::uint8) nameBytes[i]);

    if (indexEnd < input.getPosition() || (total >= 0 && indexEnd > total))
        return fail ("its index ends outside the file");

    // A bank for another product counts as a success without entries, and any index then finds
    // nothing in readEntry(). The stream stays behind the name in this case.
    if (bankName != productName)
        return juce::Result::ok();

    // An entry takes 17 bytes plus its name, so one with a five-letter name moves the position by
    // 22.
    while (input.getPosition() < indexEnd)
    {
        if (input.isExhausted())
            return fail ("its index ends early");

        const auto length = (int) (juce::uint8) input.readByte();
        // The length byte is 255 at most, so at least one zero always follows the name.
        char bytes[256] {};

        // The 16 bytes are the two 64-bit values still to come. Checking them against the index
        // end keeps an entry from reading into the data area.
        if (input.read (bytes, length) != length || indexEnd - input.getPosition() < 16)
            return fail ("its index ends early");

        Entry e;

        // Bytes of 0x80 and above are Latin-1 characters; a zero byte ends the name early.
        for (int i = 0; i < length && bytes[i] != 0; ++i)
            e.name += juce::String::charToString ((juce::juce_wchar) (juce::uint8) bytes[i]);

        e.offset = input.readInt64();
        e.secondValue = input.readInt64();
        entries.add (e);
    }

    return juce::Result::ok();
}

juce::ValueTree WavetableBank::readTree (const void* data, size_t numBytes)
{
    // The completeness check has to come before the parsing, which then never starts on a
    // truncated tree.
    if (data == nullptr || numBytes == 0 || ! ValueTreeStreamValidator::isComplete (data, numBytes))
        return {};

    return ValueTreeStreamValidator::readSafely (data, numBytes);
}

juce::ValueTree WavetableBank::readEntry (juce::InputStream& input, const juce::String& productName, int index, juce::Result& result)
{
    juce::Array<Entry> entries;
    result = readHeader (input, productName, entries);

    if (result.failed())
        return {};

    // Skips the reserved bytes behind the entry list. The position reached is the origin of all
    // entry offsets, so it must be taken before anything else moves the stream.
    input.skipNextBytes (8);
    const auto dataBase = input.getPosition();

    // isPositiveAndNotGreaterThan() lets 0 through, hence the extra test; valid indexes run from 1
    // to the number of entries. The result stays successful.
    if (! juce::isPositiveAndNotGreaterThan (index, entries.size()) || index == 0)
        return {};

    const auto& e = entries.getReference (index - 1);

    if (e.name.isEmpty())
        return {};

    const auto total = input.getTotalLength();

    // Offsets count from the data area: with a base of 500, offset 1000 means position 1500, which
    // a file of 1500 bytes no longer contains.
    if (e.offset < 0 || (total >= 0 && dataBase + e.offset >= total) || ! input.setPosition (dataBase + e.offset))
    {
        result = juce::Result::fail ("The wavetable bank entry \"" + e.name + "\" lies outside the file");
        return {};
    }

    juce::MemoryBlock bytes;
    // Reads from the entry's start to the end of the stream, at most 256 MB, because no tree size
    // is taken from the index. The block can thus include later trees, and readTree() has to find
    // the end of the first one itself.
    input.readIntoMemoryBlock (bytes, 256 * 1024 * 1024);

    auto tree = readTree (bytes.getData(), bytes.getSize());

    if (! tree.isValid())
        result = juce::Result::fail ("The wavetable bank entry \"" + e.name + "\" is damaged");

    return tree;
}

juce::Array<juce::File> WavetableBank::findWavetableFiles (const juce::File& audioFilesFolder)
{
    juce::Array<juce::File> files;

    if (audioFilesFolder.isDirectory())
        audioFilesFolder.findChildFiles (files, juce::File::findFiles, true, "*.kwt");

    // By full path, comparing character codes one by one.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // The directory scan promises no order, but wavetable indexes count through this list, so
        // it needs a fixed one. Capitals sort before small letters: "B.kwt" precedes "a.kwt".
        return a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    return files;
}

juce::ValueTree WavetableBank::readWavetableFile (const juce::File& file, juce::Result& result)
{
    result = juce::Result::ok();

    // A missing file is not an error: the tree is invalid while the result stays successful,
    // unlike for a file that exists but cannot be read.
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        result = juce::Result::fail ("The wavetable file " + file.getFileName() + " cannot be read");
        return {};
    }

    auto tree = readTree (bytes.getData(), bytes.getSize());

    if (! tree.isValid())
        result = juce::Result::fail ("The wavetable file " + file.getFileName() + " is damaged");

    return tree;
}

juce::File WavetableBank::getBankFile (MainController* mc)
{
    if (mc == nullptr)
        return {};

    if (auto* expansions = mc->getExpansionHandler())
    {
        if (auto* e = expansions->getCurrentExpansion())
        {
            auto f = e->getSubDirectory (FileHandlerBase::SampleMaps).getChildFile (bankFileName);

            // The expansion's bank is used only if it exists; otherwise the search goes on to the
            // project.
            if (f.existsAsFile())
                return f;
        }
    }

    if (auto* project = mc->getSampleManager().getProjectHandler())
    {
        const auto folder = project->getSubDirectory (FileHandlerBase::Samples);

        // This path is returned without a check that the bank exists, so callers must test for it.
        if (folder != juce::File())
            return folder.getChildFile (bankFileName);
    }

    return {};
}

juce::File WavetableBank::getAudioFilesFolder (MainController* mc)
{
    if (mc != nullptr)
        if (auto* project = mc->getSampleManager().getProjectHandler())
            return project->getSubDirectory (FileHandlerBase::AudioFiles);

    return {};
}

} // namespace kobu
