/*
 * Computes the modulation picture a control draws for a modulator chain, turns drags into
 * intensity changes, and ties the extra chains of a compiled network to its parameters and
 * pickups. Queries read the modulators in use and the chain's display value. Drags keep their base
 * intensities in the chain, so a start call has to come before the moves. On the network side
 * setChains() fills the records first; updateModulationProperties() then decides which of them are
 * connected, which setStartValue() depends on, while the connect and disconnect functions walk the
 * same records by index.
 */
#include "core/modulation/ModulationQuery.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace kobu
{

double ModulationRangeHelpers::normalise (const juce::NormalisableRange<double>& r, double v)
{
    return juce::jlimit (0.0, 1.0, r.convertTo0to1 (v));
}

double ModulationRangeHelpers::snap (const juce::NormalisableRange<double>& r, double v)
{
    return r.snapToLegalValue (v);
}

//==============================================================================
ModulationDisplayValue ModulatorChain::queryModulatedValue (ModulatorChain* chain, const juce::NormalisableRange<double>& range, double value)
{
    ModulationDisplayValue result;

    const double nv = ModulationRangeHelpers::normalise (range, value);
    result.valueNormalized = nv;

    // A missing, bypassed or idle chain leaves modulationActive false, so getModPos() falls back
    // to valueNormalized and the other fields keep their defaults.
    if (chain == nullptr || chain->isBypassed())
        return result;

    auto& h = chain->getModulatorChainHandler();
    result.modulationActive = h.anyInUse.load();

    if (! result.modulationActive)
        return result;

    const auto& modulators = h.allInUse;

    switch ((int) chain->getMode())
    {
        case Gain:
        case Raw:
        {
            result.scaledValue = chain->getDisplayValue (1);

            double lo = nv;

            // The band reaches down to the deepest single modulator, not to the product of all.
            // With nv = 0.8 and intensities 0.5 and 0.25 the candidates are 0.4 and 0.6, so lo
            // becomes 0.4.
            for (auto* m : modulators)
                lo = juce::jmin (lo, (1.0 - (double) m->getModulation().getIntensity()) * nv);

            result.modMinValue = lo;
            result.modMaxValue = juce::jmax (nv, lo);
            break;
        }

        case Pitch:
            return result;

        case Pan:
        case Offset:
        {
            const double s = chain->getDisplayValue (1);
            result.scaledValue = s;

            double lo = nv, hi = nv;

            // Widens the band modulator by modulator. From nv = 0.5 a bipolar intensity of 0.2
            // gives 0.3 ... 0.7, while a unipolar one of -0.3 gives 0.2 ... 0.5, because min and
            // max swap the ends when hi + i falls below lo.
            for (auto* m : modulators)
            {
                auto& modulation = m->getModulation();
                const double i = modulation.getIntensity();
                const double b = modulation.isBipolar() ? i : 0.0;

                // Both ends are computed from the old lo and hi before either is assigned;
                // updating lo first would feed the new value into the calculation of hi.
                const double newLo = juce::jmin (hi + i, lo - b);
                const double newHi = juce::jmax (lo - b, hi + i);
                lo = newLo;
                hi = newHi;
            }

            hi = juce::jmax (hi, lo);
            result.valueNormalized = juce::jlimit (0.0, 1.0, nv);
            // The offset holds just the clamping correction, so scaledValue + addValue lands on
            // the limited output: s = 1.3 gives -0.3 and a drawn position of 1.0.
            result.addValue = juce::jlimit (0.0, 1.0, s) - s;
            result.modMinValue = juce::jlimit (0.0, 1.0, lo);
            result.modMaxValue = juce::jlimit (0.0, 1.0, juce::jmax (result.modMinValue, hi));
            break;
        }

        case Combined:
        {
            // In this mode the picture starts from the chain's initial value rather than from nv;
            // without an explicit one it starts from 1.0.
            const double x0 = chain->hasExplicitInitialValue() ? (double) chain->getInitialValue() : 1.0;
            double o = 0.0;

            if (auto* record = chain->getModulationBuffers())
            {
                // With a polyphonic envelope in use the first voice value is the whole offset.
                // Otherwise the monophonic and voice start values are summed, for example 0.2 +
                // 0.1 = 0.3. Without buffers the offset stays 0.
                if (h.anyPolyEnvelopeInUse.load())
                {
                    if (auto* voiceValues = record->getVoiceValues())
                        o = voiceValues[0];
                }
                else
                {
                    if (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load())
                        o = record->currentMonophonicValue;

                    if (h.anyVoiceStartInUse.load())
                        o += record->voiceStartDisplayValue;
                }
            }

            const double c = chain->getGainOrigin();
            double acc = x0, lo = x0, hi = x0;

            // Gain modulators come first and scale the distance from the origin c, not the value
            // itself. With c = 0.5, x0 = 0.9, intensity 0.5 and a display value of 0, g is 0.5 and
            // acc moves to 0.7. The band's lower end uses the same formula with the modulator at
            // zero, and hi is left alone because full output means no reduction.
            for (auto* m : modulators)
            {
                auto& modulation = m->getModulation();

                if (modulation.getMode() != Gain)
                    continue;

                const double i = modulation.getIntensity();
                const double g = (1.0 - i) + i * (double) m->getDisplayValue (1);
                acc = (acc - c) * g + c;
                lo = (1.0 - i) * (lo - c) + c;
            }

            // Offsets need a second pass, since they shift the band after all scaling is done; in
            // a single loop a later gain modulator would also scale the earlier offsets. They move
            // only the band here: the live offset is already in o.
            for (auto* m : modulators)
            {
                auto& modulation = m->getModulation();

                if (modulation.getMode() != Offset)
                    continue;

                const double i = modulation.getIntensity();

                if (modulation.isBipolar())
                {
                    lo -= std::abs (i);
                    hi += std::abs (i);
                }
                else if (i < 0.0)
                {
                    lo += i;
                }
                else
                {
                    hi += i;
                }
            }

            result.scaledValue = juce::jlimit (0.0, 1.0, acc);
            // Stores the part of the offset that still fits into 0 ... 1: scaledValue = 0.7 with o
            // = 0.5 gives 0.3, not 0.5.
            result.addValue = juce::jlimit (0.0, 1.0, o + result.scaledValue) - result.scaledValue;
            result.modMinValue = juce::jlimit (0.0, 1.0, lo);
            result.modMaxValue = juce::jmax (juce::jlimit (0.0, 1.0, hi), result.modMinValue);
            break;
        }

        default:
            return result;
    }

    result.modMinValue = juce::jmin (result.modMinValue, result.modMaxValue);
    return result;
}

// Returns false when there is nothing to drag. The base intensities live in the chain, so every
// query function that drags this chain shares them.
bool ModulatorChain::applyIntensityOffset (ModulatorChain* chain, bool start, float delta)
{
    if (chain == nullptr || chain->isBypassed())
        return false;

    auto& h = chain->getModulatorChainHandler();

    if (! h.anyInUse.load())
        return false;

    auto& remembered = chain->getQueryBaseValues();

    // The start call only records the intensities, in the order of allInUse, and ignores delta.
    // Later calls match modulators to bases by that position.
    if (start)
    {
        remembered.clearQuick();

        for (auto* m : h.allInUse)
            remembered.add (m->getModulation().getIntensity());

        return true;
    }

    int k = 0;

    for (auto* m : h.allInUse)
    {
        // A modulator that joined after the start call has no base value and is left untouched.
        if (k >= remembered.size())
            break;

        auto& modulation = m->getModulation();
        const float lowest = modulation.isBipolar() ? -1.0f : 0.0f;
        // delta is the total distance since the start, so the result is computed from the base and
        // not from the current intensity, which would accumulate. A base of 0.5 with delta 0.6
        // gives about 0.7; with delta 3 it is limited to 1.
        modulation.setIntensity (juce::jlimit (lowest, 1.0f, remembered[k] + delta * 0.333f));
        ++k;
    }

    return true;
}

//==============================================================================
bool ModulatorChain::SpecialQueryFunctions::GainModulation::dragModulationIntensities (Processor* p, bool start, float delta)
{
    return applyIntensityOffset (GetModulationOutput<1>::getChain (p), start, delta);
}

ModulationDisplayValue ModulatorChain::SpecialQueryFunctions::GainModulation::getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const
{
    ModulationDisplayValue result;

    const double nv = ModulationRangeHelpers::normalise (range, value);
    result.valueNormalized = nv;

    auto* chain = GetModulationOutput<1>::getChain (p);

    result.modulationActive = chain != nullptr && ! chain->isBypassed() && chain->getModulatorChainHandler().anyInUse.load();

    if (! result.modulationActive)
        return result;

    if (nv > 0.0)
    {
        const double g = chain->getDisplayValue (1);
        // Converts the linear gain to decibels with a floor of -100, which also covers a gain of
        // 0, where the logarithm has no finite value. On a linear range of -100 ... 0 without
        // steps, g = 0.5 is about -6.02 dB, so k is about 0.94 and nv = 0.5 is drawn at about
        // 0.47.
        double d = g > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (g)) : -100.0;
        d = ModulationRangeHelpers::snap (range, d);
        const double k = ModulationRangeHelpers::normalise (range, (double) (float) d);
        result.scaledValue = nv * k;
    }

    return result;
}

