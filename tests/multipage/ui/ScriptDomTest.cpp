// The script DOM of dialogs: "document", "Console" and "state" in the state's script engine,
// element wrappers and their style objects, element events and the way changes reach the
// elements of every dialog of the state.

#include "multipage/factory/ui/Container.h"
#include "multipage/factory/ui/Table.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/Element.h"
#include "ScriptedDialog.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "update/json/JSONWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kobu::multipage::test
{

// Runs short scripts in the engine of a dialog's state and compares the results as JSON text, then
// looks at what the scripts changed: element descriptions, global values, built components,
// listener groups and files. ScriptedDialog::run holds the script lock, executes everything up to
// the last "; " and evaluates the rest, and variables declared in one run stay there for the next
// run on the same dialog. Changes made on the message thread show in the dialogs as soon as run
// returns, while those made on another thread are posted and need the message loop. Steps within a
// test build on each other, so their order matters.
TEST (MultipageScriptDom, ElementPropertiesAttributesAndErrors)
{
    using namespace scriptDomTests;

    // The expected texts are JSON, so a string keeps its quotes: "\"label\"" is the text label,
    // while "false" is a boolean. In the row with "var e" the first two statements are executed
    // and the last part alone gives the value, here "true" after the attribute was set.
    const struct { const char* code; const char* expected; } cases[] =
    {
        { "document.getElementById('label').getAttribute('Text')", "ERROR: Unknown attribute Text" },
        { "document.getElementById('label').getAttribute('id')", "\"label\"" },
        { "document.getElementById('label').getAttribute('disabled')", "false" },
        { "var e = document.getElementById('label'); e.setAttribute('disabled', true); e.getAttribute('disabled')", "true" },
        { "document.getElementById('label').setAttribute('placeholder', 'x')", "0" },
        { "document.getElementById('label').getAttribute('')", "undefined" },
        { "document.getElementById('label').getAttribute()", "ERROR: Argument amount mismatch: Expected 1" },
        { "document.getElementById('label').addEventListener('click')", "ERROR: addEventListener needs 2 arguments (event type and function)" },
        { "document.getElementById('label').appendChild(document.createElement('p'))", "ERROR: Can't append to non-container type" },
        { "document.getElementById('label').replaceChildren([])", "ERROR: Can't replace children of non-container type" },
        { "document.getElementById('box').appendChild({ a: 1 })", "true" },
        { "document.getElementById('name').value", "\"Ann\"" },
        { "document.getElementById('label').value", "null" },                   // an ID without a value
        { "document.getElementById('nothing')", "undefined" },
        { "document.getElementById('label') == document.getElementById('label')", "true" },
        { "Console.setError('nobody', 'message')", "undefined" },
        { "Console.print()", "ERROR: Argument amount mismatch: Expected 1" },
        { "document.readFile('relative.txt')", "\"\"" },
        { "document.writeFile('relative.txt', 'x')", "false" },
        { "document.writeFile('$nowhere/x.txt', 'x')", "false" },
        { "document.navigate()", "false" },
        { "document.callAction('label')", "ERROR: Only manual actions can be called" },
        { "document.getElementByTagName('SimpleText').length", "2" },             // built ones only
        { "JSON.stringify(document.createElement('span')).indexOf('SimpleText') > 0", "true" },
        { "state.name", "\"Ann\"" },
    };

    for (const auto& c : cases)
    {
        // A new dialog for each row, because some rows change the element they use; the row that
        // sets "disabled" would otherwise affect rows that read it.
        ScriptedDialog d (twoPages);
        EXPECT_EQ (d.run (c.code), c.expected) << c.code;
    }
}

// Works on one dialog throughout: the script variable "name" from the first run is used again
// further down, even after the state was reset.
TEST (MultipageScriptDom, WritesReachTheDescriptionAndTheState)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    // The first use of the engine says so, once.
    EXPECT_EQ (d.run ("var name = document.getElementById('name'); name.value = 'Bo'; name.innerText = 'Your name';"), "undefined");
    // A second run, so that a message sent on each use of the engine would show up twice in the
    // lines compared next.
    EXPECT_EQ (d.run ("1"), "1");
    EXPECT_EQ (d.lines.joinIntoString ("|"), "Prepare Javascript execution...");

    // The wrapper's value is stored under the element's ID, so name.value ends up in the global
    // property "name".
    EXPECT_EQ (d.state->getGlobalProperty ("name").toString(), "Bo");
    auto* input = d.dialog->findPageBaseForID ("name");
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->infoObject["Text"].toString(), "Your name") << "the wrapper holds the very description";

    // Without an ID the value goes nowhere.
    EXPECT_EQ (d.run ("var e = document.createElement('span'); e.value = 3; e.value"), "3");
    // A write that fell back to the name of the property itself would leave the integer 3 here.
    EXPECT_FALSE (d.state->getGlobalProperty ("value").isInt());

    // The style object writes its declarations back, the earlier ones first and in order.
    EXPECT_EQ (d.run ("name.style.color = 'red'; name.style = undefined; 0"), "0");
    // The style declarations are compared after updateElement. Assigning undefined to name.style
    // before it does not drop the colour, as the text below still contains it.
    d.run ("name.updateElement()");
    // The blanks after the colons are gone, the quoted name "a;b" keeps its semicolon instead of
    // being split there, and the new colour comes last.
    EXPECT_EQ (input->infoObject["Style"].toString(), "width:100px;\"a;b\":x;color:red;");

    // After a reset "state" is the new value object.
    d.state->reset (juce::JSON::parse (R"~({"GlobalState": {"name": "Cy"}})~"));
    EXPECT_EQ (d.run ("state.name"), "\"Cy\"");
    // Reading alone would also work with a copy of the values; the write shows that the script and
    // the state share one object.
    d.run ("state.name = 'Di';");
    EXPECT_EQ (d.state->getGlobalProperty ("name").toString(), "Di");

    // JSON of an element is its description, in the dialog's script and wherever the value
    // object is written out (the project's JSON writer, as the product's scripts show it).
    EXPECT_TRUE (d.run ("JSON.stringify(name)").contains ("Your name"));
    // Puts the wrapper itself into the value object, so that the writer below meets an element
    // among plain values.
    d.run ("state.found = name;");
    const auto written = JSONWriter::toString (d.state->globalState, true, 15);
    EXPECT_TRUE (written.contains ("\"Text\": \"Your name\"")) << written;
    // innerText is a property of the wrapper and not of the description; finding it would mean
    // that the wrapper's own members were written out.
    EXPECT_FALSE (written.contains ("innerText")) << written;
}

