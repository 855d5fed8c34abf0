// The CSS root: its members, installing style sheets, and the animator's ticks.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

namespace rootTests
{
    using Counted = juce::Component;

    Animator::Item* addItem (Animator& animator, juce::Component* c, double duration, double progress = 0.0,
                             double delayRemaining = 0.0)
    {
        auto* item = animator.items.add (new Animator::Item());
        item->target = { c };
        item->transition.active = true;
        item->transition.duration = duration;
        item->progress = progress;
        item->delayRemaining = delayRemaining;
        return item;
    }
} // namespace rootTests

TEST (CssRootComponent, OwnsItsAnimatorStateWatcherAndCollection)
{
    RootComponent root;

    EXPECT_TRUE (root.animator.isTimerRunning());
    EXPECT_EQ (root.animator.getTimerInterval(), 15);
    EXPECT_EQ (root.css.animator, &root.animator);
    EXPECT_EQ (&root.stateWatcher.root, static_cast<CSSRootComponent*> (&root));
    EXPECT_EQ (&root.stateWatcher.animator, &root.animator);
    EXPECT_TRUE (root.stateWatcher.entries.empty());
    EXPECT_EQ (root.stateWatcher.defaultEntry.target.component.get(), nullptr);
    EXPECT_EQ (root.stateWatcher.defaultEntry.target.subComponentIndex, -1);
    EXPECT_EQ (root.createDataProvider(), nullptr);
    EXPECT_TRUE (root.css.isEmpty());

    juce::Component c;
    root.stateWatcher.registerComponent (&c);
    root.stateWatcher.registerComponent (&c);
    EXPECT_EQ (root.stateWatcher.watchedComponents.size(), 1u);
}

TEST (CssRootComponent, InstallingSheetsHandsThemTheAnimator)
{
    RootComponent root;

    // A collection moved in brings the pointer of wherever it was built; the root wires it
    // to its own animator again.
    auto built = buildCollection ("div { color: red; }");
    Animator elsewhere;
    built.setAnimator (&elsewhere);

    EXPECT_TRUE (root.setStyleSheets (std::move (built)).wasOk());
    EXPECT_EQ (root.css.animator, &root.animator);
    EXPECT_EQ (root.css.list.getFirst()->animator, &root.animator);

    const auto failed = root.setStyleSheets ("div { color: red }");
    EXPECT_EQ (failed.getErrorMessage(), "Line 1, column 19: Expected ;");
    EXPECT_EQ (root.css.list.size(), 1);   // the installed sheets stay

    // A root with a data provider runs the at-rules of what it installs.
    struct ProvidingRoot : public RootComponent
    {
        struct Provider : public StyleSheet::Collection::DataProvider
        {
            juce::Font loadFont (const juce::String& name, const juce::String&) override { return juce::Font (name, 10.0f, 0); }
            juce::String importStyleSheet (const juce::String&) override { return ".imported { color: blue; }"; }
            juce::Image loadImage (const juce::String&) override { return {}; }
        };

        std::unique_ptr<StyleSheet::Collection::DataProvider> createDataProvider() override
        {
            return std::make_unique<Provider>();
        }
    };

    ProvidingRoot providing;
    EXPECT_TRUE (providing.setStyleSheets ("@import 'x.css'; div { color: red; }").wasOk());
    ASSERT_EQ (providing.css.list.size(), 2);
    EXPECT_EQ (firstSelectorOf (providing.css.list[0].get()), ".imported");
    EXPECT_EQ (providing.css.list[0]->animator, &providing.animator);
}

TEST (CssRootComponent, AnimatorTicks)
{
    using namespace rootTests;

    RootComponent root;
    root.animator.stopTimer();   // the test drives the ticks
    auto& animator = root.animator;

    Counted running, finishing, delayed;
    auto gone = std::make_unique<Counted>();

    auto* r = addItem (animator, &running, 1.0);
    addItem (animator, &finishing, 0.1, 0.95);
    auto* d = addItem (animator, &delayed, 0.5, 0.0, 0.5);
    auto* zero = addItem (animator, &running, 0.0);
    zero->target.subComponentIndex = 3;
    addItem (animator, gone.get(), 1.0);
    gone.reset();

    animator.lastTimeMs = 1000.0;
    animator.advance (1100.0);   // 0.1 s

    EXPECT_EQ (animator.items.size(), 3);         // the finished one and the dead one are gone
    EXPECT_DOUBLE_EQ (r->progress, 0.1);
    EXPECT_DOUBLE_EQ (zero->progress, 0.1);       // a duration of 0 counts as one second
    EXPECT_DOUBLE_EQ (d->progress, 0.0);          // still waiting: 0.5 - 0.2
    EXPECT_DOUBLE_EQ (d->delayRemaining, 0.3);
    EXPECT_EQ (animator.lastTimeMs, 1100.0);

    animator.advance (1300.0);   // 0.2 s: the delay ends, and the item moves by the whole step
    EXPECT_DOUBLE_EQ (d->progress, 0.4);
    EXPECT_NEAR (r->progress, 0.3, 1e-12);

    animator.advance (2300.0);   // everything passes its end
    EXPECT_TRUE (animator.items.isEmpty());

    // Progress below 0 ends an item as well.
    addItem (animator, &running, 1.0, -0.5);
    animator.advance (2400.0);
    EXPECT_TRUE (animator.items.isEmpty());
}

TEST (CssRootComponent, AnItemMadeBeforeTheFirstTickStartsFromTheConstruction)
{
    RootComponent root;
    root.animator.stopTimer();
    juce::Component c;
    auto* item = rootTests::addItem (root.animator, &c, 10.0);

    root.animator.advance (root.animator.lastTimeMs + 15.0);
    EXPECT_NEAR (item->progress, 0.0015, 1e-9);
}

} // namespace kobu::simple_css::test
