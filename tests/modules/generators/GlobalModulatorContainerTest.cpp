// The global modulator container and the four global modulator kinds through the module-tree
// load path and the synth chain's block render: the readers of another sound generator get
// the container's values of the same block, connections restored before their container
// connect after the load, and the container's envelope slots and signal table.

#include "GlobalModulationTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/global_mod.h"

namespace kobu::test
{

class GlobalModulatorContainerTest : public GlobalModulationTest {};

//==============================================================================
TEST_F (GlobalModulatorContainerTest, AReaderBeforeItsContainerInTheTreeIsConnectedOnceTheLoadIsDone)
{
    // The reader comes first: while it is restored its container does not exist yet.
    addReader ("Reader");
    addContainer();
    storeAndLoad();

    auto* container = find<GlobalModulatorContainer> ("Globals");
    ASSERT_NE (container, nullptr);

    for (const auto* id : { "GlobalLFO", "GlobalEnv", "GlobalVel" })
    {
        auto* g = find<GlobalModulator> (id);
        ASSERT_NE (g, nullptr) << id;
        EXPECT_TRUE (g->isConnected()) << id;
        EXPECT_EQ (g->getConnectedContainer(), container) << id;
    }

    // A reader whose container is not in the loaded tree keeps its text and stays unconnected.
    addReader ("Orphan", "Missing");
    storeAndLoad();
    auto* orphan = dynamic_cast<GlobalModulator*> (ProcessorHelpers::getFirstProcessorWithId (find ("Orphan"), "GlobalLFO"));
    ASSERT_NE (orphan, nullptr);
    EXPECT_FALSE (orphan->isConnected());
    EXPECT_EQ (orphan->getPendingConnection(), "Missing:LFO");
}

TEST_F (GlobalModulatorContainerTest, ReadersGetTheContainersValuesOfTheSameBlockAfterALoad)
{
    addContainer();
    addReader ("Reader");
    storeAndLoad();

    auto* container = find<GlobalModulatorContainer> ("Globals");
    auto* reader = find<SineSynth> ("Reader");
    ASSERT_NE (container, nullptr);
    ASSERT_NE (reader, nullptr);

    // The generator that computes the same modulators itself is added after the load, so that
    // its LFO runs in step with the container's.
    auto* local = addLocalSine ("Local");
    local->prepareToPlay (48000.0, numSamples);

    for (const auto* id : { "GlobalLFO", "GlobalEnv", "GlobalVel", "GlobalStatic" })
    {
        auto* g = dynamic_cast<GlobalModulator*> (ProcessorHelpers::getFirstProcessorWithId (reader, id));
        ASSERT_NE (g, nullptr) << id;
        EXPECT_TRUE (g->isConnected()) << id;
        EXPECT_EQ (g->getConnectedContainer(), container) << id;
    }

    auto* lfoReader = find<GlobalTimeVariantModulator> ("GlobalLFO");
    auto* lfo = dynamic_cast<TimeVariantModulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "LFO"));
    ASSERT_NE (lfo, nullptr);

    // Both LFOs run from the first block; the note starts once the intensity ramps of the
    // freshly prepared modulators have settled.
    for (int block = 0; block < 20; ++block)
    {
        std::vector<KobuEvent> events;

        if (block == 8)
            events.push_back (noteOn (69, 0, 300, 1, 90));

        if (block == 16)
            events.push_back (noteOff (69, 0, 300));

        renderBlock (events);

        // The reader's first value of the block is the container's of the same block.
        auto* data = container->getTimeVariantData (lfo);
        ASSERT_NE (data, nullptr);
        EXPECT_FLOAT_EQ (lfoReader->getDisplayValue (1), data->getValues()[0]) << block;

        // Each generator's own output of the block (before its gain, which is 1).
        const auto& read = reader->getInternalBuffer();
        const auto& computed = local->getInternalBuffer();
        float peak = 0.0f, maxDifference = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (computed.getSample (0, i)));
            maxDifference = juce::jmax (maxDifference, std::abs (read.getSample (0, i) - computed.getSample (0, i)));
        }

        if (block < 8)
            continue;

        if (block < 16)
        {
            EXPECT_GT (peak, 0.01f) << block;
        }

        EXPECT_LT (maxDifference, 1.0e-3f) << block;
    }
}

