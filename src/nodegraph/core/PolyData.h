#pragma once

#include "nodegraph/core/PrepareSpecs.h"

#include <array>

namespace vantra
{

/** The state of a node for each of NumVoices voices.

    In a single-voice node (NumVoices 1) it is one object. With more voices, get() gives the
    state of the voice being rendered (the voice index that prepare() was told about; the
    first voice while no voice renders), and forEach() visits every voice, which is how a
    parameter change outside a voice reaches all of them.
*/
template <typename T, int NumVoices>
class PolyData
{
public:
    static_assert (NumVoices >= 1, "a node has at least one voice");
    static constexpr bool isPolyphonic() noexcept   { return NumVoices > 1; }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        if constexpr (NumVoices > 1)
            voiceIndex = specs.voiceIndex;
    }

    T& get() noexcept
    {
        if constexpr (NumVoices > 1)
        {
            const int v = voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;
            return data[(size_t) (v >= 0 && v < NumVoices ? v : 0)];
        }
        else
        {
            return data[0];
        }
    }

    /** Calls f on every voice's state, or only on the rendered voice's while one renders. */
    template <typename F>
    void forEach (F&& f)
    {
        if constexpr (NumVoices > 1)
        {
            if (voiceIndex != nullptr && voiceIndex->getVoiceIndex() >= 0 && voiceIndex->getVoiceIndex() < NumVoices)
            {
                f (data[(size_t) voiceIndex->getVoiceIndex()]);
                return;
            }
        }

        for (auto& d : data)
            f (d);
    }

    T& operator[] (int voice) noexcept  { return data[(size_t) voice]; }
    const T& operator[] (int voice) const noexcept  { return data[(size_t) voice]; }

private:
    std::array<T, (size_t) NumVoices> data {};
    const brel::Types::PolyHandler* voiceIndex = nullptr;
};

} // namespace vantra
