#include "nodegraph/ui/DuplicateComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "nodegraph/ui/TextQuestion.h"
#include "ui/laf/PathFactory.h"

namespace vantra
{

DuplicateComponent::DuplicateComponent (NodeBase* n, int hidden)
    : node (n),
      numHidden (hidden)
{
    // paint() picks the label's alpha from the mouse state, so entering, leaving and pressing must
    // each cause a repaint.
    setRepaintsOnMouseActivity (true);
}

DuplicateComponent::~DuplicateComponent()
{
    // Makes weak references to this component null before the rest of it is torn down.
    masterReference.clear();
}

void DuplicateComponent::drawGhostBox (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float alpha)
{
    const auto a = alpha <= 0.0f ? (juce::uint8) 0 : alpha >= 1.0f ? (juce::uint8) 0xff : (juce::uint8) juce::roundToInt (alpha * 255.0f);
    const juce::Rectangle<float> box (topLeft.x, topLeft.y, size.x, size.y);

    // The colour literals have a zero alpha byte and would be invisible without withAlpha(); an
    // alpha of 0.2 becomes the byte 51.
    g.setColour (juce::Colour (0x353535u).withAlpha (a));
    g.fillRect (box);

    // A box of 24 pixels or less is all header and gets no shadow below.
    const auto header = box.withHeight (juce::jmin (box.getHeight(), 24.0f));
    g.setColour (juce::Colour (0x555555u).withAlpha (a));
    g.drawRect (box, 1.0f);
    g.fillRect (header);

    g.setColour (juce::Colour (0x2b000000));
    g.fillRect (header.getX() + 1.0f, header.getY() + 1.0f, juce::jmax (0.0f, header.getWidth() - 2.0f), juce::jmax (0.0f, header.getHeight() - 1.0f));

    // The shadow is at most 15 pixels and ends with the box: a height of 30 leaves 30 - 24 = 6 for
    // it.
    const auto shadow = juce::jmin (box.getHeight() - header.getHeight(), 15.0f);

    if (shadow > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (alpha * 0.15f), header.getBottom(),
                                                           juce::Colours::transparentBlack, header.getBottom() + shadow));
        g.fillRect (box.getX(), header.getBottom(), box.getWidth(), shadow);
    }
}

void DuplicateComponent::getGhostBoxes (juce::Point<int> size, int hidden, juce::Array<juce::Rectangle<float>>& boxes, juce::Array<float>& alphas)
{
    const auto W = (float) juce::jmax (0, size.x - 20), H = (float) juce::jmax (0, size.y - 20);
    // Zero hidden clones count as one, which keeps the divisions below from dividing by zero.
    const auto n = (float) juce::jmax (1, hidden);
    auto alpha = 1.0f;

    const auto nextAlpha = [&alpha]
    {
        // Lowered before it is returned, so the first box gets 0.9, the second 0.8, and from about
        // the eighth on it stays at 0.2.
        alpha = juce::jmax (0.2f, alpha - 0.1f);
        return alpha;
    };

    if (size.x > size.y && H > 0.0f)
    {
        // A size of 220 x 100 with 4 hidden clones gives H = 80 and a step of 80 / 4 - 1 = 19:
        // boxes at y = 10, 30, 50 and 70. With 20 hidden the step is held at 6, so 12 boxes fill
        // the height, the last one 3 pixels high; the number of boxes can thus be lower than the
        // number of hidden clones.
        const auto step = juce::jmax (6.0f, H / n - 1.0f);
        float x = 10.0f, y = 10.0f, w = W, rest = H;

        while (rest > 0.0f)
        {
            boxes.add ({ x, y, w, juce::jmin (rest, step) });
            alphas.add (nextAlpha());
            x += 1.0f;
            y += step + 1.0f;
            // Together with the step of one pixel to the right, this keeps each box centred below
            // the one before.
            w -= 2.0f;
            rest -= step + 1.0f;
        }
    }
    else if (W > 0.0f)
    {
        // Here the boxes stand side by side: a W of 60 with 3 hidden clones gives a step of 19 and
        // boxes at x = 10, 30 and 50, each a pixel lower in height than the last.
        const auto step = juce::jmax (6.0f, W / n - 1.0f);
        float x = 10.0f, y = 10.0f, rest = W, h = H;

        while (rest > 0.0f)
        {
            boxes.add ({ x, y, juce::jmin (rest, step), h });
            alphas.add (nextAlpha());
            x += step + 1.0f;
            rest -= step + 1.0f;
            h -= 1.0f;
        }
    }
}

