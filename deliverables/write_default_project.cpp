// Writes the default project of vn_vst.so: a stereo level effect (one
// exported "Level", four programs) with MIDI passed through.
// Usage: write_default_project OUT
#include <iostream>
#include <string>

#include "platform/win/Files.h"
#include "testkit/LevelProject.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write_default_project OUT\n";
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = LevelProject{}.Store();
        std::string error;
        if (!vn::win::WriteWholeFile(argv[1], bytes, &error)) {
            std::cerr << "write_default_project: cannot write " << argv[1] << ": " << error << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "write_default_project: the project cannot be stored: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << "write_default_project: the project cannot be stored\n";
        return 1;
    }
    return 0;
}
