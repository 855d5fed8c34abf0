#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** What a clone container shows in place of the clones it hides: a stack of ghost boxes, the
    number of hidden clones ("+7") and the range of the shown ones ("[1-3,5]", the
    container's "DisplayedClones").

    A click asks for a new range and stores the answer as "DisplayedClones" with the node's
    undo manager; cancelling the question leaves the range as it was.

    Message thread only. It holds the container weakly.
*/
class DuplicateComponent : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    DuplicateComponent (NodeBase* cloneContainer, int numHiddenClones);
    ~DuplicateComponent() override;

    /** Draws one ghost box; the alpha is clamped into 0 ... 1. */
    static void drawGhostBox (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float alpha);

    /** The tops, widths and alphas of the ghost boxes that paint() draws, as rectangles whose
        alpha is kept in a second array (for a component of that size).
    */
    static void getGhostBoxes (juce::Point<int> size, int numHidden, juce::Array<juce::Rectangle<float>>& boxes,
                               juce::Array<float>& alphas);

    /** "[" + "DisplayedClones" + "]". */
    juce::String getRangeText() const;

    /** "+" + the number of hidden clones. */
    juce::String getCountText() const                       { return "+" + juce::String (numHidden); }

    /** Stores an answer of the range question in the container (null: nothing): a cancelled
        question changes nothing.
    */
    static void applyRange (NodeBase* cloneContainer, bool answered, const juce::String& range);

    /** Asks for a new range (what a click does); the answer goes to the container even when
        this display has been rebuilt meanwhile.
    */
    void askForRange();

    /** The message of the range question. */
    juce::String getQuestionMessage() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<NodeBase> node;
    const int numHidden;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DuplicateComponent)
    JUCE_DECLARE_NON_COPYABLE (DuplicateComponent)
};

} // namespace vantra
