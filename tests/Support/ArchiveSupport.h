// Fixture trees and archives made at test time (Support/FixtureFiles.h), and a quiet resource
// manager that mounts them on the virtual file system.
#pragma once

#include "foundation/ZvResourceManager.h"

#include "Support/FixtureFiles.h"
#include "Support/TestSupport.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace zvtest {

// A ResourceManager (so a running virtual file system) for the object's lifetime; its
// shutdown line stays out of the test output.
class Mounts {
public:
    Mounts() : rm_(new Zivuvuri::ResourceManager) {}
    ~Mounts() { stop(); }

    // Appends each path to the search path; returns what the manager logged.
    std::string add(std::initializer_list<std::string> paths) {
        CapturedFd err(2);
        for (const std::string& p : paths) rm_->addArchive(p);
        return err.text();
    }
    // Deletes the manager now, stopping the file system.
    void stop() {
        if (!rm_) return;
        CapturedFd out(1);
        rm_.reset();
    }
    Zivuvuri::ResourceManager* manager() { return rm_.get(); }

private:
    std::unique_ptr<Zivuvuri::ResourceManager> rm_;
};

} // namespace zvtest
