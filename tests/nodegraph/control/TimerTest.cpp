// The timer node: the interval in samples, when values are published, the modes of the
// run-time logic, the voices of the 256-voice form, the compiled toggle's reset, and a
// countdown that stays in range however long the timer runs.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace vantra::control_tests
{

using RunTimeTimer = control::timer<1, control::brel_timer>;

/** A block of n samples of silence (the timer only counts them). */
struct Block
{
    // The body writes channels[0] after data has been built. This works because data is given the
    // channels array itself, not the pointer stored in it. A copy of a Block would leave the
    // copy's data on the first one's array, so tests use each Block in place.
    explicit Block (int n) : samples ((size_t) n), data { channels, 1, n }
    {
        channels[0] = samples.data();
    }

    // Members are built in the order they are declared, so the samples and the channel array exist
    // before data, which refers to them.
    std::vector<float> samples;
    float* channels[1] {};
    ProcessData data;
};

/** A timer in a node tree of its own, so that its "Mode" can be set. */
struct TimerWithMode : public ObjectWithValueTree
{
    // The "Mode" property has to be in the tree before initialise, which is handed this object as
    // the owner of the tree. The prepare then fixes the rate at which setInterval converts
    // milliseconds.
    explicit TimerWithMode (const juce::String& mode, double sampleRate = 44100.0)
    {
        tree.getOrCreateChildWithName ("Properties", nullptr)
            .appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", mode } }), nullptr);

        timer.initialise (static_cast<ObjectWithValueTree*> (this));
        timer.prepare ({ sampleRate, 512, 1 });
    }

    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return nullptr; }

    /** The value published by the last call, or -1 for none. */
    double poll()
    {
        // Ticks in these tests lie between 0 and 1, so -1 cannot be mistaken for one. Reading
        // takes the value away: a second poll without a new tick gives -1.
        double v = -1.0;
        return timer.handleModulation (v) ? v : -1.0;
    }

    void setMode (const juce::String& mode)
    {
        // This changes the property the constructor added, so the timer has to follow it without a
        // second initialise.
        tree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").setProperty ("Value", mode, nullptr);
    }

    // Declared first, so the registry exists before the timer and is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree { "Node" };
    RunTimeTimer timer;
};

/** A "control.timer" node in a one-channel polyphonic network of its own. */
struct TimerInANetwork
{
    TimerInANetwork()
    {
        network.setNumChannels (1);
        // The cast gives null if no node was made or if it is of another type, so tests assert
        // node before they use it. A ValueTree is a handle to shared data: nodeTree here and the
        // tree of the node are the same, and what either writes the other sees.
        node = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (true, nodeTree));
    }

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network { juce::ValueTree ("Network"), nullptr, true };
    juce::ValueTree nodeTree { "Node", { { "ID", "timer" }, { "FactoryPath", "control.timer" } } };
    InterpretedModNode* node = nullptr;
};

TEST (Timer, IntervalsBecomeWholeSamplesAtTheRateKnownWhenSet)
{
    // The expected count is ms * sampleRate / 1000, rounded: 500 * 44.1 = 22050, and 2.5 ms at
    // 1000 Hz is 2.5 samples, which gives 2. The last row comes to 1.92e14 samples, far beyond 32
    // bits, and is held at the largest int32_t.
    const struct { double sampleRate; double ms; int samples; } cases[] = {
        { 44100.0, 500.0, 22050 },
        { 48000.0, 10.0, 480 },
        { 44100.0, 0.01, 0 },          // 0.441 samples
        { 1000.0, 2.5, 2 },            // halves go to the even neighbour
        { 1000.0, 3.5, 4 },
        { 48000.0, -5.0, 0 },          // a negative interval ticks every block, as 0 does
        { 192000.0, 1.0e12, std::numeric_limits<int32_t>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ms << " ms at " << c.sampleRate << " Hz");
        TimerWithMode t ("Ping", c.sampleRate);
        t.timer.setInterval (c.ms);
        EXPECT_EQ (t.timer.getState (0).periodSamples, c.samples);
    }
}

