// Writes the default project of vn_vst.so: a stereo level effect (one
// exported "Level", four programs) with MIDI passed through.
// Usage: write_default_project OUT
#include <cstdio>
#include <fstream>
#include <iostream>

#include "testkit/LevelProject.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write_default_project OUT\n";
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = LevelProject{}.Store();
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "write_default_project: cannot write " << argv[1] << "\n";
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
