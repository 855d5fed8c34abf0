#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "ui/widgets/JavascriptTokeniser.h"

#include <functional>
#include <memory>

namespace kobu
{

/** A small code editor that shows a value as JSON text, lets the user edit it and applies the
    edited value when the user presses F5 or clicks "Apply".

    Its callers (the debug views of script values, broadcasters and node data) open it in a
    floating-tile popup on a value and set applyCallback to receive the parsed edit; without a
    callback the editor only shows the text. Text that does not parse shows "JSON Parser
    Error" with the parser's message in a message box, and the callback gets nothing. A change
    made later than a second after the editor opened shows "Press F5 or Apply to apply the
    changes" in the hint line. With closeAfterApply, a successful apply closes the popup that
    holds the editor 200 ms later.

    Message thread only.
*/
class JSONEditor : public juce::Component,
                   public juce::Button::Listener,
                   public juce::CodeDocument::Listener
{
public:
    using ParseFunction = std::function<juce::Result (const juce::String& text, juce::var& result)>;
    using ApplyCallback = std::function<void (const juce::var& value)>;

    static constexpr int defaultWidth = 500;
    static constexpr int defaultHeight = 500;

    /** The text is the value as JSON over several lines with at most 8 decimal places. */
    explicit JSONEditor (const juce::var& value);
    ~JSONEditor() override;

    /** The text in the editor. */
    juce::String getText() const                                    { return codeDocument.getAllContent(); }

    /** Parses the text and hands the value to the callback (see the class comment). */
    void executeCallback();

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    juce::CodeDocument& getDocument() noexcept                      { return codeDocument; }
    juce::CodeEditorComponent& getCodeEditor() noexcept             { return *codeEditor; }
    juce::Label& getHintLabel() noexcept                            { return *hintLabel; }
    juce::TextButton& getApplyButton() noexcept                     { return *applyButton; }
    juce::Component& getResizer() noexcept                          { return *resizer; }

    ParseFunction parseFunction;
    ApplyCallback applyCallback;
    bool closeAfterApply = false;

private:
    void showChangeHint();

    juce::uint32 creationTime;
    juce::ComponentBoundsConstrainer constrainer;
    juce::CodeDocument codeDocument;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    std::unique_ptr<JavascriptTokeniser> tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> codeEditor;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<juce::TextButton> applyButton;

    JUCE_DECLARE_NON_COPYABLE (JSONEditor)
};

} // namespace kobu