// Compares childTexts, which reads "Type:Text" from the built child components, so a change that
// reached the description but not the dialog would fail.
TEST (MultipageScriptDom, ChildrenFromElementsAndFromHtml)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    EXPECT_EQ (d.run ("var box = document.getElementById('box'); var t = document.createElement('span'); t.innerText = 'second'; box.appendChild(t)"), "true");
    // No messages are dispatched before this check: on the message thread the box is rebuilt
    // before run returns.
    EXPECT_EQ (childTexts (*d.dialog, "box"), juce::StringArray ({ "SimpleText:first", "SimpleText:second" }));

    // The 3 and the 'x' are no elements and leave no child; the two others keep the order of the
    // array, B before A. A span becomes a SimpleText and a p a MarkdownText.
    EXPECT_EQ (d.run ("var a = document.createElement('p'); a.innerText = 'A'; var b = document.createElement('span'); b.innerText = 'B'; box.replaceChildren([b, 3, a, 'x'])"), "true");
    EXPECT_EQ (childTexts (*d.dialog, "box"), juce::StringArray ({ "SimpleText:B", "MarkdownText:A" }));

    EXPECT_EQ (d.run ("box.innerHTML = '<p>Hello</p><button onclick=\"go()\">OK</button>'; 0"), "0");
    EXPECT_EQ (childTexts (*d.dialog, "box"), juce::StringArray ({ "MarkdownText:Hello", "Button:OK" }));

    // A text that is no well-formed XML changes nothing.
    const auto before = juce::JSON::toString (d.dialog->findPageBaseForID ("box")->infoObject);
    EXPECT_EQ (d.run ("box.innerHTML = '<p>unclosed';"), "ERROR: unmatched tags") << "JUCE only notes the unmatched tag";
    // Comparing the whole description as JSON also catches a change that was made in part before
    // the error was found.
    EXPECT_EQ (juce::JSON::toString (d.dialog->findPageBaseForID ("box")->infoObject), before);
    EXPECT_EQ (childTexts (*d.dialog, "box").size(), 2);

    // On an element without children innerHTML is its text.
    d.run ("var l = document.getElementById('label'); l.innerHTML = 'Plain'; l.updateElement()");
    EXPECT_EQ (d.dialog->findPageBaseForID ("label")->infoObject["Text"].toString(), "Plain");
}

