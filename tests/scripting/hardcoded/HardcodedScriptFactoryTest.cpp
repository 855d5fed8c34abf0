// The built-in MIDI processors created by type through the MIDI processor factory: from a
// stored module tree, with their interfaces and parameters, and restored again; and the
// content's add operation that builds their interfaces.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu::test
{

namespace
{
    // The order matters: the first test stores a tree in this order and compares the types it
    // reads back from the chain with the same list.
    const char* const builtInTypes[] = { "Transposer", "ChokeGroupProcessor", "LegatoWithRetrigger", "CCSwapper",
                                         "ReleaseTrigger", "CC2Note", "ChannelFilter", "ChannelSetter", "MidiMuter",
                                         "Arpeggiator" };

    // Gives -1 when the processor has no content object, so a missing interface can't be mistaken
    // for one with 0 components.
    int numComponents (const HardcodedScriptProcessor& p)
    {
        auto* c = p.getScriptingContent();
        return c != nullptr ? c->getNumComponents() : -1;
    }
}

TEST (HardcodedScriptFactory, EveryBuiltInTypeIsCreatedFromAStoredTree)
{
    // The instance starts with a muter in the chain. The expected list below has ten entries and
    // no extra muter in front, so the restore has to replace what the chain held, not append to
    // it.
    HardcodedInstance instance ("MidiMuter");
    auto* chain = instance.root->getMidiProcessorChain();

    // The stored form is nested: a Processor node for the chain holds a ChildProcessors node, and
    // that holds one Processor node for each module with its Type and ID. The chain's own node
    // gets no properties here.
    juce::ValueTree node (ProcessorIds::Processor);
    juce::ValueTree children (ProcessorIds::ChildProcessors);

    for (auto* type : builtInTypes)
    {
        juce::ValueTree p (ProcessorIds::Processor);
        p.setProperty (ProcessorIds::Type, type, nullptr);
        p.setProperty (ProcessorIds::ID, juce::String (type) + "1", nullptr);
        children.addChild (p, -1, nullptr);
    }

    node.addChild (children, -1, nullptr);
    chain->restoreFromValueTree (node);

    // Plain strings in a vector let a single comparison check number, order and types, and a
    // failure prints both lists.
    std::vector<std::string> types;

    for (int i = 0; i < chain->getNumChildProcessors(); ++i)
        types.push_back (chain->getChildProcessor (i)->getType().toString().toStdString());

    const std::vector<std::string> expected (std::begin (builtInTypes), std::end (builtInTypes));
    EXPECT_EQ (types, expected);

    for (int i = 0; i < chain->getNumChildProcessors(); ++i)
    {
        auto* p = dynamic_cast<MidiProcessor*> (chain->getChildProcessor (i));
        ASSERT_NE (p, nullptr);
        // Each restored module must belong to the sine generator that owns the chain, not just sit
        // in the list.
        EXPECT_EQ (p->getOwnerSynth(), instance.root.get()) << types[(size_t) i];
    }
}

TEST (HardcodedScriptFactory, IndexesOutsideTheListCreateNothing)
{
    HardcodedInstance instance ("MidiMuter");
    auto* factory = instance.root->getMidiProcessorChain()->getFactoryType();

    // One index below the list and two beyond it. The 12 means that the factory may offer twelve
    // types at most (0 to 11): if the list grows past that, this number has to move with it.
    for (int index : { -1, 12, 100 })
        EXPECT_EQ (factory->createProcessor (index, "P"), nullptr) << index;
}

TEST (HardcodedScriptFactory, TheMutersParametersAreItsComponents)
{
    HardcodedInstance instance ("MidiMuter");
    auto* p = instance.as<HardcodedScriptProcessor>();
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getType().toString(), "MidiMuter");
    EXPECT_EQ (p->getNumAttributeIds(), 2);
    // The qualified call runs the base class's version and not an override, so this checks the
    // names as code that knows just a Processor gets them.
    EXPECT_EQ (p->Processor::getAttributeId (0).toString(), "ignoreButton");
    EXPECT_EQ (p->Processor::getAttributeId (1).toString(), "fixStuckNotes");
    EXPECT_EQ (numComponents (*p), 2);
}

