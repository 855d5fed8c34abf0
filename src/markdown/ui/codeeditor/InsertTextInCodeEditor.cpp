/*
 * Finds the nearest editor panel by walking up from the component, then looking at its children,
 * and hands the text to that panel's editor.
 */
#include "markdown/ui/codeeditor/InsertTextInCodeEditor.h"

#include "markdown/ui/codeeditor/FullEditor.h"

namespace kobu
{

bool insertTextInCodeEditor (juce::Component* component, const juce::String& text)
{
    if (component == nullptr)
        return false;

    vesk::FullEditor* editor = nullptr;

    for (auto* c = component; c != nullptr && editor == nullptr; c = c->getParentComponent())
        editor = dynamic_cast<vesk::FullEditor*> (c);

    // Runs only when the walk upwards found no panel.
    for (int i = 0; i < component->getNumChildComponents() && editor == nullptr; ++i)
        editor = dynamic_cast<vesk::FullEditor*> (component->getChildComponent (i));

    if (editor == nullptr)
        return false;

    editor->editor.insert (text);
    return true;
}

} // namespace kobu
