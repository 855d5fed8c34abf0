// Fixed-layout records from scripts: the layout a prototype gives (offsets, size, hash, error
// texts), member reads and writes with their conversions, array members and their range,
// arrays and stacks of records, copying between records, the JSON text and the watch-table
// entries.

#include "../ScriptTestHelpers.h"
#include "../ScriptTestProcessor.h"

#include "update/json/JSONWriter.h"
#include "nodegraph/core/NumberFormatting.h"
#include "tools/debug/DebugInformationBase.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/objects/fixobj/Factory.h"
#include "scripting/processors/VariantBufferFactory.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using namespace kobu::fixobj;

/** A script test with the "Engine" object registered. */
class FixObjectTest : public ScriptTest
{
protected:
    // Registers the globals the scripts need before each test: "Engine" for the factories and
    // "Buffer" for the copy tests. The Engine object gets no script processor, which is why a
    // script compare function cannot run in this fixture. A derived fixture has to call this
    // before it runs a script that makes a factory.
    void SetUp() override
    {
        engineApi = new ScriptingApi::Engine (nullptr);
        root()->addApiObject ("Engine", engineApi.get());
        root()->setProperty ("Buffer", new juce::VariantBuffer::Factory());
    }

    // Gives null when the variable holds no object or one of another type, so callers check before
    // they dereference. The pointer does not own the object: the script variable keeps it alive,
    // and assigning that variable again can end its life.
    template <typename T>
    T* getObject (const char* name)
    {
        return dynamic_cast<T*> (get (name).getObject());
    }

    /** The factory of a prototype written as script text, kept in the variable f. Scripts
        write true and false as the numbers 1 and 0: a prototype with bool members is JSON.
    */
    Factory* factoryOf (const juce::String& prototype)
    {
        // The prototype is pasted into the script as source text, so its literals go through the
        // script parser and follow its rules for types.
        run ("var f = Engine.createFixObjectFactory(" + prototype + ");");
        return getObject<Factory> ("f");
    }

    /** The factory of a prototype given as JSON text, kept in the variable f. */
    Factory* factoryOfJSON (const juce::String& prototypeJSON)
    {
        // Calls the API object directly and skips the script parser, so true and false arrive as
        // real bools and give bool members.
        root()->setProperty ("f", engineApi->createFixObjectFactory (juce::JSON::parse (prototypeJSON)));
        return getObject<Factory> ("f");
    }

    /** The one-line JSON text of a script variable holding a record, array or stack. */
    juce::String jsonOf (const char* name)
    {
        // Works on the variable's value and not on one class, so the same call serves records,
        // arrays and stacks.
        return ObjectReference::toJSONText (get (name)).toString();
    }

    // Held here as well as by the script root because factoryOfJSON() calls it from C++.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engineApi;
};

//==============================================================================
TEST_F (FixObjectTest, PrototypesGiveOffsetsSizesAndHashes)
{
    // The three vectors run in parallel, with one entry per member in the order of the prototype.
    // In the type codes 0 is an integer, 1 a bool and 2 a float.
    struct Case
    {
        const char* prototype;
        std::vector<int> types, offsets, numElements;
        int size;
        int hash;
    };

    // Every element takes 4 bytes, bools too. In the first row a lies at 0, the three floats of b
    // at 4 to 15 and c at 16, which makes 20 bytes. In the last row the nested m counts only its
    // two outer elements, so n follows at offset 8. The hashes are pinned values: a change in how
    // they are computed shows up here.
    const Case cases[] = {
        { "{\"a\": 0, \"b\": [0.0, 0.0, 0.0], \"c\": false}", { 0, 2, 1 }, { 0, 4, 16 }, { 1, 3, 1 }, 20, -1470639955 },
        { "{\"x\": 1, \"y\": 1.0, \"on\": true}",              { 0, 2, 1 }, { 0, 4, 8 },  { 1, 1, 1 }, 12, 613804289 },
        { "{\"gain\": 0.5}",                                   { 2 },       { 0 },        { 1 },       4,  98116755 },
        { "{\"m\": [[1, 2], [3, 4]], \"n\": 2.5}",              { 0, 2 },    { 0, 8 },     { 2, 1 },    12, 3296807 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prototype);
        auto* f = factoryOfJSON (c.prototype);
        // ASSERT and not EXPECT, because the lines below dereference the factory.
        ASSERT_NE (f, nullptr);
        EXPECT_TRUE (f->errorMessage.isEmpty()) << f->errorMessage;
        // Must hold before the loop, which uses the item index on the expected vectors as well.
        ASSERT_EQ (f->items.size(), (int) c.types.size());

        for (int i = 0; i < f->items.size(); ++i)
        {
            EXPECT_EQ (f->items[i]->type, c.types[(size_t) i]);
            EXPECT_EQ (f->items[i]->offset, c.offsets[(size_t) i]);
            EXPECT_EQ (f->items[i]->numElements, c.numElements[(size_t) i]);
        }

        EXPECT_EQ (f->getObjectSize(), c.size);

        // Comparing with a literal, not with a second computation, catches a change that would
        // alter both sides alike.
        EXPECT_EQ (f->layoutHash, c.hash);

        // A record of the layout has the layout's size and hash.
        run ("var o = f.create();");
        // The record carries its own size and hash, and these must agree with the factory that
        // made it.
        auto* o = getObject<ObjectReference> ("o");
        ASSERT_NE (o, nullptr);
        EXPECT_EQ (o->size, c.size);
        EXPECT_EQ (o->layoutHash, f->layoutHash);
        EXPECT_TRUE (o->errorMessage.isEmpty());
    }
}

// A prototype that cannot be laid out still gives a factory object. The failure shows in its
// errorMessage, and its create functions then return void.
TEST_F (FixObjectTest, PrototypesThatCannotBeLaidOutGiveErrorTextsAndNoRecords)
{
    struct Case { const char* prototype; const char* error; };

    // A bad scalar member reports "illegal type", while a bad array reports "illegal data type"
    // with its first element. The empty array has no first element, so the quotes stay empty. A
    // valid member before the bad one, as in {a: 1, s: "text"}, does not save the layout.
    const Case cases[] = {
        { "{}",                     "No data" },
        { "5",                      "No data" },
        { "[1, 2]",                 "No data" },
        { "{a: 1, s: \"text\"}",    "illegal type" },
        { "{a: {b: 1}}",            "illegal type" },
        { "{a: [\"x\", \"y\"]}",    "illegal data type: \"x\"" },
        { "{a: []}",                "illegal data type: \"\"" },
        { "{a: 1, f: function() {}}", "illegal type" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prototype);
        auto* f = factoryOf (c.prototype);
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->errorMessage, juce::String (juce::CharPointer_UTF8 (c.error)));

        // One script tries all three ways to make records, so none of them may hand out an object
        // for a broken layout.
        run ("var o = f.create(); var a = f.createArray(4); var s = f.createStack(4);");
        EXPECT_TRUE (get ("o").isVoid());
        EXPECT_TRUE (get ("a").isVoid());
        EXPECT_TRUE (get ("s").isVoid());
    }
}

TEST_F (FixObjectTest, ScriptPrototypesTypeMembersByTheirLiterals)
{
    // In scripts true and false are the numbers 1 and 0, so they declare int members.
    auto* f = factoryOf ("{a: 0, b: [0.0, 0.0, 0.0], c: false}");
    ASSERT_NE (f, nullptr);
    // Item 2 is c, which was written as false; the same prototype given as JSON would make it a
    // bool.
    EXPECT_EQ (f->items[2]->type, (int) fixobj::Integer);
    EXPECT_EQ (f->items[1]->type, (int) fixobj::Float);
    EXPECT_EQ (f->items[1]->offset, 4);
    // 4 bytes for a, 12 for the three floats and 4 for c.
    EXPECT_EQ (f->getObjectSize(), 20);
    // The stored hash must equal one computed afresh from the items, so it depends on the layout
    // alone.
    EXPECT_EQ (f->layoutHash, LayoutBase::computeLayoutHash (f->items));
}

