#pragma once

namespace vortelin {

// The copyright notice and the address for problems, as the banner shows
// them and --version and the README repeat them.
inline constexpr char copyrightNotice[] =
    "Copyright (C) 2026 the vortelin authors";
inline constexpr char problemAddress[] = "vortelin@tarnwick.example";

}  // namespace vortelin
