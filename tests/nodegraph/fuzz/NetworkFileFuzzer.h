#pragma once

#include "NetworkFileRender.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

/** What one input of the network-file fuzz target gave. */
struct NetworkFileOutcome
{
    /** True when the bytes passed vantra::NetworkFile; else readError says why. */
    bool loaded = false;
    juce::String readError;

    /** The report of quillmere-network's check over the loaded network. */
    quillmere::network::NetworkFileRender::CheckReport check;

    /** A refused input has a one-line error; a loaded one a check report that names the
        network and becomes one line of JSON with its errors.
    */
    bool keepsTheRules() const;
};

/** Reads the bytes as a network file, builds, prepares and processes the network and checks
    it as quillmere-network does (see NetworkFileFuzzer.cpp).
*/
NetworkFileOutcome runNetworkFileInput (const std::uint8_t* data, std::size_t size);

} // namespace kobu::fuzz