TEST_F (FixObjectTest, ThePrototypeIsAConstantAndItsValuesTheDefaults)
{
    // The defaults are checked both on a single record and on element 1 of an array, because each
    // has its own bytes that must be filled from the prototype. The comparison with p shows that
    // the constant is the very object the script passed in.
    run ("var p = {i: 7, f: [0.5, 1.5], b: true, one: [9], oneFloat: [2.5]};"
         "var f = Engine.createFixObjectFactory(p);"
         "var same = f.prototype == p;"
         "var o = f.create(); var i = o.i; var f1 = o.f[1]; var b = o.b;"
         "var one = o.one; var oneFloat = o.oneFloat;"
         "var a = f.createArray(2); var elementOne = a[1].one;");

    EXPECT_EQ (get ("same"), juce::var (true));
    EXPECT_TRUE (isSameValue (get ("i"), 7)) << describe (get ("i"));
    EXPECT_TRUE (isSameValue (get ("f1"), 1.5)) << describe (get ("f1"));
    // The script's true is the number 1, so b is an integer member and reads back as 1.
    EXPECT_TRUE (isSameValue (get ("b"), 1)) << describe (get ("b"));

    // A one-element array is a scalar member whose default is that element.
    EXPECT_TRUE (isSameValue (get ("one"), 9)) << describe (get ("one"));
    EXPECT_TRUE (isSameValue (get ("oneFloat"), 2.5)) << describe (get ("oneFloat"));
    EXPECT_TRUE (isSameValue (get ("elementOne"), 9)) << describe (get ("elementOne"));
}

