/*
 * Computes an envelope by moving a position from 0 to 512 through an attack table and later
 * through a release table, one step per control value. setInternalAttribute() turns the times into
 * speeds held in atomics, startVoice() fixes the speed factors of a voice from the two chains and
 * picks its first stage, and stopVoice() switches it to the release. calculateNextValue() advances
 * the stages for both startVoice() and calculateBlock(). The speeds depend on the control rate, so
 * prepareToPlay() derives them again. Each voice keeps its progress in its own TableEnvelopeState;
 * monophonic mode uses one shared state.
 */
#include "modules/modulators/TableEnvelope.h"

#include "complexdata/Table.h"
#include "core/modulation/ModulationQuery.h"

#include <cmath>

namespace kobu
{

namespace tableEnvelopeIds
{
    // These names are also the property keys of the saved state, so renaming one loses the
    // matching value in states stored earlier.
    const juce::Identifier Attack ("Attack");
    const juce::Identifier Release ("Release");
    const juce::Identifier AttackTableData ("AttackTableData");
    const juce::Identifier ReleaseTableData ("ReleaseTableData");
} // namespace tableEnvelopeIds

namespace tableEnvelopeHelpers
{
    // Applied once per control value, so a fall from 0.5 to 0 takes about 100 values whatever the
    // attack time is.
    constexpr float retriggerStep = 0.005f;
    // Lies just above the 998 that startVoice() tests for, which is how a chain value of 0.001 or
    // less skips the attack.
    constexpr float instantFactor = 999.99994f;

    /** The speed factor of a chain value: 1 / value, or instantaneous at 0.001 and below. */
    float toFactor (float chainValue) noexcept
    {
        return chainValue > 0.001f ? 1.0f / chainValue : instantFactor;
    }

