/*
 * Creates the controller bar for its tile and connects it to the matrix. The bar is either
 * returned bare, styled by the surrounding interface, or wrapped in a component that is its own
 * CSS root. In both cases the bar exists first and gets its matrix data, target id and undo
 * manager afterwards, which is also when its buttons are enabled.
 */
#include "modules/modulators/ui/mpe/ModulationMatrixControlPanel.h"

#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "ui/css/CSSRootComponent.h"
#include "modules/modulators/ui/mpe/MatrixController.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu
{

namespace
{
    /** The tile's own CSS root around the controller. */
    struct FloatingTileParent : public juce::Component,
                                public MatrixContent::Parent
    {
        // The controller is a member, so the Parent base is complete when the controller's
        // constructor searches it for a CSS root.
        explicit FloatingTileParent (MainController* mc)
            : controller (mc, *this)
        {
        }

        ~FloatingTileParent() override = default;

        void resized() override
        {
            controller.setBounds (getLocalBounds());
        }

        MatrixContent::Controller controller;
    };
} // namespace

ModulationMatrixControlPanel::ModulationMatrixControlPanel (MainController* mc, FloatingTile* parentTile)
    : ModulationMatrixBasePanel (mc, parentTile)
{
}

ModulationMatrixControlPanel::~ModulationMatrixControlPanel() = default;

// The .dragger::before rule draws the icon from --dragPath, which each ModulationDragger sets in
// its inline style; renaming the variable on one side loses the icon.
juce::String ModulationMatrixControlPanel::getDefaultStyleSheet()
{
    return R"(
button
{
    background: rgba(0, 0, 0, 0.3);
    width: auto;
    padding: 5px 15px;
    font-size: 13px;
    font-weight: bold;
    font-family: Lato;
    color: rgba(255,255,255,0.7);
}

div
{
    margin: 0px;
    flex-wrap: wrap;
    background: rgba(0, 0, 0, 0.2);
    padding: 10px;
    border-radius: 3px;
}

.dragger
{
    background-color: rgba(0, 0, 0, 0.3);
    font-family: 'Lato';
    color: rgba(255,255,255, 0.7);
    width: auto;
    border-radius: 50%;
    padding: 0px 10px;
    cursor: grabbing;
}

.dragger:hover
{
    color: white;
}

.dragger:active
{
    transform: scale(98%);
}

button:hover
{
    color: white;
}

#targetid
{
    display: none;
}

.dragger::before
{
    content: '';
    background-color: white;
    background-image: var(--dragPath);
    width: 24px;
    margin: 5px;
}

tr
{
    background: rgba(0, 0, 0, 0.1);
    padding: 3px 10px;
    margin: 1px;
    border-radius: 3px;
}
)";
}

juce::Component* ModulationMatrixControlPanel::createMatrixComponent (const juce::String& targetId)
{
    auto* mc = getPanelMainController();
    MatrixContent::Controller* controller = nullptr;
    juce::Component* result = nullptr;

    // A tile that a script interface shows styles the bare controller from the interface's
    // sheets; anywhere else the controller comes in a container with its own style.
    if (auto* tile = getParentTile(); tile != nullptr && tile->hasInterfaceMark())
    {
        controller = new MatrixContent::Controller (mc, *this);
        result = controller;
    }
    else
    {
        auto* parent = new FloatingTileParent (mc);
        // The controller was constructed before these sheets were set, so the resulting css must
        // be passed to it again with setCSS().
        parent->setStyleSheets (getDefaultStyleSheet());
        parent->addAndMakeVisible (parent->controller);
        parent->controller.setCSS (parent->css);
        controller = &parent->controller;
        result = parent;
    }

    // Without a container the bar is still returned, with its buttons disabled and its matrix data
    // invalid, so that it can show its message.
    if (auto* container = mc != nullptr ? findFirstGlobalModulatorContainer<GlobalModulatorContainer> (mc->getMainSynthChain()) : nullptr)
    {
        controller->matrixData = container->getMatrixConnectionData();
        controller->targetId = targetId;
        controller->undoManager = mc->getControlUndoManager();

        for (auto* b : { &controller->addButton, &controller->removeButton, &controller->clearButton })
            b->setEnabled (controller->matrixData.isValid());
    }

    // In the wrapped case this is the parent, which holds the controller by value; deleting the
    // result therefore deletes both.
    return result;
}

} // namespace kobu
