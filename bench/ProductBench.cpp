// The product as a host meets it, without a host.
//
// BM_ProductAudioCallback: the product under full load, as a host meets it: ten seconds of
// blocks of 512 samples at 48 kHz, one block per block's real time, through the processBlock()
// of an instance made from the product's embedded data, with the nine networks that its
// interface script loads into the nine effect slots all switched on, and the sampler playing
// the demo set with 256 voices sounding (six notes a block on 16 channels, so that the voices
// stay full). Its counters: "block_share" (the mean time of a block as a share of the block's
// own length: 0.01 = 1% of the real time), "worst_block_share", "voices" (the fewest voices
// sounding in a block after the first second), "lateBuffers" and "allocations" (after the
// first second). The blocks take turns: as the product plays them (the sampler's voices that no
// event concerns render the block in one run) and with every voice rendered once per span
// between the block's events, the way to compare with, timed apart on the same instance and
// voices ("per_span_block_share", "ratio" of the two). After them, "back_to_back_block_share":
// two seconds of the same blocks as the product plays them, without a pause between them, so
// that each finds the caches as the block before left them: the engine's own work, without the
// refill that follows a host's sleep between its callbacks (its allocations count too).
//
// BM_ProductAudioCallbackChords: one block through the same instance as it starts (the slots'
// networks loaded, the gate's slot off, 64 voices), playing chords that start and end inside the
// block, as fast as the blocks go. Beside it, BM_EmptyChainAudioCallback: the same host block
// through an empty root chain. Their "block_share" is the figure every module added to the tree
// is measured by.
//
// BM_InterfaceScriptCompile: one compile of the product's interface script.
//
// BM_ProductEditorBesideGenericEditor: the product's editor opened and painted once, beside
// JUCE's generic editor over the same 55 host parameters (the "ratio" is ours over JUCE's).
//
// BM_ProductInstanceCreation: an instance created from the embedded data and destroyed again,
// with the time of each step of the creation (as createPluginFromSource() takes them) and the
// heap that the instance holds. The first instance of the process is measured apart from the
// later ones ("first_..." counters), since what the instances share is made by the first: run
// it alone (--benchmark_filter=ProductInstanceCreation) for the first instance of a process.
// The interface's steps: the embedded typefaces (made once per process, so only the first
// instance pays) and the editor, created and painted once into an image as a host window's
// first paint would. They need a display (run it under xvfb-run without one).

#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/embedded/EmbeddedData.h"
#include "resources/zstd/ZCompressor.h"
#include "core/modules/ProcessorHelpers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "streaming/loader/SampleLoader.h"
#include "streaming/loader/PreloadBufferCache.h"

#include "DemoSet.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

// JUCE's own message pump: public inside JUCE's library but not declared in a header (the
// modal dispatch loop that would wrap it is switched off in this build).
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::productBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = (double) blockSize / sampleRate;

/** Host MIDI of one block: three-note chords started and ended within the block. */
juce::MidiBuffer makeHostMidi (int block)
{
    juce::MidiBuffer midi;

    for (int chord = 0; chord < 4; ++chord)
    {
        const int root = 48 + (block * 5 + chord * 7) % 24;
        const int start = chord * 128;

        for (int n : { 0, 4, 7 })
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, root + n, (juce::uint8) 100), start);
            midi.addEvent (juce::MidiMessage::noteOff (1, root + n), start + 96);
        }
    }

    return midi;
}

/** Times one host block through `callback` (buffer, MIDI) per iteration, the host MIDI of eight
    blocks refilled outside the timing, and reports the allocations and the share of a block's
    real time. The first block runs untimed: it registers the thread and settles what is set up once.
*/
template <typename Callback>
void timeHostBlocks (benchmark::State& state, Callback&& callback)
{
    std::vector<juce::MidiBuffer> hostMidi;

    for (int b = 0; b < 8; ++b)
        hostMidi.push_back (makeHostMidi (b));

    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    juce::AudioBuffer<float> buffer (2, blockSize);

    midi.addEvents (hostMidi[0], 0, -1, 0);
    callback (buffer, midi);

    size_t index = 1;
    int allocations = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        midi.clear();
        midi.addEvents (hostMidi[index], 0, -1, 0);
        buffer.clear();
        index = (index + 1) % hostMidi.size();
        state.ResumeTiming();

        test::ScopedAllocationCounter counter;
        callback (buffer, midi);
        allocations += counter.getCount();

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["allocations"] = allocations;
    state.counters["block_share"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProductAudioCallbackChords (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());
    auto& processor = *instance;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    timeHostBlocks (state, [&processor] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        processor.processBlock (buffer, midi);
    });

    processor.releaseResources();
}