    /** A time that is negative or not finite (or is denormal) counts as 0, so that the table
        positions stay within the tables; a long time only moves them slowly.
    */
    float sanitiseTime (float ms) noexcept
    {
        return std::isnormal (ms) && ms > 0.0f ? ms : 0.0f;
    }
} // namespace tableEnvelopeHelpers

TableEnvelope::TableEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices),
      LookupTableProcessor (mc, 2)
{
    addAttributeIds ({ tableEnvelopeIds::Attack, tableEnvelopeIds::Release });

    // Has to run in this constructor: during a base class constructor a virtual call would not
    // reach the createVoiceState() of this class, and getState() casts to the type made there.
    createVoiceStates();

    attackChain = std::make_unique<ModulatorChain> (mc, "AttackTime Modulation", numVoices, Modulation::Gain, this);
    releaseChain = std::make_unique<ModulatorChain> (mc, "ReleaseTime Modulation", numVoices, Modulation::Gain, this);
    attackChain->makeVoiceStartChain();
    releaseChain->makeVoiceStartChain();
    attackChain->setParentProcessor (this);
    releaseChain->setParentProcessor (this);

    addEditorStateId ("AttackChainShown");
    addEditorStateId ("ReleaseChainShown");

    // Comes after the chains are made, because updateTables() skips a chain that is still null and
    // its time text would be missing.
    updateTablePointers();

    if (releaseTable != nullptr)
    {
        const Table::GraphPoint points[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
        releaseTable->setGraphPoints (points, 2, juce::dontSendNotification);
    }

    // Going through the setter derives the speeds and installs the texts along with the times.
    setInternalAttribute (Attack, 20.0f);
    setInternalAttribute (Release, 20.0f);
}

TableEnvelope::~TableEnvelope()
{
    // The chains were given this envelope as their parent, so they go while it is still whole.
    releaseChain.reset();
    attackChain.reset();
}

// Has to follow each change of a table, or the audio code would go on reading the old one. The
// casts are done here once, so that readTable() needs none per value; a table of another class
// leaves its lookup pointer null and is read through the Table interface.
void TableEnvelope::updateTablePointers()
{
    attackTable = getTable (0);
    releaseTable = getTable (1);
    attackLookup = dynamic_cast<SampleLookupTable*> (attackTable);
    releaseLookup = dynamic_cast<SampleLookupTable*> (releaseTable);
    updateTables();
}

void TableEnvelope::dataObjectLinked (DataType t, int)
{
    if (t == DataType::Table)
        updateTablePointers();
}

// Gives null for an index outside the voice range, so callers check the result before they use it.
// The index -1 is tested first because the range check would reject it.
TableEnvelope::TableEnvelopeState* TableEnvelope::getState (int voiceIndex) const noexcept
{
    if (voiceIndex == -1)
        return static_cast<TableEnvelopeState*> (getMonophonicState());

    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<TableEnvelopeState*> (getVoiceState (voiceIndex));
}

Processor* TableEnvelope::getChildProcessor (int index)
{
    return index == AttackChain ? attackChain.get() : releaseChain.get();
}

const Processor* TableEnvelope::getChildProcessor (int index) const
{
    return index == AttackChain ? attackChain.get() : releaseChain.get();
}

ModulationDisplayValue::QueryFunction::Ptr TableEnvelope::getModulationQueryFunction (int attributeIndex) const
{
    switch (attributeIndex)
    {
        case Attack:    return new ModulatorChain::GetModulationOutput<AttackChain>();
        case Release:   return new ModulatorChain::GetModulationOutput<ReleaseChain>();
        default:        return nullptr;
    }
}

//==============================================================================
float TableEnvelope::getAttribute (int index) const
{
    // Attack and Release follow the base class attributes, so lower indices go to the base class.
    // A negative index gives 0 and one past Release gives -1.
    switch (index)
    {
        case Attack:    return attackTime.load();
        case Release:   return releaseTime.load();
        default:        break;
    }

    if (index < 0)
        return 0.0f;

    return index < numEnvelopeAttributes ? EnvelopeModulator::getAttribute (index) : -1.0f;
}

float TableEnvelope::getDefaultValue (int index) const
{
    if (index == Attack || index == Release)
        return 20.0f;

    return index < numEnvelopeAttributes ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
}

// Gives the table positions to move per control value. At a control rate of 1000, 20 ms are 20
// steps, so the speed is 512 / 20 = 25.6. Zero steps would divide by zero and give 512 instead,
// which crosses the whole table in one step.
double TableEnvelope::getSpeed (float timeMs) const noexcept
{
    const double steps = (double) timeMs * getControlRate() / 1000.0;
    return steps == 0.0 ? 512.0 : 512.0 / steps;
}

void TableEnvelope::setInternalAttribute (int index, float newValue)
{
    using namespace tableEnvelopeHelpers;

    switch (index)
    {
        case Attack:
            // The cleaned time is stored first and the speed is derived from what was stored, so
            // both agree. They are separate atomics: startVoice() tests the time for 0, while
            // calculateNextValue() reads the speed.
            attackTime.store (sanitiseTime (newValue));
            attackSpeed.store (getSpeed (attackTime.load()));
            updateTables();
            break;

        case Release:
            releaseTime.store (sanitiseTime (newValue));
            releaseSpeed.store (getSpeed (releaseTime.load()));
            updateTables();
            break;

        default:
            if (index < numEnvelopeAttributes)
                EnvelopeModulator::setInternalAttribute (index, newValue);

            break;
    }
}

// The texts look the time up when they are called: with an attack of 20 ms, x = 0.5 gives "10 ms".
// The null checks let this run before the chains exist.
void TableEnvelope::updateTables()
{
    // A text can be called after the envelope is gone; the weak reference then yields an empty
    // string instead of a read from a deleted object.
    const juce::WeakReference<Processor> weakEnvelope (this);

    auto timeText = [weakEnvelope] (int attributeIndex)
    {
        return [weakEnvelope, attributeIndex] (float x)
        {
            auto* e = weakEnvelope.get();

            if (e == nullptr)
                return juce::String();

            return juce::String ((int) std::nearbyint (e->getAttribute (attributeIndex) * x)) + " ms";
        };
    };

    if (attackTable != nullptr)
        attackTable->setXTextConverter (timeText (Attack));

    if (releaseTable != nullptr)
        releaseTable->setXTextConverter (timeText (Release));

    if (attackChain != nullptr)
        attackChain->setTextConverter (timeText (Attack));

    if (releaseChain != nullptr)
        releaseChain->setTextConverter (timeText (Release));
}

void TableEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The base class is prepared first, since the code below reads the control rate.
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    attackChain->prepareToPlay (sampleRate, samplesPerBlock);
    releaseChain->prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0)
    {
        // Counts how many displayed blocks pass per display update. A control rate of 6000 with 50
        // samples per block gives 6000 / 50 / 30 = 4; jmax keeps a result that rounds to 0 at one
        // update per block.
        displayInterval = juce::jmax (1, (int) std::nearbyint (getControlRate() / (double) samplesPerBlock / displayRate));
        displayCounter = 0;
    }

    // The times stay the same, but their speeds were derived from the earlier control rate and are
    // computed again here.
    setInternalAttribute (Attack, attackTime.load());
    setInternalAttribute (Release, releaseTime.load());
}

//==============================================================================
float TableEnvelope::readTable (const SampleLookupTable* t, const Table* fallback, float position) const noexcept
{
    // Maps the position to the 0 to 1 range of the tables, so 256 reads the middle. With neither a
    // lookup nor a fallback table the result is 0.
    const double x = (double) position * (1.0 / 512.0);

    if (t != nullptr)
        return t->interpolatedLookup (x);

    return fallback != nullptr ? fallback->getInterpolatedValue ((float) x) : 0.0f;
}

