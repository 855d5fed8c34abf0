/*
 * Builds the bar that edits matrix connections with three buttons and offers modulation sources as
 * drag handles. A press on a handle turns its position in draggers into a source index, which goes
 * to the matrix sliders, the drag-and-drop container and the global modulator container; the
 * release ends that state again. The container's selected-source broadcast returns to a listener
 * set up in the constructor, which marks the matching handle as active for the next paint. Styling
 * needs a reachable CSS root, so it is tried on construction and again on each resize until it
 * succeeds.
 */
#include "modules/modulators/ui/mpe/MatrixController.h"

#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"
#include "ui/widgets/MatrixSliderDrag.h"

namespace kobu
{

namespace
{
    // Looks the container up on each call and gives null without a main controller or a container,
    // so callers test the result and keep no pointer.
    GlobalModulatorContainer* findContainer (MainController* mc)
    {
        return mc != nullptr ? findFirstGlobalModulatorContainer<GlobalModulatorContainer> (mc->getMainSynthChain()) : nullptr;
    }

    // The var takes a reference to the new DynamicObject, so the object lives as long as some copy
    // of the description does.
    juce::var createDragDescription (int sourceIndex)
    {
        auto* d = new juce::DynamicObject();
        d->setProperty ("Type", "ModulationDrag");
        d->setProperty ("SourceIndex", sourceIndex);
        return juce::var (d);
    }
} // namespace

//==============================================================================
const juce::String& MatrixContent::Controller::ModulationDragger::getDragPathData()
{
    // The string is built on the first call and then shared, so the returned reference stays
    // valid.
    static const juce::String data = []
    {
        // Four arrows from the centre.
        juce::Path p;

        for (int i = 0; i < 4; ++i)
        {
            // Each arrow is drawn along positive y, with the shaft from 10 to 36 and the tip at
            // 50, then turned about the origin by i quarter turns. For i = 1 the tip moves from
            // (0, 50) to (-50, 0). The shaft's start at 10 leaves the centre open.
            juce::Path arrow;
            arrow.addRectangle (-4.0f, 10.0f, 8.0f, 26.0f);
            arrow.addTriangle (-12.0f, 36.0f, 12.0f, 36.0f, 0.0f, 50.0f);
            arrow.applyTransform (juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::halfPi));
            p.addPath (arrow);
        }

        // MemoryBlock::toBase64Encoding writes JUCE's own format, not standard Base64, so a reader
        // has to decode it with MemoryBlock::fromBase64Encoding.
        juce::MemoryOutputStream out;
        p.writePathToStream (out);
        return out.getMemoryBlock().toBase64Encoding();
    }();

    return data;
}

MatrixContent::Controller::ModulationDragger::ModulationDragger (const juce::String& modulatorId)
    : juce::Component (modulatorId),
      dragPath (getDragPathData())
{
    // paint() draws hover and pressed states, so the handle must repaint when the mouse enters,
    // leaves, presses or releases.
    setRepaintsOnMouseActivity (true);
    setTooltip ("Drag on a knob / slider to modulate it with " + modulatorId);
    simple_css::setCustomTypeProperty (this, simple_css::Selector ("div"));
    // A CSS id cannot hold spaces: a modulator "LFO 1" is styled as "#LFO_1", while the component
    // name and the painted text keep the space.
    simple_css::setComponentSelectors (this, { ".dragger", "#" + modulatorId.replace (" ", "_") });
    simple_css::setInlineStyle (this, "width: auto; height: 24px;--dragPath:" + dragPath + ";");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MatrixContent::Controller::ModulationDragger::mouseDown (const juce::MouseEvent&)
{
    auto* controller = findParentComponentOfClass<Controller>();
    // The position among the handles serves as the source index; it is -1 when the handle sits in
    // no Controller.
    const auto index = controller != nullptr ? controller->draggers.indexOf (this) : -1;

    if (auto* dnd = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        const auto description = createDragDescription (index);

        if (auto* dndComponent = dynamic_cast<juce::Component*> (dnd))
            MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*dndComponent, description, 1);

        // With a null image JUCE drags a snapshot of the handle, and false keeps the drag inside
        // this window.
        dnd->startDragging (description, this, juce::ScaledImage(), false, nullptr, nullptr);
    }

    // This part does not depend on a drag container, so a plain press already selects the source.
    // A container without target properties counts as one whose sources can be selected.
    if (controller != nullptr)
    {
        if (auto* container = findContainer (controller->getMainController()))
        {
            container->setDragState (index, juce::String(), (int) GlobalModulatorContainer::DragAction::DragStart);

            // The dragged source becomes the selected one only while sources can be selected.
            if (auto* properties = container->getMatrixTargetProperties(); properties == nullptr || properties->selectableSources.load())
                container->selectedSourceBroadcaster.sendMessage (juce::sendNotificationSync, index);
        }
    }
}