TEST_F (GlobalModulatorContainerTest, ConnectionsResolveAfterTheLoadOrKeepTheirText)
{
    // The readers come first in the tree: at their restore the container does not exist yet.
    addReader ("Early");
    addReader ("Orphan", "Nowhere");
    addContainer();
    storeAndLoad();

    auto* container = find<GlobalModulatorContainer> ("Globals");
    ASSERT_NE (container, nullptr);

    auto* early = find<SineSynth> ("Early");
    auto* orphan = find<SineSynth> ("Orphan");
    ASSERT_NE (early, nullptr);
    ASSERT_NE (orphan, nullptr);

    struct Case { SineSynth* owner; const char* id; const char* text; bool connected; };

    const Case cases[] = {
        { early, "GlobalLFO", "Globals:LFO", true },
        { early, "GlobalEnv", "Globals:Env", true },
        { early, "GlobalVel", "Globals:Vel", true },
        { orphan, "GlobalLFO", "Nowhere:LFO", false },
        { orphan, "GlobalEnv", "Nowhere:Env", false },
    };

    for (const auto& c : cases)
    {
        auto* p = ProcessorHelpers::getFirstProcessorWithId (c.owner, c.id);
        auto* g = dynamic_cast<GlobalModulator*> (p);
        ASSERT_NE (g, nullptr) << c.text;

        EXPECT_EQ (g->isConnected(), c.connected) << c.text;
        EXPECT_EQ (g->getPendingConnection(), c.connected ? juce::String() : juce::String (c.text)) << c.text;

        // Both the connected and the unresolved texts are saved.
        EXPECT_EQ (p->storeAsValueTree()["Connection"].toString(), juce::String (c.text)) << c.text;
    }

    // The unconnected envelope kind plays as a gate with the neutral value.
    auto* orphanEnv = dynamic_cast<GlobalEnvelopeModulator*> (ProcessorHelpers::getFirstProcessorWithId (orphan, "GlobalEnv"));
    ASSERT_NE (orphanEnv, nullptr);
    EXPECT_EQ (orphanEnv->startVoice (0), 1.0f);
    EXPECT_TRUE (orphanEnv->isPlaying (0));
}

TEST_F (GlobalModulatorContainerTest, APendingConnectionConnectsAtTheNextPrepare)
{
    auto reader = build<GlobalTimeVariantModulator> ("GlobalTimeVariantModulator");
    ASSERT_NE (reader, nullptr);

    auto v = reader->storeAsValueTree();
    v.setProperty ("Connection", "Globals:LFO", nullptr);
    reader->restoreFromValueTree (v);

    EXPECT_FALSE (reader->connectToGlobalModulator ("Globals:LFO"));
    EXPECT_FALSE (reader->isConnected());
    EXPECT_EQ (reader->getPendingConnection(), "Globals:LFO");

    auto* container = addContainer();
    reader->prepareToPlay (48000.0, numSamples);

    EXPECT_TRUE (reader->isConnected());
    EXPECT_EQ (reader->getConnectedContainer(), container);
    EXPECT_TRUE (reader->getPendingConnection().isEmpty());

    // Empty texts connect trivially; a text naming no container keeps the connection.
    EXPECT_TRUE (reader->connectToGlobalModulator (""));
    EXPECT_TRUE (reader->connectToGlobalModulator ("Nowhere:LFO"));
    EXPECT_EQ (reader->getConnectedContainer(), container);
    EXPECT_FALSE (reader->connectToGlobalModulator ("Globals"));
}

