#pragma once
// The main window: the F12 capture, the way into the tray and out of it, the About window.
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

class TForm2 : public ui::Form {
public:
    TForm2();

    ui::Picture Image2;  // the capture surface, never shown
    ui::Picture Image4;
    ui::Label Label4;
    ui::Label Label5;
    ui::TrayIcon TrayIcon1;
    ui::Timer Timer1;
    ui::Picture Image1;
    ui::Label Label6;
    ui::Label Label7;
    ui::Picture Image5;
    ui::Label Label2;  // holds the name of the file being written

    void FormCreate();
    void FormKeyDown(ui::KeyCode& key, ui::ShiftState shift);
    void FormRestore();
    void Image1Click();
    void Image4Click();
    void Timer1Timer();
    void TrayIcon1Click();
    void TrayIcon1AreaChange();

private:
    void SizeCaptureSurfaceToScreen();
    void HideBehindIcon();
};

extern TForm2* Form2;