// Samples both chains once, so the release factor is fixed at the note's start even though it is
// used after the note-off. currentValue is left alone on purpose: the retrigger ramp starts from
// it.
void TableEnvelope::startState (TableEnvelopeState& s, int voiceIndex)
{
    using namespace tableEnvelopeHelpers;

    for (auto* chain : { attackChain.get(), releaseChain.get() })
        if (! chain->isBypassed() && chain->hasActiveModulators().load())
            chain->startVoice (voiceIndex);

    // A factor multiplies the speed. A chain value of 0.5 gives 2, so a speed of 25.6 becomes 51.2
    // and the table is crossed in about half the steps.
    s.attackFactor = toFactor (attackChain->getVoiceStartValue (voiceIndex));
    s.releaseFactor = toFactor (releaseChain->getVoiceStartValue (voiceIndex));
    s.tablePosition = 0.0f;
}

float TableEnvelope::startVoice (int voiceIndex)
{
    if (isInMonophonicMode())
    {
        auto* s = getState (-1);

        if (s == nullptr)
            return 0.0f;

        // A further key without retrigger skips this block, so the shared state carries on from
        // its present stage and position.
        if (shouldRetrigger() || getNumPressedKeys() == 1)
        {
            startState (*s, voiceIndex);

            // Skips the attack table altogether: the voice starts at full level and holds it.
            if (attackTime.load() == 0.0f || s->attackFactor > 998.0f)
            {
                s->currentValue = 1.0f;
                s->stage = sustainStage;
            }
            else
            {
                // With other keys down the envelope may still be sounding, so it ramps to the
                // table's start to avoid a jump; the first key begins the attack directly.
                s->stage = getNumPressedKeys() > 1 ? retriggerStage : attackStage;
            }
        }

        // This already advances the state by one value, before calculateBlock() continues from it.
        return calculateNextValue (*s, voiceIndex);
    }

    auto* s = getState (voiceIndex);

    if (s == nullptr)
        return 0.0f;

    startState (*s, voiceIndex);

    if (attackTime.load() == 0.0f || s->attackFactor > 998.0f)
    {
        s->currentValue = 1.0f;
        s->stage = sustainStage;
    }
    else
    {
        s->stage = attackStage;
    }

    return calculateNextValue (*s, voiceIndex);
}

void TableEnvelope::stopVoice (int voiceIndex)
{
    EnvelopeModulator::stopVoice (voiceIndex);

    TableEnvelopeState* s = nullptr;

    if (isInMonophonicMode())
    {
        // While a key is still held the phrase goes on, and the shared state must not enter its
        // release.
        if (getNumPressedKeys() > 0)
            return;

        s = getState (-1);
    }
    else
    {
        s = getState (voiceIndex);
    }

    if (s == nullptr)
        return;

    // The level is captured before the release overwrites currentValue. A note let go at 0.6
    // therefore falls from 0.6, also in the middle of an attack.
    s->releaseStartValue = s->currentValue;
    s->tablePosition = 0.0f;
    s->stage = releaseStage;
}

void TableEnvelope::reset (int voiceIndex)
{
    // The monophonic state is shared by the voices, so the end of one voice must not clear it.
    if (isInMonophonicMode())
        return;

    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    setDisplayValue (0, 0.0f);
    setDisplayValue (2, 0.0f);
    setDisplayValue (3, 0.0f);

    if (auto* s = getState (voiceIndex))
    {
        s->stage = idleStage;
        s->currentValue = 0.0f;
    }
}

// A polyphonic voice ends when its release reaches idleStage; the monophonic envelope reports that
// it plays in every stage.
bool TableEnvelope::isPlaying (int voiceIndex) const
{
    if (isInMonophonicMode())
        return true;

    auto* s = getState (voiceIndex);
    return s != nullptr && s->stage != idleStage;
}

void TableEnvelope::handleKobuEvent (const KobuEvent& e)
{
    EnvelopeModulator::handleKobuEvent (e);

    // Voices go into their release from their present level instead of being cut to 0.
    if (e.isAllNotesOff())
        for (int i = 0; i < getVoiceAmount(); ++i)
            stopVoice (i);

    for (auto* chain : { attackChain.get(), releaseChain.get() })
        if (! chain->isBypassed() && chain->hasActiveModulators().load())
            chain->handleKobuEvent (e);
}

