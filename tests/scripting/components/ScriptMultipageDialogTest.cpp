// The script multi-page dialog: its properties, the element tree it collects (indices, copies,
// bound "Callback" functions), the binding modes, the calls it posts to open dialogs, its
// shown / hidden messages, the state it keeps and the monolith it writes without a shown dialog.

#include "ComponentTestHelpers.h"

#include "resources/zstd/ZCompressor.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

using ScriptMultipageDialog = ScriptingApi::Content::ScriptMultipageDialog;

/** Records what the component asks of an open dialog. */
struct RecordingDialogHost : public ScriptMultipageDialog::DialogHost
{
    // The suffix is added only when submit is set, so "navigate 1" and "navigate 1 submit" tell
    // apart a host that merely changes the page from the one that also submits it.
    void navigateTo (int page, bool submit) override                          { calls.add ("navigate " + juce::String (page) + (submit ? " submit" : "")); }
    void elementPropertyChanged (const juce::var& e, const juce::Identifier& p) override { calls.add ("property " + e["ID"].toString() + " " + p.toString()); }
    void elementValueChanged (const juce::var& e) override                     { calls.add ("value " + e["ID"].toString()); }
    // The state argument is ignored. The values are written as JSON on one line (the true
    // argument), which keeps each call a single entry and lets a test compare it as text.
    void showModalPage (int index, const juce::var&, const juce::var& v) override { calls.add ("modal " + juce::String (index) + " " + juce::JSON::toString (v, true)); }

    // One entry for each call in the order of arrival, so joining them with "|" checks order,
    // content and number in one comparison.
    juce::StringArray calls;
};

/** The description frame of a monolith: its header checked, the frame expanded and parsed;
    the assets' part must be empty and end the bytes.
*/
inline juce::var readMonolithDescription (const juce::MemoryBlock& bytes)
{
    // The stream refers to the bytes without copying them (false), so the block must outlive it.
    juce::MemoryInputStream in (bytes, false);

    // Each readInt moves the stream on by four bytes, so the six values have to be read in this
    // order for the 64-bit size to be found behind them. A mismatch is recorded but doesn't stop
    // the reading.
    for (const auto expected : { 9133, 1, 0, 0, 9134, 9124 })
        EXPECT_EQ (in.readInt(), expected);

    const auto size = in.readInt64();
    juce::MemoryBlock frame, content;

    // The size comes out of the data itself, so it is checked before a block of that size is
    // allocated and read.
    if (size <= 0 || size > (juce::int64) bytes.getSize())
    {
        // ADD_FAILURE and a void result instead of an ASSERT, because a fatal GoogleTest assertion
        // needs a function that returns void.
        ADD_FAILURE() << "a description frame of " << size << " bytes";
        return {};
    }

    in.readIntoMemoryBlock (frame, (ssize_t) size);
    // The three closing values stand directly behind one another: any byte of asset data between
    // them would shift the reads and fail here or at isExhausted.
    EXPECT_EQ (in.readInt(), 9125);
    EXPECT_EQ (in.readInt(), 9126);
    EXPECT_EQ (in.readInt(), 9132);
    EXPECT_TRUE (in.isExhausted());

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    // JSON::parse gives a void value for text that it can't read, so after a failed expansion the
    // caller's checks of the description fail too, instead of crashing.
    EXPECT_TRUE (compressor.expand (frame, content).wasOk());
    return juce::JSON::parse (content.toString());
}

// Every test starts from makeDialog, which leaves the dialog in the script variable D. The tests
// then drive it from the script through run and eval, and compare with what the C++ object
// reports.
class ScriptMultipageDialogTest : public ContentTest
{
protected:
    // Compiles an onInit that adds the dialog first and then runs the given statements, so these
    // can use D. The pointer isn't owned by the caller and is null if no dialog was made, which is
    // why the tests assert it before use.
    ScriptMultipageDialog* makeDialog (const juce::String& statements = {})
    {
        runInit ("const var D = Content.addMultipageDialog(\"D\", 0, 0);\n" + statements);
        return dynamic_cast<ScriptMultipageDialog*> (component ("D"));
    }
};

