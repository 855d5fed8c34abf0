#pragma once

#include "markdown/ui/codeeditor/Autocomplete.h"
#include "markdown/ui/codeeditor/TextDocument.h"

namespace vesk
{

/** The code editor: types at every caret of its document, with the code document's undo
    manager as the only history.

    This is the editing core; painting shows the rows and carets plainly.
*/
class TextEditor : public juce::Component,
                   private juce::Timer
{
public:
    explicit TextEditor (TextDocument& documentToUse);
    ~TextEditor() override;

    using ParameterList = juce::Array<Autocomplete::ParameterSelection::Ptr>;

    /** One change of the placeholder list, in the code document's undo history. */
    struct Action : public juce::UndoableAction
    {
        Action (TextEditor& e, const ParameterList& previous, const ParameterList& next,
                Autocomplete::ParameterSelection::Ptr previousCurrentToUse, Autocomplete::ParameterSelection::Ptr nextCurrentToUse);

        bool perform() override;
        bool undo() override;

        juce::WeakReference<TextEditor> editor;
        ParameterList previousParameters, nextParameters;
        Autocomplete::ParameterSelection::Ptr previousCurrent, nextCurrent;
    };

    /** Types the text at every selection, in order; each caret ends after its text. */
    void insert (const juce::String& text);

    void setParameterSelections (const ParameterList& list, Autocomplete::ParameterSelection::Ptr current, bool undoable);
    void clearParameterSelections()                         { setParameterSelections ({}, nullptr, true); }

    /** Opens a completion popup that will replace the span. */
    void showAutocomplete (const TextSpan& spanToComplete);

    /** Closes the popup and inserts the accepted text (none for an empty text) in place of
        the completed word; each range of the text becomes a placeholder. A deferred close
        runs after the current event, and not at all once the editor is gone.
    */
    void closeAutocomplete (bool deferred, const juce::String& text, const juce::Array<juce::Range<int>>& ranges);

    std::unique_ptr<Autocomplete> completionPopup;
    TextSpan completionSpan;
    ParameterList parameters;
    Autocomplete::ParameterSelection::Ptr currentParameter;
    juce::CodeDocument::Position completionEndPosition;

    TextDocument& getDocument() noexcept                    { return document; }

    void paint (juce::Graphics& g) override;

    double lastInsertTime = 0.0;

private:
    void timerCallback() override                           { stopTimer(); }
    void completeNow (const juce::String& text, const juce::Array<juce::Range<int>>& ranges);

    TextDocument& document;
    bool inserting = false;
    bool completing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextEditor)
    JUCE_DECLARE_NON_COPYABLE (TextEditor)
};

} // namespace vesk