void MatrixContent::Controller::ModulationDragger::mouseUp (const juce::MouseEvent&)
{
    auto* dnd = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (dnd == nullptr)
        return;

    if (auto* dndComponent = dynamic_cast<juce::Component*> (dnd))
        MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*dndComponent, createDragDescription (0), 0);

    // The Controller is itself a ControlledObject, so the search upwards reaches a main controller
    // within the bar. Index -1 goes out with DragEnd, as no source is being dragged any more.
    if (auto* co = findParentComponentOfClass<ControlledObject>())
        if (auto* container = findContainer (co->getMainController()))
            container->setDragState (-1, juce::String(), (int) GlobalModulatorContainer::DragAction::DragEnd);
}

void MatrixContent::Controller::ModulationDragger::paint (juce::Graphics& g)
{
    auto* root = simple_css::CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    if (auto sheet = root->css.getForComponent (this))
    {
        simple_css::Renderer r (this, &root->stateWatcher);
        auto state = simple_css::Renderer::getPseudoClassState (this);

        // The highlighted handle is drawn as :checked, so a style sheet can set it apart from
        // hover and pressed.
        if (active)
            state |= (int) simple_css::PseudoClassType::Checked;

        // The renderer has to take the state computed here, since it includes the Checked flag;
        // the state watcher gets the same value.
        r.forcePseudoClassState = true;
        r.pseudoClassState = state;
        root->stateWatcher.checkChanges ({ this }, sheet, state);
        r.drawBackground (g, getLocalBounds().toFloat(), sheet);

        auto area = getLocalBounds().toFloat();
        // The text area ends 4 pixels early; a handle 3 pixels wide gets a width of 0, not -1.
        area.setWidth (juce::jmax (0.0f, area.getWidth() - 4.0f));
        r.renderText (g, area, getName(), sheet);
    }
}

//==============================================================================
MatrixContent::Controller::Controller (MainController* mc, juce::Component& styleParent)
    : FlexboxComponent (simple_css::Selector ("div")),
      ControlledObject (mc)
{
    for (auto* b : { &addButton, &removeButton, &clearButton })
    {
        addFlexItem (*b);
        b->addListener (this);
    }

    // The bar has no parent component yet, so a search starting from itself would reach no root;
    // the caller's component stands in.
    initialiseStyle (&styleParent);

    // The buttons stay disabled until the creator has handed over valid matrix data.
    for (auto* b : { &addButton, &removeButton, &clearButton })
        b->setEnabled (false);

    addButton.setTooltip ("Add a new modulation connection");
    simple_css::setComponentSelectors (&addButton, { "#add", ".control-button" });
    removeButton.setTooltip ("Remove the last modulation connection");
    simple_css::setComponentSelectors (&removeButton, { "#remove", ".control-button" });
    clearButton.setTooltip ("Clear all modulation connections");
    simple_css::setComponentSelectors (&clearButton, { "#clear", ".control-button" });
    simple_css::setComponentSelectors (this, { "#controller" });

    for (auto* b : { &addButton, &removeButton, &clearButton })
        simple_css::setInlineStyle (b, "width: 128px;height:24px;");

    simple_css::setInlineStyle (this, "width:100%;gap:10px;height:100%;margin:5px;display:flex;flex-wrap: wrap;"
                                      "align-items:center;background:rgba(0,0,0,0.1);border-radius:3px;");

    auto* container = findContainer (mc);

    if (container == nullptr)
        return;

    if (auto* chain = container->getModulatorChain())
    {
        // Handles are added in the order of the modulator chain, because mouseDown() sends a
        // handle's position as the source index.
        for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
        {
            if (auto* m = chain->getHandler()->getProcessor (i))
            {
                auto* d = draggers.add (new ModulationDragger (m->getId()));
                addFlexItem (*d);
            }
        }
    }

    // The value is compared with every handle, so at most one stays active: 2 lights the third
    // handle, and -1 clears them all.
    container->selectedSourceBroadcaster.addListener (*this, [] (Controller& c, int value)
    {
        for (int i = 0; i < c.draggers.size(); ++i)
        {
            c.draggers.getUnchecked (i)->active = value == i;
            c.draggers.getUnchecked (i)->repaint();
        }
    });
}

