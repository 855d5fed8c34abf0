#pragma once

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

    /** Types the text at every selection, in order; each caret ends after its text. */
    void insert (const juce::String& text);

    TextDocument& getDocument() noexcept                    { return document; }

    void paint (juce::Graphics& g) override;

    double lastInsertTime = 0.0;

private:
    void timerCallback() override                           { stopTimer(); }

    TextDocument& document;
    bool inserting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextEditor)
    JUCE_DECLARE_NON_COPYABLE (TextEditor)
};

} // namespace vesk
