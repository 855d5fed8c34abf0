#pragma once

// A voice resetter for the tests of the voice nodes: it keeps the first resets it gets (and
// counts all of them) without allocating, and reports a settable number of active voices.

#include "nodegraph/core/VoiceResetter.h"

#include <array>

namespace vantra::envelope_tests
{

struct RecordingResetter : public brel::Types::VoiceResetter
{
    struct Reset { bool allVoices = false; int voice = 0; };

    void onVoiceReset (bool allVoices, int voiceIndex) override
    {
        if (numResets < (int) resets.size())
            resets[(size_t) numResets] = { allVoices, voiceIndex };

        ++numResets;
    }

    int getNumActiveVoices() const override     { return numActive; }

    void clear() noexcept                       { numResets = 0; }

    std::array<Reset, 16> resets {};
    int numResets = 0;
    int numActive = 0;
};

} // namespace vantra::envelope_tests