TEST_F (GlobalModulatorContainerTest, TheEnvelopeKindReadsTheSlotOfItsEvent)
{
    auto* container = addContainer();
    auto* reader = addReader ("Reader");
    mc.prepareToPlay (48000.0, numSamples);
    root->prepareToPlay (48000.0, numSamples);

    for (auto* id : { "GlobalLFO", "GlobalEnv", "GlobalVel", "GlobalStatic" })
        dynamic_cast<GlobalModulator*> (ProcessorHelpers::getFirstProcessorWithId (reader, id))->connectPendingGlobalModulation();

    auto* env = dynamic_cast<GlobalEnvelopeModulator*> (ProcessorHelpers::getFirstProcessorWithId (reader, "GlobalEnv"));
    auto* source = dynamic_cast<EnvelopeModulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "Env"));
    ASSERT_NE (env, nullptr);
    ASSERT_NE (source, nullptr);

    renderBlock ({ noteOn (60, 0, 300), noteOn (64, 0, 45) });

    struct Case { int note; int slot; };
    const Case polyphonic[] = { { 60, 300 % 256 }, { 64, 45 } };

    auto voiceOf = [reader] (int note)
    {
        for (int i = 0; i < reader->getNumVoices(); ++i)
            if (auto* v = reader->getVoiceAt (i); v != nullptr && v->isActive() && v->getCurrentEvent().getNoteNumber() == note)
                return i;

        return -1;
    };

    for (const auto& c : polyphonic)
    {
        const int voice = voiceOf (c.note);
        ASSERT_GE (voice, 0) << c.note;
        EXPECT_EQ (env->getSlotForVoice (voice), c.slot) << c.note;
        EXPECT_TRUE (env->isPlaying (voice)) << c.note;
        EXPECT_EQ (container->getEnvelopeData (source)->slotStates[(size_t) c.slot], EnvelopeData::Playing) << c.note;
    }

    // A monophonic source writes slot 0, which every voice reads.
    source->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
    dispatchPendingMessages();
    renderBlock ({ noteOn (67, 0, 77) });

    for (const int note : { 60, 64, 67 })
    {
        if (const int voice = voiceOf (note); voice >= 0)
        {
            EXPECT_EQ (env->getSlotForVoice (voice), 0) << note;
        }
    }
}

TEST_F (GlobalModulatorContainerTest, AnEndedEnvelopeKeepsItsVoiceForTwoMoreBlocks)
{
    auto* container = addContainer();
    container->prepareToPlay (48000.0, numSamples);

    auto* source = dynamic_cast<EnvelopeModulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "Env"));
    ASSERT_NE (source, nullptr);

    auto renderAlone = [&] (std::vector<KobuEvent> events)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        KobuEventBuffer buffer;

        for (auto& e : events)
            buffer.addEvent (e);

        container->renderWithModulators (out, buffer);
        return out;
    };

    renderAlone ({ noteOn (60, 0, 5) });
    auto* voice = container->getVoiceAt (0);
    ASSERT_NE (voice, nullptr);
    EXPECT_TRUE (voice->isActive());

    // The release of 20 ms ends the envelope within the block of the note-off.
    renderAlone ({ noteOff (60, 0, 5) });
    int blocksAfterEnd = 0;

    while (voice->isActive() && blocksAfterEnd < 10)
    {
        EXPECT_NE (container->getEnvelopeData (source)->slotStates[5], EnvelopeData::Idle);
        renderAlone ({});
        ++blocksAfterEnd;
    }

    EXPECT_EQ (blocksAfterEnd, 2);
    EXPECT_EQ (container->getEnvelopeData (source)->slotStates[5], EnvelopeData::Idle);
}

TEST_F (GlobalModulatorContainerTest, OnlyTheFirst64ModulatorsGetSignalTableEntries)
{
    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    root->getHandler()->add (container, nullptr);
    container->prepareToPlay (48000.0, numSamples);

    // The in-use lists hold 63 of each kind: constants and LFOs together exceed 64.
    for (int i = 0; i < 40; ++i)
        addTo (container->getModulatorChain(), new LfoModulator (&mc, "LFO" + juce::String (i), Modulation::Raw));

    for (int i = 0; i < 40; ++i)
        addTo (container->getModulatorChain(), new VelocityModulator (&mc, "Vel" + juce::String (i), 8, Modulation::Raw));

    const auto& table = container->getRuntimeSource().getSignalSource();
    KobuEvent e = noteOn (60, 0, 1);

    for (int i = 0; i < vantra::modulation::SignalSource::numSlots; ++i)
    {
        ASSERT_NE (table.slots[(size_t) i].readerData, nullptr) << i;
        EXPECT_EQ (table.read (i, &e, true).kind, i < 40 ? 2 : 1) << i;
    }

    // Removing modulators clears their entries: none points at a destroyed data object.
    for (int i = 79; i >= 10; --i)
        container->getModulatorChain()->getHandler()->remove (container->getModulatorChain()->getChildProcessor (i));

    for (int i = 0; i < vantra::modulation::SignalSource::numSlots; ++i)
        EXPECT_EQ (table.slots[(size_t) i].readerData == nullptr, i >= 10) << i;
}

