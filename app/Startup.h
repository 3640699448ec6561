// Start-up of the client: the application object, its title, the deployment options, the
// window set and the message loop; or, with --check-start, only the check that the client can
// start.
#pragma once

// Runs the client until its message loop ends; the process's exit code. With the argument
// "--check-start" the toolkit and the core are initialised and checked, no window is shown,
// and the exit code is 0 when they work (the automatic update runs a downloaded client this
// way before it installs it).
int RunClient(int& argc, char** argv);