TEST_F (ScriptMultipageDialogTest, ANewDialogHasItsDefaultsAndTheFactorysNames)
{
    auto* d = makeDialog();
    ASSERT_NE (d, nullptr);

    struct Expected { const char* id; juce::var value; };

    // The colours are given as 64-bit integers because a value such as 0xffffffff doesn't fit into
    // a signed 32-bit int and would otherwise become negative.
    const Expected expected[] = {
        { "width", 600 }, { "height", 500 }, { "Font", "Default" }, { "FontSize", 16.0 }, { "EnableConsoleOutput", false },
        { "DialogWidth", 500 }, { "DialogHeight", 400 }, { "UseViewport", true }, { "StyleSheet", "Dark" },
        { "ConfirmClose", false }, { "saveInPreset", false }, { "textColour", (juce::int64) 0xffffffff },
        { "bgColour", (juce::int64) 0x88111111 }, { "itemColour", (juce::int64) 0xff90ffb1 },
    };

    // Both sides are compared as text, so one table can hold numbers, switches and names.
    for (const auto& e : expected)
        EXPECT_EQ (d->getPropertyValue (e.id).toString(), e.value.toString()) << e.id;

    EXPECT_EQ (eval ("D.types.TextInput").toString(), "TextInput");
    EXPECT_EQ (eval ("D.ids.Text").toString(), "Text");
    EXPECT_TRUE (eval ("D.getValue()").isVoid()) << "the dialog has no value";
    EXPECT_EQ (d->getOptionsForProperty ("StyleSheet").joinIntoString ("|"), "None|Property Editor|RawHTML|Dark|Bright|ModalPopup");
}

TEST_F (ScriptMultipageDialogTest, TheTypesConstantListsTheElementTypesInRegistrationOrder)
{
    ASSERT_NE (makeDialog(), nullptr);

    const juce::StringArray expected { "Branch", "FileSelector", "Choice", "ColourChooser", "Column", "Spacer", "Image",
                                       "HtmlElement", "List", "SimpleText", "MarkdownText", "Placeholder", "Button",
                                       "TextInput", "Skip", "Launch", "DummyWait", "LambdaTask", "DownloadTask",
                                       "UnzipTask", "CommandLineTask", "MavoDecoder", "AppDataFileWriter",
                                       "RelativeFileLoader", "HttpRequest", "CodeEditor", "FileAction", "ProjectInfo",
                                       "PluginDirectories", "PersistentSettings", "CopyAsset", "CopySiblingFile",
                                       "OperatingSystem", "EventLogger", "FileLogger", "JavascriptFunction", "Table",
                                       "TagList", "DirectoryScanner", "ClipboardLoader", "CoallascatedTask" };

    // The variable keeps a reference to the object, so the raw pointer taken from it in the next
    // step stays valid while the loop runs.
    const auto types = eval ("D.types");
    auto* obj = types.getDynamicObject();
    ASSERT_NE (obj, nullptr);

    juce::StringArray keys;

    // A DynamicObject lists its properties in the order in which they were set, so the keys also
    // show the order of registration.
    for (const auto& p : obj->getProperties())
    {
        keys.add (p.name.toString());
        EXPECT_EQ (p.value.toString(), p.name.toString()) << "every type name maps to itself";
    }

    EXPECT_EQ (keys.joinIntoString (" "), expected.joinIntoString (" "));
}

