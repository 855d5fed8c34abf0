// The parts of ComplexDataUIBase::EditorBase that need the interface's classes: the editors
// are components, and the look-and-feels they are given are the interface's.

#include "complexdata/ComplexDataUIBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

void ComplexDataUIBase::EditorBase::LookAndFeelDeleter::operator() (juce::LookAndFeel* l) const
{
    delete l;
}

void ComplexDataUIBase::EditorBase::setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn)
{
    auto* component = dynamic_cast<juce::Component*> (this);

    // Leave the old one first: the component must never refer to one that is deleted below.
    if (component != nullptr)
        component->setLookAndFeel (nullptr);

    currentLookAndFeel = newLookAndFeel;

    if (shouldOwn && newLookAndFeel != ownedLookAndFeel.get())
        ownedLookAndFeel.reset (newLookAndFeel);

    if (component != nullptr)
    {
        component->setLookAndFeel (newLookAndFeel);
        component->repaint();
    }
}

} // namespace kobu