TEST (HardcodedScriptFactory, TheArpeggiatorRestoresItsStateWithoutGrowing)
{
    HardcodedInstance instance ("Arpeggiator");
    auto* arp = instance.as<HardcodedScriptProcessor>();
    ASSERT_NE (arp, nullptr);

    EXPECT_EQ (arp->getName(), "Arpeggiator");
    // 28 components but 16 attributes: part of the arpeggiator's interface is not reachable as a
    // parameter, so a component's position and its attribute index need not agree.
    EXPECT_EQ (numComponents (*arp), 28);
    ASSERT_EQ (arp->getNumAttributeIds(), 16);
    EXPECT_EQ (arp->Processor::getAttributeId (0).toString(), "Bypass");
    EXPECT_EQ (arp->Processor::getAttributeId (15).toString(), "Hold");

    const auto speed = arp->getParameterIndex ("SpeedKnob");
    const auto steps = arp->getParameterIndex ("NumStepSlider");
    ASSERT_GE (speed, 0);
    arp->setAttribute (speed, 14.0f, dispatch::dontDispatch);
    arp->setAttribute (steps, 16.0f, dispatch::dontDispatch);

    // Taken with the speed at 14 and the steps at 16, so both restores below have to bring back
    // these two values.
    const auto saved = arp->storeAsValueTree();

    // Two rounds, because components appended by a restore would add up: 28 must stay 28 after the
    // second one as well. The speed is moved to 3 each time so that its 14 can only come from the
    // saved tree.
    for (int round = 0; round < 2; ++round)
    {
        arp->setAttribute (speed, 3.0f, dispatch::dontDispatch);
        arp->restoreFromValueTree (saved);

        EXPECT_EQ (numComponents (*arp), 28) << round;
        EXPECT_EQ (arp->getNumAttributeIds(), 16) << round;
        EXPECT_EQ (arp->getAttribute (speed), 14.0f) << round;
        EXPECT_EQ (arp->getAttribute (steps), 16.0f) << round;
    }
}

TEST (HardcodedScriptFactory, AddingAComponentTwiceMovesItAndAnotherKindGivesNull)
{
    using Content = ScriptingApi::Content;
    HardcodedInstance instance ("LegatoWithRetrigger");
    auto* p = instance.as<HardcodedScriptProcessor>();
    ASSERT_NE (p, nullptr);
    auto* contentPtr = p->getScriptingContent();
    ASSERT_NE (contentPtr, nullptr);
    auto& content = *contentPtr;

    // The second call finds the name in use by the same kind, so it gives back the first slider
    // and moves it from (10, 20) to (30, 40); the count stays 1.
    auto* first = content.addComponentOfType<Content::ScriptSlider> ("Knob1", 10, 20);
    auto* second = content.addComponentOfType<Content::ScriptSlider> ("Knob1", 30, 40);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (content.getNumComponents(), 1);
    EXPECT_EQ ((int) first->getPropertyValue ("x"), 30);
    EXPECT_EQ ((int) first->getPropertyValue ("y"), 40);

    // Here the name is taken by another kind. The caller gets null for the button, yet the slider
    // takes the new position, and the count is 2: Knob1 and Bypass.
    auto* bypassSlider = content.addComponentOfType<Content::ScriptSlider> ("Bypass", 0, 0);
    EXPECT_EQ (content.addComponentOfType<Content::ScriptButton> ("Bypass", 5, 6), nullptr);
    EXPECT_EQ ((int) bypassSlider->getPropertyValue ("x"), 5) << "the slider is moved all the same";
    EXPECT_EQ (content.getNumComponents(), 2);
}

} // namespace kobu::test