TEST_F (ScriptMultipageDialogTest, PagesAndElementsGetIndicesInTheOrderTheyAreAdded)
{
    auto* d = makeDialog ("var first = D.addPage();\nvar modal = D.addModalPage();\n"
                          "var input = D.add(first, D.types.TextInput, { \"ID\": \"name\", \"Text\": \"Name\" });");
    ASSERT_NE (d, nullptr);

    // Pages, modal pages and elements share one count: the two pages take 0 and 1, so the text
    // input gets 2, although it is the first child of its page.
    EXPECT_EQ ((int) eval ("first"), 0);
    EXPECT_EQ ((int) eval ("modal"), 1);
    EXPECT_EQ ((int) eval ("input"), 2);

    const auto page = d->getPages()[0];
    ASSERT_EQ (page["Children"].size(), 1);
    EXPECT_EQ (page["Children"][0]["Type"].toString(), "TextInput");
    EXPECT_EQ (page["Children"][0]["ID"].toString(), "name");

    struct Refused { const char* parent; const char* properties; };

    // Indices 0 to 2 are in use at this point, so 5 and -1 name no parent. The other two rows have
    // a valid parent, but a text and an array are not accepted as the properties object.
    const Refused refused[] = {
        { "5", "{}" }, { "-1", "{}" }, { "0", "\"text\"" }, { "0", "[1, 2]" },
    };

    for (const auto& r : refused)
        EXPECT_EQ ((int) eval ("D.add(" + juce::String (r.parent) + ", \"SimpleText\", " + r.properties + ")"), -1)
            << r.parent << " " << r.properties;

    // A refused call returns -1 and adds nothing: the two pages and the text input are still the
    // only entries.
    EXPECT_EQ (d->getElements().size(), 3);

    // The given object is copied: changing it later changes nothing in the tree.
    ASSERT_TRUE (run ("var p = { \"Text\": \"a\" }; D.add(0, \"SimpleText\", p); p.Text = \"b\";").wasOk());
    // The copy is child 1, since the text input is child 0 of the same page.
    EXPECT_EQ (d->getPages()[0]["Children"][1]["Text"].toString(), "a");

    // A reset keeps the modal pages and starts the indices again.
    ASSERT_TRUE (run ("D.resetDialog();").wasOk());
    EXPECT_EQ (d->getPages().size(), 0);
    EXPECT_EQ (d->getModalPages().size(), 1);
    EXPECT_TRUE (d->getBoundCallbacks().empty());
    EXPECT_EQ ((int) eval ("D.addPage()"), 0);
}

TEST_F (ScriptMultipageDialogTest, CallbacksAreBoundByNameWithTheirDispatchMode)
{
    auto* d = makeDialog ("function onName(id, value) {}\n"
                          "var page = D.addPage();\n"
                          "D.add(page, D.types.TextInput, { \"ID\": \"name\", \"Callback\": onName });");
    ASSERT_NE (d, nullptr);

    const auto element = d->getPages()[0]["Children"][0];
    // The function itself doesn't stay in the tree. "Callback" is replaced by a "Code" text that
    // names the function, onName, and not the element's ID, name.
    EXPECT_FALSE (element.hasProperty ("Callback"));
    EXPECT_EQ (element["Code"].toString(), "{BIND::onName}");

    struct ModeCase { const char* notification; int mode; };

    // The switch and the numbers lead to the same modes: false and 912 both queue, true and 911
    // both run synchronously, and 913 is the one way here to the high-priority mode.
    const ModeCase modes[] = {
        { "false", ScriptMultipageDialog::queued }, { "true", ScriptMultipageDialog::synchronous },
        { "911", ScriptMultipageDialog::synchronous }, { "912", ScriptMultipageDialog::queued },
        { "913", ScriptMultipageDialog::synchronousHighPriority },
    };

    for (const auto& m : modes)
    {
        EXPECT_EQ (eval ("D.bindCallback(\"x\", onName, " + juce::String (m.notification) + ")").toString(), "{BIND::x}");
        // The newest binding has to be the last entry, while onName, bound earlier by D.add, stays
        // at the front, where the checks after the loop look for it.
        EXPECT_EQ (d->getBoundCallbacks().back().mode, m.mode) << m.notification;
    }

    EXPECT_EQ (d->getBoundCallbacks().front().id, "onName");
    EXPECT_EQ (d->getBoundCallbacks().front().mode, ScriptMultipageDialog::queued) << "an element's callback is queued";
}

