// The compression wrapper against JUCE's own zlib streams, on a module-tree-like value tree.

#include "resources/zstd/ZCompressor.h"

#include <benchmark/benchmark.h>

namespace
{

juce::ValueTree createModuleLikeTree (int numModules)
{
    juce::ValueTree root ("Processor");
    root.setProperty ("Type", "SynthChain", nullptr);
    juce::ValueTree children ("ChildProcessors");

    for (int i = 0; i < numModules; ++i)
    {
        juce::ValueTree module ("Processor");
        module.setProperty ("Type", "SimpleGain", nullptr);
        module.setProperty ("ID", "Gain " + juce::String (i), nullptr);
        module.setProperty ("Bypassed", false, nullptr);
        module.setProperty ("Gain", -6.0 + i * 0.01, nullptr);
        module.setProperty ("Delay", 0.0, nullptr);
        module.setProperty ("Width", 100.0, nullptr);
        children.appendChild (module, nullptr);
    }

    root.appendChild (children, nullptr);
    return root;
}

// Writes the tree in JUCE's binary form, so zstd and zlib are given the same bytes.
juce::MemoryBlock toBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

void BM_ZstdCompressTree (benchmark::State& state)
{
    auto block = toBlock (createModuleLikeTree ((int) state.range (0)));
    // Created once and used for every pass, so its construction is not timed.
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.compressBlock (block));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

void BM_ZstdExpandTree (benchmark::State& state)
{
    auto block = toBlock (createModuleLikeTree ((int) state.range (0)));
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    auto frame = compressor.compressBlock (block);
    // Uncompressed over compressed size: 1000 bytes packed into 100 give 10. The zlib benchmark
    // uses the same direction.
    state.counters["ratio"] = (double) block.getSize() / (double) frame.getSize();

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.expandBlock (frame));

    // Counts the uncompressed bytes, here as in the compressing benchmarks, so that the
    // throughputs can be compared.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

// Reference: JUCE's zlib streams at their best compression.
void BM_ZlibCompressTree (benchmark::State& state)
{
    auto block = toBlock (createModuleLikeTree ((int) state.range (0)));

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        {
            // The extra scope ends the zipper before the output is used: its destructor writes the
            // rest of the compressed data. Level 9 is zlib's strongest.
            juce::GZIPCompressorOutputStream zipper (out, 9);
            zipper.write (block.getData(), block.getSize());
        }
        benchmark::DoNotOptimize (out.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

void BM_ZlibExpandTree (benchmark::State& state)
{
    auto block = toBlock (createModuleLikeTree ((int) state.range (0)));
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipper (out, 9);
        zipper.write (block.getData(), block.getSize());
    }
    auto compressed = out.getMemoryBlock();
    state.counters["ratio"] = (double) block.getSize() / (double) compressed.getSize();

    for (auto _ : state)
    {
        // Reads "compressed" in place. The streams are made anew in each pass because one pass
        // reads them to their end.
        juce::MemoryInputStream in (compressed, false);
        juce::GZIPDecompressorInputStream unzipper (in);
        juce::MemoryBlock result;
        unzipper.readIntoMemoryBlock (result);
        benchmark::DoNotOptimize (result.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

} // namespace

// The arguments are numbers of modules, a small tree and a larger one, the same for all four
// benchmarks.
BENCHMARK (BM_ZstdCompressTree)->Arg (10)->Arg (200);
BENCHMARK (BM_ZlibCompressTree)->Arg (10)->Arg (200);
BENCHMARK (BM_ZstdExpandTree)->Arg (10)->Arg (200);
BENCHMARK (BM_ZlibExpandTree)->Arg (10)->Arg (200);
