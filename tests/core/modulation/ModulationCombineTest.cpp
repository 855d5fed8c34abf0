// The modulation part: how one computed value acts on a target in each mode, the intensity
// ramp before and after preparation, and where "ModulationMode" is stored.

#include "ModulationTestHelpers.h"

#include "core/modulation/ModulationIds.h"

namespace kobu::test
{

namespace
{
    /** Combines one raw value into one target value by a modulator of the mode. */
    float combineOne (MainController& mc, Modulation::Mode mode, bool bipolar, float intensity, float gainOrigin,
                      float raw, float target)
    {
        // A new modulator for each call keeps the rows of the table independent. It is never
        // prepared, so the intensity applies to the first value instead of gliding towards it.
        TestTimeVariant t (&mc, "T", mode);
        t.setBipolar (bipolar);
        t.setIntensity (intensity);
        t.setGainOrigin (gainOrigin);

        float computed[1] = { raw };
        float d[1] = { target };
        t.setComputedValuesBuffer (computed, 1);
        t.combineComputedValues (d, 0, 1);
        return d[0];
    }
} // namespace

TEST_F (ModulationTest, CombinationRulesByMode)
{
    struct Case
    {
        const char* name;
        Modulation::Mode mode;
        bool bipolar;
        // Rows are filled by position, so reordering these five floats would still compile and
        // silently change what each row means.
        float intensity, gainOrigin, raw, target, expected;
    };

    // With intensity i, the unipolar gain rows multiply the target by 1 - i + i * raw: 0.8 * (1 -
    // 0.5 + 0) = 0.4. A gain origin lifts the floor of that factor, so origin 0.5 leaves 0.5 at
    // raw 0. Pitch rows multiply by 2^(i * raw), or 2^(i * (2 * raw - 1)) when bipolar, so raw 0.5
    // is neutral. Pan and offset rows add: 0.1 + 0.5 * 1 = 0.6. In the row of -130 octaves plain
    // arithmetic on 1.0e38 would leave about 0.07, so a result of 0 needs a real cut-off.
    const Case cases[] =
    {
        { "gain, half intensity, value 0",          Modulation::Gain,     false, 0.5f, 0.0f, 0.0f, 0.8f, 0.4f },
        { "gain, full intensity, value 0.25",       Modulation::Gain,     false, 1.0f, 0.0f, 0.25f, 1.0f, 0.25f },
        { "gain around origin 1 keeps 1",           Modulation::Gain,     false, 0.7f, 1.0f, 0.0f, 1.0f, 1.0f },
        { "gain around origin 0.5",                 Modulation::Gain,     false, 1.0f, 0.5f, 0.0f, 1.0f, 0.5f },
        { "bipolar pitch, value 1 doubles",         Modulation::Pitch,    true,  1.0f, 0.0f, 1.0f, 440.0f, 880.0f },
        { "bipolar pitch, value 0.5 keeps",         Modulation::Pitch,    true,  1.0f, 0.0f, 0.5f, 440.0f, 440.0f },
        { "bipolar pitch, value 0 halves",          Modulation::Pitch,    true,  1.0f, 0.0f, 0.0f, 440.0f, 220.0f },
        { "unipolar pitch, value 1 doubles",        Modulation::Pitch,    false, 1.0f, 0.0f, 1.0f, 1.0f, 2.0f },
        { "pitch at intensity 0 keeps",             Modulation::Pitch,    true,  0.0f, 0.0f, 1.0f, 3.0f, 3.0f },
        { "pitch of -127 octaves or less is 0",     Modulation::Pitch,    false, 130.0f, 0.0f, -1.0f, 1.0e38f, 0.0f },
        { "bipolar pan adds the centred value",     Modulation::Pan,      true,  0.5f, 0.0f, 1.0f, 0.1f, 0.6f },
        { "unipolar offset adds",                   Modulation::Offset,   false, 0.5f, 0.0f, 0.5f, 0.1f, 0.35f },
        { "bipolar raw copies at intensity 0",      Modulation::Raw,      true,  0.0f, 0.0f, 0.3f, 0.9f, 0.3f },
        { "unipolar raw acts as gain",              Modulation::Raw,      false, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f },
        { "combined leaves the target alone",       Modulation::Combined, false, 1.0f, 0.0f, 0.0f, 0.7f, 0.7f },
    };

    // The tolerance is absolute. Neighbouring floats near 880 lie about 6e-5 apart, so that row
    // must come out exact. The name tells which row failed.
    for (const auto& c : cases)
        EXPECT_NEAR (combineOne (mc, c.mode, c.bipolar, c.intensity, c.gainOrigin, c.raw, c.target), c.expected, 1.0e-5f) << c.name;
}

TEST_F (ModulationTest, DefaultsDependOnTheConstructionMode)
{
    TestTimeVariant pitch (&mc, "P", Modulation::Pitch);
    TestTimeVariant pan (&mc, "Pan", Modulation::Pan);
    TestTimeVariant gain (&mc, "G", Modulation::Gain);

    EXPECT_EQ (pitch.getIntensity(), 0.0f);
    EXPECT_TRUE (pitch.isBipolar());
    EXPECT_TRUE (pan.isBipolar());
    EXPECT_EQ (pan.getIntensity(), 1.0f);
    EXPECT_FALSE (gain.isBipolar());

    // A pitch modulation built with intensity 0 changes nothing whatever it computes.
    float computed[4] = { 0.0f, 0.3f, 0.9f, 1.0f };
    float d[4] = { 2.0f, 2.0f, 2.0f, 2.0f };
    pitch.setComputedValuesBuffer (computed, 4);
    pitch.combineComputedValues (d, 0, 4);

    for (auto v : d)
        EXPECT_FLOAT_EQ (v, 2.0f);

    // The defaults belong to the construction mode, not to later modes.
    gain.setMode (Modulation::Pitch, juce::dontSendNotification);
    // After the switch it can shift the pitch by up to an octave, unlike one constructed for
    // pitch, which stays neutral until an intensity is set.
    EXPECT_FALSE (gain.isBipolar());
    EXPECT_EQ (gain.getIntensity(), 1.0f);
}

TEST_F (ModulationTest, CombiningUsesOnlyTheGivenRange)
{
    TestTimeVariant t (&mc, "T");
    t.setIntensity (1.0f);

    float computed[8] = { 9, 9, 0.5f, 0.5f, 0.5f, 9, 9, 9 };
    float d[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    t.setComputedValuesBuffer (computed, 8);
    // The arguments are start and count, not start and end: 2 and 3 cover indices 2, 3 and 4. The
    // start applies to both buffers, so a 9 in the result would mean a read outside the range.
    t.combineComputedValues (d, 2, 3);

    EXPECT_EQ (valuesOf (d, 0, 8), (std::vector<float> { 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1 }));
}

//==============================================================================
TEST_F (ModulationTest, IntensityJumpsBeforePreparationAndGlidesAfterIt)
{
    TestTimeVariant t (&mc, "T");
    t.setIntensity (0.5f);

    // Not prepared: the new intensity applies to the very next value.
    float q[1024], d[1024];

    // A raw value of 0 on a target of 1 leaves 1 - intensity, so each result shows the current
    // intensity. The target is refilled on each call because combining overwrites it; n must not
    // exceed 1024.
    auto combineZeros = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            q[i] = 0.0f;
            d[i] = 1.0f;
        }

        t.setComputedValuesBuffer (q, n);
        t.combineComputedValues (d, 0, n);
    };

