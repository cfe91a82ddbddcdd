#pragma once
// Opening the project embedded in the plug-in's own library file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PluginProject;

// The project of the library that holds this code; null with the reason
// when it has none or it cannot be read.
std::unique_ptr<PluginProject> OpenEmbeddedProject(std::u16string& error);
// The project from archive bytes (not scrambled).
std::unique_ptr<PluginProject> OpenProjectBytes(const std::vector<uint8_t>& bytes, std::u16string& error);
