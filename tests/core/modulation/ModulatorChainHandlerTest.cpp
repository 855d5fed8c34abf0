// The modulator chain handler: the in-use lists after adds, removes, clears and bypass
// changes; their capacity; their order; the envelope's move between the polyphonic and the
// monophonic list; the notifications; and the y-axis texts of table modulators.

#include "ModulationTestHelpers.h"

#include "modules/modulators/VoiceStartModulators.h"

namespace kobu::test
{

namespace
{
    using EventType = Chain::Handler::Listener::EventType;

    // Holds an owner with a single Normal chain, so index 0 is the only chain a test can ask for.
    struct HandlerFixture
    {
        // The owner gets 8 voices, the same count the tests give their polyphonic envelopes.
        explicit HandlerFixture (MainController& m, Modulation::Mode mode = Modulation::Gain)
            : mc (m), owner (&m, "Owner", 8)
        {
            owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, mode } });
        }

        ModulatorChain& chain()                                 { return owner.chain (0); }
        ModulatorChain::ModulatorChainHandler& handler()       { return chain().getModulatorChainHandler(); }

        // A template because the in-use lists differ in type; it needs only a range of module
        // pointers. Comparing ids checks content and order together, and a failure prints names
        // instead of addresses.
        template <typename ListType>
        static std::vector<std::string> idsOf (const ListType& list)
        {
            std::vector<std::string> ids;

            for (auto* m : list)
                ids.push_back (m->getId().toStdString());

            return ids;
        }

        MainController& mc;
        TestChainOwner owner;
    };
} // namespace

