#pragma once
// A screenshot from the desktop's portal (org.freedesktop.portal.Screenshot): the way a program
// gets the picture of a Wayland desktop, which shows X clients nothing but black.
#include <chrono>
#include <string>
#include <string_view>

namespace freedesktop {

// The object the portal answers a request on: known before the call from the caller's unique
// bus name and the request's handle token, so the answer cannot slip by before we listen.
std::string RequestPath(std::string_view uniqueName, std::string_view token);

// Asks the portal for a screenshot of the whole desktop without asking the user to pick
// anything, and runs the program's loop until it answers or `limit` passes. Returns the URI of
// the picture the portal wrote (the caller's to delete); throws base::Error when there is none.
std::string PortalScreenshotUri(std::chrono::milliseconds limit);

}  // namespace freedesktop
