// The mavo codec beside Debian's libFLAC on the same synthesized 16-bit stereo audio: decoding to
// float, encoding (modes 0 and 2), and the stream sizes against libFLAC at level 5 ("flac -5").
// The ratios appear as counters: DecodeSpeedVsFlac (mavo samples per second / libFLAC's) and
// SizeVsFlac5 (mavo bytes / FLAC bytes).

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

constexpr int benchSampleRate = 44100;
// Counted per channel: 1,323,000 samples, so the stereo material holds 2,646,000 values.
constexpr int benchNumSamples = 30 * benchSampleRate;

/** 16-bit stereo: two decaying partial-rich tones with a little noise, as a sampled instrument. */
const std::vector<std::vector<std::int16_t>>& benchAudio()
{
    // Synthesized once, on the first call; later calls return the same vectors.
    static const auto audio = []
    {
        std::vector<std::vector<std::int16_t>> channels (2, std::vector<std::int16_t> ((size_t) benchNumSamples));
        // The fixed seed gives the same noise in each run, which keeps the stream sizes comparable
        // between runs.
        juce::Random random (1234);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < benchNumSamples; ++i)
            {
                const double t = (double) i / benchSampleRate;
                // The envelope starts again every 3 seconds: it falls from 1.0 to about 0.027 (exp
                // (-3.6)) and then jumps back, like a note struck anew.
                const double envelope = std::exp (-(std::fmod (t, 3.0)) * 1.2);
                double v = 0.0;

                // Six partials from 220 Hz to 1320 Hz, each at 1/h of the first one's level. The
                // second channel is tuned 0.1 % higher (220.22 Hz), so the channels are alike but
                // not identical.
                for (int h = 1; h <= 6; ++h)
                    v += std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * h * (1.0 + 0.001 * ch) * t) / h;

                v = 0.45 * envelope * v + (random.nextDouble() - 0.5) * 0.002;
                // The noise adds at most about 33 steps either way. The limit is symmetric,
                // leaving out -32768, so that the division by 32767 in benchAudioAsFloat() stays
                // within -1.0 to 1.0.
                channels[(size_t) ch][(size_t) i] = (std::int16_t) juce::jlimit (-32767, 32767, (int) std::lrint (v * 32767.0));
            }

        return channels;
    }();

    return audio;
}

// Undoes the scaling of benchAudio(): 32767 becomes 1.0. Each call fills a new buffer, so the
// benchmarks call it ahead of their timed loops.
juce::AudioBuffer<float> benchAudioAsFloat()
{
    const auto& audio = benchAudio();
    juce::AudioBuffer<float> buffer (2, benchNumSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < benchNumSamples; ++i)
            buffer.setSample (ch, i, (float) audio[(size_t) ch][(size_t) i] / 32767.0f);

    return buffer;
}

juce::MemoryBlock encodeMavo (const juce::AudioBuffer<float>& buffer, std::uint8_t mode)
{
    juce::MemoryBlock bytes;
    mavo::KobuLosslessAudioFormat format;
    // The writer owns the memory stream, and the stream writes into "bytes"; false makes it start
    // at the beginning of the block instead of appending.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                            benchSampleRate, 2, 16, {}, 0));
    // The encoder settings are not part of juce::AudioFormatWriter, hence the cast. They are
    // chosen before the first sample is written.
    auto& mavoWriter = dynamic_cast<mavo::KobuLosslessAudioFormatWriter&> (*writer);
    mavoWriter.setEncoderSettings (mavo::EncoderSettings::writerPreset (mode));
    mavoWriter.preallocateMemory (buffer.getNumSamples(), 2);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // The writer has to go before "bytes" is returned: with it goes the memory stream, which trims
    // the block to the length really written.
    writer.reset();
    return bytes;
}

//==============================================================================
// libFLAC through its own C interface, in memory.

