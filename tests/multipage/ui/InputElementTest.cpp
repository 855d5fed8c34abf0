// The button (toggle, radio group, trigger, icon), choice and colour-chooser elements, and the
// image element with its asset and web sources.

#include "multipage/factory/ui/Button.h"
#include "multipage/factory/ui/Choice.h"
#include "multipage/factory/ui/ColourChooser.h"
#include "multipage/factory/ui/Image.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "ui/laf/KobuShapeButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace inputElementTests
{
    /** A dialog whose first page holds the elements, with a second page to move to. */
    struct InputFixture
    {
        // The arguments are JSON fragments pasted into the description: children becomes the
        // content of the first List, and the second List stays empty so that navigate (true) has a
        // page to reach.
        explicit InputFixture (const juce::String& children, const juce::String& globalState = "{}",
                               const juce::String& assets = "[]", bool sandboxed = false)
            : description (juce::JSON::parse (R"({"GlobalState": )" + globalState + R"(, "Assets": )" + assets
                                              + R"(, "Children": [{"Type": "List", "Children": [)" + children
                                              + R"(]}, {"Type": "List"}]})")),
              state (new State (description))
        {
            // The sandbox flag is set before the dialog exists, so the elements that
            // refreshCurrentPage builds find it already in place.
            state->setSandboxed (sandboxed);
            dialog = std::make_unique<Dialog> (description, *state);
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();
        }

        // The dialog was built on a reference to the state, so it is destroyed while the state is
        // still there.
        ~InputFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        /** The n-th element of the type on the page. */
        template <typename T>
        T* nth (int n)
        {
            // n counts down as elements of the type are visited. For n = 1 the first visit
            // compares 1 with 0 and goes on, and the second compares 0 with 0, stores the element
            // and returns true. With too few elements the result stays null.
            T* found = nullptr;
            callRecursive<T> (dialog.get(), [&] (T* e) { return n-- == 0 && (found = e) != nullptr; });
            return found;
        }

        // An empty string means that the page passed its check.
        juce::String checkMessage()   { return dialog->currentPage->check (state->globalState).getErrorMessage(); }
        juce::var value (const char* id) const { return state->getGlobalProperty (id); }

        // Declared before state and dialog because members are initialised in this order and both
        // are built from the description.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    // Two buttons with one ID: their places in the page, 0 and 1, are the values the group stores
    // under "pick".
    const char* const twoRadioButtons = R"({"Type": "Button", "ID": "pick", "Text": "A"}, {"Type": "Button", "ID": "pick", "Text": "B"})";

    // Gives the whole "Assets" array as JSON text, with one entry that elements reach as ${logo}.
    // The data is JUCE's own base64 form, which starts with the byte count and a dot.
    juce::String pngAssetOf (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return "[{\"Type\": 0, \"ID\": \"logo\", \"Data\": \"" + out.getMemoryBlock().toBase64Encoding() + "\"}]";
    }

    // The bare PNG bytes, as a web server sends them, in contrast to the encoded text that an
    // asset holds.
    juce::MemoryBlock pngBytesOf (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }
}

using inputElementTests::InputFixture;

TEST (MultipageButton, ButtonsSharingAnIdFormARadioGroup)
{
    // The stored value decides which button is on when the page is built.
    const struct { const char* stored; bool firstOn, secondOn; } cases[] =
    {
        { R"({"pick": 0})", true, false },
        { R"({"pick": 1})", false, true },
        { R"({"pick": -1})", false, false },
        { "{}", false, false },
    };

    for (const auto& c : cases)
    {
        InputFixture f (inputElementTests::twoRadioButtons, c.stored);
        auto* first = f.nth<factory::Button> (0);
        auto* second = f.nth<factory::Button> (1);
        // Checking the second button is enough: nth (1) finds an element only after it has passed
        // another one of the same type.
        ASSERT_NE (second, nullptr) << c.stored;

        EXPECT_EQ (first->radioGroup.size(), 2);
        // The index in the group equals the stored value that turns the button on, so 1 in the
        // cases above selects this button.
        EXPECT_EQ (second->radioIndex, 1);
        EXPECT_EQ (first->getButton().getToggleState(), c.firstOn) << c.stored;
        EXPECT_EQ (second->getButton().getToggleState(), c.secondOn) << c.stored;
    }

    // The group starts with the first button on, so the click has to change both buttons as well
    // as the stored value.
    InputFixture f (inputElementTests::twoRadioButtons, R"({"pick": 0})");
    auto* first = f.nth<factory::Button> (0);
    auto* second = f.nth<factory::Button> (1);
    // triggerClick only posts the click; nothing has changed until the message loop has dispatched
    // it.
    second->getButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (f.value ("pick"), juce::var (1));
    EXPECT_TRUE (second->getButton().getToggleState());
    EXPECT_FALSE (first->getButton().getToggleState()) << "selecting one turns the other off";
    EXPECT_EQ (f.checkMessage(), "");
}

TEST (MultipageButton, RequiredButtonsAndGroups)
{
    // A lone button is checked for being ticked and a group for having a choice. In the group
    // cases "Required" stands on the first button alone, and the stored index 1, which is the
    // other button, still satisfies it.
    const struct { const char* children; const char* stored; const char* expected; } cases[] =
    {
        { R"({"Type": "Button", "ID": "ok", "Required": true})", "{}", "You need to tick this button" },
        { R"({"Type": "Button", "ID": "ok", "Required": true})", R"({"ok": true})", "" },
        { R"({"Type": "Button", "ID": "ok"})", "{}", "" },
        { R"({"Type": "Button", "ID": "g", "Required": true}, {"Type": "Button", "ID": "g"})", "{}", "You need to select one option" },
        { R"({"Type": "Button", "ID": "g", "Required": true}, {"Type": "Button", "ID": "g"})", R"({"g": 1})", "" },
    };

    for (const auto& c : cases)
    {
        InputFixture f (c.children, c.stored);
        EXPECT_EQ (f.checkMessage(), c.expected) << c.children << " with " << c.stored;
    }

    // A failed check keeps the dialog on its page.
    InputFixture f (R"({"Type": "Button", "ID": "ok", "Required": true})");
    f.dialog->navigate (true);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.state->currentPageIndex, 0);

    f.nth<factory::Button> (0)->getButton().triggerClick();
    kobu::test::dispatchPendingMessages();
    // Without a partner of the same ID the button stores a bool, not an index.
    EXPECT_EQ (f.value ("ok"), juce::var (true));
    f.dialog->navigate (true);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.state->currentPageIndex, 1);
}

