/*
 * Drives the MPE data object through its switch, its gesture list, its tree and module deletion,
 * and compares the resulting state with the events a recorder gets. The fixture puts two
 * modulators into the sine's gain chain, but neither is a gesture until a test calls
 * addConnection. An assigned modulator stays bypassed until MPE is switched on, so assignment and
 * switch must both be in place for it to run. The recorder keeps events in order, and tests that
 * compare the whole list clear it after their own preparations where these have already sent some.
 */
#include "PresetTestHelpers.h"

#include "modules/modulators/Envelopes.h"

namespace kobu::test
{

using MPEData = MidiControllerAutomationHandler::MPEData;

/** The sine's gain chain holds the MPE modulators "PressMPE" and "GlideMPE". */
class MPEDataTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        press = addModulator ("PressMPE");
        glide = addModulator ("GlideMPE");
        // Registered after both modulators exist: each new one sends a refresh, which would
        // otherwise stand first in the event lists that the tests compare exactly.
        mpe().addListener (&listener);
    }

    void TearDown() override
    {
        // The recorder leaves before the reset, so it hears nothing of it. The reset comes before
        // the base teardown, while the modulators it refers to still exist.
        mpe().removeListener (&listener);
        mpe().resetUserPresetState();
        PresetTest::TearDown();
    }

    MPEModulator* addModulator (const juce::String& id)
    {
        // The chain's handler takes the new modulator. The returned pointer is for access only,
        // and no test deletes it directly.
        auto* m = new MPEModulator (&mc, id, 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (m, nullptr);
        return m;
    }

    MPEData& mpe() { return midiAutomation().getMPEData(); }

    // Writes each callback as a short text, so one vector comparison checks the kind, number and
    // order of events: assigning "PressMPE" gives "+PressMPE", taking it out "-PressMPE".
    struct Recorder : public MPEData::Listener
    {
        void onMpeEnabledChanged (bool isEnabled) override                { events.push_back (isEnabled ? "on" : "off"); }
        void onGestureAssignmentChanged (Processor* m, bool added) override
        {
            events.push_back ((juce::String (added ? "+" : "-") + m->getId()).toStdString());
        }

        void onMpeStateRestored() override                                { events.push_back ("restored"); }
        void onGestureRefreshRequested() override                         { events.push_back ("refresh"); }

        std::vector<std::string> events;
    };

    Recorder listener;
    MPEModulator* press = nullptr;
    MPEModulator* glide = nullptr;
};

TEST_F (MPEDataTest, EverySwitchCentresTheTimbreControllerAndThePitchBend)
{
    auto& input = mc.getMidiInputQueue();
    // Empties the queue first, so that only messages from the two switch calls are counted below.
    input.takeMessages (juce::Time::getMillisecondCounter(), [] (const juce::uint8*, int) {});

    mpe().enableMpe (true);
    // MPE is already on, yet this call queues both messages again, hence four in the expected
    // list.
    mpe().enableMpe (true);

    std::vector<std::vector<int>> queued;

    input.takeMessages (juce::Time::getMillisecondCounter(), [&queued] (const juce::uint8* data, int numBytes)
    {
        queued.emplace_back (data, data + numBytes);
    });

    // Both are on MIDI channel 1. The first is controller 74 (0x4A) at 64; the second is a pitch
    // bend of (0x40 << 7) + 0x00 = 8192, the middle of the 14-bit range.
    const std::vector<int> timbre { 0xB0, 0x4A, 0x40 }, centredBend { 0xE0, 0x00, 0x40 };
    EXPECT_EQ (queued, (std::vector<std::vector<int>> { timbre, centredBend, timbre, centredBend }));
    EXPECT_TRUE (mc.isAllNotesOffRequested());
}

TEST_F (MPEDataTest, ANewModulatorAsksEveryListenerToRefreshOnce)
{
    // The MPE panel lists the tree's modulators: one built later must reach it at once.
    Recorder second;
    mpe().addListener (&second);
    listener.events.clear();

    auto* late = addModulator ("LateMPE");

    EXPECT_EQ (listener.events, std::vector<std::string> { "refresh" });
    EXPECT_EQ (second.events, std::vector<std::string> { "refresh" });
    EXPECT_FALSE (mpe().hasGesture (late));

    // The second recorder lives on the stack and must be taken off before it goes out of scope.
    mpe().removeListener (&second);
}

