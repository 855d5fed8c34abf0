/*
 * Builds the stacked icon buttons beside a container's parameters and carries out their clicks.
 * Clicks arrive in buttonClicked(), which does nothing once the container is gone. Adding a
 * parameter goes through a name question whose callback asks again while the name is taken or
 * refused, and ends when the user cancels or leaves it empty. The edit switch is passed on to the
 * sliders of the enclosing strip, while the page switch writes the container's tree first and has
 * the enclosing graph rebuild its nodes afterwards.
 */
#include "nodegraph/ui/MacroToolbar.h"

#include "update/MarkdownLinkHelpers.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/ui/ContainerParameterComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "nodegraph/ui/TextQuestion.h"
#include "update/PresetHandler.h"

namespace vantra
{

juce::Path MacroToolbar::Factory::createPath (const juce::String& name) const
{
    const auto id = kobu::MarkdownLinkHelpers::toPathId (name);
    juce::Path p;

    if (id == "add")
    {
        // A plus sign.
        p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
        // Both bars are 2 units thick and centred on (5, 5), so they cross in the middle of a 10
        // by 10 square.
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
    }
    else if (id == "drag")
    {
        // A handle: two rows of three dots.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.addEllipse ((float) col * 4.0f, (float) row * 4.0f + 2.0f, 2.0f, 2.0f);
    }
    else if (id == "tabs")
    {
        // Two tabs over a page.
        p.addRectangle (0.0f, 3.0f, 10.0f, 7.0f);
        // The first tab ends at y = 2.5, which leaves a gap of half a unit above the page; the
        // second starts lower, at 0.5, but ends on the same line.
        p.addRectangle (0.0f, 0.0f, 4.0f, 2.5f);
        p.addRectangle (5.0f, 0.5f, 4.0f, 2.0f);
    }

    // A name that matches no icon gives an empty path, not an error.
    return p;
}

// The buttons are handed the factory, so it must stay declared before them in the class: members
// are built in declaration order.
MacroToolbar::MacroToolbar (NodeBase& container)
    : node (&container),
      editButton ("drag", this, factory),
      addButton ("add", this, factory),
      tabsButton ("tabs", this, factory)
{
    addAndMakeVisible (editButton);
    addAndMakeVisible (addButton);
    addChildComponent (tabsButton);

    editButton.setTooltip ("Edit parameters");
    addButton.setTooltip ("Create a new parameter");
    tabsButton.setTooltip ("Group parameters into pages & tabs");
    editButton.enableSelfToggle();

    // A missing property counts as 0 and leaves the button hidden. This class reads the property
    // only here, so a later change does not show or hide the button by itself.
    tabsButton.setVisible ((int) container.getValueTree().getProperty ("CurrentPageIndex", 0) == -1);

    setSize (defaultWidth, defaultHeight);
}

MacroToolbar::~MacroToolbar() = default;

void MacroToolbar::setEditingPrevented (bool shouldBePrevented)
{
    editingPrevented = shouldBePrevented;
    addButton.setVisible (! editingPrevented);
    editButton.setVisible (! editingPrevented);
}

void MacroToolbar::resized()
{
    // Hidden buttons keep their slot. At the default 32 by 40, cell is min (32, 13) = 13, and a
    // margin of 5 on each side leaves each button 22 by 3. The margin is capped at half the slice
    // so that a tiny toolbar cannot give negative sizes.
    const auto cell = juce::jmin (getWidth(), getHeight() / 3);
    auto area = getLocalBounds();

    for (auto* b : { &addButton, &editButton, &tabsButton })
    {
        auto slice = area.removeFromTop (cell);
        b->setBounds (slice.reduced (juce::jmin (5, slice.getWidth() / 2), juce::jmin (5, slice.getHeight() / 2)));
    }
}

void MacroToolbar::askForNewParameter (NodeBase& container, const juce::String& message)
{
    // The container may be deleted while the question is open, so the callback holds it weakly and
    // checks it before use.
    juce::WeakReference<NodeBase> safe (&container);

    TextQuestion::ask ("Parameter", message, "Parameter", [safe] (bool answered, juce::String name)
    {
        auto* n = safe.get();
        name = name.trim();

        if (! answered || name.isEmpty() || n == nullptr)
            return;

        if (n->getParameter (name) != nullptr)
        {
            kobu::PresetHandler::showMessageWindow ("Already there",
                                                    "The parameter " + name + " already exists. You need to be more creative.");
            askForNewParameter (*n, "Enter a new parameter name");
            return;
        }

        auto* data = new juce::DynamicObject();
        data->setProperty ("ID", name);
        const auto created = n->getScriptMethods().call ("getOrCreateParameter", { juce::var (data) });

        // A parameter id is a name that scripts and the host look up (letters, digits and
        // "_-:#@$%"): a name that cannot be one makes no parameter, and the user hears why.
        if (! created.isObject())
        {
            kobu::PresetHandler::showMessageWindow ("Not a parameter name",
                                                    "The parameter name " + name + " can only hold letters, digits and the characters _ - : # @ $ %.");
            askForNewParameter (*n, "Enter a new parameter name");
        }
    });
}

void MacroToolbar::buttonClicked (juce::Button* b)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    if (b == &addButton)
    {
        askForNewParameter (*n);
    }
    else if (b == &tabsButton)
    {
        n->getValueTree().setProperty ("CurrentPageIndex", 0, n->getUndoManager());

        // The rebuild waits until this click has been handled, because it may replace the
        // components this toolbar sits in. The callback therefore captures the graph, not the
        // toolbar, and does nothing if the graph is gone by then or was never found.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DspNetworkGraph> (findParentComponentOfClass<DspNetworkGraph>())]
        {
            if (safe != nullptr)
                safe->rebuildNodes();
        });
    }
    else if (b == &editButton)
    {
        // Sliders that are not macro sliders are skipped, and outside a strip the click changes
        // only the button's own toggle state.
        if (auto* strip = findParentComponentOfClass<ContainerParameterComponent>())
            for (auto* s : strip->getSliders())
                if (auto* macro = dynamic_cast<MacroParameterSlider*> (s))
                    macro->setConnectionEditMode (editButton.getToggleState());
    }
}

} // namespace vantra