bool ModulatorChain::SpecialQueryFunctions::PitchModulation::dragModulationIntensities (Processor* p, bool start, float delta)
{
    return applyIntensityOffset (GetModulationOutput<2>::getChain (p), start, delta);
}

ModulationDisplayValue ModulatorChain::SpecialQueryFunctions::PitchModulation::getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const
{
    ModulationDisplayValue result;

    const double nv = ModulationRangeHelpers::normalise (range, value);
    result.valueNormalized = nv;
    result.scaledValue = nv;

    auto* chain = GetModulationOutput<2>::getChain (p);

    if (chain == nullptr)
        return result;

    auto& h = chain->getModulatorChainHandler();
    result.modulationActive = ! chain->isBypassed() && h.anyInUse.load();

    double lo = nv, hi = nv;

    if (! h.allInUse.isEmpty())
    {
        const double width = juce::jmax (range.end, range.start) - range.start;
        // An intensity of 1 means 12 semitones, so f turns intensities into fractions of the
        // range. On -12 ... 12 it is 0.5, and a bipolar intensity of 0.5 around nv = 0.5 spans
        // 0.25 ... 0.75. A range without width gives 0 and avoids the division.
        const double f = width > 0.0 ? 12.0 / width : 0.0;

        for (auto* m : h.allInUse)
        {
            if (m->isBypassed())
                continue;

            auto& modulation = m->getModulation();
            const double i = (double) modulation.getIntensity() * f;

            if (modulation.isBipolar())
            {
                hi += std::abs (i);
                lo -= std::abs (i);
            }
            else if (i > 0.0)
            {
                hi += i;
            }
            else
            {
                lo += i;
            }
        }

        result.modMinValue = juce::jlimit (0.0, 1.0, lo);
        result.modMaxValue = juce::jlimit (0.0, 1.0, hi);
        result.modMinValue = juce::jmin (result.modMinValue, result.modMaxValue);
    }

    auto* generator = dynamic_cast<ModulatedSoundGenerator*> (p);

    // Without a sounding voice there is no current pitch to show, so the moving position is
    // switched off, but the band computed above stays in the result.
    if (generator == nullptr || generator->getNumActiveVoices() == 0)
    {
        result.addValue = 0.0;
        result.modulationActive = false;
        return result;
    }

    const double output = chain->getDisplayValue (1);
    // The chain output is a pitch ratio: 2.0 gives 12 semitones and 0.5 gives -12. A ratio of 0 or
    // less has no logarithm and is shown at the start of the range.
    const double semitones = output > 0.0 ? 12.0 * std::log2 (output) : range.start;
    const double s = ModulationRangeHelpers::normalise (range, ModulationRangeHelpers::snap (range, semitones));
    // scaledValue already holds nv, so the difference makes getModPos() arrive at s.
    result.addValue = s - nv;
    return result;
}

