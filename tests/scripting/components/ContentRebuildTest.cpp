// Components made from the stored description: the walk's order, parents and unknown types, a
// rebuild that keeps the values and tells its listeners, the export and restore of the values,
// and the script references that a content drops.

#include "ComponentTestHelpers.h"

#include "frontend/controller/ScriptComponentSelection.h"

#include <thread>

namespace kobu::test
{

namespace
{
    /** Notes whether its processor's weak references were already empty when it went. */
    struct WatchingSlider : public ScriptSlider
    {
        // The reference is weak, so the slider does not keep its processor alive. The processor
        // passed in must be a ScriptBaseMidiProcessor, as the cast yields null for another type
        // and the reference would then be empty from the start.
        WatchingSlider (ProcessorWithScriptingContent* p, const juce::Identifier& n, int px, int py)
            : ScriptSlider (p, n, px, py), processor (dynamic_cast<ScriptBaseMidiProcessor*> (p)) {}

        // Runs before the ScriptSlider base and the member are destroyed, so the reference can
        // still be asked here. A null result means that the processor's weak references were
        // cleared before this component was released.
        ~WatchingSlider() override      { emptyWhenGone = processor.get() == nullptr; }

        juce::WeakReference<ScriptBaseMidiProcessor> processor;
        // Static because the slider no longer exists when the test reads the result. The value
        // outlives a test, so it has to be reset before use.
        static inline bool emptyWhenGone = false;
    };

    // Uses EXPECT rather than ASSERT because ASSERT needs a function that returns void. XML that
    // does not parse gives an invalid tree, which is still returned after the failure is reported
    // with its text.
    juce::ValueTree treeFromXml (const char* xml)
    {
        auto tree = juce::ValueTree::fromXml (xml);
        EXPECT_TRUE (tree.isValid()) << xml;
        return tree;
    }
} // namespace

TEST_F (ContentTest, TheDescriptionMakesComponentsDepthFirst)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* expected;   // "name(parent)" in list order
    };

    // In the second case Below reports X as its parent although no component X exists, so the
    // parent name comes from the nesting of the nodes. In the fourth, A is made first and its node
    // then goes below B, where the walk could meet it again; the expected list has A once and
    // still ahead of B, its parent.
    const Case cases[] = {
        { "a parent before its children, siblings in stored order",
          "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" x=\"10\" y=\"20\"/>"
          "<Component type=\"ScriptSlider\" id=\"P\"><Component type=\"ScriptButton\" id=\"B\"/></Component></ContentProperties>",
          "A() P() B(P)" },
        { "a node of unknown type makes nothing, its children are made",
          "<ContentProperties><Component type=\"ScriptFancy\" id=\"X\"><Component type=\"ScriptButton\" id=\"Below\"/></Component>"
          "<Component id=\"NoType\"/></ContentProperties>",
          "Below(X)" },
        { "a stored parent wins over the nesting",
          "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\"/><Component type=\"ScriptSlider\" id=\"P\">"
          "<Component type=\"ScriptButton\" id=\"B\" parentComponent=\"A\"/></Component></ContentProperties>",
          "A() P() B(A)" },
        { "a stored parent further on moves the node there, and its component is made once",
          "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" parentComponent=\"B\"/>"
          "<Component type=\"ScriptSlider\" id=\"B\"/></ContentProperties>",
          "A(B) B()" },
        { "grouping nodes are walked through",
          "<ContentProperties><Group><Component type=\"ScriptButton\" id=\"G\"/></Group></ContentProperties>",
          "G()" },
    };

    // The loop variable must stay a reference: its address minus the start of the array is the
    // case's index, which gives the processors the distinct names Walk0 to Walk4. A processor per
    // case keeps components of one case out of the next.
    for (const auto& c : cases)
    {
        auto* p = addScriptProcessor (juce::String ("Walk") + juce::String (&c - cases));
        auto& walked = *p->getScriptingContent();
        // The description has to be in place before the rebuild, which reads the content's own
        // property tree.
        walked.setPropertyTree (treeFromXml (c.xml));
        walked.rebuildComponentsFromPropertyTree();

        juce::StringArray made;

        for (auto* component : walked.getComponentsSnapshot())
            made.add (component->getName().toString() + "(" + component->getPropertyValue ("parentComponent").toString() + ")");

        EXPECT_EQ (made.joinIntoString (" "), juce::String (c.expected)) << c.what;
        // The processor's attributes follow its components one to one, so nodes that made nothing
        // must not add an attribute either.
        EXPECT_EQ (p->getNumAttributes(), made.size()) << c.what;
    }

    // The properties of the node are the component's, none listed as set by the script.
    auto* first = addScriptProcessor ("Positions");
    first->getScriptingContent()->setPropertyTree (treeFromXml (cases[0].xml));
    first->getScriptingContent()->rebuildComponentsFromPropertyTree();
    auto* a = first->getScriptingContent()->getComponent ("A");
    // Ends the test here if A was not made, since the lines below dereference it.
    ASSERT_NE (a, nullptr);
    EXPECT_EQ ((int) a->getPropertyValue ("x"), 10);
    EXPECT_EQ ((int) a->getPropertyValue ("y"), 20);
    EXPECT_TRUE (a->getScriptChangedProperties().isEmpty());
}