TEST_F (MPEDataTest, SwitchingOnTwiceTellsTheListenersOnce)
{
    mpe().enableMpe (true);
    mpe().enableMpe (true);

    EXPECT_TRUE (mpe().isMpeEnabled());
    EXPECT_TRUE (mc.isMpeEnabled());
    EXPECT_TRUE (mc.isAllNotesOffRequested());
    // The repeated call still queues its MIDI messages, as the test above shows, but listeners
    // hear only a real change.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "on" }));
}

TEST_F (MPEDataTest, GesturesRunOnlyWhileMpeIsOn)
{
    mpe().addConnection (press);
    // Adding the same modulator again changes nothing: the count stays 1 and no second "+PressMPE"
    // is sent.
    mpe().addConnection (press);

    EXPECT_EQ (mpe().getNumGestures(), 1);
    EXPECT_EQ (listener.events, (std::vector<std::string> { "+PressMPE" }));
    EXPECT_TRUE (press->isBypassed());

    mpe().enableMpe (true);
    EXPECT_FALSE (press->isBypassed());
    // Switching on wakes only assigned gestures; this one was never added.
    EXPECT_TRUE (glide->isBypassed());

    // Removing a modulator that is no gesture only asks for a refresh.
    mpe().removeConnection (glide);
    EXPECT_EQ (listener.events.back(), "refresh");
    EXPECT_EQ (mpe().getNumGestures(), 1);

    // The names come back without "MPE". PressMPE is assigned, so "GlideMPE" is left, as "Glide".
    EXPECT_EQ (mpe().collectUnassignedModulators (true), juce::StringArray ("Glide"));
}

TEST_F (MPEDataTest, TreeRoundTripRestoresTheGesturesInOrder)
{
    mpe().enableMpe (true);
    // Added in the reverse of their order in the chain, so the order checked later can only be
    // that of the gesture list.
    mpe().addConnection (glide);
    mpe().addConnection (press);

    glide->setAttribute (MPEModulator::SmoothingTime, 123.0f, dispatch::dontDispatch);

    auto tree = mpe().exportAsValueTree();
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getProperty ("ID").toString(), "GlideMPE");
    EXPECT_FALSE (tree.getChild (0).hasProperty ("Type"));
    EXPECT_FALSE (tree.getChild (0).hasProperty ("Intensity"));

    // A child naming no module is left out.
    juce::ValueTree unknown ("Processor");
    unknown.setProperty ("ID", "NoSuchModule", nullptr);
    tree.addChild (unknown, -1, nullptr);

    mpe().resetUserPresetState();
    // Moves the value away from 123, so that finding 123 again proves it came from the tree.
    glide->setAttribute (MPEModulator::SmoothingTime, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (mpe().getNumGestures(), 0);

    listener.events.clear();
    mpe().restoreFromValueTree (tree);

    ASSERT_EQ (mpe().getNumGestures(), 2);
    EXPECT_EQ (mpe().getGesture (0), glide);
    EXPECT_EQ (mpe().getGesture (1), press);
    EXPECT_TRUE (mpe().isMpeEnabled());
    EXPECT_FLOAT_EQ (glide->getAttribute (MPEModulator::SmoothingTime), 123.0f);
    // Restoring writes the missing type and intensity into the caller's own tree, where the export
    // had left them out.
    EXPECT_EQ (tree.getChild (0).getProperty ("Type").toString(), "MPEModulator");
    EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getProperty ("Intensity"), 1.0);
    // The switch is reported first, then one event for the whole restore, with no "+" for the
    // single gestures.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "on", "restored" }));
}

TEST_F (MPEDataTest, DeletedGestureLeavesTheListAtOnce)
{
    mpe().addConnection (press);
    auto* chain = sine->getGainChain();

    mc.getGlobalAsyncModuleHandler().removeAsync (press, [chain] (Processor* p)
    {
        chain->getHandler()->remove (p, false);
        return SafeFunctionCall::succeeded;
    });

    // Runs the removal queued above.
    dispatchPendingMessages();

    EXPECT_EQ (mpe().getNumGestures(), 0);
    EXPECT_FALSE (mpe().hasGesture (nullptr));
}

TEST_F (MPEDataTest, StateWithoutMpeDataSwitchesMpeOff)
{
    mpe().enableMpe (true);
    mpe().addConnection (press);

    auto state = root->storeAsValueTree();
    // A state without this child is not "leave as it is": it switches MPE off and empties the
    // list.
    state.removeChild (state.getChildWithName ("MPEData"), nullptr);

    root->restoreFromValueTree (state);

    EXPECT_FALSE (mpe().isMpeEnabled());
    EXPECT_FALSE (mc.isMpeEnabled());
    EXPECT_EQ (mpe().getNumGestures(), 0);
}

} // namespace kobu::test
