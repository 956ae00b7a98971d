#pragma once
// The settings window: the size of the capture surface, typed in. No command opens it.
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/WindowedControl.h"

class TForm5 : public ui::Form {
public:
    TForm5();

    ui::Label Label1;
    ui::Label Label2;
    ui::Label Label3;
    ui::Edit Edit1;  // height
    ui::Edit Edit2;  // width
    ui::Button Button1;

    void Button1Click();
};

extern TForm5* Form5;
