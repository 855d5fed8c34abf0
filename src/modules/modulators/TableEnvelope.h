#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulatorChain.h"

#include <memory>

namespace kobu
{

class SampleLookupTable;

/** "TableEnvelope": an envelope whose attack and release are drawn in two tables.

    A voice walks through the attack table (table 0, "AttackTableData") in "Attack" ms and
    keeps the value it reached while its key is held; its note-off walks through the release
    table (table 1, "ReleaseTableData", falling from 1 to 0 when made) in "Release" ms,
    scaled by the level the voice had. An attack table that ends at 0.01 or less ends the note
    by itself. Two voice-start chains scale the times per voice ("AttackTime Modulation",
    "ReleaseTime Modulation": a value of 0.5 halves the time, 0.001 or less makes the attack
    instantaneous). Times have no upper limit; negative ones count as 0, and so do values that
    are not finite.

    A monophonic envelope restarts for the first key of a phrase, or for every key with
    "Retrigger" on: then it ramps from its value to the attack table's start in steps of
    0.005 before it runs the attack.

    Audio thread: voice start, stop, reset, events and the block; no allocation, no lock.
*/
class TableEnvelope : public EnvelopeModulator,
                      public LookupTableProcessor
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        Release,
        numParameters
    };

    enum InternalChains
    {
        AttackChain = 0,
        ReleaseChain,
        numInternalChains
    };

    enum Stage
    {
        attackStage = 0,
        sustainStage,
        retriggerStage,
        releaseStage,
        idleStage
    };

    /** The state of one voice (index -1: the monophonic state). */
    struct TableEnvelopeState : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        float currentValue = 0.0f;
        float attackFactor = 1.0f;
        float releaseFactor = 1.0f;
        float releaseStartValue = 1.0f;
        float tablePosition = 0.0f;
        int stage = idleStage;
    };

    static constexpr double displayRate = 30.0;

    TableEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~TableEnvelope() override;

    juce::Identifier getType() const override               { return "TableEnvelope"; }
    juce::String getName() const override                   { return "Table Envelope"; }
    juce::String getDescription() const override            { return "A Envelope that uses two Tables for the attack and release time."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    int getNumChildProcessors() const override              { return numInternalChains; }
    int getNumInternalChains() const override               { return numInternalChains; }

    /** The attack chain for index 0, the release chain for any other index. */
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;

    /** "Attack" and "Release" show the modulation of their chain. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new TableEnvelopeState (voiceIndex); }

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) override;

    /** The tables again after a link replaced one of them. */
    void dataObjectLinked (DataType t, int localIndex) override;

    //==============================================================================
    /** Installs the time texts ("10 ms") on the tables and the chains. */
    void updateTables();

    TableEnvelopeState* getState (int voiceIndex) const noexcept;

    ModulatorChain* getAttackChain() const noexcept         { return attackChain.get(); }
    ModulatorChain* getReleaseChain() const noexcept        { return releaseChain.get(); }

    double getAttackSpeed() const noexcept                  { return attackSpeed.load(); }
    double getReleaseSpeed() const noexcept                 { return releaseSpeed.load(); }

private:
    float calculateNextValue (TableEnvelopeState& s, int voiceIndex) noexcept;
    float readTable (const SampleLookupTable* t, const Table* fallback, float position) const noexcept;
    void updateTablePointers();
    void startState (TableEnvelopeState& s, int voiceIndex);
    double getSpeed (float timeMs) const noexcept;

    std::unique_ptr<ModulatorChain> attackChain, releaseChain;
    Table* attackTable = nullptr;
    Table* releaseTable = nullptr;
    SampleLookupTable* attackLookup = nullptr;
    SampleLookupTable* releaseLookup = nullptr;

    int displayInterval = 1;
    int displayCounter = 0;
    std::atomic<double> attackSpeed { 1.0 };
    std::atomic<double> releaseSpeed { 1.0 };
    std::atomic<float> attackTime { 20.0f };
    std::atomic<float> releaseTime { 20.0f };

    JUCE_DECLARE_NON_COPYABLE (TableEnvelope)
};

} // namespace kobu
