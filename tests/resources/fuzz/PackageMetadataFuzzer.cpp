// The fuzz target of the metadata block at the start of an expansion package.
//
// runPackageMetadataInput() reads the bytes as a package's metadata block and, when it gives
// an object, maps its "KxiName" to a folder as the install does: the folder must be empty or
// a direct child of the expansion folder, whatever the name. The test run calls it over a
// corpus of damaged blocks (PackageMetadataFuzzTest.cpp); compiled with
// KOBU_PACKAGE_METADATA_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FileHandlerBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

/** Runs one input; returns 0, and aborts when a name leads out of the expansion folder. */
int runPackageMetadataInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const auto metadata = ExpansionHandler::readPackageMetadata (in);

    if (! metadata.isObject())
        return 0;

    const auto name = metadata.getProperty ("KxiName", {}).toString();
    const auto expansions = juce::File ("/nonexistent-expansions-folder/Expansions");
    const auto target = FileHandlerBase::getDirectChildSafely (expansions, name);

    if (target != juce::File() && target.getParentDirectory() != expansions)
        std::abort();

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_PACKAGE_METADATA_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runPackageMetadataInput (data, size);
}
#endif
