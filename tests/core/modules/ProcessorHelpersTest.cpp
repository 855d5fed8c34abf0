// Services on module trees: collecting, searching, parents, unique ids, the base-64 state,
// parameter ids, rebuild messages, deferred deletion, the silence test and timing scopes.

#include "ModuleTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "support/MessageLoop.h"

#include <thread>

namespace kobu::test
{

using ProcessorHelpersTest = ModuleTreeTest;

// Turns a list into plain strings so that order and content can be compared in one expectation. A
// null entry becomes a placeholder text, so a failed comparison shows where it stood instead of
// dereferencing it.
static std::vector<std::string> idsOf (const ProcessorHelpers::ProcessorList& list)
{
    std::vector<std::string> ids;

    for (auto& p : list)
        ids.push_back (p != nullptr ? p->getId().toStdString() : "<dead>");

    return ids;
}

TEST_F (ProcessorHelpersTest, CollectingIsDepthFirstPreOrder)
{
    TestModule single (&mc, "Single");
    ProcessorHelpers::ProcessorList one;
    ProcessorHelpers::collectAllProcessors (one, &single);
    EXPECT_EQ (idsOf (one), std::vector<std::string> { "Single" });

    TestSoundGenerator gen (&mc, "Synth");
    gen.addMidiProcessor ("TestA", "A");
    gen.addMidiProcessor ("TestB", "B");

    ProcessorHelpers::ProcessorList all;
    ProcessorHelpers::collectAllProcessors (all, &gen);
    // The root comes first, then the MIDI chain directly followed by its own children, and only
    // then the gain module that is the chain's sibling.
    EXPECT_EQ (idsOf (all), (std::vector<std::string> { "Synth", "Midi Processor", "A", "B", "Gain" }));

    ProcessorHelpers::ProcessorList midi;
    // The start module is tested for the type as well: the chain is itself a MidiProcessor, so it
    // leads the list before A and B.
    ProcessorHelpers::collectAllOfType<MidiProcessor> (midi, &gen.getMidiChain());
    EXPECT_EQ (idsOf (midi), (std::vector<std::string> { "Midi Processor", "A", "B" }));
}

TEST_F (ProcessorHelpersTest, SearchingByIdAndFindingParents)
{
    TestSoundGenerator gen (&mc, "Synth");
    // The parent search further down is given only the child, so the tree has to be known to the
    // controller for the walk to have a starting point.
    mc.setMainSynthChain (&gen);
    auto* b = gen.addMidiProcessor ("TestB", "B");

    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (&gen, "Synth"), &gen);
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (&gen, "B"), b);
    // The comparison of ids is case sensitive.
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithId (&gen, "b"), nullptr);

    EXPECT_EQ (ProcessorHelpers::findParentProcessor (&gen), nullptr);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (b), &gen.getMidiChain());

    // Without a cached parent the tree is searched.
    b->setParentProcessor (nullptr);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (b), &gen.getMidiChain());
}

struct UniqueIdCase
{
    // One row builds one tree; the ids may repeat, because the number to be found depends on how
    // many ids share a stem.
    std::vector<const char*> idsInTree;     // the MIDI chain's children, in order
    // Zero-based, so the expected number can be higher than this index by one when all modules
    // before it share the stem.
    int moduleIndex;                        // which of them is named
    const char* baseName;
    const char* expected;
};

TEST_F (ProcessorHelpersTest, UniqueIdsCountTheModulesWithTheSameStem)
{
    // The number comes from counting, not from digits already in use: in the second row LFO1, LFO7
    // and the module itself make three, giving LFO3 although LFO7 exists. The last row names the
    // first of two equal modules and gets LFO1, so modules after the named one do not count.
    const UniqueIdCase cases[] =
    {
        { { "LFO", "LFO2", "LFO" }, 2, "", "LFO3" },
        { { "LFO1", "Env", "LFO7", "LFO" }, 3, "LFO", "LFO3" },
        { { "Env12", "Env" }, 1, "Env12", "Env2" },
        { { "Osc10Pan", "Osc1Pan" }, 1, "Osc10Pan", "Osc1Pan2" },
        { { "LFO", "LFO" }, 0, "", "LFO1" }
    };

    for (const auto& c : cases)
    {
        TestSoundGenerator gen (&mc, "Synth");
        mc.setMainSynthChain (&gen);
        std::vector<Processor*> modules;

        for (auto* id : c.idsInTree)
            modules.push_back (gen.addMidiProcessor ("TestA", id));

        // The call takes the base name by reference and empties it, so each call needs a fresh,
        // modifiable string.
        juce::String baseName (c.baseName);
        EXPECT_EQ (ProcessorHelpers::createUniqueProcessorId (modules[(size_t) c.moduleIndex], baseName), c.expected);
        EXPECT_TRUE (baseName.isEmpty());

        // The root of the tree keeps its own id, whatever base name is offered.
        juce::String rootBase ("Other");
        EXPECT_EQ (ProcessorHelpers::createUniqueProcessorId (&gen, rootBase), "Synth");
        // The generator dies at the end of this pass, so the controller must let go of it first or
        // it would keep a dangling pointer into the next one.
        mc.setMainSynthChain (nullptr);
    }
}

