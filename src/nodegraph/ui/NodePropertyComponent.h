#pragma once

#include "ui/laf/KoPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** The property row of one entry of a node's "Properties": the entry's "ID" names the row,
    and its "Value" is edited through the node's undo manager.

    The control depends on the entry's name (the text after its last "."): a toggle button
    for "FillMode", "UseResetValue" and "UseFreqDomain", a list of the script's one-argument
    inline functions for "Callback", and a text field for anything else.
*/
class NodePropertyComponent : public juce::PropertyComponent
{
public:
    /** The row's content. */
    class Comp : public juce::Component,
                 public juce::ComboBox::Listener,
                 public juce::Value::Listener,
                 public juce::TextEditor::Listener
    {
    public:
        Comp (juce::ValueTree propertyTree, juce::UndoManager* um, const juce::StringArray& callbackNames);
        ~Comp() override;

        void resized() override;

        void textEditorReturnKeyPressed (juce::TextEditor& e) override;
        void textEditorEscapeKeyPressed (juce::TextEditor& e) override;
        void textEditorFocusLost (juce::TextEditor& e) override;
        void valueChanged (juce::Value& v) override;
        void comboBoxChanged (juce::ComboBox* b) override;

        juce::Value value;
        std::unique_ptr<juce::Component> editor;
        kobu::KoPropertyPanelLookAndFeel laf;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp)
    };

    /** The row of one entry of the node's "Properties". */
    NodePropertyComponent (NodeBase* node, juce::ValueTree propertyTree);

    /** The names that a "Callback" row lists: the inline functions with one argument of the
        script of the module that hosts the node's network, when that module is a script
        processor whose script compiled; none otherwise.
    */
    static juce::StringArray getCallbackNames (NodeBase* node);

    /** Nothing: the row follows its value. */
    void refresh() override {}

    Comp comp;
};

} // namespace vantra
