#include "nodegraph/ui/TextQuestion.h"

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

void TextQuestion::ask (const juce::String& title, const juce::String& message, const juce::String& proposal, Answer onAnswer)
{
    if (auto& handler = getHandlerSlot())
        handler (title, message, proposal, std::move (onAnswer));
    else
        askWithAlertWindow (title, message, proposal, std::move (onAnswer));
}

void TextQuestion::askWithAlertWindow (const juce::String& title, const juce::String& message,
                                       const juce::String& proposal, Answer onAnswer)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon);
    window->addTextEditor ("answer", proposal, title);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::AlertWindow> safe (window);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, onAnswer] (int result)
    {
        const auto text = safe != nullptr ? safe->getTextEditorContents ("answer") : juce::String();
        onAnswer (result == 1, result == 1 ? text : juce::String());
    }), true);
}

void TextQuestion::setHandler (Handler newHandler)
{
    getHandlerSlot() = std::move (newHandler);
}

} // namespace vantra
