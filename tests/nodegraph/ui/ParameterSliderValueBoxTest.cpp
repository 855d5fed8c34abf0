// A parameter knob makes its value box once while it is set up: the box it ends up with, and
// the knob's picture, are exactly those of a knob whose box is made again from its final
// style, colours and look-and-feel (as every setup step used to do). The knobs share one
// look-and-feel: a knob's picture does not depend on what the others painted before.

#include "../network/NetworkModelHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantra
{

using namespace modeltest;

namespace
{
    const char* valueBoxNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="g" FactoryPath="core.gain"/>
      <Node ID="c" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="-2.0" MaxValue="3.0" Value="0.75">
            <Connections><Connection NodeId="m" ParameterId="Value"/></Connections>
          </Parameter>
        </Parameters>
        <Nodes><Node ID="m" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    juce::Image paintSlider (ParameterSlider& s)
    {
        juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
        juce::Graphics g (image);
        s.paintEntireComponent (g, false);
        return image;
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    juce::Label* findValueBox (juce::Component& slider)
    {
        for (auto* c : slider.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (c))
                return l;

        return nullptr;
    }
} // namespace

TEST (ParameterSliderValueBox, IsMadeOnceAndIsTheBoxOfTheFinalSetup)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (valueBoxNetwork), nullptr);

    const struct
    {
        const char* name;
        const char* nodeId;
        int parameterIndex;
    } cases[] = {
        { "a node's knob", "g", 0 },
        { "another knob of the node", "g", 1 },
        { "a container's knob", "c", 0 },
        { "a driven knob", "m", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* node = network.getNodeWithId (c.nodeId);
        ASSERT_NE (node, nullptr);

        ParameterSlider made (node, c.parameterIndex), remade (node, c.parameterIndex);
        auto* firstBox = findValueBox (made);
        ASSERT_NE (firstBox, nullptr);

        // The old way: every step made the box again, the look-and-feel's last.
        remade.sendLookAndFeelChange();

        for (auto* s : { &made, &remade })
            s->setBounds (0, 0, 100, 70);

        kobu::test::runMessageLoopFor (20);

        EXPECT_EQ (findValueBox (made), firstBox) << "nothing made the box again later";
        auto* a = findValueBox (made);
        auto* b = findValueBox (remade);
        ASSERT_NE (b, nullptr);

        EXPECT_EQ (a->getText(), b->getText());
        EXPECT_EQ (a->getBounds(), b->getBounds());
        EXPECT_EQ (a->getFont().toString(), b->getFont().toString());
        EXPECT_EQ (a->getJustificationType().getFlags(), b->getJustificationType().getFlags());
        EXPECT_EQ (a->isEditableOnSingleClick(), b->isEditableOnSingleClick());
        EXPECT_EQ (a->isEditableOnDoubleClick(), b->isEditableOnDoubleClick());

        for (int id : { (int) juce::Label::textColourId, (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                         (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightColourId,
                         (int) juce::TextEditor::focusedOutlineColourId, (int) juce::Label::outlineWhenEditingColourId })
        {
            EXPECT_EQ (a->findColour (id).getARGB(), b->findColour (id).getARGB()) << std::hex << id;
            EXPECT_EQ (a->isColourSpecified (id), b->isColourSpecified (id)) << std::hex << id;
        }

        EXPECT_TRUE (sameImages (paintSlider (made), paintSlider (remade))) << "bit for bit";
    }
}

TEST (ParameterSliderValueBox, KnobsShareOneLookAndFeelAndPaintTheSameWhateverWasPaintedBefore)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (valueBoxNetwork), nullptr);

    auto first = std::make_unique<ParameterSlider> (network.getNodeWithId ("g"), 0);
    ParameterSlider other (network.getNodeWithId ("c"), 0);
    EXPECT_EQ (&first->getLookAndFeel(), &other.getLookAndFeel());

    for (auto* s : { first.get(), &other })
        s->setBounds (0, 0, 100, 70);

    kobu::test::runMessageLoopFor (20);
    const auto before = paintSlider (*first);

    // Another knob at another value and size paints through the same look-and-feel between.
    other.setValue (other.getMaximum(), juce::dontSendNotification);
    other.setBounds (0, 0, 160, 90);
    paintSlider (other);
    EXPECT_TRUE (sameImages (paintSlider (*first), before)) << "bit for bit";

    // The look-and-feel outlives the first knob while another still uses it.
    first = nullptr;
    EXPECT_FALSE (paintSlider (other).isNull());
}

} // namespace vantra