//==============================================================================
TEST_F (FixObjectTest, MemberWritesConvertToTheMemberType)
{
    // Each case makes one assignment and reads one member back through the script.
    struct Case { const char* assignment; const char* member; juce::var expected; };

    // Doubles are cut towards zero, so -2.7 gives -2, and values beyond the int range stop at its
    // ends, infinity included. A bool member takes every non-zero number as true. An assigned
    // array leaves the default in place, 7 for i and 0.25 for f. The float row expects 0.1f
    // widened to double, since 0.1 loses digits in the 4-byte cell.
    const Case cases[] = {
        { "o.i = 2.7",        "i", 2 },
        { "o.i = -2.7",       "i", -2 },
        { "o.i = 1e20",       "i", std::numeric_limits<int>::max() },
        { "o.i = -1e20",      "i", std::numeric_limits<int>::min() },
        { "o.i = 1 / 0",      "i", std::numeric_limits<int>::max() },
        { "o.i = true",       "i", 1 },
        { "o.i = [4]",        "i", 7 },            // an array is not stored into a scalar
        { "o.b = 0.5",        "b", true },
        { "o.b = 0",          "b", false },
        { "o.f = 0.1",        "f", (double) 0.1f },
        { "o.f = 3",          "f", 3.0 },
        { "o.f = [1.0]",      "f", 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        // A new factory for each case gives the members their defaults again, so a refused write
        // can be told from one that happened. JSON is needed here for the bool member b.
        factoryOfJSON ("{\"i\": 7, \"b\": false, \"f\": 0.25}");
        run (juce::String ("var o = f.create();") + c.assignment + "; var r = o." + c.member + ";");
        EXPECT_TRUE (isSameValue (get ("r"), c.expected)) << describe (get ("r"));
    }
}

TEST_F (FixObjectTest, ArrayMembersStoreOnlyInsideTheirElements)
{
    // arr holds the expected elements after the statements, and next the member that follows them
    // in the record.
    struct Case { const char* statements; std::vector<int> arr; int next; };

    // With arr at bytes 0 to 11, an unchecked o.arr[3] would land on byte 12, which is next. That
    // is why next has to stay 9 in the rows that miss the array.
    const Case cases[] = {
        { "o.arr[1] = 5;",                   { 1, 5, 3 }, 9 },
        { "o.arr = [7, 8, 9];",              { 1, 2, 3 }, 9 },     // a whole array member ignores the assignment
        { "o.arr[3] = 100;",                 { 1, 2, 3 }, 9 },     // one past the end: the next member stays
        { "o.arr[-1] = 100;",                { 1, 2, 3 }, 9 },
        { "o.arr[1000000] = 100;",           { 1, 2, 3 }, 9 },
        { "o.arr[2] = 4.9; o.next = -1;",    { 1, 2, 4 }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statements);
        // p is made right after o and never written, so its first element reveals a write that ran
        // past the end of o.
        run (juce::String ("var f = Engine.createFixObjectFactory({arr: [1, 2, 3], next: 9});"
                           "var o = f.create(); var p = f.create();") + c.statements
             + "var r = [o.arr[0], o.arr[1], o.arr[2]]; var n = o.next; var out = o.arr[3]; var pa = p.arr[0];");

        // The array belongs to the script variable r, which stays unchanged while the loop reads
        // it.
        auto* r = get ("r").getArray();
        ASSERT_NE (r, nullptr);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ ((int) r->getReference (i), c.arr[(size_t) i]) << "element " << i;

        EXPECT_EQ ((int) get ("n"), c.next);
        // Reading outside the array member gives void and raises no error.
        EXPECT_TRUE (get ("out").isVoid());
        EXPECT_EQ ((int) get ("pa"), 1);      // the next record in the allocator is untouched
    }
}

// Checks the inner index against the member's own element count, not against the size of the whole
// block.
TEST_F (FixObjectTest, ArrayMemberElementsOfAnArrayElementStayInsideTheirRecord)
{
    // Element 0's array member lies right before element 1's bytes in the array's block.
    run ("var f = Engine.createFixObjectFactory({arr: [0, 0]});"
         "var a = f.createArray(2);"
         "a[0].arr[2] = 55; a[0].arr[1] = 3;"
         "var first = a[1].arr[0]; var last = a[0].arr[1];");

    // A record has 8 bytes, so an unchecked a[0].arr[2] would hit byte 8, the first of a[1]. The
    // 55 must not appear there, while the valid write of 3 to arr[1] must stick.
    EXPECT_EQ ((int) get ("first"), 0);
    EXPECT_EQ ((int) get ("last"), 3);
}

// In contrast to an index out of range, which is quietly ignored, an unknown member name stops the
// script.
TEST_F (FixObjectTest, UnknownMembersAreScriptErrors)
{
    struct Case { const char* code; const char* message; };

    // Reading and writing raise different texts: the read message begins with a small c, the write
    // message with a capital one.
    const Case cases[] = {
        { "var x = o.nope;",   "can't find property nope" },
        { "o.nope = 1;",       "Can't find property nope" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        // Made anew for each case and outside errorOf(), so that only the statement under test can
        // raise the error.
        run ("var f = Engine.createFixObjectFactory({a: 1}); var o = f.create();");
        EXPECT_EQ (errorOf (c.code).message, juce::String (c.message));
    }
}

//==============================================================================
TEST_F (FixObjectTest, ArrayIndexesOutsideTheArrayReadVoidAndWriteNothing)
{
    // o.x is 42, so any write that reached an element through the index -1 or 3 would show up in
    // r. The assignment of a plain 5 to a[1] must not put that number into x either.
    run ("var f = Engine.createFixObjectFactory({x: 1});"
         "var a = f.createArray(3); var o = f.create(); o.x = 42;"
         "var before = a[-1]; var after = a[a.length]; var len = a.length;"
         "a[-1] = o; a[3] = o; a[1] = 5;"
         "var r = [a[0].x, a[1].x, a[2].x];");

    EXPECT_TRUE (get ("before").isVoid());
    EXPECT_TRUE (get ("after").isVoid());
    EXPECT_EQ ((int) get ("len"), 3);
    // All three elements still hold the prototype's default of 1.
    EXPECT_EQ (get ("r"), juce::var (juce::Array<juce::var> { 1, 1, 1 }));
}

TEST_F (FixObjectTest, AssigningARecordToAnElementCopiesItsBytes)
{
    // o changes to 6 only after the assignment. a[1].x must stay 5, which shows that the element
    // took the bytes and did not become a second name for o.
    run ("var f = Engine.createFixObjectFactory({x: 1, y: [0.0, 0.0]});"
         "var a = f.createArray(2); var o = f.create(); o.x = 5; o.y[1] = 2.5;"
         "a[1] = o; o.x = 6;"
         "var r = [a[1].x, a[1].y[1], a[0].x, o.x];");

    // a[0] keeps its default of 1, so the copy went to the one element that was named.
    EXPECT_EQ (get ("r"), juce::var (juce::Array<juce::var> { 5, 2.5, 1, 6 }));
}

TEST_F (FixObjectTest, FillAndClearSetEveryElement)
{
    // The first and last elements stand for the whole array. Filling with something that is no
    // record, here 12, acts like clear(): the elements go from 8 back to the default of 1.
    run ("var f = Engine.createFixObjectFactory({x: 1});"
         "var a = f.createArray(3); var o = f.create(); o.x = 8;"
         "a.fill(o); var filled = [a[0].x, a[2].x];"
         "a.clear(); var cleared = [a[0].x, a[2].x];"
         "a.fill(o); a.fill(12); var reset = [a[0].x, a[2].x];"
         "var n = a.size();");

    EXPECT_EQ (get ("filled"), juce::var (juce::Array<juce::var> { 8, 8 }));
    EXPECT_EQ (get ("cleared"), juce::var (juce::Array<juce::var> { 1, 1 }));
    EXPECT_EQ (get ("reset"), juce::var (juce::Array<juce::var> { 1, 1 }));
    EXPECT_EQ ((int) get ("n"), 3);
}

TEST_F (FixObjectTest, StacksCountTheElementsInUse)
{
    // xs lists all three slots, used or not, because the bytes of the free slots differ between
    // clear() and clearQuick().
    struct Case { const char* statements; int size; bool empty; std::vector<int> xs; };

    // clearQuick() only sets the count to 0, so the old 4 and 5 can still be read, while clear()
    // also puts the defaults back. The second insert of the same record is refused because an
    // equal one is in use. In the last row, other has a float x of the same 4 bytes, so equal size
    // is not enough to be accepted.
    const Case cases[] = {
        { "",                                                  0, true,  { 0, 0, 0 } },
        { "o.x = 4; s.insert(o);",                             1, false, { 4, 0, 0 } },
        { "o.x = 4; s.insert(o); s.insert(o);",                1, false, { 4, 0, 0 } },   // an equal record is in use
        { "for (i = 1; i < 6; i++) { o.x = i; s.insert(o); }", 3, false, { 1, 2, 3 } },   // full: later records refused
        { "o.x = 4; s.insert(o); o.x = 5; s.insert(o); s.clearQuick();", 0, true, { 4, 5, 0 } },
        { "o.x = 4; s.insert(o); o.x = 5; s.insert(o); s.clear();",      0, true, { 0, 0, 0 } },
        { "s.insert(5); s.insert(other.create());",            0, true,  { 0, 0, 0 } },   // no record, another layout
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statements);
        // The stack has three slots, so the row that inserts five records reaches the full state
        // after the third.
        run (juce::String ("var f = Engine.createFixObjectFactory({x: 0});"
                           "var other = Engine.createFixObjectFactory({x: 0.0});"
                           "var s = f.createStack(3); var o = f.create();") + c.statements
             + "var n = s.size(); var e = s.isEmpty(); var r = [s[0].x, s[1].x, s[2].x];");

        EXPECT_EQ ((int) get ("n"), c.size);
        EXPECT_EQ ((bool) get ("e"), c.empty);
        // Indexing reads the slots behind the used ones as well; the index is checked against the
        // slots, not against the count.
        EXPECT_EQ (get ("r"), juce::var (juce::Array<juce::var> { c.xs[0], c.xs[1], c.xs[2] }));
    }
}

TEST_F (FixObjectTest, ForInLoopsPassOverTheElementsOfArraysAndTheUsedOnesOfStacks)
{
    // The loop variable stands for the element itself. Writing e.x changes the array, which gives
    // 10, 11 and 12, and assigning a record to e copies it into the element instead of binding e
    // to another object. The stack has four slots but passes over the two in use, and an empty one
    // never enters the loop.
    run ("var f = Engine.createFixObjectFactory({x: 0});"
         "var a = f.createArray(3); var o = f.create();"
         "var i = 0; for (e in a) { e.x = 10 + i; i++; }"
         "var xs = []; for (e in a) xs.push(e.x);"
         "o.x = 7; for (e in a) e = o;"
         "var copied = [a[0].x, a[1].x, a[2].x];"
         "var s = f.createStack(4); o.x = 1; s.insert(o); o.x = 2; s.insert(o);"
         "var used = []; for (e in s) used.push(e.x);"
         "var empty = f.createStack(2); var passes = 0; for (e in empty) passes++;");

    EXPECT_EQ (get ("xs"), juce::var (juce::Array<juce::var> { 10, 11, 12 })) << "the loop variable is the element record";
    EXPECT_EQ (get ("copied"), juce::var (juce::Array<juce::var> { 7, 7, 7 })) << "assigning copies the record into the element";
    EXPECT_EQ (get ("used"), juce::var (juce::Array<juce::var> { 1, 2 })) << "a stack passes over its used elements";
    EXPECT_EQ ((int) get ("passes"), 0);
}

TEST_F (FixObjectTest, IndexOfFindsEqualRecords)
{
    // The search compares contents, not object identity: a[2] is a copy of o and is still found.
    // Once o.y changes from 0.5 to 0.25 there is no match. The last search looks for a record of
    // defaults, which equals the free slots of the stack, so a result of -1 proves that they are
    // skipped.
    run ("var f = Engine.createFixObjectFactory({x: 0, y: 0.0});"
         "var a = f.createArray(4); var o = f.create(); o.x = 3; o.y = 0.5; a[2] = o;"
         "var found = a.indexOf(o); var has = a.contains(o);"
         "o.y = 0.25; var missing = a.indexOf(o); var notRecord = a.indexOf(3);"
         "var s = f.createStack(4); s.insert(o); var inStack = s.indexOf(o); var unusedNotSearched = s.indexOf(f.create());");

    EXPECT_EQ ((int) get ("found"), 2);
    EXPECT_EQ (get ("has"), juce::var (true));
    EXPECT_EQ ((int) get ("missing"), -1);
    // A value that is no record gives -1 and no script error.
    EXPECT_EQ ((int) get ("notRecord"), -1);
    EXPECT_EQ ((int) get ("inStack"), 0);
    EXPECT_EQ ((int) get ("unusedNotSearched"), -1);
}

TEST_F (FixObjectTest, HugeOrNegativeArraySizesAreScriptErrors)
{
    // The counts are script text, so the interpreter itself evaluates 0 / 0 to a NaN and reads
    // 1e12 as a number beyond the int range.
    for (auto* count : { "-1", "1e12", "100000000", "0 / 0" })
    {
        SCOPED_TRACE (count);
        run ("var f = Engine.createFixObjectFactory({x: 0});");
        // Only the start of the message is compared, which leaves the way the number is written
        // open.
        EXPECT_TRUE (errorOf (juce::String ("var a = f.createArray(") + count + ");").message
                         .startsWith ("illegal number of elements: "));
    }

    // Zero is the smallest count allowed; such an array has a length of 0 and can be cleared.
    run ("var f = Engine.createFixObjectFactory({x: 0}); var a = f.createArray(0); var n = a.length; a.clear();");
    EXPECT_EQ ((int) get ("n"), 0);
}

//==============================================================================
/** Two factories and records made by hand, to copy between them. */
class FixObjectCopyTest : public FixObjectTest
{
protected:
    // The base SetUp comes first because the script needs the Engine object. The values 10, 20, 30
    // and 40 all differ, so a copy that went the wrong way can be recognised.
    void SetUp() override
    {
        FixObjectTest::SetUp();
        run ("var small = Engine.createFixObjectFactory({a: 1});"
             "var big = Engine.createFixObjectFactory({a: 1, b: [2, 3, 4]});"
             "var s1 = small.create(); var s2 = small.create(); var b1 = big.create();"
             "s1.a = 10; s2.a = 20; b1.a = 30; b1.b[2] = 40;");
    }

    // Returns a reference to the record that the script variable owns. A wrong name throws, which
    // ends the test with a failure instead of a null dereference.
    ObjectReference& record (const char* name)
    {
        auto* r = getObject<ObjectReference> (name);

        if (r == nullptr)
            throw std::runtime_error ("no record");

        return *r;
    }
};

TEST_F (FixObjectCopyTest, ValidRecordsOfOneLayoutCopyValues)
{
    // Both records are valid and share one layout, so the bytes of s2 go into the block of s1: its
    // a turns from 10 to 20.
    record ("s1").copyFrom (record ("s2"));
    run ("s2.a = 21; var r = [s1.a, s2.a];");
    EXPECT_EQ (get ("r"), juce::var (juce::Array<juce::var> { 20, 21 }));
    // Each keeps its own memory, which is why the later write of 21 to s2 does not reach s1.
    EXPECT_NE (record ("s1").data, record ("s2").data);
}

TEST_F (FixObjectCopyTest, RecordsOfDifferentLayoutsNeverCopy)
{
    // The JSON text covers every member, so one comparison shows whether anything in the big
    // record changed.
    const auto bigBefore = jsonOf ("b1");

    // The bigger record would read past the small one's block; the small one would write past its own.
    record ("b1").copyFrom (record ("s1"));
    // Tried in both directions because small has 4 bytes and big has 16, and each direction would
    // break another bound.
    record ("s1").copyFrom (record ("b1"));

    EXPECT_EQ (jsonOf ("b1"), bigBefore);
    EXPECT_EQ ((int) evaluate ("s1.a"), 10);
    // A refused copy must not unbind the target either.
    EXPECT_TRUE (record ("s1").isValid());
}

TEST_F (FixObjectCopyTest, AnUnboundRecordBecomesAViewOfTheSource)
{
    // A record made without a factory has no layout and no memory.
    ObjectReference::Ptr unbound (new ObjectReference());
    EXPECT_EQ (unbound->errorMessage, "uninitialised");
    EXPECT_FALSE (unbound->isValid());

    // With no bytes of its own to write to, the target takes over the source's layout and data
    // pointer instead of copying.
    unbound->copyFrom (record ("b1"));

    EXPECT_TRUE (unbound->isValid());
    EXPECT_EQ (unbound->data, record ("b1").data);
    EXPECT_TRUE (unbound->errorMessage.isEmpty());

    // Written through b1 and read through the view: 77 shows up in both because they share the
    // memory.
    run ("b1.b[0] = 77;");
    EXPECT_EQ ((int) unbound->getMember ("b")->getAssignedValue (0), 77);
}

TEST_F (FixObjectCopyTest, AValidRecordCopiedFromAnUnboundOneBecomesUnbound)
{
    ObjectReference::Ptr unbound (new ObjectReference());
    // The opposite direction: the invalid state of the source is taken over too, so s1 gives up
    // its layout, size and data.
    record ("s1").copyFrom (*unbound);

    auto& s1 = record ("s1");
    EXPECT_FALSE (s1.isValid());
    EXPECT_EQ (s1.errorMessage, "uninitialised");
    EXPECT_EQ (s1.size, 0);

    // Its members read void and take no values.
    run ("s1.a = 5; var r = s1.a;");
    // The member name a is still accepted after that; the write of 5 is dropped and the read gives
    // void, without a script error.
    EXPECT_TRUE (get ("r").isVoid());
}

TEST_F (FixObjectCopyTest, ElementsOutlivingTheirArrayAreViewsAgainOnlyAfterACopy)
{
    auto* small = getObject<Factory> ("small");
    ASSERT_NE (small, nullptr);

    // Declared outside the inner block, so this reference keeps the element alive when the array
    // goes.
    ObjectReference::Ptr element;

    {
        // Built by hand and not by a script, so that the end of the block drops the reference held
        // here and the array's life is under the test's control.
        Array::Ptr array (new Array (nullptr, 2));
        array->compareFunction = small->compareFunction;
        array->init (small);
        element = array->getElement (1);
        EXPECT_TRUE (element->isValid());
    }

    // The array is gone: its element is no longer valid, and filling or clearing skips it.
    EXPECT_FALSE (element->isValid());

    // Copying a valid record into it makes it a view of that record's bytes.
    element->copyFrom (record ("s2"));
    EXPECT_TRUE (element->isValid());
    // The same pointer, not equal bytes: the element now depends on the memory of s2, and the next
    // write through s2 proves it.
    EXPECT_EQ (element->data, record ("s2").data);

    run ("s2.a = 23;");
    EXPECT_EQ ((int) element->getMemberValue ("a"), 23);

    // A record of another layout is refused by a record that was bound to a layout before.
    ObjectReference::Ptr other;

    {
        // An array with a single record of the small layout, again released at the end of the
        // block.
        Array::Ptr array (new Array (nullptr, 1));
        array->init (small);
        other = array->getElement (0);
    }

    // The element has lost its memory but still remembers its layout, so b1, which has a different
    // one, cannot bind it. An element that was never bound would have accepted b1.
    other->copyFrom (record ("b1"));
    EXPECT_FALSE (other->isValid());
}

//==============================================================================
TEST_F (FixObjectTest, RecordsWriteJSON)
{
    // Each case sets members by script and compares the complete text, including the blank after
    // the closing brace.
    struct Case { const char* prototype; const char* statements; const char* json; };

    // Floats keep a decimal point even for whole values, so 1.0 becomes 1. with nothing behind it,
    // and 12.0004 is rounded to 12. as well. The value 1e300 does not fit into a float and is
    // written as null, since JSON has no number for infinity.
    const Case cases[] = {
        { "{x: 0, y: 0.0}",            "o.x = 3; o.y = 1.0;",        "{ \"x\": 3, \"y\": 1. } " },
        { "{a: 0, b: 0.0}",            "o.a = 1; o.b = 0.5;",        "{ \"a\": 1, \"b\": 0.5 } " },
        { "{on: 0, off: 1}",           "o.on = 1; o.off = 0;",       "{ \"on\": 1, \"off\": 0 } " },
        { "{v: 0.0}",                  "o.v = 12.0004;",             "{ \"v\": 12. } " },
        { "{v: 0.0}",                  "o.v = -12.5;",               "{ \"v\": -12.5 } " },
        { "{i: 0}",                    "o.i = -4;",                  "{ \"i\": -4 } " },
        { "{m: [0, 0], n: [0.0, 0.0]}", "o.m[1] = 2; o.n[0] = 0.25;", "{ \"m\": [0, 2], \"n\": [0.25, 0.] } " },
        { "{v: 0.0}",                  "o.v = 1e300;",               "{ \"v\": null } " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statements);
        run (juce::String ("var f = Engine.createFixObjectFactory(") + c.prototype + "); var o = f.create();" + c.statements);
        EXPECT_EQ (jsonOf ("o"), juce::String (c.json));
    }
}

// Covers both sides of a bool member: the script reads a real bool, while the JSON text shows 1 or
// 0.
TEST_F (FixObjectTest, BoolMembersReadAsBoolsAndWriteAsDigits)
{
    struct Case { const char* assignment; bool expected; const char* json; };

    // An empty string counts as false, like 0.
    const Case cases[] = {
        { "o.on = 0.5;", true,  "{ \"on\": 1 } " },
        { "o.on = 0;",   false, "{ \"on\": 0 } " },
        { "o.on = \"\";", false, "{ \"on\": 0 } " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        // The default is true, so the rows that expect false can only pass if the assignment
        // really wrote to the record.
        factoryOfJSON ("{\"on\": true}");
        run (juce::String ("var o = f.create();") + c.assignment + "var r = o.on;");
        EXPECT_TRUE (isSameValue (get ("r"), c.expected)) << describe (get ("r"));
        EXPECT_EQ (jsonOf ("o"), juce::String (c.json));
    }
}

TEST_F (FixObjectTest, ArraysWriteAllElementsAndStacksThoseInUse)
{
    // The array has three elements of which one was written; the stack has eight slots of which
    // two are used.
    run ("var f = Engine.createFixObjectFactory({x: 0});"
         "var a = f.createArray(3); a[1].x = 5;"
         "var s = f.createStack(8); var o = f.create(); o.x = 1; s.insert(o); o.x = 2; s.insert(o);");

    EXPECT_EQ (jsonOf ("a"), "[ { \"x\": 0 } ,{ \"x\": 5 } ,{ \"x\": 0 } ] ");
    // Six free slots are left out, whereas the array above also writes its untouched elements.
    EXPECT_EQ (jsonOf ("s"), "[ { \"x\": 1 } ,{ \"x\": 2 } ] ");
}

TEST_F (FixObjectTest, TheJSONWriterLetsRecordsWriteThemselves)
{
    // The record sits inside an ordinary object, so the writer meets it as a nested value and has
    // to let it produce its own text.
    run ("var f = Engine.createFixObjectFactory({x: 0, y: 0.0});"
         "var o = f.create(); o.x = 3; o.y = 1.0; var holder = { r: o };");

    EXPECT_EQ (JSONWriter::toString (get ("holder"), true), "{\"r\": { \"x\": 3, \"y\": 1. } }");

    juce::MemoryOutputStream out;
    // Fixes the line ending so that the expected text can be written with plain line feeds.
    out.setNewLineString ("\n");
    // With the one-line flag false, each member gets its own indented line and the text ends in a
    // line break, unlike the single-line form above.
    getObject<ObjectReference> ("o")->writeAsJSON (out, 2, false, 8);
    EXPECT_EQ (out.toString(), "{\n  \"x\": 3,\n  \"y\": 1.\n}\n");
}

TEST_F (FixObjectTest, ACloneHoldsTheRecordsAsTheirJSONText)
{
    // The records are reached as a direct property, inside a nested list and as a stack. All three
    // sources are changed after clone(), so anything still shared would show the new values 7 and
    // 9 or an emptied stack.
    run ("var f = Engine.createFixObjectFactory({x: 0, y: 0.0});"
         "var o = f.create(); o.x = 3; o.y = 1.0;"
         "var a = f.createArray(2); a[1].x = 5;"
         "var s = f.createStack(4); s.insert(o);"
         "var holder = { r: o, list: [o, a], stack: s };"
         "var c = holder.clone();"
         "o.x = 7; a[1].x = 9; s.clear();");

    // The clone keeps the values of the moment it was made: later writes into the records
    // do not reach it, and it holds none of them.
    const juce::String record ("{ \"x\": 3, \"y\": 1. } ");
    EXPECT_TRUE (isSameValue (evaluate ("c.r"), record)) << describe (evaluate ("c.r"));
    EXPECT_TRUE (isSameValue (evaluate ("c.list[0]"), record));
    // The array's text has both elements, the untouched one with its defaults.
    EXPECT_TRUE (isSameValue (evaluate ("c.list[1]"), "[ { \"x\": 0, \"y\": 0. } ,{ \"x\": 5, \"y\": 0. } ] "));
    // Only the one record in use out of four slots, although s.clear() ran afterwards.
    EXPECT_TRUE (isSameValue (evaluate ("c.stack"), "[ " + record + "] "));
    // The clone's r is a string now, so it cannot equal the record it came from.
    EXPECT_FALSE ((bool) evaluate ("c.r == o"));
    EXPECT_EQ ((int) evaluate ("o.x"), 7) << "the source is still a record";
}

TEST (FixObjectNumberFormatting, LiteralsOfTheTypeCodes)
{
    struct Case { juce::var value; int typeCode; const char* text; };

    // Code 32 always leaves a decimal point, 16 also adds an f, and 0 and 1 write plain integers.
    // 12.0004 loses its small fraction, yet 1.5e-7 is kept in exponent form, and 1.0e20 is written
    // out in full digits.
    const Case cases[] = {
        { 1.0,      32, "1." },
        { 12.0004,  32, "12." },
        { 0.25,     32, "0.25" },
        { -12.5,    32, "-12.5" },
        { -2.0,     32, "-2." },
        { 1.5e-7,   32, "1.5e-07" },
        { 1.0e20,   32, "100000000000000000000." },
        { 2,        16, "2.f" },
        { 0.25,     16, "0.25f" },
        { 3,         0, "3" },
        { -4,        1, "-4" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vantra::NumberFormatting::toStringWithDecimals (c.value, c.typeCode), juce::String (c.text))
            << c.value.toString() << " as " << c.typeCode;
}

//==============================================================================
TEST_F (FixObjectTest, WatchEntriesNameAndTypeTheMembers)
{
    // JSON again, because the third row below needs a real bool member.
    factoryOfJSON ("{\"i\": 0, \"v\": [0.0, 0.0, 0.0, 0.0], \"b\": true}");
    run ("var o = f.create(); o.i = 9; o.v[2] = 0.5;");

    auto* o = getObject<ObjectReference> ("o");
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (o->getNumChildElements(), 3);
    // The valid indexes are 0 to 2; one past the end and -1 both give null.
    EXPECT_EQ (o->getChildElement (3), nullptr);
    EXPECT_EQ (o->getChildElement (-1), nullptr);

    struct Case { int index; const char* name; const char* category; const char* value; int numChildren; };

    // A scalar member shows its value and has no children. An array member shows its length in the
    // type, leaves the value empty and offers one child per element. The %PARENT% marker stays in
    // the name in place of the record's own name.
    const Case cases[] = {
        { 0, "%PARENT%.i", "int",      "9",    0 },
        { 1, "%PARENT%.v", "float[4]", "",     4 },
        { 2, "%PARENT%.b", "bool",     "1",    0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto entry = o->getChildElement (c.index);
        // Checked with ASSERT, since the following lines read through the entry.
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getTextForName(), c.name);

        auto* member = dynamic_cast<ObjectReference::MemberReference*> (entry->getObject());
        ASSERT_NE (member, nullptr);
        EXPECT_EQ (member->getDisplayName(), c.name);
        EXPECT_EQ (member->getCategory(), c.category);
        EXPECT_EQ (member->getValueText(), c.value);
        EXPECT_EQ (member->getNumChildElements(), c.numChildren);
    }

    // An element entry of the array member reads the element through the member while it lives.
    auto* v = o->getMember ("v");
    // Index 2 is the element set to 0.5 above, so the value read at the end also proves that the
    // child picks the right element.
    auto child = v->getChildElement (2);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getTextForName(), "%PARENT%[2]");
    // Four elements end at index 3.
    EXPECT_EQ (v->getChildElement (4), nullptr);

    auto* element = dynamic_cast<ObjectReference::MemberReference*> (child->getValue().getObject());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ ((double) element->getValue(), 0.5);
}

TEST_F (FixObjectTest, ArrayWatchEntriesReadTheElementsWhileTheArrayLives)
{
    // Both entries are declared outside the block so that they outlive the factory and the stack.
    juce::ReferenceCountedObjectPtr<DebugInformationBase> entry, unread;

    {
        auto factory = juce::var (new Factory (nullptr, juce::JSON::parse ("{\"x\": 1}")));
        auto* f = dynamic_cast<Factory*> (factory.getObject());
        // The second argument asks for a stack instead of an array, which the cast and the ASSERT
        // below confirm.
        auto stack = f->createArray (8, true);
        auto* s = dynamic_cast<Stack*> (stack.getObject());
        ASSERT_NE (s, nullptr);

        EXPECT_EQ (s->getNumChildElements(), 8);     // every element, used or not
        EXPECT_EQ (s->getChildElement (8), nullptr);

        // The last slot of an empty stack still has an entry, since the watch table lists the
        // slots and not the records in use.
        entry = s->getChildElement (7);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getTextForName(), "%PARENT%[7]");
        // While the stack lives, the entry hands out the element object itself, not a copy.
        EXPECT_EQ (entry->getValue().getObject(), s->getElement (7));
        // Taken but never asked for its value inside the block, so its first read comes after the
        // stack has gone.
        unread = s->getChildElement (3);
    }

    // The entry holds the stack weakly: read again after the stack is gone, it gives void.
    ASSERT_NE (unread, nullptr);
    unread->getTextForValue();
    EXPECT_TRUE (unread->getValue().isVoid());
}

// Converting a NaN or an out-of-range double to int is undefined behaviour in C++, so the store
// has to map such values before it casts.
TEST (FixObjectLayout, ElementStoresNeverLeaveTheInt32Range)
{
    struct Case { double value; int expected; };

    // A NaN becomes 0 and the infinities become the ends of the range. 2147483647.9 is a little
    // above the largest int and stops there, and -2.9 is cut towards zero to -2.
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(),  0 },
        { std::numeric_limits<double>::infinity(),   std::numeric_limits<int>::max() },
        { -std::numeric_limits<double>::infinity(),  std::numeric_limits<int>::min() },
        { 2147483647.9,                              std::numeric_limits<int>::max() },
        { -2.9,                                      -2 },
    };

    for (const auto& c : cases)
    {
        // One 4-byte cell, the size of a single element; the write and the read must agree on its
        // type.
        juce::uint8 cell[4] = {};
        LayoutBase::MemoryLayoutItem::storeElement (cell, fixobj::Integer, c.value);
        EXPECT_EQ ((int) LayoutBase::MemoryLayoutItem::readElement (cell, fixobj::Integer), c.expected) << c.value;
    }
}

