#include "ModulatorTestHelpers.h"

#include "complexdata/Table.h"

#include <cmath>

namespace kobu::test
{

/** A table envelope of four voices prepared at 44.1 kHz (control rate 5512.5 Hz). */
class TableEnvelopeTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        envelope = std::make_unique<TableEnvelope> (&mc, "Table", 4, Modulation::Gain);
        envelope->prepareToPlay (44100.0, 512);
    }

    int stageOf (int voiceIndex) const      { return envelope->getState (voiceIndex)->stage; }

    /** Steps a voice until its stage leaves the given one; the number of steps (0: never). */
    int stepsInStage (int voiceIndex, int stage, int limit = 100000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            steps (*envelope, voiceIndex, 1);

            if (stageOf (voiceIndex) != stage)
                return i;
        }

        return 0;
    }

    std::unique_ptr<TableEnvelope> envelope;
};

TEST_F (TableEnvelopeTest, AttackWalksTheTableInItsTime)
{
    // 20 ms is 110.25 control samples; the voice start takes the first one.
    envelope->startVoice (0);
    EXPECT_EQ (stepsInStage (0, TableEnvelope::attackStage) + 1, 111);
    EXPECT_EQ (stageOf (0), TableEnvelope::sustainStage);

    // The value is the last one read before the position passed the table's end.
    EXPECT_NEAR (envelope->getState (0)->currentValue, 1.0f, 0.01f);
    EXPECT_LT (envelope->getState (0)->currentValue, 1.0f);
}

TEST_F (TableEnvelopeTest, ReleaseWalksTheReleaseTableFromTheReachedLevel)
{
    set (*envelope, TableEnvelope::Attack, 0.0f);
    EXPECT_EQ (envelope->startVoice (1), 1.0f);
    EXPECT_EQ (stageOf (1), TableEnvelope::sustainStage);

    envelope->stopVoice (1);
    const auto v = steps (*envelope, 1, 200);

    // The release table falls from 1 to 0 over 20 ms (110 control samples).
    EXPECT_NEAR (v[54], 0.5f, 0.02f);
    EXPECT_EQ (v[199], 0.0f);
    EXPECT_FALSE (envelope->isPlaying (1));

    // Release 0 ends at its first control sample.
    set (*envelope, TableEnvelope::Release, 0.0f);
    envelope->startVoice (1);
    envelope->stopVoice (1);
    EXPECT_EQ (steps (*envelope, 1, 1)[0], 0.0f);
    EXPECT_EQ (stageOf (1), TableEnvelope::idleStage);
}

TEST_F (TableEnvelopeTest, AnAttackEndingInSilenceEndsTheNote)
{
    const Table::GraphPoint percussive[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    envelope->getTable (0)->setGraphPoints (percussive, 2, juce::dontSendNotification);

    envelope->startVoice (2);
    steps (*envelope, 2, 120);
    EXPECT_EQ (stageOf (2), TableEnvelope::releaseStage);
}

TEST_F (TableEnvelopeTest, TimesAreLimitedAndSanitised)
{
    struct Case { float value; float readBack; };

    // Negative and non-finite times would move the table positions out of the tables; a long
    // time is kept as it is.
    const Case cases[] = { { -20.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           { std::numeric_limits<float>::infinity(), 0.0f }, { 50000.0f, 50000.0f },
                           { 40.0f, 40.0f } };

    for (const auto& c : cases)
    {
        for (const int index : { (int) TableEnvelope::Attack, (int) TableEnvelope::Release })
        {
            set (*envelope, index, c.value);
            EXPECT_EQ (envelope->getAttribute (index), c.readBack) << index << " " << c.value;
        }

        EXPECT_TRUE (std::isfinite (envelope->getAttackSpeed())) << c.value;
        EXPECT_GT (envelope->getAttackSpeed(), 0.0) << c.value;

        envelope->startVoice (3);
        const auto attack = steps (*envelope, 3, 64);
        envelope->stopVoice (3);
        const auto releaseValues = steps (*envelope, 3, 64);

        for (const auto& v : { attack, releaseValues })
            for (auto x : v)
                ASSERT_TRUE (x >= 0.0f && x <= 1.0f) << c.value << ": " << x;
    }
}

TEST_F (TableEnvelopeTest, MonophonicRetriggerRampsToTheTableStart)
{
    set (*envelope, EnvelopeModulator::Monophonic, 1.0f);
    dispatchPendingMessages();

    const Table::GraphPoint fromHalf[] = { { 0.0f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    envelope->getTable (0)->setGraphPoints (fromHalf, 2, juce::dontSendNotification);

    envelope->handleKobuEvent (note (60));
    envelope->startVoice (0);
    steps (*envelope, -1, 200);
    ASSERT_EQ (stageOf (-1), TableEnvelope::sustainStage);

    // A second key ramps down in steps of 0.005 to the attack table's start (0.5).
    envelope->handleKobuEvent (note (62));
    envelope->startVoice (1);
    EXPECT_EQ (stageOf (-1), TableEnvelope::retriggerStage);
    const float first = envelope->getState (-1)->currentValue;
    const auto v = steps (*envelope, -1, 3);
    EXPECT_NEAR (first - v[0], 0.005f, 1.0e-5f);

    EXPECT_GT (stepsInStage (-1, TableEnvelope::retriggerStage), 90);

    // Without Retrigger a second key changes nothing.
    set (*envelope, EnvelopeModulator::Retrigger, 0.0f);
    steps (*envelope, -1, 200);
    envelope->handleKobuEvent (note (64));
    envelope->startVoice (2);
    EXPECT_EQ (stageOf (-1), TableEnvelope::sustainStage);
}

TEST_F (TableEnvelopeTest, RestoredTablesFallBackToTheRisingLine)
{
    auto tree = envelope->storeAsValueTree();
    EXPECT_NE (tree.getProperty ("ReleaseTableData").toString(), "");
    tree.removeProperty ("ReleaseTableData", nullptr);

    TableEnvelope restored (&mc, "Restored", 4, Modulation::Gain);
    restored.restoreFromValueTree (tree);
    EXPECT_FLOAT_EQ (restored.getTable (1)->getInterpolatedValue (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (restored.getTable (1)->getInterpolatedValue (1.0f), 1.0f);

    EXPECT_EQ (restored.getChildProcessor (5), restored.getReleaseChain());
    EXPECT_EQ (restored.getAttackChain()->getTextConverter() (0.5f), "10 ms");
}

} // namespace kobu::test
