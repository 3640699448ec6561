// Opening an address in the user's default web browser. Every window that sends the user to
// the web portal goes through OpenInBrowser; the opener itself can be replaced, so that a test
// records the addresses instead of starting a browser.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

// Receives an address to open; it must not wait for the browser.
using TBrowserOpener = std::function<void(const std::string& address)>;

// Hands the address to the opener and returns at once; a browser that cannot be started is
// let go without a word.
void OpenInBrowser(const std::string& address);

// Replaces the opener; an empty function brings back the default, the desktop's URL handler
// (QDesktopServices::openUrl). Returns the opener in use before.
TBrowserOpener SetBrowserOpener(TBrowserOpener opener);

// The address as the toolkit takes it: its percent escapes are kept exactly as they are.
QUrl BrowserAddress(const std::string& address);
