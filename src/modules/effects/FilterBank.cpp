/*
 * Turns a filter mode into running filters and keeps them in step with the stored settings.
 * setMode() looks the mode up in a table, and setType() builds a matching internal bank, fills it
 * from the atomics and swaps it in. The setters write those atomics and forward to the installed
 * bank, which process() and reset() use under the same spin lock. Mode changes take typeLock first
 * and the spin lock inside it, an order that new code has to keep. getDisplayCoefficients() stands
 * apart and computes a curve from its arguments alone.
 */
#include "modules/effects/FilterBank.h"

namespace kobu
{

namespace
{
    // The rows of modeTargets are read by mode number, so they must stay in the order of
    // FilterMode: mode 16 gives StateVariableSubtype with submode 1. A row left out at the end
    // would be filled with zeros, which selects MoogSubtype with submode 0.
    struct ModeTarget
    {
        int subtype;
        int submode;
    };

    // The subtype and submode of each mode. The state-variable peak runs on the state-variable
    // equaliser's peak; the four-pole high pass on the state-variable high pass with twice the
    // Q, which is what their curves show.
    constexpr ModeTarget modeTargets[FilterBank::numFilterModes] =
    {
        { FilterBank::BiquadSubtype, 0 },            // LowPass
        { FilterBank::BiquadSubtype, 1 },            // HighPass
        { FilterBank::BiquadSubtype, 2 },            // LowShelf
        { FilterBank::BiquadSubtype, 3 },            // HighShelf
        { FilterBank::BiquadSubtype, 4 },            // Peak
        { FilterBank::BiquadSubtype, 5 },            // ResoLow
        { FilterBank::StateVariableSubtype, 0 },     // StateVariableLP
        { FilterBank::StateVariableSubtype, 1 },     // StateVariableHP
        { FilterBank::MoogSubtype, 0 },              // MoogLP
        { FilterBank::OnePoleSubtype, 0 },           // OnePoleLowPass
        { FilterBank::OnePoleSubtype, 1 },           // OnePoleHighPass
        { FilterBank::StateVariableEqSubtype, 4 },   // StateVariablePeak
        { FilterBank::StateVariableSubtype, 3 },     // StateVariableNotch
        { FilterBank::StateVariableSubtype, 2 },     // StateVariableBandPass
        { FilterBank::AllpassSubtype, 0 },           // Allpass
        { FilterBank::LadderSubtype, 0 },            // LadderFourPoleLP
        { FilterBank::StateVariableSubtype, 1 },     // LadderFourPoleHP
        { FilterBank::RingModSubtype, 0 }            // RingMod
    };