TEST_F (ProcessorHelpersTest, Base64StateRestoresAnotherModuleButKeepsItsId)
{
    TestSoundGenerator source (&mc, "Source");
    source.addMidiProcessor ("TestA", "A")->value = 0.5f;
    source.getGain().setBypassed (true);

    const auto text = ProcessorHelpers::exportStateAsBase64 (&source);
    // The text starts with a decimal size, then a dot, then the encoded data.
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    TestSoundGenerator target (&mc, "Target");
    ASSERT_TRUE (ProcessorHelpers::restoreStateFromBase64 (&target, text));

    EXPECT_EQ (target.getId(), "Target");
    EXPECT_TRUE (target.getGain().isBypassed());
    // Stops the test if the child is absent, since the next line dereferences child 0.
    ASSERT_EQ (childIds (target.getMidiChain()), std::vector<std::string> { "A" });
    // 0.5 is exact in binary floating point, so it can be compared without a tolerance after the
    // round trip. The cast to a reference throws if the child was restored as another type.
    EXPECT_EQ (dynamic_cast<TestMidiProcessor&> (*target.getMidiChain().getChildProcessor (0)).value, 0.5f);
}

TEST (ProcessorHelpers, ParameterIds)
{
    MainController mc;
    TestModule m (&mc, "Mod", 2);

    // The fixed ids come before the module's two attributes. Intensity is absent because this
    // module is no modulator.
    EXPECT_EQ (ProcessorHelpers::getAllParameterIds (&m),
               (juce::Array<juce::Identifier> { "Bypass", "Enabled", "A0", "A1" }));

    // Attributes give their own index from 0 up, and the fixed names give negative numbers below
    // -1, which is kept for unknown ids. Intensity resolves to -2 even for a module that does not
    // list it.
    const std::pair<const char*, int> cases[] =
    {
        { "Bypass", -3 }, { "Enabled", -4 }, { "Intensity", -2 }, { "A1", 1 }, { "Missing", -1 }
    };

    for (auto& [id, index] : cases)
        EXPECT_EQ (ProcessorHelpers::getParameterIndexForId (&m, id), index) << id;

    EXPECT_EQ (ProcessorHelpers::getParameterIndexForId (nullptr, "A1"), -1);
}

TEST_F (ProcessorHelpersTest, RebuildMessagesFromAnotherThreadArriveOnce)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    RecordingDeleteListener chainListener, genListener;
    chain.addDeleteListener (&chainListener);
    gen.addDeleteListener (&genListener);

    // Both messages are sent while no message loop runs, so the second finds the first still
    // waiting.
    std::thread worker ([&]
    {
        chain.sendRebuildMessage (true);
        chain.sendRebuildMessage (false);
    });

    worker.join();
    EXPECT_TRUE (chain.isRebuildPending());

    EXPECT_TRUE (runMessageLoopUntil ("the rebuild to be delivered", [&] { return ! chain.isRebuildPending(); }));
    // The two sends become one call. It carries true, so the later false neither adds a call nor
    // clears the flag.
    EXPECT_EQ (chainListener.rebuilds, std::vector<bool> { true });
    // The message stays with the chain it was sent to; listeners of the parent hear nothing.
    EXPECT_TRUE (genListener.rebuilds.empty());

    // On the message thread the job runs at once, and can be sent again afterwards.
    chain.sendRebuildMessage (false);
    EXPECT_EQ (chainListener.rebuilds, (std::vector<bool> { true, false }));
    EXPECT_FALSE (chain.isRebuildPending());
}

TEST_F (ProcessorHelpersTest, RemovedModuleIsDeletedLaterOnTheMessageThread)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto* a = gen.addMidiProcessor ("TestA", "A");
    RecordingDeleteListener deletions, chainListener;
    a->addDeleteListener (&deletions);
    gen.getMidiChain().addDeleteListener (&chainListener);

    juce::WeakReference<Processor> weak (a);

    std::thread worker ([&]
    {
        // The module is taken out of the chain without being deleted, so it can then be handed to
        // the handler that deletes it later.
        gen.getMidiChain().getHandler()->remove (a, false);
        mc.getGlobalAsyncModuleHandler().removeAsync (a, {});
    });

    worker.join();

    // Reading the module here is valid only because its deletion waits for the message loop, which
    // has not run since the worker ended.
    EXPECT_NE (weak.get(), nullptr);
    EXPECT_TRUE (a->isPendingDeletion());
    EXPECT_TRUE (deletions.deleted.empty());

    EXPECT_TRUE (runMessageLoopUntil ("the module to be deleted", [&] { return weak.get() == nullptr; }));
    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_EQ (deletions.deleted, std::vector<std::string> { "A" });
    EXPECT_EQ (chainListener.rebuilds, std::vector<bool> { true });
}

