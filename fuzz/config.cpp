// A configuration file on the disk, read with Config::loadConfig into a store that already
// holds a value, then written back with saveConfig.
#include "FuzzSupport.h"
#include "foundation/ZvConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.xml", data, size);
    Zivuvuri::Config config;
    config.setNumericValue("game", "volume", 0.5);
    config.loadConfig("game", zvfuzz::diskPath("input.xml"));
    config.saveConfig("game", zvfuzz::diskPath("output.xml"));
    return 0;
}
