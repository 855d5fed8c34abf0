// Knobs drawn by a script paint function.
//
// BM_ScriptedKnobsBesideLookAndFeelV4: one frame of 200 rotary sliders, each with its own
// local look-and-feel whose object has a "drawRotarySlider" function (a filled disc, a ring
// and a pointer), painted into a 1200 x 800 image, beside juce::LookAndFeel_V4's
// drawRotarySlider painting the same 200 sliders into an image of that size, in one run.
// Counters: each side's time per frame ("oursNs", "besideNs"), ours over V4's ("ratio") and the
// heap calls of the scripted frame after one warm-up frame ("allocationsPerFrame": the
// property objects and the replay snapshots are made per knob).
//
// BM_ScriptedKeyboardBesideFramework: the 128 keys of a keyboard (75 white, 53 black) drawn by
// "drawWhiteNote" and "drawBlackNote" functions, beside the keyboard look-and-feel's own
// drawing of the same keys. Counters as above.
//
// BM_ScriptedTableRowsBesideFramework: a script table's page of 40 rows of three cells
// (600 x 880) drawn by "drawTableRowBackground" and "drawTableCell" functions, beside the
// table's own row and cell drawing. Counters as above.
//
//   build/bench/kobu_benchmarks --benchmark_filter=ScriptedKnobs
//   build/bench/kobu_benchmarks --benchmark_filter=ScriptedKeyboard
//   build/bench/kobu_benchmarks --benchmark_filter=ScriptedTableRows

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ui/ScriptTableListBoxModel.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include "support/AllocationCounter.h"

#include "CompiledScriptProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace kobu::scriptedLookAndFeelBench
{

using kobu::bench::CompiledScriptProcessor;

// The slider positions and the image sizes both derive from these: 20 x 60 by 10 x 80 fills 1200 x
// 800 without gaps.
constexpr int numColumns = 20, numRows = 10, knobWidth = 60, knobHeight = 80;

/** Paints every slider at its place with the look-and-feel's rotary drawing. */
static void paintKnobs (juce::Graphics& g, std::vector<std::unique_ptr<juce::Slider>>& sliders,
                        std::vector<std::unique_ptr<juce::LookAndFeel>>& lafs)
{
    // The two vectors run in parallel: slider i is drawn by look-and-feel i, so lafs needs at
    // least as many entries as sliders.
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& s = *sliders[i];
        // setOrigin moves relative to the current origin. Without restoring the state after each
        // knob the offsets would add up, and later knobs would land outside the image.
        const juce::Graphics::ScopedSaveState ss (g);
        g.setOrigin (s.getPosition());
        const auto& p = s.getRotaryParameters();
        // Calls the drawing method directly instead of painting the component, so both sides are
        // measured without the slider's own paint overhead. The call is virtual, which lets one
        // loop serve the scripted and the V4 objects.
        lafs[i]->drawRotarySlider (g, 0, 0, s.getWidth(), s.getHeight(), (float) s.valueToProportionOfLength (s.getValue()),
                                   p.startAngleRadians, p.endAngleRadians, s);
    }
}

