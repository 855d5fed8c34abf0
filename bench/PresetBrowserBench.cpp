// A column refresh of the preset browser beside the file search it cannot avoid:
//   BM_PresetColumnRefreshBeside   the preset column in search mode listing 10,000 presets in
//                                  100 categories (expansions on), beside
//                                  juce::File::findChildFiles() of the same tree
// "ratio" is ours over the other side; "periodShare" is one refresh over the columns' 4,000 ms
// refresh period on the message thread.

#include "BesideCounters.h"

#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/presetbrowser/PresetBrowser.h"

#include <benchmark/benchmark.h>

namespace kobu::bench
{

namespace
{
    juce::File makePresetBrowserBenchTree()
    {
        const auto root = FrontendHandler::getUserPresetDirectory();

        if (root.getChildFile ("Bank9/Category9/Preset99.preset").existsAsFile())
            return root;

        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c)
            {
                const auto folder = root.getChildFile ("Bank" + juce::String (b)).getChildFile ("Category" + juce::String (c));
                folder.createDirectory();

                for (int p = 0; p < 100; ++p)
                    folder.getChildFile ("Preset" + juce::String (p) + ".preset")
                        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Version=\"1.0.0\" Tags=\"Bass\"/>\n");
            }

        return root;
    }
} // namespace

void BM_PresetColumnRefreshBeside (benchmark::State& state)
{
    const auto root = makePresetBrowserBenchTree();

    MainController mc;
    PresetBrowser browser (&mc);
    browser.setSize (810, 500);

    auto& column = *browser.getColumn (2);
    browser.getSearchBar().getLabel().setText ("preset", juce::sendNotificationSync);

    BesideTimer timer;
    int listed = 0, found = 0;

    for (auto _ : state)
    {
        timer.time ([&] { column.refreshList(); listed = column.getModel().getEntries().size(); },
                    [&] { found = root.findChildFiles (juce::File::findFiles, true, "*").size(); });
    }

    timer.report (state);
    state.counters["listed"] = listed;
    state.counters["found"] = found;
    state.counters["periodShare"] = state.counters["oursNs"].value / 4.0e9;
}

BENCHMARK (BM_PresetColumnRefreshBeside)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace kobu::bench
