// The module base: identity, editor states, bypass and attribute notifications, destruction.

#include "ModuleTestHelpers.h"

namespace kobu::test
{

using ProcessorTest = ModuleTreeTest;

/** Counts the bypass changes that reach a listener. */
struct CountingBypassListener : public Processor::BypassListener
{
    using BypassListener::BypassListener;

    ~CountingBypassListener() override                  { removeAllBypassListeners(); }
    void bypassStateChanged (Processor*, bool b) override { states.push_back (b); }

    std::vector<bool> states;
};

TEST_F (ProcessorTest, NewModuleIsUnpreparedWithDefaultEditorStates)
{
    TestModule m (&mc, "Mod", 2);

    EXPECT_EQ (m.getSampleRate(), -1.0);
    EXPECT_EQ (m.getLargestBlockSize(), -1);
    EXPECT_FALSE (m.isBypassed());
    EXPECT_FALSE (m.isAttachedToTree());

    EXPECT_FALSE (m.getEditorState (Processor::Folded));
    EXPECT_TRUE (m.getEditorState (Processor::BodyShown));
    EXPECT_TRUE (m.getEditorState (Processor::Visible));
    EXPECT_FALSE (m.getEditorState (Processor::Solo));

    EXPECT_EQ (m.getName(), "TestModule");
    // The 2 given to the constructor makes indices 0 and 1 valid. Just past the end and below zero
    // the lookup gives a null identifier, and an unknown name gives -1.
    EXPECT_EQ (m.getAttributeId (1), juce::Identifier ("A1"));
    EXPECT_TRUE (m.getAttributeId (2).isNull());
    EXPECT_TRUE (m.getAttributeId (-1).isNull());
    EXPECT_EQ (m.getAttributeIndex ("A1"), 1);
    EXPECT_EQ (m.getAttributeIndex ("Missing"), -1);

    m.prepareToPlay (48000.0, 512);
    EXPECT_EQ (m.getSampleRate(), 48000.0);
    EXPECT_EQ (m.getLargestBlockSize(), 512);
}

struct IdCase
{
    const char* id;
    bool isIdentifier;
};

TEST_F (ProcessorTest, ModuleIdBecomesAnIdentifierOnlyWithAllowedCharacters)
{
    const IdCase cases[] =
    {
        { "Gain Mod", false },
        { "Gain_Mod", true },
        { "a-b:c#d@e$f%9", true },
        { "", false },
        { "Gain.Mod", false },
        { "Gän", false }
    };

    for (const auto& c : cases)
    {
        TestModule m (&mc, juce::String::fromUTF8 (c.id));
        // The ID is kept as given even where it yields no identifier. fromUTF8 is needed for the
        // case with the umlaut, since juce::String takes a plain char pointer as ASCII.
        EXPECT_EQ (m.getId(), juce::String::fromUTF8 (c.id));
        EXPECT_EQ (! m.getIDAsIdentifier().isNull(), c.isIdentifier) << c.id;

        // A detour over a valid ID: going back to a rejected one has to clear the identifier of
        // Renamed, not leave it behind.
        m.setId ("Renamed");
        EXPECT_EQ (m.getIDAsIdentifier(), juce::Identifier ("Renamed"));

        m.setId (juce::String::fromUTF8 (c.id));
        EXPECT_EQ (! m.getIDAsIdentifier().isNull(), c.isIdentifier) << c.id;
    }
}

TEST_F (ProcessorTest, RenamingUpdatesTheDispatchSourceHash)
{
    TestModule m (&mc, "first");
    m.setId ("ab");

    EXPECT_EQ (m.getDispatcher().getId(), "ab");
    // The hash runs over the characters as hash * 31 + character: a is 97, then 97 * 31 + 98 for b
    // gives 3105. Getting it here shows that setId replaced the hash of the first ID.
    EXPECT_EQ (m.getDispatcher().getDispatchId().hash, 31 * 97 + 98);
}

TEST_F (ProcessorTest, BypassChangeResetsDisplayValuesAndSendsOnce)
{
    TestModule m (&mc, "Mod");
    CountingBypassListener listener (mc.getRootDispatcher());
    listener.addBypassListenerTo (m, dispatch::dispatchSync);

    for (int i = 0; i < 4; ++i)
        m.setDisplayValue (i, 0.5f);

    // The module is not bypassed to begin with, so this is no change: nothing is sent and the
    // display values stay at 0.5.
    m.setBypassed (false, dispatch::dispatchSync);
    EXPECT_TRUE (listener.states.empty());
    EXPECT_EQ (m.getDisplayValue (1), 0.5f);

    m.setBypassed (true, dispatch::dispatchSync);
    EXPECT_EQ (listener.states, std::vector<bool> { true });

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (m.getDisplayValue (i), 0.0f);

    // The repeated true is dropped and just the switch back to false is added, so the list ends
    // with two entries.
    m.setBypassed (true, dispatch::dispatchSync);
    m.setBypassed (false, dispatch::dispatchSync);
    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
}

TEST_F (ProcessorTest, AttributesBeyond31GoToFurtherSenders)
{
    TestModule m (&mc, "Wide", 40);
    std::vector<int> received;

    Processor::AttributeListener listener (mc.getRootDispatcher());
    listener.setCallback (m, { 31, 32, 39 }, dispatch::dispatchSync, [&received] (int index) { received.push_back (index); });

    // A sender covers 32 attributes, so 31 is the last of the first one and 32 opens the next,
    // whose index follows the fixed senders.
    EXPECT_EQ (m.getDispatcher().getSenderForAttribute (31)->getIndex(), dispatch::library::Processor::attributeSenderIndex);
    EXPECT_EQ (m.getDispatcher().getSenderForAttribute (32)->getIndex(), dispatch::library::Processor::numFixedSenders);

    m.setAttribute (31, 0.25f, dispatch::dispatchSync);
    m.setAttribute (32, 0.5f, dispatch::dispatchSync);
    // Attribute 5 shares the first sender with 31 but is not in the listener's set, so it must not
    // show up in received.
    m.setAttribute (5, 0.5f, dispatch::dispatchSync);
    EXPECT_EQ (received, (std::vector<int> { 31, 32 }));
    EXPECT_EQ (m.getAttribute (32), 0.5f);

    received.clear();
    // 39 is listened to, so the silence here comes from the suppression alone; the value is stored
    // all the same.
    m.setAttributeMessagesSuppressed (true);
    m.setAttribute (39, 0.75f, dispatch::dispatchSync);
    m.setAttributeMessagesSuppressed (false);
    EXPECT_TRUE (received.empty());
    EXPECT_EQ (m.getAttribute (39), 0.75f);
}

TEST_F (ProcessorTest, AttributeWithoutSenderIsStoredSilently)
{
    TestModule m (&mc, "Narrow", 70);
    std::vector<int> received;

    Processor::AttributeListener listener (mc.getRootDispatcher());
    listener.setCallback (m, { 64, 65 }, dispatch::dispatchSync, [&received] (int index) { received.push_back (index); });

    // 70 attributes: senders for 0-31, 32-63 and 64-69 exist; 96 has none.
    EXPECT_EQ (m.getDispatcher().getSenderForAttribute (96), nullptr);
    // 64 and 65 share the third sender, yet just the changed one is reported.
    m.setAttribute (65, 1.0f, dispatch::dispatchSync);
    EXPECT_EQ (received, std::vector<int> { 65 });
}

TEST_F (ProcessorTest, DestroyingAModuleTellsTheRootButNotForTheRootItself)
{
    auto root = std::make_unique<TestModule> (&mc, "Root");
    mc.setMainSynthChain (root.get());

    auto& other = root->getDispatcher().getOtherSender();
    EXPECT_FALSE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet (Processor::ProcessorDestroyed));