MatrixContent::Controller::~Controller()
{
    // The container may already be gone at this point, hence the new lookup.
    if (auto* container = findContainer (getMainController()))
        container->selectedSourceBroadcaster.removeListener (*this);

    masterReference.clear();

    // The buttons drop their pointer to laf before it is destroyed; JUCE asserts when a
    // look-and-feel dies while still in use.
    for (auto* b : { &addButton, &removeButton, &clearButton })
        b->setLookAndFeel (nullptr);

    draggers.clear();
}

// A set laf marks the work as done, so later calls return at once. It is assigned before
// rebuildLayout(), so a resized() arising from there cannot start the setup again.
void MatrixContent::Controller::initialiseStyle (juce::Component* from)
{
    if (laf != nullptr)
        return;

    auto* root = simple_css::CSSRootComponent::find (from != nullptr ? from : this);

    if (root == nullptr)
        return;

    laf = std::make_unique<simple_css::StyleSheetLookAndFeel> (*root);

    for (auto* b : { &addButton, &removeButton, &clearButton })
        b->setLookAndFeel (laf.get());

    setCSS (root->css);
    rebuildLayout();
}

juce::String MatrixContent::Controller::getMessageText() const
{
    return matrixData.isValid() ? juce::String() : juce::String ("No global modulator container found!");
}

void MatrixContent::Controller::resized()
{
    // Retries the styling, as the bar may have gained a parent with a CSS root since construction.
    initialiseStyle (this);
    FlexboxComponent::resized();
}

void MatrixContent::Controller::paint (juce::Graphics& g)
{
    MatrixBase::paintStyledBackground (*this, g, getMessageText());
}

// Writes each property through the control undo manager, so the reset can be undone. Mode and
// intensity depend on the connection's target; both source indices become -1, which stands for no
// source.
void MatrixContent::Controller::resetFreeConnection (juce::ValueTree c)
{
    auto* um = getMainController() != nullptr ? getMainController()->getControlUndoManager() : nullptr;
    const auto settings = MatrixIds::Helpers::getNewConnectionSettings (getMainController(), c[MatrixIds::TargetId].toString());

    c.setProperty (MatrixIds::Mode, settings.mode, um);
    c.setProperty (MatrixIds::SourceIndex, -1, um);
    c.setProperty (MatrixIds::Intensity, settings.intensity, um);
    c.setProperty (MatrixIds::AuxIndex, -1.0, um);
    c.setProperty (MatrixIds::AuxIntensity, 0.0, um);
    c.setProperty (MatrixIds::Inverted, false, um);
}

void MatrixContent::Controller::buttonClicked (juce::Button* b)
{
    if (! matrixData.isValid())
        return;

    if (b == &addButton)
    {
        // A connection without source is offered once: a second "Add" resets it.
        if (auto existing = MatrixIds::Helpers::getConnection (matrixData, -1, targetId); existing.isValid())
            resetFreeConnection (existing);
        else
            MatrixIds::Helpers::addConnection (matrixData, getMainController(), targetId, -1);
    }
    else if (b == &removeButton)
    {
        // Removing and clearing use the undo manager that the creator stored in the member,
        // whereas resetFreeConnection() asks the main controller for its own.
        MatrixIds::Helpers::removeLastConnection (matrixData, targetId, undoManager);
    }
    else if (b == &clearButton)
    {
        MatrixIds::Helpers::removeAllConnections (matrixData, targetId, undoManager);
    }
}

} // namespace kobu