TEST (FixObjectAllocator, BlocksAreAlignedAndZeroFilled)
{
    Allocator::Ptr allocator (new Allocator());

    // Most of these sizes are no multiple of 16, so alignment cannot come from the sizes alone.
    // One allocator serves all of them: every block is filled with 0xff at the end of its round,
    // and the next one must still start out as zeros.
    for (int size : { 1, 3, 4, 20, 100, 4096 })
    {
        auto* block = allocator->allocate (size);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (reinterpret_cast<juce::pointer_sized_uint> (block) % 16, 0u) << size;

        // ASSERT stops at the first wrong byte instead of reporting up to 4096 of them.
        for (int i = 0; i < size; ++i)
            ASSERT_EQ (block[i], 0) << size;

        std::memset (block, 0xff, (size_t) size);    // the whole request is usable
    }

    // Zero and negative sizes give null rather than an empty block.
    EXPECT_EQ (allocator->allocate (0), nullptr);
    EXPECT_EQ (allocator->allocate (-5), nullptr);
}


//==============================================================================
TEST_F (FixObjectTest, CompareFunctionsChooseWhichRecordsAreEqual)
{
    // The flags state what the search should find for two probe records, p with the same x only
    // and q with the same x and y.
    struct Case
    {
        const char* compare;       // the argument of setCompareFunction
        bool equalOnX;             // records with equal x but different y and z compare equal
        bool equalOnXY;            // records with equal x and y but different z compare equal
    };

    // A name list takes effect only when its names are members; otherwise the default, which
    // compares all the bytes, stays in force and neither probe matches. With "x,y", q matches and
    // p does not, because 0.25 differs from 0.5.
    const Case cases[] = {
        { "\"x\"",        true,  true },
        { "\"x,y\"",      false, true },
        { "\"x,zz\"",     false, false },   // one known member: the default stays
        { "\"x, y\"",     false, false },   // pieces are not trimmed: " y" names nothing
        { "\"zz\"",       false, false },
        { "0",            false, false },
        { "\"x,y,z\"",    false, false },   // all three decide
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.compare);
        // The array and the stack are made before setCompareFunction() is called, so the test also
        // shows that a function set later reaches containers that already exist.
        run (juce::String ("var f = Engine.createFixObjectFactory({x: 0, y: 0.0, z: [0, 0]});"
                           "var a = f.createArray(2); var s = f.createStack(2);"
                           "f.setCompareFunction(") + c.compare + ");"
             "var o = f.create(); o.x = 1; o.y = 0.5; o.z[1] = 7; a[0] = o; s.insert(o);"
             "var p = f.create(); p.x = 1; p.y = 0.25; p.z[1] = 8;"
             "var q = f.create(); q.x = 1; q.y = 0.5; q.z[1] = 9;"
             "var onX = a.indexOf(p) == 0; var onXY = a.indexOf(q) == 0; var inStack = s.contains(q);");

        // The stored record is in slot 0, and the other slot of the array has an x of 0, so a
        // match by name can only be at index 0.
        EXPECT_EQ ((bool) get ("onX"), c.equalOnX);
        EXPECT_EQ ((bool) get ("onXY"), c.equalOnXY);
        EXPECT_EQ ((bool) get ("inStack"), c.equalOnXY);   // stacks take the factory's function too
    }
}

