/*
 * Shows an inner component that fills the panel and paints in one of two ways, chosen once in the
 * constructor. If the model has a graphics object for the node, the inner component replays that
 * object's draw actions; otherwise it draws the CSS background or a plain fill. The panel itself
 * adds its text after the children are painted.
 */
#include "scripting/components/dynamic/ui/Panel.h"

#include "identifiers/SharedIdentifiers.h"
#include "scripting/graphics/GraphicsObject.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/DrawCssText.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::dyncomp
{

Panel::Content::Content (Panel& owner, DrawActions::Handler* handler)
    : BorderPanel (handler),
      parent (owner)
{
    colour1 = colour2 = juce::Colours::transparentBlack;
    borderSize = 0.0f;
    setUsesPaintRoutine (owner.usesExternalHandler);
}

void Panel::Content::paint (juce::Graphics& g)
{
    if (! parent.usesExternalHandler)
    {
        // Root and sheet are looked up on every paint, so no pointer to them is kept between
        // paints.
        auto* root = simple_css::CSSRootComponent::find (this);

        if (auto sheet = root != nullptr ? root->css.getForComponent (this) : nullptr)
        {
            simple_css::Renderer r (this, &root->stateWatcher);
            root->stateWatcher.checkChanges ({ this }, sheet, simple_css::Renderer::getPseudoClassState (this));
            r.drawBackground (g, getLocalBounds().toFloat(), sheet);
        }
        else
        {
            g.fillAll (findColour (Base::bgColourId));
        }

        // With no paint routine the base class does not paint at all, so its handler's actions are
        // not drawn.
        return;
    }

    BorderPanel::paint (g);
}

Panel::Panel (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node)
{
    DrawActions::Handler* handler = &drawHandler;

    if (auto* graphics = data->getGraphicsObject (dataTree))
    {
        handler = &graphics->drawActionHandler;
        // Must be set before Content is made, because its constructor reads the flag.
        usesExternalHandler = true;
    }

    panel = std::make_unique<Content> (*this, handler);
    addAndMakeVisible (*panel);
    setInterceptsMouseClicks (true, true);

    simple_css::setCustomTypeProperty (panel.get(), simple_css::Selector (simple_css::ElementType::Panel));
    panel->getProperties().set (simple_css::ComponentPropertyIds::id, "#" + dataTree[ComponentIds::id].toString());
    initStyledComponent();
}

Panel::~Panel()
{
    // The content refers to this panel and perhaps to its draw handler, so it goes before either
    // of them.
    children.clear();
    panel = nullptr;
}

void Panel::resized()
{
    panel->setBounds (getLocalBounds());
}

void Panel::paintOverChildren (juce::Graphics& g)
{
    // Read from the node at each paint; a changed text shows at the next repaint.
    const auto text = dataTree[ComponentIds::text].toString();

    if (text.isEmpty())
        return;

    simple_css::drawCssText (g, text, false, *this);
}

} // namespace kobu::dyncomp
