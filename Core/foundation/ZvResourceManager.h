// ResourceManager: keeps every registered resource in one list and finds them by type and
// name, holds the installed shader modules, owns the virtual file system (starts it, mounts
// archives and folders on its search path, stops it) and loads resource folders, handing
// each file to the material manager, a shader module or the font manager to be made.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Resource;
class Texture;
class ZivuvuriShaderModule;

class ResourceManager {
public:
    // Starts the virtual file system unless another manager already runs it.
    ResourceManager();
    // Prints "Shutting down resource manager..." to standard output, stops the virtual file
    // system when this is the last manager alive and this process started it, then deletes
    // every resource in list order (a texture leaves the material manager's list of managed
    // textures as it goes). One deleted already (by a script, or by another manager that
    // listed it too) is not deleted again.
    virtual ~ResourceManager();

    // Appends an archive (any kind PhysicsFS recognises) or a folder, relative to the working
    // folder, to the end of the search path. Logs "Added archive: %s\n", or "Error adding
    // archive to resource manager... %s\n" with PhysicsFS's error text (the search path is
    // then unchanged).
    void addArchive(const String& path);

    // The manager takes ownership; null is ignored. A resource deleted by anyone else (a
    // script's delete row, another manager it was added to as well) leaves the list as it
    // goes: no lookup meets it again, nor a newcomer born at its address.
    void addResource(Resource* resource);
    // Borrowed: modules are never deleted here. Null is refused with the log line
    // "ResourceManager: refused a null shader module\n" (every folder load asks each module).
    void addShaderModule(ZivuvuriShaderModule* module);

    // Logs "requested %s\n". The first resource of that type and name; a texture (type 0)
    // that is not registered falls back to the one registered as "default.png" (made again
    // as remakeFallbackTexture says). Otherwise null after "return NULL\n".
    Resource* getResource(int resourceType, const String& resourceName);
    // Every resource of the type, in list order; logs "requested all of type %d\n".
    std::vector<Resource*> getResources(int resourceType);

    // The fallback every image of a missing file shares is the texture registered as
    // "default.png". When none is registered any more and this manager made one from a file
    // of that name (a script deleted the shared texture an image handed it), it is made again
    // from the same file, registered and returned, so later images of missing files and
    // lookups of unregistered names keep their fallback. Otherwise null, and null for good
    // once the file no longer loads. Logs nothing itself.
    Texture* remakeFallbackTexture();

    // Always false; reads nothing.
    bool readFile(const String& fileName);

    // Loads a resource folder, looked up in the virtual file system first and on the disk
    // otherwise, in six passes, each over the whole tree (depth first, subfolders where they
    // fall in the sorted listing) when `recursive` is set, before the next pass starts:
    // textures, programs, shaders, cubemaps, materials, fonts. So a material file can use the
    // textures and programs of the same load and the shaders and cubemaps of every material
    // file of it. A folder found nowhere adds nothing. Names and extensions are compared byte
    // for byte; names beginning with "." are skipped; a symbolic link is never entered.
    void addDirResource(const String& folderPath, bool recursive = true);

    // The passes, each usable alone.
    // "png" files: logs "Adding texture %s\n" (name without extension) and registers the
    // texture the material manager makes from the file (clamping off, mipmaps on) under the
    // file's name with extension. A file that does not load registers nothing (the material
    // manager logs it and lookups of that name fall back to "default.png").
    void parseTextures(const String& folderPath, bool recursive);
    // Files whose extension an installed shader module accepts: every accepting module, in
    // installation order, is asked for a program; each one returned is registered under the
    // file's name with extension, with the full path as its path. Logs nothing itself.
    void parsePrograms(const String& folderPath, bool recursive);
    // "mat" files, each read anew by every pass, which logs "Adding shaders from %s\n",
    // "Adding cubemaps from %s\n" or "Adding materials from %s\n" (name without extension).
    // A file that does not parse logs "XML Error: %s\n" and is skipped by that pass. Every
    // child element of the first "shaders" / "cubemaps" / "materials" element of the root
    // goes to the material manager; what comes back is registered: a shader (logged as
    // "Adding shader %s\n") and a material under their own names, a cubemap as the material
    // manager named it.
    void parseShaders(const String& folderPath, bool recursive);
    void parseCubemaps(const String& folderPath, bool recursive);
    void parseMaterials(const String& folderPath, bool recursive);
    // "ttf" files: logs "Registering font: %s\n" and registers the font with the font manager
    // under the name without extension. Fonts are not resources.
    void parseOthers(const String& folderPath, bool recursive);

protected:
    // Owned, in the order added; watched, as a script may delete one itself (each then reads
    // as null and its entry is dropped on a later append).
    std::vector<Watched<Resource>> resources;
    std::vector<ZivuvuriShaderModule*> shaderModules; // borrowed, in the order added

private:
    // Appends, first dropping the entries of deleted resources once the list has doubled
    // since the last time: amortised constant time, however many a script deletes.
    void list(Resource* resource);
    // The first live resource of that type and name, else null; logs nothing.
    Resource* find(int resourceType, const String& resourceName) const;

    std::size_t listedAtLastDrop = 0;
    String fallbackFile; // the file the "default.png" texture was made from; empty for none
};

} // namespace Zivuvuri
