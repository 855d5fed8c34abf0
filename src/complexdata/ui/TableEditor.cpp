#include "complexdata/ui/TableEditor.h"

#include "complexdata/Table.h"

namespace kobu
{

TableEditor::TableEditor()
{
    setSize (defaultWidth, defaultHeight);
}

TableEditor::~TableEditor() = default;

void TableEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Bending a segment comes with the full editor; a movement that is not ours goes on.
    if (! takesWheelWith (e.mods))
        juce::Component::mouseWheelMove (e, wheel);
}

juce::Path TableEditor::createCurve (juce::Rectangle<float> area) const
{
    juce::Path p;
    auto* table = getDataAs<Table>();

    if (table == nullptr || area.isEmpty())
        return p;

    const int numPoints = juce::jmax (2, juce::roundToInt (area.getWidth()) + 1);

    for (int i = 0; i < numPoints; ++i)
    {
        const float nx = (float) i / (float) (numPoints - 1);
        const float value = juce::jlimit (0.0f, 1.0f, table->getInterpolatedValue (nx));
        const float x = area.getX() + nx * area.getWidth();
        const float y = area.getBottom() - value * area.getHeight();

        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }

    return p;
}

void TableEditor::paint (juce::Graphics& g)
{
    auto* table = getDataAs<Table>();

    if (table == nullptr)
        return;

    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    auto curve = createCurve (area);

    if (curve.isEmpty())
        return;

    auto filled = curve;
    filled.lineTo (area.getBottomRight());
    filled.lineTo (area.getBottomLeft());
    filled.closeSubPath();

    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.fillPath (filled);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    for (const auto& point : table->getGraphPoints())
    {
        const float x = area.getX() + juce::jlimit (0.0f, 1.0f, point.x) * area.getWidth();
        const float y = area.getBottom() - juce::jlimit (0.0f, 1.0f, point.y) * area.getHeight();
        g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    }
}

} // namespace kobu
