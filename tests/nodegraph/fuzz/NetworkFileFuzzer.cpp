// The fuzz target of network files.
//
// runNetworkFileInput() treats the bytes as a network file (XML or binary), as quillmere-network
// reads one: when they pass vantra::NetworkFile, a holder builds the network from them,
// prepares it for the channels the file asks for and processes one block and one frame; then
// the tool's check (NetworkFileRender::check()) builds, prepares and processes it once more and
// reports its errors. The outcome tells what the input gave. The test run calls it over a
// corpus of damaged and hostile files (NetworkFileFuzzTest.cpp); compiled with
// KOBU_NETWORK_FILE_FUZZER, this file also provides the entry point of a libFuzzer binary,
// which stops at an outcome that breaks the rules below.

#include "NetworkFileFuzzer.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kobu::fuzz
{

namespace NetworkFileFuzzing
{
    struct Holder : public vantra::DspNetwork::Holder
    {
    };

    void runNetwork (const juce::ValueTree& tree)
    {
        vantra::NodePropertyRegistry::ScopedReference registry;
        Holder holder;
        auto* network = holder.addNetwork (tree);

        if (network == nullptr)
            return;

        const int numChannels = juce::jlimit (1, vantra::NetworkFile::maxChannels, (int) tree.getProperty ("CompileChannelAmount", 2));
        constexpr int blockSize = 64;

        network->setNumChannels (numChannels);
        network->prepareToPlay (44100.0, blockSize);

        std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> (blockSize, 0.5f));
        std::vector<float*> pointers;
        std::vector<int> sizes;

        for (auto& c : channels)
        {
            pointers.push_back (c.data());
            sizes.push_back (blockSize);
        }

        network->processBlock (pointers.data(), sizes.data(), numChannels);

        if (auto* root = network->getRootNode(); root != nullptr && network->isPrepared() && network->getErrorHandler().isEmpty())
        {
            float frame[2] = { 0.25f, -0.25f };
            root->processFrame (frame, juce::jmin (2, numChannels));
        }
    }
} // namespace NetworkFileFuzzing

NetworkFileOutcome runNetworkFileInput (const std::uint8_t* data, std::size_t size)
{
    NetworkFileOutcome outcome;
    juce::ValueTree tree;

    if (auto r = vantra::NetworkFile::readData (data, size, tree); r.failed())
    {
        outcome.readError = r.getErrorMessage();
        return outcome;
    }

    // A network writes into its tree (defaults, completed parameter lists): each run gets
    // the tree as it was read.
    outcome.loaded = true;
    NetworkFileFuzzing::runNetwork (tree.createCopy());
    outcome.check = quillmere::network::NetworkFileRender::check (tree.createCopy());
    return outcome;
}

bool NetworkFileOutcome::keepsTheRules() const
{
    if (! loaded)
        return readError.isNotEmpty() && ! readError.containsAnyOf ("\r\n");

    // The report names the network and turns into the tool's one line of JSON.
    const auto json = check.toJson();
    const auto parsed = juce::JSON::parse (json);

    return readError.isEmpty() && check.networkId.isNotEmpty() && ! json.containsAnyOf ("\r\n")
           && parsed["network"].toString() == check.networkId && parsed["errors"].size() == check.errors.size();
}

} // namespace kobu::fuzz

#if defined (KOBU_NETWORK_FILE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! kobu::fuzz::runNetworkFileInput (data, size).keepsTheRules())
        __builtin_trap();

    return 0;
}
#endif
