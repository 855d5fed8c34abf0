// Sliders drawn by the style-sheet look-and-feel of a script look-and-feel object.
//
// BM_CssSlidersBesideLookAndFeelV4: one frame of 200 horizontal sliders of a script's
// interface, each with its own CSS look-and-feel made from an object whose inline style sheet
// gives sliders a rounded box, a border and a value bar (a ::before sized by var(--value)),
// painted into a 1200 x 800 image, beside juce::LookAndFeel_V4's drawLinearSlider painting the
// same 200 sliders into an image of that size, in one run. Counters: each side's time per
// frame ("oursNs", "besideNs") and ours over V4's ("ratio").
//
//   build/bench/kobu_benchmarks --benchmark_filter=CssSliders

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelCSSLaf.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include "CompiledScriptProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace kobu::cssLookAndFeelBench
{

using kobu::bench::CompiledScriptProcessor;

constexpr int numColumns = 10, numRows = 20, sliderWidth = 120, sliderHeight = 40;

/** Paints every slider at its place with the look-and-feel's linear drawing. */
static void paintSliders (juce::Graphics& g, std::vector<std::unique_ptr<juce::Slider>>& sliders,
                          std::vector<std::unique_ptr<juce::LookAndFeel>>& lafs)
{
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& s = *sliders[i];
        const juce::Graphics::ScopedSaveState ss (g);
        g.setOrigin (s.getPosition());
        const auto pos = (float) (s.getWidth() * s.valueToProportionOfLength (s.getValue()));
        lafs[i]->drawLinearSlider (g, 0, 0, s.getWidth(), s.getHeight(), pos, 0.0f, (float) s.getWidth(),
                                   juce::Slider::LinearHorizontal, s);
    }
}

void BM_CssSlidersBesideLookAndFeelV4 (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    CompiledScriptProcessor fixture (
        "const var laf = Content.createLocalLookAndFeel();\n"
        "laf.setInlineStyleSheet(\".slider { background-color: #222222; border: 1px solid #888888;"
        " border-radius: 4px; color: #dddddd; font-size: 13px; }"
        " .slider::before { content: ' '; background-color: #cc8833; width: calc(100% * var(--value)); }\");\n");
    auto* script = fixture.script;

    auto finish = [&state] (const char* error)
    {
        if (error != nullptr)
            state.SkipWithError (error);
    };

    if (fixture.error != nullptr)
        return finish (fixture.error);

    {
        const auto lafValue = script->getScriptEngine()->evaluate ("laf");
        auto* object = dynamic_cast<ScriptedLookAndFeel*> (lafValue.getObject());

        if (object == nullptr)
            return finish ("no look-and-feel object");

        ScriptContentComponent content (script);
        content.setBounds (0, 0, numColumns * sliderWidth, numRows * sliderHeight);

        std::vector<std::unique_ptr<juce::Slider>> sliders;
        std::vector<std::unique_ptr<juce::LookAndFeel>> cssLafs, v4Lafs;

        for (int i = 0; i < numColumns * numRows; ++i)
        {
            auto s = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            s->setBounds ((i % numColumns) * sliderWidth, (i / numColumns) * sliderHeight, sliderWidth, sliderHeight);
            s->setValue ((double) (i % 11) / 10.0, juce::dontSendNotification);
            content.addAndMakeVisible (*s);

            juce::ValueTree data ("Component");
            data.setProperty ("id", "Slider" + juce::String (i), nullptr);
            juce::ValueTree sheetProperties ("ComponentStyleSheetProperties");
            sheetProperties.setProperty ("class", ".slider", nullptr);

            cssLafs.push_back (std::make_unique<ScriptedLookAndFeel::CSSLaf> (object, &content, s.get(), data, sheetProperties));
            v4Lafs.push_back (std::make_unique<juce::LookAndFeel_V4>());
            sliders.push_back (std::move (s));
        }

        juce::Image ours (juce::Image::ARGB, numColumns * sliderWidth, numRows * sliderHeight, true);
        juce::Image theirs (juce::Image::ARGB, numColumns * sliderWidth, numRows * sliderHeight, true);

        {
            // Warm-up: every slider's sheet is built and cached.
            juce::Graphics g (ours);
            paintSliders (g, sliders, cssLafs);
        }

        Clock::duration ourTime {}, theirTime {};

        for (auto _ : state)
        {
            const auto start = Clock::now();

            {
                juce::Graphics g (ours);
                paintSliders (g, sliders, cssLafs);
            }

            const auto middle = Clock::now();

            {
                juce::Graphics g (theirs);
                paintSliders (g, sliders, v4Lafs);
            }

            const auto end = Clock::now();
            ourTime += middle - start;
            theirTime += end - middle;
        }

        const auto n = (double) state.iterations();
        auto ns = [n] (Clock::duration d) { return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n : 0.0; };

        state.counters["oursNs"] = ns (ourTime);
        state.counters["besideNs"] = ns (theirTime);
        state.counters["ratio"] = theirTime.count() > 0 ? (double) ourTime.count() / (double) theirTime.count() : 0.0;

        for (auto& s : sliders)
            content.removeChildComponent (s.get());

        cssLafs.clear();
        sliders.clear();
    }

    finish (nullptr);
}

BENCHMARK (BM_CssSlidersBesideLookAndFeelV4)->Unit (benchmark::kMillisecond)->Iterations (20);

} // namespace kobu::cssLookAndFeelBench