TEST_F (ScriptMultipageDialogTest, CallsOnAnOpenDialogArePostedToItsHosts)
{
    auto* d = makeDialog ("var page = D.addPage();\nvar modal = D.addModalPage();\n"
                          "var input = D.add(page, D.types.TextInput, { \"ID\": \"name\" });");
    ASSERT_NE (d, nullptr);

    // The order in which the two hosts are added matters: the one added first is expected to
    // receive the submit.
    RecordingDialogHost first, second;
    d->addDialogHost (first);
    d->addDialogHost (second);

    // Six calls, of which four reach the hosts. Page is index 0 and not modal, so its
    // showModalPage is dropped, and no element has the index 9, so the last call changes nothing.
    ASSERT_TRUE (run ("D.navigate(1, true); D.setElementProperty(input, \"Text\", \"Name\");\n"
                      "D.setElementValue(input, \"Ann\"); D.showModalPage(page, {}, function() {});\n"
                      "D.showModalPage(modal, { \"a\": 1 }, function() {}); D.setElementProperty(9, \"Text\", 1);").wasOk());

    EXPECT_TRUE (first.calls.isEmpty()) << "nothing runs before the message thread does";
    EXPECT_EQ (d->getCurrentPageIndex(), 1) << "the page index is set at once";
    EXPECT_EQ (eval ("D.getState().name").toString(), "Ann") << "the value is written at once";
    EXPECT_EQ (d->getPages()[0]["Children"][0]["Text"].toString(), "Name");
    EXPECT_EQ (eval ("D.getElementProperty(input, \"Text\")").toString(), "Name") << "the property reads back";
    // Reading a property of an unknown element gives a void value.
    EXPECT_TRUE (eval ("D.getElementProperty(9, \"Text\")").isVoid());

    dispatchPendingMessages();

    // Only the first host leaves the page forward; a normal page is no modal page.
    EXPECT_EQ (first.calls.joinIntoString ("|"), "navigate 1 submit|property name Text|value name|modal 1 {\"a\": 1}");
    EXPECT_EQ (second.calls.joinIntoString ("|"), "navigate 1|property name Text|value name|modal 1 {\"a\": 1}");

    // The second host has four entries by now. The navigation to page 0 comes after its removal,
    // so the number must stay at four.
    d->removeDialogHost (second);
    ASSERT_TRUE (run ("D.navigate(0, false);").wasOk());
    dispatchPendingMessages();
    EXPECT_EQ (second.calls.size(), 4);
}

TEST_F (ScriptMultipageDialogTest, ShowAndCancelSetVisibleThroughTheMessageThread)
{
    auto* d = makeDialog();
    ASSERT_NE (d, nullptr);

    // This variable keeps the first state object alive to the end of the test. A new state
    // therefore can't be given the same address, which makes the comparison of pointers after
    // show(true) meaningful.
    const auto stateBefore = d->getState();
    EXPECT_EQ (d->getState().getDynamicObject(), stateBefore.getDynamicObject()) << "the state's object itself";

    struct Step { const char* code; bool visible; ScriptMultipageDialog::BackdropMessage last; };

    // The steps run one after another on the same dialog. The second cancel finds it already
    // hidden and must change nothing, and the last step shows it through the property instead of
    // show.
    const Step steps[] = {
        { "D.show(false);", true, ScriptMultipageDialog::BackdropMessage::show },
        { "D.cancel();", false, ScriptMultipageDialog::BackdropMessage::close },
        { "D.cancel();", false, ScriptMultipageDialog::BackdropMessage::close },
        { "D.set(\"visible\", true);", true, ScriptMultipageDialog::BackdropMessage::show },
    };

    for (const auto& s : steps)
    {
        ASSERT_TRUE (run (s.code).wasOk()) << s.code;
        // "visible" changes by way of the message thread, so the messages have to run before the
        // property is read.
        dispatchPendingMessages();
        EXPECT_EQ ((bool) d->getPropertyValue ("visible"), s.visible) << s.code;
        EXPECT_EQ (d->getLastMessage(), s.last) << s.code;
    }

    ASSERT_TRUE (run ("D.show(true);").wasOk());
    EXPECT_NE (d->getState().getDynamicObject(), stateBefore.getDynamicObject()) << "show (true) starts with an empty state";
}

