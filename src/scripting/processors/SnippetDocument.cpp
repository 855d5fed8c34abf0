#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptProcessor::SnippetDocument::SnippetDocument (const juce::Identifier& callbackId, const juce::String& parameterNames)
    : callbackName (callbackId)
{
    parameters.addTokens (parameterNames, " ", "");
    parameters.removeEmptyStrings();

    if (callbackName == juce::Identifier ("onInit"))
        emptyText = " ";
    else
        emptyText = "function " + callbackName.toString() + "(" + parameters.joinIntoString (", ") + ")\n"
                    + "{\n" + "\t\n" + "}\n" + " ";

    addListener (&changeWatcher);
    applyText (emptyText);
}

JavascriptProcessor::SnippetDocument::~SnippetDocument()
{
    removeListener (&changeWatcher);
    notifier.cancelPendingUpdate();

    const juce::SpinLock::ScopedLockType sl (lock);
    pendingText = {};
}

juce::String JavascriptProcessor::SnippetDocument::getCurrentText() const
{
    if (! active.load())
        return emptyText;

    return getStoredText();
}

juce::String JavascriptProcessor::SnippetDocument::getStoredText() const
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (pendingText.isNotEmpty())
        return pendingText;

    if (! documentTextValid)
    {
        documentText = getAllContent();
        documentTextValid = true;
    }

    return documentText;
}

void JavascriptProcessor::SnippetDocument::forgetDocumentText()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    documentTextValid = false;
    documentText = {};
}

namespace
{
    bool isSkippedInComparison (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    /** True when the two UTF-8 texts are equal once their spaces, tabs and line ends are
        taken out, compared in one walk without building the stripped texts (a callback's
        text is compared with its template whenever the callback might run).
    */
    bool equalWithoutSpaces (const char* a, const char* b) noexcept
    {
        for (;;)
        {
            while (isSkippedInComparison (*a))
                ++a;

            while (isSkippedInComparison (*b))
                ++b;

            if (*a != *b)
                return false;

            if (*a == 0)
                return true;

            ++a;
            ++b;
        }
    }
}

bool JavascriptProcessor::SnippetDocument::isEmptyText (const juce::String& text) const
{
    if (text.containsOnly ("\t\n\v\f\r "))
        return true;

    return equalWithoutSpaces (text.toRawUTF8(), emptyText.toRawUTF8());
}

void JavascriptProcessor::SnippetDocument::updateActiveState()
{
    active.store (! isEmptyText (getStoredText()));
}

void JavascriptProcessor::SnippetDocument::replaceContentWithoutUndo (const juce::String& newText)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        notifier.cancelPendingUpdate();
        applyPendingText (newText);
    }
    else
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            // An empty text waits as the template, so that the compile never reads the old one.
            pendingText = newText.isNotEmpty() ? newText : emptyText;
        }

        notifier.triggerAsyncUpdate();
    }

    updateActiveState();
}

void JavascriptProcessor::SnippetDocument::applyText (const juce::String& text)
{
    clearUndoHistory();
    replaceAllContent (text);
    clearUndoHistory();
    setSavePoint();
}

void JavascriptProcessor::SnippetDocument::applyPendingText (const juce::String& text)
{
    // While the document changes, readers on other threads get the text from the pending
    // text (the template for an empty one): they never read the document in the middle of
    // its change.
    const auto readable = text.isNotEmpty() ? text : emptyText;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        pendingText = readable;
    }

    applyText (text);

    const juce::SpinLock::ScopedLockType sl (lock);

    // A newer text set from another thread meanwhile stays pending for the next update.
    if (pendingText == readable)
        pendingText = {};
}

void JavascriptProcessor::SnippetDocument::Notifier::handleAsyncUpdate()
{
    juce::String text;

    {
        const juce::SpinLock::ScopedLockType sl (document.lock);
        text = document.pendingText;
    }

    if (text.isNotEmpty())
        document.applyPendingText (text);
}

} // namespace kobu