TEST_F (GlobalModulatorContainerTest, ContainersAreCollectedInTreeOrderWithoutTheReaders)
{
    auto* first = addContainer();
    addReader ("Reader");   // global modulators of every kind: they read, they are no containers

    auto* inner = new ModulatorSynthChain (&mc, "Inner", 8);
    root->getHandler()->add (inner, nullptr);
    auto* second = new GlobalModulatorContainer (&mc, "Second", 8);
    inner->getHandler()->add (second, nullptr);

    struct Case { Processor* start; std::vector<Processor*> expected; };

    const Case cases[] =
    {
        { root.get(), { first, second } },
        { inner, { second } },
        { second, { second } },
        { ProcessorHelpers::getFirstProcessorWithId (root.get(), "Reader"), {} },
        { nullptr, {} },
    };

    for (const auto& c : cases)
    {
        ProcessorHelpers::ProcessorList found;
        found.add (root.get());     // what the list held before stays in front
        collectGlobalModulatorContainers (found, c.start);

        std::vector<Processor*> collected;

        for (int i = 1; i < found.size(); ++i)
            collected.push_back (found[i].get());

        EXPECT_EQ (found[0].get(), root.get());
        EXPECT_EQ (collected, c.expected) << (c.start != nullptr ? c.start->getId() : juce::String ("null"));
    }

    EXPECT_EQ (findFirstGlobalModulatorContainer<GlobalModulatorContainer> (root.get()), first);
    EXPECT_EQ (findFirstGlobalModulatorContainer<GlobalModulatorContainer> (inner), second);
    EXPECT_EQ (findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (&mc)), first);
}

TEST_F (GlobalModulatorContainerTest, MatrixConnectionsAreRemovedOrKeptByTheirProperties)
{
    auto* container = addContainer();
    auto matrix = container->getRuntimeSource().getMatrixData();

    struct Case { juce::Identifier property; juce::var value; bool removed; };

    const Case cases[] = {
        { MatrixIds::SourceIndex, -1, true },
        { MatrixIds::TargetId, "", true },
        { MatrixIds::TargetId, MatrixIds::noConnection, true },
        { MatrixIds::AuxIndex, -1, false },
        { MatrixIds::SourceIndex, 2, false },
    };

    for (const auto& c : cases)
    {
        auto connection = MatrixIds::Helpers::addConnection (matrix, "Target", 1);
        connection.setProperty (MatrixIds::AuxIndex, 3, nullptr);
        connection.setProperty (MatrixIds::AuxIntensity, 0.5, nullptr);
        connection.setProperty (c.property, c.value, nullptr);

        EXPECT_EQ (connection.getParent().isValid(), ! c.removed) << c.property.toString() << " " << c.value.toString();

        if (c.property == MatrixIds::AuxIndex)
        {
            EXPECT_EQ ((double) connection[MatrixIds::AuxIntensity], 0.0);
        }

        matrix.removeAllChildren (nullptr);
    }

    // Saved with the container, restored into the same tree object.
    MatrixIds::Helpers::addConnection (matrix, "Target", 2);
    const auto saved = container->storeAsValueTree();
    matrix.removeAllChildren (nullptr);
    container->restoreFromValueTree (saved);

    EXPECT_EQ (container->getRuntimeSource().getMatrixData(), matrix);
    ASSERT_EQ (matrix.getNumChildren(), 1);
    EXPECT_EQ ((int) matrix.getChild (0)[MatrixIds::SourceIndex], 2);

    // A state without matrix data empties it.
    auto withoutMatrix = saved.createCopy();
    withoutMatrix.removeChild (withoutMatrix.getChildWithName (MatrixIds::MatrixData), nullptr);
    container->restoreFromValueTree (withoutMatrix);
    EXPECT_EQ (matrix.getNumChildren(), 0);
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

class MacroModulationSourceTest : public GlobalModulatorContainerTest {};

TEST_F (MacroModulationSourceTest, AConstantChainValueSetsItsMacroOnceUntilItChanges)
{
    auto* source = new MacroModulationSource (&mc, "Macros", 8);
    root->getHandler()->add (source, nullptr);
    root->prepareToPlay (48000.0, numSamples);

    auto* chain = source->getMacroChain (2);
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getId(), "Macro 3");

    auto* f = chain->getFactoryType();
    auto* constant = dynamic_cast<Modulator*> (f->createProcessor (f->getProcessorTypeIndex ("Constant"), "Constant"));
    ASSERT_NE (constant, nullptr);
    chain->getHandler()->add (constant, nullptr);
    constant->getModulation().setIntensity (0.5f);

    auto* macro = root->getMacroControlData (2);
    ASSERT_NE (macro, nullptr);

    renderBlock();
    const float sent = macro->getCurrentValue();
    EXPECT_NEAR (sent, source->getLastValue (2) * 127.0f, 1.0e-4f);
    EXPECT_GT (sent, 0.0f);

    // The same value is not sent again: a macro moved elsewhere stays where it was moved.
    macro->setValue (10.0f);
    renderBlock();
    EXPECT_EQ (macro->getCurrentValue(), 10.0f);

    // A chain without modulators never touches its macro.
    EXPECT_EQ (root->getMacroControlData (0)->getCurrentValue(), 0.0f);
}

