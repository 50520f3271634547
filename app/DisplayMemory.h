#pragma once

#include <optional>
#include <string>

#include "core/MainView.h"

namespace zpt {

// MainDisplayRestart.rst: the window's outer size and the eight column widths.

// The stored layout; keys that are absent, or whose value is not a positive whole
// number, are left unknown so the window keeps what it has. Nothing without a file.
std::optional<WindowLayout> readWindowLayout(const std::string& path);

// Writes the ten keys in their fixed order; unknown values are written as 0.
void writeWindowLayout(const std::string& path, const WindowLayout& layout);

} // namespace zpt