TEST_F (ScriptMultipageDialogTest, SettingVisibleShowsTheDialogAlsoRightAfterACancelOfTheShownOne)
{
    auto* d = makeDialog();
    ASSERT_NE (d, nullptr);
    // Clears what the compile has posted, so the message read next is the settled one of a new
    // dialog.
    dispatchPendingMessages();
    EXPECT_EQ (d->getLastMessage(), ScriptMultipageDialog::BackdropMessage::close) << "a new dialog waits to be shown";

    ASSERT_TRUE (run ("D.show(false);").wasOk());
    dispatchPendingMessages();
    ASSERT_TRUE ((bool) d->getPropertyValue ("visible"));

    // The close is still on its way to the message thread when "visible" is set again: the
    // script's last word is that the dialog shows.
    ASSERT_TRUE (run ("D.cancel();\nD.set(\"visible\", true);").wasOk());
    // Read before any message is dispatched: setting the property has already replaced the close
    // by a show.
    EXPECT_EQ (d->getLastMessage(), ScriptMultipageDialog::BackdropMessage::show);

    // Now the late close is delivered too. It must not hide the dialog, or the script's later
    // statement would be undone by its earlier one.
    dispatchPendingMessages();
    EXPECT_TRUE ((bool) d->getPropertyValue ("visible"));
    EXPECT_EQ (d->getLastMessage(), ScriptMultipageDialog::BackdropMessage::show);
}

