#pragma once
// The controls of the Euler deconvolution window as a value: the window shows and edits it, the
// project file stores it.

#include <string>

namespace kestrane {

struct EulerWindowSettings {
    std::string errorLimit = "25"; // "Display with error < "
    int iterations = 30;
    std::string windowSize = "10";  // "Size, m"
    bool autoWindow = false;
    int structureIndex = 0;         // 0.5, 1, 1.5, 2, 3, 4, Auto
    bool operator==(const EulerWindowSettings &) const = default;
};

} // namespace kestrane
