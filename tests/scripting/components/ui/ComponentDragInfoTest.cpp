// Internal drags of script panels: the paint routine draws the drag image at the interface's
// scale, the topmost widget under the mouse is the target, "isValid" is asked once per new
// target, the callback hears how the drag ended, a drag whose image comes too late ends at
// once, and a modulation drag marks the matrix sliders and ends without a callback.

#include "ui/widgets/MatrixSliderDrag.h"
#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ComponentDragInfo.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class ComponentDragInfoTest : public WrapperTest
{
protected:
    using DragInfo = ScriptContentComponent::ComponentDragInfo;

    /** A source panel of 120 x 30 and two panels A and B, where B overlaps A's lower right
        quarter; the drag functions record what they are given.
    */
    void buildPanels (const juce::String& extra = {})
    {
        build ("const var Source = Content.addPanel(\"Source\", 10, 10);\n"
               "Source.set(\"width\", 120); Source.set(\"height\", 30);\n"
               "const var A = Content.addPanel(\"A\", 200, 0);\n"
               "A.set(\"width\", 100); A.set(\"height\", 100);\n"
               "const var B = Content.addPanel(\"B\", 250, 50);\n"
               "B.set(\"width\", 100); B.set(\"height\", 100);\n"
               "var painted = [];\n"
               "var ended = [];\n"
               "var asked = [];\n"
               "function paintDrag(g, obj) { painted.push(obj); g.fillAll(0xFFFF0000); }\n"
               "function dragEnded(ok, target) { ended.push([ok, target]); }\n"
               "function onlyB(id) { asked.push(id); return id == \"B\"; }\n"
               + extra);
    }

    /** Starts a drag of "Source" as a script callback would. */
    void startDrag (const juce::String& description)
    {
        const auto r = run ("Source.startInternalDrag(" + description + ");");
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    int count (const char* array)               { return (int) eval (juce::String (array) + ".length"); }
};

TEST_F (ComponentDragInfoTest, TheRoutinePaintsTheImageOfTheSourcesSizeOrOfTheArea)
{
    buildPanels();

    // The routine is told the area as the script gave it; the image has its size in whole
    // pixels.
    struct Case { const char* area; const char* paintedArea; int width, height; float scale; };
    const Case cases[] = { { nullptr, "[0, 0, 120, 30]", 120, 30, 1.0f },
                           { "[10, 10, 50, 20]", "[0, 0, 50, 20]", 50, 20, 1.0f },
                           { "[10, 10, 50, 20]", "[0, 0, 50, 20]", 50, 20, 2.0f },
                           { "[10, 10, 50.4, 20.6]", "[0, 0, 50.4, 20.6]", 50, 21, 1.0f },
                           // Smaller than a pixel: no area, as for the image.
                           { "[10, 10, 0.3, 0.3]", "[0, 0, 120, 30]", 120, 30, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.area != nullptr ? c.area : "no area") + " at " + juce::String (c.scale));
        shown->setTransform (juce::AffineTransform::scale (c.scale));

        const auto paintsBefore = count ("painted");
        juce::String description = "{ paintRoutine: paintDrag, dragCallback: dragEnded";

        if (c.area != nullptr)
            description << ", area: " << c.area;

        startDrag (description + " }");

        auto* d = shown->getCurrentDrag();
        ASSERT_NE (d, nullptr);
        EXPECT_TRUE (d->hasGraphics());

        ASSERT_TRUE (runMessageLoopUntil ("the routine to paint", [&] { return count ("painted") > paintsBefore; }));
        const auto area = eval ("painted[painted.length - 1].area");
        EXPECT_EQ (juce::JSON::toString (area, true), juce::String (c.paintedArea));
        EXPECT_EQ (eval ("painted[painted.length - 1].source").toString(), "Source");
        EXPECT_EQ (eval ("painted[painted.length - 1].target").toString(), "");
        EXPECT_FALSE ((bool) eval ("painted[painted.length - 1].valid"));

        const auto image = d->renderDragImage();
        EXPECT_EQ (image.getImage().getWidth(), juce::roundToInt (c.width * c.scale));
        EXPECT_EQ (image.getImage().getHeight(), juce::roundToInt (c.height * c.scale));
        EXPECT_DOUBLE_EQ (image.getScale(), (double) c.scale);
        EXPECT_EQ (image.getImage().getPixelAt (image.getImage().getWidth() - 1, 0), juce::Colours::red);

        // Nobody holds the mouse down here: the image came too late for a drag, which ends
        // at once and tells the script so.
        ASSERT_TRUE (runMessageLoopUntil ("the drag to end", [&] { return d->isStopped(); }));
        EXPECT_FALSE (d->hasStartedDragging());
    }

    ASSERT_TRUE (runMessageLoopUntil ("the callbacks to run", [&] { return count ("ended") == (int) std::size (cases); }));
    EXPECT_EQ (juce::JSON::toString (eval ("ended"), true), "[[false, \"\"], [false, \"\"], [false, \"\"], [false, \"\"], [false, \"\"]]");
    shown->setTransform ({});
}