TEST (ProcessorHelpers, QueuedDeletionsAreCarriedOutWhenTheControllerGoesAway)
{
    auto mc = std::make_unique<MainController>();
    auto* m = new TestModule (mc.get(), "Orphan");
    juce::WeakReference<Processor> weak (m);

    // The temporary thread is joined within the statement, so the deletion is queued, but not
    // carried out, when the next line looks.
    std::thread ([&] { mc->getGlobalAsyncModuleHandler().removeAsync (m, {}); }).join();
    EXPECT_NE (weak.get(), nullptr);

    // No message loop has run, so the queued module can only be deleted by the controller's own
    // destruction.
    mc.reset();
    EXPECT_EQ (weak.get(), nullptr);
}

//==============================================================================
TEST (DspHelpers, SilenceTest)
{
    // Every sample counts on its own, wherever it lies in the block and whatever the address.
    struct Case { const char* what; int numSamples; int loudIndex; float value; bool silent; };

    // A loudIndex of -1 leaves the block at zero, -2 fills it with the value, and any other index
    // sets that one sample. A block filled with the threshold itself counts as silent, so a sample
    // must exceed it to be loud.
    const Case cases[] = {
        { "all zero",                                   12, -1, 0.0f,     true  },
        { "loud sample in the first group",             12,  1, 1.0f,     false },
        { "loud sample among the last three",           11, 10, 1.0f,     false },
        { "loud last sample of a short block",           3,  2, -0.5f,    false },
        { "loud single sample",                          1,  0, 0.001f,   false },
        { "every sample at -100 dB",                    12, -2, 1.0e-5f,  true  },
        { "every sample at the level itself",           13, -2, DspHelpers::silenceThreshold, true },
        { "one sample just above the level at the end", 13, 12, 4.0e-5f,  false },
    };

    // Shifts the data by 0, 4, 8 and 12 bytes from a 16-byte boundary, which covers every float
    // position within it.
    for (int offset = 0; offset < 4; ++offset)
    {
        for (const auto& c : cases)
        {
            // Twenty floats hold the worst case, offset 3 plus 13 samples.
            alignas (16) float storage[20] = {};
            float* data = storage + offset;

            if (c.loudIndex == -2)
                std::fill (data, data + c.numSamples, c.value);
            else if (c.loudIndex >= 0)
                data[c.loudIndex] = c.value;

            const float* mono[1] = { data };
            EXPECT_EQ (DspHelpers::isSilent (mono, c.numSamples, 1), c.silent) << c.what << ", offset " << offset;

            // The loud channel is paired with a quiet one in both orders, so a test that looked at
            // only one channel would fail.
            alignas (16) float quiet[20] = {};
            const float* left[2] = { data, quiet + offset };
            const float* right[2] = { quiet + offset, data };
            EXPECT_EQ (DspHelpers::isSilent (left, c.numSamples, 2), c.silent) << c.what << " (left), offset " << offset;
            EXPECT_EQ (DspHelpers::isSilent (right, c.numSamples, 2), c.silent) << c.what << " (right), offset " << offset;
        }
    }

    // Three channels: only the pair 0/1 is examined.
    alignas (16) float a[8] = {}, b[8] = {}, c[8] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    const float* three[3] = { a, b, c };
    EXPECT_TRUE (DspHelpers::isSilent (three, 8, 3));

    b[7] = 0.001f;
    EXPECT_FALSE (DspHelpers::isSilent (three, 8, 3));

    // Channel 1 is loud by now, so the silent result comes from the zero count alone.
    EXPECT_TRUE (DspHelpers::isSilent (three, 0, 3));
    EXPECT_TRUE (DspHelpers::isSilent (three, 8, 0));
}

TEST (DebugLogger, TimingScopeWithTheLoggerOffStoresNoStartTime)
{
    MainController mc;
    TestModule m (&mc, "Mod");

    // The value is static and outlives a single test, so it is set here to make the later check
    // for 0 meaningful.
    DebugLogger::getPendingWarningLocation().store ((int) DebugLogger::Location::ScriptMidiEventCallback);

    {
        DebugLogger::ScopedPerformanceWarning scope (&m, DebugLogger::Location::ScriptMidiEventCallback);
        EXPECT_EQ (scope.getStartTime(), 0.0);
        EXPECT_FALSE (mc.getDebugLogger().isLogging());
    }

    // Opening a scope of the warned location lets warnings be raised again.
    EXPECT_EQ (DebugLogger::getPendingWarningLocation().load(), 0);
}

TEST (RestorableObject, PropertiesAsJsonInTreeOrder)
{
    MainController mc;
    TestModule m (&mc, "Mod");

    // The returned value keeps the object alive; the pointer and the property reference below are
    // valid only as long as it exists.
    const auto json = RestorableObject::exportPropertiesAsJSON (m);
    auto* object = json.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& props = object->getProperties();
    ASSERT_EQ (props.size(), 3);
    EXPECT_EQ (props.getName (0).toString(), "Type");
    EXPECT_EQ (props.getName (1).toString(), "ID");
    EXPECT_EQ (props.getName (2).toString(), "Bypassed");
    EXPECT_EQ (props["ID"].toString(), "Mod");
}

} // namespace kobu::test
