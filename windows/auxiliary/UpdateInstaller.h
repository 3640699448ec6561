// Where an update can be installed, and the Windows update through the installer.
//
// On Windows the published file is the installer of the new version (UpdateInfo.h): it
// replaces every file of the installation and its entry in "Apps & features", which replacing
// the executable alone could not. The client downloads and checks it as it would an
// executable, starts it in its update mode and ends; the installer waits until the client's
// executable is free, keeps it as "<executable>.old", installs, runs the new client's start
// check (the previous executable comes back when it fails), begins its trial
// (UpdateTrial.h) and starts it. On Linux the executable is replaced as before.
//
// An update is offered only where it can be installed: the installation's folder must be
// writable by this user (a per-user installation; a per-machine one only for a client that may
// write Program Files). On a managed PC the policy value
// HKLM\Software\Policies\KorvaneVandrel\DisableUpdate (a DWORD other than 0) turns the check
// off altogether.
#pragma once

#include <string>

// True where the published file is the installer (Windows).
bool UpdatesThroughInstaller();

// True when this user can write the folder of `executable`: a file can be made there (and is
// removed again).
bool CanInstallUpdate(const std::string& executable);

// Starts the downloaded installer ("<executable>.new.<process id>") in its update mode for
// the installation of `executable` and does not wait; false when it cannot be started. Only
// where UpdatesThroughInstaller().
bool StartUpdateInstaller(const std::string& executable);