TEST (MultipageScriptDom, NavigateMovesAfterTheCallReturns)
{
    using namespace scriptDomTests;

    // The description has two pages, so 2 and -1 are out of range and refused. 0.5 ends on page 0,
    // and the text '1' is accepted but also ends on page 0, so it does not act like the number 1.
    const struct { const char* call; const char* result; int page; } cases[] =
    {
        { "document.navigate(2)", "false", 0 },
        { "document.navigate(-1)", "false", 0 },
        { "document.navigate(1, false)", "true", 1 },
        { "document.navigate(1)", "true", 1 },
        { "document.navigate(0.5, false)", "true", 0 },
        { "document.navigate('1', false)", "true", 0 },
    };

    for (const auto& c : cases)
    {
        ScriptedDialog d (twoPages);
        // Each case starts from a freshly built first page, so that the page reached depends on
        // the call alone.
        d.state->currentPageIndex = 0;
        d.dialog->refreshCurrentPage();

        // Kept to compare the identity of the page: a rebuild within the call would give another
        // pointer even for the same index.
        const auto startPage = d.dialog->currentPage.get();
        EXPECT_EQ (d.run (c.call), c.result) << c.call;
        EXPECT_EQ (d.dialog->currentPage.get(), startPage) << c.call << ": nothing happens within the call";

        // A fixed time instead of a condition, since the refused calls cause no change that one
        // could wait for.
        kobu::test::runMessageLoopFor (30);
        EXPECT_EQ (d.state->currentPageIndex, c.page) << c.call;
        // The index and the page shown are checked separately; an index that moved without a
        // rebuild would pass the line above but not this one.
        EXPECT_EQ (d.dialog->currentPage->infoObject["ID"].toString(), c.page == 0 ? "page1" : "page2") << c.call;
    }
}