TEST (Timer, APrepareAtAnotherRateKeepsTheIntervalInMilliseconds)
{
    NodePropertyRegistry::ScopedReference registry;
    RunTimeTimer timer;
    timer.setInterval (500.0);
    EXPECT_EQ (timer.getState (0).periodSamples, 22050) << "converted at 44.1 kHz before the first prepare";

    // No setInterval follows in the loop, so each prepare has to work from the stored 500 ms: 500
    // * 96 = 48000 samples, then 24000. The last rate is the first one again and must bring back
    // 22050.
    for (const auto& [rate, samples] : { std::pair { 96000.0, 48000 }, { 48000.0, 24000 }, { 44100.0, 22050 } })
    {
        timer.prepare ({ rate, 512, 1 });
        EXPECT_EQ (timer.getState (0).periodSamples, samples) << rate << " Hz";
    }
}

TEST (Timer, TheIntervalOfANetworksTimerIsItsStoredTimeAtTheRateTheNetworkPlaysAt)
{
    // A network sets the stored parameters before it prepares its nodes: the interval arrives
    // at the rate known before, and the prepare converts it again.
    TimerInANetwork t;
    ASSERT_NE (t.node, nullptr) << t.network.getLastCreationError();
    t.nodeTree.getChildWithName ("Parameters").getChildWithProperty ("ID", "Interval").setProperty ("Value", 250.0, nullptr);

    // A static_cast checks nothing, so the type must match the object in the node exactly: the
    // 256-voice form, because the network is polyphonic.
    auto* timer = static_cast<control::timer<256, control::brel_timer>*> (t.node->getObjectPtr());

    // 250 ms is 250 * 48 = 12000 samples, then 24000 at 96 kHz and 11025 at 44.1 kHz.
    for (const auto& [rate, samples] : { std::pair { 48000.0, 12000 }, { 96000.0, 24000 }, { 44100.0, 11025 } })
    {
        t.network.prepareToPlay (rate, 512);
        EXPECT_EQ (timer->getState (0).periodSamples, samples) << rate << " Hz";
    }
}

TEST (Timer, ActivatingPublishesAtOnceAndThenOncePerInterval)
{
    TimerWithMode t ("Ping");
    t.timer.setInterval (500.0);
    t.timer.setActive (1.0);
    EXPECT_EQ (t.poll(), 1.0);

    Block block (22049);
    t.timer.process (block.data);
    EXPECT_EQ (t.poll(), -1.0) << "one sample short of the interval";

    // A frame counts as one sample whatever its number of channels: 22049 + 1 makes the full
    // 22050.
    std::array<float, 1> frame {};
    t.timer.processFrame (frame);
    EXPECT_EQ (t.poll(), 1.0) << "22050 samples after activation";

    t.timer.setActive (0.0);
    EXPECT_EQ (t.poll(), 1.0) << "turning it off publishes the tick too";
    // Two blocks are 44098 samples, well over one interval, so a timer still counting would have
    // ticked here.
    t.timer.process (block.data);
    t.timer.process (block.data);
    EXPECT_EQ (t.poll(), -1.0) << "an inactive timer publishes nothing";

    t.timer.setActive (1.0);
    EXPECT_EQ (t.poll(), 1.0);
    t.timer.process (block.data);
    EXPECT_EQ (t.poll(), -1.0) << "turning it on again restarts the full interval";
}

