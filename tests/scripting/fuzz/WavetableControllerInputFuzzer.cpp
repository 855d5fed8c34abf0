// The fuzz target of what the wavetable controller reads from outside: options objects and
// post-processing lists as a script passes them (JSON text), and wavetable files (kwt trees
// and banks) as the export writes and the list reads them.
//
// runWavetableControllerInput() reads the bytes after the first one in the form that the first
// byte picks:
//   0  options JSON: the complete options must keep their limits (a power-of-two cycle count
//      of at most 512, or -1 or 0; FFT orders 6 ... 15; threshold pairs within 0 ... 1, the
//      larger first; no Loris; one of the four phase modes);
//   1  a post-processing list: its steps run over cycles of every length up to 64 samples
//      made of the remaining bytes, and must change them in place, nothing around them;
//   2  a kwt file: a tree that reads is written back by the export and reads again the same;
//   3  a bank: the names it lists, each at most 255 characters.
// A broken rule returns non-zero (a trap in the libFuzzer binary); memory faults show in the
// sanitizer build. The test run calls it over a corpus (WavetableControllerInputFuzzTest.cpp);
// compiled with KOBU_WAVETABLE_CONTROLLER_INPUT_FUZZER this file also provides the entry point
// of a libFuzzer binary.

#include "modules/generators/wavetable/WavetableBank.h"
#include "scripting/objects/ScriptWavetableController.h"

#include <kobu_product_settings.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kobu::fuzz
{

namespace
{
    using Controller = ScriptingObjects::ScriptWavetableController;

    juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) (1 << 20)));
    }

    bool isThresholdPair (const juce::var& v)
    {
        auto* a = v.getArray();

        if (a == nullptr || a->size() != 2)
            return false;

        const double high = (*a)[0], low = (*a)[1];
        return high >= 0.0 && high <= 1.0 && low >= 0.0 && low <= 1.0 && high >= low;
    }

    int checkOptions (const juce::var& input)
    {
        const auto o = Controller::createCompleteOptions (input);
        const int numCycles = o["NumCycles"];

        if (! (numCycles == -1 || numCycles == 0 || (juce::isPowerOfTwo (numCycles) && numCycles <= 512)))
            return 1;

        const auto mode = o["PhaseMode"].toString();

        if (! juce::StringArray { "Resample", "ZeroPhase", "StaticPhase", "DynamicPhase" }.contains (mode))
            return 2;

        if ((bool) o["UseLoris"])
            return 3;

        const auto d = o["DenoiseSettings"];

        for (auto* key : { "SlowFFTOrder", "FastFFTOrder" })
            if ((int) d[key] < 6 || (int) d[key] > 15)
                return 4;

        if (! isThresholdPair (d["SlowTransientTreshold"]) || ! isThresholdPair (d["FastTransientTreshold"]))
            return 5;

        // What the options read back as is what they were.
        if (juce::JSON::toString (Controller::createCompleteOptions (o)) != juce::JSON::toString (o))
            return 6;

        return 0;
    }

    int runSteps (const juce::var& list, const std::uint8_t* data, std::size_t size)
    {
        const auto steps = Controller::createPostFXSteps (list, nullptr);
        constexpr int guard = 8;

        for (int n = 1; n <= 64; ++n)
        {
            // The cycle sits between guard samples that no step may touch.
            std::vector<float> buffer ((size_t) (n + 2 * guard), 1234.5f);

            for (int i = 0; i < n; ++i)
                buffer[(size_t) (guard + i)] = size > 0 ? ((float) data[(size_t) i % size] - 128.0f) / 128.0f : 0.0f;

            for (const auto& s : steps)
            {
                const double value = s.getValue (n == 1 ? 0.0 : (double) (n % 7) / 6.0);

                if (s.function)
                    s.function (buffer.data() + guard, n, value);
            }

            for (int i = 0; i < guard; ++i)
                if (buffer[(size_t) i] != 1234.5f || buffer[(size_t) (guard + n + i)] != 1234.5f)
                    return 10;
        }

        return 0;
    }

    int checkKwt (const std::uint8_t* data, std::size_t size)
    {
        const auto tree = WavetableBank::readTree (data, size);

        if (! tree.isValid())
            return 0;

        const auto written = Controller::createKwtData (tree);
        const auto again = WavetableBank::readTree (written.getData(), written.getSize());

        return again.isEquivalentTo (tree) ? 0 : 20;
    }

    int checkBank (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryInputStream input (data, size, false);
        juce::Array<WavetableBank::Entry> entries;
        const auto r = WavetableBank::readHeader (input, KOBU_PRODUCT_NAME, entries);

        if (r.failed() && ! entries.isEmpty())
            return 30;

        for (const auto& e : entries)
            if (e.name.length() > 255)
                return 31;

        return 0;
    }
} // namespace

int runWavetableControllerInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto kind = data[0] % 4;
    ++data;
    --size;

    switch (kind)
    {
        case 0:  return checkOptions (juce::JSON::fromString (textOf (data, size)));
        case 1:
        {
            // The list is the text up to the first zero byte; the bytes after it make the cycles.
            std::size_t textLength = 0;

            while (textLength < size && data[textLength] != 0)
                ++textLength;

            const auto rest = textLength < size ? textLength + 1 : size;
            return runSteps (juce::JSON::fromString (textOf (data, textLength)), data + rest, size - rest);
        }
        case 2:  return checkKwt (data, size);
        default: return checkBank (data, size);
    }
}

} // namespace kobu::fuzz

#if KOBU_WAVETABLE_CONTROLLER_INPUT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runWavetableControllerInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