FLAC__StreamEncoderWriteStatus flacWrite (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                          uint32_t, uint32_t, void* clientData)
{
    // clientData is the stream encodeFlac() passes as the last argument of its init call.
    static_cast<juce::MemoryOutputStream*> (clientData)->write (buffer, bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

juce::MemoryBlock encodeFlac (unsigned int level)
{
    const auto& audio = benchAudio();
    juce::MemoryOutputStream out;
    auto* encoder = FLAC__stream_encoder_new();
    // libFLAC takes these settings only before the init call; afterwards the setters refuse them.
    FLAC__stream_encoder_set_channels (encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
    FLAC__stream_encoder_set_sample_rate (encoder, benchSampleRate);
    FLAC__stream_encoder_set_compression_level (encoder, level);
    // The null pointers are the seek, tell and metadata callbacks. Without seeking, the encoder
    // writes strictly forwards and does not return to complete the header at the start.
    FLAC__stream_encoder_init_stream (encoder, flacWrite, nullptr, nullptr, nullptr, &out);

    std::vector<FLAC__int32> interleaved (2 * 4096);

    // Feeds the audio in pieces of 4096 samples per channel: 322 full ones and a last one of 4088.
    for (int start = 0; start < benchNumSamples; start += 4096)
    {
        const int n = std::min (4096, benchNumSamples - start);

        // Sample i of channel ch lands at 2 * i + ch, which gives left 0, right 0, left 1, right 1
        // and so on.
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                interleaved[(size_t) (2 * i + ch)] = audio[(size_t) ch][(size_t) (start + i)];

        // The count is per channel, so n is passed and not 2 * n.
        FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (uint32_t) n);
    }

    // Finishing encodes the samples still held back and sends them through flacWrite(), so it has
    // to come before the block is copied out of the stream.
    FLAC__stream_encoder_finish (encoder);
    FLAC__stream_encoder_delete (encoder);
    return out.getMemoryBlock();
}

// The client data of one decoding run, shared by flacRead() and flacDecoded(). It owns nothing it
// points to. "position" counts the bytes handed to the decoder, "written" the samples stored per
// channel.
struct FlacMemorySource
{
    const juce::MemoryBlock* bytes = nullptr;
    size_t position = 0;
    float* left = nullptr;
    float* right = nullptr;
    size_t written = 0;
};

// On entry *bytes is the room in the decoder's buffer, on return the number of bytes put there.
// The end of the stream is reported once nothing is left to copy.
FLAC__StreamDecoderReadStatus flacRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
{
    auto& source = *static_cast<FlacMemorySource*> (clientData);
    const auto n = std::min (*bytes, source.bytes->getSize() - source.position);

    if (n == 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    std::memcpy (buffer, static_cast<const char*> (source.bytes->getData()) + source.position, n);
    source.position += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Called once for each decoded frame. It appends the frame's samples behind the earlier ones, so
// both destination channels need room for the whole stream.
FLAC__StreamDecoderWriteStatus flacDecoded (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* clientData)
{
    auto& source = *static_cast<FlacMemorySource*> (clientData);
    const auto n = frame->header.blocksize;
    // Fits 16-bit samples: 16384 becomes 0.5 and -32768 becomes -1.0.
    constexpr float scale = 1.0f / 32768.0f;

    for (uint32_t i = 0; i < n; ++i)
    {
        source.left[source.written + i] = (float) buffer[0][i] * scale;
        source.right[source.written + i] = (float) buffer[1][i] * scale;
    }

    source.written += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to initialise a decoder without an error callback, so an empty one is given.
void flacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

void decodeFlac (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& dest)
{
    FlacMemorySource source { &bytes, 0, dest.getWritePointer (0), dest.getWritePointer (1), 0 };
    auto* decoder = FLAC__stream_decoder_new();
    // The four null pointers after flacRead are the seek, tell, length and end-of-file callbacks,
    // which a decode from start to end can do without.
    FLAC__stream_decoder_init_stream (decoder, flacRead, nullptr, nullptr, nullptr, nullptr, flacDecoded, nullptr, flacError, &source);
    FLAC__stream_decoder_process_until_end_of_stream (decoder);
    FLAC__stream_decoder_finish (decoder);
    FLAC__stream_decoder_delete (decoder);
}

void decodeMavo (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& dest,
                 mavo::VectorLevel level = mavo::getBestVectorLevel())
{
    // The stream reads straight from "bytes" without a copy, so the block has to outlive the
    // reader.
    mavo::KobuLosslessAudioFormatReader reader (new juce::MemoryInputStream (bytes, false));
    reader.getCore().decoder.setVectorLevel (level);
    // JUCE readers take int pointers even where they deliver floats; the cast changes the pointer
    // type and converts no data.
    int* channels[2] = { reinterpret_cast<int*> (dest.getWritePointer (0)), reinterpret_cast<int*> (dest.getWritePointer (1)) };

    // 81 calls, the last one for 12,280 samples. "start" is passed twice, as the offset in the
    // destination and as the position in the stream.
    for (int start = 0; start < benchNumSamples; start += 16384)
        reader.readSamples (channels, 2, start, start, std::min (16384, benchNumSamples - start));
}

/** Seconds per run of two functions, the best of a few runs of each (for the ratio counters).
    The runs alternate, so that a change in the machine's load reaches both sides alike.
*/
template <typename First, typename Second>
std::pair<double, double> secondsPerRunBeside (First&& first, Second&& second)
{
    auto seconds = [] (auto& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };

    // Larger than any real run, so the first round replaces both values.
    std::pair<double, double> best { 1.0e9, 1.0e9 };

    // The smallest of seven times is kept because other load on the machine can lengthen a run but
    // not shorten it.
    for (int i = 0; i < 7; ++i)
    {
        best.first = std::min (best.first, seconds (first));
        best.second = std::min (best.second, seconds (second));
    }

    return best;
}

//==============================================================================
void BM_MavoDecodeToFloat (benchmark::State& state)
{
    const auto bytes = encodeMavo (benchAudioAsFloat(), (std::uint8_t) state.range (0));
    const auto flac = encodeFlac (5);
    juce::AudioBuffer<float> dest (2, benchNumSamples);

    for (auto _ : state)
    {
        decodeMavo (bytes, dest);
        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    // Runs after the timed loop, so these extra rounds do not enter the time the benchmark
    // reports.
    const auto [mavoSeconds, flacSeconds] = secondsPerRunBeside ([&] { decodeMavo (bytes, dest); },
                                                                 [&] { decodeFlac (flac, dest); });
    // Time is inverse to speed, hence libFLAC's seconds on top: 20 ms against 10 ms for mavo gives
    // 2.0.
    state.counters["DecodeSpeedVsFlac"] = flacSeconds / mavoSeconds;
    state.SetItemsProcessed ((int64_t) state.iterations() * benchNumSamples * 2);
}
BENCHMARK (BM_MavoDecodeToFloat)->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond);

/** The decode at each vector level the decoder can be capped to (0 scalar, 1 SSSE3, 2 AVX2),
    for processors without the newer instructions; a level this processor lacks runs the
    highest it has.
*/
void BM_MavoDecodeToFloatAtVectorLevel (benchmark::State& state)
{
    const auto bytes = encodeMavo (benchAudioAsFloat(), (std::uint8_t) state.range (0));
    const auto flac = encodeFlac (5);
    // The wanted level is capped here and not in decodeMavo(), so that "LevelUsed" can show the
    // one that really ran.
    const auto level = mavo::capVectorLevel ((mavo::VectorLevel) state.range (1), mavo::getBestVectorLevel());
    juce::AudioBuffer<float> dest (2, benchNumSamples);

    for (auto _ : state)
    {
        decodeMavo (bytes, dest, level);
        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    const auto [mavoSeconds, flacSeconds] = secondsPerRunBeside ([&] { decodeMavo (bytes, dest, level); },
                                                                 [&] { decodeFlac (flac, dest); });
    state.counters["DecodeSpeedVsFlac"] = flacSeconds / mavoSeconds;
    state.counters["LevelUsed"] = (double) level;
    state.SetItemsProcessed ((int64_t) state.iterations() * benchNumSamples * 2);
}
// Six runs: modes 0 and 2, each at the levels 0, 1 and 2.
BENCHMARK (BM_MavoDecodeToFloatAtVectorLevel)->ArgsProduct ({ { 0, 2 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);

void BM_FlacDecodeToFloat (benchmark::State& state)
{
    const auto flac = encodeFlac (5);
    juce::AudioBuffer<float> dest (2, benchNumSamples);

    for (auto _ : state)
    {
        decodeFlac (flac, dest);
        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchNumSamples * 2);
}
BENCHMARK (BM_FlacDecodeToFloat)->Unit (benchmark::kMillisecond);

void BM_MavoEncode (benchmark::State& state)
{
    const auto buffer = benchAudioAsFloat();
    const auto mode = (std::uint8_t) state.range (0);
    size_t size = 0;

    // Each pass includes creating the format, the writer and the stream, just as encodeFlac() sets
    // up a new encoder on every call.
    for (auto _ : state)
        size = encodeMavo (buffer, mode).getSize();

    const auto [mavoSeconds, flacSeconds] = secondsPerRunBeside ([&] { encodeMavo (buffer, mode); },
                                                                 [&] { encodeFlac (5); });
    state.counters["EncodeSpeedVsFlac5"] = flacSeconds / mavoSeconds;
    state.counters["SizeVsFlac5"] = (double) size / (double) encodeFlac (5).getSize();
    // The uncompressed 16-bit audio takes 2.0 bytes per sample, so 1.0 means half the size.
    state.counters["BytesPerSample"] = (double) size / (2.0 * benchNumSamples);
    state.SetItemsProcessed ((int64_t) state.iterations() * benchNumSamples * 2);
}
BENCHMARK (BM_MavoEncode)->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond);

void BM_FlacEncodeLevel5 (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (encodeFlac (5).getSize());

    state.SetItemsProcessed ((int64_t) state.iterations() * benchNumSamples * 2);
}
BENCHMARK (BM_FlacEncodeLevel5)->Unit (benchmark::kMillisecond);

} // namespace
