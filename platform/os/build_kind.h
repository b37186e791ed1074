// Which system this build is for, where the Windows edition's own texts
// differ from the Linux editions' (no operating-system call involved).
//
// Layer: platform/os, header only; includes nothing of the system.
//   kWindowsBuild
#pragma once

namespace qv::sys {

// Whether this is the Windows build.
#ifdef _WIN32
inline constexpr bool kWindowsBuild = true;
#else
inline constexpr bool kWindowsBuild = false;
#endif

}  // namespace qv::sys