// Compiles the script, fetches its look-and-feel object, builds the sliders with one look-and-feel
// each per side, paints a warm-up frame and then times both sides in turn within each iteration.
// Alternating them exposes both to the same changes in machine load.
void BM_ScriptedKnobsBesideLookAndFeelV4 (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    // Every size comes from the width a[2], so the disc stays round in a cell that is taller than
    // wide. For a width of 60 the disc is 52 across, the ring 48, and the pointer is 2 wide and 44
    // x valueNormalized long: 22 at a half, nothing at 0.
    CompiledScriptProcessor fixture ("const var laf = Content.createLocalLookAndFeel();\n"
                                     "laf.registerFunction(\"drawRotarySlider\", function(g, obj)\n"
                                     "{\n"
                                     "    var a = obj.area;\n"
                                     "    g.setColour(0xff202830);\n"
                                     "    g.fillEllipse([4, 4, a[2] - 8, a[2] - 8]);\n"
                                     "    g.setColour(0xff50c8f0);\n"
                                     "    g.drawEllipse([6, 6, a[2] - 12, a[2] - 12], 3);\n"
                                     "    g.fillRect([a[2] / 2 - 1, 8, 2, (a[2] - 16) * obj.valueNormalized]);\n"
                                     "});\n");
    auto* script = fixture.script;

    // Returns void, so an early exit can report its error and leave the benchmark in a single
    // return statement. A null error reports nothing.
    auto finish = [&state] (const char* error)
    {
        if (error != nullptr)
            state.SkipWithError (error);
    };

    // Has to come before the script is used, as a failed fixture has no usable "laf" to evaluate.
    if (fixture.error != nullptr)
        return finish (fixture.error);

    {
        // The var holds a reference to the script object, so the raw pointer taken from it below
        // stays valid to the end of this block. If "laf" is not an object, the cast gives null and
        // the benchmark is skipped.
        const auto lafValue = script->getScriptEngine()->evaluate ("laf");
        auto* object = dynamic_cast<ScriptedLookAndFeel*> (lafValue.getObject());

        if (object == nullptr)
            return finish ("no look-and-feel object");

        std::vector<std::unique_ptr<juce::Slider>> sliders;
        // The V4 side also gets one object per slider, so both sides go through the same number of
        // separate look-and-feels.
        std::vector<std::unique_ptr<juce::LookAndFeel>> scriptedLafs, v4Lafs;
        auto shared = std::make_unique<juce::LookAndFeel_V4>();

        for (int i = 0; i < numColumns * numRows; ++i)
        {
            auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            // Fills the grid row by row: slider 23 is in column 3 of row 1, so at x 180, y 80.
            s->setBounds ((i % numColumns) * knobWidth, (i / numColumns) * knobHeight, knobWidth, knobHeight);
            // The values repeat every eleven sliders, from 0.0 for slider 0 to 1.0 for slider 10,
            // so neighbouring knobs don't all draw the same picture.
            s->setValue ((double) (i % 11) / 10.0, juce::dontSendNotification);
            scriptedLafs.push_back (std::make_unique<ScriptedLookAndFeel::LocalLaf> (object));
            v4Lafs.push_back (std::make_unique<juce::LookAndFeel_V4>());
            sliders.push_back (std::move (s));
        }

        // Both images have the same format and size, so neither side gains from cheaper pixels.
        juce::Image ours (juce::Image::ARGB, numColumns * knobWidth, numRows * knobHeight, true);
        juce::Image theirs (juce::Image::ARGB, numColumns * knobWidth, numRows * knobHeight, true);

        {
            // Warm-up: the graphics objects are made and the first recordings published.
            juce::Graphics g (ours);
            paintKnobs (g, sliders, scriptedLafs);
        }

        Clock::duration ourTime {}, theirTime {};
        int64_t allocations = 0;

        for (auto _ : state)
        {
            const auto start = Clock::now();

            {
                // Made before the Graphics object, so the heap calls of creating the context count
                // as well as those of the drawing. The count is read before the scope closes;
                // releasing the context still falls into the measured time, because the clock is
                // read after the scope.
                test::ScopedAllocationCounter counter;
                juce::Graphics g (ours);
                paintKnobs (g, sliders, scriptedLafs);
                allocations += counter.getCount();
            }

            // One reading ends our side and starts the other, so no time is lost or counted twice
            // between them.
            const auto middle = Clock::now();

            {
                juce::Graphics g (theirs);
                paintKnobs (g, sliders, v4Lafs);
            }

            const auto end = Clock::now();
            ourTime += middle - start;
            theirTime += end - middle;
        }

        // Times and heap calls are summed over the run and divided here: 40 ms over 20 frames
        // becomes 2,000,000 ns per frame. The ratio is taken from the totals, so slow frames weigh
        // in by their length. The guards give 0 instead of dividing by zero when nothing ran.
        const auto n = (double) state.iterations();
        auto ns = [n] (Clock::duration d) { return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n : 0.0; };

        state.counters["oursNs"] = ns (ourTime);
        state.counters["besideNs"] = ns (theirTime);
        state.counters["ratio"] = theirTime.count() > 0 ? (double) ourTime.count() / (double) theirTime.count() : 0.0;
        state.counters["allocationsPerFrame"] = n > 0.0 ? (double) allocations / n : 0.0;

        for (auto& s : sliders)
            s->setLookAndFeel (nullptr);

        // The sliders and the scripted look-and-feels go while lafValue and the fixture still keep
        // the script object alive.
        sliders.clear();
        scriptedLafs.clear();
    }

    finish (nullptr);
}

