// Transitions between pseudo-states: the state watcher starts and retargets animator items,
// the animator advances them, and the getters follow them for the painted target only.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"

namespace kobu::simple_css::test
{

namespace transitionTests
{
    /** A root with one child whose sheet animates "width" between the plain and hover state. */
    struct Scene
    {
        // Drives transitions by hand: a scene builds a root, a child and its sheet, and tests then
        // alternate setState, advanceTo and a read through the sheet's getters. The constructor's
        // order matters. The rules and the "#Box" selector must be in place before the sheet is
        // looked up, and the clock is set to zero so that later times count from there. The last
        // call reports state 0 as the first state, from which a later change can animate; without
        // it, the first setState would itself be the first state and start nothing.
        explicit Scene (const juce::String& css)
        {
            root.setCSS (css);
            setComponentSelectors (&child, { "#Box" });
            root.addAndMakeVisible (child);
            child.setBounds (0, 0, 200, 100);
            sheet = root.css.getForComponent (&child);
            root.animator.lastTimeMs = 0.0;
            root.stateWatcher.checkChanges ({ &child }, sheet, 0);
        }

        // Hands the bits straight to the watcher, so no mouse events are needed and the change is
        // handled within the call.
        void setState (int bits)                   { root.stateWatcher.checkChanges ({ &child }, sheet, bits); }
        // Takes a point in time, not a step: advanceTo (500) followed by advanceTo (1100) moves on
        // by 600 ms.
        void advanceTo (double ms)                 { root.animator.advance (ms); }

        float widthOnScreen (int bits = 0)
        {
            // Looks unused, but it makes the child the painted target while it lives. Without it
            // the getter would skip the running transition and return the value from the rules.
            Renderer r (&child, &root.stateWatcher);
            return sheet->getPixelValue ({ 0, 0, 200, 100 }, { "width", PseudoState (bits) }, 0.0f);
        }

        RootComponent root;
        juce::Component child;
        // Looked up once, so the watcher and the getters work on the same sheet throughout a test.
        StyleSheet::Ptr sheet;
    };

    constexpr int hover = (int) PseudoClassType::Hover;
} // namespace transitionTests

TEST (CssTransition, FirstStateNeverAnimatesAndAChangeStartsAnItem)
{
    transitionTests::Scene scene ("#Box { width: 0px; transition: width 1s linear; } #Box:hover { width: 100px; }");
    EXPECT_TRUE (scene.root.animator.items.isEmpty());

    scene.setState (transitionTests::hover);
    ASSERT_EQ (scene.root.animator.items.size(), 1);
    // The rule for hover says 100px, yet the read gives 0: the new item answers from its start
    // value until time moves.
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 0.0f, 1e-3f);

    scene.advanceTo (500.0);
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 50.0f, 0.5f);
    // Whatever state a getter names, the running transition answers for this target.
    EXPECT_NEAR (scene.widthOnScreen (0), 50.0f, 0.5f);

    // Past the 1000 ms of the transition, the item is removed, and the 100 now comes from the
    // hover rule itself.
    scene.advanceTo (1100.0);
    EXPECT_TRUE (scene.root.animator.items.isEmpty());
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 100.0f, 1e-3f);
}

TEST (CssTransition, DelayHoldsTheStartValue)
{
    transitionTests::Scene scene ("#Box { width: 0px; transition: width 0.5s linear 0.25s; } #Box:hover { width: 100px; }");
    scene.setState (transitionTests::hover);

    // The last step is 225 ms, still inside the delay of 250 ms.
    for (double ms = 15.0; ms < 240.0; ms += 15.0)
    {
        scene.advanceTo (ms);
        EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 0.0f, 1e-3f) << ms;
    }

    scene.advanceTo (500.0);
    // Counted exactly, 250 ms of the 500 ms have run, which would be 50; the bound of 30 only asks
    // that the movement is well under way after the delay.
    EXPECT_GT (scene.widthOnScreen (transitionTests::hover), 30.0f);
}

