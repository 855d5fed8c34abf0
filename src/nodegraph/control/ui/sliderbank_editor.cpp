/*
 * Stacks a slider pack editor on top of an output list editor, both fed from the same node object.
 */
#include "nodegraph/control/ui/sliderbank_editor.h"

namespace vantra::control
{

// The object is dereferenced while the members are built, so it must not be null.
sliderbank_editor::sliderbank_editor (NodeType* object, kobu::PooledUIUpdater* updater)
    : packEditor (updater, &object->getDataHolder()),
      listEditor (&object->getWrappedObject().getParameter(), updater)
{
    addAndMakeVisible (packEditor);
    addAndMakeVisible (listEditor);
    setSize (256, 200);
}

sliderbank_editor::~sliderbank_editor() = default;

juce::Component* sliderbank_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new sliderbank_editor (static_cast<NodeType*> (object), updater);
}

void sliderbank_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a height of 130 or less the pack takes everything and the strip gets no height.
    const int t = juce::jmin (h, packHeight);

    packEditor.setBounds (0, 0, w, t);
    listEditor.setBounds (0, t, w, h - t);
}

} // namespace vantra::control