    template <class SubType>
    std::unique_ptr<FilterBank::InternalBank> makeBank (int numVoices)
    {
        // A count other than 1 gets the per-voice bank, so a count of 0 still has the spare filter
        // to process with.
        if (numVoices == 1)
            return std::make_unique<FilterBank::InternalMonoBank<SubType>>();

        return std::make_unique<FilterBank::InternalPolyBank<SubType>> (numVoices);
    }
}

juce::StringArray FilterBank::getModeNames()
{
    return { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak", "ResoLow", "StateVariableLP", "StateVariableHP",
             "MoogLP", "OnePoleLowPass", "OnePoleHighPass", "StateVariablePeak", "StateVariableNotch",
             "StateVariableBandPass", "Allpass", "LadderFourPoleLP", "LadderFourPoleHP", "RingMod" };
}

FilterBank::FilterBank (int numVoicesToUse)
    : numVoices (numVoicesToUse)
{
}

FilterBank::~FilterBank() = default;

void FilterBank::setMode (int newMode)
{
    // The same mode again (a host automating every attribute) returns before any lock.
    if (mode.load() == newMode)
        return;

    // A CriticalSection can be entered again by the thread that holds it, so setType() may lock it
    // a second time.
    const juce::ScopedLock tl (typeLock);

    // Tests again, as another thread may have set the same mode while this one waited. The new
    // mode is stored before setType() runs because getInternalQ() reads it: from mode 7 to 16 with
    // a Q of 1 the subtype and submode stay the same and the bank's Q goes from 1 to 2.
    if (mode.exchange (newMode) == newMode)
        return;

    // A mode outside the table keeps the filters but can still change the Q: leaving mode 16 for
    // 99 takes it from twice the stored value back to the plain one.
    if (juce::isPositiveAndBelow (newMode, (int) numFilterModes))
        setType (modeTargets[newMode].subtype, modeTargets[newMode].submode);
    else
        withInternalBank ([this] (InternalBank* b) { if (b != nullptr) b->setQ (getInternalQ()); });
}

void FilterBank::setType (int newSubtype, int newSubmode)
{
    const juce::ScopedLock tl (typeLock);

    if (newSubtype == subtype && newSubmode == submode)
    {
        // The same filters; only the Q of the four-pole high pass differs from its neighbours'.
        withInternalBank ([this] (InternalBank* b) { if (b != nullptr) b->setQ (getInternalQ()); });
        return;
    }

    auto newBank = createInternalBank (newSubtype);

    // An unknown subtype, such as noSubtype, leaves the installed bank and its subtype and submode
    // as they were.
    if (newBank == nullptr)
        return;

    newBank->setMode (newSubmode);
    newBank->setFrequency (frequency.load());
    newBank->setGain (gain.load());
    newBank->setQ (getInternalQ());
    newBank->setSampleRate (sampleRate.load());

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // A setter that ran while the new bank was being built stored its value already.
        newBank->setFrequency (frequency.load());
        newBank->setGain (gain.load());
        newBank->setQ (getInternalQ());

        // Changed together with the pointer, so the pair describes the installed bank and the
        // comparison at the top of the method can rely on it.
        subtype = newSubtype;
        submode = newSubmode;
        std::swap (internalBank, newBank);
    }

    // newBank, now the old one, is deleted here, outside the lock.
}

void FilterBank::setSampleRate (double newSampleRate)
{
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate.store (newSampleRate);

    if (internalBank != nullptr)
        internalBank->setSampleRate (newSampleRate);
}

void FilterBank::setFrequency (double hz)
{
    if (std::isnan (hz))
        return;

    // Storing and forwarding under one lock keeps the stored value and the bank's target equal
    // when two threads set at once. It also covers a swap: a frequency stored before it is read
    // again in setType(), and one set after it reaches the new bank directly.
    const juce::SpinLock::ScopedLockType sl (lock);
    frequency.store (hz);

    if (internalBank != nullptr)
        internalBank->setFrequency (hz);
}

void FilterBank::setQ (double newQ)
{
    if (std::isnan (newQ))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    q.store (newQ);

    // The bank gets the adjusted Q while getQ() keeps returning the stored one: in mode 16 a Q of
    // 3 is passed on as 6.
    if (internalBank != nullptr)
        internalBank->setQ (getInternalQ());
}

void FilterBank::setGain (double gainFactor)
{
    if (std::isnan (gainFactor))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    gain.store (gainFactor);

    if (internalBank != nullptr)
        internalBank->setGain (gainFactor);
}

void FilterBank::process (FilterRenderData& r) noexcept
{
    // Waits while a setter or a swap holds the lock. Without an internal bank the span stays
    // unchanged.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (internalBank != nullptr)
        internalBank->process (r);
}

void FilterBank::reset (int voiceIndex) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (internalBank != nullptr)
        internalBank->reset (voiceIndex);
}

double FilterBank::getInternalQ() const noexcept
{
    // Reads atomics only and takes no lock, because some callers already hold the spin lock, which
    // is not re-entrant.
    return mode.load() == LadderFourPoleHP ? 2.0 * q.load() : q.load();
}