TEST (CssTransition, ADelayWithoutADurationStartsAtOnceAndRunsForOneSecond)
{
    transitionTests::Scene scene ("#Box { width: 0px; transition: width 0s linear 0.25s; } #Box:hover { width: 100px; }");
    scene.setState (transitionTests::hover);
    ASSERT_EQ (scene.root.animator.items.size(), 1);

    // 15 ms of one second is 1.5% of 100px. Waiting for the delay would still give 0, and a
    // duration of zero taken literally would give 100.
    scene.advanceTo (15.0);
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 1.5f, 0.01f) << "no wait for the delay";

    scene.advanceTo (500.0);
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 50.0f, 0.01f);

    scene.advanceTo (1010.0);
    EXPECT_TRUE (scene.root.animator.items.isEmpty());
    EXPECT_NEAR (scene.widthOnScreen (transitionTests::hover), 100.0f, 1e-3f);
}

TEST (CssTransition, LeavingHalfwayMovesOnFromTheValueOnScreen)
{
    transitionTests::Scene scene ("#Box { width: 0px; transition: width 1s linear; } #Box:hover { width: 100px; }");
    scene.setState (transitionTests::hover);
    scene.advanceTo (600.0);
    const auto onScreen = scene.widthOnScreen (transitionTests::hover);
    EXPECT_NEAR (onScreen, 60.0f, 0.5f);

    // Going back retargets the running item instead of adding a second one, so the count stays at
    // one. The value on screen becomes the new start; jumping to 100 or 0 first would be visible.
    scene.setState (0);
    ASSERT_EQ (scene.root.animator.items.size(), 1);
    EXPECT_NEAR (scene.widthOnScreen (0), onScreen, 0.5f);

    // The way back takes a full second of its own from 600 ms. At 1100 ms half of it has passed:
    // 60 + (0 - 60) * 0.5 = 30.
    scene.advanceTo (1100.0);
    EXPECT_NEAR (scene.widthOnScreen (0), 30.0f, 0.5f);
}

TEST (CssTransition, TwoTargetsOfOneSheetAnimateApart)
{
    transitionTests::Scene scene ("#Box { width: 0px; transition: width 1s linear; } #Box:hover { width: 100px; }");
    juce::Component other;
    setComponentSelectors (&other, { "#Box" });
    scene.root.addAndMakeVisible (other);
    // Gives the second component its own first state under the shared sheet; only the first one
    // goes to hover below.
    scene.root.stateWatcher.checkChanges ({ &other }, scene.sheet, 0);

    scene.setState (transitionTests::hover);
    scene.advanceTo (500.0);

    // With the other component as the painted target, the read must pass over the first one's
    // item, which stands at 50.
    Renderer r (&other, &scene.root.stateWatcher);
    EXPECT_NEAR (scene.sheet->getPixelValue ({ 0, 0, 200, 100 }, { "width", PseudoState (0) }, 0.0f), 0.0f, 1e-3f);
}

