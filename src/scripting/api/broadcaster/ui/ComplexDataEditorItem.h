#pragma once

#include "complexdata/ComplexDataUIBase.h"
#include "ui/viewers/ComponentWithPreferredSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::ScriptingObjects
{

/** The map item of one data object that a complex-data source follows: the default editor of
    the object's kind, as ComplexDataEditorPanel::createDefaultEditor() makes it (a table
    editor, a slider pack, an audio display or, for a file that may play multi-sample sets,
    the editor with a button per mode, a filter graph or the display of a buffer's kind),
    200 by 100 pixels, filling the item. An item whose object was not found stays empty.
*/
class ComplexDataEditorItem : public juce::Component,
                              public ComponentWithPreferredSize
{
public:
    explicit ComplexDataEditorItem (ComplexDataUIBase* data);

    /** An item for a child {"processorId", "type", "index"} of a complex-data source whose
        module (found through the parent's main controller) holds complex data; else null (a
        body factory).
    */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    /** A new default editor for the object's kind, showing it; null for none. */
    static std::unique_ptr<juce::Component> createEditorFor (ComplexDataUIBase* data);

    int getPreferredWidth() const override                  { return 200; }
    int getPreferredHeight() const override                 { return 100; }

    void resized() override;

    /** The editor (a component and a ComplexDataUIBase::EditorBase), or null. */
    juce::Component* getEditor() const noexcept             { return editor.get(); }

private:
    std::unique_ptr<juce::Component> editor;
};

} // namespace kobu::ScriptingObjects