// Moving a node while its siblings are being walked shifts their positions, so a walk that relied
// on the index could read a neighbour's node or skip one.
TEST_F (ContentTest, EachComponentReadsItsOwnNodeWhereverTheWalkFindsIt)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* expected;   // "name:x" in list order
    };

    // A's node leaves the root for C, which is nested in P, so P slides from the second place in
    // the root to the first. The distinct x values show whether a component took its properties
    // from another node: P must still read 2, and C, which has gained a child, 4.
    const Case cases[] = {
        { "nested and moved nodes",
          "<ContentProperties><Component type=\"ScriptSlider\" id=\"A\" x=\"1\" parentComponent=\"C\"/>"
          "<Component type=\"ScriptPanel\" id=\"P\" x=\"2\"><Component type=\"ScriptButton\" id=\"B\" x=\"3\"/>"
          "<Component type=\"ScriptPanel\" id=\"C\" x=\"4\"/></Component></ContentProperties>",
          "A:1 P:2 B:3 C:4" },
    };

    for (const auto& c : cases)
    {
        auto* p = addScriptProcessor (juce::String ("Own") + juce::String (&c - cases));
        auto& walked = *p->getScriptingContent();
        walked.setPropertyTree (treeFromXml (c.xml));
        walked.rebuildComponentsFromPropertyTree();

        juce::StringArray made;

        for (auto* component : walked.getComponentsSnapshot())
            made.add (component->getName().toString() + ":" + component->getPropertyValue ("x").toString());

        EXPECT_EQ (made.joinIntoString (" "), juce::String (c.expected)) << c.what;
    }
}

// createComponentsFromValueTree() adds to the components that are there and does not look for one
// of the same name. Removing the old ones is left to the caller, as
// rebuildComponentsFromPropertyTree() does.
TEST_F (ContentTest, WalkingTwiceWithoutTheRemovalDoublesTheComponents)
{
    content().setPropertyTree (treeFromXml ("<ContentProperties><Component type=\"ScriptSlider\" id=\"A\"/></ContentProperties>"));
    content().createComponentsFromValueTree (content().getPropertyTree());
    content().createComponentsFromValueTree (content().getPropertyTree());

    EXPECT_EQ (componentNames(), "A A");
    EXPECT_EQ (content().getPropertyTree().getNumChildren(), 1) << "the walk writes no node";
}

