#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

namespace vantra
{

/** A node's editor with the modulation drag handle of the node's output along one edge: the
    editor of a control node that has a single output (converter, compare, blend ...).

    Editor is built from (node object as mothernode, updater) and sizes itself (the node
    objects of such editors have mothernode as their first base, so that the object's address
    is the mothernode's); the wrapper takes the
    editor's size plus the handle's strip, 28 pixels high at the top (Justification
    juce::Justification::top) or bottom (juce::Justification::bottom), or a 32-pixel column on
    the left (juce::Justification::left) with the 32 x 32 handle centred vertically. It adds
    no drawing or behaviour of its own and hands initialise() on to the editor.

    The node family's interface side lists one creator per node path:

    @code
    creators["control.compare"] = extra_drag_wrapper<compare_editor, juce::Justification::top>::createExtraComponent;
    @endcode
*/
template <class Editor, int Justification>
class extra_drag_wrapper : public VantraExtraComponentBase
{
public:
    static_assert (Justification == juce::Justification::top
                   || Justification == juce::Justification::bottom
                   || Justification == juce::Justification::left,
                   "the drag handle goes along the top, the bottom or the left edge");

    static constexpr int stripHeight = 28;
    static constexpr int columnWidth = 32;

    extra_drag_wrapper (void* object, kobu::PooledUIUpdater* updater)
        : editor (static_cast<mothernode*> (object), updater),
          dragHandle (updater)
    {
        addAndMakeVisible (editor);
        addAndMakeVisible (dragHandle);

        if constexpr (Justification == juce::Justification::left)
            setSize (editor.getWidth() + columnWidth, editor.getHeight());
        else
            setSize (editor.getWidth(), editor.getHeight() + stripHeight);
    }

    ~extra_drag_wrapper() override = default;

    /** The editor factory that a node's creation installs. */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return new extra_drag_wrapper (object, updater);
    }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();

        if constexpr (Justification == juce::Justification::bottom)
        {
            const int d = juce::jmin (h, stripHeight);
            dragHandle.setBounds (0, h - d, w, d);
            editor.setBounds (0, 0, w, h - d);
        }
        else if constexpr (Justification == juce::Justification::top)
        {
            const int d = juce::jmin (h, stripHeight);
            dragHandle.setBounds (0, 0, w, d);
            editor.setBounds (0, d, w, h - d);
        }
        else
        {
            const int m = juce::jmin (w, columnWidth);
            dragHandle.setBounds (-((columnWidth - m) / 2), (h - columnWidth) / 2, columnWidth, columnWidth);
            editor.setBounds (m, 0, w - m, h);
        }
    }

    void initialise (ObjectWithValueTree* node) override
    {
        editor.initialise (node);
    }

    Editor& getEditor() noexcept                                    { return editor; }
    ModulationSourceBaseComponent& getDragHandle() noexcept         { return dragHandle; }

private:
    // Declared in this order: the handle lies above the editor and is destroyed first.
    Editor editor;
    ModulationSourceBaseComponent dragHandle;

    JUCE_DECLARE_NON_COPYABLE (extra_drag_wrapper)
};

} // namespace vantra