BENCHMARK (BM_ScriptedKnobsBesideLookAndFeelV4)->Unit (benchmark::kMillisecond)->Iterations (20);

/** Paints the 128 keys side by side: white keys 16 wide, black keys 10 wide on top. */
static void paintKeys (juce::Graphics& g, CustomKeyboardState::LookAndFeelBase& laf, CustomKeyboardState& state, juce::Component& keyboard)
{
    // Takes two passes over the notes. With a single pass, each white key would paint over the
    // right half of the black key before it.
    int x = 0;

    for (int note = 0; note < 128; ++note)
    {
        if (! juce::MidiMessage::isMidiNoteBlack (note))
        {
            laf.paintWhiteKey (&state, &keyboard, note, g, x, 0, 16, 80, false, false);
            x += 16;
        }
    }

    // Starts again from the left. In this pass x moves on white keys only, so at a black key it is
    // the border between its two white neighbours. Note 1 comes after one white key, so x is 16
    // and the black key covers 11 to 21, centred on that border.
    x = 0;

    for (int note = 0; note < 128; ++note)
    {
        if (juce::MidiMessage::isMidiNoteBlack (note))
            laf.paintBlackKey (&state, &keyboard, note, g, x - 5, 0, 10, 50, false, false);
        else
            x += 16;
    }
}

// Follows the same course as the knob benchmark, but a single look-and-feel per side draws all the
// keys, so the cost measured is that of 128 script calls through one object.
void BM_ScriptedKeyboardBesideFramework (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    // Two functions are registered because white and black keys reach the look-and-feel through
    // separate methods. Each picks its fill by obj.down; the white one also outlines the key, so
    // neighbouring white keys stay distinguishable.
    CompiledScriptProcessor fixture ("const var laf = Content.createLocalLookAndFeel();\n"
                                     "laf.registerFunction(\"drawWhiteNote\", function(g, obj)\n"
                                     "{\n"
                                     "    g.setColour(obj.down ? 0xffc0c0c0 : 0xfff0f0f0);\n"
                                     "    g.fillRect(obj.area);\n"
                                     "    g.setColour(0xff202020);\n"
                                     "    g.drawRect(obj.area, 1);\n"
                                     "});\n"
                                     "laf.registerFunction(\"drawBlackNote\", function(g, obj)\n"
                                     "{\n"
                                     "    g.setColour(obj.down ? 0xff404040 : 0xff101010);\n"
                                     "    g.fillRect(obj.area);\n"
                                     "});\n");
    auto* script = fixture.script;

    auto finish = [&state] (const char* error)
    {
        if (error != nullptr)
            state.SkipWithError (error);
    };

    if (fixture.error != nullptr)
        return finish (fixture.error);

    {
        // Keeps the script object referenced for the whole block; scripted below is built from the
        // raw pointer and is destroyed before this var.
        const auto lafValue = script->getScriptEngine()->evaluate ("laf");
        auto* object = dynamic_cast<ScriptedLookAndFeel*> (lafValue.getObject());

        if (object == nullptr)
            return finish ("no look-and-feel object");

        ScriptedLookAndFeel::LocalLaf scripted (object);
        // The base class is used directly as the other side: its own drawing is what a key gets
        // when no script function takes over. paintKeys takes a reference to this type, so the
        // same loop runs both.
        CustomKeyboardState::LookAndFeelBase framework;
        CustomKeyboardState keyState;
        juce::Component keyboard;
        // Notes 0 to 127 are ten full octaves with 7 white keys each, plus C to G with 5 more: 75
        // white keys, 16 wide, make 1200. A change to the key width in paintKeys has to be
        // repeated here and in both images.
        keyboard.setSize (75 * 16, 80);

        juce::Image ours (juce::Image::ARGB, 75 * 16, 80, true);
        juce::Image theirs (juce::Image::ARGB, 75 * 16, 80, true);

        {
            // An unmeasured frame, so work done only on the first drawing stays out of the times
            // and the heap count.
            juce::Graphics g (ours);
            paintKeys (g, scripted, keyState, keyboard);
        }

        Clock::duration ourTime {}, theirTime {};
        int64_t allocations = 0;

        for (auto _ : state)
        {
            const auto start = Clock::now();

            {
                // Covers the scripted side only; the framework's heap calls are not reported.
                test::ScopedAllocationCounter counter;
                juce::Graphics g (ours);
                paintKeys (g, scripted, keyState, keyboard);
                allocations += counter.getCount();
            }

            const auto middle = Clock::now();

            {
                juce::Graphics g (theirs);
                paintKeys (g, framework, keyState, keyboard);
            }

            const auto end = Clock::now();
            ourTime += middle - start;
            theirTime += end - middle;
        }

        // A frame here is the full keyboard, so dividing a result by 128 gives the average per
        // key.
        const auto n = (double) state.iterations();
        auto ns = [n] (Clock::duration d) { return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n : 0.0; };

        state.counters["oursNs"] = ns (ourTime);
        state.counters["besideNs"] = ns (theirTime);
        state.counters["ratio"] = theirTime.count() > 0 ? (double) ourTime.count() / (double) theirTime.count() : 0.0;
        state.counters["allocationsPerFrame"] = n > 0.0 ? (double) allocations / n : 0.0;
    }

    finish (nullptr);
}

