// Looks up the project section in the file of this very library and hands
// the unscrambled bytes to the caller.

#include <cstddef>
#include <cstring>

#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"

// Answers 0 found (size set; bytes copied when they fit capacity), 1
// missing, 2 unreadable. path receives the file that was read.
extern "C" __attribute__((visibility("default"))) int vn_test_find_project(unsigned char* buffer, size_t capacity,
                                                                           size_t* size, char* path,
                                                                           size_t pathCapacity)
{
    ProjectResource r = FindProjectResource();
    if (path != nullptr && pathCapacity > 0) {
        const size_t n = r.libraryPath.size() < pathCapacity - 1 ? r.libraryPath.size() : pathCapacity - 1;
        std::memcpy(path, r.libraryPath.data(), n);
        path[n] = '\0';
    }
    if (r.status != ProjectResourceStatus::Found) return r.status == ProjectResourceStatus::Missing ? 1 : 2;
    UnscrambleProject(r.bytes.data(), r.bytes.size());
    *size = r.bytes.size();
    if (buffer != nullptr && r.bytes.size() <= capacity) std::memcpy(buffer, r.bytes.data(), r.bytes.size());
    return 0;
}
