// The saved sign-in settings of section KORVANE.
#pragma once

#include <string>

struct TConfig {
  std::string user;        // last account name or mobile number
  std::string password;    // saved password, or empty
  bool remember = false;   // remember the password
  bool autologin = false;  // sign in automatically
};

// The sign-in settings of this run; the login window fills it at its creation.
extern TConfig Config;

// The password as config.ini keeps it: protected for this user where the system can
// (platform::ProtectSecret, marked "dpapi:"), else as it is; empty stays empty.
std::string StoredPassword(const std::string& password);
// The password of a stored value: a protected one unprotected (empty when this user cannot
// read it), a plain one, written by an older client or on Linux, as it is.
std::string PasswordFromStored(const std::string& stored);
// True for a plain password where passwords are kept protected.
bool NeedsProtection(const std::string& stored);

// Reads user, password, remember and autologin of section KORVANE (defaults: empty, empty,
// false, false). A plain password where passwords are kept protected is written back
// protected, once; a file that cannot be written keeps it as it was.
TConfig loadConfig();

// Writes user, password, remember and autologin of section KORVANE, in this order, each
// straight to the file. Throws ESettingsWrite; the keys after a failed one stay unwritten.
void saveConfig(const TConfig& config);
