// What a display tick costs the message thread now that every ring reads itself into its read
// buffer at each tick in which it was written, whether a display shows it or not.
//
// BM_RingReadsItselfAtATick: one tick of one ring (its own read: the copy in time order, the
// clean-up of non-finite values and the property object's transform), for the plain buffer (two
// channels, up to the longest ring of 131072 samples) and the spectrum's property object (one
// channel of up to 32768 samples, whose transform, an FFT, runs while the ring is shared).
//
// BM_ProductRingsAtATick: one tick of every ring of an instance made from the product's
// embedded data, after its interface script has loaded its nine networks ("networks"), the
// effect slots are switched on and a few blocks of chords have written the rings. Its counters:
// "rings" (the display buffers of the module tree: its modules', its networks' and its AHDSR
// envelopes'), "samples" (their samples, every channel counted) and "longest" (the longest
// ring's length).

#include "complexdata/ExternalDataHolder.h"
#include "complexdata/SimpleRingBuffer.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/AhdsrEnvelope.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "plugin/FrontendProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::ringDisplayTickBench
{

using EventType = ComplexDataUIUpdaterBase::EventType;

/** What the pooled timer's tick delivers to a ring that was written since the last one. */
void deliverTick (SimpleRingBuffer& ring)
{
    ring.sendEvent (EventType::DisplayIndex, (double) ring.getNumAvailable(), juce::sendNotificationSync, true);
}

void BM_RingReadsItselfAtATick (benchmark::State& state)
{
    const auto length = (int) state.range (0);
    const auto propertyIndex = (int) state.range (1);

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    SimpleRingBuffer::Ptr sharer (ring);     // a node's reference beside its holder's
    ring->updatePropertyObject (propertyIndex);
    ring->setRingBufferSize (2, length);
    const auto numChannels = ring->getNumChannels();

    if (ring->getRingBufferSize() != length || ring->getPropertyObject()->getClassIndex() != propertyIndex)
    {
        state.SkipWithError ("the ring does not take that shape");
        return;
    }

    std::vector<float> block (512, 0.25f);
    const float* channels[] = { block.data(), block.data() };

    for (auto _ : state)
    {
        state.PauseTiming();
        ring->write (channels, 2, 512);
        state.ResumeTiming();

        deliverTick (*ring);
        benchmark::DoNotOptimize (ring->getReadBuffer().getReadPointer (0));
    }

    state.counters["samples"] = (double) (numChannels * length);
}

//==============================================================================
void BM_ProductRingsAtATick (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());
    auto* mc = dynamic_cast<MainController*> (instance.get());

    if (mc == nullptr)
    {
        state.SkipWithError ("no instance");
        return;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    // The interface script loads the networks behind messages; the slots are switched on and
    // chords write the rings.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Array<HardcodedMasterFX*> slots;

    const auto findSlots = [mc, &slots]
    {
        slots.clearQuick();

        for (int slot = 1; slot <= 9; ++slot)
            if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), "Effect Slot " + juce::String (slot))))
                if (fx->hasLoadedNetwork())
                    slots.add (fx);

        return slots.size() == 9;
    };

    for (int b = 0; b < 1000 && ! findSlots(); ++b)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
    }

    for (auto* slot : slots)
        slot->setBypassed (false, dispatch::dispatchSync);

    for (int b = 0; b < 200; ++b)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::MidiBuffer midi;

        if (b % 8 == 0)
            for (int n : { 48, 52, 55 })
                midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);

        buffer.clear();
        instance->processBlock (buffer, midi);
    }

    ProcessorHelpers::ProcessorList processors;
    ProcessorHelpers::collectAllProcessors (processors, mc->getMainSynthChain());
    juce::ReferenceCountedArray<SimpleRingBuffer> rings;

    for (auto& p : processors)
    {
        if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (p.get()))
            for (int i = 0; i < holder->getNumDataObjects (brel::ExternalData::DataType::DisplayBuffer); ++i)
                if (auto* r = holder->getDisplayBuffer (i))
                    rings.addIfNotAlreadyThere (r);

        if (auto* envelope = dynamic_cast<AhdsrEnvelope*> (p.get()))
            if (auto* r = envelope->getDisplayBuffer())
                rings.addIfNotAlreadyThere (r);
    }

    int samples = 0, longest = 0;

    for (auto* r : rings)
    {
        samples += r->getNumChannels() * r->getRingBufferSize();
        longest = juce::jmax (longest, r->getRingBufferSize());
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        state.ResumeTiming();

        for (auto* r : rings)
            deliverTick (*r);
    }

    state.counters["rings"] = rings.size();
    state.counters["networks"] = slots.size();
    state.counters["samples"] = samples;
    state.counters["longest"] = longest;

    instance->releaseResources();
}

} // namespace kobu::ringDisplayTickBench

// The plain buffer (0, two channels) and the spectrum (3001, one channel of at most 32768).
BENCHMARK (kobu::ringDisplayTickBench::BM_RingReadsItselfAtATick)
    ->Unit (benchmark::kMicrosecond)
    ->Args ({ 8192, 0 })->Args ({ 65536, 0 })->Args ({ 131072, 0 })
    ->Args ({ 8192, 3001 })->Args ({ 32768, 3001 });

BENCHMARK (kobu::ringDisplayTickBench::BM_ProductRingsAtATick)->Unit (benchmark::kMicrosecond);
