// A framework slider bound to the value of a matrix modulator, in a tree with a global
// modulator container: the sources it accepts when they are dragged onto it, what the
// container's drag broadcaster hears, the drag state its look-and-feel reads, the hover popup
// that a drop opens and what closes it.

#include "../mpe/MatrixTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/KoSliderHoverPopup.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Simulates drags by calling the slider's drag-and-drop methods directly, without a mouse. What
// the slider tells the container's drag broadcaster ends up in the recorder, and what a drop
// changes is read from the matrix data and the hover popup.
class KoSliderModulationDropTest : public MatrixEditorTest
{
protected:
    using DragAction = GlobalModulatorContainer::DragAction;

    struct Message
    {
        int source;
        juce::String target;
        DragAction action;

        // Lets a test compare whole lists of messages, which checks their number and order as
        // well.
        bool operator== (const Message& other) const
        {
            return source == other.source && target == other.target && action == other.action;
        }
    };

    struct Recorder
    {
        std::vector<Message> messages;
        // Lets others hold a weak reference to the recorder, which turns null when the recorder is
        // deleted.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
    };

    void SetUp() override
    {
        MatrixEditorTest::SetUp();
        cutoff = dynamic_cast<MatrixModulator*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Cutoff"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // cutoff without a check. TearDown still runs, and copes with a slider that was not made.
        ASSERT_NE (cutoff, nullptr);

        parent.setSize (400, 300);
        slider = std::make_unique<KoSlider> ("Cutoff");
        slider->setup (cutoff, MatrixModulator::Value, "Value");
        slider->setBounds (10, 10, 128, 48);
        parent.addAndMakeVisible (*slider);

        // Registering alone records nothing: the last test finds the list empty without clearing
        // it first.
        container->getMatrixDragBroadcaster()->addListener (recorder, [] (Recorder& r, int source, juce::String target, DragAction action)
        {
            r.messages.push_back ({ source, target, action });
        }, false);
    }

    void TearDown() override
    {
        // The slider is bound to a module of the tree, so it goes before the base fixture cleans
        // up.
        slider = nullptr;
        MatrixEditorTest::TearDown();
    }

    // The description that a dragged modulation source carries: its type, by which the slider
    // tells it from other drags, and its index.
    static juce::var drag (int source)
    {
        juce::DynamicObject::Ptr d = new juce::DynamicObject();
        d->setProperty ("Type", "ModulationDrag");
        d->setProperty ("SourceIndex", source);
        return juce::var (d.get());
    }

    juce::DragAndDropTarget::SourceDetails details (int source)
    {
        return { drag (source), nullptr, { 5, 5 } };
    }

    // Returns what came in since the last call. Pending messages are delivered first, as they may
    // still be waiting, and the list is then emptied so that the next call starts afresh.
    std::vector<Message> heard()
    {
        deliver();
        auto m = recorder.messages;
        recorder.messages.clear();
        return m;
    }

    // Reads the property that the look-and-feel uses: 2 while the drag is over the slider, 1 after
    // it has left. A property that is not set reads as 0.
    int dragState() const       { return (int) slider->getProperties()["modulationDragState"]; }

    MatrixModulator* cutoff = nullptr;
    juce::Component parent;
    std::unique_ptr<KoSlider> slider;
    Recorder recorder;
};

TEST_F (KoSliderModulationDropTest, TheTargetIsTheModulesMatrixTargetOfTheAttribute)
{
    // The id changes after the slider was set up, so the slider has to ask the module for it and
    // not keep an earlier one.
    cutoff->setCustomId ("FilterCutoff");
    EXPECT_EQ (slider->getMatrixTargetId(), "FilterCutoff");
}

TEST_F (KoSliderModulationDropTest, ASourceIsAcceptedOnceAndTheBroadcasterHearsEveryHoverAndTheDrop)
{
    // Source 1 is connected beforehand, to be refused below, while source 0 is still free.
    connect (cutoff->getTargetId(), 1);
    deliver();

    EXPECT_TRUE (slider->isInterestedInDragSource (details (0)));
    EXPECT_FALSE (slider->isInterestedInDragSource (details (1))) << "source 1 is connected already";
    // The refused source is announced too, as a disabled hover, so a listener can tell it from a
    // drag that does not concern the slider.
    EXPECT_EQ (heard(), (std::vector<Message> { { 0, "Cutoff", DragAction::Hover }, { 1, "Cutoff", DragAction::DisabledHover } }));

    slider->itemDragEnter (details (0));
    EXPECT_EQ (dragState(), 2);
    slider->itemDragExit (details (0));
    // Leaving the slider does not end the drag, so the state falls back to 1 and not to 0.
    EXPECT_EQ (dragState(), 1);

    slider->itemDropped (details (0));
    EXPECT_EQ (heard(), (std::vector<Message> { { 0, "Cutoff", DragAction::Drop } }));
    deliver();

    // Looks for a connection by target and source together, since the data may hold other targets.
    const auto connected = [this] (int source)
    {
        for (const auto& c : data())
            if (c[MatrixIds::TargetId].toString() == "Cutoff" && (int) c[MatrixIds::SourceIndex] == source)
                return true;

        return false;
    };

    EXPECT_TRUE (connected (0));

    auto* popup = slider->getHoverPopup();
    ASSERT_NE (popup, nullptr) << "a drop shows the connections of the target";
    // Source 1 from the start of the test and source 0 from the drop.
    EXPECT_EQ (popup->getNumRows(), 2);
}

