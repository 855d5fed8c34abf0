#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "nodegraph/ui/dynamic_list_editor.h"

namespace vantra::parameter::ui
{

/** The editor of a node with a list of outputs (the crossfader, the branch cable): the node's
    own editor on top and, 10 pixels below it, the strip with the drag handles of the node's
    outputs (dynamic_list_editor).

    NodeType is the node object the editor factory gets, whose getParameter() is its
    dynamic_list; Editor is built from (mothernode*, updater) without the object and bound to
    the node by initialise(), which the wrapper hands on. The wrapper is as wide as the editor
    and 90 pixels higher; it repaints on mouse activity and has nothing of its own to refresh.

    @code
    creators["control.xfader"] = multi_output_wrapper<RunTimeXfader, xfader_editor>::createExtraComponent;
    @endcode
*/
template <class NodeType, class Editor>
class multi_output_wrapper : public VantraExtraComponentBase
{
public:
    static constexpr int listHeight = 90;
    static constexpr int gap = 10;

    multi_output_wrapper (NodeType* object, kobu::PooledUIUpdater* updater)
        : listEditor (&object->getParameter(), updater),
          editor (nullptr, updater)
    {
        addAndMakeVisible (listEditor);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight() + listHeight);
        setRepaintsOnMouseActivity (true);
    }

    ~multi_output_wrapper() override = default;

    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return new multi_output_wrapper (static_cast<NodeType*> (object), updater);
    }

    void initialise (ObjectWithValueTree* node) override
    {
        editor.initialise (node);
    }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        const int top = juce::jmin (h, editorHeight);
        const int r = h - top;
        const int g = juce::jmin (r, gap);

        editor.setBounds (0, 0, w, top);
        listEditor.setBounds (0, top + g, w, r - g);
    }

    Editor& getEditor() noexcept                            { return editor; }
    dynamic_list_editor& getListEditor() noexcept           { return listEditor; }

private:
    // Declared in this order: the editor goes before the strip.
    dynamic_list_editor listEditor;
    Editor editor;
    const int editorHeight = editor.getHeight();

    JUCE_DECLARE_NON_COPYABLE (multi_output_wrapper)
};

} // namespace vantra::parameter::ui