    combineZeros (4);
    EXPECT_FLOAT_EQ (d[0], 0.5f);
    EXPECT_FALSE (t.getIntensityRamp().isSmoothing());

    t.prepareToPlay (44100.0, 512);
    // The intensity is smoothed at an eighth of the sample rate: 44100 / 8 = 5512.5 Hz, and 0.05 s
    // of that is 275.625, cut to 275 steps.
    EXPECT_EQ (t.getIntensityRamp().rampLength, 275);

    // Prepared: a change glides over 275 control-rate values (50 ms at 5512.5 Hz).
    t.setIntensity (1.0f);
    combineZeros (300);

    // The first value already carries one step: the intensity is 0.5 + 0.5 / 275, about 0.5018, so
    // the result is about 0.4982.
    EXPECT_GT (d[0], 0.49f);
    EXPECT_LT (d[0], 0.5f);
    EXPECT_LT (d[273], d[0]);
    // After 274 steps a rest of 0.5 / 275, about 0.0018, remains; the 275th step, at index 274,
    // lands on the new intensity.
    EXPECT_GT (d[273], 0.0f);
    EXPECT_FLOAT_EQ (d[274], 0.0f);
    EXPECT_FLOAT_EQ (d[299], 0.0f);

    // The values between glide evenly.
    const float step = d[1] - d[0];

    for (int i = 2; i < 274; ++i)
        EXPECT_NEAR (d[i] - d[i - 1], step, 1.0e-5f) << i;
}

