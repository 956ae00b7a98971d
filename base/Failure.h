#pragma once
// What went wrong, as a kind: the words for each are the component layer's catalogue
// (ui/Texts.h), so both systems say the same thing for the same failure.
namespace base {

enum class Failure {
    // Anything that throws what is not ours, or nothing the library knows.
    Unexpected,
    OutOfMemory,

    // Files and numbers. Details: the file's full path; with the system's reason.
    FileNotCreated,
    FileNotWritten,
    DiskFull,
    NotAnInteger,  // the text

    // Windows, fonts, timers, the tray.
    NoDisplay,
    DisplayLost,     // the display's name
    CompositorLost,  // the Wayland display's name
    WindowClassNotRegistered,
    WindowNotCreated,
    TrayWindowNotCreated,
    ControlNotCreated,
    FontNotCreated,
    TimerNotStarted,
    TrayIconNotRemoved,

    // The screen and the surfaces a shot is taken on.
    NoScreenAccess,
    ScreenNotCopied,
    NoMemoryForShot,
    ShotSizeNotPositive,
    ShotDepthUnsupported,
    ScreenImageNotRead,
    ScreenNotRead,

    // The program's own pictures and icons. Details: the name.
    NoPicture,
    NoIcon,
    NoMemoryForPicture,

    // A picture that cannot be decoded. Details: what it is, then the reason's own values.
    PictureUnreadable,  // with the system's reason
    PictureBadSize,     // width, height
    JpegNoMemory,
    JpegDamaged,  // the decoder's words
    JpegEmpty,
    PngDamaged,  // the decoder's words
    NotJpegOrPng,

    // The BMP file. Details: for the depth, the bits per pixel.
    BmpEmpty,
    BmpDepthUnsupported,
    BmpColourTableMismatch,
    BmpTooLarge,

    // The screenshot the desktop is asked for, and why there is none.
    NoSessionBus,
    SessionBusSilent,
    SessionBusLost,
    PortalAbsent,
    PortalErrorReply,  // the service's words
    PortalNotSubscribed,
    PortalNotComposed,
    PortalNotSent,
    PortalGarbledReply,
    PortalSilent,   // the seconds waited
    DesktopSilent,  // the seconds waited
    PortalCancelled,
    PortalRefused,
    PortalNoUri,
    ShotNotLocal,  // the URI given

    // The file the desktop put the shot in, refused or unreadable. Details: its path.
    PortalFileUnreadable,  // with the system's reason
    PortalFileLink,
    PortalFileNotRegular,
    PortalFileForeign,
    PortalFileTooLarge,
    PortalFileChanged,
    PortalFileReplaced,
};

}  // namespace base
