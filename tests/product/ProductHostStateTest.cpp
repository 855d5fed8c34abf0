// A host's save on the plug-in's message thread (where the LV2 wrapper runs it) while values
// that the host set on its audio thread still wait for the script thread: the save applies them
// with their control callbacks on the message thread itself, which would otherwise leave the
// callbacks to the script thread, so the state holds what they do (the network that a value
// chose, the knobs that the host set after it). Here the script thread takes no task at all
// (its pool is stopped), as when it is busy for longer than the save: before, the state held the
// chosen effect in the interface's values but the slot's old network and knobs, and a second
// instance that it was restored into loaded the chosen network with its start values.

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "ProductHomeTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace kobu::test
{

namespace productHostState
{
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    juce::String getNetwork (FrontendProcessor& fp, int slot)
    {
        const auto id = "Effect Slot " + juce::String (slot);

        if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (fp.getMainSynthChain(), id)))
            return fx->getCurrentEffectId();

        return "no slot";
    }

    /** A slot's new effect and a continuous knob that the host sets after it. */
    struct Choice
    {
        int slot;
        const char* network;
        float effectValue;
        int knob;
        float knobValue;
    };

    const Choice choices[] = { { 1, "Delay", 7.0f / 8.0f, 2, 0.3f },
                               { 2, "Reverb", 4.0f / 8.0f, 4, 0.85f },
                               { 3, "Chorus", 1.0f, 3, 0.1f } };
    /** Sets the slot's effect, as the host does, on the calling thread. */
    void setChoice (juce::AudioProcessor& p, const Choice& c)
    {
        if (auto* parameter = findParameter (p, "Slot " + juce::String (c.slot) + " Effect"))
            parameter->setValue (c.effectValue);
    }

    /** Sets the knob that the host sets after the choice, on the calling thread. */
    void setKnob (juce::AudioProcessor& p, const Choice& c)
    {
        if (auto* parameter = findParameter (p, "Slot " + juce::String (c.slot) + " Param " + juce::String (c.knob)))
            parameter->setValue (c.knobValue);
    }
} // namespace productHostState

class ProductHostState : public ProductHomeTest
{
protected:
    /** An instance of the product, prepared as a host prepares it. */
    static std::unique_ptr<FrontendProcessor> createPrepared()
    {
        auto plugin = createProduct();

        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);

        return plugin;
    }

    /** The host plays four blocks on its audio thread, the script thread's pool stops (as when
        it is busy for longer than the save), and the host sets values on that thread.
    */
    static void playThenSetOnTheAudioThread (FrontendProcessor& plugin, const std::function<void()>& sets)
    {
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int b = 0; b < 4; ++b)
            {
                buffer.clear();
                const juce::ScopedLock sl (plugin.getCallbackLock());
                plugin.processBlock (buffer, midi);
            }

            plugin.getJavascriptThreadPool().deactivate();
            sets();
        });

        audio.join();
    }

    /** Saves the host's state (every waiting value applied, each slot on its chosen network),
        and restores it into a second instance, as expectRestoredChoices().
    */
    void saveAndExpectTheChoicesRestored (std::unique_ptr<FrontendProcessor> first)
    {
        using namespace productHostState;

        juce::MemoryBlock state;
        first->getStateInformation (state);
        EXPECT_EQ (first->getNumHostValuesAwaitingScript(), 0);

        for (const auto& c : choices)
            EXPECT_EQ (getNetwork (*first, c.slot), c.network) << "slot " << c.slot << " once the state is saved";

        first->releaseResources();
        first.reset();
        expectRestoredChoices (state);
    }

    /** Restores the state into a second instance, as a host opens its project: each slot
        plays its chosen network with the knob that the host set after the choice.
    */
    void expectRestoredChoices (const juce::MemoryBlock& state)
    {
        using namespace productHostState;

        auto second = createProduct();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (state.getData(), (int) state.getSize());

        for (const auto& c : choices)
        {
            SCOPED_TRACE ("slot " + std::to_string (c.slot));
            auto* knob = findParameter (*second, "Slot " + juce::String (c.slot) + " Param " + juce::String (c.knob));
            ASSERT_NE (knob, nullptr);

            EXPECT_TRUE (runMessageLoopUntil ("the restored network", [&] { return getNetwork (*second, c.slot) == c.network; }, 5000))
                << getNetwork (*second, c.slot);
            EXPECT_TRUE (runMessageLoopUntil ("the knob that the host set after the choice", [&]
            {
                return std::abs (knob->getValue() - c.knobValue) < 1.0e-3f;
            }, 5000)) << knob->getValue();
        }
    }
};

TEST_F (ProductHostState, ASaveOnTheMessageThreadHoldsWhatTheWaitingValuesCallbacksDo)
{
    using namespace productHostState;

    auto first = createPrepared();
    ASSERT_NE (first, nullptr);

    // The host plays, stops the script thread's pool, then sets the values on its audio thread.
    playThenSetOnTheAudioThread (*first, [&]
    {
        for (const auto& c : choices)
        {
            setChoice (*first, c);
            setKnob (*first, c);
        }
    });
    ASSERT_EQ (first->getNumHostValuesAwaitingScript(), 6) << "the values wait for the script thread";

    saveAndExpectTheChoicesRestored (std::move (first));
}

// The host chooses the networks on its audio thread and sets a knob of each slot on its message
// thread right after (its own window, or its automation there), before the script thread has
// applied the choices: each knob takes its value at once, for the network that still plays, and
// the choice's callback, applied by the save, gives it the new network's start value. The
// host's set of the knob came after the choice: the state holds the host's knob. Before, the
// knob took the host's value again only once the message thread heard of the change, after
// the save, and the state held the start value (as when the script thread applies values that
// the host is still setting in another order than the host set them).
TEST_F (ProductHostState, AKnobThatTheHostSetAfterAWaitingChoiceOfNetworkKeepsItsValueInTheState)
{
    using namespace productHostState;

    auto first = createPrepared();
    ASSERT_NE (first, nullptr);

    playThenSetOnTheAudioThread (*first, [&]
    {
        for (const auto& c : choices)
            setChoice (*first, c);
    });
    ASSERT_EQ (first->getNumHostValuesAwaitingScript(), 3) << "the choices wait for the script thread";

    for (const auto& c : choices)
        setKnob (*first, c);

    saveAndExpectTheChoicesRestored (std::move (first));
}

} // namespace kobu::test