// The counters "clicks" and "heard" add up over the whole test, so each expected number depends on
// the events sent before it.
TEST (MultipageScriptDom, ElementEventsRunCodeAndListeners)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    auto* button = d.dialog->findPageBaseForID ("go");
    ASSERT_NE (button, nullptr);

    button->callOnValueChange ("click");
    EXPECT_EQ ((int) d.state->getGlobalProperty ("clicks"), 1);
    EXPECT_EQ (d.state->getGlobalProperty ("self").toString(), "go") << "this is the element's wrapper";

    // The function is kept in the script variable f, because removing a listener later needs the
    // very same function object.
    d.run ("var f = function() { state.heard = (state.heard || 0) + 1; }; var g = document.getElementById('go'); "
           "g.addEventListener('click', f); g.addEventListener('change', function() { state.changed = true; });");
    button->callOnValueChange ("click");
    // The click ran both the code of the description, which raised clicks from 1 to 2, and the
    // added listener, which set heard to 1.
    EXPECT_EQ ((int) d.state->getGlobalProperty ("clicks"), 2);
    EXPECT_EQ ((int) d.state->getGlobalProperty ("heard"), 1);
    // The property is unset and so no boolean: a click does not call the listener of "change".
    EXPECT_FALSE (d.state->getGlobalProperty ("changed").isBool());

    d.run ("g.removeEventListener('click', f)");
    button->callOnValueChange ("click");
    EXPECT_EQ ((int) d.state->getGlobalProperty ("heard"), 1);

    // A failing script marks the element and shows the message; later listeners do not run.
    d.run ("g.addEventListener('change', function() { state.notReached = true; });");
    // Replaces the code in the description of the built element. The next event reads it from
    // there, without a rebuild.
    button->infoObject.getDynamicObject()->setProperty ("Code", "missingFunction();");
    button->callOnValueChange ("change");
    EXPECT_EQ (d.dialog->getCurrentErrorPage(), button);
    EXPECT_TRUE (button->getModalHelpText().contains ("not a function")) << button->getModalHelpText();
    EXPECT_FALSE (d.state->getGlobalProperty ("notReached").isBool());
    // The engine still answers after the failed script, and this is an object again outside of an
    // event.
    EXPECT_EQ (d.run ("typeof this"), "\"object\"");
}

// The table's own code is bound to a host callback while scripts listen to the same events, so
// both ways of hearing an event are checked side by side.
TEST (MultipageScriptDom, TableEventsReachTheListenersOfTheDialogsScript)
{
    using namespace scriptDomTests;
    ScriptedDialog d (R"({"Children": [{"Type": "List", "Children": [
        {"Type": "Table", "ID": "files", "Columns": "name:Name\nname:Size", "Items": "a|1\nb|2\nc|3", "Code": "{BIND::host}"}]}]})");

    auto* table = dynamic_cast<factory::Table*> (d.dialog->findPageBaseForID ("files"));
    ASSERT_NE (table, nullptr);

    int hostCalls = 0;
    // Binding after the dialog was built is early enough, as the callback is looked up when an
    // event is sent.
    d.state->bindCallback ("host", [&hostCalls] (const juce::var::NativeFunctionArgs&) { ++hostCalls; return juce::var(); });

    d.run ("var t = document.getElementById('files'); "
           "t.addEventListener('dblclick', function(e) { state.picked = e.eventType + ':' + e.row + ':' + e.column; state.self = this.id; }); "
           "t.addEventListener('select', function(e) { state.selected = e.row; });");

    // A double click on the cell of the second column in the third row, as the mouse sends it.
    auto* cell = dynamic_cast<factory::Table::CellComponent*> (table->table.getCellComponent (2, 2));
    ASSERT_NE (cell, nullptr);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  cell, cell, juce::Time(), { 2.0f, 2.0f }, juce::Time(), 2, false);
    // Press, release and double click together give two events, "select" and "dblclick", which is
    // why the host is called twice below.
    cell->mouseDown (click);
    cell->mouseUp (click);
    cell->mouseDoubleClick (click);

    EXPECT_EQ ((int) d.state->getGlobalProperty ("selected"), 2);
    // Column ID 2 has the index 1 and rows count from 0, so the cell at (2, 2) reports row 2 and
    // column 1.
    EXPECT_EQ (d.state->getGlobalProperty ("picked").toString(), "dblclick:2:1") << "the cell reports its column index";
    EXPECT_EQ (d.state->getGlobalProperty ("self").toString(), "files") << "this is the element's wrapper";
    EXPECT_EQ (hostCalls, 2) << "the bound callback still hears every event";

    // A failing listener marks the table.
    d.run ("t.addEventListener('keydown', function(e) { missingFunction(); });");
    // The Return key is reported as "keydown", which makes the listener just added run and fail.
    table->returnKeyPressed (0);
    EXPECT_EQ (d.dialog->getCurrentErrorPage(), table);
}

