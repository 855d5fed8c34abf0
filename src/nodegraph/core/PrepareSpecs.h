#pragma once

#include "nodegraph/core/PolyHandler.h"

namespace brel::Types { class DllBoundaryTempoSyncer; }

namespace vantra
{

/** What a node is prepared with: the sample rate, the largest block it will be given, its
    channel count, in a polyphonic network the handler that names the voice being rendered
    (voiceIndex, null in a single-voice network: a node reads its voice there with
    PolyHandler::getVoiceIndex(), so that a parameter change from another thread reaches every
    voice), the tempo source of the network (null outside a network), and the voice handler of
    a polyphonic host, through which a node ends the voice being rendered (null elsewhere).
*/
struct PrepareSpecs
{
    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 0;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    brel::Types::DllBoundaryTempoSyncer* tempoSyncer = nullptr;
    brel::Types::PolyHandler* voiceHandler = nullptr;

    PrepareSpecs withBlockSize (int newBlockSize) const noexcept    { auto s = *this; s.blockSize = newBlockSize; return s; }
    PrepareSpecs withNumChannels (int newNumChannels) const noexcept { auto s = *this; s.numChannels = newNumChannels; return s; }
};

} // namespace vantra