ModulationDisplayValue::QueryFunction::Ptr ModulatorChain::SpecialQueryFunctions::createForName (const juce::String& name)
{
    if (name == "GainModulation")
        return new GainModulation();

    if (name == "PitchModulation")
        return new PitchModulation();

    return nullptr;
}

//==============================================================================
ModulationDisplayValue::QueryFunction::Ptr ModulatorChain::ExtraModulatorRuntimeTargetSource::createQueryFunction (
    const ParameterProperties& properties, int parameterIndex, ModulatorChainList& list) const
{
    if (! juce::isPositiveAndBelow (parameterIndex, ParameterProperties::numStreamedParameters) || properties.numSlots <= 0)
        return nullptr;

    const int slot = properties.getSlot (parameterIndex);

    // Rejects a negative slot as well as one past the bound chains. Slots count from the first
    // bound chain, hence the added firstChainIndex below: with a first index of 2, slot 1 is chain
    // 3 of the list.
    if (! juce::isPositiveAndBelow (slot, getNumChains()))
        return nullptr;

    if (auto* chain = list.getChain (firstChainIndex + slot))
        return new ModulatorChain::SelfQueryFunction (chain);

    return nullptr;
}

void ModulatorChain::ExtraModulatorRuntimeTargetSource::setChains (ModulatorChainList& list, int firstIndex)
{
    firstChainIndex = firstIndex;

    for (int i = juce::jmax (0, firstIndex); i < list.size(); ++i)
    {
        auto& r = list[i];
        r.expandToAudioRate = false;
        r.includeMonophonicValues = true;
        r.alwaysCopyMonophonicValues = true;
        r.clipToUnitRange = true;
        r.alwaysCompute = true;

        // The pointers refer to records that belong to the list, so the list must keep them alive
        // and in place while this source is in use. Both arrays grow together, so one index
        // describes the same chain in each; a chain counts as unconnected until
        // updateModulationProperties() says otherwise.
        records.add (&r);
        connected.add (false);
    }
}