BENCHMARK (BM_ScriptedKeyboardBesideFramework)->Unit (benchmark::kMillisecond)->Iterations (50);

// Three columns of 200 by 40 rows of 22 give the 600 x 880 page; the row offsets, cell offsets and
// images all follow from these.
constexpr int numTableRows = 40, numTableColumns = 3, tableRowHeight = 22, tableColumnWidth = 200;

/** Paints a page of rows, each with its background and its cells. */
static void paintTableRows (juce::Graphics& g, ScriptTableListBoxModel::LookAndFeelMethods& laf,
                            const ScriptTableListBoxModel::LookAndFeelData& d, const juce::StringArray& texts)
{
    // The background is drawn before the cells of its row, as it covers the full row width and
    // would hide their text otherwise.
    for (int row = 0; row < numTableRows; ++row)
    {
        const juce::Graphics::ScopedSaveState ss (g);
        g.setOrigin (0, row * tableRowHeight);
        laf.drawTableRowBackground (g, d, row, numTableColumns * tableColumnWidth, tableRowHeight, row == 3, false);

        // The inner saved state undoes just the column offset and keeps the row's. Column 2 of row
        // 5 starts at x 400, y 110, and each cell draws as if it began at 0, 0.
        for (int column = 0; column < numTableColumns; ++column)
        {
            const juce::Graphics::ScopedSaveState cs (g);
            g.setOrigin (column * tableColumnWidth, 0);
            // The texts repeat through the cells: row 2, column 1 is cell 7, which wraps to text 0
            // of 7. The list must not be empty, as the remainder divides by its size. Row 3 is the
            // one row with its flag set, here and in its background, so the page includes a row in
            // the other state.
            laf.drawTableCell (g, d, texts[(row * numTableColumns + column) % texts.size()], row, column,
                               tableColumnWidth, tableRowHeight, row == 3, false, false);
        }
    }
}