// A script may give any size: the drag image is held to a size a screen can show, so that a
// mistyped area (or a source made huge) cannot ask for gigabytes and bring the interface down.
TEST_F (ComponentDragInfoTest, AHugeAreaGivesAnImageNoLargerThanTheLimit)
{
    buildPanels();

    constexpr int limit = DragInfo::maxImageSide;
    struct Case { const char* area; float scale; int width, height; };
    const Case cases[] = { { "[0, 0, 100000, 100000]", 1.0f, limit, limit },
                           { "[0, 0, 3e9, 20]", 1.0f, limit, 20 },
                           { "[0, 0, 3000, 20]", 2.0f, limit, 40 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area);
        shown->setTransform (juce::AffineTransform::scale (c.scale));
        const auto paintsBefore = count ("painted");
        startDrag (juce::String ("{ paintRoutine: paintDrag, dragCallback: dragEnded, area: ") + c.area + " }");

        auto* d = shown->getCurrentDrag();
        ASSERT_NE (d, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the routine to paint", [&] { return count ("painted") > paintsBefore; }));

        const auto image = d->renderDragImage();
        EXPECT_EQ (image.getImage().getWidth(), c.width);
        EXPECT_EQ (image.getImage().getHeight(), c.height);
        EXPECT_EQ (image.getImage().getPixelAt (0, 0), juce::Colours::red);

        ASSERT_TRUE (runMessageLoopUntil ("the drag to end", [&] { return d->isStopped(); }));
    }

    shown->setTransform ({});
}

TEST_F (ComponentDragInfoTest, ASecondStartIsRefusedWhileTheFirstDragLives)
{
    buildPanels();

    startDrag ("{ paintRoutine: paintDrag, dragCallback: dragEnded, id: 1 }");
    auto* first = shown->getCurrentDrag();
    ASSERT_NE (first, nullptr);

    startDrag ("{ paintRoutine: paintDrag, dragCallback: dragEnded, id: 2 }");
    EXPECT_EQ (shown->getCurrentDrag(), first);
    EXPECT_EQ ((int) first->getDragData()["id"], 1);

    // Once it ended, the next start makes a new drag.
    ASSERT_TRUE (runMessageLoopUntil ("the first drag to end", [&] { return first->isStopped(); }));
    startDrag ("{ paintRoutine: paintDrag, dragCallback: dragEnded, id: 3 }");
    ASSERT_NE (shown->getCurrentDrag(), nullptr);
    EXPECT_EQ ((int) shown->getCurrentDrag()->getDragData()["id"], 3);

    // A description without both functions paints nothing, but its drag still takes the
    // start on the message thread (with an empty image). Nobody holds the mouse here, so it
    // ends there and the callback hears it, as a drag with an image does.
    ASSERT_TRUE (runMessageLoopUntil ("the third drag to end", [&] { return shown->getCurrentDrag()->isStopped(); }));
    ASSERT_TRUE (runMessageLoopUntil ("the callbacks so far", [&] { return count ("ended") == 2; }));
    const auto paints = count ("painted");
    startDrag ("{ dragCallback: dragEnded }");
    auto* plain = shown->getCurrentDrag();
    ASSERT_NE (plain, nullptr);
    EXPECT_FALSE (plain->hasGraphics());
    EXPECT_FALSE (plain->isStopped()) << "the drag is not ended before its start was tried";

    ASSERT_TRUE (runMessageLoopUntil ("the start without a mouse gesture to end the drag", [&] { return plain->isStopped(); }));
    EXPECT_FALSE (plain->hasStartedDragging());
    ASSERT_TRUE (runMessageLoopUntil ("its callback", [&] { return count ("ended") == 3; }));
    EXPECT_EQ (juce::JSON::toString (eval ("ended[2]"), true), "[false, \"\"]");
    EXPECT_EQ (count ("painted"), paints);
}

TEST_F (ComponentDragInfoTest, TheTopmostWidgetUnderTheMouseIsTheTargetAndIsValidIsAskedOncePerTarget)
{
    buildPanels();
    startDrag ("{ paintRoutine: paintDrag, dragCallback: dragEnded, isValid: onlyB }");
    auto* d = shown->getCurrentDrag();
    ASSERT_NE (d, nullptr);

    struct Step { juce::Point<int> position; const char* target; bool accepted; int asked; };
    const Step steps[] = {
        { { 210, 10 }, "A", false, 1 },    // A alone
        { { 220, 20 }, "A", false, 1 },    // still A: the stored answer
        { { 260, 60 }, "B", true, 2 },     // where B lies over A, the later wrapper wins
        { { 340, 140 }, "B", true, 2 },
        { { 500, 300 }, "", false, 2 },    // empty space: never taken, not asked
        { { 300, 50 }, "B", true, 3 },     // A's right edge is outside A: only B
        { { 299, 49 }, "A", false, 4 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.position.toString());
        EXPECT_EQ (shown->updateDropTarget (*d, s.position), s.accepted);
        EXPECT_EQ (d->getCurrentTargetId(), s.target);
        EXPECT_EQ (d->isTargetValid(), s.accepted);
        EXPECT_EQ (count ("asked"), s.asked);
    }

    EXPECT_EQ (juce::JSON::toString (eval ("asked"), true), "[\"A\", \"B\", \"B\", \"A\"]");
}

TEST_F (ComponentDragInfoTest, WithoutIsValidEveryComponentTakesTheDropAndTheCallbackHearsTheTarget)
{
    buildPanels();
    startDrag ("{ paintRoutine: paintDrag, dragCallback: dragEnded }");
    auto* d = shown->getCurrentDrag();
    ASSERT_NE (d, nullptr);

    EXPECT_TRUE (shown->updateDropTarget (*d, { 210, 10 }));
    EXPECT_TRUE (shown->updateDropTarget (*d, { 20, 20 })) << "the source itself";
    EXPECT_EQ (d->getCurrentTargetId(), "Source");

    d->stop();
    EXPECT_TRUE (d->isStopped());
    EXPECT_EQ (d->getCurrentTargetId(), "");

    ASSERT_TRUE (runMessageLoopUntil ("the callback to run", [&] { return count ("ended") == 1; }));
    EXPECT_EQ (juce::JSON::toString (eval ("ended"), true), "[[true, \"Source\"]]");

    // A stopped drag calls nothing more.
    d->stop();
    dispatchPendingMessages();
    EXPECT_EQ (count ("ended"), 1);
}

TEST_F (ComponentDragInfoTest, AModulationDragMarksTheMatrixSlidersAndEndsWithoutACallback)
{
    // The knob shows the sine generator's gain modulation: only such a slider takes a source.
    buildPanels ("const var Knob = Content.addKnob(\"Knob\", 400, 300);\n"
                 "Knob.connectToModulatedParameter(\"Sine\", \"GainModulation\");\n");
    auto* knob = shown->getWidgetFor ("Knob");
    ASSERT_NE (knob, nullptr);

    struct Case { const char* description; bool marked; };
    const Case cases[] = { { "Type: \"ModulationDrag\", SourceIndex: -1", false },
                           { "Type: \"ModulationDrag\", SourceIndex: 2", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        knob->getProperties().remove ("modulationDragState");

        if (auto* previous = shown->getCurrentDrag())
        {
            ASSERT_TRUE (runMessageLoopUntil ("the previous drag to end", [&] { return previous->isStopped(); }));
        }

        startDrag (juce::String ("{ paintRoutine: paintDrag, dragCallback: dragEnded, ") + c.description + " }");
        auto* d = shown->getCurrentDrag();
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->isModulationDrag(), c.marked);
        EXPECT_EQ (knob->getProperties().contains ("modulationDragState"), c.marked);

        if (c.marked)
        {
            EXPECT_EQ ((int) knob->getProperties()["modulationDragState"], 1);
        }
    }

    // The modulation drag ends (too late for the mouse) without telling the script; the
    // first drag, an ordinary one, did.
    auto* d = shown->getCurrentDrag();
    ASSERT_TRUE (runMessageLoopUntil ("the modulation drag to end", [&] { return d->isStopped(); }));
    dispatchPendingMessages();
    EXPECT_EQ (count ("ended"), 1);

    MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*shown, d->getDragData(), 0);
    EXPECT_EQ ((int) knob->getProperties()["modulationDragState"], 0);
}

} // namespace kobu::test
