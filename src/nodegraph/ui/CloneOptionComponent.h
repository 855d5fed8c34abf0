#pragma once

#include "ui/laf/KobuShapeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantra
{

class NodeBase;

/** The toolbar that the graph editor shows on a clone container in place of the parameter
    toolbar: three icon buttons, top to bottom "duplicate" (rebuild the row from a chosen
    number of copies of the first clone), "hide" (switch "ShowClones") and "delete" (remove
    every clone but the first).

    "duplicate" asks for the number first (asynchronously: the answer comes later on the
    message thread) and changes nothing when the question is cancelled; an answer keeps the
    first clone and adds copies of it until the row holds the number (at most 128, at least 1),
    each copy with new ids and its inner connections pointing to its own nodes. The edits hold
    the write side of the holder's network lock, so processing skips the network meanwhile;
    the removed clones' nodes are dropped from the network later, on the message thread. The
    additions have undo steps, the removal none.

    The buttons are the graph's shape buttons with their icons from this toolbar: "hide" toggles
    itself and is drawn in the on colour while the clones are shown.

    It holds the container by weak reference; clicks after it is gone do nothing.
*/
class CloneOptionComponent : public juce::Component,
                             public kobu::PathFactory,
                             public juce::Button::Listener
{
public:
    static constexpr int maxClones = 128;

    /** Asks for the number of clones: calls onAnswer (true, text) for an answer, (false, {})
        for a cancelled question, later or at once, on the message thread.
    */
    using Question = std::function<void (const juce::String& kind, const juce::String& message,
                                          std::function<void (bool answered, juce::String text)> onAnswer)>;

    explicit CloneOptionComponent (NodeBase* cloneContainer);
    ~CloneOptionComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;

    /** The icon of a button ("hide", "duplicate", "delete"). */
    juce::Path createPath (const juce::String& name) const override;

    /** Replaces the question (by default an alert window with a text field, shown without a
        modal loop); an empty function goes back to the default.
    */
    static void setQuestion (Question newQuestion);

    /** Rebuilds the container from its first clone: numClones (1 ... 128) clones in all. */
    static void duplicateFirstClone (NodeBase& cloneContainer, int numClones);

    /** Removes every clone but the first, and "DisplayedClones". */
    static void deleteCopies (NodeBase& cloneContainer);

    juce::ShapeButton& getButton (const juce::String& name);

private:
    void askForNumberOfClones();

    juce::WeakReference<NodeBase> node;
    kobu::KobuShapeButton hideButton, duplicateButton, deleteButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CloneOptionComponent)
    JUCE_DECLARE_NON_COPYABLE (CloneOptionComponent)
};

} // namespace vantra