    // The child was never put into root's tree. Its destruction marks root because root is the
    // controller's main chain; the bit stays pending since the message is asynchronous and nothing
    // flushes the queue here.
    std::make_unique<TestModule> (&mc, "Child").reset();
    EXPECT_TRUE (other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet (Processor::ProcessorDestroyed));

    // Withdrawn before the unique_ptr deletes root at the end of the test, so root is no longer
    // the main chain when its destructor runs.
    mc.setMainSynthChain (nullptr);
}

TEST_F (ProcessorTest, WeakReferencesToAModuleAreClearedWhenItIsDestroyed)
{
    auto m = std::make_unique<TestModule> (&mc, "Mod");
    // A module can be watched through either base type, and both kinds of reference have to read
    // null after the deletion.
    juce::WeakReference<Processor> asProcessor (m.get());
    juce::WeakReference<Dispatchable> asDispatchable (m.get());

    m.reset();
    EXPECT_EQ (asProcessor.get(), nullptr);
    EXPECT_EQ (asDispatchable.get(), nullptr);
}

TEST_F (ProcessorTest, AttachingAndParentLinksReachTheWholeSubtree)
{
    TestSoundGenerator gen (&mc, "Gen");
    auto* a = gen.addMidiProcessor ("TestA", "A");

    // One call at the top has to reach two levels down, through the MIDI chain to the module in
    // it, as well as the gain child beside that chain.
    gen.setAttachedToTree (true);
    EXPECT_TRUE (gen.getMidiChain().isAttachedToTree());
    EXPECT_TRUE (a->isAttachedToTree());
    EXPECT_TRUE (gen.getGain().isAttachedToTree());

    EXPECT_EQ (a->getCachedParent(), &gen.getMidiChain());
    EXPECT_EQ (gen.getMidiChain().getCachedParent(), &gen);

    gen.setPendingDeletion();
    EXPECT_TRUE (a->isPendingDeletion());

    gen.setAttachedToTree (false);
}

} // namespace kobu::test
