#pragma once

// A dialog on a window of its own, for tests that need the keyboard focus or the framework's
// own file chooser and message boxes, and the look-ups of those modal windows.

#include "multipage/ui/Dialog.h"
#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kobu::multipage::test
{

namespace dialogWindowHelpers
{
    /** A dialog on a window of its own, beside an editor that stands for the rest of the
        program.
    */
    struct FocusWindow
    {
        explicit FocusWindow (const juce::String& children)
            : description (juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [)" + children + R"(]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            window.setSize (900, 700);
            window.addAndMakeVisible (*dialog);
            dialog->setBounds (0, 0, 900, 600);
            window.addAndMakeVisible (elsewhere);
            elsewhere.setBounds (0, 600, 900, 100);
            dialog->refreshCurrentPage();
            window.addToDesktop (0);
            window.setVisible (true);
        }

        ~FocusWindow()
        {
            window.removeFromDesktop();
            dialog.reset();
            state->shutDown();
        }

        /** Gives the component the keyboard focus, as a click would. */
        ::testing::AssertionResult focus (juce::Component& c)      { return kobu::test::giveKeyboardFocus (c); }

        /** Waits until the component holds the focus. Tests in other processes may show windows
            on the same display and take its focus for a moment: the window takes it back, and
            with it the component that had the focus inside it. JUCE asks the display whether
            the window has the keyboard only when it reads a focus event, so that it misses a
            gain when the keyboard went away again before and came back after: the window then
            has the keyboard and nothing in it the focus, and its peer is told of the gain. The
            window asks the display only now and then (see kobu::test::askUntil()).
        */
        ::testing::AssertionResult keeps (juce::Component& c, const std::string& what)
        {
            auto result = kobu::test::askUntil (what, [this]
            {
                if (auto* peer = window.getPeer(); peer != nullptr && ! peer->isFocused())
                    peer->grabFocus();
                else if (peer != nullptr && juce::Component::getCurrentlyFocusedComponent() == nullptr)
                    peer->handleFocusGain();
            },
            [&c] { return c.hasKeyboardFocus (false); });

            if (! result)
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                auto* peer = window.getPeer();
                result << "; the focus is on "
                       << (focused == nullptr ? std::string ("nothing")
                                              : focused == &elsewhere ? std::string ("the editor beside the dialog")
                                                                      : typeid (*focused).name() + std::string (" '") + focused->getName().toStdString() + "'")
                       << ", and the window " << (peer != nullptr && peer->isFocused() ? "has" : "has not") << " the display's keyboard";
            }

            return result;
        }

        ::testing::AssertionResult dialogTakesTheFocus()   { return keeps (*dialog, "the dialog to take the keyboard focus"); }

        template <typename T>
        T& find (const juce::String& id)     { return dynamic_cast<T&> (*dialog->findPageBaseForID (id)); }

        juce::Component window;
        juce::TextEditor elsewhere;
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    /** The first modal component of the type, or null. */
    template <class ComponentType>
    ComponentType* findModal()
    {
        auto* manager = juce::ModalComponentManager::getInstance();

        for (int i = 0; i < manager->getNumModalComponents(); ++i)
            if (auto* c = dynamic_cast<ComponentType*> (manager->getModalComponent (i)))
                return c;

        return nullptr;
    }

    /** The window of the framework's own file chooser, when the chooser opened one. */
    inline juce::FileBrowserComponent* findChooserBrowser()
    {
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (i));

            if (box == nullptr)
                continue;

            std::function<juce::FileBrowserComponent* (juce::Component&)> search = [&] (juce::Component& c) -> juce::FileBrowserComponent*
            {
                if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (&c))
                    return b;

                for (auto* child : c.getChildren())
                    if (auto* b = search (*child))
                        return b;

                return nullptr;
            };

            return search (*box);
        }

        return nullptr;
    }
}

} // namespace kobu::multipage::test