TEST_F (ContentTest, ARebuildKeepsTheValuesAndTellsItsListeners)
{
    struct Listener : public Content::RebuildListener
    {
        void onContentRebuilt() override        { ++rebuilds; }
        int rebuilds = 0;
    };

    // Both listeners are registered before the compile, so the count of 1 expected further down
    // also shows that compiling does not notify them.
    auto kept = std::make_unique<Listener>();
    auto gone = std::make_unique<Listener>();
    content().addRebuildListener (kept.get());
    content().addRebuildListener (gone.get());
    // Destroyed without being removed: the content must notice that the listener went and neither
    // call it nor count it.
    gone.reset();

    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nconst var Button = Content.addButton(\"Button\", 0, 0);\n"
             "inline function onKnob(c, v) {}\nKnob.setControlCallback(onKnob);");
    // Values that differ from those of a fresh component, so that finding them after the rebuild
    // proves they were carried over.
    slider ("Knob")->setValue (0.6);
    button ("Button")->setValue (1);
    // The counted pointer keeps the removed knob alive. Its address therefore cannot be reused by
    // the new knob, which makes the pointer comparison below meaningful, and its callback can
    // still be read.
    const auto oldKnob = ScriptComponent::Ptr (component ("Knob"));

    // The result is the number of components made, here the knob and the button.
    EXPECT_EQ (content().rebuildComponentsFromPropertyTree(), 2);

    EXPECT_NE (component ("Knob"), oldKnob.get()) << "the components are made again";
    // Compared as float because a restored value can pass through float, and 0.6f widened to
    // double is not equal to 0.6.
    EXPECT_FLOAT_EQ ((float) (double) component ("Knob")->getValue(), 0.6f);
    EXPECT_DOUBLE_EQ ((double) component ("Button")->getValue(), 1.0);
    EXPECT_TRUE (oldKnob->getControlCallback().isVoid()) << "the old components lost their script references";
    EXPECT_FALSE (content().isInitialised()) << "callbacks wait for the next compile";

    EXPECT_EQ (kept->rebuilds, 1) << "on the message thread the listeners hear it at once";
    EXPECT_EQ (content().getNumRebuildListeners(), 1) << "a listener that went is dropped";

    // From another thread the message arrives on the message thread.
    std::thread other ([this] { content().rebuildComponentsFromPropertyTree(); });
    // Joining first means that the rebuild itself has finished; what remains is the message, which
    // needs this thread's loop to run before the count can reach 2.
    other.join();
    ASSERT_TRUE (runMessageLoopUntil ("the rebuild message", [&kept] { return kept->rebuilds == 2; }));

    content().removeRebuildListener (kept.get());
}

TEST_F (ContentTest, ARebuildLeavesTheDescriptionAsItWas)
{
    // A knob keeps the values it was made with (defaults included); a button holds what the
    // script set; a panel below another gets its parent; no top-level node gets an empty one.
    runInit ("const var Knob = Content.addKnob(\"Knob\", 10, 20);\n"
             "const var Button = Content.addButton(\"Button\", 0, 0);\nButton.set(\"text\", \"Go\");\n"
             "const var Outer = Content.addPanel(\"Outer\", 0, 0);\n"
             "const var Inner = Content.addPanel(\"Inner\", 5, 5);\nInner.set(\"parentComponent\", \"Outer\");");

    // A ValueTree is a handle to shared data, so a plain assignment would compare the tree with
    // itself. The deep copy keeps the state from before the rebuild.
    const auto before = content().getPropertyTree().createCopy();
    // The script does not set stepSize, so finding it confirms that the stored description
    // includes defaults and that the comparison below covers them.
    ASSERT_TRUE (before.getChildWithProperty ("id", "Knob").hasProperty ("stepSize"));

    content().rebuildComponentsFromPropertyTree();

    // Compares types, properties and children by content, so nodes may be replaced as long as
    // nothing in them differs.
    EXPECT_TRUE (content().getPropertyTree().isEquivalentTo (before))
        << "before:\n" << before.toXmlString() << "after:\n" << content().getPropertyTree().toXmlString();
}