//==============================================================================
float TableEnvelope::calculateNextValue (TableEnvelopeState& s, int voiceIndex) noexcept
{
    using namespace tableEnvelopeHelpers;

    switch (s.stage)
    {
        case attackStage:
        {
            // The value is read before the position moves, so the first output is the very start
            // of the table. The last value read stays in currentValue and becomes the sustain
            // level.
            s.currentValue = readTable (attackLookup, attackTable, s.tablePosition);
            s.tablePosition = (float) ((double) s.tablePosition + (double) s.attackFactor * attackSpeed.load (std::memory_order_relaxed));

            if ((int) s.tablePosition >= 512)
            {
                s.tablePosition = 0.0f;

                // An attack table that ends in silence ends the note by itself.
                if (! isInMonophonicMode() && readTable (attackLookup, attackTable, 512.0f) <= 0.01f)
                    stopVoice (voiceIndex);
                else
                    s.stage = sustainStage;
            }

            break;
        }

        case retriggerStage:
        {
            const float target = readTable (attackLookup, attackTable, 0.0f);

            if (s.currentValue > target)
            {
                // Moves by fixed steps and lands exactly on the target when a step passes it: from
                // 0.012 towards 0 it gives 0.007, then 0.002, and the next step would be -0.003,
                // so it becomes 0 and the attack begins.
                s.currentValue -= retriggerStep;

                if (s.currentValue <= juce::jmax (target, 0.0f))
                {
                    s.currentValue = target;
                    s.stage = attackStage;
                }
            }
            else
            {
                s.currentValue += retriggerStep;

                if (s.currentValue >= juce::jmin (target, 1.0f))
                {
                    s.currentValue = target;
                    s.stage = attackStage;
                }
            }

            s.tablePosition = 0.0f;
            break;
        }

        case releaseStage:
        {
            // The position moves before the read, unlike in the attack, so the first release value
            // is already one step into the table. At 512 the voice becomes silent and idle without
            // reading the table's end.
            s.tablePosition = (float) ((double) s.tablePosition + (double) s.releaseFactor * releaseSpeed.load (std::memory_order_relaxed));

            if ((int) s.tablePosition < 512)
            {
                s.currentValue = s.releaseStartValue * readTable (releaseLookup, releaseTable, s.tablePosition);
            }
            else
            {
                s.currentValue = 0.0f;
                s.stage = idleStage;
            }

            break;
        }

        case sustainStage:
        case idleStage:
        default:
            break;
    }

    return s.currentValue;
}

void TableEnvelope::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();
    // The same index is passed on to calculateNextValue(), so a stopVoice() from there finds the
    // state used here.
    const int voiceIndex = isInMonophonicMode() ? -1 : getCurrentVoice();
    auto* s = getState (voiceIndex);

    if (values == nullptr || s == nullptr || numValues <= 0)
        return;

    float* out = values + startIndex;

    for (int i = 0; i < numValues; ++i)
        out[i] = calculateNextValue (*s, voiceIndex);

    if (! isDisplayingCurrentVoice())
        return;

    // Counts just the blocks of the displayed voice; the rest of the method only feeds the table
    // displays.
    if (++displayCounter < displayInterval)
        return;

    displayCounter = 0;

    // The position is 0 during a retrigger ramp, so the attack display waits at the table's start.
    const double p = (double) s->tablePosition / 512.0;
    double attackDisplay = 0.0, releaseDisplay = 0.0;

    switch (s->stage)
    {
        case attackStage:
        case retriggerStage:    attackDisplay = p; break;
        case sustainStage:      attackDisplay = 1.0; break;
        case releaseStage:      attackDisplay = 1.0; releaseDisplay = p; break;
        default:                break;
    }

    if (attackTable != nullptr)
        attackTable->setDisplayIndex (attackDisplay);

    if (releaseTable != nullptr)
        releaseTable->setDisplayIndex (releaseDisplay);
}

//==============================================================================
juce::ValueTree TableEnvelope::storeAsValueTree() const
{
    auto v = EnvelopeModulator::storeAsValueTree();

    v.setProperty (tableEnvelopeIds::Attack, getAttribute (Attack), nullptr);
    v.setProperty (tableEnvelopeIds::Release, getAttribute (Release), nullptr);
    v.setProperty (tableEnvelopeIds::AttackTableData, attackTable != nullptr ? attackTable->exportData() : juce::String(), nullptr);
    v.setProperty (tableEnvelopeIds::ReleaseTableData, releaseTable != nullptr ? releaseTable->exportData() : juce::String(), nullptr);
    return v;
}

void TableEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // A tree without a time restores 0 ms, not the 20 ms of getDefaultValue().
    setInternalAttribute (Attack, (float) v.getProperty (tableEnvelopeIds::Attack, 0.0));
    setInternalAttribute (Release, (float) v.getProperty (tableEnvelopeIds::Release, 0.0));

    if (attackTable != nullptr)
        attackTable->restoreData (v.getProperty (tableEnvelopeIds::AttackTableData, juce::String()).toString());

    if (releaseTable != nullptr)
        releaseTable->restoreData (v.getProperty (tableEnvelopeIds::ReleaseTableData, juce::String()).toString());
}

} // namespace kobu
