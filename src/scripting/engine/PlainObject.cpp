#include "scripting/engine/PlainObject.h"

namespace kobu
{

// Out of line, so that the class has one type_info in the program: the engine tells its
// objects apart by that address alone.
KobuJavascriptEngine::RootObject::PlainObject::~PlainObject() = default;

} // namespace kobu