// Differs from the other two benchmarks in checking a pixel of the warm-up frame before timing, so
// a run in which the script functions did not draw ends with an error instead of a plausible
// ratio.
void BM_ScriptedTableRowsBesideFramework (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    // The background colour depends on the row: 0xff303848 if selected, otherwise 0xff202020 for
    // odd and 0xff262626 for even rows. The text keeps 3 pixels from each edge, so a 200 x 22 cell
    // leaves 194 x 16 for it.
    CompiledScriptProcessor fixture ("const var laf = Content.createLocalLookAndFeel();\n"
                                     "laf.registerFunction(\"drawTableRowBackground\", function(g, obj)\n"
                                     "{\n"
                                     "    g.setColour(obj.selected ? 0xff303848 : (obj.rowIndex % 2 ? 0xff202020 : 0xff262626));\n"
                                     "    g.fillRect(obj.area);\n"
                                     "});\n"
                                     "laf.registerFunction(\"drawTableCell\", function(g, obj)\n"
                                     "{\n"
                                     "    g.setColour(obj.textColour);\n"
                                     "    g.drawAlignedText(obj.text, [3, 3, obj.area[2] - 6, obj.area[3] - 6], \"left\");\n"
                                     "});\n");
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

        ScriptedLookAndFeel::LocalLaf scripted (object);
        ScriptTableListBoxModel::DefaultLookAndFeel framework;
        // One set of colours is handed to both sides, so they start from the same data.
        ScriptTableListBoxModel::LookAndFeelData d;
        d.bgColour = juce::Colour (0xff202020);
        d.textColour = juce::Colour (0xffeeeeee);
        const juce::StringArray texts { "Grand", "Upright", "Felt", "Rhodes", "Celesta", "Harp", "Strings" };

        juce::Image ours (juce::Image::ARGB, numTableColumns * tableColumnWidth, numTableRows * tableRowHeight, true);
        juce::Image theirs (juce::Image::ARGB, numTableColumns * tableColumnWidth, numTableRows * tableRowHeight, true);

        {
            juce::Graphics g (ours);
            // This frame is also the one checked below. The pixel tested, x 598 and y 1, lies in
            // row 0, which is even and so 0xff262626, and in the 3-pixel margin that the cell text
            // leaves free. Changing the script's even-row colour means changing the check too.
            paintTableRows (g, scripted, d, texts);
        }

        // The script's own row colour, not the framework's striped one.
        if (ours.getPixelAt (numTableColumns * tableColumnWidth - 2, 1).getARGB() != 0xff262626u)
            return finish ("the rows were not drawn by the script");

        Clock::duration ourTime {}, theirTime {};
        int64_t allocations = 0;

        for (auto _ : state)
        {
            const auto start = Clock::now();

            {
                // The count takes in 40 background calls and 120 cell calls per frame, with the
                // text drawing of each cell.
                test::ScopedAllocationCounter counter;
                juce::Graphics g (ours);
                paintTableRows (g, scripted, d, texts);
                allocations += counter.getCount();
            }

            const auto middle = Clock::now();

            {
                juce::Graphics g (theirs);
                paintTableRows (g, framework, d, texts);
            }

            const auto end = Clock::now();
            ourTime += middle - start;
            theirTime += end - middle;
        }

        const auto n = (double) state.iterations();
        // The parameter is called dur because d already names the look-and-feel data in this
        // scope.
        auto ns = [n] (Clock::duration dur) { return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (dur).count() / n : 0.0; };

        state.counters["oursNs"] = ns (ourTime);
        state.counters["besideNs"] = ns (theirTime);
        state.counters["ratio"] = theirTime.count() > 0 ? (double) ourTime.count() / (double) theirTime.count() : 0.0;
        state.counters["allocationsPerFrame"] = n > 0.0 ? (double) allocations / n : 0.0;
    }

    finish (nullptr);
}

// The fixed count makes each average cover 50 frames, whatever the speed of the machine.
BENCHMARK (BM_ScriptedTableRowsBesideFramework)->Unit (benchmark::kMillisecond)->Iterations (50);

} // namespace kobu::scriptedLookAndFeelBench
