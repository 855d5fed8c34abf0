// The fuzz target of SFZ files.
//
// runSfzInput() writes the bytes as an SFZ file into the given folder and imports it. An import
// either throws an SfzParsingError or returns a "samplemap" tree whose samples name files below
// that folder (only a path that climbs with ".." may leave it); anything else (another
// exception, a path that starts elsewhere, a broken tree) aborts. The test run calls it over a
// corpus of damaged files (SfzFuzzTest.cpp); compiled with KOBU_SFZ_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "modules/sampler/import/SfzImporter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace kobu::fuzz
{

/** Imports the bytes as an SFZ file in the folder; returns 1 when a map came out, 0 when the
    importer raised its error. Aborts on anything the importer must never do.
*/
int runSfzInput (const std::uint8_t* data, std::size_t size, const juce::File& folder)
{
    const auto file = folder.getChildFile ("fuzz.sfz");

    if (! file.replaceWithData (data, size))
        std::abort();

    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    const bool mayClimb = bytes.find ("..") != std::string_view::npos;

    try
    {
        const auto map = SfzImporter (file).createSampleMap();

        if (map.getType() != juce::Identifier ("samplemap") || (int) map["RRGroupAmount"] < 1)
            std::abort();

        for (const auto& s : map)
        {
            if (s.getType() != juce::Identifier ("sample") || ! s.hasProperty ("RRGroup"))
                std::abort();

            const juce::File sampleFile (s["FileName"].toString());

            if (s.hasProperty ("FileName") && ! mayClimb && sampleFile != folder && ! sampleFile.isAChildOf (folder))
                std::abort();
        }

        return 1;
    }
    catch (const SfzImporter::SfzParsingError& e)
    {
        if (e.message.isEmpty() || e.lineNumber < 0)
            std::abort();

        return 0;
    }
}

} // namespace kobu::fuzz

#if defined (KOBU_SFZ_FUZZER)
#include <cstdio>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One folder of the fuzzer's own (mkdtemp), reused for every input.
    static const juce::File folder = []
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kobu-sfz-fuzz-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        return juce::File (pattern);
    }();

    kobu::fuzz::runSfzInput (data, size, folder);
    return 0;
}
#endif
