// An object document on the disk (as the save file is), loaded with Object::loadFromXML, then
// written back with saveToXML as the game does when it saves, and freed the way its owners
// free it (Clear on the root).
#include "FuzzSupport.h"
#include "foundation/ZvObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.xml", data, size);
    Zivuvuri::Object object;
    if (object.loadFromXML(zvfuzz::diskPath("input.xml")))
        object.saveToXML(zvfuzz::diskPath("output.xml"));
    object.root.Clear();
    return 0;
}