// The dialog is written as a monolith whether or not it is shown: into a text, or into a file
// that an existing file is replaced by; a write that fails is a script error.
TEST_F (ScriptMultipageDialogTest, AHiddenDialogIsWrittenAsAMonolithToATextOrAFile)
{
    TemporaryFolder folder;
    const auto target = folder.getChildFile ("Setup.dat");
    // The target exists before the export. If any of this text were left in it, the comparison of
    // the file's bytes with the text export would fail.
    ASSERT_TRUE (target.replaceWithText ("an older file, longer than nothing"));

    // The second path lies in a folder that is never created, so a write to it has to fail. The
    // width of 640 differs from the default of 500 and so proves that the description carries the
    // changed property.
    auto* d = makeDialog ("D.set(\"DialogWidth\", 640);\n"
                          "const var page = D.addPage();\n"
                          "D.add(page, D.types.TextInput, { \"ID\": \"name\", \"Text\": \"Name\" });\n"
                          "const var target = FileSystem.fromAbsolutePath(\"" + target.getFullPathName() + "\");\n"
                          "const var unwritable = FileSystem.fromAbsolutePath(\"" + folder.getChildFile ("missing/folder/Setup.dat").getFullPathName() + "\");\n");
    ASSERT_NE (d, nullptr);
    ASSERT_FALSE (d->getOrCreateStateLink()->isShown()) << "no interface shows the dialog";

    // In the description a page is an element of type List and the elements added to it are its
    // children, so the text input is found two levels down.
    const auto expectTheDialog = [] (const juce::var& description)
    {
        EXPECT_EQ (description["Children"][0]["Type"].toString(), "List");
        EXPECT_EQ (description["Children"][0]["Children"][0]["ID"].toString(), "name");
        EXPECT_EQ ((int) description["LayoutData"]["DialogWidth"], 640);
        EXPECT_EQ (description["Properties"]["ProjectName"].toString(), "Quillmere");
    };

    // As text: the Base64 form of the bytes, their count before the point.
    const auto text = eval ("D.exportAsMonolith(0)").toString();
    ASSERT_TRUE (text.upToFirstOccurrenceOf (".", false, false).getIntValue() > 0) << text;
    juce::MemoryBlock bytes;
    // This is the text format of juce::MemoryBlock, not standard Base64: it starts with the byte
    // count and uses an alphabet of its own, so fromBase64Encoding has to read it.
    ASSERT_TRUE (bytes.fromBase64Encoding (text));
    expectTheDialog (readMonolithDescription (bytes));

    // Into a file, which replaces the one that was there (nothing of it is left before).
    ASSERT_TRUE (run ("var written = D.exportAsMonolith(target);").wasOk());
    // The call returns an empty text after writing a file. Success is therefore seen from the
    // file, which must hold the same bytes as the text export.
    EXPECT_EQ (eval ("written").toString(), "");
    juce::MemoryBlock fileBytes;
    ASSERT_TRUE (target.loadFileAsData (fileBytes));
    EXPECT_EQ (fileBytes, bytes);

    // A file that can't be written is an error of the script, not an empty answer.
    const auto failed = run ("var failed = D.exportAsMonolith(unwritable);");
    EXPECT_TRUE (failed.failed());
    // The failed write must not leave the missing parent folder behind.
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

TEST_F (ScriptMultipageDialogTest, ABoundFunctionCalledFromTheTasksThreadRunsOnTheScriptsThread)
{
    ThreadRecorder threads (mc);
    auto* d = makeDialog ("var calls = 0;\n"
                          "D.bindCallback(\"sync\", function(id, value) { calls++; Globals.recordThread(); }, 911);\n"
                          "D.bindCallback(\"queued\", function(id, value) { calls++; Globals.recordThread(); }, 912);");
    ASSERT_NE (d, nullptr);

    // A copy of the entries, which are called directly from here on, as a dialog's task would do,
    // without going through the script.
    const auto entries = d->getBoundCallbacks();
    ASSERT_EQ (entries.size(), 2u);
    const juce::var args[] = { "id", 1 };

    // On the message thread a synchronous binding runs at once; a queued one goes to the
    // script thread pool (which may run it at once by its own rules).
    entries[0].call (args, 2);
    // No message loop runs between the call and this check, so a count of 1 shows that the
    // function ran inside call.
    EXPECT_EQ ((int) eval ("calls"), 1);
    entries[1].call (args, 2);
    ASSERT_TRUE (runMessageLoopUntil ("the queued call", [this] { return (int) eval ("calls") == 2; }));

    // A job of the dialog's thread never runs the script itself, not even a synchronous one.
    threads.clear();

    struct TasksThread : public juce::Thread
    {
        // The thread keeps its own copy of the entry. Its name, "Tasks", is what the recorder
        // would list if the function ran on it.
        explicit TasksThread (const ScriptMultipageDialog::CallbackEntry& e) : juce::Thread ("Tasks"), entry (e) {}
        void run() override     { const juce::var a[] = { "id", 2 }; entry.call (a, 2); }
        ScriptMultipageDialog::CallbackEntry entry;
    };

    TasksThread tasks (entries[0]);
    tasks.startThread();
    // The message thread is blocked here while the job ends, so the entry's call must not wait for
    // the message thread, or this would time out.
    ASSERT_TRUE (tasks.waitForThreadToExit (defaultTimeoutMilliseconds));

    ASSERT_TRUE (runMessageLoopUntil ("the call from the Tasks thread", [this] { return (int) eval ("calls") == 3; }));
    // The recorder was cleared before the thread started, so the names are those of the third
    // call.
    EXPECT_FALSE (threads.getNames().contains ("Tasks")) << threads.getNames().joinIntoString (",");
}

} // namespace kobu::test