TEST (Timer, AnIntervalShorterThanTheBlockGivesOneValuePerBlock)
{
    TimerWithMode t ("Ping");
    t.timer.setActive (1.0);
    // Takes the tick of the activation away, so that the loop sees only those of the blocks.
    t.poll();

    // The state is written directly, which gives an interval of exactly 100 samples without a
    // conversion from milliseconds.
    t.timer.getState (0).periodSamples = 100;
    t.timer.getState (0).samplesToGo = 100;

    Block block (512);
    int32_t previous = 100;

    for (int i = 0; i < 8; ++i)
    {
        t.timer.process (block.data);
        EXPECT_EQ (t.poll(), 1.0) << "block " << i;
        EXPECT_EQ (t.poll(), -1.0) << "exactly one value in block " << i;

        // Each block takes 512 samples off and an interval puts back only 100, so the count sinks
        // further with every block instead of starting again at 100.
        const auto left = t.timer.getState (0).samplesToGo;
        EXPECT_LT (left, previous) << "the overshoot is carried on";
        previous = left;
    }
}

TEST (Timer, TheCountdownSaturatesSoThatALongRunKeepsTicking)
{
    // Hours of 512-sample blocks with a 100-sample interval bring the count to the bottom of
    // its range; the next blocks must neither wrap it to a large positive count (which would
    // stop the timer for hours) nor overflow.
    TimerWithMode t ("Toggle");
    t.timer.setActive (1.0);
    t.poll();

    auto& state = t.timer.getState (0);
    state.periodSamples = 100;
    // Only 300 above the lowest value: a 512-sample block takes off more than the 300 and the 100
    // of an interval together, so the first block already reaches the limit.
    state.samplesToGo = std::numeric_limits<int32_t>::min() + 300;

    Block block (512);
    // The activation gave 1 and was polled away, so the first block flips the toggle to 0. From
    // there 1 - expected alternates between 1 and 0.
    double expected = 0.0;

    for (int i = 0; i < 100; ++i)
    {
        t.timer.process (block.data);
        EXPECT_EQ (t.poll(), expected) << "block " << i;
        EXPECT_LE (state.samplesToGo, 0);
        expected = 1.0 - expected;
    }

    EXPECT_EQ (state.samplesToGo, std::numeric_limits<int32_t>::min());

    // Back to a long interval, the timer waits once more.
    state.periodSamples = std::numeric_limits<int32_t>::max();
    // The count is still at its lowest, so this block ticks as well. Even the longest interval
    // does not lift it above zero: the lowest plus the highest int32_t is -1, before the 512
    // samples of the block come off.
    t.timer.process (block.data);
    EXPECT_NE (t.poll(), -1.0);
    EXPECT_LT (state.samplesToGo, 0);
}

TEST (Timer, ModesChooseTheTickValue)
{
    {
        TimerWithMode t ("Toggle");
        t.timer.setInterval (0.0);
        t.timer.setActive (1.0);

        // The first value comes from the activation, before any block has run. With an interval of
        // 0 each 64-sample block then adds one more.
        std::vector<double> values { t.poll() };
        Block block (64);

        for (int i = 0; i < 3; ++i)
        {
            t.timer.process (block.data);
            values.push_back (t.poll());
        }

        // The inner parentheses keep the macro from taking the commas between the braces as
        // separators of its arguments.
        EXPECT_EQ (values, (std::vector<double> { 1.0, 0.0, 1.0, 0.0 }));

        t.timer.reset();
        EXPECT_EQ (t.poll(), 1.0) << "a reset starts again at 1";
    }

    // An unlisted mode still publishes: the poll gives 0, not the -1 that stands for no value. The
    // mode index tells the cases apart, 3 for "Custom" without code and -1 for a name that is not
    // in the list.
    for (const auto* mode : { "Custom", "linear", "" })
    {
        TimerWithMode t (mode);
        t.timer.setActive (1.0);
        EXPECT_EQ (t.poll(), 0.0) << mode;
        EXPECT_EQ (t.timer.getLogic().getModeIndex(), juce::String (mode) == "Custom" ? 3 : -1);
    }

    {
        TimerWithMode t ("Random");
        t.timer.setActive (1.0);
        const auto v = t.poll();
        // The lower bound also shows that a value was published at all, since poll would otherwise
        // return -1.
        EXPECT_GE (v, 0.0);
        EXPECT_LT (v, 1.0);
    }
}

