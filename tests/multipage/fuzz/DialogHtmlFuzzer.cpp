// The fuzz target of HTML pages and server answers of dialogs.
//
// runDialogHtmlInput() takes the first byte as switches and the rest as the input. With bit 0
// clear the input is the "Code" of an HTML element on a dialog page (with bit 1 it is given
// to a container's "innerHTML" by a script instead). With bit 0 set the input is a server's
// answer to an HTTP request task (parsed as JSON with bit 1), handed to a response handler
// that reads it and touches the page through the script DOM. The test run calls it over a
// corpus (tests/multipage/DialogHtmlFuzzTest.cpp); compiled with KOBU_DIALOG_HTML_FUZZER, this
// file also provides the entry point of a libFuzzer binary.

#include "multipage/factory/ui/HttpRequest.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

int runDialogHtmlInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kobu::multipage;

    if (size == 0)
        return 0;

    const auto switches = data[0];
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) juce::jmin (size - 1, (std::size_t) (1 << 16)));
    const bool answer = (switches & 1) != 0;
    const bool second = (switches & 2) != 0;

    auto* html = new juce::DynamicObject();
    html->setProperty ("Type", answer || second ? "List" : "HtmlElement");
    html->setProperty ("ID", "target");

    if (answer || second)
        html->setProperty ("Children", juce::Array<juce::var>());
    else
        html->setProperty ("Code", text);

    auto* page = new juce::DynamicObject();
    page->setProperty ("Type", "List");
    page->setProperty ("Children", juce::Array<juce::var> { juce::var (html) });

    auto* description = new juce::DynamicObject();
    description->setProperty ("Children", juce::Array<juce::var> { juce::var (page) });
    const juce::var d (description);

    State::Ptr state (new State (d));

    {
        Dialog dialog (d, *state);
        dialog.refreshCurrentPage();

        if (answer)
        {
            {
                const juce::ScopedLock sl (state->getJavascriptLock());
                (void) state->createJavascriptEngine().execute (
                    "function onResponse(status, obj) { Console.print(obj); state.answer = obj;"
                    " document.getElementById('target').innerHTML = '<span>' + status + '</span>';"
                    " if (typeof obj == 'object' && obj != undefined) { var e = document.createElement('p'); e.innerText = obj.text; document.getElementById('target').appendChild(e); }"
                    " return status == 200 ? '' : 'some error'; }");
            }

            (void) factory::HttpRequest::handleAnswer (*state, 200, text, second);
        }
        else if (second)
        {
            state->setGlobalProperty ("markup", text);
            const juce::ScopedLock sl (state->getJavascriptLock());
            auto r = juce::Result::ok();
            (void) state->createJavascriptEngine().evaluate ("var t = document.getElementById('target'); t.innerHTML = state.markup; t.updateElement();", &r);
        }

        dialog.setSize (400, 300);
        dialog.resized();
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        dialog.paintEntireComponent (g, false);
    }

    state->shutDown();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_DIALOG_HTML_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The dialog and the state's log lines go through JUCE's message and GUI side.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runDialogHtmlInput (data, size);
}
#endif