// Code of the form {BIND::name} goes straight to the host's callback, with the element's ID and
// value as arguments.
TEST (MultipageScriptDom, BoundCodeCallsTheHostAndNoScript)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    juce::StringArray calls;
    d.state->bindCallback ("host", [&calls] (const juce::var::NativeFunctionArgs& args)
    {
        calls.add (args.arguments[0].toString() + "=" + args.arguments[1].toString());
        return juce::var (7);
    });

    auto* input = d.dialog->findPageBaseForID ("name");
    // The input has no code in the description, so it is added here and read at the next event.
    input->infoObject.getDynamicObject()->setProperty ("Code", "{BIND::host}");
    input->callOnValueChange ("change");
    EXPECT_EQ (calls, juce::StringArray ({ "name=Ann" }));
    // The first use of the engine adds a "Prepare Javascript execution..." line, so an empty list
    // shows that none was prepared.
    EXPECT_TRUE (d.lines.isEmpty()) << "no engine was needed";

    // bindCallback prefers the host's callback, else calls the script function.
    EXPECT_EQ (d.run ("var h = document.bindCallback('host', function(a) { return 1; }); h('x', 2)"), "7");
    EXPECT_EQ (d.run ("var s = document.bindCallback('unbound', function(a) { return a * 2; }); s(21)"), "42");
}

TEST (MultipageScriptDom, ManualActionsAndStyleData)
{
    using namespace scriptDomTests;
    // The first action waits for a call because of its "OnCall" trigger; the second has no trigger
    // given, and calling it is refused.
    ScriptedDialog d (R"~({"Children": [{"Type": "List", "Children": [
        {"Type": "JavascriptFunction", "ID": "manual", "EventTrigger": "OnCall", "Code": "state.called = (state.called || 0) + 1;"},
        {"Type": "JavascriptFunction", "ID": "auto", "Code": "state.loaded = true;"}]}]})~");

    // The action runs its own script in the engine that is running the call.
    EXPECT_EQ (d.run ("document.callAction('manual'); state.called"), "1");
    EXPECT_EQ (d.run ("document.callAction('auto')"), "ERROR: Only manual actions can be called");
    // An unknown ID is passed over without an error, and the counter stays at 1.
    EXPECT_EQ (d.run ("document.callAction('nobody'); state.called"), "1");

    // The script sets the integer 31 but reads back "31.0", as the size is kept as a floating
    // point number.
    EXPECT_EQ (d.run ("var s = document.getStyleData(); s.FontSize = 31; document.setStyleData(s); document.getStyleData().FontSize"), "31.0");
    EXPECT_FLOAT_EQ (d.dialog->getStyleData().fontSize, 31.0f);
}

TEST (MultipageScriptDom, StyleDataWrittenBackKeepsItsColours)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    auto style = d.dialog->getStyleData();
    style.textColour = juce::Colour (0xffeeddcc);
    // A colour that is half transparent, so that a lost alpha value would be noticed as well.
    style.headlineColour = juce::Colour (0x80123456);
    style.bgColour = juce::Colour (0xff202020);
    d.dialog->setStyleData (style);

    // A script that changes one setting hands the rest back as it got them.
    d.run ("var s = document.getStyleData(); s.FontSize = 22; document.setStyleData(s);");

    const auto& after = d.dialog->getStyleData();
    EXPECT_EQ (after.textColour, juce::Colour (0xffeeddcc));
    EXPECT_EQ (after.headlineColour, juce::Colour (0x80123456));
    EXPECT_EQ (after.bgColour, juce::Colour (0xff202020));
    EXPECT_FLOAT_EQ (after.fontSize, 22.0f);

    // The colours are numbers a script can compare and compute with.
    EXPECT_EQ (d.run ("document.getStyleData().textColour"), juce::String ((juce::int64) 0xffeeddcc));
}