//==============================================================================
/** Delivers the messages that wait on this (the message) thread. */
void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

constexpr int numFullVoices = 256;
constexpr int numSlots = 9;
constexpr int notesPerBlock = 6;        // 6 notes x 47 blocks of a demo sample: the voices stay full
constexpr int numNoteChannels = 16;     // notes on channels of their own never stop each other

/** The host MIDI of the n-th block under full load: keys over the whole set, both velocity
    layers in turn, each note on a channel of its own among 16.
*/
juce::MidiBuffer makeFullLoadMidi (int block)
{
    juce::MidiBuffer midi;

    for (int i = 0; i < notesPerBlock; ++i)
    {
        const int n = block * notesPerBlock + i;
        const int key = 24 + (n * 7) % 73;
        const auto velocity = (juce::uint8) ((n % 2) == 0 ? 50 : 110);
        midi.addEvent (juce::MidiMessage::noteOn (1 + n % numNoteChannels, key, velocity), i * (blockSize / notesPerBlock));
    }

    return midi;
}

/** The effect slots of the product with a network loaded. */
juce::Array<HardcodedMasterFX*> findLoadedSlots (MainController& mc)
{
    juce::Array<HardcodedMasterFX*> slots;

    for (int slot = 1; slot <= numSlots; ++slot)
        if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Effect Slot " + juce::String (slot))))
            if (fx->hasLoadedNetwork())
                slots.add (fx);

    return slots;
}

