#pragma once
// How one shot gets the screen of a Wayland desktop: copied from the compositor where it offers a
// copy protocol (wlroots desktops), else, and whenever the copy goes wrong, from the desktop's
// portal. Pure rules, apart from any connection.
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace wayland {

enum class Copier {
    ImageCopyCapture,  // ext-image-copy-capture-v1 of an output's capture source
    Screencopy,        // wlr-screencopy-unstable-v1
    Portal,            // org.freedesktop.portal.Screenshot
};

// The globals of the compositor that count for the choice.
struct Offered {
    bool imageCopyCapture = false;     // ext_image_copy_capture_manager_v1
    bool outputCaptureSource = false;  // ext_output_image_capture_source_manager_v1
    bool screencopy = false;           // zwlr_screencopy_manager_v1
};

// The ways to try, in order: the compositor's own copy where offered (the ext one first: the
// wlroots one is on its way out), the portal last.
std::vector<Copier> CopyOrder(const Offered& offered);

// A direct copy that gave no picture: the compositor refused it, failed it, never answered, or
// the connection broke. Never shown to the user: the portal gets its turn.
class CopyFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A compositor that gave no answer by the deadline.
class CompositorSilent : public CopyFailed {
public:
    CompositorSilent() : CopyFailed("the compositor did not answer in time") {}
};

// Tries the ways in order until one does not throw. A direct copy's CopyFailed passes the turn to
// the next; the portal's failure, or anything else, is the shot's and goes on to the caller.
void FirstThatWorks(std::span<const Copier> order, const std::function<void(Copier)>& attempt);

}  // namespace wayland