TEST_F (KoSliderModulationDropTest, TheContainerKeepsTheLastDragStateAndADragOfAnotherTypeLeavesIt)
{
    const auto state = [this] { return container->dragBroadcaster.getLastValue(); };

    EXPECT_TRUE (slider->isInterestedInDragSource (details (1)));
    // The last value is there at once, before the queued messages are delivered.
    EXPECT_EQ (state(), std::make_tuple (1, juce::String ("Cutoff"), DragAction::Hover));
    // Empties the recorder, so that the check below sees only what the second drag causes.
    heard();

    juce::DynamicObject::Ptr other = new juce::DynamicObject();
    // The source index is a valid one, so the type alone makes the slider refuse this drag.
    other->setProperty ("Type", "FileDrag");
    other->setProperty ("SourceIndex", 0);

    EXPECT_FALSE (slider->isInterestedInDragSource ({ juce::var (other.get()), nullptr, { 5, 5 } }));
    EXPECT_TRUE (heard().empty());
    // Source 1 is still the last state; a drag of source 0 would have replaced it.
    EXPECT_EQ (state(), std::make_tuple (1, juce::String ("Cutoff"), DragAction::Hover));
}

TEST_F (KoSliderModulationDropTest, ASourceBeyondTheContainersListHasNoName)
{
    connect (cutoff->getTargetId(), 0);
    // Index 7 lies beyond the sources of the container. The connection still gets its row, with an
    // empty name, so it stays visible in the popup.
    connect (cutoff->getTargetId(), 7);
    deliver();

    slider->showModHoverPopup (true);
    auto* popup = slider->getHoverPopup();
    ASSERT_NE (popup, nullptr);
    ASSERT_EQ (popup->getNumRows(), 2);
    EXPECT_EQ (popup->getSourceName (0), "LFO");
    EXPECT_EQ (popup->getSourceName (1), "");
}

TEST_F (KoSliderModulationDropTest, ASelectedSourceClosesThePopup)
{
    connect (cutoff->getTargetId(), 0);
    deliver();

    slider->showModHoverPopup (true);
    ASSERT_NE (slider->getHoverPopup(), nullptr);

    // Closed by the message, not by its own timer (which waits 300 ms for the mouse).
    container->getMatrixSelectionBroadcaster()->sendMessage (juce::sendNotificationSync, 2);
    // The message was sent synchronously, but the popup may close later, so pending work is run
    // before the check. The selected source 2 is not the one connected here: the selection of
    // another source closes the popup too.
    deliver();
    EXPECT_EQ (slider->getHoverPopup(), nullptr);
}

TEST_F (KoSliderModulationDropTest, OpeningAPopupClosesThatOfAnotherSlider)
{
    auto* pitch = ProcessorHelpers::getFirstProcessorWithId (root.get(), "Pitch");
    ASSERT_NE (pitch, nullptr);

    KoSlider other ("Pitch");
    other.setup (pitch, MatrixModulator::Value, "Value");
    parent.addAndMakeVisible (other);
    other.setBounds (200, 10, 128, 48);

    connect (cutoff->getTargetId(), 0);
    connect ("Pitch", 1);
    deliver();

    slider->showModHoverPopup (true);
    ASSERT_NE (slider->getHoverPopup(), nullptr);

    other.showModHoverPopup (true);
    ASSERT_NE (other.getHoverPopup(), nullptr);
    // The first popup may close with a delay. The second is checked again afterwards, as opening
    // it must not close it as well.
    deliver();
    EXPECT_EQ (slider->getHoverPopup(), nullptr) << "one popup at a time";
    EXPECT_NE (other.getHoverPopup(), nullptr);
}

TEST_F (KoSliderModulationDropTest, ASliderWithoutModulationIsNoDropTargetAndShowsNoPopup)
{
    // The sine's gain has no modulation picture: nothing to show, nothing to drop.
    KoSlider gain ("Gain");
    gain.setup (sine, ModulatorSynth::Gain, "Gain");
    parent.addAndMakeVisible (gain);
    gain.setBounds (10, 100, 128, 48);
    // With a connection in place, a missing popup cannot be put down to an empty list.
    connect (gain.getMatrixTargetId(), 0);
    deliver();

    // Source 1 is not connected to this target, so it is not refused as a duplicate.
    EXPECT_FALSE (gain.isInterestedInDragSource (details (1)));
    gain.showModHoverPopup (true);
    EXPECT_EQ (gain.getHoverPopup(), nullptr);
    // Not even a disabled hover is sent, unlike for a source that is connected already.
    EXPECT_TRUE (heard().empty());
}

} // namespace kobu::test
