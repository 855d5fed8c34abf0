#pragma once

#include "complexdata/EventSample.h"

#include <algorithm>
#include <array>

namespace vantra::core
{

/** Reads the sample data of an audio-file slot: the lookup state that the file, stretch and
    granular players share. Every function here is for the audio thread: no lock, no heap.
*/
struct SampleReader
{
    /** Linear interpolation of a channel at x in [0, 1] of its length (clamped at both ends),
        as the "Signal in" mode reads it.
    */
    static float readNormalised (const brel::EventSample::Channel& c, float x) noexcept
    {
        if (c.isEmpty())
            return 0.0f;

        const auto n = c.numSamples;
        const float q = (float) n * x;
        const int i = (int) q;
        const float frac = q - (float) i;
        const int last = n < 2 ? 0 : n - 1;
        const auto a = c[std::clamp (i, 0, last)];
        const auto b = c[i < -1 ? 0 : std::clamp (i + 1, 0, last)];
        return a + frac * (b - a);
    }

    /** The index of k in a buffer that loops from loopStart over loopLength samples (the whole
        channel when 0); before the loop start the buffer is read straight. Always inside the
        channel.
    */
    static int loopIndex (int k, int loopStart, int loopLength, int numSamples) noexcept
    {
        if (k < loopStart)
            return std::clamp (k, 0, numSamples - 1);

        const int n = loopLength != 0 ? loopLength : std::max (1, numSamples);
        int m = (k - loopStart) % n;

        if (m < 0)
            m += n;

        return std::min (loopStart + m, numSamples - 1);
    }

    /** The looped, interpolated read of both channels at position p (0 for an empty sample). */
    static std::array<float, 2> readLooped (const brel::EventSample& s, double p) noexcept
    {
        if (s.left.isEmpty())
            return { 0.0f, 0.0f };

        const int i = (int) p;
        const auto f = (float) (p - (double) i);
        const int loopLength = s.loopEnd > s.loopStart ? s.loopEnd - s.loopStart : 0;

        auto read = [&] (const brel::EventSample::Channel& c)
        {
            if (c.isEmpty())
                return 0.0f;

            const double a = c[loopIndex (i, s.loopStart, loopLength, c.numSamples)];
            const double b = c[loopIndex (i + 1, s.loopStart, loopLength, c.numSamples)];
            return (float) (a + (double) f * (b - a));
        };

        return { read (s.left), read (s.right) };
    }

    /** The position shown in the editor for a play position u in a looped sample. */
    static double loopedDisplayIndex (const brel::EventSample& s, double position) noexcept
    {
        const int u = (int) position;

        if (u < s.loopStart)
            return (double) std::max (u, 0);

        const int m = s.loopEnd > s.loopStart ? s.loopEnd - s.loopStart : std::max (1, s.left.numSamples);
        int r = (u - s.loopStart) % m;

        if (r < 0)
            r += m;

        return (double) (s.loopStart + r);
    }

    /** The voice a call belongs to: the handler's index, 0 without a handler or outside a
        voice, capped at maxVoices - 1.
    */
    static int getVoice (const brel::Types::PolyHandler* voiceIndex, int maxVoices) noexcept
    {
        const int v = voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : 0;
        return std::clamp (v, 0, maxVoices - 1);
    }
};

} // namespace vantra::core
