/*
 * Sends a request for a text either to one replaceable handler or to the name entry window, and
 * returns the answer through a callback. The handler slot is shared by the whole process, so
 * setHandler() affects each later ask().
 */
#include "nodegraph/ui/TextQuestion.h"

#include "ui/widgets/NameEntryWindow.h"

namespace vantra
{

namespace
{
    TextQuestion::Handler& getHandlerSlot()
    {
        static TextQuestion::Handler handler;
        return handler;
    }
} // namespace

void TextQuestion::ask (const juce::String& title, const juce::String& message, const juce::String& proposal, Answer onAnswer,
                        juce::Component* askingComponent)
{
    if (auto& handler = getHandlerSlot())
        handler (title, message, proposal, std::move (onAnswer));
    else
        askWithAlertWindow (title, message, proposal, std::move (onAnswer), askingComponent);
}

void TextQuestion::askWithAlertWindow (const juce::String& title, const juce::String& message,
                                       const juce::String& proposal, Answer onAnswer, juce::Component* askingComponent)
{
    kobu::NameEntryWindow::askForName (title, message, askingComponent, [onAnswer = std::move (onAnswer)] (juce::String text)
    {
        // An empty callback is allowed. The flag comes from the text alone: "Slot" gives true, an
        // empty text false.
        if (onAnswer)
            onAnswer (text.isNotEmpty(), text);
    }, proposal);
}

void TextQuestion::setHandler (Handler newHandler)
{
    getHandlerSlot() = std::move (newHandler);
}

} // namespace vantra
