#include "scripting/graphics/RLottieAnimation.h"

#include "complexdata/ComplexDataBase64.h"
#include "frontend/controller/RLottieManager.h"
#include "resources/zstd/ZCompressor.h"

#include <cmath>

namespace kobu
{

RLottieAnimation::RLottieAnimation (juce::WeakReference<RLottieManager> m, const juce::String& text)
    : manager (std::move (m)),
      jsonText (decodeLottieText (text))
{
    const auto json = juce::JSON::parse (jsonText);

    if (auto* o = json.getDynamicObject())
    {
        const auto number = [o] (const char* key)
        {
            const auto v = o->getProperty (key);
            const auto d = (v.isInt() || v.isInt64() || v.isDouble()) ? (double) v : 0.0;
            return std::isfinite (d) ? juce::jlimit (-1.0e6, 1.0e6, d) : 0.0;
        };

        frameRate = juce::jmax (0.0, number ("fr"));
        numFrames = juce::jmax (0, (int) std::floor (number ("op") - number ("ip")));
    }
}

juce::String RLottieAnimation::decodeLottieText (const juce::String& text)
{
    if (text.startsWithChar ('{'))
        return text;

    juce::MemoryBlock compressed;

    if (! ComplexDataBase64::decode (text.trim(), compressed))
        return text;

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::String expanded;

    if (compressor.expand (compressed, expanded).failed())
        return text;

    return expanded;
}

juce::String RLottieAnimation::compressLottieJson (const juce::String& jsonText)
{
    const auto oneLine = juce::JSON::toString (juce::JSON::parse (jsonText), true, 15);

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;
    compressor.compress (oneLine, frame);

    return frame.toBase64Encoding();
}

} // namespace kobu