TEST_F (FixObjectTest, ComparatorsOrderMembersByTheirValues)
{
    // The bool array b needs a JSON prototype.
    auto* f = factoryOfJSON ("{\"i\": 0, \"b\": [false, false, false], \"g\": 0.0, \"k\": 0}");
    ASSERT_NE (f, nullptr);

    // These variables own the records; ra and rb below are plain pointers into them.
    auto a = f->create(), b = f->create();
    auto* ra = dynamic_cast<ObjectReference*> (a.getObject());
    auto* rb = dynamic_cast<ObjectReference*> (b.getObject());
    ASSERT_TRUE (ra != nullptr && rb != nullptr);

    // A negative index writes the scalar member itself, any other index writes that element of an
    // array member.
    const auto setMember = [] (ObjectReference* r, const char* name, int index, const juce::var& v)
    {
        auto* m = r->getMember (name);
        (index < 0 ? m : m->getChild (index))->setValue (v);
    };

    // After these lines ra has g 0.25, b [false, true, false], i 3 and k 1, and rb has g 0.5, b
    // [false, false, true], i 3 and k 2.
    setMember (ra, "g", -1, 0.25);
    setMember (rb, "g", -1, 0.5);
    setMember (ra, "b", 1, true);
    setMember (rb, "b", 2, true);
    setMember (ra, "i", -1, 3);
    setMember (rb, "i", -1, 3);
    setMember (ra, "k", -1, 1);
    setMember (rb, "k", -1, 2);

    struct Case { const char* compare; int expected; };

    // The names are applied from left to right, and a later one counts only when all before it
    // tie. Arrays are compared element by element, with true after false.
    const Case cases[] = {
        { "g",   -1 },   // 0.25 before 0.5
        { "b",    1 },   // [false, true, false] after [false, false, true]: element 1 decides
        { "i",    0 },
        { "i,k", -1 },   // i ties, k decides
        { "k,g",  -1 },
        { "g,b", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.compare);
        // Replaces the factory's compareFunction, so it has to be read from the factory again in
        // each round.
        f->setCompareFunction (c.compare);
        EXPECT_EQ (f->compareFunction (ra, rb), c.expected);
        // Swapping the arguments must flip the sign, and a record must equal itself in the next
        // line; sorting depends on both.
        EXPECT_EQ (f->compareFunction (rb, ra), -c.expected);
        EXPECT_EQ (f->compareFunction (ra, ra), 0);
    }

    // A NaN compares equal to everything.
    f->setCompareFunction ("g");
    // Only ra gets the NaN, while rb still has 0.5. Neither of the two is smaller than the other,
    // so the result is 0.
    setMember (ra, "g", -1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (f->compareFunction (ra, rb), 0);
}

TEST_F (FixObjectTest, CompareFunctionsNameMembersWhoseKeysAreNoIdentifiers)
{
    // A JSON prototype may have keys with blanks; a comma list is not trimmed, so "a, b" names
    // the members "a" and " b".
    auto* f = factoryOfJSON ("{\"a\": 0, \" b\": 0, \"my key\": 0}");
    ASSERT_NE (f, nullptr);

    // Returns the var and not the raw pointer, because the var is what keeps the new record alive
    // for the caller.
    const auto makeRecord = [f] (int a, int b, int key)
    {
        auto r = f->create();
        auto* o = dynamic_cast<ObjectReference*> (r.getObject());
        o->getMember ("a")->setValue (a);
        o->getMember (" b")->setValue (b);
        o->getMember ("my key")->setValue (key);
        return r;
    };

    // The three variables must stay in scope as long as p1, p2 and p3 are used.
    const auto r1 = makeRecord (1, 2, 5), r2 = makeRecord (1, 2, 3), r3 = makeRecord (4, 9, 5);
    auto* p1 = dynamic_cast<ObjectReference*> (r1.getObject());
    auto* p2 = dynamic_cast<ObjectReference*> (r2.getObject());
    auto* p3 = dynamic_cast<ObjectReference*> (r3.getObject());
    ASSERT_TRUE (p1 != nullptr && p2 != nullptr && p3 != nullptr);

    struct Case { const char* compare; int firstSecond; int firstThird; };

    // For "a, b" the first two records hold 1 and 2 in both members and tie, although "my key"
    // differs; against the third, 1 comes before 4.
    const Case cases[] = {
        { "a, b",   0, -1 },    // both keys tie for the first two records
        { "my key", 1,  0 },    // 5 after 3; equal to the third record's 5
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.compare);
        f->setCompareFunction (c.compare);
        EXPECT_EQ (f->compareFunction (p1, p2), c.firstSecond);
        EXPECT_EQ (f->compareFunction (p1, p3), c.firstThird);
    }
}

