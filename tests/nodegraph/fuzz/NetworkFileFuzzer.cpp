// The fuzz target of network files.
//
// runNetworkFileInput() treats the bytes as a network file (XML or binary): when they pass
// vantra::NetworkFile, a holder builds the network from them, prepares it for the channels
// the file asks for and processes one block and one frame. The test run calls it over a
// corpus of damaged and hostile files (NetworkFileFuzzTest.cpp); compiled with
// KOBU_NETWORK_FILE_FUZZER, this file also provides the entry point of a libFuzzer binary.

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

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runNetworkFileInput (const std::uint8_t* data, std::size_t size)
{
    juce::ValueTree tree;

    if (vantra::NetworkFile::readData (data, size, tree).wasOk())
        NetworkFileFuzzing::runNetwork (tree);

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_NETWORK_FILE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runNetworkFileInput (data, size);
}
#endif
