#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/components/TextInputData.h"

#include <functional>

namespace kobu
{

//==============================================================================
/**
    The one-line editor that answers a script's Content.showModalTextInput() request.

    It opens inside the component that the request names (the content component gives it),
    at the request's "x", "y", "width" and "height", or as wide as the parent, 20 high and
    centred when the request has no size. Return confirms, escape and the loss of the focus
    cancel; either way the script's callback is queued once with (confirmed, text) and the
    request is marked done, so that it never opens again.

    The editor takes itself off its parent when it finishes and then calls onFinished; its
    owner deletes it later (never inside the editor's own key or focus call).

    Message thread only.
*/
class ScriptTextInputPopup : public juce::TextEditor,
                             private juce::TextEditor::Listener
{
public:
    /** An editor for the request inside the parent; null when the request is already done. */
    static std::unique_ptr<ScriptTextInputPopup> show (TextInputData& request, juce::Component& parent);

    ~ScriptTextInputPopup() override;

    /** Ends the input: queues the callback with the flag and the text, marks the request
        done and takes the editor off its parent. Only the first call does anything.
    */
    void finish (bool confirmed);

    /** Places the editor in its parent again: at the request's area, or centred across the
        parent when the request has none (the owner calls it when the parent was resized).
    */
    void placeInParent();

    /** Takes the editor off its parent without an answer: the request stays open. */
    void dismiss();

    bool isFinished() const noexcept                                { return finished; }

    /** The font of a request: a registered font of "fontName" at "fontSize", else the system
        font of that name and "fontStyle"; without a name the framework's font at 14.
    */
    static juce::Font getFontFor (const TextInputData& request);

    /** Called once, after finish() took the editor off its parent. */
    std::function<void (ScriptTextInputPopup&)> onFinished;

private:
    explicit ScriptTextInputPopup (TextInputData& request);

    void textEditorReturnKeyPressed (juce::TextEditor&) override    { finish (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override    { finish (false); }
    void textEditorFocusLost (juce::TextEditor&) override           { finish (false); }

    TextInputData::Ptr request;
    juce::Rectangle<int> requestedArea;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (ScriptTextInputPopup)
};

} // namespace kobu
