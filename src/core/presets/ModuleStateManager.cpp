/*
 * Saves the states of registered modules into a "Modules" tree and restores them from it, keeping
 * chosen properties and child trees out of the exchange. Registering a module captures the current
 * values of those fixed parts. Export strips them from the module's state, and restore strips them
 * from the incoming state and puts the captured ones in before the module sees it. A fixed part
 * therefore comes back with its value from registration time, whatever the preset contains.
 * Modules are looked up by id on each export and restore, so one that has gone is skipped.
 */
#include "core/presets/ModuleStateManager.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/ModuleStateHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "identifiers/ProcessorIds.h"

#include <algorithm>

namespace kobu
{

namespace moduleStateIds
{
    const juce::Identifier Modules ("Modules");
    const juce::Identifier ID ("ID");
    const juce::Identifier RemovedProperties ("RemovedProperties");
    const juce::Identifier RemovedChildElements ("RemovedChildElements");
} // namespace moduleStateIds

namespace moduleStateHelpers
{
    static Processor* findModule (MainController* mc, const juce::String& id)
    {
        if (mc == nullptr || id.isEmpty())
            return nullptr;

        return ModuleTreeWalk::findById (mc->getMainSynthChain(), id);
    }

    /** Records the property of the tree and of every tree below it, under the path of types
        that leads there: one entry per path, with the value of each tree in walk order.
    */
    static void captureProperty (juce::Array<ModuleStateManager::StoredModuleData::FixedProperty>& captured,
                                 const juce::String& parentPath, const juce::ValueTree& tree, const juce::Identifier& property)
    {
        // The path starts with the root's own type and has no leading colon, so a property of the
        // root gets a two-part key such as "Processor:ID".
        const auto path = parentPath.isEmpty() ? tree.getType().toString() : parentPath + ":" + tree.getType().toString();

        if (tree.hasProperty (property))
        {
            const auto key = path + ":" + property.toString();
            const auto value = tree.getProperty (property);

            auto existing = std::find_if (captured.begin(), captured.end(),
                                          [&key] (const ModuleStateManager::StoredModuleData::FixedProperty& f) { return f.path == key; });

            if (existing != captured.end())
            {
                // The single value follows the last tree met, while the list keeps one value per
                // tree. Two B trees under A with Gain 0.2 and 0.5 give one entry "A:B:Gain" with
                // value 0.5 and the list 0.2, 0.5.
                existing->value = value;
                existing->valuesInOrder.add (value);
            }
            else
            {
                captured.add ({ key, value, { value } });
            }
        }

        for (const auto& child : tree)
            captureProperty (captured, path, child, property);
    }
} // namespace moduleStateHelpers

using moduleStateHelpers::captureProperty;

//==============================================================================
ModuleStateManager::StoredModuleData::StoredModuleData (const juce::var& registration, MainController* mc)
    : moduleId (registration.isString() ? registration.toString() : registration[moduleStateIds::ID].toString())
{
    auto* p = moduleStateHelpers::findModule (mc, moduleId);
    module = p;

    const auto* paths = registration[moduleStateIds::RemovedProperties].getArray();
    const auto* types = registration[moduleStateIds::RemovedChildElements].getArray();

    // A plain id, or an object with neither list, has no fixed parts, so the module's whole state
    // is exchanged and no state needs to be built here.
    if (registration.isString() || (paths == nullptr && types == nullptr))
        return;

    // When the module isn't found the state is an invalid tree. No property is captured from it
    // then, and each listed child type is stored as an invalid tree.
    const auto state = p != nullptr ? p->storeAsValueTree() : juce::ValueTree();

    if (paths != nullptr)
    {
        for (const auto& path : *paths)
        {
            const auto text = path.toString();

            if (text.isEmpty())
                continue;

            // Each entry is a property name (a ':' in it is part of the name): it is captured
            // wherever the state has it, under the path of types that leads there. Trees on
            // the same path (the controls of a script module, say) each keep their own value.
            juce::Array<FixedProperty> captured;
            captureProperty (captured, {}, state, juce::Identifier (text));

            for (auto& c : captured)
            {
                // The module's own id never stays out of a preset.
                if (c.path == "Processor:ID")
                    continue;

                // A path is kept once even if the registration lists the same property twice; the
                // later capture replaces the earlier one.
                auto existing = std::find_if (fixedProperties.begin(), fixedProperties.end(),
                                              [&c] (const FixedProperty& f) { return f.path == c.path; });

                if (existing != fixedProperties.end())
                    *existing = c;
                else
                    fixedProperties.add (c);
            }
        }
    }

    if (types != nullptr)
    {
        for (const auto& type : *types)
        {
            const auto typeText = type.toString();

            if (typeText.isEmpty())
                continue;

            // A type that the state lacks keeps its place in the list as an invalid tree,
            // which removes and adds nothing when presets are saved and loaded.
            fixedChildren.add (state.getChildWithName (juce::Identifier (typeText)).createCopy());
        }
    }
}

ModuleStateManager::StoredModuleData::~StoredModuleData()
{
    // Clearing the master reference makes the weak references to this object read null from here
    // on, before its members are destroyed.
    masterReference.clear();
}

void ModuleStateManager::StoredModuleData::stripFixedParts (juce::ValueTree& state) const
{
    for (const auto& p : fixedProperties)
        applyPath (state, getPathTokens (p.path), {}, false);

    for (const auto& child : fixedChildren)
    {
        if (! child.isValid())
            continue;

        // Looks at direct children only and takes out the first one of the type, which matches how
        // the constructor captured it.
        const auto existing = state.getChildWithName (child.getType());

        if (existing.isValid())
            state.removeChild (existing, nullptr);
    }
}

// Expects a state that has been through stripFixedParts(): the children are appended without
// looking for an existing one, so an unstripped state would end up with two of the same type.
void ModuleStateManager::StoredModuleData::applyFixedParts (juce::ValueTree& state) const
{
    for (const auto& p : fixedProperties)
    {
        const auto tokens = getPathTokens (p.path);
        // Writes the last captured value to the trees on the path first. With captured values 0.2
        // and 0.5, both trees get 0.5 here, and the pass below sets the first back to 0.2. A
        // single captured value needs no second pass.
        applyPath (state, tokens, p.value, true);

        // Trees that share the path get back each its own value, in the order they were
        // captured in (a tree beyond the captured ones keeps the last value).
        if (p.valuesInOrder.size() > 1)
        {
            const juce::Identifier name (tokens[tokens.size() - 1]);
            int index = 0;

            forEachTreeOnPath (state, tokens, [&] (juce::ValueTree& tree)
            {
                if (index < p.valuesInOrder.size())
                    tree.setProperty (name, p.valuesInOrder.getReference (index), nullptr);

                ++index;
            });
        }
    }

    // A tree can have only one parent, so a copy is added and the captured child stays free for
    // the next restore.
    for (const auto& child : fixedChildren)
        if (child.isValid())
            state.addChild (child.createCopy(), -1, nullptr);
}

//==============================================================================
ModuleStateManager::ModuleStateManager (MainController* mc)
    : ControlledObject (mc)
{
}

ModuleStateManager::~ModuleStateManager() = default;

juce::Identifier ModuleStateManager::getUserPresetStateId() const
{
    return moduleStateIds::Modules;
}

juce::String ModuleStateManager::addModule (const juce::var& registration)
{
    // An empty string is the request to forget all registrations; it counts as success, as the
    // empty return text shows.
    if (registration.isString() && registration.toString().isEmpty())
    {
        storedModules.clear();
        return {};
    }

    const auto id = registration.isString() ? registration.toString() : registration[moduleStateIds::ID].toString();

    if (id.isEmpty())
        return "Invalid ID";

    if (moduleStateHelpers::findModule (getMainController(), id) == nullptr)
        return "Can't find processor " + id;

    // A second registration of a module replaces the first and moves it to the end.
    for (int i = 0; i < storedModules.size(); ++i)
    {
        // Stopping at the first match is enough, because this check runs before each add and so an
        // id is in the list at most once.
        if (storedModules[i]->moduleId == id)
        {
            storedModules.remove (i);
            break;
        }
    }

    // The constructor reads the module's state now, so registering a module again also refreshes
    // the captured values of its fixed parts.
    storedModules.add (new StoredModuleData (registration, getMainController()));
    return {};
}

juce::ValueTree ModuleStateManager::exportAsValueTree() const
{
    // Without registrations the result is an invalid tree. With registrations whose modules are
    // all gone it is a valid "Modules" tree without children.
    if (storedModules.isEmpty())
        return {};

    juce::ValueTree v (moduleStateIds::Modules);

    for (auto* stored : storedModules)
    {
        auto* p = moduleStateHelpers::findModule (const_cast<MainController*> (getMainController()), stored->moduleId);

        if (p == nullptr)
            continue;

        auto state = p->storeAsValueTree();
        const auto editorStates = state.getChildWithName (ProcessorIds::EditorStates);

        // The editor states are taken out for each module, whether or not the registration names
        // them.
        if (editorStates.isValid())
            state.removeChild (editorStates, nullptr);

        stored->stripFixedParts (state);
        v.addChild (state, -1, nullptr);
    }

    return v;
}

void ModuleStateManager::restoreFromValueTree (const juce::ValueTree& v)
{
    auto* mc = getMainController();
    bool registeredModuleMet = false;

    for (const auto& child : v)
    {
        const auto id = child.getProperty (moduleStateIds::ID).toString();
        StoredModuleData* stored = nullptr;

        for (auto* s : storedModules)
        {
            if (s->moduleId == id)
            {
                stored = s;
                break;
            }
        }

        if (stored == nullptr)
            continue;

        // Set before the module lookup, so a registered id in the preset leads to the slot update
        // at the end even if its module is gone or its type doesn't match.
        registeredModuleMet = true;

        auto* p = moduleStateHelpers::findModule (mc, id);

        if (p == nullptr)
            continue;

        // The fixed parts are exchanged on a copy, which leaves the caller's preset tree as it
        // was.
        auto state = child.createCopy();

        const auto wasRestoring = p->isRestoringModuleState();
        p->setIsRestoringModuleState (true);
        // Puts back the previous flag value rather than false, so an enclosing restore of the same
        // module keeps its flag. It runs at the end of each pass of the loop, also when the type
        // check rejects the state.
        const juce::ScopeGuard restoreFlag { [p, wasRestoring] { p->setIsRestoringModuleState (wasRestoring); } };

        // Stripping comes first because the incoming tree may still hold parts that are fixed now,
        // for example when it was saved under a different registration. Applying then fills in the
        // captured ones without duplicates.
        stored->stripFixedParts (state);
        stored->applyFixedParts (state);

        // A state of another module type is not applied.
        if (state.getProperty (ProcessorIds::Type).toString() == p->getType().toString())
        {
            p->restoreFromValueTree (state);
            p->getDispatcher().getOtherSender().sendChangeMessage (Processor::ModuleStateRestored, dispatch::dispatchAsync);
        }
    }

    // Waits until the loop has finished, so the slots are updated once, after the modules have
    // taken on their restored states.
    if (registeredModuleMet && mc != nullptr && mc->getUserPresetHandler().isUsingCustomDataModel())
    {
        auto& handler = mc->getUserPresetHandler();

        for (int i = 0; i < handler.getNumCustomAutomationData(); ++i)
            if (auto slot = handler.getCustomAutomationData (i))
                slot->updateFromConnectionValue (0);
    }
}

//==============================================================================
void ModuleStateManager::forEachTreeOnPath (juce::ValueTree state, const juce::StringArray& tokens,
                                            const std::function<void (juce::ValueTree&)>& function)
{
    // The last token is the property name, so "A:B:Gain" has two types and the function is called
    // for trees at depth 1. A path without a type calls nothing.
    const auto numTypes = tokens.size() - 1;

    if (numTypes < 1)
        return;

    // The lambda calls itself through this std::function, which is why it captures by reference.
    // It visits siblings front to back, the same order in which captureProperty() filled
    // valuesInOrder, so the caller can match trees to values by counting.
    std::function<void (juce::ValueTree&, int)> visit = [&] (juce::ValueTree& tree, int depth)
    {
        if (tree.getType().toString() != tokens[depth])
            return;

        if (depth == numTypes - 1)
        {
            function (tree);
            return;
        }

        for (auto child : tree)
            visit (child, depth + 1);
    };

    visit (state, 0);
}

juce::StringArray ModuleStateManager::getPathTokens (const juce::String& path)
{
    juce::StringArray tokens;
    // A colon inside double quotes doesn't split, and the quotes are removed afterwards.
    // "Processor:ID" gives the two tokens Processor and ID.
    tokens.addTokens (path, ":", "\"");

    for (auto& t : tokens)
        t = t.unquoted();

    return tokens;
}

void ModuleStateManager::applyPath (juce::ValueTree state, juce::StringArray tokens, const juce::var& value, bool set)
{
    // With two tokens left, the first is the type this tree must have and the second the property.
    // The tree is passed by value but shares its data with the caller's, so the edit reaches the
    // original state.
    if (tokens.size() == 2)
    {
        if (state.getType().toString() == tokens[0])
        {
            if (set)
                state.setProperty (juce::Identifier (tokens[1]), value, nullptr);
            else
                state.removeProperty (juce::Identifier (tokens[1]), nullptr);
        }

        return;
    }

    if (tokens.isEmpty() || tokens.size() == 1)
        return;

    // Each level down drops one token from this call's own copy of the list, so the siblings all
    // start with the same remaining path.
    tokens.remove (0);

    for (auto child : state)
        applyPath (child, tokens, value, set);
}

} // namespace kobu