std::unique_ptr<FilterBank::InternalBank> FilterBank::createInternalBank (int newSubtype) const
{
    switch (newSubtype)
    {
        case MoogSubtype:               return makeBank<MoogFilterSubType> (numVoices);
        case LadderSubtype:             return makeBank<LadderSubType> (numVoices);
        case StateVariableSubtype:      return makeBank<StateVariableFilterSubType> (numVoices);
        case StateVariableEqSubtype:    return makeBank<StateVariableEqSubType> (numVoices);
        case BiquadSubtype:             return makeBank<StaticBiquadSubType> (numVoices);
        case OnePoleSubtype:            return makeBank<SimpleOnePoleSubType> (numVoices);
        case AllpassSubtype:            return makeBank<PhaseAllpassSubType> (numVoices);
        case RingModSubtype:            return makeBank<RingmodFilterSubType> (numVoices);
        default:                        return {};
    }
}

//==============================================================================
FilterDataObject::CoefficientData FilterBank::getDisplayCoefficients (int displayMode, double hz, double newQ,
                                                                      double gainFactor, double rate) noexcept
{
    FilterDataObject::CoefficientData d;

    if (! juce::isPositiveAndBelow (displayMode, (int) numFilterModes))
        return d;

    constexpr double butterworthQ = 0.70710678118654752440;
    const double sr = std::isfinite (rate) && rate >= 1.0 ? rate : 44100.0;
    // The inner jmax() keeps the limits in order at low rates: at a rate of 30, half the rate is
    // 15, so the upper limit becomes 20. NaN is replaced first, since jlimit() would let it
    // through.
    const double f = juce::jlimit (20.0, juce::jmax (20.0, sr * 0.5), std::isnan (hz) ? 20.0 : hz);
    const double qv = juce::jlimit (0.3, 8.0, std::isnan (newQ) ? 1.0 : newQ);
    const double g = juce::jlimit (0.01, 32.0, std::isnan (gainFactor) ? 1.0 : gainFactor);

    switch (displayMode)
    {
        case LowPass:
        case OnePoleLowPass:        d.coefficients = BiquadCoefficients::lowPass (sr, f, butterworthQ); break;
        case ResoLow:
        case StateVariableLP:
        case MoogLP:                d.coefficients = BiquadCoefficients::lowPass (sr, f, qv); break;
        case LadderFourPoleLP:      d.coefficients = BiquadCoefficients::lowPass (sr, f, 2.0 * qv); break;
        case HighPass:
        case StateVariableHP:       d.coefficients = BiquadCoefficients::highPass (sr, f, qv); break;
        case OnePoleHighPass:       d.coefficients = BiquadCoefficients::highPass (sr, f, butterworthQ); break;
        case LadderFourPoleHP:      d.coefficients = BiquadCoefficients::highPass (sr, f, 2.0 * qv); break;
        case LowShelf:              d.coefficients = BiquadCoefficients::lowShelf (sr, f, qv, g); break;
        case HighShelf:             d.coefficients = BiquadCoefficients::highShelf (sr, f, qv, g); break;
        case Peak:
        case StateVariablePeak:     d.coefficients = BiquadCoefficients::peak (sr, f, qv, g); break;
        case StateVariableBandPass: d.coefficients = BiquadCoefficients::bandPass (sr, f, qv); break;
        case StateVariableNotch:
        {
            // The numerator is zero at f, so that frequency is removed, and Q acts only through
            // alpha in the denominator. With f at a quarter of the rate and a Q of 1, w is pi / 2,
            // alpha 0.5, c 0 and a0 1.5, which gives about 0.667, 0, 0.667, 1, 0, 0.333.
            const double w = juce::MathConstants<double>::twoPi * f / sr;
            const double alpha = std::sin (w) / (2.0 * qv);
            const double c = -2.0 * std::cos (w);
            const double a0 = 1.0 + alpha;
            d.coefficients = juce::IIRCoefficients (1.0 / a0, c / a0, 1.0 / a0, 1.0, c / a0, (1.0 - alpha) / a0);
            break;
        }
        case Allpass:
        case RingMod:
        default:                    d.coefficients = BiquadCoefficients::allPass (sr, f, qv); break;
    }

    d.numStages = 1;
    return d;
}

} // namespace kobu
