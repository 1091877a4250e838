// modelmaker <model.txt> <out>: writes a skinned model from its text description as
// <out>.mesh, <out>.skeleton and <out>.anim. A fault in the description is printed as
// "<description>:<line>: <what>" and ends the run with status 1 before anything is written,
// so the build stops there.
#include "descriptiontext.h"
#include "modeltext.h"
#include "render/ZvMesh.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelmaker <model.txt> <out>\n");
        return 2;
    }
    std::string text;
    if (!descriptiontext::readDescription(argv[1], &text)) return 1;

    modeltext::Model model;
    std::string error;
    if (!modeltext::parse(text, argv[1], &model, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    // The engine's mesh writer logs its own line when it cannot write.
    if (!modeltext::mesh(model)->saveToFile(Zivuvuri::String(out + ".mesh"))) return 1;
    const std::pair<std::string, std::string> files[] = {
        {out + ".skeleton", modeltext::skeletonFile(model)},
        {out + ".anim", modeltext::animationFile(model)}};
    for (const auto& [path, bytes] : files) {
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
