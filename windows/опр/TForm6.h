#pragma once
// The About window: name, version, year, maker and the web address.
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Picture.h"

class TForm6 : public ui::Form {
public:
    TForm6();

    ui::Label Label1;
    ui::Label Label2;
    ui::Picture Image1;
    ui::Label Label3;
    ui::Label Label4;
    ui::Picture Image2;
    ui::Picture Image3;

    void Label4Click();
};

extern TForm6* Form6;