TEST_F (FixObjectTest, SortingReordersRecordsButNotTheirBytes)
{
    // Sorting changes which record a[i] gives, not where the records lie in memory. The indexes
    // then read 0, 1, 2, 3, while copy() and toBase64() go through the block in its old order 3,
    // 1, 2, 0.
    run ("var f = Engine.createFixObjectFactory({v: 0, w: 0.0});"
         "var a = f.createArray(4); var values = [3, 1, 2, 0];"
         "for (i = 0; i < 4; i++) { a[i].v = values[i]; a[i].w = values[i] / 2.0; }"
         "var before = a.toBase64();"
         "f.setCompareFunction(\"v\"); a.sort();"
         "var sorted = [a[0].v, a[1].v, a[2].v, a[3].v];"
         "var b = Buffer.create(4); var copiedToBuffer = a.copy(\"v\", b);"
         "var list = [9, 9, 9, 9, 9, 9]; var copiedToArray = a.copy(\"w\", list);"
         "var unknown = []; a.copy(\"nothing\", unknown);"
         "var refused = a.copy(\"v\", 5);"
         "var after = a.toBase64();");

    EXPECT_EQ (get ("sorted"), juce::var (juce::Array<juce::var> { 0, 1, 2, 3 }));
    EXPECT_TRUE ((bool) get ("copiedToBuffer"));
    auto* b = juce::VariantBuffer::fromVar (get ("b"));
    ASSERT_NE (b, nullptr);
    // The memory order from before the sort, not the sorted one.
    EXPECT_EQ (std::vector<float> (b->getReadPointer(), b->getReadPointer() + 4), (std::vector<float> { 3, 1, 2, 0 }));
    EXPECT_TRUE ((bool) get ("copiedToArray"));
    // The w values are half of v, again in memory order. The list has six entries, and the last
    // two keep their 9 because there are only four records.
    EXPECT_EQ (get ("list"), juce::var (juce::Array<juce::var> { 1.5, 0.5, 1.0, 0.0, 9, 9 }));
    // An unknown member name still extends the list to one entry per record, each of them void.
    EXPECT_EQ (get ("unknown"), juce::var (juce::Array<juce::var> { juce::var(), juce::var(), juce::var(), juce::var() }));
    // A target that is neither a buffer nor an array makes copy() return false, without a script
    // error.
    EXPECT_FALSE ((bool) get ("refused"));
    // The identical text proves that sorting moved no bytes.
    EXPECT_EQ (get ("before"), get ("after"));
}