void BM_ProductAudioCallback (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());
    auto* mc = dynamic_cast<MainController*> (instance.get());
    auto* sampler = mc != nullptr ? dynamic_cast<ModulatorSampler*> (ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), "Sampler"))
                                  : nullptr;

    if (sampler == nullptr)
    {
        state.SkipWithError ("the product has no sampler");
        return;
    }

    auto& processor = *instance;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The "Max Voices" setting at 256 voices (its default, 128, halves the voice limits).
    mc->setVoiceAmountMultiplier (1);

    sampler->setAttribute (ModulatorSampler::VoiceAmount, (float) numFullVoices, dispatch::dispatchSync);
    sampler->setAttribute (ModulatorSynth::VoiceLimit, (float) numFullVoices, dispatch::dispatchSync);
    mc->getMainSynthChain()->setAttribute (ModulatorSynth::VoiceLimit, (float) numFullVoices, dispatch::dispatchSync);

    for (auto* slot : findLoadedSlots (*mc))
        slot->setBypassed (false, dispatch::dispatchSync);

    // The voices are rebuilt, the sample map loaded and the networks prepared behind jobs and
    // messages: silent blocks run while the message loop delivers them.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);

    const auto isReady = [&]
    {
        return sampler->getNumVoices() == numFullVoices && sampler->getNumSamplerSounds() == quillmere::demo::DemoSet::numSamples
                && findLoadedSlots (*mc).size() == numSlots && ! processor.isSuspended();
    };

    for (int attempt = 0; attempt < 1000 && ! isReady(); ++attempt)
    {
        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    if (! isReady())
    {
        state.SkipWithError ("the product did not get its 256 voices, the demo set and its nine networks");
        return;
    }

    const auto slots = findLoadedSlots (*mc);

    for (auto* slot : slots)
        if (slot->isBypassed())
        {
            state.SkipWithError ("an effect slot stayed off");
            return;
        }

    const double seconds = (double) state.range (0);
    const int numBlocks = (int) (seconds * sampleRate / blockSize);
    const int firstCountedBlock = (int) (sampleRate / blockSize) + 1;

    // The host MIDI of every block, made before the loop: making it allocates.
    std::vector<juce::MidiBuffer> hostMidi ((size_t) numBlocks);

    for (int b = 0; b < numBlocks; ++b)
        hostMidi[(size_t) b] = makeFullLoadMidi (b);

    using Clock = std::chrono::steady_clock;
    const auto blockTime = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
    Clock::duration total {}, worst {}, perSpanTotal {};
    int64_t allocations = 0, countedBlocks = 0, perSpanBlocks = 0;
    int fewestVoices = numFullVoices;
    bool sounded = false;
    const auto lateBefore = SampleLoader::getNumLateBuffers();

    // One host block with the MIDI of the given block: its time, and the allocations it made.
    const auto playBlock = [&] (int block, int& count)
    {
        buffer.clear();
        midi.clear();
        midi.addEvents (hostMidi[(size_t) (block % numBlocks)], 0, -1, 0);

        test::ScopedAllocationCounter counter;
        const auto t0 = Clock::now();
        processor.processBlock (buffer, midi);
        const auto taken = Clock::now() - t0;
        count = counter.getCount();
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[blockSize - 1]);
        return taken;
    };

    for (auto _ : state)
    {
        const auto start = Clock::now();

        for (int block = 0; block < numBlocks; ++block)
        {
            const bool perSpan = (block % 2) == 0;
            sampler->setRendersVoicesAcrossEvents (! perSpan);

            int count = 0;
            const auto taken = playBlock (block, count);

            // The first second fills the voices and may size what the blocks need.
            if (block >= firstCountedBlock && perSpan)
            {
                perSpanTotal += taken;
                ++perSpanBlocks;
                allocations += count;
            }
            else if (block >= firstCountedBlock)
            {
                total += taken;
                worst = juce::jmax (worst, taken);
                allocations += count;
                ++countedBlocks;
                fewestVoices = juce::jmin (fewestVoices, sampler->getNumActiveVoices());
            }

            sounded = sounded || buffer.getMagnitude (0, blockSize) > 0.0f;

            // A host calls once per block's real time; the streaming thread fills the voices between.
            deliverPendingMessages();
            std::this_thread::sleep_until (start + blockTime * (block + 1));
        }
    }

    const auto lateAfter = SampleLoader::getNumLateBuffers();

    // The same blocks again, back to back: what the blocks take while the caches and the
    // processor's state stay warm from the block before, which a host's sleep between its
    // callbacks does not leave them.
    const int numBackToBack = (int) (2.0 * sampleRate / blockSize);
    Clock::duration backToBackTotal {};
    sampler->setRendersVoicesAcrossEvents (true);

    for (int block = 0; block < numBackToBack; ++block)
    {
        int count = 0;
        backToBackTotal += playBlock (block, count);
        allocations += count;
    }

    processor.releaseResources();

    if (! sounded)
    {
        state.SkipWithError ("the product stayed silent");
        return;
    }

    const auto share = [] (Clock::duration d) { return std::chrono::duration<double> (d).count() / blockSeconds; };
    const auto n = (double) juce::jmax ((int64_t) 1, countedBlocks);

    state.counters["block_share"] = share (total) / n;
    state.counters["worst_block_share"] = share (worst);
    state.counters["block_us"] = std::chrono::duration<double, std::micro> (total).count() / n;
    const double perSpanShare = share (perSpanTotal) / (double) juce::jmax ((int64_t) 1, perSpanBlocks);
    state.counters["per_span_block_share"] = perSpanShare;
    state.counters["ratio"] = perSpanShare > 0.0 ? (share (total) / n) / perSpanShare : 0.0;
    state.counters["voices"] = fewestVoices;
    state.counters["slots"] = slots.size();
    state.counters["back_to_back_block_share"] = share (backToBackTotal) / (double) juce::jmax (1, numBackToBack);
    state.counters["lateBuffers"] = (double) (lateAfter - lateBefore);
    state.counters["allocations"] = (double) allocations;
}