juce::String DuplicateComponent::getRangeText() const
{
    auto* n = node.get();
    // Gives "[]" when the node is gone or the property is not set.
    return "[" + (n != nullptr ? n->getValueTree().getProperty ("DisplayedClones").toString() : juce::String()) + "]";
}

void DuplicateComponent::paint (juce::Graphics& g)
{
    juce::Array<juce::Rectangle<float>> boxes;
    juce::Array<float> alphas;
    getGhostBoxes ({ getWidth(), getHeight() }, numHidden, boxes, alphas);

    for (int i = 0; i < boxes.size(); ++i)
        drawGhostBox (g, boxes[i].getPosition(), { boxes[i].getWidth(), boxes[i].getHeight() }, alphas[i]);

    // 0.2 at rest, 0.27 under the mouse and 0.34 while pressed there.
    auto labelAlpha = isMouseOverOrDragging (true) ? 0.27f : 0.2f;

    if (isMouseButtonDown (true))
        labelAlpha += 0.07f;

    // The clone icon in a 32 x 32 square at the centre; the range text sits below it.
    NodeComponentFactory factory;
    auto icon = factory.createPath ("clone");
    const auto square = getLocalBounds().toFloat().withSizeKeepingCentre (32.0f, 32.0f);
    kobu::PathFactory::scalePath (icon, square);
    g.setColour (juce::Colours::white.withAlpha (labelAlpha));
    g.fillPath (icon);

    const auto iconBounds = icon.getBounds();
    // Moving 30 to the left and widening by 60 keeps the label centred on the icon: an icon 32
    // wide at x = 100 gives a label 92 wide at x = 70.
    const auto label = iconBounds.translated (-30.0f, 24.0f).withWidth (juce::jmax (0.0f, iconBounds.getWidth() + 60.0f));

    g.setFont (juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f));
    g.drawText (getRangeText(), label, juce::Justification::centredBottom, true);

    const auto W = (float) juce::jmax (0, getWidth() - 20), H = (float) juce::jmax (0, getHeight() - 20);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getCountText(), juce::Rectangle<float> (10.0f, 10.0f, W, juce::jmin (H, 24.0f)), juce::Justification::centred, true);
}

juce::String DuplicateComponent::getQuestionMessage() const
{
    int numClones = 0;

    // A node that is gone or is no container leaves the count at 0.
    if (auto* c = dynamic_cast<NodeContainer*> (node.get()))
        numClones = c->getNodeList().size();

    return "Enter the range of clones you want to display.  \n> Number of clones: **" + juce::String (numClones) + "**";
}

void DuplicateComponent::applyRange (NodeBase* n, bool answered, const juce::String& range)
{
    // A cancelled question keeps the shown clones: it must not store its empty answer.
    if (! answered || n == nullptr)
        return;

    // The text is stored as typed, an empty answer included; nothing here parses it.
    n->getValueTree().setProperty ("DisplayedClones", range, n->getUndoManager());
}

void DuplicateComponent::mouseDown (const juce::MouseEvent&)
{
    askForRange();
}

void DuplicateComponent::askForRange()
{
    // The box may be rebuilt before the answer comes: the answer goes to the node.
    juce::WeakReference<NodeBase> safeNode (node);

    // The callback captures only the weak node, not this component, which is why applyRange() is
    // static.
    TextQuestion::ask ("Displayed clones", getQuestionMessage(), "1-3,5,8", [safeNode] (bool answered, juce::String text)
    {
        applyRange (safeNode.get(), answered, text);
    }, this);
}

} // namespace vantra