TEST_F (FixObjectTest, CopyIntoAShortBufferFailsAtTheFirstMissingSample)
{
    // Three records meet a buffer of two samples, so the third has no place to go.
    run ("var f = Engine.createFixObjectFactory({v: 0});"
         "var a = f.createArray(3); a[0].v = 5; a[1].v = 6; a[2].v = 7; var b = Buffer.create(2);");

    // Runs the text directly on the root object, where a script error arrives as a C++ exception.
    EXPECT_THROW (root()->runScriptText ("a.copy(\"v\", b);"), RootObject::Error);
    auto* b = juce::VariantBuffer::fromVar (get ("b"));
    ASSERT_NE (b, nullptr);
    // The samples before the error stay written: a failed copy is not rolled back.
    EXPECT_EQ (b->getReadPointer()[0], 5.0f);
    EXPECT_EQ (b->getReadPointer()[1], 6.0f);
}

// The script function calls all records equal, so using it would find index 0. Index 1, where v is
// 2 as in o, shows that the bytes decided.
TEST_F (FixObjectTest, ScriptCompareFunctionsAreCalledOnlyWhileTheirScriptRuns)
{
    // Without a script processor the function has no engine to run in: the callback empties
    // itself and the bytes decide, as after a recompile.
    run ("var f = Engine.createFixObjectFactory({v: 0});"
         "f.setCompareFunction(function(a, b) { return 0; });"
         "var a = f.createArray(2); a[0].v = 1; a[1].v = 2; var o = f.create(); o.v = 2;"
         "var found = a.indexOf(o);");

    EXPECT_EQ ((int) get ("found"), 1);
}

TEST_F (FixObjectTest, Base64TextsRestoreTheBlockOrAreRefused)
{
    // A record has 8 bytes, so the two records of a make 16 and the three of bigger make 24. Only
    // a[0].a and a[1].b are changed, which lets the restored list show both written values and
    // defaults.
    run ("var f = Engine.createFixObjectFactory({a: 1, b: 0.5});"
         "var a = f.createArray(2); a[0].a = 7; a[1].b = 2.25; var text = a.toBase64();"
         "var same = f.createArray(2); var restored = same.fromBase64(text);"
         "var values = [same[0].a, same[0].b, same[1].a, same[1].b];"
         "var bigger = f.createArray(3); bigger[0].a = 4;");

    // The text begins with the block's size in bytes and a point.
    EXPECT_TRUE (get ("text").toString().startsWith ("16."));
    EXPECT_TRUE ((bool) get ("restored"));
    EXPECT_EQ (get ("values"), juce::var (juce::Array<juce::var> { 7, 0.5, 1, 2.25 }));

    // The valid text is refused because it describes 16 bytes and bigger has 24. The entry
    // starting with 24. claims the right size, but substring(3, 100) leaves it with the data of
    // only 16 bytes. 3000000000 lies above the int range, and 5 is no string.
    const char* refused[] = { "text", "\"\"", "\"16.\"", "\"-1.abc\"", "\"3000000000.abc\"", "\"24.\" + text.substring(3, 100)", "5" };

    for (auto* t : refused)
    {
        SCOPED_TRACE (t);
        run (juce::String ("var ok = bigger.fromBase64(") + t + "); var kept = bigger[0].a;");
        EXPECT_FALSE ((bool) get ("ok"));
        // The 4 must survive every attempt, so a refused text may not write part of its data
        // first.
        EXPECT_EQ ((int) get ("kept"), 4);
    }
}