void BM_EmptyChainAudioCallback (benchmark::State& state)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.setMainSynthChain (&root);
    mc.prepareToPlay (sampleRate, blockSize);

    timeHostBlocks (state, [&mc] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    });

    mc.setMainSynthChain (nullptr);
}

//==============================================================================
/** The heap in use, in bytes (0 where the C library does not say). */
double heapInUse()
{
   #if defined (__GLIBC__)
    return (double) mallinfo2().uordblks;
   #else
    return 0.0;
   #endif
}

/** The times of the steps of one creation, in milliseconds, and the heap the instance holds. */
struct CreationSteps
{
    double moduleTreeData = 0, pools = 0, externalFiles = 0, processor = 0, settings = 0;
    double fonts = 0, editor = 0, firstPaint = 0, total = 0;
    double heapBytes = 0;
};

/** Creates an instance as createPluginFromSource() does, step by step, and destroys it. */
CreationSteps createAndDestroy()
{
    using Item = EmbeddedData::Item;
    using Clock = std::chrono::steady_clock;

    CreationSteps steps;
    const auto source = PluginCreationSource::fromEmbeddedData();
    const double heapBefore = heapInUse();
    auto last = Clock::now();
    const auto first = last;

    auto lap = [&last] (double& into)
    {
        const auto now = Clock::now();
        into = std::chrono::duration<double, std::milli> (now - last).count();
        last = now;
    };

    auto presetTree = expandModuleTree (source);
    lap (steps.moduleTreeData);

    auto imagePool     = source.getItem (Item::imagePool).createInputStream();
    auto audioFilePool = source.getItem (Item::audioFilePool).createInputStream();
    auto sampleMapPool = source.getItem (Item::sampleMapPool).createInputStream();
    auto midiFilePool  = source.getItem (Item::midiFilePool).createInputStream();
    lap (steps.pools);

    auto externalFiles = expandExternalFiles (source);
    lap (steps.externalFiles);

    // Before the processor, which asks for them too: the first instance pays for making them here.
    for (int face = 0; face < (int) StaticTypefaces::Face::numFaces; ++face)
        benchmark::DoNotOptimize (StaticTypefaces::get ((StaticTypefaces::Face) face));
    lap (steps.fonts);

    auto processor = std::make_unique<FrontendProcessor> (presetTree, imagePool.release(), audioFilePool.release(),
                                                          sampleMapPool.release(), midiFilePool.release(), &externalFiles);
    lap (steps.processor);

    source.restoreSettings (processor.get(), true);
    lap (steps.settings);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    lap (steps.editor);

    if (editor != nullptr)
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));
    lap (steps.firstPaint);

    steps.total = std::chrono::duration<double, std::milli> (last - first).count();
    steps.heapBytes = heapInUse() - heapBefore;

    editor.reset();
    processor.reset();
    return steps;
}