TEST (MultipageButton, ATriggerPerformsTheActionOfItsIdAndHoldsNoState)
{
    // The button and the waiting action share the ID "go". That shared ID is the link by which the
    // click finds the action.
    InputFixture f (R"({"Type": "Button", "ID": "go", "ButtonType": "Text", "Text": "Run", "Trigger": true},
                       {"Type": "DummyWait", "ID": "go", "EventTrigger": "OnCall", "NumTodo": 1, "WaitTime": 1})");
    auto* button = f.nth<factory::Button> (0);
    ASSERT_NE (button, nullptr);
    EXPECT_NE (dynamic_cast<juce::TextButton*> (&button->getButton()), nullptr);
    EXPECT_EQ (button->getButton().getButtonText(), "Run");

    // The predicate accepts whatever job it is shown, so a result other than null means that the
    // state holds at least one job.
    auto hasJob = [&] { return f.state->findJob ([] (const State::Job&) { return true; }) != nullptr; };
    EXPECT_FALSE (hasJob()) << "an OnCall action waits for its call";

    button->getButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    // The click leaves true under the ID although the button itself stays untoggled, as the next
    // check shows.
    EXPECT_EQ (f.value ("go"), juce::var (true));
    EXPECT_FALSE (button->getButton().getToggleState()) << "a trigger does not toggle";
    EXPECT_TRUE (hasJob()) << "the click performed the action";
    EXPECT_EQ (f.checkMessage(), "");
}

