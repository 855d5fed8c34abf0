#pragma once

// A dialog over a description with a runner for scripts in its state's engine, for the tests
// of the script DOM.

#include "multipage/factory/ui/Container.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"

#include <memory>

namespace kobu::multipage::test
{

namespace scriptDomTests
{
    /** A state with a dialog over a description, and a script runner. */
    struct ScriptedDialog
    {
        explicit ScriptedDialog (const juce::String& json)
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            state->eventBroadcaster.addListener (*this, [] (ScriptedDialog& d, MessageType t, const juce::String& text)
            {
                if (t == MessageType::Javascript || t == MessageType::FileOperation)
                    d.lines.add (text);
            });

            dialog->refreshCurrentPage();
        }

        ~ScriptedDialog()
        {
            state->eventBroadcaster.removeListener (*this);
            second.reset();
            dialog.reset();
            state->shutDown();
        }

        /** Runs the statements before the last "; " and gives the value of the expression
            after it as JSON ("undefined" for code that ends with ";"); a script error gives
            "ERROR: " and the message.
        */
        juce::String run (const juce::String& code)
        {
            const juce::ScopedLock sl (state->getJavascriptLock());
            auto& engine = state->createJavascriptEngine();
            auto r = juce::Result::ok();

            // Only statements: no value.
            if (code.trim().endsWithChar (';'))
            {
                r = engine.execute (code);
                return r.failed() ? "ERROR: " + r.getErrorMessage() : juce::String ("undefined");
            }

            if (code.contains ("; "))
                r = engine.execute (code.upToLastOccurrenceOf ("; ", true, false));

            const auto expression = code.fromLastOccurrenceOf ("; ", false, false).trim();
            juce::var value;

            if (r.wasOk() && expression.isNotEmpty())
                value = engine.evaluate (expression, &r);

            return r.failed() ? "ERROR: " + r.getErrorMessage() : juce::JSON::toString (value, true);
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog, second;
        juce::StringArray lines;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedDialog)
    };

    inline const char* const twoPages = R"~({"GlobalState": {"name": "Ann"}, "Children": [
        {"Type": "List", "ID": "page1", "Children": [
            {"Type": "TextInput", "ID": "name", "Text": "Name", "Style": "width: 100px; \"a;b\": x;"},
            {"Type": "Button", "ID": "go", "Text": "Go", "Code": "state.clicks = (state.clicks || 0) + 1; state.self = this.id;"},
            {"Type": "SimpleText", "ID": "label", "Text": "Label"},
            {"Type": "List", "ID": "box", "Children": [{"Type": "SimpleText", "Text": "first"}]}]},
        {"Type": "List", "ID": "page2", "Children": [{"Type": "SimpleText", "ID": "last", "Text": "Last page"}]}]})~";

    inline juce::StringArray childTexts (Dialog& d, const juce::String& id)
    {
        juce::StringArray texts;

        if (auto* box = dynamic_cast<factory::Container*> (d.findPageBaseForID (id)))
            for (auto* child : box->children)
                texts.add (child->infoObject["Type"].toString() + ":" + child->infoObject["Text"].toString());

        return texts;
    }
}

} // namespace kobu::multipage::test
