#pragma once

#include "scripting/processors/JavascriptProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** The code of one script callback.

    A new document holds the callback's template: " " for "onInit", and for every other
    callback its empty function ("function onNoteOn()\n{\n\t\n}\n" followed by " "), with the
    blank-separated parameter names joined by ", ". A document whose text is the template (or
    only whitespace) is inactive: the compile skips it.

    The text is read on the scripting thread while the message thread may edit it, so every
    read goes through the document's spin lock; a text set from another thread waits as the
    pending text and replaces the document on the message thread.
*/
class JavascriptProcessor::SnippetDocument : public juce::CodeDocument
{
public:
    SnippetDocument (const juce::Identifier& callbackId, const juce::String& parameterNames = {});
    ~SnippetDocument();

    const juce::Identifier& getCallbackName() const noexcept     { return callbackName; }
    const juce::StringArray& getParameterNames() const noexcept  { return parameters; }
    int getNumArgs() const noexcept                             { return parameters.size(); }

    /** The template text that counts as no code. */
    const juce::String& getEmptyText() const noexcept           { return emptyText; }

    /** The text the compile reads: the pending text, else the document, when the callback is
        active; the template otherwise. Any thread.
    */
    juce::String getCurrentText() const;

    /** Decides from the current text whether the callback has code of its own. */
    void updateActiveState();
    bool isActive() const noexcept                              { return active.load(); }

    /** Replaces the whole text without an undo step. On the message thread the document
        changes at once; on any other thread the text waits as the pending text (which the
        compile already reads) and the document follows on the message thread.
    */
    void replaceContentWithoutUndo (const juce::String& newText);

    /** True when the text has no characters but whitespace, or differs from the template only
        in whitespace.
    */
    bool isEmptyText (const juce::String& text) const;

private:
    struct Notifier : public juce::AsyncUpdater
    {
        explicit Notifier (SnippetDocument& d) : document (d) {}
        void handleAsyncUpdate() override;
        SnippetDocument& document;
    };

    /** Forgets the document's text read last whenever the document changes (by any edit,
        undo or replacement), so that a read never returns an older text.
    */
    struct ChangeWatcher : public juce::CodeDocument::Listener
    {
        explicit ChangeWatcher (SnippetDocument& d) : document (d) {}
        void codeDocumentTextInserted (const juce::String&, int) override   { document.forgetDocumentText(); }
        void codeDocumentTextDeleted (int, int) override                    { document.forgetDocumentText(); }
        SnippetDocument& document;
    };

    void forgetDocumentText();
    void applyText (const juce::String& text);

    /** The pending text, else the document, whatever the active state. */
    juce::String getStoredText() const;

    /** Changes the document on the message thread while the text is readable as pending. */
    void applyPendingText (const juce::String& text);

    juce::Identifier callbackName;
    juce::StringArray parameters;
    juce::String emptyText;
    juce::String pendingText;
    mutable juce::String documentText;         // the document's whole text, read once per change
    mutable bool documentTextValid = false;
    mutable juce::SpinLock lock;
    std::atomic<bool> active { false };
    Notifier notifier { *this };
    ChangeWatcher changeWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE (SnippetDocument)
};

} // namespace kobu