TEST (MultipageButton, IconButtonsToggleAndFallBackToTheDefaultIcon)
{
    // The triangle's bounds are 10 by 8, and these bounds are what tells it from the default icon
    // further down.
    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 8.0f);
    juce::MemoryOutputStream out;
    triangle.writePathToStream (out);
    const auto encoded = out.getMemoryBlock().toBase64Encoding();

    // An icon can be given as encoded path text or as an asset reference. The others fall back:
    // plain words, a text that announces 99999999 bytes but carries four characters, and an empty
    // string.
    const struct { juce::String icon; bool expectTriangle; } cases[] =
    {
        { encoded, true },
        { "${shape}", true },
        { "not a path", false },
        { "99999999.AAAA", false },
        { {}, false },
    };

    for (const auto& c : cases)
    {
        // The asset's bytes are the encoded path text itself, so that text is encoded a second
        // time for "Data". Reading ${shape} then has to lead to the same icon as the inline text.
        InputFixture f (R"({"Type": "Button", "ID": "i", "ButtonType": "Icon", "Trigger": true, "Icon": ")" + c.icon + "\"}",
                        "{}", R"([{"Type": 3, "ID": "shape", "Data": ")" + juce::MemoryBlock (encoded.toRawUTF8(), encoded.getNumBytesAsUTF8()).toBase64Encoding() + "\"}]");
        auto* shape = dynamic_cast<KobuShapeButton*> (&f.nth<factory::Button> (0)->getButton());
        ASSERT_NE (shape, nullptr) << c.icon;

        const auto expected = c.expectTriangle ? triangle : factory::Button::IconFactory::createDefaultIcon();
        // Paths are compared by their bounds, which suffices to tell which of the two icons was
        // taken.
        EXPECT_EQ (shape->onShape.getBounds(), expected.getBounds()) << c.icon;

        shape->triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (shape->getToggleState()) << "an icon toggles itself, trigger or not";
    }
}

TEST (MultipageChoice, TheValueModeDecidesWhatIsStored)
{
    // "Two" is the second item: index 1, but ID 2, because combo box IDs start at 1 and 0 means no
    // selection. The last case names no mode and behaves like "Text".
    const struct { const char* mode; juce::var nothingSelected; juce::var secondSelected; juce::var stored; int shownIndex; } cases[] =
    {
        { R"("ValueMode": "Index")", -1, 1, 1, 1 },
        { R"("ValueMode": "ID")", 0, 2, 2, 1 },
        { R"("ValueMode": "Text")", "", "Two", "Two", 1 },
        { R"("Text": "Pick")", "", "Two", "Two", 1 },
    };

    for (const auto& c : cases)
    {
        const juce::String element = juce::String (R"({"Type": "Choice", "ID": "c", "Items": ["One", "Two"], )") + c.mode + "}";

        {
            // Nothing is stored here, so the value read below is the one that stands for an empty
            // selection: -1, 0 or an empty text.
            InputFixture f (element);
            auto& box = f.nth<factory::Choice> (0)->getComboBox();
            EXPECT_EQ (box.getNumItems(), 2);
            EXPECT_EQ (f.checkMessage(), "");
            EXPECT_EQ (f.value ("c"), c.nothingSelected) << c.mode;

            // The synchronous notification runs the listeners before the call returns, so the
            // value can be read without dispatching messages.
            box.setSelectedItemIndex (1, juce::sendNotificationSync);
            EXPECT_EQ (f.value ("c"), c.secondSelected) << c.mode;
        }

        // JSON::toString puts quotes round "Two" and leaves numbers bare, so the stored value
        // reaches the dialog with its proper type.
        InputFixture f (element, "{\"c\": " + juce::JSON::toString (c.stored) + "}");
        EXPECT_EQ (f.nth<factory::Choice> (0)->getComboBox().getSelectedItemIndex(), c.shownIndex) << c.mode;
    }

    // The items come as one string with a line break between them instead of an array, and the
    // mode is a name that the element does not know.
    InputFixture f (R"({"Type": "Choice", "ID": "c", "Items": "One\nTwo", "ValueMode": "Colour", "EmptyText": "none"})");
    auto& box = f.nth<factory::Choice> (0)->getComboBox();
    EXPECT_EQ (box.getTextWhenNothingSelected(), "none");
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (f.checkMessage(), "");
    EXPECT_TRUE (f.value ("c").isVoid()) << "an unknown mode stores nothing";
}

