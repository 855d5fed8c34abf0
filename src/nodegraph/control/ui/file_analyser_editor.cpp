/*
 * Stacks a mode box on an audio file editor and feeds both from one wrapper: its analyser supplies
 * the node for the box, its data holder supplies the audio file.
 */
#include "nodegraph/control/ui/file_analyser_editor.h"

#include "nodegraph/NodeBase.h"

namespace vantra::file_analysers
{

dynamic::editor::editor (WrapperType* wrapper, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<dynamic> (wrapper != nullptr ? &wrapper->getWrappedObject().analyser : nullptr, updater),
      audioFileEditor (updater, wrapper != nullptr ? &wrapper->getDataHolder() : nullptr)
{
    addAndMakeVisible (audioFileEditor);
    addAndMakeVisible (modeSelector);

    // Without a wrapper or a node the box stays unbound, but the editor still gets its size and
    // layout.
    if (wrapper != nullptr)
        if (auto* node = wrapper->getWrappedObject().analyser.getNode())
            modeSelector.initialiseFromNode (getModeNames(), node);

    setSize (500, 128);
    stop();
}

dynamic::editor::~editor() = default;

juce::Component* dynamic::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new editor (static_cast<WrapperType*> (object), updater);
}

void dynamic::editor::resized()
{
    // At 500 x 128 the box takes 28 and leaves 100 for the file.
    auto r = getLocalBounds();
    modeSelector.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), 28)));
    audioFileEditor.setBounds (r);
}

} // namespace vantra::file_analysers
