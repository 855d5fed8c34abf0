#include "ui/widgets/MatrixSliderDrag.h"

#include "ui/widgets/KoSlider.h"

namespace kobu
{
namespace MatrixIds
{
namespace Helpers
{

namespace
{
    void storeDragStateOnSliders (juce::Component& c, DragTargetType state)
    {
        // Only a slider that shows modulation (its updater has a query function) can take a
        // source: one on an attribute without modulation is left as it is.
        if (auto* slider = dynamic_cast<KoSlider*> (&c); slider != nullptr && slider->getProcessor() != nullptr
              && slider->showsModulation())
        {
            slider->getProperties().set ("modulationDragState", state);
            slider->repaint();
        }

        for (auto* child : c.getChildren())
            storeDragStateOnSliders (*child, state);
    }
} // namespace

void repaintMatrixSlidersOnDrag (juce::Component& root, const juce::var& dragDescription, DragTargetType state)
{
    if (getDragSourceIndex (dragDescription) == -1)
        return;

    storeDragStateOnSliders (root, state);
}

} // namespace Helpers
} // namespace MatrixIds
} // namespace kobu
