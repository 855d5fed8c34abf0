// The tables of script-visible native objects: constants fixed in number, methods by number of
// arguments, lookup order, the sorted method list and the callback-object list.

#include "scripting/api/ConstScriptingObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::test
{

namespace
{
    /** An object with a given number of declared constants that adds some of its own. */
    struct TableObject : public ConstScriptingObject
    {
        // The constants are c0, c1 and so on with the values 0, 10 and so on. More may be added
        // than were declared, which is how the tests reach the limit of the table.
        TableObject (int declared, int added) : ConstScriptingObject (nullptr, declared)
        {
            for (int i = 0; i < added; ++i)
                addConstant (juce::Identifier ("c" + juce::String (i)), i * 10);
        }

        juce::Identifier getObjectName() const override  { return "TableObject"; }

        void rename (const juce::Identifier& newName)    { setInstanceName (newName); }
    };

    // Each of these functions returns its own number of arguments, so a result tells which of the
    // tables a call went through.
    juce::var returnOne (ApiClass*, const juce::var&)    { return 1; }
    juce::var returnTwo (ApiClass*, const juce::var&, const juce::var&) { return 2; }
    juce::var returnZero (ApiClass*)                     { return 0; }

    // Keeps the order of the identifiers, because the order of the listed names is part of what
    // the tests compare.
    juce::StringArray toStrings (const juce::Array<juce::Identifier>& ids)
    {
        juce::StringArray s;

        for (auto& id : ids)
            s.add (id.toString());

        return s;
    }
}

TEST (ApiClassTest, TheConstantTableHoldsExactlyTheDeclaredCount)
{
    // The names are those expected to be listed, which can be fewer than were declared and fewer
    // than were added.
    struct Case { int declared, added; juce::StringArray names; };

    const Case cases[] = {
        { 0, 0, {} },
        { 3, 4, { "c0", "c1", "c2" } },                        // the fourth is lost
        { 10, 7, { "c0", "c1", "c2", "c3", "c4", "c5", "c6" } }, // beyond the inline records
        { 8, 8, { "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7" } },
    };

    for (const auto& c : cases)
    {
        TableObject o (c.declared, c.added);
        SCOPED_TRACE (juce::String (c.declared) + " declared, " + juce::String (c.added) + " added");

        juce::Array<juce::Identifier> names;
        o.addConstantNames (names);

        EXPECT_EQ (toStrings (names), c.names);
        // Both counts give the declared size, not the number of filled records: with 10 declared
        // and 7 added they say 10, while only seven names are listed.
        EXPECT_EQ (o.getNumConstants(), c.declared);
        EXPECT_EQ (o.getNumChildElements(), c.declared);

        for (int i = 0; i < c.names.size(); ++i)
        {
            // A constant's index is its place in the order of adding, so c2 is found at 2 and
            // holds 20.
            EXPECT_EQ (o.findConstant (juce::Identifier (c.names[i])), i);
            EXPECT_EQ ((int) o.getConstantValue (i), i * 10);
        }

        // Free records and indices outside the table read as void.
        for (int index : { c.names.size(), c.declared, -1, 1000 })
            EXPECT_TRUE (o.getConstantValue (index).isVoid()) << index;

        // This is the first name past the table. With 3 declared and 4 added, c3 was dropped and
        // must not be found. With 10 declared and 7 added, c10 was never there.
        EXPECT_EQ (o.findConstant ("c" + juce::String (c.declared)), -1);
    }
}

TEST (ApiClassTest, AConstantWithoutANameLeavesItsRecordToTheNextOne)
{
    struct Unnamed : public ConstScriptingObject
    {
        Unnamed() : ConstScriptingObject (nullptr, 2)
        {
            // A null name takes up no record. Of the five calls here, "a" therefore gets the first
            // record and "b" the second, and the table is full when "c" comes.
            addConstant (juce::Identifier(), 5);
            addConstant ("a", 1);
            addConstant (juce::Identifier(), 6);
            addConstant ("b", 2);
            addConstant ("c", 3);   // beyond the declared two
        }

        juce::Identifier getObjectName() const override  { return "Unnamed"; }
    };

    Unnamed o;
    juce::Array<juce::Identifier> names;
    o.addConstantNames (names);

    EXPECT_EQ (toStrings (names), juce::StringArray ({ "a", "b" }));
    // The index comes from the name, so this checks that name and value stayed together when the
    // unnamed constants were skipped.
    EXPECT_EQ ((int) o.getConstantValue (o.findConstant ("a")), 1);
    EXPECT_EQ ((int) o.getConstantValue (o.findConstant ("b")), 2);
    EXPECT_EQ (o.findConstant ("c"), -1);
}

TEST (ApiClassTest, MethodLookupPrefersTheLowestSlotThenTheFewestArguments)
{
    TableObject o (0, 0);

    // "both" sits in slot 3 of the two-argument table and in slot 5 of the one-argument table.
    for (int i = 0; i < 5; ++i)
        o.registerMethod1 (juce::Identifier ("one" + juce::String (i)), returnOne);

    // Slots 0 to 4 hold one0 to one4, so this is slot 5. Registering anything earlier would move
    // it and the expected numbers below.
    o.registerMethod1 ("both", returnOne);

    for (int i = 0; i < 3; ++i)
        o.registerMethod2 (juce::Identifier ("two" + juce::String (i)), returnTwo);

    o.registerMethod2 ("both", returnTwo);

    // "same" sits in slot 6 of the one-argument table and in slot 1 of the zero-argument table.
    o.registerMethod1 ("same", returnOne);
    // Takes slot 0 of the zero-argument table, so that "same" comes to sit in slot 1 there.
    o.registerMethod0 ("zero", returnZero);
    o.registerMethod0 ("same", returnZero);

    // The expected slot for each name. For "both", slot 3 beats slot 5 although its table takes
    // more arguments; for "same", slot 1 beats slot 6.
    struct Case { const char* name; int index, numArgs; };

    const Case cases[] = {
        { "both", 3, 2 },
        { "one4", 4, 1 },
        { "same", 1, 0 },
        { "zero", 0, 0 },
        { "missing", -1, -1 },
        { "", -1, -1 },
    };

    for (const auto& c : cases)
    {
        // JUCE does not allow an Identifier to be made from an empty string, so the empty case
        // uses the null one instead.
        const auto slot = o.findMethod (c.name[0] != 0 ? juce::Identifier (c.name) : juce::Identifier());
        EXPECT_EQ (slot.index, c.index) << c.name;
        EXPECT_EQ (slot.numArguments, c.numArgs) << c.name;
    }

    const juce::var args[2] = { 1, 2 };
    // The argument count picks the table and the index picks the slot within it: slot 3 with two
    // arguments is "both", while slot 4 with one argument is "one4".
    EXPECT_EQ ((int) o.callFunction (3, args, 2), 2);
    EXPECT_EQ ((int) o.callFunction (4, args, 1), 1);
}

TEST (ApiClassTest, NamesInCharacterArraysAreTheirTextsEvenWhenTheArrayIsWrittenAgain)
{
    // Literal names are found again by their address; an array whose text changed in between
    // (a buffer, not a literal) must still register the text it holds now.
    char name[16] = "first";
    char constantName[16] = "alpha";

    // One constant is declared but none added, which leaves the only record free for the array's
    // text.
    TableObject a (1, 0);
    a.registerMethod1 (name, returnOne);
    a.addConstant (constantName, 1);

    // The address stays the same while the text changes. A lookup that trusted the address alone
    // would register "first" and "alpha" a second time.
    std::strcpy (name, "second");
    std::strcpy (constantName, "beta");

    TableObject b (1, 0);
    b.registerMethod1 (name, returnOne);
    b.addConstant (constantName, 2);

    // The first object must keep the old names too: writing to the array may not reach what is
    // already registered.
    EXPECT_TRUE (a.findMethod ("first").exists());
    EXPECT_FALSE (a.findMethod ("second").exists());
    EXPECT_TRUE (b.findMethod ("second").exists());
    EXPECT_FALSE (b.findMethod ("first").exists());
    EXPECT_EQ (a.findConstant ("alpha"), 0);
    EXPECT_EQ (b.findConstant ("beta"), 0);
    EXPECT_EQ (b.findConstant ("alpha"), -1);

    // The same literal gives the pool's identifier, the one every other use of the name has.
    EXPECT_EQ (ApiClass::getLiteralIdentifier ("first"), juce::Identifier ("first"));
    // An empty text and a null pointer both give the null identifier, so callers need no check of
    // their own before asking.
    EXPECT_TRUE (ApiClass::getLiteralIdentifier ("").isNull());
    EXPECT_TRUE (ApiClass::getLiteralIdentifier (nullptr).isNull());
}

TEST (ApiClassTest, AFullTableDropsFurtherMethodsOfItsCountOnly)
{
    TableObject o (0, 0);

    // Registers m0 to m64, which is one more than the 64 slots of a table. The last one is
    // dropped, and m63 is the highest that can be found.
    for (int i = 0; i < 65; ++i)
        o.registerMethod1 (juce::Identifier ("m" + juce::String (i)), returnOne);

    // Comes after the overflow to show that the zero-argument table still accepts methods and
    // starts at slot 0.
    o.registerMethod0 ("afterwards", returnZero);

    EXPECT_EQ (o.findMethod ("m63").index, 63);
    EXPECT_FALSE (o.findMethod ("m64").exists());
    EXPECT_EQ (o.findMethod ("afterwards").index, 0);
    EXPECT_EQ (o.findMethod ("afterwards").numArguments, 0);
}

TEST (ApiClassTest, CallsOutsideTheTablesYieldVoidWithoutCalling)
{
    TableObject o (0, 0);
    o.registerMethod1 ("one", returnOne);

    // Six real values, so the case with six arguments fails because of its count and not for want
    // of data.
    const juce::var args[6] = { 1, 2, 3, 4, 5, 6 };

    struct Case { int index, numArgs; };

    // In turn: more arguments than any table takes, a negative count, a negative index, an index
    // just past the 64 slots, a free slot beside the used one, and a table with nothing in it.
    const Case cases[] = { { 0, 6 }, { 0, -1 }, { -1, 1 }, { 64, 1 }, { 1, 1 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (o.callFunction (c.index, args, c.numArgs).isVoid()) << c.index << " " << c.numArgs;
        EXPECT_EQ (o.getFunction (c.numArgs, c.index), nullptr) << c.index << " " << c.numArgs;
    }

    // Mind the order: getFunction() takes the argument count first and the slot second, while
    // callFunction() takes the slot first. The cast is needed because functions of different
    // counts are handed out as one generic type.
    EXPECT_EQ (o.getFunction (1, 0), reinterpret_cast<kobu::ApiClass::GenericFunction> (returnOne));
    EXPECT_EQ ((int) o.callFunction (0, args, 1), 1);
}

TEST (ApiClassTest, MethodNamesAreListedSortedByCodePoints)
{
    TableObject o (0, 0);
    o.registerMethod1 ("setValue", returnOne);
    o.registerMethod0 ("getValue", returnZero);
    o.registerMethod0 ("Reset", returnZero);
    o.registerMethod2 ("get", returnTwo);

    juce::Array<juce::Identifier> names;
    o.addMethodNames (names);

    // The order depends on neither the table nor the order of registering. Capital "R" has a lower
    // code than "g", and "get" comes before "getValue" because it is the beginning of it.
    EXPECT_EQ (toStrings (names), juce::StringArray ({ "Reset", "get", "getValue", "setValue" }));
}

namespace
{
    /** An object whose class shares its methods; it counts how often they are registered. */
    struct SharedTableObject : public ConstScriptingObject
    {
        explicit SharedTableObject (int valueToUse) : ConstScriptingObject (nullptr, 0), value (valueToUse)
        {
            // One table for all objects of the class, made when the first of them is constructed
            // and kept until the program ends.
            static ClassMethods classMethods;

            useClassMethods (classMethods, [this]
            {
                ++numRegistrations;
                // The method must use the object it is handed. A captured this would belong to the
                // first object, which may be gone by the time another one calls the shared method.
                registerMethod0 ("getValue", [] (ApiClass* o) { return juce::var (static_cast<SharedTableObject&> (*o).value); });
                registerMethod1 ("plus", [] (ApiClass* o, const juce::var& a) { return juce::var (static_cast<SharedTableObject&> (*o).value + (int) a); });
                registerMethod2 ("sum", [] (ApiClass*, const juce::var& a, const juce::var& b) { return juce::var ((int) a + (int) b); });
                // Marks a method by its name, after it has been registered. Only "sum" qualifies,
                // since its result depends on nothing but its arguments.
                addConstantFoldableMethod ("sum");
            });
        }

        juce::Identifier getObjectName() const override  { return "SharedTableObject"; }

        // Counts for the whole process rather than for one object, which is what lets the test
        // expect 1 after three objects.
        static inline int numRegistrations = 0;
        const int value;
    };
}

TEST (ApiClassTest, ObjectsOfAClassThatSharesItsMethodsEachCallThemOnThemselves)
{
    // The first object goes before the others are made: the tables stay with the class.
    {
        SharedTableObject first (1);
        // C++ has no arrays of length zero, so one unused value stands here while the call passes
        // a count of 0.
        const juce::var none[1];
        EXPECT_EQ ((int) first.callFunction (0, none, 0), 1);
    }

    SharedTableObject second (20), third (300);
    EXPECT_EQ (SharedTableObject::numRegistrations, 1);

    const juce::var args[2] = { 4, 5 };

    for (auto* o : { &second, &third })
    {
        SCOPED_TRACE (o->value);

        // The results depend on the object: for 20 they are 20, 24 and 9, for 300 they are 300,
        // 304 and 9.
        struct Case { const char* name; int index, numArgs, result; bool foldable; };

        const Case cases[] = {
            { "getValue", 0, 0, o->value,     false },
            { "plus",     0, 1, o->value + 4, false },
            { "sum",      0, 2, 9,            true },
        };

        for (const auto& c : cases)
        {
            const auto slot = o->findMethod (c.name);
            EXPECT_EQ (slot.index, c.index) << c.name;
            EXPECT_EQ (slot.numArguments, c.numArgs) << c.name;
            // Both values are passed each time, but the argument count decides how many are used:
            // "plus" sees only the 4.
            EXPECT_EQ ((int) o->callFunction (slot.index, args, slot.numArguments), c.result) << c.name;
            EXPECT_EQ (o->isConstantFoldable (slot.index, slot.numArguments), c.foldable) << c.name;
        }

        EXPECT_FALSE (o->findMethod ("missing").exists());

        juce::Array<juce::Identifier> names;
        o->addMethodNames (names);
        EXPECT_EQ (toStrings (names), juce::StringArray ({ "getValue", "plus", "sum" }));
    }
}

TEST (ApiClassTest, ACallbackObjectIsListedOnceAndHeldWeakly)
{
    TableObject o (0, 0);
    ApiClass::Ptr other (new TableObject (0, 0));

    // The second call with the same object must not add a second entry.
    o.addCallbackObject (juce::var (other.get()));
    o.addCallbackObject (juce::var (other.get()));
    o.addCallbackObject (juce::var (new juce::DynamicObject()));   // not a debuggable object
    o.addCallbackObject (42);

    EXPECT_EQ (o.getNumCallbackObjects(), 1);
    // The one reference is the pointer in this test. If the list held the object strongly, the
    // count would be 2.
    EXPECT_EQ (other->getReferenceCount(), 1);
}

TEST (ApiClassTest, TheInstanceNameIsTheTypeNameUntilSet)
{
    TableObject o (0, 0);
    EXPECT_EQ (o.getInstanceName().toString(), "TableObject");
    EXPECT_EQ (o.getDisplayName(), "TableObject");

    o.rename ("Knob1");
    EXPECT_EQ (o.getInstanceName().toString(), "Knob1");

    // The object was made with a null pointer in place of its owner, so it has no processor and
    // does not count as existing.
    EXPECT_EQ (o.getScriptProcessor(), nullptr);
    EXPECT_EQ (o.getOwnerProcessor(), nullptr);
    EXPECT_FALSE (o.ensureObjectExists());
}

} // namespace kobu::test