TEST (MultipageScriptDom, GlobalListenerGroups)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    d.run ("var f = function() {}; document.addEventListener('a', f); document.addEventListener('a', f);");
    // The listeners land in the group with the empty name as long as no other group was chosen.
    EXPECT_EQ (d.state->eventListeners[""].size(), 1) << "the same pair once";

    // clearEventListeners does more than empty a group: listeners added afterwards belong to it,
    // so x and y are counted under "group".
    d.run ("document.clearEventListeners('group'); document.addEventListener('x', f); document.addEventListener('y', function() {});");
    EXPECT_EQ (d.state->eventListeners["group"].size(), 2);
    EXPECT_EQ (d.state->eventListeners[""].size(), 1);

    d.run ("document.removeEventListener('a', f)");
    EXPECT_EQ (d.state->eventListeners[""].size(), 0) << "removed from every group";

    d.run ("document.clearEventListeners('group')");
    EXPECT_EQ (d.state->eventListeners["group"].size(), 0);
}

TEST (MultipageScriptDom, FilesAndAbsolutePaths)
{
    using namespace scriptDomTests;
    kobu::test::TemporaryFolder folder;
    // The folder "sub" does not exist yet, so the write has to create it.
    const auto file = folder.getFolder().getChildFile ("sub").getChildFile ("out.txt");

    ScriptedDialog d (twoPages);
    d.state->setGlobalProperty ("dir", folder.getFolder().getFullPathName());

    EXPECT_EQ (d.run ("document.writeFile('$dir/sub/out.txt', 'line 1\\r\\nline 2')"), "true");
    // The script wrote a carriage return and a line feed; the file holds a line feed alone.
    EXPECT_EQ (file.loadFileAsString(), "line 1\nline 2");
    EXPECT_EQ (d.run ("document.readFile('$dir/sub/out.txt')"), "\"line 1\\nline 2\"");
    EXPECT_TRUE (d.lines.contains ("write " + file.getFullPathName() + " from JS"));
    EXPECT_TRUE (d.lines.contains ("load " + file.getFullPathName() + " into JS"));
    EXPECT_EQ (d.run ("document.writeFile('out.txt', 'x')"), "false");
    // Counts files directly in the folder, not those in "sub", so the refused relative write must
    // not have left an out.txt here.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (MultipageScriptDom, TwoDialogsAndCallsFromAnotherThread)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);
    // Shares the description and the state with the first dialog. It is held by the fixture, whose
    // destructor removes both dialogs before the state shuts down.
    d.second = std::make_unique<Dialog> (d.description, *d.state);
    d.second->refreshCurrentPage();

    d.run ("var box = document.getElementById('box'); var t = document.createElement('span'); t.innerText = 'both'; box.appendChild(t);");
    EXPECT_EQ (childTexts (*d.dialog, "box"), juce::StringArray ({ "SimpleText:first", "SimpleText:both" }));
    EXPECT_EQ (childTexts (*d.second, "box"), juce::StringArray ({ "SimpleText:first", "SimpleText:both" }));

    // From another thread the call returns at once; the dialogs change on the message thread.
    std::atomic<bool> returned { false };
    // The worker needs the script lock inside run, so this thread must not hold it while it waits
    // in join.
    std::thread worker ([&]
    {
        d.run ("box.innerHTML = '<span>later</span>'; 0");
        returned = true;
    });

    // No messages are dispatched during the wait. A call that waited for the message thread would
    // therefore never return, and the test would hang here.
    worker.join();
    EXPECT_TRUE (returned.load());
    EXPECT_EQ (childTexts (*d.dialog, "box").size(), 2) << "not before the message thread runs";
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the posted rebuild", [&] { return childTexts (*d.second, "box") == juce::StringArray ({ "SimpleText:later" }); }));
    // The wait ended on the second dialog; the first must have changed by then without further
    // messages.
    EXPECT_EQ (childTexts (*d.dialog, "box"), juce::StringArray ({ "SimpleText:later" }));
}

} // namespace kobu::multipage::test