TEST_F (ContentTest, WebViewsAndMultipageDialogsAreMadeAgainFromTheDescription)
{
    runInit ("const var W = Content.addWebView(\"W\", 10, 20);\nW.set(\"width\", 300);\n"
             "const var D = Content.addMultipageDialog(\"D\", 30, 40);\n");

    EXPECT_EQ (content().rebuildComponentsFromPropertyTree(), 2);
    EXPECT_EQ (componentNames(), "W D");

    struct Case { const char* name; const char* type; int x, width; };
    // A width of -1 marks a case whose script sets none, and the loop then skips that check.
    const Case cases[] = {
        { "W", "ScriptWebView", 10, 300 },
        { "D", "ScriptMultipageDialog", 30, -1 },
    };

    for (const auto& c : cases)
    {
        auto* made = component (c.name);
        ASSERT_NE (made, nullptr) << c.name;
        EXPECT_EQ (made->getObjectName().toString(), c.type);
        EXPECT_EQ ((int) made->getPropertyValue ("x"), c.x) << c.name;

        if (c.width >= 0)
        {
            EXPECT_EQ ((int) made->getPropertyValue ("width"), c.width) << c.name;
        }

        // A script that looks the component up after the rebuild finds it.
        ASSERT_TRUE (run (juce::String ("var found = Content.getComponent(\"") + c.name + "\");").wasOk());
        // Compares the object itself, not its name, so a lookup that returned the component from
        // before the rebuild would fail.
        EXPECT_EQ (get ("found").getObject(), made) << c.name;
    }
}

TEST_F (ContentTest, ARebuildReleasesTheComponentsSelectedForEditing)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    // Holding the old knob rules out that the selection empties merely because the knob was
    // destroyed; the rebuild has to take it out.
    const ScriptComponent::Ptr old (component ("Knob"));
    auto& selection = mc.getScriptComponentSelection();
    selection.select (old.get());
    ASSERT_EQ (selection.getSelection().size(), 1);

    content().rebuildComponentsFromPropertyTree();
    EXPECT_TRUE (selection.getSelection().isEmpty()) << "the removed knob is not kept selected";
}

TEST_F (ContentTest, TheValuesOfPresetControlsAreExportedAndRestored)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.set(\"defaultValue\", 0.25);\n"
             "const var Button = Content.addButton(\"Button\", 0, 0);\nButton.set(\"defaultValue\", 1);\n"
             "const var Hidden = Content.addKnob(\"Hidden\", 0, 0);\nHidden.set(\"saveInPreset\", false);");

    // All three values differ from the defaults, so a control that is reset can be told from one
    // that is left alone.
    slider ("Knob")->setValue (0.7);
    button ("Button")->setValue (0);
    slider ("Hidden")->setValue (0.9);

    const auto exported = content().exportAsValueTree();
    ASSERT_TRUE (exported.hasType ("Content"));
    EXPECT_EQ (exported.getNumChildren(), 2) << "only the controls that presets store";
    EXPECT_EQ (exported.getChild (0)["id"].toString(), "Knob");

    struct Case { const char* what; const char* xml; double knob, button, hidden; };

    // The cases run in order on the same content and build on each other. The third expects 0.25
    // for Knob because the second reset it to its default and the untyped child's 0.8 is ignored;
    // directly after the first case it would be 0.1f. Hidden stays at 0.9 throughout, even where
    // the first case stores 0.2 for it. A restored number passes through float, hence the cast of
    // 0.1f, while 0.25 and 1.0 are exact in both types.
    const Case cases[] = {
        { "the stored values come back",
          "<Content><Control type=\"ScriptSlider\" id=\"Knob\" value=\"0.1\"/><Control type=\"ScriptButton\" id=\"Button\" value=\"1\"/>"
          "<Control type=\"ScriptSlider\" id=\"Hidden\" value=\"0.2\"/></Content>",
          (double) 0.1f, 1.0, 0.9 },
        { "a missing control returns to its default",
          "<Content><Control type=\"ScriptButton\" id=\"Button\" value=\"0\"/></Content>",
          0.25, 0.0, 0.9 },
        { "a child without a type leaves the control",
          "<Content><Control id=\"Knob\" value=\"0.8\"/><Control type=\"ScriptButton\" id=\"Button\" value=\"1\"/></Content>",
          0.25, 1.0, 0.9 },
    };

    for (const auto& c : cases)
    {
        content().restoreFromValueTree (treeFromXml (c.xml));
        EXPECT_DOUBLE_EQ ((double) component ("Knob")->getValue(), c.knob) << c.what;
        EXPECT_DOUBLE_EQ ((double) component ("Button")->getValue(), c.button) << c.what;
        EXPECT_DOUBLE_EQ ((double) component ("Hidden")->getValue(), c.hidden) << c.what;
    }
}