/** The creations of a run; with `besideAnother`, one more instance of the product stays open
    meanwhile, as in a host project of several instances (they share what the process keeps of
    an open instance, such as the sample map's preloads).
*/
void runInstanceCreations (benchmark::State& state, bool besideAnother)
{
    // The first instance of the process, before any other.
    static const CreationSteps firstSteps = createAndDestroy();

    std::unique_ptr<juce::AudioProcessor> openInstance (besideAnother ? createPluginFromEmbeddedData() : nullptr);

    CreationSteps sum;
    int64_t n = 0;

    for (auto _ : state)
    {
        const auto s = createAndDestroy();
        sum.moduleTreeData += s.moduleTreeData;
        sum.pools += s.pools;
        sum.externalFiles += s.externalFiles;
        sum.processor += s.processor;
        sum.settings += s.settings;
        sum.fonts += s.fonts;
        sum.editor += s.editor;
        sum.firstPaint += s.firstPaint;
        sum.total += s.total;
        sum.heapBytes += s.heapBytes;
        ++n;
    }

    const auto average = [n] (double v) { return n > 0 ? v / (double) n : 0.0; };

    state.counters["first_tree_data_ms"] = firstSteps.moduleTreeData;
    state.counters["first_pools_ms"] = firstSteps.pools;
    state.counters["first_external_files_ms"] = firstSteps.externalFiles;
    state.counters["first_module_tree_ms"] = firstSteps.processor;
    state.counters["first_settings_ms"] = firstSteps.settings;
    state.counters["first_fonts_ms"] = firstSteps.fonts;
    state.counters["first_editor_ms"] = firstSteps.editor;
    state.counters["first_paint_ms"] = firstSteps.firstPaint;
    state.counters["first_total_ms"] = firstSteps.total;
    state.counters["first_heap_MB"] = firstSteps.heapBytes / 1.0e6;
    state.counters["tree_data_ms"] = average (sum.moduleTreeData);
    state.counters["pools_ms"] = average (sum.pools);
    state.counters["external_files_ms"] = average (sum.externalFiles);
    state.counters["module_tree_ms"] = average (sum.processor);
    state.counters["settings_ms"] = average (sum.settings);
    state.counters["fonts_ms"] = average (sum.fonts);
    state.counters["editor_ms"] = average (sum.editor);
    state.counters["paint_ms"] = average (sum.firstPaint);
    state.counters["total_ms"] = average (sum.total);
    state.counters["heap_MB"] = average (sum.heapBytes) / 1.0e6;
    state.counters["preloads_held"] = PreloadBufferCache::getInstance().getNumHeldBuffers();
}

void BM_ProductInstanceCreation (benchmark::State& state)            { runInstanceCreations (state, false); }
void BM_ProductInstanceCreationBesideAnother (benchmark::State& state) { runInstanceCreations (state, true); }

/** The compile of the product's interface script (the embedded "Interface.js" of an instance
    made from the embedded data), with no audio running: it runs at once on this thread.
*/
void BM_InterfaceScriptCompile (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (dynamic_cast<MainController*> (instance.get()));

    if (interface == nullptr)
    {
        state.SkipWithError ("the product has no interface script");
        return;
    }

    bool ok = true;

    for (auto _ : state)
        interface->compileScript ([&ok] (const JavascriptProcessor::SnippetResult& r) { ok = ok && r.r.wasOk(); });

    if (! ok)
        state.SkipWithError ("the interface script failed to compile");
}

/** Opening the product's editor (made, laid out and painted once, as a host window's first
    paint is), beside a juce::GenericAudioProcessorEditor over the same 55 host parameters.
    Needs a display (run it under xvfb-run without one).
*/
void BM_ProductEditorBesideGenericEditor (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());

    if (instance == nullptr || instance->getParameters().size() != 55)
    {
        state.SkipWithError ("the product has not its 55 host parameters");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};

    const auto open = [] (juce::AudioProcessorEditor* editor)
    {
        if (editor != nullptr)
            benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));

        delete editor;
    };

    for (auto _ : state)
    {
        const auto start = Clock::now();
        open (instance->createEditor());
        const auto middle = Clock::now();
        open (new juce::GenericAudioProcessorEditor (*instance));
        const auto end = Clock::now();

        ours += middle - start;
        theirs += end - middle;
    }

    const auto n = (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    state.counters["oursMs"] = std::chrono::duration<double, std::milli> (ours).count() / n;
    state.counters["besideMs"] = std::chrono::duration<double, std::milli> (theirs).count() / n;
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
}

} // namespace kobu::productBench

BENCHMARK (kobu::productBench::BM_ProductEditorBesideGenericEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (kobu::productBench::BM_InterfaceScriptCompile)->Unit (benchmark::kMillisecond);
BENCHMARK (kobu::productBench::BM_ProductAudioCallback)->Arg (10)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (kobu::productBench::BM_ProductAudioCallbackChords)->Unit (benchmark::kMicrosecond);
BENCHMARK (kobu::productBench::BM_EmptyChainAudioCallback)->Unit (benchmark::kMicrosecond);
BENCHMARK (kobu::productBench::BM_ProductInstanceCreation)->Unit (benchmark::kMillisecond);
BENCHMARK (kobu::productBench::BM_ProductInstanceCreationBesideAnother)->Unit (benchmark::kMillisecond);