TEST_F (ModulationTest, FirstPreparationGlidesFromZeroWhenNoIntensityWasSet)
{
    TestTimeVariant t (&mc, "T", Modulation::Gain, false);
    t.prepareToPlay (44100.0, 512);

    float q[300], d[300];

    for (int i = 0; i < 300; ++i)
    {
        q[i] = 1.0f;
        d[i] = 0.0f;
    }

    // Gain origin 0, target 0: with q = 1 the result is 0 whatever the intensity, so use the
    // offset form instead to read the ramp.
    t.setMode (Modulation::Offset, juce::dontSendNotification);
    // The mode changed between preparation and combining, and the ramp must survive that. Each
    // result is 0 + intensity * 1, starting one step above 0 at 1 / 275.
    t.setComputedValuesBuffer (q, 300);
    t.combineComputedValues (d, 0, 300);

    EXPECT_NEAR (d[0], 1.0f / 275.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (d[274], 1.0f);
}

TEST_F (ModulationTest, EnvelopesSwitchTheRampOff)
{
    TestEnvelope e (&mc, "E");
    e.prepareToPlay (44100.0, 512);
    // Set after preparation, where the time-variant modulator above starts to glide. Here it
    // applies at once, so the first and last results are both 1 - 0.25 = 0.75.
    e.setIntensity (0.25f);

    float q[16], d[16];

    for (int i = 0; i < 16; ++i)
    {
        q[i] = 0.0f;
        d[i] = 1.0f;
    }

    e.setComputedValuesBuffer (q, 16);
    e.combineComputedValues (d, 0, 16);

    EXPECT_FLOAT_EQ (d[0], 0.75f);
    EXPECT_FLOAT_EQ (d[15], 0.75f);
}

TEST_F (ModulationTest, ListenersHearModeAndIntensity)
{
    TestTimeVariant t (&mc, "T");

    BroadcastRecorder owner;

    t.getModeBroadcaster().addListener (owner, [] (BroadcastRecorder& o, int m) { o.modes.push_back (m); }, false);
    t.getIntensityBroadcaster().addListener (owner, [] (BroadcastRecorder& o, float i) { o.intensities.push_back (i); }, false);

    t.setMode (Modulation::Pan, juce::sendNotificationSync);
    t.setMode (Modulation::Offset, juce::dontSendNotification);
    t.setIntensity (0.25f);
    t.setIntensity (0.75f);

    EXPECT_EQ (owner.modes, (std::vector<int> { (int) Modulation::Pan }));
    // Intensity changes are delivered later by the message loop, so nothing has arrived yet. Both
    // values then come through in order, not merged into the last one.
    EXPECT_TRUE (owner.intensities.empty());

    EXPECT_TRUE (runMessageLoopUntil ("both intensities", [&] { return owner.intensities.size() == 2; }));
    EXPECT_EQ (owner.intensities, (std::vector<float> { 0.25f, 0.75f }));

    t.getModeBroadcaster().removeListener (owner);
    t.getIntensityBroadcaster().removeListener (owner);
}

//==============================================================================
TEST_F (ModulationTest, ModulationModeIsStoredOnlyUnderACombinedParent)
{
    TestChainOwner owner (&mc, "Owner");
    owner.createChains ({ { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain },
                          { "Mixed", ModulatorChainList::Kind::Normal, Modulation::Combined } });

    auto* underGain = owner.add (0, new TestTimeVariant (&mc, "A"));
    auto* underCombined = owner.add (1, new TestTimeVariant (&mc, "B"));
    underCombined->setMode (Modulation::Offset, juce::dontSendNotification);

    EXPECT_FALSE (underGain->storeAsValueTree().hasProperty (ModulationIds::ModulationMode));
    EXPECT_EQ ((int) underCombined->storeAsValueTree()[ModulationIds::ModulationMode], (int) Modulation::Offset);

    auto stored = underCombined->storeAsValueTree();
    stored.setProperty (ModulationIds::ModulationMode, (int) Modulation::Gain, nullptr);
    underCombined->restoreFromValueTree (stored);
    EXPECT_EQ (underCombined->getMode(), Modulation::Gain);

    // The property is put into the tree by hand, since saving omits it under this parent.
    // Restoring ignores it too, so the parent's mode counts on load as well as on save.
    auto ignored = underGain->storeAsValueTree();
    ignored.setProperty (ModulationIds::ModulationMode, (int) Modulation::Offset, nullptr);
    underGain->restoreFromValueTree (ignored);
    EXPECT_EQ (underGain->getMode(), Modulation::Gain);
}

} // namespace kobu::test