TEST (Timer, AModeChangeToToggleRestartsTheToggle)
{
    TimerWithMode t ("Toggle");
    t.timer.setActive (1.0);
    EXPECT_EQ (t.poll(), 1.0);

    // The detour through "Ping" is needed because a ValueTree reports no change when a property is
    // set to the value it already has. Without the restart the next tick would flip the 1 to 0.
    t.setMode ("Ping");
    t.setMode ("Toggle");
    t.timer.setActive (0.0);
    EXPECT_EQ (t.poll(), 1.0) << "the toggle restarted at 0, so the next tick gives 1";
}

TEST (Timer, EachVoiceCountsAndTogglesOnItsOwn)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree ("Node");
    tree.getOrCreateChildWithName ("Properties", nullptr)
        .appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", "Toggle" } }), nullptr);

    struct Owner : public ObjectWithValueTree
    {
        juce::ValueTree t;
        juce::ValueTree getValueTree() const override       { return t; }
        juce::UndoManager* getUndoManager() const override  { return nullptr; }
    } owner;
    owner.t = tree;

    // The voice index set here selects the state that the calls on the timer work with. The
    // handler is declared before the timer, so it outlives it.
    brel::Types::PolyHandler voice { true };
    control::timer<256, control::brel_timer> timer;
    timer.initialise (static_cast<ObjectWithValueTree*> (&owner));
    timer.prepare ({ 44100.0, 512, 1, &voice });
    // Set while no voice is selected, the interval has to reach the voices: voice 2 ticks later
    // after a block of only 16 samples.
    timer.setInterval (0.0);

    voice.setVoiceIndex (2);
    timer.setActive (1.0);
    double v = 0.0;
    ASSERT_TRUE (timer.handleModulation (v));
    EXPECT_EQ (v, 1.0);

    voice.setVoiceIndex (3);
    EXPECT_FALSE (timer.handleModulation (v)) << "voice 3 was not turned on";
    timer.setActive (1.0);
    ASSERT_TRUE (timer.handleModulation (v));
    EXPECT_EQ (v, 1.0) << "voice 3 toggles from its own state";

    Block block (16);
    // Both toggles stand at 1 by now. Only voice 2 is processed, so it alone flips to 0.
    voice.setVoiceIndex (2);
    timer.process (block.data);
    ASSERT_TRUE (timer.handleModulation (v));
    EXPECT_EQ (v, 0.0);
    EXPECT_EQ (timer.getLogic().getToggleState (3), 1.0) << "voice 2's tick leaves voice 3 alone";
}

TEST (Timer, TheCompiledToggleRestartsAtOneAndPublishesItAsTheToggleModeDoes)
{
    NodePropertyRegistry::ScopedReference registry;
    // The logic is a template argument here, so the timer needs no tree, no "Mode" and no
    // initialise.
    control::timer<1, timer_logic::toggle<1>> timer;
    timer.prepare ({ 44100.0, 512, 2 });
    timer.setInterval (0.0);
    timer.setActive (1.0);

    double v = 0.0;
    ASSERT_TRUE (timer.handleModulation (v));
    EXPECT_EQ (v, 1.0);

    // The state is already 1, so a reset that merely flipped it would publish 0.
    timer.reset();
    ASSERT_TRUE (timer.handleModulation (v)) << "a reset publishes the value at once";
    EXPECT_EQ (v, 1.0);
    EXPECT_EQ (timer.getLogic().states[0], 1.0);

    std::array<float, 2> frame {};
    timer.processFrame (frame);
    ASSERT_TRUE (timer.handleModulation (v));
    EXPECT_EQ (v, 0.0) << "the next tick flips to 0";
}

