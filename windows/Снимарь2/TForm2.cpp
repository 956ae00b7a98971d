#include "windows/Снимарь2/TForm2.h"

#include "base/Clock.h"
#include "capture/CaptureCycle.h"
#include "capture/ShotFileName.h"
#include "capture/UserFormat.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "windows/Снимарь2/Layout.h"
#include "windows/опр/TForm6.h"

TForm2* Form2 = nullptr;

TForm2::TForm2()
    : ui::Form(form2::Form),
      Image2(*this, form2::Image2),
      Image4(*this, form2::Image4),
      Label4(*this, form2::Label4),
      Label5(*this, form2::Label5),
      Timer1(*this, form2::Timer1Interval),
      Image1(*this, form2::Image1),
      Label6(*this, form2::Label6),
      Label7(*this, form2::Label7),
      Image5(*this, form2::Image5),
      Label2(*this, form2::Label2) {
    OnKeyDown = [this](ui::KeyCode& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
    OnRestore = [this] { FormRestore(); };
    Image1.OnClick = [this] { Image1Click(); };
    Image4.OnClick = [this] { Image4Click(); };
    Timer1.OnTimer = [this] { Timer1Timer(); };
    TrayIcon1.OnClick = [this] { TrayIcon1Click(); };
    TrayIcon1.OnAreaChange = [this] { TrayIcon1AreaChange(); };
    FormCreate();
}

void TForm2::FormCreate() { SizeCaptureSurfaceToScreen(); }

void TForm2::SizeCaptureSurfaceToScreen() {
    Image2.SetWidth(ui::Screen::Width());
    Image2.SetHeight(ui::Screen::Height());
}

void TForm2::FormKeyDown(ui::KeyCode& key, ui::ShiftState) {
    // F12 with or without Shift, Ctrl or Alt; the hidden window is gone from the screen by the
    // tick.
    if (key != ui::keys::F12) return;
    ui::App().MainForm()->Hide();
    Timer1.SetEnabled(true);
    // The surface is made and readied while the window hides, not in the shot's time. Should
    // that fail, the tick meets the same failure and reports it as it reports every failed shot.
    try {
        capture::PrepareShot(Image2.GetBitmap());
    } catch (const std::exception&) {
    }
}

void TForm2::Image1Click() { Form6->Show(); }

void TForm2::Image4Click() {
    TrayIcon1.SetVisible(true);
    HideBehindIcon();
}

void TForm2::HideBehindIcon() {
    // With no notification area the icon shows nowhere, and a hidden window could never come
    // back: it waits minimised in the task list instead.
    if (TrayIcon1.AreaPresent()) {
        ui::App().MainForm()->Hide();
    } else {
        ui::App().MainForm()->Minimize();
    }
}

void TForm2::TrayIcon1AreaChange() {
    // The notification area went while the window was hidden behind the icon.
    if (TrayIcon1.Visible() && !ui::App().MainForm()->Visible()) HideBehindIcon();
}

void TForm2::FormRestore() {
    // Brought back from the task list: out of the tray, as a click on the icon does.
    if (TrayIcon1.Visible()) TrayIcon1Click();
}

void TForm2::TrayIcon1Click() {
    try {
        TrayIcon1.SetVisible(false);
    } catch (...) {
        // The icon may be gone or not: either way the window must come back, or the user would be
        // left with neither.
        ui::App().MainForm()->Show();
        throw;
    }
    ui::App().MainForm()->Show();
    SizeCaptureSurfaceToScreen();
}

void TForm2::Timer1Timer() {
    // Success or failure, the window comes back and the timer stops: a failed write is reported
    // once, never retried at every tick.
    const auto finish = [this] {
        ui::App().MainForm()->Show();
        Timer1.SetEnabled(false);
    };
    // One tick, one shot: a capture that waits for the desktop's answer runs the event loop,
    // where a second tick would start a second capture.
    Timer1.SetEnabled(false);
    try {
        const base::ClockReading now = base::Now();
        const std::u16string name = capture::ShotFileName(now, capture::UserFormat());
        capture::CopyScreen(Image2.GetBitmap(), {0, 0, Image2.Width(), Image2.Height()});
        Label2.SetCaption(name);
        capture::SaveShot(Image2.GetBitmap(), Label2.Caption());
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
