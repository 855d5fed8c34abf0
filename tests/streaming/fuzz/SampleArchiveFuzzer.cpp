// The fuzz target of sample archives.
//
// runSampleArchiveInput() stores the bytes as the first part of an archive in a fresh folder
// and extracts it into a target folder beside it, once for real and once as a check. Whatever
// the bytes say, nothing may be written outside the target folder (the corpus test checks
// that) and nothing may crash. The test run calls it over a corpus of damaged archives
// (SampleArchiveFuzzTest.cpp); compiled with KOBU_SAMPLE_ARCHIVE_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "streaming/codec/MavoArchiver.h"

#include <cstddef>
#include <cstdint>

namespace mavo::fuzz
{

/** Runs one input inside the given folder (a fresh temporary one when it is not given); always
    returns 0 (a crash or a sanitizer report is the failure).
*/
int runSampleArchiveInput (const std::uint8_t* data, std::size_t size, const juce::File& workFolder = {})
{
    const auto folder = workFolder != juce::File() ? workFolder
                                                   : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                         .getNonexistentChildFile ("mavo_archive_fuzz", {}, false);
    const auto archive = folder.getChildFile ("archive");
    archive.createDirectory();
    const auto firstPart = archive.getChildFile ("fuzz.kr1");

    if (firstPart.replaceWithData (data, size))
    {
        for (const bool checkOnly : { false, true })
        {
            ExtractionOptions options;
            options.sourceFile = firstPart;
            options.targetFolder = folder.getChildFile ("target");
            options.overwriteMode = ExtractionOptions::forceOverwrite;
            options.checkOnly = checkOnly;

            MavoArchiver archiver;
            archiver.extractSampleData (options);
        }
    }

    if (workFolder == juce::File())
        folder.deleteRecursively();

    return 0;
}

} // namespace mavo::fuzz

#if defined (KOBU_SAMPLE_ARCHIVE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return mavo::fuzz::runSampleArchiveInput (data, size);
}
#endif