TEST (Timer, TheInterpretedNodeIsANormalisedSourceWithItsDefaults)
{
    TimerInANetwork t;

    ASSERT_NE (t.node, nullptr) << t.network.getLastCreationError();
    EXPECT_TRUE (t.node->isNormalisedModulation());
    EXPECT_TRUE (t.node->isPolyphonic());
    EXPECT_EQ (t.node->getNodeDescription(), "Create a periodic modulation signal if active");
    EXPECT_EQ (NodePropertyRegistry::getModeNamespace ("timer"), "timer_logic");

    for (auto* property : { "IsPolyphonic", "HasModeTemplateArgument", "TemplateArgumentIsPolyphonic", "IsOptionalBrelNode" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("timer", property)) << property;

    for (auto* property : { "OutsideSignalPath", "IsControlNode", "UseUnnormalisedModulation" })
        EXPECT_FALSE (NodePropertyRegistry::hasProperty ("timer", property)) << property;

    // The tree was made without a "Mode", so the value read here was filled in when the node was
    // created.
    EXPECT_EQ (t.nodeTree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode")["Value"].toString(), "Ping");

    // Nothing in this test sets a parameter, so the state below comes from the defaults alone:
    // 22050 samples at 44.1 kHz are 500 ms.
    t.network.prepareToPlay (44100.0, 512);

    auto* timer = static_cast<control::timer<256, control::brel_timer>*> (t.node->getObjectPtr());
    EXPECT_TRUE (timer->getState (0).active) << "\"Active\" defaults to on";
    EXPECT_EQ (timer->getState (0).periodSamples, 22050);
    EXPECT_EQ (t.node->getParameterHolder()->getDisplayValue(), 1.0) << "the reset after prepare sent a ping";
}

TEST (Timer, TheRunTimeLogicIsATimerSourceThatTakesCodeAndAttachesToANode)
{
    TimerInANetwork t;
    ASSERT_NE (t.node, nullptr) << t.network.getLastCreationError();

    // logic and source are the same object, so what is attached through the one shows in the mode
    // index of the other.
    auto& logic = static_cast<control::timer<256, control::brel_timer>*> (t.node->getObjectPtr())->getLogic();
    OptionalBrelSource& source = logic;

    EXPECT_EQ (source.typeId().toString(), "timer");
    EXPECT_TRUE (source.acceptsCode());
    EXPECT_TRUE (source.defaultText().isEmpty());
    EXPECT_NE (dynamic_cast<OptionalBrelSource::Tester<OptionalBrelSource::DummyCallbackHandler>*> (source.makeTester().get()),
               nullptr);

    // Attached to another node, the logic follows that node's "Mode", applied at once.
    juce::ValueTree otherTree ("Node", { { "ID", "other" }, { "FactoryPath", "control.timer" } });
    auto* other = t.network.createFromValueTree (true, otherTree);
    ASSERT_NE (other, nullptr) << t.network.getLastCreationError();

    auto otherMode = otherTree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode");
    ASSERT_TRUE (otherMode.isValid());
    // Changed before the attach, so the logic can have "Toggle" only from reading the property
    // while it attaches.
    otherMode.setProperty ("Value", "Toggle", nullptr);

    source.attach (other);
    EXPECT_EQ (logic.getModeIndex(), (int) control::brel_timer::Toggle);

    otherMode.setProperty ("Value", "Random", nullptr);
    EXPECT_EQ (logic.getModeIndex(), (int) control::brel_timer::Random);

    // Writes a mode other than the current one, so that a listener left on the first node would
    // show as Ping.
    t.nodeTree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").setProperty ("Value", "Ping", nullptr);
    EXPECT_EQ (logic.getModeIndex(), (int) control::brel_timer::Random) << "the first node no longer chooses its mode";

    // Attaching to null lets go of the node and keeps the last mode.
    source.attach (nullptr);
    EXPECT_EQ (logic.getModeIndex(), (int) control::brel_timer::Random);
}

} // namespace vantra::control_tests