TEST_F (MacroModulationSourceTest, MacrosMovedByModulationAreAnnouncedButNotReportedToTheHost)
{
    /** A generator that notes, whenever its gain is set, whether host notifications are on. */
    struct RecordingSine : public SineSynth
    {
        using SineSynth::SineSynth;

        void setInternalAttribute (int index, float value) override
        {
            if (index == ModulatorSynth::Gain)
                notifying.push_back (getMainController()->areHostNotificationsEnabled());

            SineSynth::setInternalAttribute (index, value);
        }

        std::vector<bool> notifying;
    };

    auto* source = new MacroModulationSource (&mc, "Macros", 8);
    root->getHandler()->add (source, nullptr);
    auto* sine = new RecordingSine (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    root->prepareToPlay (48000.0, numSamples);

    auto* chain = source->getMacroChain (0);
    auto* f = chain->getFactoryType();
    auto* constant = dynamic_cast<Modulator*> (f->createProcessor (f->getProcessorTypeIndex ("Constant"), "Constant"));
    chain->getHandler()->add (constant, nullptr);
    constant->getModulation().setIntensity (0.25f);

    root->getMacroControlData (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", ValueToTextConverter(), { 0.0, 1.0 });
    sine->notifying.clear();

    auto& other = root->getDispatcher().getOtherSender();
    other.flush (dispatch::dispatchAsync);
    ASSERT_FALSE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet (1));

    ASSERT_TRUE (mc.areHostNotificationsEnabled());
    renderBlock();

    // The macro moved the gain with host notifications off, and they are on again after it.
    ASSERT_FALSE (sine->notifying.empty());
    EXPECT_EQ (sine->notifying, std::vector<bool> (sine->notifying.size(), false));
    EXPECT_TRUE (mc.areHostNotificationsEnabled());
    EXPECT_TRUE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet (1));

    // An unchanged value announces nothing.
    other.flush (dispatch::dispatchAsync);
    renderBlock();
    EXPECT_FALSE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet (1));
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

class MatrixModulatorTest : public GlobalModulatorContainerTest {};