TEST (MultipageColourChooser, StoresTheColourAsAnUnsignedNumber)
{
    {
        InputFixture f (R"({"Type": "ColourChooser", "ID": "col", "Tooltip": "ignored"})");
        // The first value arrives through the message loop, so the test waits until the property
        // is no longer void before it reads it.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the first colour to be written", [&] { return ! f.value ("col").isVoid(); }));
        EXPECT_EQ ((juce::int64) f.value ("col"), 0) << "nothing stored shows transparent black";

        auto& selector = f.nth<factory::ColourChooser> (0)->getSelector();
        selector.setCurrentColour (juce::Colours::red, juce::sendNotificationSync);
        // Opaque red is 0xffff0000, which is 4294901760. That is more than a signed 32-bit int
        // holds, hence the comparison in 64 bits.
        EXPECT_EQ ((juce::int64) f.value ("col"), (juce::int64) 4294901760);
        EXPECT_EQ (f.checkMessage(), "");
    }

    // 4278255360 is 0xff00ff00, opaque green, read back from a stored number.
    InputFixture f (R"({"Type": "ColourChooser", "ID": "col"})", R"({"col": 4278255360})");
    EXPECT_EQ (f.nth<factory::ColourChooser> (0)->getSelector().getCurrentColour(), juce::Colour (0xff00ff00));

    // Stored values come from outside: every kind gives some colour.
    const struct { juce::var stored; juce::uint32 argb; } values[] =
    {
        { (juce::int64) 4294901760, 0xffff0000u }, { -1, 0xffffffffu }, { 1.0e308, 0xffffffffu }, { -5.0, 0u },
        { "4278255360", 0xff00ff00u }, { juce::var(), 0u }, { juce::Array<juce::var> { 1 }, 0u },
    };

    // Integers keep their low 32 bits, so -1 becomes 0xffffffff, while doubles are clamped:
    // 1.0e308 ends at the maximum and -5.0 at 0. Text is read as a number; void and arrays give 0.
    for (const auto& v : values)
        EXPECT_EQ (factory::ColourChooser::toARGB (v.stored), v.argb) << juce::JSON::toString (v.stored);
}

TEST (MultipageImage, ShowsAnImageAssetOrNothing)
{
    const struct { const char* source; int width; } cases[] =
    {
        { R"("Source": "${logo}")", 40 },
        { R"("Source": "${missing}")", 0 },
        { R"("Source": "not a picture")", 0 },
        { R"("ID": "plain")", 0 },
    };

    // The 40 by 20 asset is present in all cases, so a width of 0 comes from the source and not
    // from a missing asset. An invalid juce::Image reports 0 as its width.
    for (const auto& c : cases)
    {
        InputFixture f (juce::String (R"({"Type": "Image", )") + c.source + "}", "{}", inputElementTests::pngAssetOf (40, 20));
        auto* image = f.nth<factory::Image> (0);
        ASSERT_NE (image, nullptr) << c.source;
        EXPECT_EQ (image->getImageComponent().getImage().getWidth(), c.width) << c.source;
        // Holds with the 20 px high picture as well as without one.
        EXPECT_EQ (image->getHeight(), 100) << "the element is 100 px high";
        EXPECT_EQ (f.checkMessage(), "");
    }
}

TEST (MultipageImage, WebImagesAreDownloadedOnceWhileAnImageComponentLives)
{
    kobu::test::LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serve ("/pic.png", inputElementTests::pngBytesOf (30, 10));
    const auto element = R"({"Type": "Image", "Source": ")" + server.getAddress ("/pic.png") + "\"}";

    // Kept in a unique_ptr so that the test can end this dialog, and its image component with it,
    // at a chosen point.
    auto first = std::make_unique<InputFixture> (element);
    auto& shown = first->nth<factory::Image> (0)->getImageComponent();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the picture to arrive", [&] { return shown.getImage().isValid(); }));
    EXPECT_EQ (shown.getImage().getWidth(), 30);

    {
        // The width is read without running the message loop first, so a cached picture has to be
        // there as soon as the page is built.
        InputFixture second (element);
        EXPECT_EQ (second.nth<factory::Image> (0)->getImageComponent().getImage().getWidth(), 30) << "taken from the cache";
        EXPECT_EQ (server.getRequestCount ("/pic.png"), 1);
    }

    // With this the last image component is gone. The request count going from 1 to 2 at the end
    // shows that the cached picture went with it.
    first.reset();

    {
        InputFixture sandboxed (element, "{}", "[]", true);
        // Gives a download time to start; otherwise the unchanged count would prove nothing.
        kobu::test::runMessageLoopFor (50);
        EXPECT_FALSE (sandboxed.nth<factory::Image> (0)->getImageComponent().isLoading());
        EXPECT_EQ (server.getRequestCount ("/pic.png"), 1) << "a sandboxed dialog downloads nothing";
    }

    InputFixture again (element);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the second download", [&] { return server.getRequestCount ("/pic.png") == 2; }));
}

} // namespace kobu::multipage::test