double ModulatorChain::ExtraModulatorRuntimeTargetSource::normaliseStartValue (const juce::NormalisableRange<double>& r,
                                                                               double value) noexcept
{
    // An empty or reversed range cannot be divided by its length, so the value passes through
    // unchanged.
    if (! (r.end > r.start))
        return value;

    // A skewed range ignores its interval. On 0 ... 100 with skew 0.5, the value 25 becomes 0.5.
    // The value must not lie below the start, as a negative base with a fractional exponent yields
    // NaN.
    if (r.skew != 1.0)
        return std::pow ((value - r.start) / (r.end - r.start), r.skew);

    // The step is taken from the value before the start is subtracted: on 0 ... 10 with interval
    // 2, the value 5 becomes 4 and the result is 0.4.
    if (r.interval > 0.0)
        return (kobu::IntervalSteps::truncateToStep (value, r.interval) - r.start) / (r.end - r.start);

    return (value - r.start) / (r.end - r.start);
}

void ModulatorChain::ExtraModulatorRuntimeTargetSource::setStartValue (int slot, const juce::NormalisableRange<double>& range,
                                                                      double value)
{
    auto* record = isConnected (slot) ? records[slot] : nullptr;
    auto* chain = record != nullptr ? record->getChain() : nullptr;

    if (chain != nullptr)
        chain->setInitialValue ((float) normaliseStartValue (range, value));
}

void ModulatorChain::ExtraModulatorRuntimeTargetSource::updateModulationProperties (const ParameterProperties& properties,
                                                                                    const std::function<ParameterInitData (int)>& getInitData)
{
    for (int k = 0; k < records.size(); ++k)
    {
        auto* chain = records.getUnchecked (k)->getChain();

        if (chain == nullptr)
            continue;

        const int p = properties.getParameter (k);
        const bool validParameter = p >= 0;

        // A "Pan" parameter is modulated around the centre of its range; a "Gain" parameter of
        // a sound generator only scales.
        const auto mode = validParameter ? properties.getMode (p) : vantra::modulation::TargetMode::Disabled;
        // The pivot is the value that gain modulation pulls towards: 0.5 keeps a pan parameter
        // centred at full reduction, 0 takes other parameters down to the start of their range.
        const float pivot = mode == vantra::modulation::TargetMode::Pan ? 0.5f : 0.0f;

        // Has to precede setMode() below, which picks the mode from isGainOnly(). Chains with
        // another kind of parent keep the flag they had.
        if (dynamic_cast<ModulatedSoundGenerator*> (chain->getParentProcessor()) != nullptr)
            chain->setGainOnly (mode == vantra::modulation::TargetMode::Gain);

        const bool isConnectedNow = validParameter;
        // A slot without a parameter bypasses its chain and goes no further, so the mode, start
        // value and text converter are not touched.
        chain->setBypassed (! isConnectedNow, dispatch::dispatchAsync);
        connected.set (k, isConnectedNow);

        if (! isConnectedNow)
            continue;

        chain->setGainOrigin (pivot);
        chain->setMode (chain->isGainOnly() ? Gain : Combined, juce::dontSendNotification);

        if (! getInitData)
            continue;

        const auto init = getInitData (p);
        const auto& r = init.range;
        chain->setInitialValue ((float) (init.isNormalised ? init.value : normaliseStartValue (r, init.value)));

        const bool isNormalised = init.isNormalised;
        const auto textConverter = init.textConverter;

        // Reverses normaliseStartValue() for display: on 0 ... 100 with skew 0.5, 0.5 turns back
        // into 25. The captures are copies, which matters because r refers to the local init, gone
        // by the time the converter runs.
        chain->setTextConverter ([r, isNormalised, textConverter] (float v)
        {
            double x = v;

            if (! isNormalised)
            {
                if (r.skew != 1.0)
                {
                    x = r.start + (r.end - r.start) * std::pow ((double) v, 1.0 / r.skew);
                }
                else
                {
                    x = r.start + (r.end - r.start) * (double) v;

                    if (r.interval > 0.0)
                        x = kobu::IntervalSteps::truncateToStep (x, r.interval);
                }
            }

            return textConverter ? textConverter (x) : juce::String (x);
        });
    }
}

