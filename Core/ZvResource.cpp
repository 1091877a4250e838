// Resource: nothing but its fields; the destructor is out of line so the virtual table has
// one home.
#include "ZvResource.h"

namespace Zivuvuri {

Resource::Resource(int type) : resourceType(type) {}

Resource::~Resource() = default;

} // namespace Zivuvuri