TEST_F (MatrixModulatorTest, ScaleConnectionsApplyBeforeAddConnectionsWhateverTheirOrder)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);

    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));
    root->prepareToPlay (48000.0, numSamples);
    matrix->setAttribute (MatrixModulator::SmoothingTime, 0.0f, dispatch::dontDispatch);
    matrix->setAttribute (MatrixModulator::Value, 1.0f, dispatch::dontDispatch);

    // Source 2 is the velocity modulator: 64 / 127 for the note below.
    auto data = container->getRuntimeSource().getMatrixData();

    struct Connection { int mode; double intensity; };
    const Connection connections[] = { { 1, 0.5 }, { 0, 0.5 }, { 0, 0.5 } };

    for (const auto& c : connections)
    {
        juce::ValueTree connection (MatrixIds::Connection);
        connection.setProperty (MatrixIds::SourceIndex, 2, nullptr);
        connection.setProperty (MatrixIds::TargetId, "Target", nullptr);
        connection.setProperty (MatrixIds::Mode, c.mode, nullptr);
        connection.setProperty (MatrixIds::Intensity, c.intensity, nullptr);
        connection.setProperty (MatrixIds::AuxIndex, -1, nullptr);
        data.appendChild (connection, nullptr);
    }

    EXPECT_EQ (matrix->getNumConnections(), 3);
    EXPECT_EQ (matrix->getNumActiveConnections(), 3);

    renderBlock ({ noteOn (60, 0, 7, 1, 64) });

    int voice = -1;

    for (int i = 0; i < sine->getNumVoices() && voice < 0; ++i)
        if (sine->getVoiceAt (i)->isActive())
            voice = i;

    ASSERT_GE (voice, 0);

    std::vector<float> values (64);
    matrix->setComputedValuesBuffer (values.data(), (int) values.size());
    matrix->setCurrentVoice (voice);

    // The nodes' intensities settle within 20 ms.
    for (int i = 0; i < 20; ++i)
        matrix->calculateBlock (0, 64);

    const float x = 64.0f / 127.0f;
    const float scale = 0.5f * x + 0.5f;
    EXPECT_NEAR (values.back(), scale * scale + 0.5f * x, 1.0e-3f);

    // A connection whose target goes is removed from the matrix and from the modulator.
    data.getChild (0).setProperty (MatrixIds::TargetId, MatrixIds::noConnection, nullptr);
    EXPECT_EQ (data.getNumChildren(), 2);
    EXPECT_EQ (matrix->getNumConnections(), 2);

    for (int i = 0; i < 20; ++i)
        matrix->calculateBlock (0, 64);

    EXPECT_NEAR (values.back(), scale * scale, 1.0e-3f);
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

TEST_F (GlobalModulatorContainerTest, NetworkNodesFollowTheTableAndATargetBeyond255IsRefused)
{
    vantra::NodePropertyRegistry::ScopedReference registry;
    auto* container = addContainer();
    root->prepareToPlay (48000.0, numSamples);
    auto& source = container->getRuntimeSource();

    std::vector<std::unique_ptr<vantra::core::global_mod<1>>> nodes;

    for (int i = 0; i < GlobalModulatorContainer::RuntimeSource::maxNumTargets + 1; ++i)
    {
        nodes.push_back (std::make_unique<vantra::core::global_mod<1>>());
        source.connectTarget (*nodes.back(), true);
    }

    EXPECT_EQ (source.getNumConnectedTargets(), 255);
    EXPECT_EQ (source.getNumRefusedTargets(), 1);
    EXPECT_TRUE (nodes.front()->isConnected());
    EXPECT_FALSE (nodes.back()->isConnected());

    // A connected node reads the LFO's block of the container (slot 0) at the control rate.
    renderBlock();
    auto* lfo = ProcessorHelpers::getFirstProcessorWithId (container, "LFO");
    const auto& table = nodes.front()->getSignalSource();
    const auto value = table.read (0, nullptr, false);

    EXPECT_EQ (table.sampleRate, 6000.0);
    EXPECT_EQ (table.count, numSamples / 8);
    EXPECT_EQ (value.kind, 2);
    EXPECT_EQ (value.data, container->getTimeVariantData (lfo)->getValues());
    ASSERT_NE (value.numValues, nullptr);
    EXPECT_EQ (*value.numValues, numSamples / 8);

    // Removing the LFO resends the table: the node's slot no longer reaches its data.
    container->getModulatorChain()->getHandler()->remove (lfo);
    EXPECT_EQ (nodes.front()->getSignalSource().read (2, nullptr, false).kind, 0);
    EXPECT_EQ (nodes.front()->getSignalSource().read (0, nullptr, false).kind, 3);

    // A disconnected target frees its place: the refused one connects now.
    source.connectTarget (*nodes.front(), false);
    source.connectTarget (*nodes.back(), true);
    EXPECT_TRUE (nodes.back()->isConnected());
    EXPECT_EQ (source.getNumConnectedTargets(), 255);
}

