// The event console starts with the log's last line, follows it in order, is emptied by a
// Clear line, and looks as the reference shows.

#include "multipage/factory/ui/EventLogger.h"
#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

// The steps share one state and one console, and each expected text builds on the messages logged
// before it, so their order matters.
TEST (MultipageEventLogger, StartsWithTheLastLineAndFollowsTheLog)
{
    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List"}]})");
    State::Ptr state (new State (description));

    {
        // The inner scope destroys the logger and then the dialog before shutDown runs on the
        // state they were using.
        Dialog dialog (description, *state);
        state->log (MessageType::ActionEvent, "first, before the console");
        state->log (MessageType::ActionEvent, "second, before the console");

        factory::EventLogger logger (dialog, 400, juce::JSON::parse ("{}"));
        EXPECT_EQ (logger.getHeight(), 200);
        // A line break precedes each message, so even a single line leaves the document starting
        // with "\n".
        EXPECT_EQ (logger.console.document.getAllContent(), "\nsecond, before the console");

        state->log (MessageType::Navigation, "third");
        state->log (MessageType::FileOperation, "fourth");
        EXPECT_EQ (logger.console.document.getAllContent(), "\nsecond, before the console\nthird\nfourth");

        // At scale 1.0 these bounds give a 400 by 120 snapshot, taken while the three messages are
        // still showing.
        logger.setBounds (0, 0, 400, 120);
        EXPECT_TRUE (kobu::test::matchesReferenceImage (logger.createComponentSnapshot (logger.getLocalBounds(), true, 1.0f),
                                                        "event-logger@1x.png"));

        state->log (MessageType::Clear, {});
        EXPECT_EQ (logger.console.document.getAllContent(), "");

        // Clear has already emptied the document, so without new text the menu command's check
        // would pass even if it did nothing.
        logger.console.document.replaceAllContent ("text");
        logger.console.editor.performPopupMenuAction (EventConsole::ConsoleEditor::clearCommand);
        EXPECT_EQ (logger.console.document.getAllContent(), "");
    }

    state->shutDown();
}

} // namespace kobu::multipage::test