TEST_F (FixObjectTest, StacksRemoveAndSetRecords)
{
    // xs lists all four slots, whatever the size, to show what a removal leaves behind. result is
    // the JSON text of r, which stays 0 when the statements do not set it.
    struct Case { const char* statements; int size; std::vector<int> xs; const char* result; };

    // Each case starts with the records 10, 11, 12 in a stack of 4 slots.
    const Case cases[] = {
        { "r = s.removeElement(0);",                 2, { 12, 11, 0, 0 },    "true" },
        { "r = s.removeElement(2);",                 2, { 10, 11, 0, 0 },    "true" },
        { "r = s.removeElement(-1);",                3, { 10, 11, 12, 0 },   "false" },
        { "r = s.removeElement(3);",                 3, { 10, 11, 12, 0 },   "false" },
        { "o.x = 11; r = s.remove(o);",              2, { 10, 12, 0, 0 },    "true" },
        { "o.x = 99; r = s.remove(o);",              3, { 10, 11, 12, 0 },   "false" },
        { "r = s.remove(3);",                        3, { 10, 11, 12, 0 },   "false" },
        { "o.x = 13; r = s.insert(o); o.x = 14; r = [r, s.insert(o)];", 4, { 10, 11, 12, 13 }, "[true, false]" },
        { "o.x = 13; s.set(o); o.x = 14; s.set(o);", 4, { 10, 11, 12, 13 }, "0" },   // full: nothing more
        { "s.clearQuick(); r = s.isEmpty();",        0, { 10, 11, 12, 0 },   "true" },
        { "s.clearQuick(); o.x = 5; s.set(o);",      1, { 5, 11, 12, 0 },    "0" },
    };

    // Removing a record moves the last used one into the gap and resets the slot that becomes
    // free. Taking 10 out of 10, 11, 12 therefore gives 12, 11, 0, and the order is not kept.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statements);
        run (juce::String ("var f = Engine.createFixObjectFactory({x: 0, y: 0});"
                           "var s = f.createStack(4); var o = f.create(); var r = 0;"
                           "for (i = 10; i < 13; i++) { o.x = i; s.insert(o); }") + c.statements
             + "var n = s.size(); var xs = [s[0].x, s[1].x, s[2].x, s[3].x];");

        EXPECT_EQ ((int) get ("n"), c.size);
        EXPECT_EQ (get ("xs"), juce::var (juce::Array<juce::var> { c.xs[0], c.xs[1], c.xs[2], c.xs[3] }));
        // JSON text lets one comparison serve bools, numbers and the pair [true, false] alike.
        EXPECT_EQ (juce::JSON::toString (get ("r"), true), juce::String (c.result));
    }

    // set() overwrites the record that compares equal: here the one with the same key.
    run ("var f = Engine.createFixObjectFactory({x: 0, y: 0}); f.setCompareFunction(\"x\");"
         "var s = f.createStack(3); var o = f.create(); o.x = 1; o.y = 1; s.insert(o);"
         "o.x = 2; s.insert(o); o.x = 1; o.y = 5; var again = s.insert(o); s.set(o);"
         "var ys = [s[0].y, s[1].y]; var n = s.size();");

    // The key x decides alone here, so insert() refuses the record with x 1 although its y is new.
    // set() accepts it and overwrites y with 5 in place, so the size stays 2.
    EXPECT_FALSE ((bool) get ("again"));
    EXPECT_EQ (get ("ys"), juce::var (juce::Array<juce::var> { 5, 1 }));
    EXPECT_EQ ((int) get ("n"), 2);
}

// A stack of zero slots is full and empty at once: insert() and removeElement() return false,
// set() does nothing, and reading index 0 gives void.
TEST_F (FixObjectTest, StacksWithoutSlotsHoldNothing)
{
    run ("var f = Engine.createFixObjectFactory({x: 0});"
         "var s = f.createStack(0); var o = f.create(); o.x = 3;"
         "var inserted = s.insert(o); s.set(o); var n = s.size(); var first = s[0];"
         "var removed = s.removeElement(0);");

    EXPECT_FALSE ((bool) get ("inserted"));
    EXPECT_EQ ((int) get ("n"), 0);
    EXPECT_TRUE (get ("first").isVoid());
    EXPECT_FALSE ((bool) get ("removed"));
}

// Uses a script processor with its own engine instead of the fixture, because a script compare
// function needs one to run in.
TEST (FixObjectScriptCompare, AScriptFunctionOrdersAndMatchesRecordsAndTheDefaultKeepsCallingIt)
{
    ScriptTestProcessor p;
    p.compile ("");
    // The factory gets the processor, and this pointer holds it for the length of the test, next
    // to the script variable f.
    juce::ReferenceCountedObjectPtr<Factory> f (new Factory (&p, juce::JSON::parse ("{\"v\": 0, \"w\": 0}")));
    p.getScriptEngine()->getRootObject()->setProperty ("f", juce::var (f.get()));

    // y.v - x.v sorts downwards, so the order is 3, 2, 1, 0 and the record with v 2 is at index 1.
    // The w of o is 99, which no element has, so each search shows which comparison was used: the
    // function ignores w, the member comparison looks at nothing else. The indexes after the sort
    // stay valid for all four searches.
    const auto r = p.getScriptEngine()->execute (
        "var a = f.createArray(4); var values = [3, 1, 2, 0];"
        "for (i = 0; i < 4; i++) { a[i].v = values[i]; a[i].w = i; }"
        "f.setCompareFunction(function(x, y) { return y.v - x.v; }); a.sort();"
        "var sorted = [a[0].v, a[1].v, a[2].v, a[3].v];"
        "var o = f.create(); o.v = 2; o.w = 99; var byFunction = a.indexOf(o);"
        "f.setCompareFunction(0); var byDefault = a.indexOf(o);"
        "f.setCompareFunction(\"w\"); var byMember = a.indexOf(o);"
        "f.setCompareFunction([]); var byDefaultAgain = a.indexOf(o);");

    // The variables below exist only if the whole script ran.
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (p.evaluate ("sorted"), juce::var (juce::Array<juce::var> { 3, 2, 1, 0 }));
    EXPECT_EQ ((int) p.evaluate ("byFunction"), 1);      // equal v: the function says equal

    // The default comparison calls the function while it is set; a member comparison does not.
    EXPECT_EQ ((int) p.evaluate ("byDefault"), 1);
    // setCompareFunction("w") puts a member comparison in charge but does not discard the
    // function, as the last search shows when [] brings the default back.
    EXPECT_EQ ((int) p.evaluate ("byMember"), -1);       // no record has w 99
    EXPECT_EQ ((int) p.evaluate ("byDefaultAgain"), 1);
}

TEST_F (FixObjectTest, MemberAccessAllocatesNothing)
{
    // Everything the expressions need is created beforehand, so the measured part only reads and
    // writes existing members.
    run ("var f = Engine.createFixObjectFactory({x: 0, g: 0.0, d: [0, 0, 0]}); var o = f.create(); var v = 2.5;");

    struct Case { const char* expression; };
    // Covers a scalar write with conversion, a float read, an array element write and a sum of two
    // reads.
    const Case cases[] = { { "o.x = v" }, { "o.g" }, { "o.d[1] = 7" }, { "o.d[1] + o.x" } };

    // Built once, ahead of the loop, so that setting up the scope is not counted.
    const RootObject::Scope scope (nullptr, root(), root());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);

        // The parse allocates; the evaluation must not.
        RootObject::Parser parser (c.expression, {});
        auto expression = parser.readExpression();
        juce::var result;

        {
            // Limited to this inner block, with result declared outside, so that only the
            // evaluation and the assignment of its value happen while the counter lives.
            ScopedAllocationCounter allocations;
            result = expression->evaluate (scope);
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }

    // These reads prove that the expressions did their work: 2.5 was cut to 2 in the integer
    // member, and 7 arrived in d[1].
    EXPECT_EQ ((int) evaluate ("o.x"), 2);
    EXPECT_EQ ((int) evaluate ("o.d[1]"), 7);
}


TEST_F (FixObjectTest, ACompareArgumentThatNamesNoComparatorKeepsTheOneInForce)
{
    // equalOnX tells which comparison is in force at the end: true for the one on x, false for the
    // default.
    struct Case { const char* second; bool equalOnX; };

    // After "x", a list with one known member or an unknown name changes nothing; a value
    // that is neither a name nor a function brings the default back.
    const Case cases[] = { { "\"x,zz\"", true }, { "\"zz\"", true }, { "\"x,y,z,x,y\"", true }, { "0", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.second);
        // Both calls come before the search. The two records share x but have y 0.5 and 0.25, so
        // they match only while "x" still decides.
        run (juce::String ("var f = Engine.createFixObjectFactory({x: 0, y: 0.0, z: [0, 0]});"
                           "var a = f.createArray(2);"
                           "f.setCompareFunction(\"x\"); f.setCompareFunction(") + c.second + ");"
             "var o = f.create(); o.x = 1; o.y = 0.5; a[0] = o;"
             "var p = f.create(); p.x = 1; p.y = 0.25;"
             "var onX = a.indexOf(p) == 0;");

        EXPECT_EQ ((bool) get ("onX"), c.equalOnX);
    }
}

} // namespace kobu::test