TEST_F (ModulationTest, AddSortsModulatorsByKindAndRemoveTakesThemOut)
{
    HandlerFixture f (mc);
    auto& h = f.handler();

    // Preparing before the adds matters: the sample rate and block size checked below can then
    // only have reached the modulators through the add itself.
    f.owner.prepareToPlay (44100.0, 256);

    auto* v = f.owner.add (0, new TestVoiceStart (&mc, "V"));
    auto* t = f.owner.add (0, new TestTimeVariant (&mc, "T"));
    auto* poly = f.owner.add (0, new TestEnvelope (&mc, "Poly", 8));
    // Same class as the envelope above; the voice count of 1 instead of 8 is what puts it into the
    // monophonic list.
    auto* mono = f.owner.add (0, new TestEnvelope (&mc, "Mono", 1));

    EXPECT_EQ (HandlerFixture::idsOf (h.voiceStartsInUse), (std::vector<std::string> { "V" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.timeVariantsInUse), (std::vector<std::string> { "T" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.polyEnvelopesInUse), (std::vector<std::string> { "Poly" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.monoEnvelopesInUse), (std::vector<std::string> { "Mono" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.allInUse), (std::vector<std::string> { "V", "T", "Poly", "Mono" }));
    EXPECT_TRUE (h.anyVoiceStartInUse && h.anyTimeVariantInUse && h.anyPolyEnvelopeInUse && h.anyMonoEnvelopeInUse && h.anyInUse);

    // The new modulators joined the chain: parent, preparation, colour.
    EXPECT_EQ (t->getCachedParent(), &f.chain());
    EXPECT_EQ (t->getSampleRate(), 44100.0);
    EXPECT_EQ (poly->getLargestBlockSize(), 256);
    EXPECT_EQ (v->getColour(), f.chain().getColour());

    h.remove (poly);
    // With false the handler takes the modulator out but does not delete it, so the test owns it
    // from here.
    h.remove (v, false);
    // Declared after the fixture, so it is destroyed first, while the chain its cached parent
    // points to still exists.
    std::unique_ptr<Processor> keptAlive (v);

    EXPECT_TRUE (h.polyEnvelopesInUse.isEmpty());
    EXPECT_FALSE (h.anyPolyEnvelopeInUse);
    EXPECT_FALSE (h.anyVoiceStartInUse);
    // The first and third entries are gone; the others close up and keep their relative order, in
    // the list as in the chain.
    EXPECT_EQ (HandlerFixture::idsOf (h.allInUse), (std::vector<std::string> { "T", "Mono" }));
    EXPECT_EQ (childIds (f.chain()), (std::vector<std::string> { "T", "Mono" }));
    // Removal leaves the cached parent as it was, so only the attached state tells that the
    // modulator has left the tree.
    EXPECT_EQ (v->getCachedParent(), &f.chain());
    EXPECT_FALSE (v->isAttachedToTree());
    juce::ignoreUnused (mono);
}

TEST_F (ModulationTest, NotificationsComeAtTheRightMoment)
{
    HandlerFixture f (mc);
    auto& h = f.handler();
    // The listener gets the handler so that it can note how many children there are at the moment
    // of each notification.
    RecordingChainListener listener (h);
    h.addListener (&listener);

    auto* a = f.owner.add (0, new TestVoiceStart (&mc, "A"));
    auto* b = f.owner.add (0, new TestVoiceStart (&mc, "B"));
    h.remove (a);
    h.clear();

    // Four edits give four records, so clearing sends one event for the whole chain and no removal
    // per child. The assertion stops the test before the indexed reads below.
    ASSERT_EQ (listener.records.size(), 4u);
    EXPECT_EQ (listener.records[0].type, EventType::ProcessorAdded);
    // An add is announced after the insertion: the count of 1 already includes A.
    EXPECT_EQ (listener.records[0].numChildrenAtTheTime, 1);
    EXPECT_EQ (listener.records[1].processor, b);
    EXPECT_EQ (listener.records[2].type, EventType::ProcessorRemoved);
    // A removal is announced beforehand: A and B are both still there, so a listener can still
    // look at the leaving module in its place.
    EXPECT_EQ (listener.records[2].numChildrenAtTheTime, 2);
    EXPECT_EQ (listener.records[3].type, EventType::Cleared);
    // Clearing is announced beforehand too, with B as the one child left.
    EXPECT_EQ (listener.records[3].numChildrenAtTheTime, 1);
}

TEST_F (ModulationTest, InsertingBeforeASiblingAndKeepingChainOrder)
{
    HandlerFixture f (mc);
    auto& h = f.handler();

    auto* a = f.owner.add (0, new TestVoiceStart (&mc, "A"));
    auto* c = f.owner.add (0, new TestVoiceStart (&mc, "C"));

    // The second argument is the sibling to insert in front of, so B lands between A and C
    // although it is added last.
    h.add (new TestVoiceStart (&mc, "B"), c);

    // This one is never added to the chain. A sibling the chain does not know makes the add fall
    // back to appending, which puts D at the end.
    TestVoiceStart stranger (&mc, "Stranger");
    h.add (new TestVoiceStart (&mc, "D"), &stranger);

    EXPECT_EQ (childIds (f.chain()), (std::vector<std::string> { "A", "B", "C", "D" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.voiceStartsInUse), (std::vector<std::string> { "A", "B", "C", "D" }));

    // Bypassing and unbypassing in another order keeps chain order; the monophonic list keeps
    // the order in which envelopes entered it.
    auto* m1 = f.owner.add (0, new TestEnvelope (&mc, "M1", 1));
    auto* m2 = f.owner.add (0, new TestEnvelope (&mc, "M2", 1));

    // A and C leave, then return in the opposite order. Plain appending would give B, D, C, A; the
    // list has to find each modulator's place from the chain instead.
    h.handleBypassChange (a, true);
    h.handleBypassChange (c, true);
    h.handleBypassChange (c, false);
    h.handleBypassChange (a, false);
    EXPECT_EQ (HandlerFixture::idsOf (h.voiceStartsInUse), (std::vector<std::string> { "A", "B", "C", "D" }));
    EXPECT_EQ (HandlerFixture::idsOf (h.allInUse), (std::vector<std::string> { "A", "B", "C", "D", "M1", "M2" }));

    // M1 leaves while M2 stays, so on its return it is placed behind M2, although it comes first
    // in the chain.
    h.handleBypassChange (m1, true);
    h.handleBypassChange (m1, false);
    EXPECT_EQ (HandlerFixture::idsOf (h.monoEnvelopesInUse), (std::vector<std::string> { "M2", "M1" }));
    juce::ignoreUnused (m2);
}

TEST_F (ModulationTest, ListsCountAtMostCapacityMinusOne)
{
    HandlerFixture f (mc);
    auto& h = f.handler();

    std::vector<TestVoiceStart*> added;

    // One modulator more than the list can count; added[63] is the one left over.
    for (int i = 0; i < 64; ++i)
        added.push_back (f.owner.add (0, new TestVoiceStart (&mc, "V" + juce::String (i))));

    // The limit applies to the in-use list alone: the chain still accepts the 64th child.
    EXPECT_EQ (f.chain().getNumChildProcessors(), 64);
    EXPECT_EQ (h.voiceStartsInUse.size(), 63);
    EXPECT_FALSE (h.voiceStartsInUse.contains (added[63]));

    // Removing the uncounted one leaves the count alone; removing a counted one lowers it.
    h.remove (added[63]);
    EXPECT_EQ (h.voiceStartsInUse.size(), 63);
    h.remove (added[0]);
    // 64 children less two removed leaves 62, so the list and the chain agree again.
    EXPECT_EQ (h.voiceStartsInUse.size(), 62);
}

TEST_F (ModulationTest, TakingOutAModulatorThatIsNotListedKeepsTheCount)
{
    // The list is used without a handler here. It stores plain pointers and does not own them,
    // which is why the modulators can live on the stack.
    InUseList<Modulator, 8> list;
    TestVoiceStart a (&mc, "A"), b (&mc, "B"), c (&mc, "C");

    list.insert (&a);
    list.insert (&b);
    // Inserting a modulator twice must not give it a second entry, or one remove would leave a
    // stale pointer behind.
    list.insert (&a);
    EXPECT_EQ (list.size(), 2);

    list.remove (&c);
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (list[0], &a);
    EXPECT_EQ (list[1], &b);

    list.remove (&a);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (list[0], &b);

    // A is already gone, and the second removal of B meets an empty list. A count lowered without
    // checking for a match would end below zero.
    list.remove (&a);
    list.remove (&b);
    list.remove (&b);
    EXPECT_EQ (list.size(), 0);
}

TEST_F (ModulationTest, BypassedModulatorsLeaveTheListsThroughTheDispatcher)
{
    HandlerFixture f (mc);
    auto& h = f.handler();
    RecordingChainListener listener (h);
    h.addListener (&listener);

    // A modulator bypassed before it is added is in use until its bypass state next changes.
    auto* bypassedFirst = new TestTimeVariant (&mc, "T");
    bypassedFirst->setBypassed (true, dispatch::dontDispatch);
    f.owner.add (0, bypassedFirst);
    EXPECT_TRUE (h.timeVariantsInUse.contains (bypassedFirst));

    auto* v = f.owner.add (0, new TestVoiceStart (&mc, "V"));
    // Delivers what the adds have queued and drops those records, so that the search at the end
    // sees only what the bypass changes below caused.
    dispatchPendingMessages();
    listener.records.clear();

    // The chain follows the bypass state at once, whatever the dispatch type, also while the
    // dispatch system holds its notifications back (as it does while a preset loads).
    for (auto type : { dispatch::dispatchAsync, dispatch::dontDispatch, dispatch::dispatchSync })
    {
        SCOPED_TRACE ((int) type);

        {
            // The inner block ends the suspension before the messages are dispatched. The lists
            // are checked inside it, the notifications only after it.
            dispatch::RootObject::ScopedGlobalSuspender suspended (mc.getRootDispatcher(), "preset load");

            v->setBypassed (true, type);
            EXPECT_FALSE (h.voiceStartsInUse.contains (v));
            EXPECT_FALSE (h.allInUse.contains (v));

            v->setBypassed (false, type);
            EXPECT_TRUE (h.voiceStartsInUse.contains (v));
            EXPECT_TRUE (h.allInUse.contains (v));
        }

        // The suspension is over, so notifications held back during it can now reach the listener.
        dispatchPendingMessages();
    }

    // One matching record over all three passes is enough; the test does not ask which dispatch
    // type produced it.
    bool sawBypassChange = false;

    for (const auto& r : listener.records)
        sawBypassChange = sawBypassChange || (r.type == EventType::BypassChanged && r.processor == v);

    EXPECT_TRUE (sawBypassChange);
}

TEST_F (ModulationTest, EnvelopeBypassAndMonophonicSwitchEndEveryVoice)
{
    HandlerFixture f (mc);
    auto& h = f.handler();

    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
    EXPECT_TRUE (h.polyEnvelopesInUse.contains (e));
    // Adding an envelope asks for no all-notes-off, so the requests found below come from the
    // switch and the bypass.
    EXPECT_FALSE (mc.isAllNotesOffRequested());

    // The switch moves the envelope to the other list at once, even with dontDispatch.
    e->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
    EXPECT_FALSE (h.polyEnvelopesInUse.contains (e));
    EXPECT_TRUE (h.monoEnvelopesInUse.contains (e));
    // Taking the request also clears it, so the next check can only succeed if the bypass makes a
    // new one.
    EXPECT_TRUE (mc.takeAllNotesOffRequest());

    h.handleBypassChange (e, true);
    EXPECT_FALSE (h.monoEnvelopesInUse.contains (e));
    EXPECT_TRUE (mc.takeAllNotesOffRequest());

    // The setting changes while the envelope is out of the monophonic list. It must end in the
    // list of its present setting, not in the one it left.
    e->setAttribute (EnvelopeModulator::Monophonic, 0.0f, dispatch::dontDispatch);
    h.handleBypassChange (e, false);
    EXPECT_TRUE (h.polyEnvelopesInUse.contains (e));
    EXPECT_FALSE (h.monoEnvelopesInUse.contains (e));

    // A voice-start modulator's bypass change does not end the voices.
    mc.takeAllNotesOffRequest();
    auto* v = f.owner.add (0, new TestVoiceStart (&mc, "V"));
    h.handleBypassChange (v, true);
    EXPECT_FALSE (mc.isAllNotesOffRequested());
}

TEST_F (ModulationTest, ClearEmptiesEverything)
{
    HandlerFixture f (mc);
    auto& h = f.handler();

    // One modulator of each kind, so that every list and every flag has something to lose.
    f.owner.add (0, new TestVoiceStart (&mc, "V"));
    f.owner.add (0, new TestTimeVariant (&mc, "T"));
    f.owner.add (0, new TestEnvelope (&mc, "E", 8));
    f.owner.add (0, new TestEnvelope (&mc, "M", 1));

    h.clear();

    EXPECT_EQ (h.getNumProcessors(), 0);
    EXPECT_TRUE (h.allInUse.isEmpty() && h.voiceStartsInUse.isEmpty() && h.timeVariantsInUse.isEmpty()
                 && h.polyEnvelopesInUse.isEmpty() && h.monoEnvelopesInUse.isEmpty());
    EXPECT_FALSE (h.anyInUse || h.anyVoiceStartInUse || h.anyTimeVariantInUse || h.anyPolyEnvelopeInUse || h.anyMonoEnvelopeInUse);
    // An index past the end of the empty chain gives null.
    EXPECT_EQ (h.getProcessor (0), nullptr);
}

TEST_F (ModulationTest, TableModulatorsShowTheChainsTextOnTheirYAxis)
{
    HandlerFixture pitch (mc, Modulation::Pitch);
    pitch.chain().setTextConverter ([] (float v) { return juce::String (v, 2) + " st"; });

    auto* velocity = new VelocityModulator (&mc, "Velocity", 8, Modulation::Pitch);
    pitch.owner.add (0, velocity);
    // Intensity and polarity change after the add. The table's text follows them, so it is
    // computed from the modulator's present state on each request.
    velocity->setIntensity (0.5f);
    velocity->setBipolar (true);

    auto* table = velocity->getTable (0);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getYValueText (1.0f), "0.50 st");    // (1 - 0.5) * 0.5 * 2
    // The centre of a bipolar table contributes nothing: (0.5 - 0.5) * 0.5 * 2 = 0.
    EXPECT_EQ (table->getYValueText (0.5f), "0.00 st");

    velocity->setBipolar (false);
    EXPECT_EQ (table->getYValueText (0.5f), "0.25 st");    // 0.5 * 0.5

    HandlerFixture gain (mc, Modulation::Gain);
    auto* gainVelocity = new VelocityModulator (&mc, "Velocity2", 8, Modulation::Gain);
    gain.owner.add (0, gainVelocity);
    gainVelocity->setIntensity (0.5f);
    // This chain has no converter, so the text is a percentage. In gain mode the intensity sets
    // how far the value pulls down from 1: (1 - 0.5) + 0 * 0.5 = 0.5.
    EXPECT_EQ (gainVelocity->getTable (0)->getYValueText (0.0f), "50%");

    // The contribution outlives the modulator: after the module is gone it falls back to the
    // percentage.
    gain.handler().remove (gainVelocity, false);
    // The reference-counted pointer keeps the table alive past the deletion of the modulator that
    // owned it.
    Table::Ptr keptTable (gainVelocity->getTable (0));
    delete gainVelocity;
    // Only the table's own value is left to show. With the intensity still applied, the text would
    // stand for 0.5 + 0.25 * 0.5 = 0.625.
    EXPECT_EQ (keptTable->getYValueText (0.25f), "25%");
}

} // namespace kobu::test
