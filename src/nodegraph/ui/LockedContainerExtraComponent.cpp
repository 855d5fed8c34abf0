#include "nodegraph/ui/LockedContainerExtraComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"

namespace vantra
{

namespace
{
    /** A padlock: a shackle over a body. */
    juce::Path createLockIcon()
    {
        juce::Path p;
        p.addRoundedRectangle (0.0f, 4.5f, 10.0f, 7.5f, 1.0f);

        juce::Path shackle;
        shackle.addCentredArc (5.0f, 4.5f, 3.2f, 3.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        juce::PathStrokeType (1.4f).createStrokedPath (shackle, shackle);
        p.addPath (shackle);
        return p;
    }
} // namespace

LockedContainerExtraComponent::LockedContainerExtraComponent (NodeBase* container, kobu::PooledUIUpdater* updater)
    : node (container),
      lockIcon (createLockIcon())
{
    gotoButton.setName ("goto");
    gotoButton.setTooltip ("Open the locked container");
    addAndMakeVisible (gotoButton);

    if (ModulationSourceBaseComponent::findLockedModulationSource (container) != nullptr)
    {
        dragHandle = std::make_unique<ModulationSourceBaseComponent> (updater);
        addAndMakeVisible (*dragHandle);
        setSize (widthWithHandle, heightWithHandle);
    }
    else
    {
        setSize (widthWithoutHandle, heightWithoutHandle);
    }
}

LockedContainerExtraComponent::~LockedContainerExtraComponent()
{
    dragHandle = nullptr;
}

bool LockedContainerExtraComponent::isLockedContainer (NodeBase* n)
{
    return dynamic_cast<NodeContainer*> (n) != nullptr && (bool) n->getValueTree().getProperty ("Locked", false);
}

int LockedContainerExtraComponent::getContentHeight() const noexcept
{
    const int h = getHeight();

    if (dragHandle == nullptr)
        return h;

    const int rest = h - juce::jmin (h, ModulationSourceBaseComponent::defaultHeight);
    return rest - juce::jmin (rest, 10);
}

void LockedContainerExtraComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    if (dragHandle != nullptr)
    {
        const int c = juce::jmin (h, ModulationSourceBaseComponent::defaultHeight);
        dragHandle->setBounds (0, h - c, w, c);
    }

    const int contentHeight = getContentHeight();
    const int m = juce::jmin (w, contentHeight);
    gotoButton.setBounds (3, 3, juce::jmax (0, m - 6), juce::jmax (0, contentHeight - 6));

    const int n = juce::jmin (w - m, contentHeight);
    lockArea = juce::Rectangle<float> ((float) (w - n + 5), 5.0f, (float) juce::jmax (0, n - 10), (float) juce::jmax (0, contentHeight - 10));
}

void LockedContainerExtraComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int contentHeight = getContentHeight();
    const auto colour = juce::Colours::white.withAlpha ((juce::uint8) 0x33);
    g.setColour (colour);

    if (auto* n = node.get())
    {
        const int x = juce::jmin (w, 2 * contentHeight);
        const auto text = "Locked " + n->getValueTree().getProperty ("FactoryPath").toString().replace (".", "::");
        const auto font = kobu::StaticTypefaces::getRegularFont (13.0f);
        const juce::Rectangle<int> area (x, 0, w - x, contentHeight);

        if (area.getWidth() > (int) std::ceil (font.getStringWidthFloat (text)) + 10)
        {
            g.setFont (font);
            g.drawText (text, area, juce::Justification::centred, true);
        }
    }

    if (! lockArea.isEmpty())
        g.fillPath (lockIcon, lockIcon.getTransformToScaleToFit (lockArea, true));
}

} // namespace vantra