TEST_F (ContentTest, DroppingTheScriptReferencesCancelsAPendingRun)
{
    // A front interface: its changed() on the message thread waits for the content's dispatcher.
    runInit ("Content.makeFrontInterface(100, 100);\n"
             "const var Knob = Content.addKnob(\"Knob\", 0, 0);\nvar runs = 0;\n"
             "inline function onKnob(c, v) { runs++; }\nKnob.setControlCallback(onKnob);");
    // Read as a baseline, so the check at the end does not depend on whether the compile already
    // ran the callback.
    const auto before = (int) get ("runs");

    ASSERT_TRUE (run ("Knob.changed();").wasOk());
    // Makes sure there is a pending run to cancel; without it the test could pass with nothing
    // queued.
    ASSERT_TRUE (component ("Knob")->isControlCallbackPending());

    content().clearComponentScriptReferences();

    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());
    EXPECT_TRUE (component ("Knob")->getControlCallback().isVoid());

    // Calls the dispatcher's timer directly instead of waiting for it, then lets the script thread
    // finish. A run that had survived the cancellation would have raised the counter by the time
    // it is compared.
    content().getUpdateDispatcher()->timerCallback();
    waitForScriptThread();
    EXPECT_EQ ((int) get ("runs"), before);
}

// The knob has no control callback here, yet changed() still marks a run as pending. Making a new
// engine must clear that mark while the component itself stays in the content.
TEST_F (ContentTest, TheEngineThatEndsCancelsThePendingRuns)
{
    runInit ("Content.makeFrontInterface(100, 100);\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
    ASSERT_TRUE (run ("Knob.changed();").wasOk());
    ASSERT_TRUE (component ("Knob")->isControlCallbackPending());

    script->createScriptEngine();
    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());
}

TEST_F (ContentTest, AComponentKeptBeyondItsContentStillAnswers)
{
    // Declared outside the block so that this reference outlives the processor and its content,
    // which are destroyed where the block ends.
    ScriptComponent::Ptr kept;

    {
        auto p = std::make_unique<JavascriptMidiProcessor> (&mc, "Temporary");
        p->getScriptingContent()->setAllowedToAddComponents (true);
        kept = p->getScriptingContent()->addComponentOfType<ScriptSlider> ("Knob", 3, 4);
        ASSERT_NE (kept, nullptr);
    }

    // What a script that kept it (in a shared variable, say) can still do.
    EXPECT_EQ (kept->getContent(), nullptr);
    // These calls reach a component whose content is null, so the paths for setting a property,
    // setting a value and signalling a change must all cope without one.
    kept->setScriptObjectPropertyWithChangeMessage ("text", "still here");
    kept->setValue (0.5);
    kept->changed();
    EXPECT_EQ (kept->getPropertyValue ("text").toString(), "still here");
    EXPECT_EQ ((int) kept->getPropertyValue ("x"), 3);
    EXPECT_TRUE (kept->getChildComponents().isEmpty());
}

TEST_F (ContentTest, AScriptMidiProcessorsWeakReferencesAreEmptyBeforeItsComponentsGo)
{
    // Reset first, as the static could still be true from an earlier run in the same process.
    WatchingSlider::emptyWhenGone = false;

    {
        auto p = std::make_unique<JavascriptMidiProcessor> (&mc, "Temporary");
        p->getScriptingContent()->setAllowedToAddComponents (true);
        // The content holds the slider from here on, so it goes when the processor does at the end
        // of the block. Its destructor then records whether the weak references were cleared
        // first; in the other order, code run by a dying component could still reach a processor
        // that is partly destroyed.
        ASSERT_NE (p->getScriptingContent()->addComponentOfType<WatchingSlider> ("Watcher", 0, 0), nullptr);
    }

    EXPECT_TRUE (WatchingSlider::emptyWhenGone);
}

} // namespace kobu::test