TEST_F (GlobalModulatorContainerTest, AConnectionOnlyChangesTheTargetsThatItsSourceLists)
{
    vantra::NodePropertyRegistry::ScopedReference registry;
    auto* first = addContainer();
    auto* second = addContainer();
    root->prepareToPlay (48000.0, numSamples);
    auto& source = first->getRuntimeSource();
    auto& other = second->getRuntimeSource();

    vantra::core::global_mod<1> node;
    source.connectTarget (node, true);
    ASSERT_TRUE (node.isConnected());
    ASSERT_EQ (node.getSignalSource().sampleRate, 6000.0);

    // The record's own functions: a target listed already is neither listed again nor sent the
    // table again; one that is not listed is not removed.
    const auto c = source.createConnection();
    node.onValue ({});
    EXPECT_FALSE (c.connectFunction (c.source, &node));
    EXPECT_NE (node.getSignalSource().sampleRate, 6000.0) << "nothing was sent";
    EXPECT_EQ (source.getNumConnectedTargets(), 1);
    source.connectTarget (node, false);
    source.connectTarget (node, true);
    ASSERT_EQ (node.getSignalSource().sampleRate, 6000.0);

    const auto o = other.createConnection();
    EXPECT_FALSE (o.disconnectFunction (o.source, &node));
    EXPECT_EQ (node.getSignalSource().sampleRate, 6000.0) << "the table of its own source stays";

    // A disconnection from another container leaves the node with the one it follows.
    other.connectTarget (node, false);
    EXPECT_TRUE (node.isConnected());
    EXPECT_EQ (source.getNumConnectedTargets(), 1);
    EXPECT_EQ (node.getSignalSource().sampleRate, 6000.0);

    EXPECT_TRUE (c.disconnectFunction (c.source, &node));
    EXPECT_EQ (source.getNumConnectedTargets(), 0);
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

TEST_F (GlobalModulatorContainerTest, TheGroupFadeSourceReadsTheChainsModulatorsByIndex)
{
    auto* container = addContainer();
    root->prepareToPlay (48000.0, numSamples);
    auto& source = container->getGroupFadeSource();
    using Source = ComplexGroupManager::GlobalModulatorSource;

    renderBlock ({ noteOn (60, 0, 300, 1, 127) });

    struct Case { int index; int kind; };
    const Case cases[] = { { 0, Source::TimeVariant }, { 1, Source::Envelope }, { 2, Source::VoiceStart }, { 3, Source::NoModulator }, { -1, Source::NoModulator } };

    for (const auto& c : cases)
        EXPECT_EQ (source.getModulatorKind (c.index), c.kind) << c.index;

    auto* lfo = ProcessorHelpers::getFirstProcessorWithId (container, "LFO");
    EXPECT_EQ (source.getTimeVariantValues (0), container->getTimeVariantData (lfo)->getValues());
    EXPECT_NE (source.getEnvelopeValues (1, 300 & 0xff), nullptr);
    EXPECT_EQ (source.getEnvelopeValues (1, 45), nullptr) << "an idle slot";
    EXPECT_FLOAT_EQ (source.getVoiceStartValue (2, 60), 1.0f);
    EXPECT_FLOAT_EQ (source.getVoiceStartValue (2, 200), 0.0f) << "a note outside the table reads the nearest one";
    EXPECT_EQ (source.getTimeVariantValues (1), nullptr);
}

} // namespace kobu::test

