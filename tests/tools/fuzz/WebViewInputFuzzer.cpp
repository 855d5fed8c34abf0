// The fuzz target of what reaches the web-view bridge and its tools from outside: WebSocket
// frames and handshake requests from a client, request paths from a page, and Lottie text
// pasted into the development panel.
//
// runWebViewInput() hands the bytes to the frame decoder (as one batch and split in two, as
// they may arrive), to the handshake answer and, as a request path, to the resource function
// of a data object serving a small site folder, with a secret file beside it that no path may
// reach, and as pasted Lottie text to the decoder and the compressor. The test run calls it over a corpus of damaged inputs (WebViewInputFuzzTest.cpp);
// compiled with KOBU_WEBVIEW_INPUT_FUZZER, this file also provides the entry point of a
// libFuzzer binary.

#include "scripting/graphics/RLottieAnimation.h"
#include "tools/webview/WebViewTCPServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kobu::fuzz
{

namespace
{
    // The site folder, made once per process inside its own temporary folder.
    WebViewData& getWebViewFuzzData()
    {
        static WebViewData::Ptr data = [] {
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("webview-fuzz-XXXXXX").getFullPathName().toStdString();
            const juce::File folder (juce::String (::mkdtemp (pattern.data())));
            folder.getChildFile ("site/index.html").create();
            folder.getChildFile ("site/index.html").replaceWithText ("<p/>");
            folder.getChildFile ("secret.txt").replaceWithText ("secret");

            WebViewData::Ptr d = new WebViewData (nullptr, {});
            d->setIndexFile (folder.getChildFile ("site/index.html"));
            d->setEnableCache (false);
            return d;
        }();

        return *data;
    }

    void decodeWebViewFrames (const std::uint8_t* data, std::size_t size)
    {
        std::vector<WebViewData::TCPServer::IncomingMessage> messages;
        const auto r = WebViewData::TCPServer::decodeFrames (data, size, messages);

        if (r.numBytesUsed > size)
            std::abort();

        for (auto& m : messages)
            m.toVar();
    }
} // namespace

int runWebViewInput (const std::uint8_t* data, std::size_t size)
{
    decodeWebViewFrames (data, size);
    decodeWebViewFrames (data, size / 2);

    juce::String response;
    WebViewData::TCPServer::createHandshakeResponse (data, size, response);

    const std::string path (reinterpret_cast<const char*> (data), size);

    for (const auto& p : { path, "/" + path })
    {
        const auto r = getWebViewFuzzData().serveResource (p);

        // Nothing outside the site folder may be served.
        if (r.has_value() && std::string (r->data.begin(), r->data.end()) == "secret")
            std::abort();
    }

    const auto text = WebViewData::textFromBytes (reinterpret_cast<const char*> (data), size);
    RLottieAnimation::decodeText (text);
    RLottieAnimation::compressLottieJson (text);

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_WEBVIEW_INPUT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runWebViewInput (data, size);
}
#endif
