#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <type_traits>

namespace kobu::valuetree
{

/** Free functions over value trees: walks, ancestor searches and a JSON form. */
struct Helpers
{
    /** A predicate of a walk; returning true stops the walk. */
    using Predicate = std::function<bool (juce::ValueTree&)>;

    /** Visits the tree and every tree below it, depth first, each tree before its children and
        children in order. Returns true as soon as the predicate does, false when every tree was
        visited. An invalid tree is passed to the predicate once.

        The walk reads the child list again at every step, so it stays valid when the predicate
        changes the children it has not reached yet.
    */
    static bool forEach (juce::ValueTree tree, const Predicate& predicate);

    /** The same walk with a callback that returns nothing: every tree is visited. */
    template <typename Callback,
              typename = std::enable_if_t<std::is_void_v<std::invoke_result_t<Callback&, juce::ValueTree&>>>>
    static void forEach (juce::ValueTree tree, Callback&& callback)
    {
        forEach (std::move (tree), Predicate ([&callback] (juce::ValueTree& v)
        {
            callback (v);
            return false;
        }));
    }

    /** The opposite walk: visits the trees in the same order as long as the predicate answers
        true. The first false ends the walk at once (no later tree is visited) and the result
        is false; true when every tree was visited. Without a predicate nothing is visited.
    */
    static bool forEachWhile (const juce::ValueTree& tree, const std::function<bool (const juce::ValueTree&)>& predicate);

    /** Calls the predicate with the tree, then with each ancestor upwards, until it returns
        true (the result is then true). An invalid tree gives false without a call.
    */
    static bool forEachParent (juce::ValueTree tree, const Predicate& predicate);

    /** The nearest ancestor of the given type (never the tree itself), or an invalid tree. */
    static juce::ValueTree findParentWithType (const juce::ValueTree& tree, const juce::Identifier& type);

    /** True when the tree is the possible parent itself or lies below it. False for an
        invalid tree or an invalid possible parent.
    */
    static bool isSelfOrChildOf (const juce::ValueTree& tree, const juce::ValueTree& possibleParent);

    /** Writes the tree as a JSON-style object (the tree's own type is not written).

        Every property becomes a property of the object. When all children share one type, the
        object gets "ChildId" (that type's name) and "Children" (the children's objects in
        order). Otherwise each child is stored under its type name; a type that occurs more
        than once is stored as an array of its children's objects, in order, so that no child
        is lost. A child without properties and children is written as an empty object.
    */
    static juce::var toJSON (const juce::ValueTree& tree);

    /** Reads a tree of the given type from the form that toJSON() writes. With unwrap, the
        tree is read from the object's property named after the type. Properties and children
        are set without an undo manager.

        Without "ChildId", an object value becomes a child of the property's name, an array of
        objects becomes one child per element, and any other array is ignored.
    */
    static juce::ValueTree fromJSON (const juce::var& object, const juce::Identifier& type, bool unwrap);
};

} // namespace kobu::valuetree
