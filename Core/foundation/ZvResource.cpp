// Resource: its fields and its alive flag; the destructor is out of line so the virtual table
// has one home.
#include "foundation/ZvResource.h"

namespace Zivuvuri {

Resource::Resource(int type) : resourceType(type) {}

Resource::~Resource() { alive.clear(); }

std::shared_ptr<const bool> Resource::getAliveFlag() const { return alive.share(); }

} // namespace Zivuvuri
