#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace vantra::jdsp::base
{

/** Holds one processor of JUCE's DSP module per voice and decides which of them an operation
    reaches: the common part of every node of the "jdsp" family.

    T is a JUCE processor class (prepare (ProcessSpec), reset(), process (context)); NumVoices
    is 1 (a node of a monophonic network) or 256 (one processor per voice of a polyphonic
    network). The processors live inline in the wrapper, so nothing is allocated per voice or
    per block.

    Which voice an operation reaches follows the voice index that the network keeps for the
    node (PrepareSpecs::voiceIndex; -1 while no particular voice renders):

    - prepare and reset: no index or -1 reaches every voice, from voice 0 upwards; any other
      index the voice max (index, 0);
    - processing: the current object when one is set, else the voice max (index, 0), so that
      processing outside a voice uses voice 0; it never reaches more than one processor;
    - parameter changes (forEachParameterTarget): without an index only voice 0; with the
      all-voices flag set, or on the handler's all-voices thread while it is enabled, every
      voice; else the current object, or the processor of the voice max (index, 0): a change
      made on any other thread while no voice renders (-1) reaches voice 0, the processor that
      processing outside a voice uses.

    An index outside the voices counts as voice 0.

    Threads: prepare belongs to the thread that prepares the network while the audio thread is
    kept out; reset, processing and parameter changes never allocate. The wrapper takes no lock;
    what a parameter change does to a processor while another thread processes it is the
    node's own concern.
*/
template <typename T, int NumVoices>
class jwrapper
{
public:
    static_assert (NumVoices == 1 || NumVoices == 256, "a jdsp node has one or 256 voices");

    static constexpr bool isPolyphonic()        { return NumVoices > 1; }

    jwrapper() = default;
    virtual ~jwrapper() = default;

    /** Stores the voice index of the specs and prepares the selected processors. */
    virtual void prepare (PrepareSpecs specs)
    {
        voiceIndex = specs.voiceIndex;

        const auto spec = toProcessSpec (specs);
        forEachPrepareTarget ([&spec] (T& obj) { obj.prepare (spec); });
    }

    /** Appends the node's parameter descriptions. */
    virtual void createParameters (juce::Array<parameter::Definition>& list) = 0;

    void reset() noexcept
    {
        forEachPrepareTarget ([] (T& obj) { obj.reset(); });
    }

    /** The selected processor processes the block in place. */
    void process (ProcessData& data) noexcept
    {
        processChannels (getProcessTarget(), data.channels, data.numChannels, data.numSamples);
    }

    /** A frame is processed as a block of one sample. */
    template <size_t C>
    void processFrame (std::array<float, C>& frame) noexcept
    {
        float* channels[C];

        for (size_t c = 0; c < C; ++c)
            channels[c] = frame.data() + c;

        processChannels (getProcessTarget(), channels, (int) C, 1);
    }

    //==============================================================================
    /** The processor of a voice (no bounds check beyond the voice count). */
    T& getObject (int voice = 0) noexcept                  { return objects[(size_t) voice]; }

    /** When set, processing and parameter changes use this processor whatever the voice index
        says. Null clears it.
    */
    void setCurrentObject (T* obj) noexcept                 { currentObject = obj; }

    /** When set, parameter changes reach every voice. */
    void setAllVoices (bool shouldReachAll) noexcept        { allVoices = shouldReachAll; }

    /** The voice index most recently read from the network (-1 before any). */
    int getLastVoiceIndex() const noexcept                  { return lastVoiceIndex.load (std::memory_order_relaxed); }

    static juce::dsp::ProcessSpec toProcessSpec (const PrepareSpecs& specs) noexcept
    {
        return { specs.sampleRate, (juce::uint32) juce::jmax (0, specs.blockSize),
                 (juce::uint32) juce::jmax (0, specs.numChannels) };
    }

protected:
    /** Runs the processor over the channels in place (replacing, never bypassed). */
    static void processChannels (T& obj, float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels <= 0 || numSamples <= 0)
            return;

        juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
        juce::dsp::ProcessContextReplacing<float> context (block);
        obj.process (context);
    }

    /** Reads the voice index (-1 without one) and remembers it. */
    int readVoiceIndex() noexcept
    {
        const auto index = voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;
        lastVoiceIndex.store (index, std::memory_order_relaxed);
        return index;
    }

    bool hasVoiceIndex() const noexcept                     { return voiceIndex != nullptr; }

    static int toVoice (int index) noexcept
    {
        return juce::isPositiveAndBelow (index, NumVoices) ? index : 0;
    }

    int indexOf (const T& obj) const noexcept               { return (int) (&obj - objects.data()); }

    /** The processors that prepare and reset reach. */
    template <typename F>
    void forEachPrepareTarget (F&& f)
    {
        if constexpr (NumVoices == 1)
        {
            f (objects[0]);
        }
        else
        {
            const auto index = readVoiceIndex();

            if (index == -1)
            {
                for (auto& o : objects)
                    f (o);
            }
            else
            {
                f (objects[(size_t) toVoice (index)]);
            }
        }
    }

    /** The processors that a parameter change reaches. */
    template <typename F>
    void forEachParameterTarget (F&& f)
    {
        if constexpr (NumVoices == 1)
        {
            f (objects[0]);
        }
        else
        {
            if (! hasVoiceIndex())
            {
                f (objects[0]);
                return;
            }

            if (allVoices || voiceIndex->isAllVoicesCall())
            {
                for (auto& o : objects)
                    f (o);
            }
            else if (currentObject != nullptr)
            {
                f (*currentObject);
            }
            else
            {
                f (objects[(size_t) toVoice (readVoiceIndex())]);
            }
        }
    }

    /** The one processor that processing uses. */
    T& getProcessTarget() noexcept
    {
        if constexpr (NumVoices == 1)
        {
            return objects[0];
        }
        else
        {
            if (currentObject != nullptr)
                return *currentObject;

            return objects[(size_t) toVoice (readVoiceIndex())];
        }
    }

    const brel::Types::PolyHandler* voiceIndex = nullptr;
    std::atomic<int> lastVoiceIndex { -1 };    // parameter changes may read it on another thread
    T* currentObject = nullptr;
    bool allVoices = false;
    std::array<T, (size_t) NumVoices> objects;

private:
    JUCE_DECLARE_NON_COPYABLE (jwrapper)
};

} // namespace vantra::jdsp::base