bool ModulatorChain::ExtraModulatorRuntimeTargetSource::connect (SignalSourceList& target, double sampleRate, int blockSize)
{
    if (records.isEmpty())
        return false;

    target.outputs.clearQuick();
    // Chain values run at an eighth of the audio rate: 48000 Hz and 512 samples give 6000 Hz and
    // 64 values. The block division is an integer one and drops a remainder.
    target.controlRate = sampleRate * 0.125;
    target.controlBlockSize = blockSize / 8;

    // Handles at most 64 chains, the same limit as disconnect(). A record without a chain adds no
    // output, so an output's position can differ from its slot.
    for (int i = 0; i < juce::jmin (64, records.size()); ++i)
        if (auto* chain = records.getUnchecked (i)->getChain())
            target.outputs.add ({ chain, chain->getRuntimeTargetSource().connect() });

    return true;
}

bool ModulatorChain::ExtraModulatorRuntimeTargetSource::disconnect (SignalSourceList& target)
{
    if (records.isEmpty())
        return false;

    for (int i = 0; i < juce::jmin (64, records.size()); ++i)
        if (auto* chain = records.getUnchecked (i)->getChain())
            chain->getRuntimeTargetSource().disconnect();

    target.outputs.clearQuick();
    // Restores the defaults of SignalSourceList, so the target looks as it did before connecting.
    target.controlRate = -1.0;
    target.controlBlockSize = 0;
    return true;
}

kobu::runtime_target::connection ModulatorChain::ExtraModulatorRuntimeTargetSource::createConnection()
{
    using namespace kobu::runtime_target;

    connection c;
    // The message holds a plain pointer to this object, which must outlive its use. The functions
    // capture nothing and get the source back as an argument.
    c.source = this;

    c.connectFunction = [] (source_base* s, target_base* t)
    {
        auto* self = static_cast<ExtraModulatorRuntimeTargetSource*> (s);

        // With no chains there is nothing to follow: the target is refused and stays as it was.
        if (self->records.isEmpty())
            return false;

        vantra::modulation::SignalSource table;

        for (int i = 0; i < juce::jmin ((int) vantra::modulation::SignalSource::numSlots, self->records.size()); ++i)
        {
            if (auto* chain = self->records.getUnchecked (i)->getChain())
            {
                auto& chainSource = chain->getRuntimeTargetSource();
                const auto record = chainSource.connect();

                // The rate and block count come from the first chain that reports a positive rate;
                // the table has one rate for all its slots.
                if (table.sampleRate <= 0.0)
                {
                    table.sampleRate = record.controlRate;
                    table.count = record.numValuesPerBlock;
                }

                // Indexed by i, so slot k stays chain k even when a record in between has no
                // chain.
                table.slots[(size_t) i].readerData = &chainSource;
                table.slots[(size_t) i].reader = &RuntimeTargetSource::readSlot;
            }
        }

        // A target of another type receives no table, yet the chains stay connected and the call
        // still reports success.
        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue (table);

        return true;
    };

    c.disconnectFunction = [] (source_base* s, target_base* t)
    {
        auto* self = static_cast<ExtraModulatorRuntimeTargetSource*> (s);

        if (self->records.isEmpty())
            return false;

        // Covers the same slots as the connect function, so each chain connected there is released
        // here.
        for (int i = 0; i < juce::jmin ((int) vantra::modulation::SignalSource::numSlots, self->records.size()); ++i)
            if (auto* chain = self->records.getUnchecked (i)->getChain())
                chain->getRuntimeTargetSource().disconnect();

        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue ({});

        return true;
    };

    return c;
}

} // namespace kobu
