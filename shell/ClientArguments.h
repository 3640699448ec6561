// The arguments with which one client starts another: the update runs a downloaded client with
// kStartCheckOption before it installs it, and the start-up of that client answers it.
#pragma once

// The argument that makes the client check that it can start, and end.
inline constexpr const char* kStartCheckOption = "--check-start";
