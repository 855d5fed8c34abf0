#include "modules/effects/BaseHarmonicFilter.h"

#include "update/events/KobuEvent.h"

#include <cmath>

namespace kobu
{

BaseHarmonicFilter::BaseHarmonicFilter (MainController* mc)
    : SliderPackProcessor (mc, numSliderPacks)
{
    for (int i = 0; i < numSliderPacks; ++i)
    {
        packs[i] = getSliderPack (i);

        if (packs[i] != nullptr)
        {
            packs[i]->setRange (-24.0, 24.0, 0.1);
            packs[i]->setNumSliders (1);
        }
    }
}

BaseHarmonicFilter::~BaseHarmonicFilter() = default;

float BaseHarmonicFilter::getHarmonicAttribute (int index) const noexcept
{
    switch (index)
    {
        case NumFilterBands:    return (float) (filterBandIndex.load() + 1);
        case QFactor:           return (float) q.load();
        case Crossfade:         return crossfadeValue.load();
        case SemiToneTranspose: return (float) semiToneTranspose.load();
        default:                return 0.0f;
    }
}

void BaseHarmonicFilter::setHarmonicAttribute (int index, float value)
{
    const int asInt = std::isfinite (value) && std::abs (value) < 1.0e6f ? (int) value : 0;

    switch (index)
    {
        case NumFilterBands:
        {
            // The value is truncated (2.7 selects 2 bands). One outside 1 ... 5 selects no bands:
            // the packs keep their sizes and no band gain moves any more.
            const int position = asInt - 1;
            const int n = getNumBandsForPosition (position);

            // A controller or a macro sets it on the audio thread: the message thread resizes.
            for (auto* p : packs)
                if (p != nullptr && n > 0)
                    resizeSliderPack (*p, n);

            filterBandIndex.store (position);
            numBands.store (n);
            break;
        }
        case QFactor:
            q.store (std::isfinite (value) ? (double) value : 12.0);
            break;
        case Crossfade:
            setCrossfadeValue ((double) value);
            break;
        case SemiToneTranspose:
            semiToneTranspose.store (asInt);
            break;
        default:
            break;
    }
}

void BaseHarmonicFilter::setCrossfadeValue (double v)
{
    // A controller learned to the crossfade sets it on the audio thread: the mix is written as
    // the rendering writes it, without waiting for a pack that another thread is changing.
    updateMixPack (std::isnan (v) ? 0.0f : (float) v);
}

void BaseHarmonicFilter::updateMixPack (float t) noexcept
{
    crossfadeValue.store (t, std::memory_order_relaxed);

    if (packs[0] == nullptr || packs[1] == nullptr || packs[2] == nullptr)
        return;

    // Every span mixes again, so that an edit of either pack shows while the crossfade stays;
    // only a slider whose mix moved is written (and its display told). Every slider of the
    // packs is mixed, also while a band count outside 1 ... 5 leaves the bands unmoved. This
    // runs on the audio thread, so nothing waits for a pack: a slider whose pack another thread
    // is changing (a resize, new values) is mixed in the next span. Each read and write takes
    // a pack's read side on its own.
    int numA = 0, numMix = 0;

    if (! packs[0]->tryGetNumSliders (numA) || ! packs[2]->tryGetNumSliders (numMix))
        return;

    const int n = juce::jmin (numA, numMix);

    for (int i = 0; i < n; ++i)
    {
        float a = 0.0f, b = 0.0f, mixed = 0.0f;

        if (! packs[0]->tryGetValue (i, a) || ! packs[1]->tryGetValue (i, b) || ! packs[2]->tryGetValue (i, mixed))
            continue;

        const float m = a * (1.0f - t) + b * t;

        if (mixed != m)
            packs[2]->trySetValue (i, m, juce::sendNotificationAsync);
    }
}

double BaseHarmonicFilter::getTunedFrequency (const KobuEvent& e) const noexcept
{
    const int transpose = (int) (int8_t) (e.getTransposeAmount() + semiToneTranspose.load());
    double f = 440.0 * std::pow (2.0, ((double) (e.getNoteNumber() + transpose) - 69.0) / 12.0);

    if (e.getCoarseDetune() != 0 || e.getFineDetune() != 0)
        f *= std::pow (2.0, ((double) e.getCoarseDetune() + (double) e.getFineDetune() / 100.0) / 12.0);

    return f;
}

void BaseHarmonicFilter::updateBank (HarmonicBank& bank, int& appliedNumBands) const noexcept
{
    const int n = numBands.load (std::memory_order_relaxed);

    if (n != appliedNumBands)
    {
        appliedNumBands = n;
        bank.setNumBands (n);
    }
}

void BaseHarmonicFilter::processBank (HarmonicBank& bank, juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                      float t) noexcept
{
    const int n = juce::jmin (numBands.load (std::memory_order_relaxed), bank.getNumActiveBands());

    if (packs[0] != nullptr && packs[1] != nullptr)
    {
        // Nothing here waits for a pack: while another thread changes one (a resize, new
        // values), the bands keep the gains they had. A slider beyond a pack counts as 0.
        int numA = 0, numB = 0;

        if (packs[0]->tryGetNumSliders (numA) && packs[1]->tryGetNumSliders (numB))
        {
            numA = juce::jmin (n, numA);
            numB = juce::jmin (n, numB);

            for (int i = 0; i < n; ++i)
            {
                float va = 0.0f, vb = 0.0f;

                if ((i >= numA || packs[0]->tryGetValue (i, va)) && (i >= numB || packs[1]->tryGetValue (i, vb)))
                    bank.setGain (i, vb * t + va * (1.0f - t));
            }
        }
    }

    buffer.setNotClear();
    bank.process (buffer, startSample, numSamples);
}

void BaseHarmonicFilter::storeHarmonicState (juce::ValueTree& v) const
{
    v.setProperty ("NumFilterBands", (double) getHarmonicAttribute (NumFilterBands), nullptr);
    v.setProperty ("QFactor", (double) getHarmonicAttribute (QFactor), nullptr);
    v.setProperty ("SemitoneTranspose", (double) getHarmonicAttribute (SemiToneTranspose), nullptr);
    v.setProperty ("LeftSliderPackData", packs[0] != nullptr ? packs[0]->toBase64() : juce::String(), nullptr);
    v.setProperty ("RightSliderPackData", packs[1] != nullptr ? packs[1]->toBase64() : juce::String(), nullptr);
    v.setProperty ("CrossfadeValue", (double) getHarmonicAttribute (Crossfade), nullptr);
}

void BaseHarmonicFilter::restoreHarmonicState (const juce::ValueTree& v)
{
    setHarmonicAttribute (NumFilterBands, (float) v.getProperty ("NumFilterBands", 0.0));
    setHarmonicAttribute (QFactor, (float) v.getProperty ("QFactor", 0.0));
    setHarmonicAttribute (SemiToneTranspose, (float) v.getProperty ("SemitoneTranspose", 0.0));

    for (auto [index, id] : { std::pair { 0, "LeftSliderPackData" }, { 1, "RightSliderPackData" } })
    {
        const auto text = v.getProperty (id).toString();

        if (text.isNotEmpty() && packs[index] != nullptr)
            packs[index]->fromBase64 (text);
    }

    setHarmonicAttribute (Crossfade, (float) v.getProperty ("CrossfadeValue", 0.0));
}

} // namespace kobu