//==============================================================================
namespace kobu::test
{

TEST_F (GlobalModulatorContainerTest, TheChainHostsModulatorsForOthersAndNamesNoTargetOfItsOwn)
{
    auto* container = addContainer();
    auto* chain = container->getModulatorChain();
    ASSERT_NE (chain, nullptr);

    // Its values are used elsewhere: the chain runs in the global mode and has no value of its
    // own to show, and the container has no pitch or effect chain in use.
    EXPECT_EQ ((int) chain->getMode(), 3);

    for (const float v : { 0.0f, 0.5f, 1.0f })
        EXPECT_EQ (chain->getTextConverter() (v), "Not assigned") << v;

    EXPECT_TRUE (container->getDisabledChains()[ModulatorSynth::PitchModulation]);
    EXPECT_TRUE (container->getDisabledChains()[ModulatorSynth::EffectChain]);
}

TEST_F (GlobalModulatorContainerTest, BypassedEmptyAndOutOfRangeCasesKeepTheDataSound)
{
    auto* container = addContainer();
    container->prepareToPlay (48000.0, numSamples);
    auto* lfo = dynamic_cast<Modulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "LFO"));
    auto* vel = ProcessorHelpers::getFirstProcessorWithId (container, "Vel");
    ASSERT_NE (lfo, nullptr);

    auto renderAlone = [&] (std::vector<KobuEvent> events)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        KobuEventBuffer buffer;

        for (auto& e : events)
            buffer.addEvent (e);

        container->renderWithModulators (out, buffer);
        return out.getMagnitude (0, numSamples);
    };

    // The container outputs silence, and the velocity of a note is kept by note number: a
    // second note of the same number overwrites it.
    EXPECT_EQ (renderAlone ({ noteOn (60, 0, 1, 1, 127), noteOn (61, 0, 2, 1, 64) }), 0.0f);
    EXPECT_FLOAT_EQ (container->getVoiceStartData (vel)->getValue (60), 1.0f);
    EXPECT_FLOAT_EQ (container->getVoiceStartData (vel)->getValue (61), 64.0f / 127.0f);
    renderAlone ({ noteOn (60, 0, 3, 1, 32) });
    EXPECT_FLOAT_EQ (container->getVoiceStartData (vel)->getValue (60), 32.0f / 127.0f);

    // A bypassed time-variant modulator leaves the chain's modulators in use: its table slot
    // gives no values (a reader falls back to 1) until it is active again.
    lfo->setBypassed (true, dispatch::dontDispatch);
    renderAlone ({});
    EXPECT_FALSE (container->getRuntimeSource().getSignalSource().read (0, nullptr, false).isBuffer());

    lfo->setBypassed (false, dispatch::dontDispatch);
    renderAlone ({});
    EXPECT_TRUE (container->getRuntimeSource().getSignalSource().read (0, nullptr, false).isBuffer());

    // A bypassed chain still computes its modulators once per block for the readers: the LFO
    // moves on.
    container->getModulatorChain()->setBypassed (true, dispatch::dontDispatch);
    renderAlone ({});
    ASSERT_NE (container->getTimeVariantData (lfo), nullptr);
    const auto before = container->getTimeVariantData (lfo)->getValues()[0];
    renderAlone ({});
    EXPECT_NE (container->getTimeVariantData (lfo)->getValues()[0], before);
    EXPECT_GT (container->getTimeVariantData (lfo)->numValidValues, 0);
    container->getModulatorChain()->setBypassed (false, dispatch::dontDispatch);

    // An empty chain keeps no data and its voices end after their first block.
    container->getModulatorChain()->getHandler()->clear();
    EXPECT_EQ (container->getNumTimeVariantData() + container->getNumEnvelopeData() + container->getNumVoiceStartData(), 0);
    renderAlone ({ noteOn (70, 0, 9) });

    for (int i = 0; i < container->getNumVoices(); ++i)
        EXPECT_FALSE (container->getVoiceAt (i)->isActive()) << i;

    for (int i = 0; i < vantra::modulation::SignalSource::numSlots; ++i)
        EXPECT_EQ (container->getRuntimeSource().getSignalSource().slots[(size_t) i].readerData, nullptr) << i;
}

} // namespace kobu::test