TEST (CssTransition, AnInterruptedTransformKeepsEveryFunction)
{
    struct Case
    {
        const char* plain;
        const char* hover;
        float scaleHalfway, degreesHalfway;
    };

    // Halfway values are means of both ends. In the first case "none" counts as scale 1 and 0
    // degrees, so scale is (1 + 2) / 2 = 1.5 and rotation 45 / 2 = 22.5.
    const Case cases[] = {
        { "none", "rotate(45deg) scale(2)", 1.5f, 22.5f },
        // A function that changes nothing (a matrix) before the others: they stay after it.
        { "matrix(1, 0, 0, 1, 0, 0) rotate(0deg)", "matrix(1, 0, 0, 1, 0, 0) rotate(90deg)", 1.0f, 45.0f },
        { "translate(0px) rotate(0deg) scale(1)", "translate(0px) rotate(90deg) scale(3)", 2.0f, 45.0f },
    };

    for (const auto& c : cases)
    {
        transitionTests::Scene scene (juce::String ("#Box { transform: ") + c.plain + "; transition: transform 1s linear; }"
                                      + "#Box:hover { transform: " + c.hover + "; }");
        scene.setState (transitionTests::hover);
        scene.advanceTo (500.0);
        // No time passes after this, so the reversed transition is still at its start and must
        // show the transform reached halfway.
        scene.setState (0);

        auto transformNow = [&scene]
        {
            Renderer r (&scene.child, &scene.root.stateWatcher);
            return scene.sheet->getTransform ({ 0, 0, 200, 100 }, PseudoState (0));
        };

        // The first evaluation after the retarget collapses the snapshot; the second reads the
        // stored text again: both must give the same box.
        const auto first = transformNow();
        const auto second = transformNow();
        EXPECT_NEAR (first.mat00, second.mat00, 1e-4f) << c.hover;
        EXPECT_NEAR (first.mat01, second.mat01, 1e-4f) << c.hover;
        EXPECT_NEAR (first.mat10, second.mat10, 1e-4f) << c.hover;
        EXPECT_NEAR (first.mat02, second.mat02, 1e-3f) << c.hover;

        // Halfway: rotated and scaled halfway.
        const auto scale = std::sqrt (second.mat00 * second.mat00 + second.mat10 * second.mat10);
        // Under a rotation with uniform scale s, the first matrix column is (s cos a, s sin a):
        // its length gives the scale and its angle the rotation, whatever the translation is.
        const auto degrees = juce::radiansToDegrees (std::atan2 (second.mat10, second.mat00));
        EXPECT_NEAR (scale, c.scaleHalfway, 1e-3f) << c.hover;
        EXPECT_NEAR (degrees, c.degreesHalfway, 1e-2f) << c.hover;
    }
}

TEST (CssTransition, ShadowListsOfDifferentLengthDrawNoShadowUntilTheTransitionEnds)
{
    struct Case
    {
        const char* plain;
        const char* hover;
        size_t layersHalfway, layersAtTheEnd;
    };

    // Lists are blended only when their lengths match. "none" counts as an empty list, so even
    // none to one draws nothing halfway.
    const Case cases[] = {
        { "0px 0px 2px red", "0px 0px 2px red, 0px 0px 6px blue", 0, 2 },   // one to two
        { "0px 0px 2px red, 0px 0px 6px blue", "0px 0px 2px red", 0, 1 },   // two to one
        { "none", "0px 0px 6px blue", 0, 1 },                               // none to one
        { "0px 0px 2px red", "0px 0px 6px blue", 1, 1 },                    // same length: interpolated
    };

    for (const auto& c : cases)
    {
        transitionTests::Scene scene (juce::String ("#Box { box-shadow: ") + c.plain + "; transition: box-shadow 1s linear; }"
                                      + "#Box:hover { box-shadow: " + c.hover + "; }");
        scene.setState (transitionTests::hover);

        const auto layersAt = [&scene] (double ms)
        {
            // Time must move before the shadow is read, as the getter only reports where the item
            // stands now.
            scene.advanceTo (ms);
            Renderer r (&scene.child, &scene.root.stateWatcher);
            return scene.sheet->getShadow ({ 0, 0, 200, 100 }, { "box-shadow", PseudoState (transitionTests::hover) }, false);
        };

        const auto halfway = layersAt (500.0);
        EXPECT_EQ (halfway.size(), c.layersHalfway) << c.plain << " -> " << c.hover;

        // Only the last case has a layer here. Its radius is (2 + 6) / 2 = 4, and its colour lies
        // midway between red and blue.
        if (halfway.size() == 1)
        {
            EXPECT_EQ (halfway[0].radius, 4);
            EXPECT_EQ (halfway[0].colour, juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.5f));
        }

        // After the end the layers come from the hover rule again, at their full number.
        EXPECT_EQ (layersAt (1100.0).size(), c.layersAtTheEnd) << c.plain << " -> " << c.hover;
    }
}

} // namespace kobu::simple_css::test
